// The batches of screen-space quads, drawn together once per frame after the sprites.
#pragma once

class Material;
struct ScreenVertex;

// The one screen pipeline registers itself here while it lives; the renderer flushes it once per frame.
class ScreenPipeline {
public:
    virtual ~ScreenPipeline() = default;

    // Draws every active batch in activation order and empties them.
    virtual void Flush() = 0;
    // Appends a polygon of 3 to 8 vertices, as the fan (0, i - 1, i), to the material's batch; a batch
    // without room for it is drawn first. A pipeline without batches drops it.
    virtual void AddPolygon(Material* /*material*/, const ScreenVertex* /*vertices*/, int /*count*/) {}

    // The registered screen pipeline, or null.
    static ScreenPipeline* Get();
    // Registers one (null removes it); returns the previous one.
    static ScreenPipeline* Install(ScreenPipeline* instance);
    // Builds the engine's own through the memory manager and registers it; engine start-up calls it once.
    static ScreenPipeline* Create();
};
