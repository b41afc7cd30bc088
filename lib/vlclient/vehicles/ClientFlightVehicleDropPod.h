// The drop pod's record: its launch, fall, camera and sound state, kept by the flight vehicle of the drop pod.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"

#include <cstdint>

struct ClientFlightVehicle::DropPodRecord {
    enum Flag : uint32_t {
        kCatchUpUnplanned = 0x1,
        kArmed = 0x2,
        kLanded = 0x10,
        // The retro thrusters stop: the tail-off sound is wanted.
        kRetroStop = 0x20,
        kReentryPlayed = 0x40,
        kLandingPlayed = 0x80,
        kTailOffPlaying = 0x100,
        // The local flight step runs the pod.
        kDrivenHere = 0x200,
        kPlacementPending = 0x400,
    };
    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    void Set(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    uint32_t flags = kCatchUpUnplanned;
    // 0..1: how far the follow camera has closed in on the pod once the retro fires.
    float cameraCloseIn = 0.0f;
    // The camera wobble's phases (angle units, 14 bits).
    int32_t pitchPhase = 0;
    int32_t yawPhase = 0;
    float lastFrameSeconds = 0.0f;
    float catchUpTimer = 0.0f;
    Vector3d catchUpVelocity;
    // Unit length, or zero.
    Vector3d fallDirection;
    // The third is the heading, which the fall turns.
    EulerAngles16 launchAngles;
    Vector3d launchPosition;
    Vector3d cameraPoint;
    EulerAngles16 cameraAngles;
    float autoDismountTimer = 0.0f;
    uint32_t retroLoopVoice = 0;
    uint32_t tailOffVoice = 0;
    // Game clock milliseconds; 0 is not set.
    uint32_t retroLoopStartMs = 0;
    uint32_t landingSoundMs = 0;
    // 0..27: the camera's descent toward a pod that waits for its map.
    int32_t cameraStep = 0;
    // The falling pod's own heading, from the launch heading on.
    int32_t spinYaw = 0;
};
