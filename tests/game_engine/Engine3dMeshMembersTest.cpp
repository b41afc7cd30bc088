// Tests of the engine's mesh-system, mesh-sequence and mesh-state members on a whole engine: systems built,
// saved and reopened through the members, sequences of them attached and posed, and the failure results of
// every member for bad handles.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MeshReport.h"
#include "game_engine/render/RenderState.h"

#include "MeshTestKit.h"
#include "PortalTestKit.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using meshtest::Unlit;

// A chain of bones, each one unit above its parent, the root at the origin.
std::vector<EngineBoneRecord> Chain(const std::vector<const char*>& names)
{
    std::vector<EngineBoneRecord> bones(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        bones[i].name = names[i];
        // The root gets -1, which marks a bone without a parent. Every other bone names the one
        // before it, so parents come first in the array.
        bones[i].parent = int32_t(i) - 1;
        // The offset is relative to the parent. Three names get 0, 1 and 1, which puts the bones
        // at heights 0, 1 and 2.
        bones[i].key[2] = i == 0 ? 0.0f : 1.0f;
    }
    return bones;
}

// The count is read after the list call that sets it, whatever the order the arguments are evaluated in.
std::vector<std::string> Listed(const char* const* list, const int32_t& count)
{
    std::vector<std::string> names;
    // A null list gives an empty vector whatever the count says. The entries are copied as
    // strings, since the engine reuses its list array for the next list call.
    for (int32_t i = 0; list && i < count; ++i)
        names.emplace_back(list[i]);
    return names;
}

// For two unit quaternions the result is 1 or -1 when they describe the same rotation, because q
// and -q turn alike. The tests therefore compare its absolute value with 1.
float Dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Gives each test its own engine with enlarged pools, plus helpers that put mesh systems where the
// engine can load them by name. The log sink is declared before the engine, so it is there from
// the engine's first message to its last.
class Engine3dMeshMembersTest : public ::testing::Test {
protected:
    Engine3dMeshMembersTest() : engine(std::make_unique<testkit::TestEngine>(nullptr, &kPools))
    {
        (*engine)->InitResources();
    }

    // Reaches the engine through both layers, the pointer and the TestEngine it holds.
    Engine3d& e() { return **engine; }

    // A built system with one triangle in mesh "Body" and, when given, a skeleton; saved as "<name>.msh" and
    // handed to the host, so that it loads by name.
    void SaveSystem(const char* name,
                    const std::vector<std::pair<const char*, std::vector<const char*>>>& skeletons)
    {
        // A failed assertion in this helper leaves only the helper, and the calling test runs on.
        // Tests therefore check for themselves what they locate afterwards.
        EngineHandle* system = e().CreateMeshSystem(InternedName(name), false);
        ASSERT_NE(system, nullptr);
        // The corners form a right triangle with legs of length 1 in the z = 0 plane, so the
        // system's bounds are easy to state.
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
        ASSERT_TRUE(e().AddTri(system, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
        for (const auto& [skeletonName, boneNames] : skeletons) {
            const std::vector<EngineBoneRecord> bones = Chain(boneNames);
            // The last two arguments are the count and array of bone overrides, which these
            // skeletons don't use.
            ASSERT_TRUE(
                e().AddSkeleton(system, skeletonName, int32_t(bones.size()), bones.data(), 0, nullptr));
        }
        ASSERT_TRUE(e().SaveMeshSystem(system, false, 0));
        // The built system is let go before the file is handed over, so that a later lookup by
        // name has to work from the saved data and not from the system still in memory.
        ASSERT_TRUE(e().ReleaseMeshSystem(system));
        const std::string file = std::string(name) + ".msh";
        // Saving writes into the working directory, while the engine loads from the host's file
        // table. This copy joins the two, and without it Locate would have no such file to read.
        engine->host.files[file] = testkit::ReadWholeFile(file);
    }

    EngineHandle* Locate(const char* name)
    {
        // The flag is required by the call but not used by these tests.
        bool newlyLoaded = false;
        return e().LocateMeshSystem(InternedName(name), newlyLoaded);
    }

    // Static, so that the constructor's initializer list can pass its address before any member of
    // the fixture exists.
    static constexpr MyMem::PoolCapacities kPools = {256, 256, 256, 64, 64, 64, 64, 64, 64};
    testkit::CapturingLogSink log;
    std::unique_ptr<testkit::TestEngine> engine;
};

TEST_F(Engine3dMeshMembersTest, BadHandlesGiveEachMemberItsFailureResult)
{
    SaveSystem("crate", {});
    EngineHandle* crate = Locate("crate");
    ASSERT_NE(crate, nullptr);
    // This and the sequence name check below fill the two name holders with "crate", the value
    // that the failing calls in the loop must still return.
    ASSERT_STREQ(e().GetMeshSystemName(crate).Text(), "crate");
    EngineHandle* sequence = e().CreateMeshSequence(InternedName("crate"));
    ASSERT_NE(sequence, nullptr);
    ASSERT_STREQ(e().GetMeshSequenceName(sequence).Text(), "crate");

    int32_t wrongObject = 0;
    EngineHandle wrong{&wrongObject, EHT_EFFECT};
    // These handles have the right type but no object, so they pass the type check and reach the
    // one for empty contents. Each kind needs its own, since a handle of another type would be
    // turned away earlier.
    EngineHandle emptySystem{nullptr, EHT_MESH_SYSTEM};
    EngineHandle emptySequence{nullptr, EHT_MESH_SEQUENCE};
    EngineHandle emptyState{nullptr, EHT_MESH_STATE};
    EngineHandle emptyAnimationSystem{nullptr, EHT_ANIMATION_SYSTEM};
    // One row holds a bad handle for each kind of member. Null and the mistyped handle can serve
    // for all four kinds, while the empty ones can't be shared.
    struct Bad {
        const char* name;
        EngineHandle* system;
        EngineHandle* sequence;
        EngineHandle* state;
        EngineHandle* animationSystem;
    };
    const Bad cases[] = {{"null", nullptr, nullptr, nullptr, nullptr},
                         {"mistyped", &wrong, &wrong, &wrong, &wrong},
                         {"empty", &emptySystem, &emptySequence, &emptyState, &emptyAnimationSystem}};
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.name);
        // The count is set to 7 before each call, so a 0 afterwards proves that the call wrote it
        // and that it isn't left over from the call before.
        int32_t count = 7;
        EXPECT_EQ(e().GetMeshes(bad.system, count), nullptr);
        EXPECT_EQ(count, 0) << "counts are 0 on failure";
        count = 7;
        EXPECT_EQ(e().GetRegions(bad.system, count), nullptr);
        EXPECT_EQ(count, 0);
        count = 7;
        EXPECT_EQ(e().GetPortals(bad.system, 0, count), nullptr);
        EXPECT_EQ(count, 0);
        count = 7;
        EXPECT_EQ(e().GetMeshItems(bad.system, 0, count), nullptr);
        EXPECT_EQ(count, 0);
        count = 7;
        EXPECT_EQ(e().GetMaterialList(bad.system, count), nullptr);
        EXPECT_EQ(count, 0);
        count = 7;
        EXPECT_EQ(e().GetUserData(bad.system, count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_STREQ(e().GetMeshSystemName(bad.system).Text(), "crate") << "the holder keeps the last name";
        EXPECT_EQ(e().HasSkeleton(bad.system), 0);
        EXPECT_FALSE(e().SaveMeshSystem(bad.system, false, 0));
        EXPECT_EQ(e().GetCollisionRepresentation(bad.system), nullptr);
        Vector3d low{5, 5, 5}, high{6, 6, 6};
        EXPECT_FALSE(e().GetMeshSystemBound(bad.system, low, high));
        // The sum 5 + 6 shows that both vectors kept their values. Unlike the counts, these outs
        // aren't cleared on failure.
        EXPECT_EQ(low.x + high.x, 11.0f) << "outs untouched";

        EXPECT_STREQ(e().GetMeshSequenceName(bad.sequence).Text(), "crate");
        // Failure values differ from member to member: 1 for the flag bit, -1 for the level of
        // detail and 255 for the alpha. A caller that relies on one of them must look at that
        // member and not assume 0.
        EXPECT_EQ(e().GetMeshSequenceFlagBit(bad.sequence), 1);
        EXPECT_EQ(e().GetMeshSequenceLOD(bad.sequence), -1);
        EXPECT_EQ(e().SurfaceEffectAlphaChange(bad.sequence, 0, 1.0f, 0, 0, 0), 255);
        EXPECT_FALSE(e().SetAlpha(bad.sequence, 10, 0, 0, false));
        EXPECT_FALSE(e().SetLightModulation(bad.sequence, 1, 1, 1));
        EXPECT_FALSE(e().ProcessAnims(bad.sequence, 0.1f));
        EXPECT_EQ(e().CreateAnimationSystem(bad.sequence, InternedName("walk")), nullptr);
        Vector3d position{9, 9, 9};
        EXPECT_FALSE(e().GetBonePos(bad.sequence, 0, position));
        EXPECT_EQ(position.x, 9.0f);
        // The child is bad here and the parent is good. The next call reverses this through the
        // record form, whose first handle is the child and whose second is the parent.
        EXPECT_FALSE(e().AttachSequence(bad.sequence, sequence, InternedName("bip01")));
        EXPECT_FALSE(e().AttachSequence(SequenceAttachment{sequence, bad.sequence, "a", "b"}));

        EXPECT_FALSE(e().IsMeshStateOpen(bad.state));
        EXPECT_FALSE(e().IsMeshStateClosed(bad.state));
        // The state name holder still says "null", because this test never makes a successful call
        // for a mesh state's name. The system and sequence holders were filled before the loop.
        EXPECT_STREQ(e().GetMeshStateName(bad.state).Text(), "null");
        EXPECT_EQ(e().GetMeshStateGuid(bad.state), 0);
        int32_t angles[3] = {1, 2, 3};
        EXPECT_FALSE(e().GetMeshStateLocation(bad.state, position, angles));
        // 1 + 2 + 3 is 6, so the three angles were left alone.
        EXPECT_EQ(angles[0] + angles[1] + angles[2], 6);
        EXPECT_STREQ(e().GetMeshStateInfo(bad.state), "");
        EXPECT_FALSE(e().AddMeshStateSurfaceEffect(bad.state, InternedName("k"), 9, "burn"));
        EXPECT_FALSE(e().SetDestroyedMeshState(bad.state));

        EXPECT_EQ(e().GetLoopedPlaybackSpeed(bad.animationSystem), 1.0f);
        // The overloads for a plain name, for a trigger when idle and for a restart each have to
        // check the handle, so all three are called.
        EXPECT_FALSE(e().TriggerAnimation(bad.animationSystem, InternedName("walk"), 1.0f, nullptr));
        EXPECT_FALSE(e().TriggerAnimation(
            bad.animationSystem, Engine3d::TriggerWhenIdleRecord{InternedName("walk")}, 1.0f, nullptr));
        EXPECT_FALSE(e().TriggerAnimation(
            bad.animationSystem, Engine3d::TriggerRestartRecord{InternedName("walk")}, 1.0f, nullptr));
        EXPECT_EQ(e().GetAnimationDuration(bad.animationSystem, 0), 0.0f);
        count = 7;
        EXPECT_EQ(e().GetTriggerList(bad.animationSystem, count), nullptr);
        EXPECT_EQ(count, 0);
    }
    // The messages are samples from all three rows: null, mistyped and empty handles are each
    // reported in their own words, with the name of the member that refused them.
    EXPECT_TRUE(log.Contains("Null MeshSystem Pointer Passed to GetMeshes"));
    EXPECT_TRUE(log.Contains("MeshSequence Pointer Invalid, bogus type field. AttachSequence: child"));
    EXPECT_TRUE(log.Contains("Null MeshSequence Pointer Passed to AttachSequence: Parent"));
    EXPECT_TRUE(log.Contains("Null MeshState Pointer Passed to GetMeshStateLocation:int"));
    EXPECT_TRUE(log.Contains("Null MeshState Pointer Passed to meshstate"));
    EXPECT_TRUE(log.Contains("MeshState Pointer Has Empty Contents. IsMeshStateOpen."));

    // Releasing an animation system takes only its own type, and says nothing.
    const size_t lines = log.Lines().size();
    // A live sequence is passed on purpose. Its handle is good but of another kind, so the call
    // must refuse it without harming it.
    EXPECT_FALSE(e().ReleaseAnimationSystem(sequence));
    EXPECT_FALSE(e().ReleaseAnimationSystem(nullptr));
    EXPECT_EQ(log.Lines().size(), lines);
    EXPECT_STREQ(e().GetMeshSequenceName(sequence).Text(), "crate") << "the sequence is untouched";
}

TEST_F(Engine3dMeshMembersTest, ASystemBuiltSavedAndReopenedAnswersAsBuilt)
{
    // The number of reads is noted first, so that the lookup of "null" can be shown to ask the
    // host for no file at all.
    const size_t reads = engine->host.reads.size();
    EXPECT_EQ(Locate("null"), nullptr);
    EXPECT_EQ(engine->host.reads.size(), reads) << "\"null\" loads nothing";

    EngineHandle* built = e().CreateMeshSystem(InternedName("walker"), false);
    ASSERT_NE(built, nullptr);
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    ASSERT_TRUE(e().AddTri(built, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(e().AddTri(built, "Head", "Paint", VertexFormat::kUnlit, &a, &b, &c));
    // Fat triangles are taken as added, and left out, while the switch is on.
    e().SetSkipFatTriangles(true, 0);
    // All fields are zero. The values don't matter, as the triangle is meant to be left out.
    const FatVertex fat[3] = {};
    EXPECT_TRUE(e().AddTri(built, "Fat", "Steel", VertexFormat::kFat, &fat[0], &fat[1], &fat[2]));
    // The switch is turned off again before the rest is built, so only the mesh "Fat" is affected.
    e().SetSkipFatTriangles(false, 0);
    const std::vector<EngineBoneRecord> bones = Chain({"bip01", "spine", "hand"});
    const EngineBoneOverride overrides[] = {{"hand", 3}};
    ASSERT_TRUE(e().AddSkeleton(built, "Bip01", 3, bones.data(), 1, overrides));
    // The contour's count is in points and not in floats: 3 points of x, y and z make the 9
    // values.
    const float contour[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    ASSERT_TRUE(e().AddContour(built, 3, contour));
    ASSERT_TRUE(e().SaveMeshSystem(built, false, 0));
    ASSERT_TRUE(e().ReleaseMeshSystem(built));
    engine->host.files["walker.msh"] = testkit::ReadWholeFile("walker.msh");

    EngineHandle* walker = Locate("walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(e().HasSkeleton(walker), 1);
    int32_t count = -1;
    const char* const* meshes = e().GetMeshes(walker, count);
    // The meshes were added as "Body" and "Head" and come back in lower case, as do the skeleton
    // and material names below.
    EXPECT_EQ(Listed(meshes, count), (std::vector<std::string>{"body", "head"}));
    // The array has one more entry than the count, and that entry is null, so it can be walked
    // with or without the count.
    EXPECT_EQ(meshes[count], nullptr) << "the end marker";
    // Index 1 is the second mesh in the list above, "head", whose only triangle uses the material
    // "Paint".
    EXPECT_EQ(Listed(e().GetMeshSections(walker, 1, count), count), std::vector<std::string>{"paint"});
    // Valid mesh indices are 0 and 1 here. An index outside them gives null and a count of 0, just
    // as a bad handle does.
    EXPECT_EQ(e().GetMeshSections(walker, 2, count), nullptr) << "a mesh index past the list";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(e().GetMeshSections(walker, -1, count), nullptr);

    EXPECT_EQ(Listed(e().GetSkeletons(walker, count), count), std::vector<std::string>{"bip01"});
    const std::vector<std::string> rows =
        Listed(e().GetSkeleton(walker, InternedName("bip01"), count), count);
    // Bone i has its rows from 3 × i onwards, so the rows of "hand", bone 2, are 6 to 8. The first
    // is its name and the last its parent's name. The size is asserted first because the next
    // lines index into the rows.
    ASSERT_EQ(rows.size(), 9u) << "three rows a bone";
    EXPECT_EQ(rows[6], "hand");
    EXPECT_EQ(rows[8], "spine") << "its parent";
    EXPECT_EQ(e().GetSkeleton(walker, InternedName("nothing"), count), nullptr);

    // This member takes the system's name and not a handle, so an unknown system is answered with
    // null and a count of 0.
    EXPECT_EQ(Listed(e().GetBoneNames("walker", count), count),
              (std::vector<std::string>{"bip01", "spine", "hand"}));
    EXPECT_EQ(e().GetBoneNames("absent", count), nullptr);
    EXPECT_EQ(count, 0);

    // A list call overwrites the one before: the same array answers both.
    const char* const* first = e().GetMeshes(walker, count);
    const char* const* second = e().GetSkeletons(walker, count);
    EXPECT_EQ(first, second);
    // The pointer was returned for the meshes but now reads as the skeleton list. A caller that
    // needs a list beyond the next list call must copy it.
    EXPECT_STREQ(first[0], "bip01");

    // The materials are listed in the order in which the triangles brought them in, steel before
    // paint.
    EXPECT_EQ(Listed(e().GetMaterialList(walker, count), count),
              (std::vector<std::string>{"steel", "paint"}));
    EXPECT_EQ(e().GetContourCount(walker), 1);
    EXPECT_NE(e().GetContour(walker, 0, count), nullptr);
    // The count comes back in points, the same unit AddContour took.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(e().GetContour(walker, 1, count), nullptr);
    EXPECT_EQ(count, 0);
    Vector3d low, high;
    ASSERT_TRUE(e().GetMeshSystemBound(walker, low, high));
    EXPECT_EQ(low.x, 0.0f);
    EXPECT_EQ(high.y, 1.0f);
    // AddTri returned true for this triangle although nothing was stored. The missing mesh is the
    // only sign that it was skipped.
    EXPECT_EQ(e().LocateMesh(walker, InternedName("fat")), nullptr) << "the fat triangle was not added";
    EXPECT_NE(e().LocateMesh(walker, InternedName("head")), nullptr);
    EXPECT_FALSE(e().RenderCollisionRepresentation(walker, nullptr, 0)) << "it has none";
    int32_t summary[MeshReport::kWordCount] = {};
    EXPECT_NE(std::string(e().GetMeshSystemReport("walker", summary)).find("Mesh: "), std::string::npos);
    // The two meshes are body and head. The skipped fat one isn't counted.
    EXPECT_EQ(summary[MeshReport::kMeshes], 2);
    EXPECT_STREQ(e().GetMeshSystemReport("absent", nullptr), "") << "an unknown name leaves the text empty";

    EXPECT_TRUE(e().ReleaseNamedMeshSystem(InternedName("walker")));
    // The first release by name took the system away, so the name is no longer known and the
    // second one fails.
    EXPECT_FALSE(e().ReleaseNamedMeshSystem(InternedName("walker")));
}

// Goes through the choices in turn: no skeleton at all, a single one, one named like the system,
// one whose name doesn't end in digits, and finally none of these. Each system is built so that
// just one rule explains its answer.
TEST_F(Engine3dMeshMembersTest, BoneNamesComeFromTheSkeletonTheNameChooses)
{
    SaveSystem("plain", {});
    SaveSystem("only", {{"rig", {"a", "b"}}});
    // Here bip01 is a candidate too, but the skeleton that shares the system's name wins, so the
    // answer is n1 and n2.
    SaveSystem("named", {{"bip01", {"x"}}, {"named", {"n1", "n2"}}});
    // "ship" is the only name that doesn't end in digits. It stands between the other two both as
    // added and by alphabet, so taking simply the first or the last skeleton would give the wrong
    // bones.
    SaveSystem("undigited", {{"bip01_lod02", {"far"}}, {"ship", {"keel"}}, {"zed03", {"late"}}});
    SaveSystem("digits", {{"rig01", {"one"}}, {"rig02", {"two"}}});
    const struct {
        const char* system;
        std::vector<std::string> names;
    } cases[] = {
        {"plain", {"root"}},
        {"only", {"a", "b"}},
        {"named", {"n1", "n2"}},
        {"undigited", {"keel"}},
    };
    for (const auto& c : cases) {
        int32_t count = -1;
        const char* const* names = e().GetBoneNames(c.system, count);
        EXPECT_EQ(Listed(names, count), c.names) << c.system;
        // Listed accepts a null list, so the pointer is asserted separately before the end marker
        // is read through it.
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names[count], nullptr) << "the end marker";
    }

    // Both names end in digits: the last skeleton the system keeps.
    {
        bool newlyLoaded = false;
        const MeshSystem* digits = MeshFactory::Get()->GetMeshSystem(InternedName("digits"), newlyLoaded);
        ASSERT_NE(digits, nullptr);
        // The last skeleton is read from the container itself, so the test doesn't depend on how
        // the container orders its names.
        const char* last = digits->skeletons.rbegin()->first.Text();
        int32_t count = -1;
        const char* const* names = e().GetBoneNames("digits", count);
        ASSERT_EQ(count, 1);
        EXPECT_STREQ(names[0], std::string(last) == "rig01" ? "one" : "two");
    }

    std::vector<std::string> many;
    // 300 bones are more than the name list takes, which the checks below need.
    for (int i = 0; i < 300; ++i)
        many.push_back("bone" + std::to_string(i));
    // The pointers lead into the strings of the vector above. That vector is complete before the
    // first pointer is taken, because growing it could move the strings and leave the pointers
    // dangling.
    std::vector<const char*> manyNames;
    for (const std::string& name : many)
        manyNames.push_back(name.c_str());
    SaveSystem("crowd", {{"rig", manyNames}});
    int32_t count = -1;
    const char* const* names = e().GetBoneNames("crowd", count);
    // The list stops at 255 names without reporting failure. The last one is bone254 at index 254,
    // and index 255 holds the null end marker, so the array spans 256 entries.
    EXPECT_EQ(count, 255);
    EXPECT_STREQ(names[254], "bone254");
    EXPECT_EQ(names[255], nullptr);
}

TEST_F(Engine3dMeshMembersTest, MeshStatesAnswerFromTheirItemAndItsSwapTable)
{
    EngineHandle* brass = e().LocateMaterial(InternedName("brass"));
    EngineHandle* rust = e().LocateMaterial(InternedName("rust"));
    EngineHandle* glass = e().LocateMaterial(InternedName("glass"));
    ASSERT_TRUE(brass && rust && glass);
    // The item is declared before the state that points to it, so it is destroyed after the state.
    MeshItem item;
    item.InitFromName("hatch");
    item.baseName = InternedName("door");
    item.customMaterial = MyMem::Get()->Take<CustomMaterial>();
    // The swap table has one pair, brass to rust, and only entries below swapCount are in use. The
    // table stores materials, while the member takes and returns handles.
    item.customMaterial->swapCount = 1;
    item.customMaterial->swapFrom[0] = static_cast<Material*>(brass->object);
    item.customMaterial->swapTo[0] = static_cast<Material*>(rust->object);
    MeshState state;
    state.item = &item;
    EngineHandle* handle = state.GetHandle();

    EXPECT_TRUE(e().IsMeshStateClosed(handle));
    EXPECT_FALSE(e().IsMeshStateOpen(handle)) << "open and closed are opposite";
    EXPECT_EQ(e().GetMeshStateActiveMaterial(handle, brass), rust);
    EXPECT_EQ(e().GetMeshStateActiveMaterial(handle, glass), nullptr) << "not in the swap table";
    EXPECT_EQ(e().GetMeshStateActiveMaterial(handle, nullptr), nullptr);
    // The name comes from the item's baseName, "door", and not from "hatch", the name it was
    // initialized with. The information text further down shows both.
    EXPECT_STREQ(e().GetMeshStateName(handle).Text(), "door");
    EXPECT_STREQ(e().GetMeshStateName(nullptr).Text(), "door") << "the holder keeps the last name";
    EXPECT_TRUE(e().SetMeshStateGuid(handle, 4321));
    EXPECT_EQ(e().GetMeshStateGuid(handle), 4321);
    EXPECT_NE(std::string(e().GetMeshStateInfo(handle)).find("MeshState: door (hatch) Guid: 4321"),
              std::string::npos);
    EXPECT_STREQ(e().GetMeshStateInfo(nullptr), "") << "emptied at each call";

    EXPECT_FALSE(e().IsMeshStateOutside(handle));
    // The answer is read from the item at each call, so changing this field alone is enough to
    // turn the state from inside to outside.
    item.portalSpace2 = MeshItem::kSpaceOutside;
    EXPECT_TRUE(e().IsMeshStateOutside(handle));
    // The item was made by hand and never put into a world, so it has neither a parent nor a
    // sequence, and both queries return null.
    EXPECT_EQ(e().GetMeshStateParent(handle), nullptr) << "not placed";
    EXPECT_EQ(e().GetMeshStateSequence(handle), nullptr);
}

// "trooper": bip01 at the origin, spine 1 up, gunhand 2 up. "rifle": its own root and a grip 1 up.
class Engine3dSequenceMembersTest : public Engine3dMeshMembersTest {
protected:
    // The setup is done here and not in a constructor because the assertions return from the
    // function, which a constructor doesn't allow. If one fails, the test body isn't run.
    void SetUp() override
    {
        SaveSystem("trooper", {{"bip01", {"bip01", "spine", "gunhand"}}});
        SaveSystem("rifle", {{"bip01", {"stock", "grip"}}});
        trooper = e().CreateMeshSequence(InternedName("trooper"));
        // The overload with a number gives the sequence a guid, by which the tests later find it
        // again.
        rifle = e().CreateMeshSequence(77, InternedName("rifle"));
        ASSERT_NE(trooper, nullptr);
        ASSERT_NE(rifle, nullptr);
    }

    // Returns a value, so it can use only the checks that don't return on failure. If the query
    // fails, the odd starting position -99 goes back to the caller and makes the later comparisons
    // fail visibly.
    Vector3d BonePos(EngineHandle* sequence, int32_t bone)
    {
        Vector3d position{-99, -99, -99};
        EXPECT_TRUE(e().GetBonePos(sequence, bone, position));
        return position;
    }

    EngineHandle* trooper = nullptr;
    EngineHandle* rifle = nullptr;
};

TEST_F(Engine3dSequenceMembersTest, AnAttachmentWithARuleTurnsTheParentBoneAndSeatsTheChildBoneOnIt)
{
    EXPECT_EQ(e().GetMeshSequenceFromGuid(77), rifle);
    EXPECT_EQ(e().GetMeshSequenceGuid(rifle), 77);
    // A quarter turn about z (angles in hexadecimal) for the trooper's gunhand holding the rifle's grip.
    ASSERT_TRUE(e().ExecuteScript("ar_begin trooper+gunhand+rifle+grip\nar_rot 0 0 1000\nar_end\n"));
    ASSERT_TRUE(e().AttachSequence(SequenceAttachment{rifle, trooper, "grip", "gunhand"}));

    Quaternion turn;
    ASSERT_TRUE(e().GetBoneQuat(trooper, 2, turn));
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both √0.5, about
    // 0.7071. The turn about z is therefore (0, 0, 0.7071, 0.7071).
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(std::fabs(Dot(turn, Quaternion{0, 0, half, half})), 1.0f, 1e-4f);
    const Vector3d hand = BonePos(trooper, 2);
    // The hand is the third bone, 1 above the spine, which is 1 above the root, so it stays at
    // height 2 although it has been turned.
    EXPECT_NEAR(hand.z, 2.0f, 1e-4f) << "the reference position is kept";
    const Vector3d grip = BonePos(rifle, 1);
    EXPECT_NEAR(grip.x, hand.x, 1e-4f);
    EXPECT_NEAR(grip.y, hand.y, 1e-4f);
    EXPECT_NEAR(grip.z, hand.z, 1e-4f) << "the child's grip sits on the parent's hand";

    // The attached child's root belongs to the parent; the free parent's does not.
    const Vector3d stock = BonePos(rifle, 0);
    // The target of 50 is far from where the stock sits, so a change would be plain in the next
    // check.
    EXPECT_FALSE(e().SetPos(rifle, 0, Vector3d{50, 50, 50}));
    EXPECT_NEAR(BonePos(rifle, 0).x, stock.x, 1e-5f);
    EXPECT_TRUE(e().SetPos(trooper, 0, Vector3d{10, 0, 0}));
    EXPECT_NEAR(BonePos(trooper, 0).x, 10.0f, 1e-4f);
    // Only the parent was moved, by 10 along x. The grip must show that shift without a call on
    // the rifle itself.
    EXPECT_NEAR(BonePos(rifle, 1).x, 10.0f + hand.x, 1e-3f) << "the child follows";
    // This overload has no bone index, and it is refused for a sequence that isn't attached. The
    // overload with index 0 moved the same sequence just above.
    EXPECT_FALSE(e().SetPos(trooper, Vector3d{1, 1, 1})) << "a free sequence has no root setter";
    EXPECT_TRUE(e().SetRot(rifle, EngineAngles{0, 0, 0}));

    // Detaching has to come before the next SetPos: while the rifle was attached, the same call on
    // its root was refused.
    EXPECT_TRUE(e().DetachSequence(rifle));
    EXPECT_TRUE(e().DetachSequence(rifle)) << "a free sequence detaches too";
    EXPECT_TRUE(e().SetPos(rifle, 0, Vector3d{0, 0, 5}));
    EXPECT_NEAR(BonePos(rifle, 0).z, 5.0f, 1e-4f);
}

TEST_F(Engine3dSequenceMembersTest, EachPlacementTurnedAboutAPivotMovesTheBones)
{
    // Placed anew every frame, as a view places a figure before the eye: turned about the gunhand (the pivot
    // reaches it from the root), which stays where the placement puts it while the spine swings about it.
    const Vector3d pivot{0, 0, 2};
    // This first placement has no turn and sets a known position. The second must then replace it
    // completely, giving x = 20 and not a sum of 30.
    ASSERT_TRUE(e().SetPosRot(trooper, 0, Vector3d{10, 0, 0}, EngineAngles{}, pivot));
    EXPECT_NEAR(BonePos(trooper, 1).x, 10.0f, 1e-4f);
    ASSERT_TRUE(e().SetPosRot(trooper, 0, Vector3d{20, 0, 0}, EngineAngles{4096, 0, 0}, pivot));
    const Vector3d hand = BonePos(trooper, 2);
    EXPECT_NEAR(hand.x, 20.0f, 1e-3f);
    EXPECT_NEAR(hand.z, 2.0f, 1e-3f);
    // The spine rests at height 1, which is 1 below the pivot. A quarter turn about x swings this
    // offset from (0, 0, -1) to one unit along y, so the spine ends at the pivot's height of 2.
    const Vector3d spine = BonePos(trooper, 1);
    EXPECT_NEAR(spine.x, 20.0f, 1e-3f);
    // The absolute value leaves the direction of the turn open and checks only its size.
    EXPECT_NEAR(std::fabs(spine.y), 1.0f, 1e-3f) << "a quarter turn about x";
    EXPECT_NEAR(spine.z, 2.0f, 1e-3f);
}

TEST_F(Engine3dSequenceMembersTest, BoneQueriesCheckTheIndexAndGiveTheRotationAsAQuaternion)
{
    Vector3d position{7, 7, 7};
    // The trooper has three bones, so the valid indices are 0 to 2 and the count itself is the
    // first bad one.
    EXPECT_FALSE(e().GetBonePos(trooper, 3, position)) << "the bone count";
    EXPECT_FALSE(e().GetBonePos(trooper, -1, position));
    EXPECT_EQ(position.x, 7.0f);

    Quaternion identity{1, 1, 1, 1};
    ASSERT_TRUE(e().GetBoneQuat(trooper, 1, identity));
    EXPECT_NEAR(std::fabs(identity.w), 1.0f, 1e-6f);

    // A half turn about z, and a turn 0.01 degrees short of a half turn about a slanted axis, against a
    // double-precision reference.
    const double angle = M_PI - 1e-4 * M_PI / 180.0 * 100.0;
    // Each component is 1 / √3, which gives the axis a length of 1. The quaternions built from it
    // must be of unit length for the comparison through Dot to mean anything.
    const double axis[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    const Quaternion cases[] = {
        {0, 0, 1, 0},
        {float(axis[0] * std::sin(angle / 2)), float(axis[1] * std::sin(angle / 2)),
         float(axis[2] * std::sin(angle / 2)), float(std::cos(angle / 2))},
    };
    for (const Quaternion& wanted : cases) {
        ASSERT_TRUE(e().SetQuat(trooper, 1, wanted));
        Quaternion got;
        ASSERT_TRUE(e().GetBoneQuat(trooper, 1, got));
        // The absolute value is taken because the engine may return the negated quaternion, which
        // is the same rotation.
        EXPECT_NEAR(std::fabs(Dot(got, wanted)), 1.0f, 1e-5f) << wanted.x << " " << wanted.w;
    }

    int32_t angles[3] = {};
    ASSERT_TRUE(e().SetRot(trooper, 1, EngineAngles{0, 0, 4096}));
    ASSERT_TRUE(e().GetBoneRot(trooper, 1, angles));
    // The angle is compared exactly: a quarter turn has to survive the way into the bone's
    // rotation and back without losing a unit.
    EXPECT_EQ(angles[2], 4096);
    EXPECT_EQ(e().GetBoneIndex(trooper, InternedName("gunhand")), 2);
    EXPECT_TRUE(e().HasBone(trooper, InternedName("spine")));
    EXPECT_NE(std::string(e().GetBoneInfo(trooper, InternedName("spine")))
                  .find("Bone Information\r\nMeshSequence: trooper\r\nBone: spine BoneId: 1\r\n"),
              std::string::npos);
    Vector3d rest;
    ASSERT_TRUE(e().GetSkeletonBonePos(trooper, InternedName("gunhand"), rest));
    // This query gives the skeleton's own offset from the parent bone, so the gunhand answers 1.
    // GetBonePos for the same bone gives its place in the world, at height 2.
    EXPECT_EQ(rest.z, 1.0f) << "one unit above its parent";
    EXPECT_FALSE(e().GetSkeletonBonePos(trooper, InternedName("tail"), rest));
}

TEST_F(Engine3dSequenceMembersTest, RenderOptionsAndSwitches)
{
    EXPECT_FALSE(e().ProcessAnims(trooper, 0.1f)) << "no animation runs";
    EXPECT_TRUE(e().SetLightModulation(trooper, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(e().ClearLightModulation(trooper));
    // A name that belongs to no material makes the call fail, and the surface effect's version
    // below follows the same rule.
    EXPECT_FALSE(e().SetSecondPassMaterial(trooper, InternedName("no_such_material"), false));
    EXPECT_FALSE(e().SurfaceEffectSecondPassChange(trooper, InternedName("no_such_material"), 0, 1, 1, 1, 0));

    EXPECT_TRUE(e().SetMeshSequenceFlagBit(trooper, true));
    EXPECT_EQ(e().GetMeshSequenceFlagBit(trooper), 1);
    EXPECT_TRUE(e().SetMeshSequenceFlagBit(trooper, false));
    EXPECT_EQ(e().GetMeshSequenceFlagBit(trooper), 0);
    auto* sequence = static_cast<MeshSequence*>(trooper->object);
    e().SetAnimationLODBias(trooper, 3.0f);
    // The distance is kept squared, so a bias of 3 is read back as 9.
    EXPECT_EQ(sequence->GetFarAnimationDistance2(), 9.0f);
    e().SetForceFullRes(trooper, true);
    EXPECT_TRUE(sequence->GetFlags() & MeshSequence::kFullResolution);
    // With full resolution forced, the level of detail is 0, the finest one.
    EXPECT_EQ(e().GetMeshSequenceLOD(trooper), 0);

    // A released sequence waits for the scene's end; a second release is refused.
    EXPECT_TRUE(e().ReleaseMeshSequence(rifle));
    EXPECT_FALSE(e().ReleaseMeshSequence(rifle));
    // The guid stops working at the release itself, although the sequence is still waiting to be
    // removed.
    EXPECT_EQ(e().GetMeshSequenceFromGuid(77), nullptr);
}

TEST_F(Engine3dSequenceMembersTest, RenderOptionsReachTheChildrenWhenAsked)
{
    // This form names only the parent's bone and needs no attachment rule. The rifle becomes the
    // trooper's child, so options set on the trooper can be passed on to it.
    ASSERT_TRUE(e().AttachSequence(rifle, trooper, InternedName("gunhand")));
    auto* parent = static_cast<MeshSequence*>(trooper->object);
    auto* child = static_cast<MeshSequence*>(rifle->object);

    ASSERT_TRUE(e().SetFogState(trooper, false));
    // The assertion also protects the later lines, which read the child's custom material without
    // checking it again.
    ASSERT_NE(child->GetCustomMaterial(false), nullptr);
    EXPECT_TRUE(child->GetCustomMaterial(false)->clearMask & RS_FOG) << "fog always reaches the children";
    // The last argument decides whether the children get the setting too. With false, the parent's
    // factor changes and the child's mask bit stays clear.
    ASSERT_TRUE(e().SetTfactor(trooper, 0x80FF0000u, false));
    EXPECT_EQ(parent->GetCustomMaterial(false)->color->tFactor, 0x80FF0000u);
    EXPECT_FALSE(child->GetCustomMaterial(false)->setMask & RS_TFACTOR) << "not to the children";
    ASSERT_TRUE(e().SetAlpha(trooper, 128, 0, 0, true));
    EXPECT_TRUE(child->GetCustomMaterial(false)->setMask & RS_ALPHA);
    // Follows a call with 128 that set the alpha bit on both. A value above 255 counts as opaque,
    // so this call must clear the earlier setting on parent and child and not just leave it there.
    ASSERT_TRUE(e().SetAlpha(trooper, 300, 0, 0, true));
    EXPECT_FALSE(parent->GetCustomMaterial(false)->setMask & RS_ALPHA) << "300 is opaque";
    EXPECT_FALSE(child->GetCustomMaterial(false)->setMask & RS_ALPHA);
}

TEST_F(Engine3dMeshMembersTest, ABuildingListsItsRegionsAndThePortalsOfARegionByPlace)
{
    EngineHandle* built = e().CreateMeshSystem(InternedName("lodge"), true);
    ASSERT_NE(built, nullptr);
    MeshSystem& lodge = *static_cast<MeshSystem*>(built->object);
    // The two boxes are both 10 wide and 5 high and meet at x = 10, where the inner doorway is
    // placed. The outer doorway is at x = 0.
    portaltest::AddBox(lodge, "bv_1_0", {0, 0, 0}, {10, 10, 5});
    portaltest::AddBox(lodge, "bv_2_0", {10, 0, 0}, {20, 10, 5});
    // Each doorway is added twice, once for each direction, with the two region marks swapped and
    // the sign of the last argument reversed.
    portaltest::AddDoorway(lodge, "pt_o_1_1", 0.0f, 1.0f);
    portaltest::AddDoorway(lodge, "pt_1_o_1", 0.0f, -1.0f);
    portaltest::AddDoorway(lodge, "pt_1_2_1", 10.0f, 1.0f);
    portaltest::AddDoorway(lodge, "pt_2_1_1", 10.0f, -1.0f);
    // The quad is the floor of the first box, at height 0 with its normal pointing up. It carries
    // the name that the first region must have in the list below.
    portaltest::AddQuad(lodge, "lodge_001", {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 1});
    ASSERT_TRUE(e().SaveMeshSystem(built, false, 0));
    ASSERT_TRUE(e().ReleaseMeshSystem(built));
    engine->host.files["lodge.msh"] = testkit::ReadWholeFile("lodge.msh");

    EngineHandle* system = Locate("lodge");
    ASSERT_NE(system, nullptr) << testing::PrintToString(log.Lines());
    int32_t count = -1;
    const char* const* regions = e().GetRegions(system, count);
    // The position in this list is the place number that GetPortals and GetMeshItems take: 0 is
    // the outside, 1 and 2 are the two boxes.
    EXPECT_EQ(Listed(regions, count), (std::vector<std::string>{"lodge", "lodge_001", "lodge_002"}));
    EXPECT_EQ(regions[count], nullptr) << "the end marker";

    const std::vector<std::string> outside = Listed(e().GetPortals(system, 0, count), count);
    ASSERT_EQ(outside.size(), 1u) << "place 0: the way in from the outside";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and ignores the coordinates that follow. The outside appears as 14, and the region at place
    // 1 as 101.
    EXPECT_EQ(outside[0].rfind("From: 14 To: 101 : meshitem: -1 v1(", 0), 0u) << outside[0];
    const std::vector<std::string> first = Listed(e().GetPortals(system, 1, count), count);
    // The first region leads to the outside and to its neighbour at place 2, shown as 102. Only
    // portals that start in the region asked for are listed.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].rfind("From: 101 To: 14", 0), 0u) << first[0];
    EXPECT_EQ(first[1].rfind("From: 101 To: 102", 0), 0u) << first[1];
    // Places run from 0 to 2, so 3 and -1 are the nearest bad ones on either side.
    for (int32_t place : {3, -1}) {
        count = 7;
        EXPECT_EQ(e().GetPortals(system, place, count), nullptr) << place;
        EXPECT_EQ(count, 0);
        count = 7;
        EXPECT_EQ(e().GetMeshItems(system, place, count), nullptr) << place;
        EXPECT_EQ(count, 0);
    }
    count = 7;
    EXPECT_EQ(e().GetMeshItems(system, 1, count), nullptr) << "the portal system lists no items";
    EXPECT_EQ(count, 0);

    // A system built without regions has a good handle but still gets null and a count of 0, so a
    // null list alone doesn't mean that the handle was bad.
    SaveSystem("crate", {});
    EXPECT_EQ(e().GetRegions(Locate("crate"), count), nullptr) << "no portal system";
    EXPECT_EQ(count, 0);
}

} // namespace
