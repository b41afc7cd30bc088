// Tests of the engine's quad tree, leaf node, portal and portal-membership members on a whole engine: a
// two-room building authored through its portal system's triangle names, placed in the universe's objects
// tree, walked through from inside on the recording device, and memberships following objects through it.
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PortalMembership.h"
#include "game_engine/mesh/MeshSystemInstanceView.h"
#include "game_engine/mesh/Plane.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/Universe.h"
#include "game_engine/spatial/VisiblePortalCodes.h"
#include "platform/gfx/RecordingDevice.h"

#include "testkit/TestEngine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A right angle in radians, given to SetProjection as its first argument.
constexpr float kQuarterTurn = 1.5707964f;

// A placed mesh system as the quadtree sees it, around a portal system authored by triangle names. Its
// instances get no per-instance state and draw nothing of their own.
class AuthoredBuilding final : public MeshSystemInstanceView {
public:
    AuthoredBuilding(const char* name, const AABB& bounds) : m_name(name), m_bounds(bounds) {}

    // Two triangles of a quad named as the modelling tool names it, wound to face along facing.
    void Quad(const char* object, Vector3d a, Vector3d b, Vector3d c, Vector3d d, const Vector3d& facing)
    {
        // The corners must run around the quad. When the plane of a, b, c faces against the wanted
        // direction, swapping b and d reverses the winding while a and c stay the shared diagonal,
        // so both triangles turn together.
        const Plane plane = Plane::FromTriangle(a, b, c);
        if (plane.nx * facing.x + plane.ny * facing.y + plane.nz * facing.z < 0.0f)
            std::swap(b, d);
        const Vector3d first[3] = {a, b, c};
        const Vector3d second[3] = {a, c, d};
        // ClassifyTriangle reports through these two, but the building has no mesh of its own to
        // file triangles under, so the results are dropped.
        InternedName meshName;
        int32_t space = 0;
        portals.ClassifyTriangle(InternedName(object), first, meshName, space);
        portals.ClassifyTriangle(InternedName(object), second, meshName, space);
    }
    // A hull: the six faces of a box, each facing out.
    void Hull(const char* object, const Vector3d& lo, const Vector3d& hi)
    {
        // Each face gives its corners in ring order without caring for the winding, which Quad
        // settles from the facing. lo must lie below hi on each axis, or the facings would point
        // inwards.
        Quad(object, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z},
             {-1, 0, 0});
        Quad(object, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z},
             {1, 0, 0});
        Quad(object, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
             {0, -1, 0});
        Quad(object, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
             {0, 1, 0});
        Quad(object, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
             {0, 0, -1});
        Quad(object, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
             {0, 0, 1});
    }
    // A doorway in the plane x = at, y 4 .. 6, z 0 .. 3, facing along x by the sign.
    void Doorway(const char* object, float at, float sign)
    {
        // In the hall placed at (100, 200, 0) this opening spans y 204 to 206 and z 0 to 3 in the
        // world, so an eye at y 205 and z 2 looks straight through it.
        Quad(object, {at, 4, 0}, {at, 6, 0}, {at, 6, 3}, {at, 4, 3}, {sign, 0, 0});
    }

    InternedName GetName() const override { return m_name; }
    EngineHandle* GetHandle() override { return &m_handle; }
    AABB GetBounds() const override { return m_bounds; }
    PortalSystem* GetPortalSystem() override { return &portals; }
    // With no state created there is none to free, so the release below does nothing.
    PortalSystemState* CreateInstanceState(bool, LeafNode&) override { return nullptr; }
    void ReleaseInstanceState(PortalSystemState*) override {}
    PortalRegion* LocatePortalRegion(const Vector3d& localPoint, int32_t& spaceCode) override
    {
        // The point is in the system's own frame. The space code is written on a hit alone; on a
        // miss the caller's value stays and the result is null.
        PortalRegion* region = portals.LocateRegion(localPoint);
        if (region)
            spaceCode = region->spaceCode;
        return region;
    }
    // The building issues no draw calls itself, so the visible codes and the clears in the render
    // tests come from the portal walk.
    void RenderInstance(const MeshInstancePlacement&) override {}
    void RenderSelectionMarker(const MeshInstancePlacement&) override {}
    // Nothing is ever reported to the callback, so a query over the buildings can succeed while
    // finding no geometry.
    void QueryBox(const AABB&, GeometryCallback&, int32_t, const MeshInstancePlacement&) override {}
    void QuerySegment(RaytraceTask&, const MeshInstancePlacement&) override {}
    bool QueryVertical(const Vector3d&, Vector3d[3]) override { return false; }

    // Public, so the fixture can link the portals itself once all quads of a building are in.
    PortalSystem portals;

private:
    InternedName m_name;
    AABB m_bounds;
    // The handle points back at this object, so a building must keep its address. The directory
    // holds each one by pointer for that reason.
    EngineHandle m_handle{this, EHT_MESH_SYSTEM};
};

// Finds the buildings by name while it is installed.
class Buildings final : public MeshSystemInstanceView::Directory {
public:
    // The directory installed before is remembered and put back by the destructor, so nested
    // directories must be destroyed in reverse order.
    Buildings() : m_previous(MeshSystemInstanceView::InstallDirectory(this)) {}
    ~Buildings() override { MeshSystemInstanceView::InstallDirectory(m_previous); }
    AuthoredBuilding& Add(const char* name, const AABB& bounds)
    {
        // Adding a name a second time destroys the building stored under it, and with it the
        // handle that building gave out.
        auto& slot = m_buildings[name];
        slot = std::make_unique<AuthoredBuilding>(name, bounds);
        return *slot;
    }
    MeshSystemInstanceView* FindMeshSystem(InternedName name) override
    {
        // An unknown name gives null and leaves the map as it was; indexing with [] would insert
        // an empty entry.
        const auto found = m_buildings.find(name.Text());
        return found == m_buildings.end() ? nullptr : found->second.get();
    }

private:
    Directory* m_previous;
    std::map<std::string, std::unique_ptr<AuthoredBuilding>> m_buildings;
};

// "hall": room 101 (x 0 .. 10) and room 102 (x 10 .. 20), y 0 .. 10, z 0 .. 10, a doorway between them
// and a way out of room 101 at x = 0, placed as leaf 7 at (100, 200, 0). "shed": one space coded as the
// outside (14), x and y 0 .. 4, placed as leaf 9 at (300, 300, 0).
class Engine3dPortalMembersTest : public ::testing::Test {
protected:
    static constexpr int32_t kHall = 7;
    static constexpr int32_t kShed = 9;
    // A full code is the leaf's id shifted up ten bits with the space code below it: 7 * 1024 +
    // 101 = 7269 here and 7270 for the second room. A bare 14 carries no leaf id.
    static constexpr int32_t kRoomA = (kHall << 10) | 101;
    static constexpr int32_t kRoomB = (kHall << 10) | 102;

    Engine3dPortalMembersTest()
    {
        engine->InitResources();
        AuthoredBuilding& hall = buildings.Add("hall", {{0, 0, 0}, {20, 10, 10}});
        // The first number in a hull's name gives the space code with 100 added: bv_1_0 becomes
        // room 101 and bv_2_0 room 102.
        hall.Hull("bv_1_0", {0, 0, 0}, {10, 10, 10});
        hall.Hull("bv_2_0", {10, 0, 0}, {20, 10, 10});
        // Every opening is authored twice, once for each direction. The facing points from the
        // first space in the name to the second, so pt_1_o_1 looks out along -x and pt_o_1_1 back
        // in along +x.
        hall.Doorway("pt_1_o_1", 0.0f, -1.0f);
        hall.Doorway("pt_o_1_1", 0.0f, 1.0f);
        hall.Doorway("pt_1_2_1", 10.0f, 1.0f);
        hall.Doorway("pt_2_1_1", 10.0f, -1.0f);
        // Linking comes after the last hull and doorway of the building, when both sides of each
        // opening are known.
        hall.portals.LinkPortals();
        AuthoredBuilding& shed = buildings.Add("shed", {{0, 0, 0}, {4, 4, 4}});
        shed.Hull("shed_bv_o0", {0, 0, 0}, {4, 4, 4});
        shed.portals.LinkPortals();

        tree = engine->CreateQuadTree(0, 0, 1024, 1024, 2);
        // The third structure is the objects tree. GetGroundCode and PickBuilding take no tree
        // argument and find the buildings through the universe, so it is set here before any test
        // asks.
        Universe::Get()->SetStructures(nullptr, nullptr, tree, nullptr);
        Place("hall", kHall, {100, 200, 0});
        Place("shed", kShed, {300, 300, 0});
    }
    ~Engine3dPortalMembersTest() override
    {
        // The universe lets go of the tree before it is released. A test that released the tree
        // itself sets the pointer to null, which prevents a second release.
        Universe::Get()->SetStructures(nullptr, nullptr, nullptr, nullptr);
        if (tree != nullptr)
            engine->ReleaseQuadTree(tree);
    }

    void Place(const char* name, int32_t id, const Vector3d& position, int32_t turn = 0)
    {
        // The same name may be placed more than once under different ids; the placements then
        // share one building.
        EngineHandle* system = engine->CreateMeshSystem(InternedName(name), false);
        // The turn goes into the z component, where 8192 is half a turn.
        const int32_t rotation[3] = {0, 0, turn};
        // ASSERT needs a function returning void, which a constructor is not. A failure ends this
        // call alone, and the constructor carries on.
        ASSERT_TRUE(engine->AddQuadTree(tree, system, id, position, {1, 1, 1}, rotation)) << name;
    }

    std::vector<int32_t> VisibleCodes() const
    {
        // Takes a copy of the codes in list order, so a later reset of the shared list does not
        // change what a check compares.
        const VisiblePortalCodes& codes = VisiblePortalCodes::Get();
        return {codes.codes, codes.codes + codes.count};
    }

    // Declared ahead of the engine, so the directory is installed before the engine exists and the
    // buildings are destroyed after it.
    Buildings buildings;
    testkit::TestEngine engine{nullptr, &testkit::TestEngine::kSmallPools};
    EngineHandle* tree = nullptr;
};

TEST_F(Engine3dPortalMembersTest, BadHandlesGiveEachMembersFailureResult)
{
    // This handle is kept past its release and used again below as the stale case.
    EngineHandle* released = engine->CreatePortalMembership();
    ASSERT_TRUE(engine->ReleasePortalMembership(released));
    // The object behind this handle is alive, so the type alone must cause the refusal. The next
    // handle has a membership's type but no object.
    EngineHandle wrongType{tree->object, EHT_MESH}; // no member here takes a mesh
    EngineHandle empty{nullptr, EHT_PORTAL_MEMBERSHIP};
    VisiblePortalCodes& codes = VisiblePortalCodes::Get();
    for (EngineHandle* bad : {static_cast<EngineHandle*>(nullptr), &wrongType, &empty, released}) {
        // 37 stands for no region: it is the code returned on failure, and later tests read it
        // from an empty slot.
        EXPECT_EQ(engine->NewPortalPos(bad, {105, 205, 1}), 37);
        // The starting values differ from 37, so the checks show that both outputs are written
        // even though the call fails.
        int32_t a = 5, b = 6;
        EXPECT_FALSE(engine->GetPortalMembership(bad, a, b));
        EXPECT_EQ(a, 37);
        EXPECT_EQ(b, 37);
        EXPECT_FALSE(engine->IsOutside(bad));
        EXPECT_FALSE(engine->ReleasePortalMembership(bad));

        // A leftover code is put in first, otherwise an empty list afterwards would not prove a
        // reset.
        codes.Append(1234);
        // True is also the result of a view that reaches the outside, so a bad leaf counts as
        // standing outdoors. LocatePortal goes further and lists the outside code 14.
        EXPECT_TRUE(engine->RenderFromPortalLocation(bad, {105, 205, 1}, 0xFF000000));
        EXPECT_THAT(VisibleCodes(), IsEmpty()) << "the list is reset all the same";
        EXPECT_EQ(engine->LocatePortal(bad, {105, 205, 1}), nullptr);
        EXPECT_THAT(VisibleCodes(), ElementsAre(14));
        // The old text must be gone after the failed call, so a caller cannot mistake it for an
        // answer.
        std::string text = "old";
        EXPECT_EQ(engine->GetPortalInfo(bad, text), nullptr);
        EXPECT_EQ(text, "");
        EXPECT_FALSE(engine->SetSpherePackPortalState(bad, true));
        EXPECT_FALSE(engine->SetOutside(bad, true));
    }

    // The quad tree's query needs all of its arguments.
    const Vector3d low{0, 0, 0}, high{1024, 1024, 50};
    GeometryCallback callback;
    // The complete call comes first, so each failure after it can be put down to the one argument
    // that became null.
    EXPECT_TRUE(engine->GetMeshCallbacks(tree, &low, &high, &callback, 0));
    EXPECT_FALSE(engine->GetMeshCallbacks(tree, nullptr, &high, &callback, 0));
    EXPECT_FALSE(engine->GetMeshCallbacks(tree, &low, nullptr, &callback, 0));
    EXPECT_FALSE(engine->GetMeshCallbacks(tree, &low, &high, nullptr, 0));
}

TEST_F(Engine3dPortalMembersTest, LeavesAreFoundByTheirPortalRegionsAndTellOfThemselves)
{
    // The point is (15, 5, 1) in the hall's own frame, past the doorway at x = 10 and so in room
    // 102.
    EngineHandle* hall = engine->LocatePortal(tree, {115, 205, 1});
    ASSERT_NE(hall, nullptr);
    EXPECT_STREQ(engine->GetPortalRegion(hall), "null_002") << "the region just located";
    EXPECT_STREQ(engine->GetLeafNodePortalRegion(hall), "null") << "an authored system without owner";
    std::string text;
    ASSERT_NE(engine->GetPortalInfo(hall, text), nullptr);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test for the prefix.
    EXPECT_EQ(text.rfind("PortalRegion: null_002 has id: 102\r\n", 0), 0u) << text;
    EXPECT_EQ(engine->GetGroundCode({115, 205, 1}), kRoomB);
    EXPECT_EQ(engine->GetGroundCode({115, 205, 11}), 14) << "above the hall";

    LeafNodeInfo info;
    ASSERT_TRUE(engine->GetLeafNodeInfo(hall, info));
    EXPECT_EQ(info.id, kHall);
    EXPECT_STREQ(info.name, "hall");
    Matrix placement;
    ASSERT_TRUE(engine->GetLeafNodePosition(hall, placement));
    // Row 3 of the matrix holds the translation, so its first element is the x the hall was placed
    // at.
    EXPECT_EQ(placement.m[3][0], 100.0f);
    EXPECT_EQ(engine->GetMeshSystem(hall), buildings.FindMeshSystem(InternedName("hall"))->GetHandle());

    std::vector<EngineHandle*> leaves;
    ASSERT_TRUE(engine->TraverseQuadTree(tree, [&](EngineHandle* leaf) { leaves.push_back(leaf); }));
    EXPECT_EQ(leaves.size(), 2u);
    // The tree removes a leaf by its id and not by its handle. The second call finds no such id
    // and says so.
    EXPECT_TRUE(engine->DeleteFromQuadTree(tree, kShed));
    EXPECT_FALSE(engine->DeleteFromQuadTree(tree, kShed));
    EXPECT_EQ(engine->GetGroundCode({302, 302, 1}), 14) << "the shed is gone";
}

// The world's building pick is the leaf whose region holds the point; a released tree leaves the universe
// at once, so nothing is picked from it afterwards.
TEST_F(Engine3dPortalMembersTest, APickFindsTheBuildingAroundThePointUntilItsTreeIsReleased)
{
    // Filled with ones so that a failed pick can be seen to write nothing.
    Vector3d bounds[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(engine->PickBuilding({50, 50, 1}, bounds), 0);
    EXPECT_EQ(bounds[0].x, 1.0f) << "untouched without a pick";
    // The first two vectors become the low and high corner in the world: the hall's own 0 to 20 in
    // x turns into 100 to 120. A result of 0 means no pick.
    ASSERT_EQ(engine->PickBuilding({115, 205, 1}, bounds), kHall);
    EXPECT_EQ(bounds[0].x, 100.0f);
    EXPECT_EQ(bounds[0].y, 200.0f);
    EXPECT_EQ(bounds[1].x, 120.0f);
    EXPECT_EQ(bounds[1].z, 10.0f);
    EXPECT_EQ(bounds[2].y, 200.0f) << "the placement";

    ASSERT_EQ(Universe::Get()->GetObjectsHandle(), tree);
    ASSERT_TRUE(engine->ReleaseQuadTree(tree));
    // Tells the fixture's destructor that the tree is already released.
    tree = nullptr;
    EXPECT_EQ(Universe::Get()->GetObjectsHandle(), nullptr);
    EXPECT_EQ(engine->PickBuilding({115, 205, 1}, bounds), 0);
}

// Each step moves the membership and reads its code and both slots.
TEST_F(Engine3dPortalMembersTest, AMembershipKeepsTheRegionItLeftUntilOneUnitAwayInXAndY)
{
    EngineHandle* membership = engine->CreatePortalMembership();
    // One move with the code it must return and the two slots it must leave behind, 37 marking an
    // empty slot.
    struct Step {
        Vector3d position;
        int32_t code, slotA, slotB;
        const char* what;
    };
    // The rows build on one another and must stay in order. Room A was last seen at (109.5, 205).
    // Row four is 0.8 and 0.5 from there and keeps it; row five is 1.0 and 0.6 away and drops it.
    // The climb from z 1 to 6 does not count.
    const Step steps[] = {
        {{109.5f, 205, 1}, kRoomA, kRoomA, 37, "the first move always asks"},
        {{110.1f, 205, 1}, kRoomB, kRoomA, kRoomB, "across the doorway: both count"},
        {{110.1f, 205, 6}, kRoomB, kRoomA, kRoomB, "five units up in the same hull keeps both"},
        {{110.3f, 205.5f, 6}, kRoomB, kRoomA, kRoomB, "0.8 and 0.5 from where A was seen"},
        {{110.5f, 205.6f, 6}, kRoomB, 37, kRoomB, "a full unit away: A is forgotten"},
        {{109.9f, 205.6f, 6}, kRoomA, kRoomA, kRoomB, "back: A again, B kept"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(engine->NewPortalPos(membership, step.position), step.code) << step.what;
        int32_t a = 0, b = 0;
        ASSERT_TRUE(engine->GetPortalMembership(membership, a, b));
        EXPECT_EQ(a, step.slotA) << step.what;
        EXPECT_EQ(b, step.slotB) << step.what;
        EXPECT_FALSE(engine->IsOutside(membership)) << step.what;
    }

    // A move of 0.19 asks nothing, even across the doorway.
    EXPECT_EQ(engine->NewPortalPos(membership, {110.09f, 205.6f, 6}), kRoomA);
    // Asking for the ground directly gives room 102, because x 110.09 lies past the doorway at
    // 110. The membership still answers room 101, since its move from 109.9 was too short to look
    // again.
    EXPECT_EQ(engine->GetGroundCode({110.09f, 205.6f, 6}), kRoomB);
    EXPECT_TRUE(engine->ReleasePortalMembership(membership));
}

TEST_F(Engine3dPortalMembersTest, OnlyAPointNoPlacedSystemCoversIsOutside)
{
    EngineHandle* membership = engine->CreatePortalMembership();
    // The shed's full code is 9 * 1024 + 14 = 9230. It shares its low bits with the outside but
    // not its value, so the whole code decides what counts as outside.
    EXPECT_EQ(engine->NewPortalPos(membership, {302, 302, 1}), (kShed << 10) | 14);
    EXPECT_FALSE(engine->IsOutside(membership)) << "a space coded 14 inside a building is not outside";
    EXPECT_EQ(engine->NewPortalPos(membership, {500, 500, 0}), 14);
    EXPECT_TRUE(engine->IsOutside(membership));
    EXPECT_TRUE(engine->ReleasePortalMembership(membership));
}

TEST_F(Engine3dPortalMembersTest, ASpherePackMembershipFollowsItsMovesUntilItIsDropped)
{
    // The factory comes from the engine's memory manager and must go back through it, after its
    // pack has been released.
    SpherePackFactory* factory = MyMem::Get()->New<SpherePackFactory>();
    SpherePack* pack = factory->CreateSpherePack({105, 205, 1}, 1.0f, nullptr, 0, "walker");
    ASSERT_NE(pack, nullptr);
    EngineHandle* handle = pack->GetHandle();
    EXPECT_FALSE(engine->IsOutside(handle)) << "no membership yet";

    ASSERT_TRUE(engine->SetSpherePackPortalState(handle, true));
    // Moving the pack is enough: it passes its new position on to the membership, with no
    // NewPortalPos call from here.
    pack->SetPosition({500, 500, 0});
    EXPECT_TRUE(engine->IsOutside(handle));
    // Two moves lead from the first room to the second, so the current code below must be that of
    // the latest position.
    pack->SetPosition({105, 205, 1});
    pack->SetPosition({115, 205, 1});
    ASSERT_NE(pack->portalMembership, nullptr);
    EXPECT_EQ(pack->portalMembership->currentCode, kRoomB);
    EXPECT_FALSE(engine->IsOutside(handle)) << "the outside lies far behind";

    pack->SetPosition({500, 500, 0});
    EXPECT_TRUE(engine->IsOutside(handle));
    // Dropping the membership also ends the outside answer, although the pack still stands at
    // (500, 500).
    ASSERT_TRUE(engine->SetSpherePackPortalState(handle, false));
    EXPECT_EQ(pack->portalMembership, nullptr);
    EXPECT_FALSE(engine->IsOutside(handle));
    factory->ReleaseSpherePack(pack);
    MyMem::Get()->Delete(factory);
}

// The sequence a sphere pack draws is lit as an interior while its membership is inside, whatever moves it.
TEST_F(Engine3dPortalMembersTest, TheMembershipMarksItsSequenceInsideOrOutside)
{
    // The sequence needs a stored mesh system to load, so a one-triangle system is built, saved
    // and released before its bytes are handed to the host's files.
    EngineHandle* system = engine->CreateMeshSystem(InternedName("crate"), false);
    const UnlitVertex a{0, 0, 0, 0, 0, 1, 0, 0}, b{1, 0, 0, 0, 0, 1, 0, 0}, c{0, 1, 0, 0, 0, 1, 0, 0};
    ASSERT_TRUE(engine->AddTri(system, "Body", "Steel", VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(engine->SaveMeshSystem(system, false, 0));
    ASSERT_TRUE(engine->ReleaseMeshSystem(system));
    // Opened as binary so that no byte is translated on the way into the host's copy.
    std::ifstream saved("crate.msh", std::ios::binary);
    engine.host.files["crate.msh"] = std::string(std::istreambuf_iterator<char>(saved), {});
    EngineHandle* sequence = engine->CreateMeshSequence(InternedName("crate"));
    ASSERT_NE(sequence, nullptr);
    // Looks the material up anew on each call, as it may appear or change between moves. A
    // sequence without a custom material counts as not interior.
    auto interior = [&] {
        const CustomMaterial* custom = static_cast<MeshSequence*>(sequence->object)->GetCustomMaterial(false);
        return custom && (custom->setMask & RS_INTERIOR) != 0;
    };

    SpherePackFactory* factory = MyMem::Get()->New<SpherePackFactory>();
    SpherePack* pack = factory->CreateSpherePack({500, 500, 0}, 1.0f, nullptr, 0, "crate");
    // The pack gets its sequence before its membership, so the moves below have something to mark.
    ASSERT_TRUE(engine->SetSpherePackMeshSequence(pack->GetHandle(), sequence));
    ASSERT_TRUE(engine->SetSpherePackPortalState(pack->GetHandle(), true));
    pack->SetPosition({105, 205, 1});
    EXPECT_TRUE(interior());
    pack->SetPosition({500, 500, 1});
    EXPECT_FALSE(interior());
    // The pack has not moved since it went outside, so the change can come from this call alone.
    EXPECT_TRUE(engine->SetOutside(sequence, false));
    EXPECT_TRUE(interior()) << "the member sets it directly too";

    factory->ReleaseSpherePack(pack);
    MyMem::Get()->Delete(factory);
}

// Drawing from inside the hall on the recording device, the camera at the eye.
class Engine3dPortalRenderTest : public Engine3dPortalMembersTest {
protected:
    Engine3dPortalRenderTest()
    {
        engine->SetScreenWidth(640.0f);
        engine->SetScreenHeight(480.0f);
        // The base constructor has already placed the buildings without a device. The viewport and
        // projection are set after this one is attached.
        engine->SetDevice(&device);
        engine->SetViewport(0, 0, 639, 479);
        engine->SetProjection(kQuarterTurn, 1.0f, 1.0f, 1000.0f);
    }
    // The device is a member of this class and is destroyed before the engine in the base, so the
    // engine has to let go of it here.
    ~Engine3dPortalRenderTest() override { engine->SetDevice(nullptr); }

    // Locates the eye's leaf, looks along the direction and draws from there.
    bool LookFrom(const Vector3d& eye, const Vector3d& direction)
    {
        // The target is the eye plus the direction. Up is +z, so the direction must not be
        // vertical.
        engine->SetCamera(eye.x, eye.y, eye.z, eye.x + direction.x, eye.y + direction.y, eye.z + direction.z,
                          0, 0, 1);
        EngineHandle* leaf = engine->LocatePortal(tree, eye);
        // An EXPECT, because ASSERT cannot be used in a function that returns bool.
        EXPECT_NE(leaf, nullptr);
        // Forgets the calls made while setting up, so the recorded ones belong to the drawing
        // below.
        device.ClearCalls();
        return engine->RenderFromPortalLocation(leaf, eye, 0xFF102030);
    }

    platform::RecordingDevice device;
};

TEST_F(Engine3dPortalRenderTest, TheOutsideSeenThroughTheWayOutIsListedLastAndNothingIsCleared)
{
    // The eye is at (5, 5, 2) in the hall, in room 101, facing the way out at x = 0. True reports
    // that the outside is in view.
    EXPECT_TRUE(LookFrom({105, 205, 2}, {-1, 0, 0}));
    EXPECT_THAT(VisibleCodes(), ElementsAre(kRoomA, 14));
    EXPECT_THAT(device.CallsStartingWith("Clear"), IsEmpty());
}

TEST_F(Engine3dPortalRenderTest, WithTheOutsideHiddenTheTargetIsClearedOnceInTheCallersColour)
{
    // Looking the other way, the doorway at x = 10 shows room 102 and no way out, so the result is
    // false and the target gets one clear, with the colour LookFrom passed.
    EXPECT_FALSE(LookFrom({105, 205, 2}, {1, 0, 0}));
    EXPECT_THAT(VisibleCodes(), ElementsAre(kRoomA, kRoomB)) << "the next room, through the doorway";
    EXPECT_THAT(device.CallsStartingWith("Clear"), ElementsAre("Clear(1, 0xff102030, 1, 0)"));
}

TEST_F(Engine3dPortalRenderTest, ATurnedLeafSeesFromTheEyeInItsOwnFrame)
{
    // Half a turn about z: room 101 lies at x 590 .. 600, y 590 .. 600, its way out at x = 600 facing +x.
    Place("hall", 11, {600, 600, 0}, 8192);
    // The half turn maps the eye to (5, 5, 2) in the hall's own frame and world +x to its -x, so
    // the way out is ahead. Without that conversion the direction would point at room 102 instead.
    EXPECT_TRUE(LookFrom({595, 595, 2}, {1, 0, 0}));
    EXPECT_THAT(VisibleCodes(), ElementsAre((11 << 10) | 101, 14));
    EXPECT_FALSE(LookFrom({595, 595, 2}, {-1, 0, 0})) << "towards room 102, away from the way out";
}

} // namespace
