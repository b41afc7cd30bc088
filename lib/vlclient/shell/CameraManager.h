// Where the 3D view is rendered from: first person at the player's eye, a chase camera behind the player that
// backs off from obstacles, a free-flying camera that can follow the player, and the camera of a dead player.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/shell/ViewState.h"

#include <cstdint>

class GameObject;
class GameObjectServices;

// What the camera asks of the engine and the game. The defaults read the engine (its immediate ray query and
// frame time), the timer, the UI controller's game with the client options, and the vehicle's seats.
class CameraHost {
public:
    virtual ~CameraHost() = default;

    // A ray against terrain and objects; true with the nearest hit point.
    virtual bool TraceRay(const Vector3d& from, const Vector3d& to, Vector3d& hitPoint);
    virtual float GetFrameTime();
    virtual uint32_t GetMilliseconds();
    // The chase camera is forced while the game is offline and the client options ask for it.
    virtual bool IsChaseForced();
    // The player's seat in the vehicle.
    virtual bool IsDriver(GameObject* vehicle, GameObject* player);
    virtual bool IsGunner(GameObject* vehicle, GameObject* player);
};

// Angles are EulerAngles16 (x roll, y pitch with positive looking down, z yaw); the world is z-up.
// Modes: 0 free camera, 1 first person, 2 target view, 3 look-around, 4 chase, 5 chase as driver, 6 chase in
// a gunner seat. The frame operations are virtual so that tests of the UI controller can record them.
class CameraManager : public GameObjectObserver {
public:
    enum Mode : int32_t {
        kFree = 0,
        kFirstPerson = 1,
        kTarget = 2,
        kLookAround = 3,
        kChase = 4,
        kChaseDriver = 5,
        kChaseGunner = 6,
    };
    // The chase camera's defaults: half a turn behind the player, about 15 degrees above, 6.5 units away.
    static constexpr int32_t kChaseYawOffset = 8192;
    static constexpr int32_t kChasePitch = 682;
    static constexpr float kChaseDistance = 6.5f;
    static constexpr float kMinChaseDistance = 0.4f;
    // How fast the chase camera backs out again after an obstacle pulled it in, in units per second.
    static constexpr float kChaseRecoverySpeed = 5.0f;

    // Without object services nothing is observed; without a host the engine's defaults are used. Seeds
    // the process-wide random sequence with the timer's milliseconds.
    explicit CameraManager(GameObjectServices* objects = nullptr, CameraHost* host = nullptr);
    ~CameraManager() override;

    // Observes the controlled-object change of every object; applies the forced chase camera.
    virtual void Register();
    // Returns the old mode; the old mode becomes the previous one.
    virtual int32_t SetMode(int32_t mode);
    virtual int32_t GetMode() { return m_mode; }
    int32_t GetPreviousMode() const { return m_previousMode; }
    int32_t GetThirdPersonMode() const { return m_thirdPersonMode; }
    // Mode other than first person: the camera is detached from the player's eye (chase and target views
    // included).
    virtual bool IsFreeCamera() { return m_mode != kFirstPerson; }
    // Between first person and the third-person mode.
    void ToggleThirdPerson();
    // A camera key (a character, or 0x147..0x151 for the navigation keys); 0 when the camera used it.
    virtual int32_t HandleKey(int32_t key);
    // Mouse motion turns the chase, free or look-around camera by 4 units per count.
    void HandleMouse(int32_t dx, int32_t dy);
    // The player's eye for this frame. Outside the free camera a set flag asks for the target view and a
    // clear flag leaves it for first person.
    virtual void SetTarget(const Vector3d& eye, const EulerAngles16& angles, bool flag);
    // One step of the camera of a dead player; true once a step moved nothing.
    virtual bool UpdateDeathCamera(float seconds, const Vector3d& eye, const EulerAngles16& angles);
    void SetSettled(bool settled);
    bool IsSettled() const { return m_settled; }
    // The camera of the current mode; true when it is detached from the player's eye.
    virtual bool GetCamera(Vector3d& position, EulerAngles16& angles);
    // The player's position as the UI controller keeps it beside the target.
    void SetPlayerPosition(const Vector3d& position) { m_playerPosition = position; }
    virtual Vector3d GetPlayerPosition() { return m_playerPosition; }

    // The chase distance: a new minimum raises a shorter distance to it, and the restore puts back the
    // distance and minimum there were before.
    void SetMinChaseDistance(float distance);
    void RestoreChaseDistance();
    float GetChaseDistance() const { return m_chaseDistance; }
    float GetMinChaseDistance() const { return m_minChaseDistance; }
    // The distance the chase camera actually keeps, after obstacles and its recovery.
    float GetChaseDistanceUsed() const { return m_chaseDistanceUsed; }
    int32_t GetChaseYawOffset() const { return m_chaseYawOffset; }
    int32_t GetChasePitch() const { return m_chasePitch; }

    // Picks the third-person mode for the player's seat and switches to it unless in first person.
    void ChooseChaseMode(GameObject* player, GameObject* vehicle, GameObject* previousVehicle);
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    ViewState& GetFreeView() { return m_freeView; }
    bool IsFollowing() const { return m_follow; }
    const Vector3d& GetTargetPosition() const { return m_targetPosition; }
    const EulerAngles16& GetTargetAngles() const { return m_targetAngles; }

    // Moves the point by the distance in one of eight directions (0..7, clamped) around its yaw, and turns
    // the angles to look back at where it came from.
    static void OffsetViewpoint(Vector3d& point, EulerAngles16& angles, float direction, float distance);
    // Yaw and pitch (positive looking down) from one point toward another; returns the horizontal distance.
    static float AnglesToward(const Vector3d& from, const Vector3d& to, int32_t& yaw, int32_t& pitch);

private:
    void ChaseCamera(Vector3d& position, EulerAngles16& angles);
    // The player's avatar and the container it sits in.
    void FollowPlayer(GameObject* previous, GameObject* next);
    void ReconsiderContainer();
    void ChangeMode(int32_t mode);
    bool IsKindOf(GameObject* object, int32_t kind) const;
    void Observe(GameObject* object, bool observe);

    GameObjectServices* m_objects;
    CameraHost* m_host;
    int32_t m_mode = kFirstPerson;
    int32_t m_previousMode = kFirstPerson;
    int32_t m_thirdPersonMode = kChaseDriver;
    Vector3d m_targetPosition;
    EulerAngles16 m_targetAngles;
    Vector3d m_playerPosition;
    float m_chaseDistanceUsed = 100.0f;
    ViewState m_freeView;
    bool m_follow = false;
    int32_t m_chaseYawOffset = kChaseYawOffset;
    int32_t m_chasePitch = kChasePitch;
    float m_chaseDistance = kChaseDistance;
    float m_minChaseDistance = kMinChaseDistance;
    float m_rememberedMinimum = kMinChaseDistance;
    float m_rememberedDistance = -1.0f;
    bool m_settled = false;
    // -1 none chosen; 0..7 around the eye, 8 above it; 9 placed once behind a chase view.
    int32_t m_deathDirection = -1;
    Vector3d m_deathOffsets[9];
    float m_deathSpeedFactor = 1.0f;
    float m_deathClock = 0.0f;
    // The player's avatar whose container changes are followed, and that container.
    GameObject* m_player = nullptr;
};
