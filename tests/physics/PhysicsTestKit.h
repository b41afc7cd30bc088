// Shared pieces of the physics tests: the debug switch and trace captures, recording engine services, a
// counting fake instance and its builder, and a factory made in a fresh directory from given scripts.
#pragma once

#include "physics/Physics.h"
#include "physics/PhysicsEngineServices.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsInstanceBuilder.h"
#include "physics/PhysicsTrace.h"
#include "physics/Physics_C.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"
#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/DebugFlags.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace physicstest {

// Sets the debug switch word while it lives.
class DebugBits {
public:
    explicit DebugBits(uint32_t word) : m_previous(DebugFlags::Get()) { DebugFlags::Set(word); }
    ~DebugBits() { DebugFlags::Set(m_previous); }

private:
    uint32_t m_previous;
};

// Keeps every physics trace text and every layer diagnostic while it lives.
class TraceCapture {
public:
    TraceCapture()
    {
        m_previousTrace = SetPhysicsTraceSink([this](const char* text) { lines.emplace_back(text); });
        m_previousDiagnostics =
            platform::SetPhysDiagnosticHandler([this](const char* text) { diagnostics.emplace_back(text); });
    }
    ~TraceCapture()
    {
        SetPhysicsTraceSink(std::move(m_previousTrace));
        platform::SetPhysDiagnosticHandler(std::move(m_previousDiagnostics));
    }

    std::vector<std::string> lines;
    std::vector<std::string> diagnostics;

private:
    PhysicsTraceSink m_previousTrace;
    platform::PhysDiagnosticHandler m_previousDiagnostics;
};

// Records the debug shapes drawn through it.
class RecordingEngineServices final : public PhysicsEngineServices {
public:
    struct Shape {
        std::string kind;
        Vector3d a;
        Vector3d b;
        float radius = 0.0f;
        Matrix transform{};
        uint32_t colour = 0;
    };

    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float) override
    {
        shapes.push_back({"sphere", centre, {}, radius, {}, colour});
    }
    void DebugCross(const Vector3d& point, uint32_t colour, float) override
    {
        shapes.push_back({"cross", point, {}, 0.0f, {}, colour});
    }
    void DebugBox(const Vector3d& minimum, const Vector3d& maximum, const Matrix& transform, uint32_t colour,
                  float) override
    {
        shapes.push_back({"box", minimum, maximum, 0.0f, transform, colour});
    }

    // Bones: the indices of named bones (absent names are 0) and the poses of bones; the writes are kept.
    int32_t GetBoneIndex(EngineHandle*, InternedName bone) override
    {
        const auto found = bones.find(bone.Text());
        return found == bones.end() ? 0 : found->second;
    }
    bool GetBonePosition(EngineHandle*, int32_t bone, Vector3d& position) override
    {
        const auto found = bonePositions.find(bone);
        if (found == bonePositions.end())
            return false;
        position = found->second;
        return true;
    }
    bool GetBoneQuaternion(EngineHandle*, int32_t bone, Quaternion& rotation) override
    {
        const auto found = boneRotations.find(bone);
        if (found == boneRotations.end())
            return false;
        rotation = found->second;
        return true;
    }
    void SetBoneOffset(EngineHandle*, int32_t bone, const Vector3d& offset) override
    {
        offsets[bone] = offset;
    }
    void SetQuat(EngineHandle*, int32_t bone, const Quaternion& rotation) override { turns[bone] = rotation; }
    void SetBoneRotation(EngineHandle*, int32_t bone, const EulerAngles16& angles) override
    {
        rotations.push_back({bone, angles});
    }

    std::vector<Shape> shapes;
    std::map<std::string, int32_t> bones;
    std::map<int32_t, Vector3d> bonePositions;
    std::map<int32_t, Quaternion> boneRotations;
    std::map<int32_t, Vector3d> offsets;
    std::map<int32_t, Quaternion> turns;
    std::vector<std::pair<int32_t, EulerAngles16>> rotations;
};

} // namespace physicstest

// What tests do with an instance's insides: activation as the instance's Activate will do it (models into the
// space with their bodies and joints enabled, and the instance marked active), and its type-record count.
class PhysicsInstanceTestAccess {
public:
    static void Activate(Physics_C& instance)
    {
        platform::PhysUniverse& universe = instance.Universe();
        std::vector<platform::PhysModel*> models;
        for (PhysicsPart* part : instance.m_parts) {
            if (part->model) {
                universe.Insert(part->model);
                if (platform::PhysBody* body = part->model->Body())
                    body->Enable();
                models.push_back(part->model);
            }
        }
        for (platform::PhysModel* model : models)
            universe.SetGroup(model, instance.CollisionGroup());
        for (PhysicsPart* part : instance.m_parts) {
            platform::PhysJoint* joints[4] = {part->carWheel, part->relativePose, part->prismatic,
                                              part->spring};
            for (platform::PhysJoint* joint : joints)
                if (joint)
                    joint->Enable();
        }
        if (instance.m_rootConstraint)
            instance.m_rootConstraint->Enable();
        if (instance.m_tiltLimit)
            instance.m_tiltLimit->Enable();
        instance.m_active = true;
    }
    static void CountInTypeRecord(Physics_C& instance) { instance.m_countedInTypeRecord = true; }
    // The attached instance, as enabling collision with a key records it.
    static void SetAttachedTo(Physics_C& instance, Physics* other) { instance.m_attachedTo = other; }
};

namespace physicstest {

// An instance without bodies that counts its deletions and gives its type record use back as the instance
// class does.
class FakeInstance final : public Physics_C {
public:
    FakeInstance(PhysicsFactory_C& factory, PhysicsModelType type, int& deletions)
        : Physics_C(factory), m_deletions(deletions)
    {
        SetModelType(type);
        PhysicsInstanceTestAccess::CountInTypeRecord(*this);
    }
    ~FakeInstance() override { ++m_deletions; }

private:
    int& m_deletions;
};

class FakeBuilder final : public PhysicsInstanceBuilder {
public:
    std::unique_ptr<Physics> Build(PhysicsFactory_C& factory, EngineHandle*, const PhysicsModelTemplate&,
                                   InternedName templateName,
                                   const std::vector<std::string>& partNames) override
    {
        built.push_back(templateName.Text());
        lastPartNames = partNames;
        if (refuse)
            return nullptr;
        return std::make_unique<FakeInstance>(factory, factory.ModelTypeOf(templateName), deletions);
    }

    std::vector<std::string> built;
    std::vector<std::string> lastPartNames;
    bool refuse = false;
    int deletions = 0;
};

// A factory made in a fresh working directory holding the given scripts (none when empty), with the debug
// switch of the physics trace set unless told otherwise.
class FactoryFixture : public ::testing::Test {
protected:
    FactoryFixture() { platform::ChangeDirectory(dir.Path()); }
    ~FactoryFixture() override
    {
        factory.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    PhysicsFactory_C& Make(const std::string& script = "", const std::string& barrierScript = "")
    {
        if (!script.empty())
            dir.Write(PhysicsFactory_C::kScript, script);
        if (!barrierScript.empty())
            dir.Write(PhysicsFactory_C::kBarrierScript, barrierScript);
        factory.reset();
        // The file database indexes the directory when it starts: a fresh one sees the scripts just written.
        DatabaseManager::Destroy();
        factory = std::make_unique<PhysicsFactory_C>(
            PhysicsFactory_C::Services{&engine, &parser, DatabaseManager::Instance()});
        factory->SetInstanceBuilder(&builder);
        return *factory;
    }

    // Runs console lines as typed.
    void Run(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            parser.ExecuteLine(line);
    }

    std::string m_start = platform::CurrentDirectory();
    testkit::TempDir dir;
    DebugBits bits{DebugFlags::kPhysicsTrace};
    TraceCapture trace;
    CommandParser parser;
    RecordingEngineServices engine;
    FakeBuilder builder;
    std::unique_ptr<PhysicsFactory_C> factory;
};

} // namespace physicstest
