// What the client avatar reaches beyond the client objects' host: the game's scheduler, the view options,
// the camera and the first-person view, and the HUD's capacitor gauge and arrival notice.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"

#include <cstdint>

class EventScheduler;

// Avatars ask Get() for it on every use. The program's host reads the game controller, the UI controller
// and the client options; tests install their own for their lifetime.
class ClientAvatarHost {
public:
    virtual ~ClientAvatarHost() = default;

    // The installed host, else the program's.
    static ClientAvatarHost& Get();
    // Replaces the program's host until Install(nullptr).
    static void Install(ClientAvatarHost* host);

    // The game controller's timed-event scheduler; null without a game controller.
    virtual EventScheduler* GetScheduler() = 0;
    // The game options' view bob.
    virtual bool IsViewBobEnabled() = 0;
    // The camera: whether the view is a third-person one, and the camera's place (false without a camera).
    virtual bool IsThirdPersonView() = 0;
    virtual bool GetCamera(Vector3d& position, EulerAngles16& angles) = 0;
    // The camera manager's mode (1 first person, 4 chase, 6 chase in a gunner seat, ...); -1 without one.
    virtual int32_t GetCameraMode() { return -1; }
    // The first-person view's eye offset, added to the player's head.
    virtual Vector3d GetFirstPersonEyeOffset() = 0;
    // The HUD's capacitor gauge shows the value; the HUD hears that the controlled avatar's arrival effect
    // plays.
    virtual void ShowCapacitorGauge(int32_t value) = 0;
    virtual void NotifyArrival() = 0;
    // The full-screen map shown (forced) when it is hidden, with the overhead map in its drop-pod mode.
    virtual void ShowDropPodMap() = 0;
    // The music manager plays the cue (a stinger of the kind).
    virtual void PlayMusicCue(int32_t /*cue*/) {}
    // The game controller's betty byte: while set, the betty key map is searched first.
    virtual bool IsBettySet() = 0;
};
