// A vehicle's engine as up to three looping 3D sounds whose volume and pitch follow its engine value.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/EngineSoundCurve.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>

class ClientVehicleProperties;

// Idle, low and high revolutions, each with a volume and a pitch curve over the engine value 0..1 (taken by
// its magnitude). The sounds exist only while the listener is within the set's maximum distance; they start
// lazily and stop when the vehicle leaves that distance, when their volume falls to 0, or with the set.
class EngineSoundSet {
public:
    enum Layer : size_t { kIdle, kLowRevs, kHighRevs, kLayerCount };
    enum Flag : uint32_t {
        kIdleNamed = 0x1,
        kLowNamed = 0x2,
        kHighNamed = 0x4,
        kInRange = 0x8,
    };

    // The definition's names, distances and curves; without one (null) no sound is named.
    explicit EngineSoundSet(const ClientVehicleProperties* definition);
    // Stops the three sounds.
    ~EngineSoundSet();
    EngineSoundSet(const EngineSoundSet&) = delete;
    EngineSoundSet& operator=(const EngineSoundSet&) = delete;

    // The vehicle's position and its engine value (the current throttle) this frame.
    void Update(const Vector3d& position, float engineValue);

    uint32_t GetFlags() const { return m_flags; }
    // The play id of the layer's sound, 0 while none plays.
    uint32_t GetPlayId(Layer layer) const { return m_playIds[layer]; }
    // The layer's volume and pitch at the engine value.
    float Volume(Layer layer, float engineValue) const;
    float Pitch(Layer layer, float engineValue) const;

private:
    void StopAll();

    uint32_t m_flags = 0;
    std::array<InternedName, kLayerCount> m_names{InternedName("null"), InternedName("null"), InternedName("null")};
    std::array<uint32_t, kLayerCount> m_playIds{};
    float m_minDistance = 1.0f;
    float m_maxDistance = 1.0f;
    // Volume and pitch of each layer in turn.
    std::array<EngineSoundCurve, kLayerCount * 2> m_curves{};
};
