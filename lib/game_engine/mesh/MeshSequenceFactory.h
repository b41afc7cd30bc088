// The mesh sequences (animated instances of mesh systems), as the engine's scene end reaches them.
#pragma once

// The one factory registers itself here while it lives.
class MeshSequenceFactory {
public:
    virtual ~MeshSequenceFactory() = default;

    // Frees the sequences whose release was deferred during the frame; once per scene end.
    virtual void FlushReleased() = 0;

    // The registered mesh sequence factory, or null.
    static MeshSequenceFactory* Get();
    // Registers one (null removes it); returns the previous one.
    static MeshSequenceFactory* Install(MeshSequenceFactory* instance);
    // Builds the engine's own through the memory manager and registers it; engine start-up calls it once.
    static MeshSequenceFactory* Create();
};
