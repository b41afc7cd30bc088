// What the audio service needs of the engine, the client options and the rotation helpers, behind one
// interface so that it can run against fakes.
#pragma once

#include <cstdint>

// A world position or velocity (z up).
struct AudioVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Rotation angles of the camera, 16,384 units a turn.
struct AudioAngles {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

class AudioHost {
public:
    virtual ~AudioHost() = default;
    // The engine clock in seconds (Engine3d::GetEngineTime).
    virtual double GetEngineTime() = 0;
    // The ground region code at a world position (Engine3d::GetGroundCode).
    virtual int32_t GetGroundCode(const AudioVector& position) = 0;
    // The client options' sound-disabled flag, set by "disableaudio" and cleared by "enableaudio".
    virtual bool IsSoundDisabled() = 0;
    // Rows 0, 1 and 2 of the rotation matrix of the angles (Matrix::FromAngles16).
    virtual void RotationFromAngles16(const AudioAngles& angles, float rows[3][3]) = 0;
};
