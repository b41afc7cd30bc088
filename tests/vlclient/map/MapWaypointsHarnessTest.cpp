// Squad and local waypoints on the shipped HUD markup: the world server's member and waypoint messages
// through the world client's receive dispatcher, the leader's clicks on the overhead map in waypoint mode,
// the requests the client sends, the two map items of each slot in "top_waypoint" and the world effects.
#include "../hud/HUDHarness.h"

#include "messages/SocialCommandMessages.h"
#include "messages/SquadMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/net/LoopbackServer.h"
#include "testkit/ui/CapturingUILog.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "testkit/vlclient/ObjectBuilder.h"
#include "ui/widgets/UIImageStyle.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/SquadWaypoint.h"
#include "vlclient/social/WaypointKind.h"
#include "vlclient/social/WaypointSlot.h"
#include "vlengine/Waypoint.h"
#include "vlengine/WaypointCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hudtest {
namespace {

// Runs a real SquadManager, its waypoint effects and a real overhead map window together, with the
// connection replaced by one that records what is sent. Input comes as framed server messages, as
// direct calls on the manager or as clicks on the map widget. Results are read from the slot
// records, the sent requests, the map items and the effects. Records change at once, while effects
// follow on the next squads->Update or a forced refresh, so the tests call one of these before
// they look at effects.
constexpr int32_t kOpenMapKey = 74;
constexpr int32_t kZone = 3;
constexpr uint32_t kPlayer = 1;
constexpr uint32_t kOther = 2;
constexpr uint16_t kSquadId = 5;

// The squad manager's side of the program: the player, the HUD, the world client and the world's effects.
class WaypointHost final : public SquadManagerHost {
public:
    // Tests change these fields in mid-run; the getters hand out the current value, so a change
    // counts from the manager's next question on.
    int32_t player = kPlayer;
    uint32_t rank = 1;
    int32_t zone = kZone;
    // These three pointers are borrowed from the fixture. A null hud stands for a HUD without a
    // map, which one test uses on purpose.
    HUD* hud = nullptr;
    VlComm* comm = nullptr;
    WaypointCommands* effects = nullptr;

    int32_t GetPlayerCharacterId() override { return player; }
    void SetLookingForSquad(bool) override {}
    void TriggerXpEvent(const char*) override {}
    void RefreshOutfitButton() override {}
    HUD* GetHud() override { return hud; }
    VlComm* GetComm() override { return comm; }
    UIDataSource* FindSquadList() override { return nullptr; }
    VoiceClient* GetVoiceClient() override { return nullptr; }
    UIString Localize(std::string_view) override { return {}; }
    uint32_t GetPlayerCommandRank() override { return rank; }
    int32_t GetCurrentZone() override { return zone; }
    WaypointCommands* GetWaypointEffects() override { return effects; }
};

// Ties the window to kZone even when a test moves host->zone, so the zone the manager sees can
// change while the window's own stays put.
class WaypointMap final : public HUDOverheadMap {
public:
    // Not owned. It is null while the HUD is being set up, because the manager is created later,
    // and is cleared again before the manager is destroyed.
    SquadManager* squads = nullptr;

protected:
    int32_t GetPlayerZone() override { return kZone; }
    SquadManager* GetSquads() override { return squads; }
    ClientAvatar* GetPlayerAvatar() override { return nullptr; }
};

class MapWaypointsHarnessTest : public HUDHarness {
protected:
    MapWaypointsHarnessTest()
    {
        testkit::ObjectBuilder::DefineSoldier(definitions);
        definitions.Define("game_properties");
        // The object manager works on the database of the definitions and the builder on the
        // object manager, so the three are set up in this order.
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        build.emplace(*objects);
        moreClasses = [this](HUDClasses& classes) {
            classes.overheadMap = [this](HUD&) {
                auto made = std::make_unique<WaypointMap>();
                // The HUD takes ownership of the window; the fixture keeps only this raw pointer,
                // valid until the harness tears the HUD down.
                map = made.get();
                return made;
            };
        };
    }
    void SetUp() override
    {
        // Has to come first: it runs the factory that sets map, and it provides the hud that the
        // host is given below.
        HUDHarness::SetUp();
        ASSERT_NE(map, nullptr);
        Avatar* player = build->MakeAvatar("soldier");
        ASSERT_NE(player, nullptr);
        player->mPosition = {3000.0f, 2000.0f, 0.0f};
        player->SetHealth(100.0f);
        frontEndParts.game->player = player;
        auto madeHost = std::make_unique<WaypointHost>();
        // The raw pointer is taken before the move below hands the host to the manager. From then
        // on host is valid only as long as squads is.
        host = madeHost.get();
        host->hud = hud;
        host->comm = &comm;
        host->effects = &effects;
        squads = std::make_unique<SquadManager>(std::move(madeHost));
        map->squads = squads.get();
        // Without this target the framed squad messages of the tests would not reach the manager.
        WorldMessageTargets targets;
        targets.squads = squads.get();
        comm.SetTargets(targets);
    }
    void TearDown() override
    {
        // Undone in reverse: the window drops its pointer before the manager goes, and the manager
        // goes while the HUD and the map layers holding its icons still exist.
        map->squads = nullptr;
        squads.reset();
        HUDHarness::TearDown();
    }

    void Receive(GameMessage& message)
    {
        // The message is turned into bytes and decoded again by the client, so a test covers the
        // wire format and the dispatch, not just the handler.
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        comm.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    // The player joins the squad in the member slot (0 leads), beside another member.
    void JoinSquad(int32_t playerSlot)
    {
        SquadMemberEventMessage other(SquadMemberEventMessage::kAdd, kSquadId, kOther, u"Ann",
                                      playerSlot == 0 ? 1 : 0, 0, 7, 0);
        SquadMemberEventMessage own(SquadMemberEventMessage::kAdd, kSquadId, kPlayer, u"Me", playerSlot, 0, 7,
                                    0);
        // The member in slot 0 is announced first in both cases. For playerSlot 1 that is the
        // other member, who thereby leads, and the player follows.
        if (playerSlot == 0) {
            Receive(own);
            Receive(other);
        } else {
            Receive(other);
            Receive(own);
        }
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(squads->IsInSquad());
        ASSERT_EQ(squads->IsLeader(kPlayer), playerSlot == 0);
    }
    void ServerSets(int32_t slot, uint32_t setter, float x, int32_t zone = kZone, uint16_t squad = kSquadId)
    {
        // The y is fixed at 20, so tests tell waypoints apart by x alone. Slot and zone are
        // narrowed to the field widths of the message.
        SquadWaypointEventMessage event(SquadWaypointEventMessage::kSet, squad, static_cast<uint8_t>(slot),
                                        static_cast<uint16_t>(zone), {x, 20.0f, 0.0f}, 0, setter);
        Receive(event);
    }
    void ServerRemoves(int32_t slot, uint32_t setter)
    {
        // Zone and position stay zero, as the slot alone says which waypoint goes.
        SquadWaypointEventMessage event(SquadWaypointEventMessage::kRemove, kSquadId,
                                        static_cast<uint8_t>(slot), 0, {}, 0, setter);
        Receive(event);
    }
    // The x of a slot's record; NAN when it has none.
    float At(int32_t slot) const
    {
        // NaN is unequal to every number, so comparing an empty slot with an expected x fails, and
        // emptiness has to be tested with std::isnan.
        const SquadWaypoint* record = squads->GetWaypoint(slot);
        return record != nullptr ? record->GetPosition().x : NAN;
    }
    // Unlike At, this needs a record in the slot. Orders count from 0, the oldest, upwards.
    int32_t Order(int32_t slot) const { return squads->GetWaypoint(slot)->GetOrder(); }
    // The squad waypoint requests sent: "set <slot>" or "remove <slot>".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> out;
        for (size_t index = 0; index < comm.sent.size(); ++index) {
            // Unpacking gives null for a message of another type; those are skipped, so the list
            // holds waypoint requests alone, in the order sent.
            auto request = comm.Unpacked<SquadWaypointRequestMessage>(index);
            if (request != nullptr)
                out.push_back(
                    (request->GetAction() == SquadWaypointRequestMessage::kSet ? "set " : "remove ") +
                    std::to_string(request->GetIndex()));
        }
        return out;
    }
    // A left click in waypoint mode at a world point of the continent map.
    void ClickMapAt(const OverlayPoint& world)
    {
        static constexpr const char* kMapWidget = "hud.OverheadMap.MapWindow.OverheadMap";
        OverheadMap* widget = OverheadMap::FromWidget(Widget(kMapWidget));
        ASSERT_NE(widget, nullptr);
        OverlayPoint screen;
        widget->MapToScreen(world, screen);
        // MapToScreen answers in root pixels, but ClickAt counts from the widget's corner. With
        // the widget at (100, 50), a screen point of (300.4, 150.2) rounds to (300, 150) and is
        // clicked at (200, 100). The rounding costs up to half a pixel, so the world position hit
        // is only near the one asked for.
        const UIPoint origin = widget->GetWorldLocation();
        ClickAt(kMapWidget, int32_t(std::lround(screen.x)) - origin.x,
                int32_t(std::lround(screen.y)) - origin.y);
    }
    OHI_UIOverlayLayer* WaypointLayer(int32_t zone = kZone)
    {
        return map->GetOverlayLayer(zone, MapLayerNames::kWaypoint);
    }

    // Members are destroyed from the bottom up: squads goes before the effects and comm it uses,
    // and build and objects go before the definitions they rest on.
    testkit::CapturingUILog log;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::optional<testkit::ObjectBuilder> build;
    WaypointMap* map = nullptr;
    testkit::CapturingVlComm comm;
    WaypointCommands effects{nullptr};
    WaypointHost* host = nullptr;
    std::unique_ptr<SquadManager> squads;
};

// Who may place the squad's waypoints: only its leader of command rank 1 or more; everyone else changes the
// local slots only, and nothing is sent for them.
TEST_F(MapWaypointsHarnessTest, OnlyARankedLeaderPlacesAndClearsSquadWaypoints)
{
    struct Case {
        const char* who;
        int32_t playerSlot; // -1: in no squad
        uint32_t rank;
        bool places;
    };
    // The rows vary leadership and rank separately: rank 0 stops even a leader, and rank 3 does
    // not make up for being a plain member or in no squad.
    const Case cases[] = {
        {"leader of rank 1", 0, 1, true},
        {"leader of rank 0", 0, 0, false},
        {"member of rank 3", 1, 3, false},
        {"no squad, rank 3", -1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Each row starts from no squad and an empty send list, so neither waypoints nor requests
        // of the row before can leak in.
        squads->ResetSquad();
        comm.sent.clear();
        host->rank = c.rank;
        if (c.playerSlot >= 0)
            JoinSquad(c.playerSlot);
        squads->PlaceWaypoint(2, kZone, {100.0f, 200.0f, 0.0f});
        // The personal slot is filled in each row to show that it works without rank or squad; the
        // exact request lists below prove that it sends nothing.
        squads->PlaceWaypoint(WaypointKind::kPersonal, kZone, {300.0f, 400.0f, 0.0f});
        EXPECT_EQ(!std::isnan(At(2)), c.places);
        EXPECT_EQ(At(WaypointKind::kPersonal), 300.0f);
        if (c.places) {
            // Index 0 is right only because the list was emptied above and joining a squad adds
            // nothing to it.
            auto sent = comm.Unpacked<SquadWaypointRequestMessage>(0);
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->GetRequesterId(), kPlayer);
            EXPECT_EQ(sent->GetValue(), kZone);
            EXPECT_EQ(sent->GetPosition(), (MessageVector{100.0f, 200.0f, 0.0f}));
            squads->ClearWaypoint(2);
            EXPECT_TRUE(std::isnan(At(2)));
            EXPECT_EQ(Requests(), (std::vector<std::string>{"set 2", "remove 2"}));
        } else {
            // Clearing must stay silent as well: a client that may not place squad waypoints may
            // not ask for their removal.
            squads->ClearWaypoint(2);
            EXPECT_EQ(Requests(), std::vector<std::string>{});
        }
        squads->ClearWaypoint(WaypointKind::kPersonal);
        EXPECT_TRUE(std::isnan(At(WaypointKind::kPersonal)));
    }
}

TEST_F(MapWaypointsHarnessTest, TheServersCopyOfTheOwnWaypointIsIgnoredAnotherSettersIsApplied)
{
    JoinSquad(0);
    // The record appears at once, without waiting for the server, and has the player as its
    // setter. That is how the answer below can be told to be an echo.
    squads->PlaceWaypoint(0, kZone, {100.0f, 20.0f, 0.0f});
    // The echo of the player's own waypoint, moved by the server's rounding, changes nothing.
    ServerSets(0, kPlayer, 101.0f);
    EXPECT_EQ(At(0), 100.0f);
    // Another client moved it: applied, and from then on the player's own copy is applied too.
    ServerSets(0, kOther, 150.0f);
    EXPECT_EQ(At(0), 150.0f);
    EXPECT_EQ(squads->GetWaypoint(0)->GetSetter(), static_cast<int32_t>(kOther));
    // The record now belongs to kOther, so an event from kPlayer is no longer an echo of it and
    // moves the waypoint from 150 to 160.
    ServerSets(0, kPlayer, 160.0f);
    EXPECT_EQ(At(0), 160.0f);
    // Removal does not depend on who set the waypoint: kPlayer set it last, yet the removal by
    // kOther applies.
    ServerRemoves(0, kOther);
    EXPECT_TRUE(std::isnan(At(0)));

    // Server events act on the squad slots only, and on this squad only.
    ServerSets(WaypointKind::kPersonal, kOther, 170.0f);
    EXPECT_TRUE(std::isnan(At(WaypointKind::kPersonal)));
    // The event names squad 6 while the player is in squad 5, so slot 1 stays empty.
    ServerSets(1, kOther, 180.0f, kZone, kSquadId + 1);
    EXPECT_TRUE(std::isnan(At(1)));
    // Slot 12 and beyond are no slots.
    squads->SetWaypoint(12, {1.0f, 1.0f, 0.0f}, kZone, 0, true);
    EXPECT_EQ(squads->GetWaypoint(12), nullptr);
    // A slot number out of range gets plain white and null pictures, so a caller can ask without
    // checking the range first.
    EXPECT_EQ(squads->GetWaypointColour(12), 0xFFFFFFFFu);
    EXPECT_EQ(squads->GetWaypointLabelImage(12), nullptr);
}

TEST_F(MapWaypointsHarnessTest, WithAllFourUsedTheMapsClickReplacesTheOldest)
{
    JoinSquad(0);
    // The click further down has to land on a visible map, so the window is opened with its key
    // before waypoint mode is turned on.
    ui->HandleKeyAction(kOpenMapKey);
    ASSERT_TRUE(map->IsVisible());
    map->SetWaypointMode(true);
    for (int32_t slot = 0; slot < 4; ++slot)
        squads->PlaceWaypoint(slot, kZone, {1000.0f + 100.0f * slot, 1000.0f, 0.0f});
    // Slot 2 is renewed last, so slot 0 is the oldest and slot 2 the newest.
    squads->ClearWaypoint(2);
    // The four placings gave orders 0, 1, 2, 3. Clearing slot 2 moves slot 3 down from 3 to 2, and
    // the renewed slot 2 joins at the end with 3.
    squads->PlaceWaypoint(2, kZone, {1200.0f, 1000.0f, 0.0f});
    EXPECT_EQ(Order(0), 0);
    EXPECT_EQ(Order(2), 3);
    // Drops the requests of the setup, so that the list below holds the click's alone.
    comm.sent.clear();

    ClickMapAt({3000.0f, 2000.0f});
    // The old waypoint is removed before its slot is set again, so the server sees the slot freed
    // before it is reused.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"remove 0", "set 0"}));
    // The tolerance covers the rounding to a whole pixel in ClickMapAt, where one pixel spans
    // several world units.
    EXPECT_NEAR(At(0), 3000.0f, 30.0f);
    // Removing slot 0 shifts the others down by one, slot 1 to 0, slot 3 to 1 and slot 2 to 2; the
    // new waypoint takes 3.
    EXPECT_EQ(Order(1), 0);
    EXPECT_EQ(Order(3), 1);
    EXPECT_EQ(Order(2), 2);
    EXPECT_EQ(Order(0), 3);
}

TEST_F(MapWaypointsHarnessTest, EachKindHasItsEffectColourFlagsAndMapPictures)
{
    JoinSquad(0);
    struct Case {
        int32_t slot;
        const char* effect;
        uint32_t flags;
        uint32_t effectColour;
        uint32_t mapColour;
        int32_t number; // 0: the avatar blip
    };
    // Squad slots show slot + 1. In the help rows the number is (slot - 5) / 2 + 1 in whole
    // numbers, so slot 7 shows 2 and slot 10 shows 3, while the effect's name counts slot - 4,
    // giving 3 and 6.
    const Case cases[] = {
        {0, "SquadWaypoint1", 0x40 | 0x800 | 0x8, 0xFFFFFF00u, 0xC0FFFF00u, 1},
        {3, "SquadWaypoint4", 0x200 | 0x800 | 0x8, 0xFFFFFF00u, 0xC0FFFF00u, 4},
        {4, "PersonalWaypoint", 0x800, 0xFFFFFFFFu, 0xC0808080u, 0},
        {5, "HelpWaypoint1", 0x50 | 0x800, 0xFF00FF00u, 0xC080FF80u, 1},
        {7, "HelpWaypoint3", 0x90 | 0x800, 0xFF00FF00u, 0xC080FF80u, 2},
        {10, "HelpWaypoint6", 0x110 | 0x800, 0xFF00FF00u, 0xC080FF80u, 3},
        {11, "InteriorWaypoint", 0x20 | 0x800, 0xC0FF00FFu, 0xC0FF80FFu, 0},
    };
    const MapTemplates& templates = map->GetTemplates();
    // Checked up front because the triangle's height is read below, and a null avatar blip would
    // equal a missing label picture and hide the failure.
    ASSERT_NE(templates.triangle, nullptr);
    ASSERT_NE(templates.avatarBlip, nullptr);
    // Each slot gets its own x, 500 plus its number, so a mix-up between slots shows as a wrong
    // position.
    for (const Case& c : cases)
        squads->PlaceWaypoint(c.slot, kZone, {500.0f + c.slot, 600.0f, 7.0f});
    // Placing only writes the records; this call creates the effects that the loop looks up.
    squads->Update(0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        const Waypoint* effect = effects.Find(InternedName(c.effect));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->flags, static_cast<int32_t>(c.flags));
        EXPECT_EQ(effect->position.x, 500.0f + c.slot);
        EXPECT_EQ(squads->GetWaypointColour(c.slot), c.mapColour);
        EXPECT_EQ(squads->GetWaypointLabelImage(c.slot),
                  c.number > 0 ? templates.squadBlips[c.number - 1] : templates.avatarBlip);

        // The icon pulses between white and the map colour and stands upside down above the point, its tip 2
        // pixels below it; the number sits in the middle of the triangle.
        const WaypointSlot* slot = squads->GetWaypointSlot(c.slot);
        OHI_UIOverlayClampedImage* icon = slot->GetIcon();
        OHI_UIOverlayClampedImage* number = slot->GetNumber();
        EXPECT_EQ(icon->GetParent(), WaypointLayer());
        EXPECT_EQ(number->GetParent(), WaypointLayer());
        EXPECT_EQ(icon->id, c.slot);
        EXPECT_EQ(icon->position.x, 500.0f + c.slot);
        // For a triangle 16 high, boundsY0 is 14 and boundsY1 is -2; the swapped order of the
        // edges is what turns the picture over.
        const float height = float(templates.triangle->GetHeight());
        EXPECT_EQ(icon->boundsY0, height - 2.0f);
        EXPECT_EQ(icon->boundsY1, -2.0f);
        ASSERT_NE(number->styleImage, nullptr);
        const float half = float(number->styleImage->GetHeight()) * 0.5f;
        // The avatar blip is turned over like the icon, while digits stay upright. With a triangle
        // 16 high and a label 10 high, shift is 9 and half is 5: a digit runs from 4 to 14, the
        // blip from 14 to 4.
        const float turned = c.number == 0 ? -1.0f : 1.0f;
        const float shift = height / 2.0f + 1.0f;
        EXPECT_EQ(number->boundsY0, -half * turned + shift);
        EXPECT_EQ(number->boundsY1, half * turned + shift);
        EXPECT_FALSE(number->IsEnabled());
        // The false state holds an animation that ends in the map colour; the true state and the
        // number hold plain stored colours.
        const OverlayColorAnimation* pulse = icon->GetStateColorValue(false).GetAnimation();
        ASSERT_NE(pulse, nullptr);
        EXPECT_EQ(pulse->keys.back().color, c.mapColour);
        EXPECT_EQ(icon->GetStateColorValue(true).GetStoredColor(), 0xFFFFFFFFu);
        EXPECT_EQ(number->GetStateColorValue(false).GetStoredColor(), 0xFF000000u);
    }
    // The personal waypoint's icon is the one the map highlights.
    EXPECT_EQ(squads->GetPersonalWaypointIcon(), squads->GetWaypointSlot(4)->GetIcon());
    squads->GetWaypointSlot(0)->GetIcon()->SetSelected(true);
    squads->UnmarkWaypointIcons();
    EXPECT_FALSE(squads->GetWaypointSlot(0)->GetIcon()->IsSelected());
}

TEST_F(MapWaypointsHarnessTest, EffectsShowInTheCurrentZoneAndAreRenewedOnlyWhenChangedOrForced)
{
    // A help waypoint in another zone keeps its record and map items but has no effect there.
    squads->SetLocalWaypoint(6, {50.0f, 60.0f, 0.0f}, kZone + 5);
    squads->SetLocalWaypoint(4, {10.0f, 20.0f, 0.0f}, kZone);
    // Zone 3 is current and the help waypoint lies in zone 8, so this creates the personal effect
    // alone.
    squads->Update(0.0f);
    const InternedName help("HelpWaypoint2");
    const InternedName personal("PersonalWaypoint");
    EXPECT_FALSE(effects.HasWaypoint(help));
    EXPECT_EQ(squads->GetWaypointSlot(6)->GetIcon()->GetParent(), WaypointLayer(kZone + 5));
    // The address is kept to compare after the next update: the same pointer means the effect was
    // not built anew.
    const Waypoint* first = effects.Find(personal);
    ASSERT_NE(first, nullptr);

    squads->Update(0.0f);
    EXPECT_EQ(effects.Find(personal), first) << "unchanged: the effect is left";
    // Only the manager's zone moves, to 8. The two effects swap although neither record changed.
    host->zone = kZone + 5;
    squads->Update(0.0f);
    EXPECT_TRUE(effects.HasWaypoint(help));
    EXPECT_FALSE(effects.HasWaypoint(personal));
    // Going back to zone 3 restores the personal effect, so that the removal below has something
    // to take away.
    host->zone = kZone;
    squads->Update(0.0f);

    // A change, and the forced refresh after the world lost its effects, renew it.
    effects.RemoveAll();
    // The manager is not told that the effects are gone, and its records are unchanged, so an
    // ordinary update would have no reason to rebuild them.
    squads->RefreshWaypointEffects();
    EXPECT_TRUE(effects.HasWaypoint(personal));
    squads->SetLocalWaypoint(4, {11.0f, 20.0f, 0.0f}, kZone);
    squads->Update(0.0f);
    EXPECT_EQ(effects.Find(personal)->position.x, 11.0f);

    // Without the HUD's map the items leave the map; the records stay.
    host->hud = nullptr;
    squads->Update(0.0f);
    EXPECT_EQ(squads->GetWaypointSlot(4)->GetIcon()->GetParent(), nullptr);
    // The label picture comes from the map's templates, so it is null while the HUD is away, even
    // for a filled slot.
    EXPECT_EQ(squads->GetWaypointLabelImage(4), nullptr);
    EXPECT_EQ(At(4), 11.0f);
    // Put back so that the last update works with a map again and the layer can be checked for
    // leftover items.
    host->hud = hud;

    // The connection closing removes every waypoint, and their effects go on the next frame.
    squads->ResetSquad();
    squads->Update(0.0f);
    EXPECT_TRUE(std::isnan(At(4)));
    EXPECT_TRUE(std::isnan(At(6)));
    EXPECT_EQ(effects.Count(), 0u);
    EXPECT_EQ(WaypointLayer()->GetChildCount(), 0);
}

TEST_F(MapWaypointsHarnessTest, TheLocalReadersAnswerZerosForAnEmptySlot)
{
    // The outputs start at 1, so the zeros below prove that a failed read writes them and does not
    // leave them as they were.
    float x = 1.0f, y = 1.0f;
    int32_t zone = 1;
    EXPECT_FALSE(squads->GetPersonalWaypoint(x, y, zone));
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(zone, 0);
    squads->SetWaypoint(11, {5.0f, 6.0f, 7.0f}, kZone, 0, true);
    Vector3d at;
    EXPECT_TRUE(squads->GetLocalWaypoint(11, at, zone));
    EXPECT_EQ(at.z, 7.0f);
    EXPECT_EQ(zone, kZone);
    // The vector and zone still hold slot 11's values here, so a z of 0 shows that they were
    // overwritten, not left over.
    EXPECT_FALSE(squads->GetLocalWaypoint(3, at, zone));
    EXPECT_EQ(at.z, 0.0f);
    squads->RemoveLocalWaypoint(11);
    EXPECT_FALSE(squads->GetLocalWaypoint(11, at, zone));
}

} // namespace
} // namespace hudtest
