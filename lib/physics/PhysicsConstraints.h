// The constraint records of template primitives: car wheel, prismatic and spring wheels, relative pose.
#pragma once

#include "utils/InternedName.h"

// Body names name primitives of the same template; they are resolved when an instance is built.

// Suspension values shared by the three wheel kinds.
struct WheelSuspension {
    float chassisHeight = 0.5f;
    float travel = 0.7f;
    float damping = 1.5f;
    float zToS = 1.2f;
    float softness = 0.005f;
};

struct CarWheelConstraint {
    InternedName chassisBody;
    InternedName wheelBody;
    WheelSuspension suspension;
    bool lockSteering = true;
    bool steers = false;
    bool drives = false;
    bool brakes = false;
};

struct PrismaticConstraint {
    InternedName chassisBody;
    InternedName wheelBody;
    WheelSuspension suspension;
};

struct SpringConstraint {
    InternedName chassisBody;
    InternedName wheelBody;
    WheelSuspension suspension;
};

struct RPROConstraint {
    InternedName parentBody;
    InternedName childBody;
    float linearStrength[3] = {0.0f, 0.0f, 0.0f};
    float angularStrength[3] = {0.0f, 0.0f, 0.0f};
};
