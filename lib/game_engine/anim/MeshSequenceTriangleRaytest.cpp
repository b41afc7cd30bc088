// The precise ray test of mesh sequences over their posed triangles.
#include "game_engine/anim/MeshSequenceTriangleRaytest.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/spatial/RaytraceTask.h"

bool MeshSequenceTriangleRaytest::Test(MeshSequence& sequence, RaytraceTask& task)
{
    if (sequence.GetSkinMatrices() == nullptr)
        sequence.UpdateBones();
    else if (sequence.IsDirty())
        sequence.GetBoneTransform();
    // Only a hit nearer than the task's best is recorded, and each one is counted.
    const int32_t hitsBefore = task.hitCount;
    sequence.RayTest(task);
    return task.hitCount > hitsBefore;
}

MeshSequenceTriangleRaytest& MeshSequenceTriangleRaytest::Instance()
{
    static MeshSequenceTriangleRaytest instance;
    return instance;
}
