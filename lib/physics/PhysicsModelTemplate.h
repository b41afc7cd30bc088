// A physics model template: the named primitives of one model and its raytrace bound.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "physics/PhysicsPrimitive.h"
#include "utils/InternedName.h"

#include <cstring>
#include <map>
#include <memory>

// Orders primitive names by their text, so that "map order" is the same on every run.
struct InternedNameTextLess {
    bool operator()(InternedName a, InternedName b) const { return std::strcmp(a.Text(), b.Text()) < 0; }
};

class PhysicsModelTemplate {
public:
    using PrimitiveMap = std::map<InternedName, std::unique_ptr<PhysicsPrimitive>, InternedNameTextLess>;

    // Stores the bound and raises the extent to the largest absolute coordinate when that is larger; the
    // extent never shrinks.
    void SetRaytraceBound(const Vector3d& minimum, const Vector3d& maximum);
    // The first primitive in map order that has a box (or a sphere); null when there is none.
    PhysicsPrimitive* FirstBox() const;
    PhysicsPrimitive* FirstSphere() const;

    // Defaults of an instance's orientation constraint; no command writes them.
    float orientationDefaults[3] = {0.0f, 0.0f, 0.0f};
    Vector3d boundMinimum;
    Vector3d boundMaximum;
    float extent = 0.0f;
    // An add command under a name already present replaces that entry.
    PrimitiveMap primitives;
};
