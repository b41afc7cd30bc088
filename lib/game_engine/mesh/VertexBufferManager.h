// The keeper of the vertex-data blocks of mesh sections, as the renderer's end of frame reaches it.
#pragma once

// The one manager registers itself here while it lives.
class VertexBufferManager {
public:
    virtual ~VertexBufferManager() = default;

    // Releases the data of blocks that have not been used for long; once per frame, before the frame
    // counter advances.
    virtual void Sweep() = 0;

    // The registered manager, or null.
    static VertexBufferManager* Get();
    // Registers a manager (null removes it); returns the previous one.
    static VertexBufferManager* Install(VertexBufferManager* manager);
    // Builds the engine's manager through the memory manager and registers it; engine start-up calls it once.
    static VertexBufferManager* Create();
};
