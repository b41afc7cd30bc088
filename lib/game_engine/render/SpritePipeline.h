// The batches of world-space sprite quads, drawn together once per frame.
#pragma once

class Material;
struct PipelineBatch;
struct SpriteVertex;

// The one sprite pipeline registers itself here while it lives; the renderer flushes it once per frame.
class SpritePipeline {
public:
    virtual ~SpritePipeline() = default;

    // Draws every active batch in activation order and empties them.
    virtual void Flush() = 0;
    // Appends a quad of four vertices to the batch, drawn with the batch's material; a batch without room
    // for it is drawn first. A pipeline without batches drops it.
    virtual void AddQuad(PipelineBatch& /*batch*/, const SpriteVertex* /*quad*/) {}
    // The same into the material's own batch, made on its first quad.
    virtual void AddQuad(Material* /*material*/, const SpriteVertex* /*quad*/) {}

    // The registered sprite pipeline, or null.
    static SpritePipeline* Get();
    // Registers one (null removes it); returns the previous one.
    static SpritePipeline* Install(SpritePipeline* instance);
    // Builds the engine's own through the memory manager and registers it; engine start-up calls it once.
    static SpritePipeline* Create();
};
