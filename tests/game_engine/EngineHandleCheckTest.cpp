// Tests of the engine's handle check: for every checked type the three messages, their order and the result,
// with labels as the members pass them.
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TestEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One checked kind: its type code, the name its messages carry and the typed check.
struct CheckedKind {
    int32_t type;
    const char* name;
    // Returns void* so that the checks of all types fit one pointer type and one table.
    void* (*check)(const EngineHandle*, const char*);
    // True where a null handle is allowed: the check still returns null but logs nothing.
    bool optional;
};

// Wraps the typed check so that its T* result converts to void*; each T gives a separate function
// whose address the table can hold.
template <class T> void* TypedCheck(const EngineHandle* handle, const char* label)
{
    return CheckHandle<T>(handle, label);
}

template <class T> CheckedKind Kind(int32_t type, const char* name, bool optional = false)
{
    return {type, name, &TypedCheck<T>, optional};
}

// The codes are written as numbers, not taken from the enum, so renumbering a type makes the test
// fail. BoneTemplate is the only kind here that accepts a null handle silently.
const std::vector<CheckedKind> kCheckedKinds = {
    Kind<MeshSequence>(0, "MeshSequence"),
    Kind<MeshSystem>(1, "MeshSystem"),
    Kind<Effector>(3, "Effector"),
    Kind<MeshState>(4, "MeshState"),
    Kind<EffectPackage>(5, "EffectPackage"),
    Kind<CollisionRepresentation>(6, "CollisionRepresentation"),
    Kind<Animation>(7, "Animation"),
    Kind<LeafNode>(8, "LeafNode"),
    Kind<QuadTree>(9, "QuadTree"),
    Kind<Material>(10, "Material"),
    Kind<SpherePack>(11, "SpherePack"),
    Kind<SpherePackFactory>(12, "SpherePackFactory"),
    Kind<VertexBuffer>(13, "VertexBuffer"),
    Kind<Effect>(15, "Effect"),
    Kind<AnimationSystem>(16, "AnimationSystem"),
    Kind<Texture>(19, "Texture"),
    Kind<DynamicLight>(20, "DynamicLight"),
    Kind<BoneTemplate>(22, "BoneTemplate", true),
    Kind<CollisionZone>(23, "CollisionZone"),
    Kind<PortalMembership>(24, "PortalMembership"),
    Kind<FastPhysicsObject>(25, "FastPhysicsObject"),
    Kind<FlatFile>(27, "FlatFile"),
    Kind<UberMesh>(28, "UberMesh"),
};

class EngineHandleCheckTest : public ::testing::Test {
protected:
    // The texts that reached the engine log, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        // Other categories are skipped, so lines logged elsewhere can't upset the exact
        // comparisons.
        for (const testkit::LoggedLine& line : sink.Lines())
            if (line.category == "EngineLog")
                texts.push_back(line.text);
        return texts;
    }

    testkit::CapturingLogSink sink;
    // Constructing it makes it the current engine log, which is where the checks send their
    // messages.
    EngineLog log{"engine3d.txt"};
};

TEST_F(EngineHandleCheckTest, EveryCheckedKindFailsWithItsOwnTextsAndPassesItsObject)
{
    // Guards against a row being dropped from the table, which the loop alone wouldn't notice.
    ASSERT_EQ(kCheckedKinds.size(), 23u);
    // Its address serves as the object of every kind. The test only compares the pointer and never
    // uses it as the checked type.
    int object = 0;
    for (const CheckedKind& kind : kCheckedKinds) {
        SCOPED_TRACE(kind.name);
        const std::string name = kind.name;
        // The punctuation is part of what is tested: only the text about empty contents ends with
        // a full stop.
        const std::string nullText = "Null " + name + " Pointer Passed to Label";
        const std::string bogusText = name + " Pointer Invalid, bogus type field. Label";
        const std::string emptyText = name + " Pointer Has Empty Contents. Label.";
        // Any code but the kind's own will do: 1 for most kinds, and 0 for the kind whose code is
        // 1.
        const int32_t otherType = kind.type == 1 ? 0 : 1;
        // Type and contents are checked independently, so a handle wrong in both ways logs two
        // messages, the type first. A released handle has an empty object and the released code,
        // and so reads the same.
        const struct {
            const char* what;
            bool nullPointer;
            EngineHandle handle;
            std::vector<std::string> messages;
        } cases[] = {
            {"null pointer", true, {}, kind.optional ? std::vector<std::string>{} : std::vector{nullText}},
            {"bogus type", false, {&object, otherType}, {bogusText}},
            {"bogus type and empty", false, {nullptr, otherType}, {bogusText, emptyText}},
            {"empty", false, {nullptr, kind.type}, {emptyText}},
            {"released", false, {nullptr, EHT_RELEASED}, {bogusText, emptyText}},
            {"valid", false, {&object, kind.type}, {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            sink.Clear();
            void* result = kind.check(c.nullPointer ? nullptr : &c.handle, "Label");
            // No messages isn't enough to expect the object: a null BoneTemplate handle logs
            // nothing and still gives null.
            EXPECT_EQ(result, c.messages.empty() && !c.nullPointer ? &object : nullptr);
            EXPECT_EQ(Messages(), c.messages);
        }
    }
}

TEST_F(EngineHandleCheckTest, LabelsReachTheMessagesAsTheMembersWriteThem)
{
    // The type is right and only the object is missing, so each label yields exactly one message.
    const EngineHandle empty{nullptr, EHT_EFFECTOR};
    // Labels are free text with no common form, and each must appear in the message unchanged,
    // colons, brackets and blanks included.
    for (const char* label : {"ExecuteEffector:Effector", "ReleaseSpherePack : (get factory)", "blah",
                              "GetMeshStateLocation:quat", "meshstate", "getspherepackcontext"}) {
        sink.Clear();
        EXPECT_EQ(CheckHandle<Effector>(&empty, label), nullptr);
        EXPECT_THAT(Messages(),
                    ElementsAre(std::string("Effector Pointer Has Empty Contents. ") + label + "."));
    }
    // A format character in a label is printed, never interpreted.
    sink.Clear();
    // If the label were used as a format, %s and %n would read arguments that were never passed.
    EXPECT_EQ(CheckHandle<MeshSystem>(nullptr, "%s%n"), nullptr);
    EXPECT_THAT(Messages(), ElementsAre("Null MeshSystem Pointer Passed to %s%n"));
}

TEST_F(EngineHandleCheckTest, AHandleKeptPastItsObjectsReleaseFailsTheCheck)
{
    testkit::RecordingEngineHost host;
    MyMem memory(1 << 20, {0, 0, 0, 1, 0, 0, 0, 0, 0});
    MeshSystem* system = memory.Take<MeshSystem>();
    ASSERT_NE(system, nullptr);
    EngineHandle* handle = system->GetHandle();
    EXPECT_EQ(CheckHandle<MeshSystem>(handle, "RenderMeshSystem"), system);
    // The handle stays readable after its object is returned, but it loses its object and its
    // type. This is what lets a stale pointer be caught, with both messages.
    memory.Return(system);

    sink.Clear();
    EXPECT_EQ(CheckHandle<MeshSystem>(handle, "RenderMeshSystem"), nullptr);
    EXPECT_THAT(Messages(), ElementsAre("MeshSystem Pointer Invalid, bogus type field. RenderMeshSystem",
                                        "MeshSystem Pointer Has Empty Contents. RenderMeshSystem."));
    // Failed checks go to the engine log only; the host is told of no error.
    EXPECT_THAT(host.errors, IsEmpty());
}

TEST(Engine3dEmptyMembersTest, ReturnFalseIsFalseEvenForAValidHandle)
{
    testkit::TestEngine engine;
    int object = 0;
    // A filled handle with a real type code shows that the result doesn't depend on the argument.
    EngineHandle handle{&object, EHT_MESH_SEQUENCE};
    EXPECT_FALSE(engine->ReturnFalse(&handle));
    EXPECT_FALSE(engine->ReturnFalse(nullptr));
}

} // namespace
