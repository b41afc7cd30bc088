// What a decal being placed on a mesh system asks of it: each mesh in turn, until one takes the mark.
#pragma once

class Mesh;

// Implemented by the decals; the mesh system offers its meshes in registry order.
class DecalProjector {
public:
    virtual ~DecalProjector() = default;
    // True when the projector took the mesh (and wants no further one).
    virtual bool TakeMesh(Mesh& mesh) = 0;
};
