// One wheel of a client vehicle: its definition, its physics models and template flags, its corner and its
// bones, and the state the drive step keeps for it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class ClientWheelProperties;
class Physics;
struct PhysicsPart;
class ClientObjectEngine;
struct EngineHandle;

// Owned by the vehicle's wheel list; made from an entry of the class's (or the wreck's) wheel list.
class ClientWheel {
public:
    enum Corner : int32_t {
        kUnclassified = -1,
        kFrontLeft = 0,
        kFrontRight = 1,
        kRearLeft = 2,
        kRearRight = 3,
        kOther = 8,
    };
    // What the size holds until the physics reports the wheel's.
    static constexpr float kUnknownSize = 1000.0f;

    explicit ClientWheel(const ClientWheelProperties* definition) : m_definition(definition) {}

    const ClientWheelProperties* GetDefinition() const { return m_definition; }

    // The corner by the end of the model name: "fl" or "_f_l" front left, then "fr"/"_f_r", "rl"/"_r_l",
    // "rr"/"_r_r"; any other ending is kOther.
    static Corner ClassifyCorner(std::string_view modelName);

    // Takes what the vehicle's physics instance knows of the wheel (for a physical wheel whose definition
    // names a bone: its two models, the three flags of the template's wheel, its size), then its corner (a
    // wheel without physics is kOther), then the mesh bones of its two bone names where the engine finds
    // them.
    void BindPhysics(Physics* physics, const char* templateName, ClientObjectEngine& engine,
                     EngineHandle* mesh);

    // Kept by the drive step.
    std::array<float, 3> state{};
    PhysicsPart* wheelModel = nullptr;
    PhysicsPart* boneModel = nullptr;
    int32_t corner = kUnclassified;
    bool steers = false;
    bool drives = false;
    bool brakes = false;
    float size = kUnknownSize;
    // The motor the drive step last gave the wheel: its desired velocity and its power.
    std::array<float, 2> driveState{};
    // The steering angle the wheel has turned to and the angle it has rolled through (1/16384 turn).
    int32_t steeringAngle = 0;
    int32_t spinAngle = 0;
    int32_t boneIndex = -1;
    int32_t wakeBoneIndex = -1;

private:
    const ClientWheelProperties* m_definition;
};
