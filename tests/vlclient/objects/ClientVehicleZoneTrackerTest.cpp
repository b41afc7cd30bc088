// The zones of objects inside vehicles: which vehicle holds objects (one with a hold), which object it holds
// (within its hull, carried in its bay, origin, ground code, height, not its crew), the zones and opacities
// the evaluation gives, the player's zone carried along, its period, and the events that force a rebuild.
#include "../vehicles/support/VehicleFixture.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientVehicleZoneTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

class FakeZoneWorld : public ClientVehicleZoneTracker::World {
public:
    bool IsInGame() override { return inGame; }
    ClientGameObject* GetControlledObject() override { return controlled; }
    GameObject* GetPlayerAvatar() override { return player; }
    void SetPlayerZone(int32_t zone) override { playerZone = zone; }
    int32_t GetPlayerZone() override { return playerZone; }
    // Ground code 1 everywhere but below x = -100.
    int32_t GetGroundCode(const Vector3d& position) override { return position.x < -100.0f ? 2 : 1; }

    bool inGame = true;
    ClientGameObject* controlled = nullptr;
    GameObject* player = nullptr;
    int32_t playerZone = 7;
};

class ClientVehicleZoneTrackerTest : public testing::Test, public testkit::VehicleFixture {
protected:
    ClientVehicleZoneTrackerTest()
    {
        DefineBuggy().Set("radius", "3");
        // A vehicle with a hold: a pilot's seat (slot 0) and a cargo bay (slot 1).
        definitions.Define("carrier")
            .Set("type", "vehicle")
            .Set("radius", "3")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true")
            .Set("cargomountpoint1_name", "bay");
        // One larger than the farthest any hold reaches.
        definitions.Define("hauler")
            .Set("type", "vehicle")
            .Set("radius", "20")
            .Set("cargomountpoint1_name", "bay");
        definitions.Define("trmdef").Set("type", "avatar");
        Start();
        auto owned = std::make_unique<FakeZoneWorld>();
        world = owned.get();
        tracker = std::make_unique<ClientVehicleZoneTracker>(manager.get(), std::move(owned));
        // The player's soldier, far away, in play.
        player = Create("trmdef");
        player->mFlags |= GameObject::kFlagStateReceived;
        player->SetPosition({500.0f, 500.0f, 0.0f});
        player->mClientObject->SetClientFlags(ClientGameObject::kFlagPlayer, true);
        world->controlled = player->mClientObject;
        world->player = player;
    }
    ~ClientVehicleZoneTrackerTest() override { tracker.reset(); }

    // A vehicle of the class at the point, in play: by default one that can hold objects.
    GameObject* Vehicle(const Vector3d& at, const char* className = "carrier")
    {
        GameObject* vehicle = Create(className);
        vehicle->mFlags |= GameObject::kFlagStateReceived;
        vehicle->SetPosition(at);
        return vehicle;
    }
    // Another soldier at the point.
    GameObject* Box(const Vector3d& at)
    {
        GameObject* box = Create("trmdef");
        box->SetPosition(at);
        return box;
    }

    FakeZoneWorld* world = nullptr;
    std::unique_ptr<ClientVehicleZoneTracker> tracker;
    GameObject* player = nullptr;
};

TEST_F(ClientVehicleZoneTrackerTest, AnObjectIsInsideACarriersHullOnItsGroundBelowItsTop)
{
    GameObject* vehicle = Vehicle({10.0f, 10.0f, 0.0f});
    GameObject* hauler = Vehicle({100.0f, 10.0f, 0.0f}, "hauler");
    tracker->Update(0.0f);
    ASSERT_EQ(tracker->GetCandidateCount(), 2u);
    const struct {
        const char* what;
        Vector3d at;
        GameObject* inside;
    } cases[] = {
        {"at the hull's edge (radius 3)", {13.0f, 10.0f, 0.0f}, vehicle},
        {"just outside the hull", {13.01f, 10.0f, 0.0f}, nullptr},
        {"standing beside it", {16.0f, 10.0f, 0.0f}, nullptr},
        {"below the top (z + radius 3)", {10.0f, 10.0f, 2.9f}, vehicle},
        {"at the top", {10.0f, 10.0f, 3.0f}, nullptr},
        {"12 units into a larger hull", {112.0f, 10.0f, 0.0f}, hauler},
        {"beyond 12 units in it", {112.01f, 10.0f, 0.0f}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* box = Box(c.at);
        EXPECT_EQ(tracker->FindContainer(box), c.inside);
    }
    // Another ground (a building's floor under the vehicle's terrain) never relates the two.
    GameObject* across = Vehicle({-102.0f, 0.0f, 0.0f});
    tracker->Update(0.5f);
    EXPECT_EQ(tracker->FindContainer(Box({-99.5f, 0.0f, 0.0f})), nullptr);
    EXPECT_EQ(tracker->FindContainer(Box({-101.0f, 0.0f, 0.0f})), across);
}

TEST_F(ClientVehicleZoneTrackerTest, EachObjectIsPlacedInTheNearestVehicleWithinReachWhereverVehiclesStand)
{
    // Large carriers scattered on both sides of the axes, and soldiers among them: the evaluation places each
    // soldier in the nearest carrier within 12 units, as a look at every carrier finds it.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> across(-60.0f, 60.0f);
    std::vector<GameObject*> vehicles;
    for (int i = 0; i < 40; ++i)
        vehicles.push_back(Vehicle({across(random), across(random), 0.0f}, "hauler"));
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 300; ++i)
        boxes.push_back(Box({across(random), across(random), 0.5f}));
    tracker->Update(0.0f);
    ASSERT_EQ(tracker->GetCandidateCount(), vehicles.size());
    int inside = 0;
    for (GameObject* box : boxes) {
        GameObject* nearest = nullptr;
        float best = ClientVehicleZoneTracker::kReachSquared;
        for (GameObject* vehicle : vehicles) {
            const Vector3d d = box->mPosition - vehicle->mPosition;
            if (Dot(d, d) <= best && (nearest == nullptr || Dot(d, d) < best)) {
                best = Dot(d, d);
                nearest = vehicle;
            }
        }
        inside += nearest != nullptr ? 1 : 0;
        EXPECT_EQ(box->mClientObject->GetZone(), nearest != nullptr ? nearest->GetGuid() : 0)
            << box->mPosition.x << ", " << box->mPosition.y;
    }
    EXPECT_GT(inside, 100) << "most soldiers stand near a vehicle";

    // A vehicle that drove on after the evaluation holds a soldier whose state arrives beside it before the
    // next one.
    vehicles[0]->SetPosition({200.0f, 200.0f, 0.0f});
    EXPECT_EQ(tracker->FindContainer(Box({203.0f, 200.0f, 0.0f})), vehicles[0]);
}

TEST_F(ClientVehicleZoneTrackerTest, AnObjectAtTheOriginIsNeverInside)
{
    Vehicle({0.0f, 0.0f, 0.0f});
    tracker->Update(0.0f);
    EXPECT_EQ(tracker->FindContainer(Box({0.0f, 0.0f, 0.0f})), nullptr);
    EXPECT_NE(tracker->FindContainer(Box({0.0f, 0.0f, -1.0f})), nullptr);
}

TEST_F(ClientVehicleZoneTrackerTest, TheEvaluationGivesZonesAndOpacitiesAndReleasesWhatLeft)
{
    GameObject* vehicle = Vehicle({10.0f, 10.0f, 0.0f});
    GameObject* box = Box({12.0f, 10.0f, 0.0f});
    // Out of play first: the next evaluation applies the opacities again.
    world->inGame = false;
    tracker->Update(0.0f);
    world->inGame = true;
    tracker->Update(0.0f);
    ClientGameObject* client = box->mClientObject;
    EXPECT_TRUE(tracker->IsRegistered(client));
    EXPECT_EQ(client->GetZone(), vehicle->GetGuid());
    EXPECT_FLOAT_EQ(client->GetOpacityScale(), 0.0f) << "the player is outside";
    EXPECT_FALSE(tracker->IsRegistered(vehicle->mClientObject)) << "a vehicle is not inside itself";
    EXPECT_FLOAT_EQ(vehicle->mClientObject->GetOpacityScale(), 1.0f);

    box->SetPosition({40.0f, 10.0f, 0.0f});
    tracker->Update(0.4f);
    EXPECT_TRUE(tracker->IsRegistered(client)) << "nothing before the half second";
    tracker->Update(0.1f);
    EXPECT_FALSE(tracker->IsRegistered(client));
    EXPECT_EQ(client->GetZone(), 0);
    EXPECT_TRUE((client->GetClientFlags() & ClientGameObject::kFlagRefreshLook) != 0);
}

TEST_F(ClientVehicleZoneTrackerTest, ThePlayerCarriedIntoAVehicleTakesTheControllersZoneAlongAndBackOut)
{
    GameObject* vehicle = Vehicle({10.0f, 10.0f, 0.0f});
    GameObject* other = Box({12.0f, 12.0f, 0.0f});
    player->SetPosition({11.0f, 10.0f, 0.0f});
    tracker->Update(0.0f);
    EXPECT_EQ(world->playerZone, vehicle->GetGuid());
    EXPECT_EQ(other->mClientObject->GetZone(), vehicle->GetGuid()) << "another soldier inside moves nothing";

    player->SetPosition({40.0f, 10.0f, 0.0f});
    tracker->Update(0.5f);
    EXPECT_EQ(world->playerZone, 0);
    EXPECT_EQ(player->mClientObject->GetZone(), 0);
}

TEST_F(ClientVehicleZoneTrackerTest, OnlyAVehicleWithAHoldHoldsAndTheVehicleCarryingThePlayerMovesHisZone)
{
    // A buggy has no hold: a soldier beside it stays outside, and so does its rider.
    GameObject* buggy = Vehicle({10.0f, 10.0f, 0.0f}, "buggy");
    GameObject* beside = Box({10.0f, 12.0f, 0.0f});
    player->SetPosition({10.0f, 10.0f, 0.5f});
    ASSERT_TRUE(buggy->AddChild(player, 0));
    world->playerZone = 0;
    tracker->Update(0.0f);
    EXPECT_EQ(tracker->GetCandidateCount(), 0u);
    EXPECT_FALSE(tracker->IsRegistered(beside->mClientObject));
    EXPECT_EQ(world->playerZone, 0);

    // A carrier parked beside them, well within 12 units, holds none of them.
    GameObject* carrier = Vehicle({14.0f, 10.0f, 0.0f});
    tracker->Update(0.5f);
    EXPECT_EQ(tracker->GetCandidateCount(), 1u);
    EXPECT_EQ(buggy->mClientObject->GetZone(), 0);
    EXPECT_EQ(world->playerZone, 0);
    EXPECT_EQ(beside->mClientObject->GetZone(), 0);

    // Stowed in its bay, the buggy is in the hold, and its rider, the player, with it: the controller's zone
    // goes with him. The soldier beside is still outside.
    ASSERT_TRUE(carrier->AddChild(buggy, 1));
    tracker->Update(0.5f);
    EXPECT_EQ(buggy->mClientObject->GetZone(), carrier->GetGuid());
    EXPECT_EQ(player->mClientObject->GetZone(), carrier->GetGuid());
    EXPECT_EQ(world->playerZone, carrier->GetGuid());
    EXPECT_EQ(beside->mClientObject->GetZone(), 0);

    // Let go and driven off, they are outside again.
    carrier->RemoveChild(buggy);
    buggy->SetPosition({60.0f, 10.0f, 0.0f});
    player->SetPosition({60.0f, 10.0f, 0.5f});
    tracker->Update(0.5f);
    EXPECT_EQ(buggy->mClientObject->GetZone(), 0);
    EXPECT_EQ(world->playerZone, 0);
    EXPECT_EQ(player->mClientObject->GetZone(), 0);
}

TEST_F(ClientVehicleZoneTrackerTest, ThePlayerWhoTakesTheCarriersSeatIsOutOfItsHoldAndTheHoldSeesTheCarrier)
{
    GameObject* carrier = Vehicle({10.0f, 10.0f, 0.0f});
    player->SetPosition({11.0f, 10.0f, 0.0f});
    world->playerZone = 0;
    tracker->Update(0.0f);
    ASSERT_EQ(world->playerZone, carrier->GetGuid());
    // From the hold the carrier stays in view, while the world outside fades.
    GameObject* outside = Box({40.0f, 10.0f, 0.0f});
    host.currentZone = world->playerZone;
    carrier->mClientObject->SetOpacityScale(1.0f);
    carrier->mClientObject->UpdateZoneFade(0.5f);
    outside->mClientObject->UpdateZoneFade(0.5f);
    EXPECT_FLOAT_EQ(carrier->mClientObject->GetOpacityScale(), 1.0f);
    EXPECT_LT(outside->mClientObject->GetOpacityScale(), 0.5f);

    // In the pilot's seat he is its crew, where the carrier is: outside its hold.
    ASSERT_TRUE(carrier->AddChild(player, 0));
    tracker->Update(0.5f);
    EXPECT_FALSE(tracker->IsRegistered(player->mClientObject));
    EXPECT_EQ(player->mClientObject->GetZone(), 0);
    EXPECT_EQ(world->playerZone, 0);
}

TEST_F(ClientVehicleZoneTrackerTest, TheControlledObjectsFlagShortensThePeriodAndNoPlayNeedsAFullRebuild)
{
    Vehicle({10.0f, 10.0f, 0.0f});
    GameObject* box = Box({40.0f, 10.0f, 0.0f});
    tracker->Update(0.0f);
    box->SetPosition({12.0f, 10.0f, 0.0f});
    world->controlled->SetClientFlags(ClientGameObject::kFlagDarkLight, true);
    tracker->Update(0.1f);
    EXPECT_FALSE(tracker->IsRegistered(box->mClientObject));
    tracker->Update(0.15f);
    EXPECT_TRUE(tracker->IsRegistered(box->mClientObject));

    world->inGame = false;
    tracker->Update(0.0f);
    EXPECT_EQ(tracker->GetFlags() &
                  (ClientVehicleZoneTracker::kRebuild | ClientVehicleZoneTracker::kReapplyOpacity),
              ClientVehicleZoneTracker::kRebuild | ClientVehicleZoneTracker::kReapplyOpacity);
}

TEST_F(ClientVehicleZoneTrackerTest, ADeletedVehicleForcesARebuildAndResetStartsOver)
{
    GameObject* vehicle = Vehicle({10.0f, 10.0f, 0.0f});
    GameObject* box = Box({12.0f, 10.0f, 0.0f});
    tracker->Update(0.0f);
    ASSERT_TRUE(tracker->IsRegistered(box->mClientObject));
    EXPECT_EQ(tracker->GetFlags() & ClientVehicleZoneTracker::kRebuild, 0);

    manager->RemoveObject(vehicle, true);
    manager->Update(0.1f);
    EXPECT_NE(tracker->GetFlags() & ClientVehicleZoneTracker::kRebuild, 0);
    EXPECT_EQ(tracker->GetCandidateCount(), 0u);
    tracker->Update(0.0f);
    EXPECT_FALSE(tracker->IsRegistered(box->mClientObject)) << "the rebuild runs at once";

    Vehicle({12.0f, 12.0f, 0.0f});
    tracker->Update(0.5f);
    ASSERT_TRUE(tracker->IsRegistered(box->mClientObject));
    world->playerZone = 9;
    tracker->Reset();
    EXPECT_EQ(world->playerZone, 0);
    EXPECT_FALSE(tracker->IsRegistered(box->mClientObject));
    EXPECT_NE(tracker->GetFlags() & ClientVehicleZoneTracker::kRebuild, 0);
    tracker->Update(0.0f);
    EXPECT_TRUE(tracker->IsRegistered(box->mClientObject));
}

TEST_F(ClientVehicleZoneTrackerTest, ATrackerThatGoesBeforeTheObjectsItWatchesHearsNothingOfThemAfter)
{
    GameObject* vehicle = Vehicle({10.0f, 10.0f, 0.0f});
    GameObject* box = Box({12.0f, 10.0f, 0.0f});
    tracker->Update(0.0f);
    ASSERT_TRUE(tracker->IsRegistered(box->mClientObject));
    // A manager made since is the process's current one: the tracker's own manager is not.
    ClientGameObjectManager other;
    ASSERT_NE(GameObjectManager::Instance(), manager.get());
    const GameObjectObserver* gone = tracker.get();
    tracker.reset();

    for (GameObject* object : {vehicle, box, player})
        for (const auto& [eventId, list] : object->mObservers.Lists())
            for (const ObserverRegistration& registration : list)
                EXPECT_NE(registration.observer, gone) << "event " << eventId;
    // A state's arrival and the deletions go to every manager-wide observer: none reaches the freed tracker.
    const uint16_t boxGuid = box->GetGuid();
    box->RaiseEvent(kEventStateReceivedChanged);
    manager->RemoveObject(box, true);
    manager->RemoveObject(vehicle, true);
    manager->Update(0.1f);
    EXPECT_EQ(manager->GetObject(boxGuid), nullptr);
}

} // namespace
