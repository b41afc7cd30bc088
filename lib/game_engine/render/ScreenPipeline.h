// The batches of screen-space quads, drawn together once per frame after the sprites.
#pragma once

// The one screen pipeline registers itself here while it lives; the renderer flushes it once per frame.
class ScreenPipeline {
public:
    virtual ~ScreenPipeline() = default;

    // Draws every active batch in activation order and empties them.
    virtual void Flush() = 0;

    // The registered screen pipeline, or null.
    static ScreenPipeline* Get();
    // Registers one (null removes it); returns the previous one.
    static ScreenPipeline* Install(ScreenPipeline* instance);
    // Builds the engine's own through the memory manager and registers it; engine start-up calls it once.
    static ScreenPipeline* Create();
};
