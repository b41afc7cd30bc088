// The viewer the world is drawn from: position, angles, projection and viewport, and the engine's camera
// jolt.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class WorldEngine;
class WorldHost;

class CameraView {
public:
    // The engine gives the screen size and takes the camera; the host gives the "max_yon" option. Either may
    // be null.
    CameraView(WorldEngine* engine, WorldHost* host);

    // lookAt := position + 100 times the view direction of the angles.
    void UpdateLookAt();
    // Takes the engine's current camera jolt when enabled; otherwise there is none.
    void UpdateJolt(float dt, bool enabled);
    // Projection (far plane lowered to "max_yon"), viewport and camera, to the engine.
    void Apply();

    // The unit view direction of the angles.
    Vector3d ViewDirection() const;
    // The camera the last Apply handed over.
    const Vector3d& AppliedEye() const { return m_eye; }
    const Vector3d& AppliedTarget() const { return m_target; }

    Vector3d position{1292.0f, 1628.0f, 116.0f};
    Vector3d lookAt;
    int32_t angles[3] = {0, 0, 0}; // 0 roll, 1 pitch, 2 heading; 16384 per turn
    bool jolted = false;
    Vector3d joltOffset;
    int32_t joltAngles[3] = {0, 0, 0};
    float nearPlane = 0.1f;
    float farPlane = 1024.0f;
    float fieldOfView = 1.1219975f;
    float aspect = 0.75f;
    float aspect2 = 0.75f;
    int32_t viewport[4] = {0, 0, 0, 0};

private:
    void FitScreen();

    WorldEngine* m_engine;
    WorldHost* m_host;
    Vector3d m_eye;
    Vector3d m_target;
};
