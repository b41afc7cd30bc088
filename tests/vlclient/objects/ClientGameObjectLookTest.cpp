// The client object's look over the recording engine: opacity and its scale, faded or at once, the fading of
// objects outside the player's zone, half opacity, the training look, the cloak's opacity and shimmer, the
// time step of an object drawn again after a while, and the viewer's circle effect and experience hint.
#include "game_objects/model/GameObjectState.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/RecordingWorldEngine.h"
#include "utils/Timer.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/objects/CloakEffectController.h"
#include "vlclient/objects/RenderContext.h"

#include "support/ClientBodyFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using testing::ElementsAre;

// The application timer on a clock the test moves; made before any client object stamps its time.
struct FakeTime {
    // The old timer is destroyed before the clock is replaced, so the next Timer::Instance()
    // starts on the fake clock and carries no time over from an earlier test.
    FakeTime()
    {
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
    }
    // The timer goes before the clock pointer is reset, and both happen while the clock member
    // still exists, so no timer is left reading a destroyed clock.
    ~FakeTime()
    {
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }
    // One tick stands for one millisecond. Moving the clock is not enough by itself: the timer
    // takes the new time in when Update is called.
    void Advance(int64_t milliseconds)
    {
        clock.ticks += milliseconds;
        Timer::Instance()->Update();
    }
    testkit::FakeTimerClock clock;
};

// A viewer whose avatar answers the hint queries as the test says.
class Viewer final : public testkit::BodiedClientObject {
public:
    using testkit::BodiedClientObject::BodiedClientObject;
    // The defaults suit the hint tests: a marker is awaited and a hint is pending, so a test
    // switches off just the condition it is about. The range of 0 has to be raised by a test that
    // wants dark light vision.
    float GetDarkLightRange() override { return darkLightRange; }
    bool IsAwaitingHelpMarker(GameObject*) override { return awaiting; }
    bool HasPendingXpHint(ClientGameObject*) override { return pending; }
    float darkLightRange = 0.0f;
    bool awaiting = true;
    bool pending = true;
};

// The order of the bases matters. They are constructed from left to right, so the fake timer is in
// place before the body fixture can make an object, and they are destroyed in reverse, so the
// objects are gone before the real clock returns.
class ClientGameObjectLookTest : public testing::Test, public FakeTime, public testkit::ClientBodyFixture {
protected:
    // The viewer is held apart from the clients vector, so it is taken down here, before the base
    // fixture goes. The generic object is fetched first because it is reached through the viewer,
    // and Forget follows once the viewer is gone.
    ~ClientGameObjectLookTest() override
    {
        if (m_viewer != nullptr) {
            GameObject* generic = m_viewer->GetGameObject();
            m_viewer.reset();
            Forget(*generic);
        }
    }
    // An object of the class with its meshes loaded.
    testkit::BodiedClientObject& MakeLoaded(const std::string& className)
    {
        // Loading writes engine calls of its own, so the journal is cleared before the object is
        // handed out. That also wipes whatever earlier objects wrote, so a test makes its objects
        // before the step it wants to judge. Initialize is checked with EXPECT because ASSERT
        // cannot be used in a function that returns a value.
        testkit::BodiedClientObject& client = Make(className);
        EXPECT_TRUE(client.Initialize());
        Journal().clear();
        return client;
    }
    // Replaces the client that Make has just built by a Viewer over the same generic object and
    // property record. The call to Make must come directly before, since clients.back() and
    // records.back() are taken to be the soldier's.
    Viewer& MakeViewer()
    {
        definitions.Define("soldier").Set("type", "generic");
        Make("soldier"); // the generic object and record, then a viewer in place of the plain client
        GameObject* generic = clients.back()->GetGameObject();
        Forget(*generic);
        clients.pop_back();
        m_viewer = std::make_unique<Viewer>(generic, records.back().get());
        // The generic object must know its new client under both roles: as the object that draws
        // it and as the listener to its events.
        generic->mClientObject = m_viewer.get();
        generic->mClientListener = m_viewer.get();
        return *m_viewer;
    }
    // Picks the journal lines of one engine call and drops the seven characters of "engine ", so
    // "engine SetAlpha seq:thing 128 0 2 1" comes back as "SetAlpha seq:thing 128 0 2 1". The
    // space after the name keeps a call from matching a longer one that begins the same way.
    std::vector<std::string> Calls(const std::string& call)
    {
        std::vector<std::string> found;
        for (const std::string& line : Journal())
            if (line.rfind("engine " + call + " ", 0) == 0)
                found.push_back(line.substr(7));
        return found;
    }
    // Sets the frame time and the viewer and leaves the other fields at their defaults. Without a
    // viewer argument the object is drawn for nobody, so the tests of plain drawing need not set
    // one up.
    RenderContext Context(float seconds, ClientGameObject* viewer = nullptr)
    {
        RenderContext context;
        context.seconds = seconds;
        context.viewer = viewer;
        return context;
    }

private:
    std::unique_ptr<Viewer> m_viewer;
};

TEST_F(ClientGameObjectLookTest, OpacityIsScaledRoundedAndSnappedAtBothEnds)
{
    struct Case {
        int32_t alpha;
        float scale;
        int32_t applied;
    };
    // The value is multiplied by the scale, rounded and then snapped: results up to 5 become 0 and
    // those from 250 become 255. So 255 at 0.5 is 127.5 and gives 128, 11 at 0.5 is 5.5 and gives
    // 6, which stays, while 255 at 0.01 is 2.55 and ends as 0.
    const Case cases[] = {{4, 1.0f, 0},     {5, 1.0f, 0},     {6, 1.0f, 6},
                          {249, 1.0f, 249}, {250, 1.0f, 255}, {251, 1.0f, 255},
                          {255, 0.5f, 128}, {11, 0.5f, 6},    {255, 0.01f, 0}};
    testkit::BodiedClientObject& client = MakeLoaded("thing");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " at " << c.scale);
        client.SetOpacityScale(c.scale);
        // Cleared after the scale is set, so that the single line expected below belongs to
        // SetOpacity.
        Journal().clear();
        client.SetOpacity(c.alpha, 0, 2, 1, true);
        EXPECT_THAT(Journal(),
                    ElementsAre("engine SetAlpha seq:thing " + std::to_string(c.applied) + " 0 2 1"));
        EXPECT_EQ(client.GetOpacity(), c.alpha) << "the unscaled value is kept";
    }
    // The scale is held between 0 and 1: 3 reads back as 1, and -1 as 0.
    client.SetOpacityScale(3.0f);
    EXPECT_FLOAT_EQ(client.GetOpacityScale(), 1.0f);
    client.SetOpacityScale(-1.0f);
    EXPECT_FLOAT_EQ(client.GetOpacityScale(), 0.0f);
}

TEST_F(ClientGameObjectLookTest, ADrawnObjectFadesOverTwoSecondsUnlessAskedForAtOnce)
{
    testkit::BodiedClientObject& client = MakeLoaded("thing");
    client.SetOpacity(100, 0, 2, 1, false);
    EXPECT_THAT(Journal(), ElementsAre("engine SetAlpha seq:thing 100 0 2 1")) << "not drawn: at once";

    // Set by hand in place of a render. From here on, the same call with false as its last
    // argument fades over 2 seconds where it was applied at once before.
    client.SetClientFlags(ClientGameObject::kFlagDrawn, true);
    Journal().clear();
    client.SetOpacity(200, 0, 2, 1, false);
    client.SetOpacity(50, 0, 0, 1, true);
    EXPECT_THAT(Journal(), ElementsAre("engine SurfaceEffectAlphaChange seq:thing 200 2 0 2 1",
                                       "engine SetAlpha seq:thing 50 0 0 1"));

    // A fade-out neither stores nor limits the value, and carries the caller's time.
    Journal().clear();
    // SetOpacity would have snapped 4 to 0, but here 4 reaches the engine as it is. The faded call
    // passes on its 1 second, and the immediate one sends 0 where the caller gave 2. The stored
    // opacity remains the 50 set above.
    client.FadeOpacity(4, 1.0f, 0, 2, 1, false);
    client.FadeOpacity(4, 1.0f, 0, 2, 1, true);
    EXPECT_THAT(Journal(), ElementsAre("engine SurfaceEffectAlphaChange seq:thing 4 1 0 2 1",
                                       "engine SetAlpha seq:thing 4 0 0 1"));
    EXPECT_EQ(client.GetOpacity(), 50);
}

TEST_F(ClientGameObjectLookTest, AnObjectInAnotherZoneFadesOutInTwoThirdsOfASecond)
{
    testkit::BodiedClientObject& client = MakeLoaded("thing");
    client.SetZone(4);
    host.currentZone = 2;
    // 1.5 a second: half gone after a third of a second, gone after two thirds.
    client.Update(1.0f / 3.0f);
    // The scale falls by 1.5 times the step: 1 - 1.5 / 3 = 0.5, and after the second step 0. The
    // engine gets 255 times the scale, which is 127.5 rounded to 128, then 0.
    EXPECT_FLOAT_EQ(client.GetOpacityScale(), 0.5f);
    client.Update(1.0f / 3.0f);
    EXPECT_FLOAT_EQ(client.GetOpacityScale(), 0.0f);
    EXPECT_THAT(Calls("SetAlpha"), ElementsAre("SetAlpha seq:thing 128 0 2 1", "SetAlpha seq:thing 0 0 2 1"));
    client.Update(1.0f / 60.0f);
    EXPECT_EQ(Calls("SetAlpha").size(), 2u) << "nothing to apply once faded";

    // Back in the player's zone it fades in again.
    host.currentZone = 4;
    // Half a second at the same rate raises the scale from 0 to 0.75, and 255 * 0.75 = 191.25 is
    // applied as 191.
    client.Update(0.5f);
    EXPECT_FLOAT_EQ(client.GetOpacityScale(), 0.75f);
    EXPECT_EQ(Calls("SetAlpha").back(), "SetAlpha seq:thing 191 0 2 1");

    // Zone -1 never fades, whatever the player's zone.
    testkit::BodiedClientObject& never = MakeLoaded("thing");
    // Half opacity is what puts the object in zone -1 and so takes it out of zone fading.
    never.SetHalfOpacity(true);
    EXPECT_EQ(never.GetZone(), -1);
    never.SetZone(9);
    EXPECT_EQ(never.GetZone(), -1) << "zone changes do not reach an object without zone fading";
    // Five seconds at 1.5 a second would be more than enough to empty the scale, so its staying at
    // 0.5 shows that no fading took place.
    never.Update(5.0f);
    EXPECT_FLOAT_EQ(never.GetOpacityScale(), 0.5f);
}

TEST_F(ClientGameObjectLookTest, HalfOpacityHalvesTheTreeAndSwitchesZoneFadingOff)
{
    testkit::BodiedClientObject& parent = MakeLoaded("thing");
    definitions.Define("part").Set("type", "generic");
    testkit::BodiedClientObject& child = MakeLoaded("part");
    Adopt(parent, child);
    parent.SetZone(3);
    parent.SetHalfOpacity(true);
    // The container is changed before its child, and both get 255 * 0.5 = 127.5, rounded to 128.
    // ElementsAre fixes that order and allows no other engine call.
    EXPECT_THAT(Journal(),
                ElementsAre("engine SetAlpha seq:thing 128 0 2 1", "engine SetAlpha seq:part 128 0 2 1"));
    for (auto* object : {&parent, &child}) {
        EXPECT_FLOAT_EQ(object->GetOpacityScale(), 0.5f);
        EXPECT_EQ(object->GetZone(), -1);
        EXPECT_NE(object->GetClientFlags() & ClientGameObject::kFlagHalfOpacity, 0u);
    }
    Journal().clear();
    parent.SetHalfOpacity(true);
    EXPECT_TRUE(Journal().empty()) << "already half";
    parent.SetHalfOpacity(false);
    EXPECT_THAT(Journal(),
                ElementsAre("engine SetAlpha seq:thing 255 0 2 1", "engine SetAlpha seq:part 255 0 2 1"));
    // The child's zone is 0 again and no longer -1, so it takes part in zone fading once more.
    EXPECT_EQ(child.GetZone(), 0);
    EXPECT_FLOAT_EQ(child.GetOpacityScale(), 1.0f);
}

TEST_F(ClientGameObjectLookTest, TheTrainingLookComesAndGoesWithItsConditions)
{
    host.training = true;
    testkit::BodiedClientObject& client = MakeLoaded("thing");
    client.Render(Context(0.02f));
    // A render makes further engine calls, so the check asks just that these three be among them,
    // in whatever order.
    EXPECT_THAT(Journal(), testing::IsSupersetOf({"engine SetFirstPassState seq:thing 1 1",
                                                  "engine SetTfactor seq:thing 80ffffff 1",
                                                  "engine SetSecondPassMaterial seq:thing vr_effect 1"}));
    EXPECT_NE(client.GetClientFlags() & ClientGameObject::kFlagVrEffect, 0u);
    EXPECT_EQ(Calls("RenderMeshSequence").size(), 1u);

    // Drawn as cloaked, it loses the look on every mesh.
    struct Case {
        // Each row breaks one condition with change and restores it with undo, so that the loss of
        // the look can be put down to that condition alone.
        const char* why;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"cloak look", [&] { client.SetClientFlags(ClientGameObject::kFlagCloakLook, true); },
         [&] { client.SetClientFlags(ClientGameObject::kFlagCloakLook, false); }},
        {"training off", [&] { host.training = false; }, [&] { host.training = true; }},
        {"another zone", [&] { host.currentZone = 5; }, [&] { host.currentZone = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.change();
        Journal().clear();
        client.Render(Context(0.02f));
        // One call with state 0 and nothing more: the look is removed once and not put on again in
        // the same render.
        EXPECT_THAT(Calls("SetFirstPassState"), ElementsAre("SetFirstPassState seq:thing 0 1"));
        EXPECT_EQ(client.GetClientFlags() & ClientGameObject::kFlagVrEffect, 0u);
        c.undo();
        // Brings the look back for the next row. Without this render the object would enter that
        // row without the look, and there would be nothing to remove.
        client.Render(Context(0.02f));
    }

    // An object that never takes the look keeps its passes.
    testkit::BodiedClientObject& plain = MakeLoaded("thing");
    // Set before the first render while training is still on, so the flag is the one thing that
    // keeps the look away.
    plain.SetClientFlags(ClientGameObject::kFlagNoVrEffect, true);
    plain.Render(Context(0.02f));
    EXPECT_TRUE(Calls("SetFirstPassState").empty());
    // Nor do surface effects reach an object while it has the look.
    Journal().clear();
    // The last undo and render of the loop left this object with the look, which is what makes it
    // turn the effect away.
    client.StartSurfaceEffect(InternedName("shield"), 0xFFFFFFFF, 0.2f, 0.2f, 0.5f, 1);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ClientGameObjectLookTest, TheCloakAlphaFollowsProgressBetweenTheClasssPercentages)
{
    struct Case {
        float percent;
        float zero, max;
        bool interrupted;
        int32_t alpha;
    };
    // The class's percentages are shares of 255. At full progress the maximum of 40 gives 102, and
    // at no progress the 10 gives 25.5, rounded to 26. A maximum of 100 would give 255 and is
    // capped at 225, and a negative one ends at 0.
    const Case cases[] = {
        {100, 10, 40, false, 102}, {100, 10, 40, true, 205},
        {0, 10, 40, false, 26},    {150, 10, 40, false, 102}, // progress above 100 counts as 100
        {100, 0, 100, false, 225},                            // never more than 225
        {100, 0, -20, false, 0},                              // below nothing shows nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloakEffectController::CloakAlpha(c.percent, c.zero, c.max, c.interrupted), c.alpha)
            << c.percent << " " << c.zero << " " << c.max << " " << c.interrupted;

    definitions.Define("stalker")
        .Set("type", "generic")
        .Set("cloak_at_zero_speed", "10")
        .Set("cloak_at_max_speed", "40")
        .Set("cloak_effect", "shimmer");
    testkit::BodiedClientObject& client = MakeLoaded("stalker");
    CloakEffectController& cloak = CloakEffectController::Get();
    // Full progress with the same 10 and 40 as in the table gives the 102 expected below.
    // StartCloak then adds the second pass named by the class's cloak_effect.
    cloak.UpdateCloakOpacity(client, 100.0f, false);
    cloak.StartCloak(client);
    EXPECT_THAT(Journal(),
                ElementsAre("engine SetAlpha seq:stalker 102 0 2 1",
                            "engine SurfaceEffectSecondPassChange seq:stalker shimmer -1 0.02 0.6 0.3 1"));
    Journal().clear();
    // The object is still in zone 0, so moving the player to zone 1 puts it outside. Neither the
    // opacity nor the end of the cloak reaches the engine then.
    host.currentZone = 1;
    cloak.UpdateCloakOpacity(client, 50.0f, false);
    cloak.StopCloak(client);
    EXPECT_TRUE(Journal().empty()) << "objects outside the player's zone keep their look";
    host.currentZone = 0;
    // The zone has been set back first, so that destruction alone decides: progress of 50 is
    // disregarded and the object becomes fully opaque at once.
    client.GetGameObject()->mFlags |= GameObject::kFlagDestroyed;
    cloak.UpdateCloakOpacity(client, 50.0f, false);
    EXPECT_THAT(Journal(), ElementsAre("engine SetAlpha seq:stalker 255 0 0 1"));
}

TEST_F(ClientGameObjectLookTest, TheDarkLightShimmerDrawsACloakedObjectWithoutFog)
{
    definitions.Define("stalker").Set("type", "generic").Set("cloak_effect", "shimmer");
    testkit::BodiedClientObject& client = MakeLoaded("stalker");
    client.SetClientFlags(ClientGameObject::kFlagCloakLook, true);
    Viewer& viewer = MakeViewer();
    viewer.darkLightRange = 30.0f;
    // The viewer stands 20 units away, inside its range of 30. Lowering that range to 19 further
    // down puts the object beyond it without moving anything.
    viewer.GetGameObject()->mPosition = {20.0f, 0.0f, 0.0f};
    RenderContext context = Context(0.02f, &viewer);
    context.darkLightVision = true;
    client.Render(context);
    // Fog is switched off for the cloaked mesh and on again for whatever is drawn next. The
    // matcher checks that these calls were made, not the order in which they came.
    EXPECT_THAT(Journal(),
                testing::IsSupersetOf({"engine SurfaceEffectSecondPassChange seq:stalker shimmer -1 0 "
                                       "0.5 0.0005 1",
                                       "engine SurfaceEffectAlphaChange seq:stalker 100 2 0 2 1",
                                       "engine SetFogState seq:stalker 0",
                                       "engine RenderMeshSequence seq:stalker 0.02",
                                       "engine SetFogState seq:stalker 1"}));
    // Beyond the vision's range the object is drawn as usual.
    viewer.darkLightRange = 19.0f;
    Journal().clear();
    client.Render(context);
    EXPECT_TRUE(Calls("SetFogState").empty());
    EXPECT_EQ(Calls("RenderMeshSequence").size(), 1u);
}

TEST_F(ClientGameObjectLookTest, AnObjectDrawnAfterAWhileCatchesUpAtMostAMinute)
{
    testkit::BodiedClientObject& client = MakeLoaded("thing");
    struct Case {
        int64_t idleMs;
        const char* step;
    };
    // After a real pause the step is the time since the last draw, limited to 60 seconds: 10000 ms
    // gives 10, and 120000 ms gives 60 instead of 120. After 16 ms or none, the frame's own 0.02
    // is used.
    const Case cases[] = {{10000, "10"}, {120000, "60"}, {16, "0.02"}, {0, "0.02"}};
    for (const Case& c : cases) {
        // Each render marks the time of drawing, so the pause counts from the row before. Were the
        // mark not moved, the 16 ms row would still show the long step of the row above it.
        Advance(c.idleMs);
        Journal().clear();
        client.Render(Context(0.02f));
        EXPECT_THAT(Calls("RenderMeshSequence"),
                    ElementsAre(std::string("RenderMeshSequence seq:thing ") + c.step))
            << c.idleMs;
    }
    // A never-drawn object is marked drawn but draws nothing.
    client.SetClientFlags(ClientGameObject::kFlagNeverDraw, true);
    Journal().clear();
    client.Render(Context(0.02f));
    EXPECT_TRUE(Calls("RenderMeshSequence").empty());
}

TEST_F(ClientGameObjectLookTest, TheCircleShowsNearAFriendlyDeployedObjectBelowTwentyMetres)
{
    definitions.Define("turret").Set("type", "generic").Set("isadeployableobject", "true");
    testkit::BodiedClientObject& turret = MakeLoaded("turret");
    Viewer& viewer = MakeViewer();
    // Both must belong to the same empire, since the circle is shown to friends alone.
    turret.GetGameObject()->mEmpire = viewer.GetGameObject()->mEmpire = 1;
    struct Case {
        float distance;
        const char* call; // the effect call the step makes, or null for none
    };
    // The rows form a sequence, each starting from what the one before left. 19.9 creates the
    // circle and 15 keeps it without a new call. The limit itself, 20.0, ends it, 25 has nothing
    // left to end, and coming back to 19.9 creates it again.
    const Case cases[] = {{19.9f, "CreateEffect ef_circle 0,0,0.05 3"},
                          {15.0f, nullptr},
                          {20.0f, "TerminateEffect effect:ef_circle"},
                          {25.0f, nullptr},
                          {19.9f, "CreateEffect ef_circle 0,0,0.05 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        viewer.GetGameObject()->mPosition = {c.distance, 0.0f, 0.0f};
        Journal().clear();
        turret.Render(Context(0.02f, &viewer));
        // Creations and terminations are put into one list, so a row that expects one call also
        // rules out the other, and a null row rules out both.
        std::vector<std::string> effects = Calls("CreateEffect");
        for (const std::string& call : Calls("TerminateEffect"))
            effects.push_back(call);
        EXPECT_EQ(effects, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    // An enemy never sees it.
    viewer.GetGameObject()->mEmpire = 2;
    Journal().clear();
    turret.Render(Context(0.02f, &viewer));
    EXPECT_THAT(Calls("TerminateEffect"), ElementsAre("TerminateEffect effect:ef_circle"));
}

TEST_F(ClientGameObjectLookTest, TheHintIconWithdrawsWhenAnyConditionFails)
{
    definitions.Define("terminal")
        .Set("type", "generic")
        .Set("xp_active", "true")
        .Set("xp_distance", "7")
        .Set("xp_icon_name", "xp_icon")
        .Set("xp_help_zoffset", "2");
    testkit::BodiedClientObject& terminal = MakeLoaded("terminal");
    Viewer& viewer = MakeViewer();
    GameObject& seer = *viewer.GetGameObject();
    seer.mStates.SetState(kStateInfoSearch, true);
    // 5 units is within the class's xp_distance of 7. The "too far" row moves the viewer to 7.5
    // and back.
    seer.mPosition = {5.0f, 0.0f, 0.0f};
    struct Case {
        const char* why;
        std::function<void(bool)> set; // true: the failing condition, false: back to showing
    };
    const Case cases[] = {
        {"an enemy's object", [&](bool on) { terminal.GetGameObject()->mEmpire = on ? 2 : -1; }},
        {"destroyed",
         [&](bool on) {
             // The flag is toggled and the argument is not looked at, so this works only as long
             // as set(true) and set(false) are called in turn, as the loop does.
             terminal.GetGameObject()->mFlags ^= GameObject::kFlagDestroyed;
             (void)on;
         }},
        {"another zone", [&](bool on) { viewer.SetRegion(on ? 3 : 0); }},
        {"not searching", [&](bool on) { seer.mStates.SetState(kStateInfoSearch, !on); }},
        {"suppressed", [&](bool on) { host.hintSuppressed = on; }},
        {"no marker awaited", [&](bool on) { viewer.awaiting = !on; }},
        {"no hint pending", [&](bool on) { viewer.pending = !on; }},
        {"a pane open", [&](bool on) { host.hudBlocksHints = on; }},
        {"too far", [&](bool on) { seer.mPosition.x = on ? 7.5f : 5.0f; }},
        {"its mesh state unseen",
         [&](bool on) {
             // The mesh state is set on both calls and stays set after the row, so from then on
             // the icon depends on the engine reporting that state as visible.
             terminal.SetEngineMeshState(Handle("state"));
             host.engine.meshStateVisible = !on;
         }},
    };
    terminal.Render(Context(0.02f, &viewer));
    // Every row starts from a showing icon, so the test stops here if there is none. The 2 in the
    // position is the class's xp_help_zoffset.
    ASSERT_THAT(Calls("CreateEffect"), ElementsAre("CreateEffect xp_icon 0,0,2 3"));
    // Each row draws three times: with the condition failing the icon is ended, with it restored
    // the icon is created anew, and a further draw makes no second one. The row thus hands a
    // showing icon to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.set(true);
        Journal().clear();
        terminal.Render(Context(0.02f, &viewer));
        EXPECT_THAT(Calls("TerminateEffect"), ElementsAre("TerminateEffect effect:xp_icon"));
        c.set(false);
        Journal().clear();
        terminal.Render(Context(0.02f, &viewer));
        EXPECT_THAT(Calls("CreateEffect"), ElementsAre("CreateEffect xp_icon 0,0,2 3"));
        Journal().clear();
        terminal.Render(Context(0.02f, &viewer));
        EXPECT_TRUE(Calls("CreateEffect").empty()) << "a shown icon is kept";
    }
    // A class taught on use, or an inventory object, shows none.
    definitions.Define("kit")
        .Set("type", "generic")
        .Set("xp_active", "true")
        .Set("xp_activate_on_use", "true");
    testkit::BodiedClientObject& kit = MakeLoaded("kit");
    kit.Render(Context(0.02f, &viewer));
    EXPECT_TRUE(Calls("CreateEffect").empty());
}

TEST_F(ClientGameObjectLookTest, ChildrenAreDrawnWithTheirContainerWhenShownAndSoAreTheirSkeletons)
{
    testkit::BodiedClientObject& parent = MakeLoaded("thing");
    definitions.Define("part").Set("type", "generic");
    testkit::BodiedClientObject& shown = MakeLoaded("part");
    testkit::BodiedClientObject& hidden = MakeLoaded("part");
    Adopt(parent, shown);
    Adopt(parent, hidden);
    // Both children are of the class "part" and share a sequence name. With this one hidden, a
    // single line for seq:part shows that the other was drawn and this one skipped.
    hidden.SetClientFlags(ClientGameObject::kFlagDraw, false);
    parent.Render(Context(0.02f));
    EXPECT_THAT(Calls("RenderMeshSequence"),
                ElementsAre("RenderMeshSequence seq:thing 0.02", "RenderMeshSequence seq:part 0.02"));

    Journal().clear();
    parent.RenderDebug(Context(0.02f));
    EXPECT_TRUE(Journal().empty()) << "nothing without the debug flags";
    host.engine.debugFlags = 0x40000;
    parent.RenderDebug(Context(0.02f));
    // The skeletons follow the same rule as the meshes: the container first, then the child that
    // shows, and nothing for the hidden one.
    EXPECT_THAT(Journal(), ElementsAre("engine RenderSkeleton seq:thing", "engine RenderSkeleton seq:part"));
}

TEST_F(ClientGameObjectLookTest, TheHintPopupShowsWithinItsDistanceAndInSightWhenAsked)
{
    definitions.Define("terminal")
        .Set("type", "generic")
        .Set("xp_active", "true")
        .Set("xp_lineofsight", "false")
        .Set("xp_help_distance", "6")
        .Set("xp_decay", "30")
        .Set("xp_message", "@terminal_help")
        .Set("xp_description", "@terminal_text");
    definitions.Define("tower").Set("type", "generic").Set("xp_active", "true").Set("xp_lineofsight", "true");
    testkit::BodiedClientObject& terminal = MakeLoaded("terminal");
    testkit::BodiedClientObject& tower = MakeLoaded("tower");
    Viewer& viewer = MakeViewer();
    GameObject& seer = *viewer.GetGameObject();
    seer.mStates.SetState(kStateInfoSearch, true);
    HUDExclamation popup;
    // The host keeps a plain pointer to a popup that lives in this test, so it is set to null at
    // the end, before the fixture takes the objects down.
    host.exclamation = &popup;

    // 6.5 lies just beyond the class's xp_help_distance of 6, and 5.5 just within it.
    seer.mPosition = {6.5f, 0.0f, 0.0f};
    terminal.Render(Context(0.02f, &viewer));
    EXPECT_FALSE(popup.HasPendingCredit()) << "beyond the help distance";
    seer.mPosition = {5.5f, 0.0f, 0.0f};
    terminal.Render(Context(0.02f, &viewer));
    EXPECT_TRUE(popup.HasPendingCredit()) << "the object and the viewer are linked to the popup";
    // The class gives xp_decay in seconds and the popup holds it in milliseconds: 30 becomes
    // 30000.
    EXPECT_EQ(popup.GetHoldMs(), 30000);
    EXPECT_THAT(Journal(), testing::Contains("chat @terminal_text"));

    // A class taught in sight shows its popup only for the object the controller's hint check holds.
    HUDExclamation second;
    // A fresh popup, because the first one already has its pending credit and could not show
    // whether the tower added one.
    host.exclamation = &second;
    tower.Render(Context(0.02f, &viewer));
    EXPECT_FALSE(second.HasPendingCredit());
    // Nothing else changes between the two renders of the tower, so the popup can be put down to
    // the host now naming it as the hint object.
    host.hintObject = tower.GetGameObject();
    tower.Render(Context(0.02f, &viewer));
    EXPECT_TRUE(second.HasPendingCredit());
    host.exclamation = nullptr;
}

TEST_F(ClientGameObjectLookTest, RefreshAndRangeOfTheCloak)
{
    // An object that can cloak but does not is made opaque again.
    definitions.Define("sneak").Set("type", "generic").Set("cloak_isactive", "true");
    testkit::BodiedClientObject& sneak = MakeLoaded("sneak");
    // Made translucent first, so that the return to 255 shows up as a call.
    sneak.SetOpacity(100, 0, 2, 1, true);
    Journal().clear();
    CloakEffectController::Get().RefreshCloak(sneak);
    EXPECT_THAT(Journal(), ElementsAre("engine SetAlpha seq:sneak 255 0 0 1"));

    definitions.Define("rig")
        .Set("type", "vehicle")
        .Set("canvehiclebedeployed", "true")
        .Set("range_based_cloak", "1")
        .Set("range_based_cloak_minimum", "15");
    definitions.Define("van").Set("type", "vehicle").Set("canvehiclebedeployed", "true");
    testkit::BodiedClientObject& rig = MakeLoaded("rig");
    testkit::BodiedClientObject& van = MakeLoaded("van");
    struct Case {
        ClientGameObject* vehicle;
        int32_t deployState;
        float x;
        bool beyond;
    };
    // The range counts for a vehicle with a range based cloak in deploy state 3, and the limit is
    // exclusive: 15.5 is beyond a minimum of 15, and 15.0 is not. State 2, a class without the
    // property and an object that is no vehicle all answer false, even at 30.
    const Case cases[] = {{&rig, 3, 15.5f, true},
                          {&rig, 3, 15.0f, false},
                          {&rig, 2, 30.0f, false},
                          {&van, 3, 30.0f, false},
                          {&sneak, 0, 30.0f, false}};
    for (const Case& c : cases) {
        // The cast is valid for vehicles alone. The sneak is a generic object without a deploy
        // state, so the 0 in its row is not applied.
        if (c.vehicle->GetGameObject()->IsKindOf(kGameObjectTypeVehicle))
            static_cast<Vehicle*>(c.vehicle->GetGameObject())->mDeployState = c.deployState;
        EXPECT_EQ(CloakEffectController::Get().IsBeyondCloakRange(*c.vehicle, {c.x, 0.0f, 0.0f}), c.beyond)
            << c.vehicle->GetTypeName() << " " << c.deployState << " " << c.x;
    }
}

TEST_F(ClientGameObjectLookTest, ADeconstructionSinksTheMeshesThenPutsThemBackAndEnds)
{
    // The world lives in this test, so host.world is cleared at the end, before the fixture takes
    // the objects down.
    testkit::RecordingWorldEngine world;
    host.world = &world;
    testkit::BodiedClientObject& client = MakeLoaded("thing");
    client.GetGameObject()->SetPosition({4.0f, 5.0f, 6.0f});
    client.StartDeconstruction(0);
    ASSERT_NE(client.GetDeconstruction(), nullptr);
    // The recording world has no outline for the mesh, so its height is 0: one unit over five seconds.
    for (const char* z : {"5.8", "5.6", "5.4", "5.2"}) {
        // The fake clock and the frame step move on by the same second. The mesh sinks by 1 / 5 =
        // 0.2 each time, from 6 to 5.8 and down to 5.2 after the fourth second.
        Advance(1000);
        Journal().clear();
        client.Render(Context(1.0f));
        EXPECT_THAT(Journal(), testing::IsSupersetOf({std::string("engine SetPos seq:thing 0 4,5,") + z,
                                                      std::string("engine RenderMeshSequence seq:thing 1")}));
        EXPECT_TRUE(Calls("SetFirstPassState").empty());
    }
    Advance(1000);
    Journal().clear();
    client.Render(Context(1.0f));
    // The fifth second completes the run. Both position calls of this render give the original
    // height of 6, so the mesh is back in its place and is not left at 5.0. The same render ends
    // the deconstruction and clears its flag.
    EXPECT_EQ(Calls("SetPos"), std::vector<std::string>(2, "SetPos seq:thing 0 4,5,6"));
    EXPECT_EQ(client.GetDeconstruction(), nullptr);
    EXPECT_EQ(client.GetClientFlags() & ClientGameObject::kFlagDeconstructing, 0u);
    host.world = nullptr;
}

} // namespace
