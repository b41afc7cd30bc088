// The camera manager: chase geometry and recovery, chase distance limits, the free camera and its fly keys,
// follow mode, the death camera, seat changes through object events, and the angle helpers.
#include "vlclient/shell/CameraManager.h"

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectTypes.h"
#include "utils/SinCosTables.h"
#include "vlclient/frontend/GameObjectServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// A host with a wall that the test moves, a fixed frame time, and seats by object.
class TestHost final : public CameraHost {
public:
    bool TraceRay(const Vector3d& from, const Vector3d& to, Vector3d& hitPoint) override
    {
        ++rays;
        if (wallDistance <= 0.0f)
            return false;
        const Vector3d direction = (to - from).Normalized();
        if ((to - from).Length() <= wallDistance)
            return false;
        hitPoint = from + direction.Scaled(wallDistance);
        return true;
    }
    float GetFrameTime() override { return frameTime; }
    uint32_t GetMilliseconds() override { return 1234; }
    bool IsChaseForced() override { return chaseForced; }
    bool IsDriver(GameObject* vehicle, GameObject*) override { return drivers.count(vehicle) != 0; }
    bool IsGunner(GameObject* vehicle, GameObject*) override { return gunners.count(vehicle) != 0; }

    float wallDistance = 0.0f;
    float frameTime = 0.1f;
    bool chaseForced = false;
    int rays = 0;
    std::set<GameObject*> drivers;
    std::set<GameObject*> gunners;
};

// Kinds by object and the registrations held, by object (null for every object) and event.
class TestObjects final : public GameObjectServices {
public:
    void StartObservingEvent(GameObjectObserver*, int32_t eventId) override { ++held[{nullptr, eventId}]; }
    void StopObservingEvent(GameObjectObserver*, int32_t eventId) override { --held[{nullptr, eventId}]; }
    void StartObservingObject(GameObjectObserver*, GameObject* object, int32_t eventId) override
    {
        ++held[{object, eventId}];
    }
    void StopObservingObject(GameObjectObserver*, GameObject* object, int32_t eventId) override
    {
        --held[{object, eventId}];
    }
    bool IsKindOf(GameObject* object, int32_t type) override
    {
        auto it = kinds.find(object);
        return it != kinds.end() && it->second == type;
    }
    ClientGameObject* GetClientObject(GameObject*) override { return nullptr; }
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }

    int Held(GameObject* object, int32_t eventId) { return held[{object, eventId}]; }

    std::map<GameObject*, int32_t> kinds;
    std::map<std::pair<GameObject*, int32_t>, int> held;
};

class CameraManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildSinCosTables(); }

    GameObject* Make(int32_t kind, uint16_t guid)
    {
        auto& object = m_objects[guid];
        object = std::make_unique<GameObject>(&m_properties, guid);
        objects.kinds[object.get()] = kind;
        return object.get();
    }

    TestHost host;
    TestObjects objects;
    CameraManager camera{&objects, &host};

private:
    GameObjectProperties m_properties;
    std::map<uint16_t, std::unique_ptr<GameObject>> m_objects;
};

constexpr float kDegrees = 360.0f / 16384.0f;

TEST_F(CameraManagerTest, AnglesTowardAndOffsetViewpoint)
{
    int32_t yaw = -1;
    int32_t pitch = -1;
    EXPECT_FLOAT_EQ(CameraManager::AnglesToward({0, 0, 10}, {10, 0, 0}, yaw, pitch), 10.0f);
    EXPECT_EQ(yaw, 0);
    EXPECT_EQ(pitch, 2048); // 45 degrees down
    CameraManager::AnglesToward({0, 0, 0}, {0, -5, 5}, yaw, pitch);
    EXPECT_EQ(yaw, 12288); // a quarter turn clockwise, reduced to one turn
    EXPECT_EQ(pitch, 16384 - 2048);

    // Direction 9.5 is clamped to 7: seven eighths of a turn around a yaw of 0.
    Vector3d point{1, 2, 3};
    EulerAngles16 angles{5, 6, 0};
    CameraManager::OffsetViewpoint(point, angles, 9.5f, 2.0f);
    EXPECT_NEAR(point.x, 1.0f + std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(point.y, 2.0f - std::sqrt(2.0f), 1e-4f);
    EXPECT_FLOAT_EQ(point.z, 3.0f);
    EXPECT_EQ(angles.x, 0);
    EXPECT_EQ(angles.y, 0);
    EXPECT_EQ(angles.z, (7 * 2048 + 8192) % 16384);

    // A negative sum keeps its sign.
    point = {};
    angles = {0, 0, -10000};
    CameraManager::OffsetViewpoint(point, angles, -3.0f, 1.0f);
    EXPECT_EQ(angles.z, -10000 + 8192);
}

TEST_F(CameraManagerTest, ChaseSitsBehindAndAboveAndBacksOutAfterAWall)
{
    camera.SetMode(CameraManager::kChase);
    const Vector3d eye{100, 200, 50};
    camera.SetTarget(eye, {0, 0, 4096}, false); // looking along +y
    Vector3d position;
    EulerAngles16 angles;
    EXPECT_TRUE(camera.GetCamera(position, angles));
    const Vector3d offset = position - eye;
    EXPECT_NEAR(offset.Length(), 6.5f, 1e-4f);
    EXPECT_NEAR(std::asin(offset.z / 6.5f) * 180.0f / 3.14159265f, 682 * kDegrees, 0.01f); // ~15 degrees up
    EXPECT_NEAR(offset.x, 0.0f, 1e-3f);
    EXPECT_LT(offset.y, 0.0f); // behind the player's yaw
    EXPECT_EQ(angles.z, 4096);
    EXPECT_EQ(angles.y, 682); // looking down at the eye

    // A wall 2.5 units away: the hit is pulled back by 0.5 and the camera drops to 2 at once.
    host.wallDistance = 2.5f;
    camera.GetCamera(position, angles);
    EXPECT_NEAR((position - eye).Length(), 2.0f, 1e-4f);
    // The wall goes: 5 units per second, at 0.1 s a frame.
    host.wallDistance = 0.0f;
    const float expected[] = {2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 6.5f, 6.5f};
    for (float distance : expected) {
        camera.GetCamera(position, angles);
        EXPECT_NEAR((position - eye).Length(), distance, 1e-3f);
    }
    // A wall closer than one unit is taken as it is.
    host.wallDistance = 0.8f;
    camera.GetCamera(position, angles);
    EXPECT_NEAR((position - eye).Length(), 0.8f, 1e-4f);
}

TEST_F(CameraManagerTest, ChaseDistanceKeysAndMinimum)
{
    // First person: the keys pass untouched.
    EXPECT_EQ(camera.HandleKey('-'), '-');
    EXPECT_EQ(camera.HandleKey('+'), '+');
    EXPECT_FLOAT_EQ(camera.GetChaseDistance(), 6.5f);

    camera.SetMode(CameraManager::kChase);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(camera.HandleKey('-'), 0);
    EXPECT_FLOAT_EQ(camera.GetChaseDistance(), 0.4f);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(camera.HandleKey('+'), '+'); // passed on, and no upper limit
    EXPECT_NEAR(camera.GetChaseDistance(), 20.4f, 1e-3f);

    while (camera.GetChaseDistance() > 6.55f)
        camera.HandleKey('-');
    camera.SetMinChaseDistance(10.0f);
    EXPECT_FLOAT_EQ(camera.GetChaseDistance(), 10.0f);
    EXPECT_FLOAT_EQ(camera.GetMinChaseDistance(), 10.0f);
    camera.HandleKey('-');
    EXPECT_FLOAT_EQ(camera.GetChaseDistance(), 10.0f);
    camera.RestoreChaseDistance();
    EXPECT_NEAR(camera.GetChaseDistance(), 6.5f, 1e-3f);
    EXPECT_FLOAT_EQ(camera.GetMinChaseDistance(), 0.4f);
}

TEST_F(CameraManagerTest, ModesTargetViewAndToggle)
{
    EXPECT_FALSE(camera.IsFreeCamera());
    Vector3d position;
    EulerAngles16 angles;
    camera.SetTarget({1, 2, 3}, {0, 10, 20}, false);
    EXPECT_FALSE(camera.GetCamera(position, angles));
    EXPECT_FLOAT_EQ(position.y, 2.0f);
    EXPECT_EQ(angles.z, 20);

    camera.SetTarget({1, 2, 3}, {}, true);
    EXPECT_EQ(camera.GetMode(), CameraManager::kTarget);
    EXPECT_EQ(camera.GetPreviousMode(), CameraManager::kFirstPerson);
    EXPECT_TRUE(camera.IsFreeCamera());
    camera.SetTarget({1, 2, 3}, {}, false);
    EXPECT_EQ(camera.GetMode(), CameraManager::kFirstPerson);

    camera.ToggleThirdPerson();
    EXPECT_EQ(camera.GetMode(), CameraManager::kChaseDriver);
    camera.ToggleThirdPerson();
    EXPECT_EQ(camera.GetMode(), CameraManager::kFirstPerson);

    // The free camera keeps its mode whatever the target flag says.
    EXPECT_EQ(camera.SetMode(CameraManager::kFree), CameraManager::kFirstPerson);
    camera.SetTarget({}, {}, true);
    EXPECT_EQ(camera.GetMode(), CameraManager::kFree);
}

TEST_F(CameraManagerTest, FreeCameraFliesComesToTheAvatarAndFollows)
{
    camera.SetMode(CameraManager::kFree);
    camera.SetTarget({50, 60, 10}, {0, 100, 2000}, false);
    EXPECT_EQ(camera.HandleKey('c'), 0);
    Vector3d position;
    EulerAngles16 angles;
    camera.GetCamera(position, angles);
    EXPECT_FLOAT_EQ(position.x, 50.1f);
    EXPECT_EQ(angles.z, 2000);

    // The fly keys: a digit sets the speed, the forward key moves along the view.
    camera.SetTarget({0, 0, 0}, {}, false);
    camera.GetFreeView().angles = {};
    camera.GetFreeView().position = {};
    camera.HandleKey('1');
    EXPECT_EQ(camera.HandleKey('5'), 0);
    EXPECT_FLOAT_EQ(camera.GetFreeView().flySpeed, 2.1f);
    EXPECT_EQ(camera.HandleKey(0x148), 0);
    EXPECT_NEAR(camera.GetFreeView().position.x, 2.1f, 1e-5f);
    EXPECT_EQ(camera.HandleKey('x'), 'x');
    camera.HandleMouse(10, -5);
    EXPECT_EQ(camera.GetFreeView().angles.z, 40);
    EXPECT_EQ(camera.GetFreeView().angles.y, -20);

    // Following: the angles point at the target whatever the view's own angles, and the mouse turns nothing.
    EXPECT_EQ(camera.HandleKey('f'), 'f');
    EXPECT_TRUE(camera.IsFollowing());
    camera.GetFreeView().position = {0, 0, 10};
    camera.GetFreeView().angles = {};
    camera.SetTarget({10, 0, 0}, {}, false);
    camera.HandleMouse(100, 100);
    camera.GetCamera(position, angles);
    EXPECT_EQ(angles.z, 0);
    EXPECT_EQ(angles.y, 2048);
    // '+' flies forward while following ('-' went to the chase distance before).
    EXPECT_EQ(camera.HandleKey('+'), 0);
    EXPECT_NEAR(camera.GetFreeView().position.x, 2.1f, 1e-4f);
    EXPECT_EQ(camera.HandleKey('-'), 0);
    EXPECT_NEAR(camera.GetFreeView().position.x, 2.1f, 1e-4f);
    EXPECT_EQ(camera.HandleKey('f'), 'f');
    EXPECT_FALSE(camera.IsFollowing());
}

TEST_F(CameraManagerTest, MouseTurnsChaseAndLookAround)
{
    camera.SetMode(CameraManager::kChase);
    camera.HandleMouse(3, -2);
    EXPECT_EQ(camera.GetChaseYawOffset(), 8192 + 12);
    EXPECT_EQ(camera.GetChasePitch(), 682 - 8);
    camera.SetMode(CameraManager::kLookAround);
    camera.SetTarget({}, {0, 5, 7}, false);
    camera.HandleMouse(1, 1);
    EXPECT_EQ(camera.GetTargetAngles().z, 11);
    EXPECT_EQ(camera.GetTargetAngles().y, 9);
}

TEST_F(CameraManagerTest, DeathCameraAfterAChaseViewIsPlacedOnce)
{
    camera.SetMode(CameraManager::kChase);
    camera.SetTarget({0, 0, 0}, {}, true); // dead: target view, the chase view remembered
    EXPECT_TRUE(camera.UpdateDeathCamera(0.1f, {}, {}));
    const Vector3d placed = camera.GetTargetPosition();
    EXPECT_NEAR(placed.Length(), 6.5f, 1e-4f);
    EXPECT_LT(placed.x, 0.0f); // half a turn away
    EXPECT_EQ(camera.GetTargetAngles().z, 0);
    EXPECT_EQ(camera.GetTargetAngles().y, 682);
    EXPECT_TRUE(camera.UpdateDeathCamera(0.1f, {}, {}));
    EXPECT_FLOAT_EQ(camera.GetTargetPosition().x, placed.x);
}

TEST_F(CameraManagerTest, DeathCameraMovesAwayUntilSettled)
{
    camera.SetTarget({0, 0, 0}, {0, 0, 0}, false);
    bool settled = false;
    int frames = 0;
    for (; frames < 2000 && !settled; ++frames)
        settled = camera.UpdateDeathCamera(0.05f, {}, {});
    EXPECT_TRUE(settled);
    EXPECT_TRUE(camera.IsSettled());
    // The camera stands about five units off the eye (beside or above it).
    const Vector3d target = camera.GetTargetPosition();
    EXPECT_GE(std::max({std::fabs(target.x), std::fabs(target.y), std::fabs(target.z)}), 3.5f);
    EXPECT_GT(frames, 10);
    // Clearing the flag forgets the direction: a new death chooses again and moves.
    camera.SetSettled(false);
    camera.SetTarget({100, 100, 0}, {}, false);
    EXPECT_FALSE(camera.UpdateDeathCamera(0.05f, {100, 100, 0}, {}));
}

TEST_F(CameraManagerTest, SeatChangesChooseTheChaseMode)
{
    GameObject* soldier = Make(kGameObjectTypeAvatar, 1);
    GameObject* buggy = Make(kGameObjectTypeVehicle, 2);
    GameObject* tank = Make(kGameObjectTypeVehicle, 3);
    GameObject* carrier = Make(kGameObjectTypeVehicle, 4);
    host.drivers.insert(buggy);
    host.gunners.insert(tank);

    camera.Register();
    EXPECT_EQ(objects.Held(nullptr, kEventControlledObjectChanged), 1);
    camera.NotifyObjectChanged(ControlledObjectChangedEvent(soldier, nullptr));
    EXPECT_EQ(objects.Held(soldier, kEventParentChanged), 1);

    // In third person: taking the gunner seat switches to the gunner chase with the chase angles reset.
    camera.SetMode(CameraManager::kChase);
    camera.HandleMouse(50, 50);
    soldier->mParent = tank;
    camera.NotifyObjectChanged(ParentChangeEvent(soldier, kEventParentChanged, nullptr, 0, tank, 1));
    EXPECT_EQ(camera.GetMode(), CameraManager::kChaseGunner);
    EXPECT_EQ(camera.GetChaseYawOffset(), 8192);
    EXPECT_EQ(objects.Held(tank, kEventParentChanged), 1);

    // Moving to the buggy's driver seat; the tank is no longer followed.
    soldier->mParent = buggy;
    camera.NotifyObjectChanged(ParentChangeEvent(soldier, kEventParentChanged, tank, 1, buggy, 0));
    EXPECT_EQ(camera.GetMode(), CameraManager::kChaseDriver);
    EXPECT_EQ(objects.Held(tank, kEventParentChanged), 0);
    EXPECT_EQ(objects.Held(buggy, kEventParentChanged), 1);

    // The buggy is loaded into a carrier: plain chase.
    buggy->mParent = carrier;
    camera.NotifyObjectChanged(ParentChangeEvent(buggy, kEventParentChanged, nullptr, 0, carrier, 0));
    EXPECT_EQ(camera.GetThirdPersonMode(), CameraManager::kChase);

    // Leaving the vehicle: the driver chase; in first person the mode stays.
    buggy->mParent = nullptr;
    soldier->mParent = nullptr;
    camera.SetMode(CameraManager::kFirstPerson);
    camera.NotifyObjectChanged(ParentChangeEvent(soldier, kEventParentChanged, buggy, 0, nullptr, 0));
    EXPECT_EQ(camera.GetThirdPersonMode(), CameraManager::kChaseDriver);
    EXPECT_EQ(camera.GetMode(), CameraManager::kFirstPerson);
    EXPECT_EQ(objects.Held(buggy, kEventParentChanged), 0);

    // The forced chase wins over the seat; a new controlled object that is no avatar ends the following.
    host.chaseForced = true;
    camera.ChooseChaseMode(soldier, buggy, nullptr);
    EXPECT_EQ(camera.GetThirdPersonMode(), CameraManager::kChase);
    camera.NotifyObjectChanged(ControlledObjectChangedEvent(tank, soldier));
    EXPECT_EQ(objects.Held(soldier, kEventParentChanged), 0);
}

TEST(ViewStateFlyKeys, SpeedStepsAndMoves)
{
    BuildSinCosTables();
    ViewState view;
    view.HandleKey('1'); // whatever digit came last, start from a known one
    EXPECT_EQ(view.HandleKey('5'), 0);
    EXPECT_FLOAT_EQ(view.flySpeed, 2.1f);
    EXPECT_EQ(view.HandleKey('5'), 0);
    EXPECT_FLOAT_EQ(view.flySpeed, 2.1f);
    view.HandleKey('9');
    EXPECT_FLOAT_EQ(view.flySpeed, 3.7f);
    view.HandleKey('9');
    EXPECT_NEAR(view.flySpeed, 11.1f, 1e-4f);

    view.HandleKey('2'); // 0.9
    view.angles = {0, 0, 4096};
    view.HandleKey('a'); // a side step to the left of +y is -x
    EXPECT_NEAR(view.position.x, -0.9f, 1e-5f);
    view.HandleKey(ViewState::kKeyPageDown);
    EXPECT_NEAR(view.position.z, 0.9f, 1e-5f);
    view.HandleKey(ViewState::kKeyLeft);
    EXPECT_EQ(view.angles.z, 4136);
    view.HandleKey('-');
    EXPECT_EQ(view.angles.y, -40);
    EXPECT_EQ(view.HandleKey('p'), 'p');
}

} // namespace
