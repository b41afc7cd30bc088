// The batches of world-space sprite quads, drawn together once per frame.
#pragma once

// The one sprite pipeline registers itself here while it lives; the renderer flushes it once per frame.
class SpritePipeline {
public:
    virtual ~SpritePipeline() = default;

    // Draws every active batch in activation order and empties them.
    virtual void Flush() = 0;

    // The registered sprite pipeline, or null.
    static SpritePipeline* Get();
    // Registers one (null removes it); returns the previous one.
    static SpritePipeline* Install(SpritePipeline* instance);
    // Builds the engine's own through the memory manager and registers it; engine start-up calls it once.
    static SpritePipeline* Create();
};
