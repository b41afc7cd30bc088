// The precise ray test of mesh sequences: their triangles as their bones pose them.
#pragma once

#include "game_engine/spatial/MeshSequenceRaytest.h"

// Installed while a mesh-sequence factory is (MeshSequenceFactory::Install). The sequence's bone matrices
// are brought up to date first, so a sequence that was moved or posed since its last draw, or was never
// drawn, is tested where it now stands.
class MeshSequenceTriangleRaytest final : public MeshSequenceRaytest {
public:
    bool Test(MeshSequence& sequence, RaytraceTask& task) override;

    // The one instance the factory installs.
    static MeshSequenceTriangleRaytest& Instance();
};
