// The precise ray test of a mesh sequence, as the ray query of a sphere pack bound to one reaches it.
#pragma once

class MeshSequence;
struct RaytraceTask;

// The mesh sequences install it. While none is installed, a sphere pack tested through its mesh sequence is
// not hit.
class MeshSequenceRaytest {
public:
    virtual ~MeshSequenceRaytest() = default;
    // Tests the task's ray against the sequence's triangles; on a nearer hit fills the task's hit fields
    // (count, flags, distance, point, face) and returns true.
    virtual bool Test(MeshSequence& sequence, RaytraceTask& task) = 0;

    // The installed test, or null.
    static MeshSequenceRaytest* Get() { return s_test; }
    // Installs a test (null removes it); returns the previous one.
    static MeshSequenceRaytest* Install(MeshSequenceRaytest* test)
    {
        MeshSequenceRaytest* previous = s_test;
        s_test = test;
        return previous;
    }

private:
    static inline MeshSequenceRaytest* s_test = nullptr;
};
