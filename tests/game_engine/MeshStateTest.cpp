// Mesh states of placed items and their block: ids, visibility, doors through the action, placement of the
// item and its sequence, scoped broadcasts, the swap table, and the interior lighting blend.
#include "game_engine/mesh/MeshState.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/MeshAction.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/PortalSystem.h"

#include "RenderFakes.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Can be built with no arguments, so a test can keep a sequence on its own stack, hand it to a
// FakeAction and then read back the position the state gave it.
class StandInSequence : public MeshSequence {
public:
    StandInSequence() = default;
};

// Records what the state asks of its action; accepts keys and animations when told to.
class FakeAction final : public MeshAction {
public:
    explicit FakeAction(MeshState& state) : MeshAction(state) {}

    // Has the signature of a maker, so the fixture can install it for the states to call. It
    // allocates through MyMem::Get(), so a MyMem must exist first; the fixture's memory member
    // sees to that. The pointers in made are borrowed, for looking at the actions later.
    static MeshAction* Make(MeshState& state)
    {
        auto* action = MyMem::Get()->New<FakeAction, MyMemKind::Meshaction>(state);
        made.push_back(action);
        return action;
    }

    // Returns the same sequence for intact and destroyed requests; the difference shows up in
    // askedDestroyed.
    MeshSequence* GetSequence(MeshSystem*, bool destroyed) override
    {
        askedDestroyed = destroyed;
        return sequence;
    }
    MeshSequence* GetSequenceIfAny() override { return sequence; }
    void Poll() override { ++polls; }
    // Overwrites the whole flag word and finishes nothing by itself: after Open the action stays
    // opening until a test assigns other flags by hand.
    void Open() override { flags = kOpening; }
    void Close() override { flags = kClosing; }
    // The call is noted before the answer is given, so refused calls are in the list too. The
    // scope tests depend on this to see who was reached when nobody accepted.
    bool Trigger(InternedName key) override
    {
        calls.push_back(std::string("trigger ") + key.Text());
        return accepts;
    }
    bool FadeInKey(InternedName key, float) override
    {
        calls.push_back(std::string("fade in ") + key.Text());
        return accepts;
    }
    CustomMaterial* GetCustomMaterial() override { return table; }
    // Points lodState at the record inside this object, so the record lives exactly as long as the
    // action does.
    void SetLodCurve(LodCurve* curve) override
    {
        lod.curve = curve;
        lodState = &lod;
    }

    // Shared by all tests in the process. The fixture clears it in its constructor, so made[0]
    // means the first action of the running test.
    static inline std::vector<FakeAction*> made;
    std::vector<std::string> calls;
    bool accepts = false;
    bool askedDestroyed = false;
    int polls = 0;
    MeshSequence* sequence = nullptr;
    CustomMaterial* table = nullptr;
    MeshLodState lod;
};

class RecordingItem final : public MeshItem {
public:
    void AttachEffects(const Matrix& parent, MeshState&) override { attachedUnder = parent; }
    void Report(std::string& text) const override { text += "item report\r\n"; }
    Matrix attachedUnder;
};

// Two items and three regions; binding numbers the states as a portal system does from the leaf.
class TwoItemPortals final : public PortalSystem {
public:
    bool Read(ChunkReader&, MeshSystem&, UberMeshWriter*) override { return true; }
    void Save(ChunkWriter&, MeshSystem&) override {}
    bool Load(UberMeshReader&, MeshSystem&) override { return true; }
    bool ClassifyTriangle(InternedName, const Vector3d[3], InternedName&, int32_t&) override { return true; }
    void AddMeshItem(const MeshItemDescription&) override {}
    void Render(const Vector3d&, const Matrix&, const Matrix&, int32_t, PortalSystemState&) override {}
    void RenderWhole(const Matrix&, void*) override {}
    int32_t GetMeshItemCount() const override { return 2; }
    int32_t GetRegionCount() const override { return 3; }
    // The shift binds tighter than the or, so the leaf id sits above the low ten bits and the
    // region index in them. With leaf id 7, region state 2 gets 7168 | 2 = 7170, while state 0
    // gets 7168 + 14 = 7182.
    void InitStates(PortalSystemState& state, LeafNode& leaf) override
    {
        for (int32_t i = 0; i < state.regionStateCount; ++i)
            state.regionStates[i].SetMeshStateGuid(i == 0 ? leaf.id * 1024 + 14 : i | leaf.id << 10);
    }
};

class MeshStateTest : public ::testing::Test {
protected:
    // The body runs after the members are built, block included, so restarting the counter here
    // gives the first state a test creates guid -1.
    MeshStateTest()
    {
        previousMaker = MeshAction::InstallMaker(&FakeAction::Make);
        FakeAction::made.clear();
        MeshState::ResetGuidCounter();
    }
    // The maker is process-wide. Because previousMaker was saved before the test ran, this also
    // undoes a maker that the test body installed itself.
    ~MeshStateTest() override { MeshAction::InstallMaker(previousMaker); }
    // Runs once before the first fixture is constructed, so the sine table is ready before the
    // leaf member with its quarter turn is built.
    static void SetUpTestSuite() { EngineSinTable::Build(); }

    // A block of item states placed by the leaf, one item per portal space given, and one region state.
    void MakeBlock(std::vector<int32_t> spaces)
    {
        // A failed ASSERT in a helper leaves only the helper; the calling test would carry on.
        ASSERT_TRUE(block.AllocateStates(static_cast<int32_t>(spaces.size()), 1));
        // The leaf and the block are linked both ways before any Init, which is handed the leaf
        // but not the block.
        leaf.portalState = &block;
        block.leaf = &leaf;
        for (size_t i = 0; i < spaces.size(); ++i) {
            // The states keep working with the item addresses given to Init. Holding each item by
            // unique_ptr keeps those addresses valid when the vector grows.
            items.push_back(std::make_unique<RecordingItem>());
            items[i]->index = static_cast<int32_t>(i);
            items[i]->portalSpace1 = spaces[i];
            block.itemStates[i].Init(items[i].get(), &leaf);
        }
        block.regionStates[0].Init(nullptr, &leaf);
    }
    // The downcast holds because the makers used in this suite create a FakeAction. Calling this
    // also gives the state an action if it had none, which matters in tests about states without
    // one.
    static FakeAction& ActionOfState(MeshState& state)
    {
        state.EnsureAction();
        return *static_cast<FakeAction*>(state.action);
    }
    FakeAction& ActionOf(int32_t index) { return ActionOfState(block.itemStates[index]); }

    MeshAction::Maker previousMaker = nullptr;
    // Declared before leaf, items and block, so it is destroyed after them.
    MyMem memory{4 << 20, {16, 0, 0, 0, 0, 0, 0, 0, 0}};
    LeafNode leaf{InternedName("hangar"), 7, {10.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, kQuarterTurnZ};
    std::vector<std::unique_ptr<RecordingItem>> items;
    PortalSystemState block;

    // 4096 units are a quarter turn, so 16384 make a full one.
    static constexpr int32_t kQuarterTurnZ[3] = {0, 0, 4096};
};

TEST_F(MeshStateTest, NewStatesCountDownUnseenAndClosedWithoutAnAction)
{
    MeshState states[3];
    EXPECT_EQ(states[0].guid, -1);
    EXPECT_EQ(states[1].guid, -2);
    EXPECT_EQ(states[2].guid, -3);
    states[1].SetMeshStateGuid(4410);
    EXPECT_EQ(states[1].guid, 4410);
    EXPECT_EQ(MeshState::FromHandle(states[2].GetHandle()), &states[2]);
    EXPECT_EQ(states[0].flags, MeshState::kUntouched);

    states[0].lastDrawn = RenderCounters::frame = 100;
    std::vector<bool> seen;
    // Drawn in frame 100, the state counts as visible in frames 100, 101 and 102. At 103 the gap
    // is 3 and it no longer does.
    for (int32_t frame = 100; frame <= 103; ++frame) {
        RenderCounters::frame = frame;
        seen.push_back(states[0].IsVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false}));

    EXPECT_TRUE(states[0].IsClosed());
    EXPECT_EQ(states[0].action, nullptr) << "asking makes no action";
    EXPECT_TRUE(states[0].SetDestroyedMeshState(true));
    EXPECT_TRUE(states[0].IsDestroyed());
    states[0].SetDestroyedMeshState(false);
    EXPECT_FALSE(states[0].IsDestroyed());
}

TEST_F(MeshStateTest, DoorsGoThroughTheActionMadeOnFirstNeed)
{
    MeshState door;
    door.OpenMeshState();
    ASSERT_EQ(FakeAction::made.size(), 1u);
    // Making the action does two things to the state's flags at once: kUntouched goes and
    // kHasAction comes. Masking with both bits checks the pair in one comparison.
    EXPECT_EQ(door.flags & (MeshState::kUntouched | MeshState::kHasAction), MeshState::kHasAction);
    EXPECT_FALSE(door.IsClosed()) << "opening";
    EXPECT_EQ(FakeAction::made[0]->polls, 1) << "a due transition is finished first";
    door.CloseMeshState();
    EXPECT_FALSE(door.IsClosed()) << "closing";
    // The fake does not complete a transition, so the test plays that part. IsClosed then follows
    // the action's flags, not a copy held in the state.
    door.action->flags = MeshAction::kClosed;
    EXPECT_TRUE(door.IsClosed());
    EXPECT_EQ(FakeAction::made.size(), 1u) << "one action per state";
}

TEST_F(MeshStateTest, InitBindsAnimatedItemsToASequenceAndOthersToTheirLevelOfDetail)
{
    MeshAction::InstallMaker([](MeshState& state) -> MeshAction* {
        MeshAction* action = FakeAction::Make(state);
        // The address is only a non-null token and must not be dereferenced. Every action made
        // here offers a sequence, so whether a state takes it depends on its item.
        static_cast<FakeAction*>(action)->sequence = reinterpret_cast<MeshSequence*>(&state); // non-null
        return action;
    });
    RecordingItem turret, lamp, crate;
    turret.flags = MeshItem::kAnimated;
    // Another token: the test compares this pointer and does not read through it.
    LodCurve* const curve = reinterpret_cast<LodCurve*>(&lamp);
    lamp.lodCurve = curve;
    MeshState turretState, lampState, crateState;
    turretState.Init(&turret, &leaf);
    lampState.Init(&lamp, &leaf);
    crateState.Init(&crate, &leaf);

    EXPECT_EQ(turretState.flags & (MeshState::kHasAction | MeshState::kHasSequence | MeshState::kItemEffect),
              MeshState::kHasAction | MeshState::kHasSequence);
    // The lamp's action offers a sequence as well, yet kHasSequence stays clear because the item
    // is not flagged kAnimated. Its curve earns it kItemEffect instead.
    EXPECT_EQ(lampState.flags & (MeshState::kHasSequence | MeshState::kItemEffect), MeshState::kItemEffect);
    ASSERT_NE(lampState.GetItemEffectRecord(), nullptr);
    EXPECT_EQ(lampState.GetItemEffectRecord()->curve, curve);
    EXPECT_EQ(turretState.GetItemEffectRecord(), nullptr);
    EXPECT_EQ(crateState.action, nullptr) << "a plain item needs no action";
    // Row 3 of a matrix holds the translation, and 10 is the x position of the leaf.
    EXPECT_EQ(crate.attachedUnder.m[3][0], 10.0f) << "effects attach under the placement";
}

TEST_F(MeshStateTest, ADestroyedItemsSequenceSitsLowerAndFurtherBackThanItsLocation)
{
    RecordingItem turret;
    turret.matrix.m[3][0] = 1.0f;
    turret.matrix.m[3][1] = 2.0f;
    turret.matrix.m[3][2] = 3.0f;
    MeshState state;
    state.Init(&turret, &leaf);
    StandInSequence sequence;
    // Set after Init, so the kHasSequence flag checked at the end comes from GetMeshStateSequence
    // and not from Init.
    ActionOfState(state).sequence = &sequence;

    Vector3d position;
    Quaternion orientation;
    state.GetMeshStateLocation(position, orientation);
    Vector3d expected;
    leaf.GetWorldMatrix().TransformPoint({1.0f, 2.0f, 3.0f}, expected);
    EXPECT_NEAR(position.x, expected.x, 1e-5f);
    EXPECT_NEAR(position.y, expected.y, 1e-5f);
    EXPECT_NEAR(position.z, expected.z, 1e-5f);
    const Quaternion turn = Quaternion::FromMatrix(leaf.GetWorldMatrix());
    // A quarter turn about one axis has sin(45°) = sqrt(0.5) in that axis and zero in the other
    // two. Summing absolute values leaves the sign open, and the check proves that the orientation
    // compared below is not just the identity.
    EXPECT_NEAR(std::abs(turn.x) + std::abs(turn.y) + std::abs(turn.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(orientation.x, turn.x, 1e-5f) << "the leaf's quarter turn";
    EXPECT_NEAR(orientation.y, turn.y, 1e-5f);
    EXPECT_NEAR(orientation.z, turn.z, 1e-5f);
    EXPECT_NEAR(orientation.w, turn.w, 1e-5f);

    EXPECT_EQ(state.GetMeshStateSequence(false), &sequence);
    state.SetDestroyedMeshState(true);
    ASSERT_EQ(state.GetMeshStateSequence(true), &sequence);
    EXPECT_TRUE(FakeAction::made[0]->askedDestroyed);
    EXPECT_NEAR(sequence.GetPosition().x, position.x, 1e-5f);
    // The shift is applied in world axes. Under the leaf's quarter turn about z, a local y offset
    // would appear in x, but x is expected unchanged.
    EXPECT_NEAR(sequence.GetPosition().y, position.y - 0.08f, 1e-5f);
    EXPECT_NEAR(sequence.GetPosition().z, position.z + 0.19f, 1e-5f);
    EXPECT_TRUE(state.flags & MeshState::kHasSequence);
}

TEST_F(MeshStateTest, ScopedCallsReachTheirSpaceOrTheWholeBlock)
{
    MakeBlock({101, 101, 102, 101});
    FakeAction& caller = ActionOf(0);
    FakeAction& sameSpace = ActionOf(1);
    FakeAction& otherSpace = ActionOf(2);
    // Fetched directly and not through ActionOf, which would create the action this state has to
    // lack.
    MeshState& withoutAction = block.itemStates[3];
    const InternedName key("steam");

    EXPECT_FALSE(block.itemStates[0].FadeInKey(key, 1.0f, MeshState::kScopeSpace)) << "nobody accepts";
    EXPECT_EQ(caller.calls.size(), 1u) << "the caller is reached too";
    EXPECT_EQ(sameSpace.calls.size(), 1u);
    EXPECT_TRUE(otherSpace.calls.empty());
    sameSpace.accepts = true;
    // The caller still refuses; one accepting neighbour in space 101 is enough for true.
    EXPECT_TRUE(block.itemStates[0].FadeInKey(key, 1.0f, MeshState::kScopeSpace));

    for (FakeAction* action : {&caller, &sameSpace, &otherSpace})
        action->calls.clear();
    EXPECT_FALSE(withoutAction.FadeInKey(key, 1.0f, MeshState::kScopeSpace));
    EXPECT_FALSE(withoutAction.FadeInKey(key, 1.0f, MeshState::kScopeAll));
    EXPECT_TRUE(caller.calls.empty() && sameSpace.calls.empty()) << "keys need an action at every scope";

    EXPECT_TRUE(withoutAction.TriggerAnimation(InternedName("open"), MeshState::kScopeSpace))
        << "animations broadcast without one";
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"trigger open"}));
    EXPECT_TRUE(otherSpace.calls.empty());
    // With kScopeState there is nobody else to ask, and the request does not create an action
    // either.
    EXPECT_FALSE(withoutAction.TriggerAnimation(InternedName("open"), MeshState::kScopeState));
    EXPECT_EQ(withoutAction.action, nullptr);

    // Started from space 102, so reaching the caller in space 101 shows that kScopeAll ignores
    // spaces.
    EXPECT_TRUE(block.itemStates[2].FadeInKey(key, 1.0f, MeshState::kScopeAll));
    EXPECT_EQ(otherSpace.calls.back(), "fade in steam");
    EXPECT_EQ(caller.calls.back(), "fade in steam");

    MeshState unplaced;
    unplaced.EnsureAction();
    EXPECT_FALSE(unplaced.FadeInKey(key, 1.0f, MeshState::kScopeAll)) << "no block";
}

TEST_F(MeshStateTest, TheSwapTableGivesTheActiveMaterialForAKey)
{
    testkit::CapturingLogSink log;
    EngineLog engineLog("engine3d.txt");
    MakeBlock({101});
    Material glass, broken, steel;
    CustomMaterial* itemTable = memory.Take<CustomMaterial>();
    itemTable->swapCount = 99; // more than the table holds: only its sixteen entries are read
    // Slot 15 is the last of the sixteen, so the match is found only if the search runs to the end
    // of the table.
    itemTable->swapFrom[15] = &glass;
    itemTable->swapTo[15] = &broken;
    items[0]->customMaterial = itemTable;
    MeshState& state = block.itemStates[0];

    EXPECT_EQ(state.GetActiveMaterial(&glass), &broken);
    EXPECT_EQ(state.GetActiveMaterial(&steel), nullptr);
    // Once an action exists its table is consulted, and the fake's is null. There is no falling
    // back to the item's table, so the glass that was swapped a moment ago now gives null.
    state.EnsureAction();
    EXPECT_EQ(state.GetActiveMaterial(&glass), nullptr) << "an action without overrides has no table";

    EXPECT_EQ(block.GetItemState(1), nullptr);
    EXPECT_TRUE(log.Contains("Mesh item index 1 outside the 1 item states"));

    std::string text;
    state.SetMeshStateGuid(12);
    items[0]->name = InternedName("door_3");
    items[0]->baseName = InternedName("door");
    state.GetMeshStateInfo(text);
    EXPECT_EQ(text, "MeshState: door (door_3) Guid: 12\r\nitem report\r\n");
    // The item belongs to the fixture and outlives this body, so it must let go of the table
    // before the memory is returned.
    items[0]->customMaterial = nullptr;
    memory.Return(itemTable);
}

TEST_F(MeshStateTest, InteriorLightingBlendsToTheNamedLightAndReblendsTheSameOne)
{
    EngineCommandParser parser;
    LightFactory lights;
    Light* interior = lights.GetLight(InternedName("global_interior"), true);
    Light* alarm = lights.GetLight(InternedName("alarm"), true);
    interior->diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    alarm->diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    RenderCore core;
    renderfakes::Journal journal;
    renderfakes::FakeMeshRender queue(journal);
    MakeBlock({101});
    MeshState& state = block.itemStates[0];

    // Lighting belongs to the block as a whole, so the state and space scopes are refused and
    // leave it without a light.
    EXPECT_FALSE(state.SetInteriorLighting(InternedName("alarm"), 2.0f, MeshState::kScopeState));
    EXPECT_FALSE(state.SetInteriorLighting(InternedName("alarm"), 2.0f, MeshState::kScopeSpace));
    EXPECT_FALSE(block.UpdateLighting()) << "no light yet";

    ASSERT_TRUE(state.SetInteriorLighting(InternedName("alarm"), 2.0f, MeshState::kScopeAll));
    EXPECT_EQ(block.previousLight, interior) << "the blend starts from the interior light";
    // One second into a two-second blend from red 0 to red 1 gives 0.5. Meanwhile currentLight
    // points at the block's own blendedLight.
    core.SetFrameTime(1.0f);
    ASSERT_TRUE(block.UpdateLighting());
    EXPECT_EQ(block.currentLight, &block.blendedLight);
    EXPECT_FLOAT_EQ(block.blendedLight.diffuse.r, 0.5f);
    // The slot holds the address of the pointer, so when currentLight later moves from the blend
    // to the target light the renderer sees it through the same slot.
    EXPECT_EQ(MeshRender::Get()->lightingSlot, &block.currentLight);

    // 1.0 + 1.5 seconds passes the two-second end. The block then switches to the alarm light
    // itself and drops kBlending.
    core.SetFrameTime(1.5f);
    ASSERT_TRUE(block.UpdateLighting());
    EXPECT_EQ(block.currentLight, alarm);
    EXPECT_FALSE(block.flags & PortalSystemState::kBlending);

    EXPECT_TRUE(block.SetInteriorLighting(InternedName("alarm"), 1.0f)) << "the same light blends to itself";
    core.SetFrameTime(0.5f);
    block.UpdateLighting();
    EXPECT_FLOAT_EQ(block.currentLight->diffuse.r, 1.0f);

    EXPECT_TRUE(block.SetInteriorLighting(InternedName("no_such_light"), 1.0f));
    EXPECT_EQ(block.targetLight, interior) << "unknown names fall back to the interior light";
}

TEST_F(MeshStateTest, ABlockHoldsAStatePerItemAndOnePerRegionAndTheSystem)
{
    TwoItemPortals portals;
    // The constructor sizes the block from the portal system and has it number the states through
    // InitStates: 2 items give 2 item states, 3 regions give 3 + 1 region states.
    PortalSystemState placed(&portals, &leaf);
    EXPECT_EQ(placed.itemStateCount, 2);
    ASSERT_EQ(placed.regionStateCount, 4) << "the system itself and three regions";
    EXPECT_EQ(placed.regionStates[0].guid, 7 * 1024 + 14);
    EXPECT_EQ(placed.regionStates[2].guid, 2 | 7 << 10);
    std::vector<EngineHandle*> visited;
    // The visit goes through the item states in index order and leaves the region states out.
    placed.VisitItemStates([&](EngineHandle* handle) { visited.push_back(handle); });
    EXPECT_EQ(visited, (std::vector<EngineHandle*>{placed.itemStates[0].GetHandle(),
                                                   placed.itemStates[1].GetHandle()}));
}

} // namespace
