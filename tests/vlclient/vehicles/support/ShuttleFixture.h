// The orbital shuttle and its pad made as the game makes them, offline: the vehicle fixture's manager,
// engine and scheduler, a pad class with its four animations and a shuttle class with a passenger seat, and a
// recording pad host for the world clock and the shuttle-facilities flag.
#pragma once

#include "game_objects/model/GameObject.h"
#include "utils/SinCosTables.h"
#include "vlclient/vehicles/ClientFlightVehicle.h"
#include "vlclient/vehicles/ClientOrbitalShuttlePad.h"

#include "VehicleFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class RecordingShuttlePadHost final : public ShuttlePadHost {
public:
    RecordingShuttlePadHost() { ShuttlePadHost::Install(this); }
    ~RecordingShuttlePadHost() override { ShuttlePadHost::Install(nullptr); }
    void SetClockDigits(int32_t minutes, int32_t seconds) override { clock.push_back(minutes * 100 + seconds); }
    void MarkShuttleFacilities() override { ++facilitiesMarked; }
    std::vector<int32_t> clock;
    int facilitiesMarked = 0;
};

class ShuttleFixture : public VehicleFixture {
public:
    ShuttleFixture()
    {
        // Index 0 to 3: the pad's raise, close, open and lower; the shuttle's lift-off and landing are 0 and 1.
        engine.animationDurations = {{0, 10.0f}, {1, 10.0f}, {2, 4.0f}, {3, 5.0f}};
        definitions.Define("trooper").Set("type", "avatar");
        BuildSinCosTables(); // the pad turns its lights' places through the application's tables
    }
    // The pad class with its four animations.
    DefinitionsFixture& DefinePad()
    {
        return definitions.Define("shuttle_pad")
            .Set("type", "orbital_shuttle_pad")
            .Set("animattachbonename", "dock")
            .Set("animname_raise", "raise")
            .Set("animname_closedoors", "close")
            .Set("animname_opendoors", "open")
            .Set("animname_lower", "lower");
    }
    DefinitionsFixture& DefineShuttle()
    {
        return definitions.Define("orbital_shuttle")
            .Set("type", "flightvehicle")
            .Set("animattachbonename", "hook")
            .Set("dock_duration", "10")
            .Set("mountpoint1_name", "pilot")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "passenger");
    }
    // The pad placed with the hangar's mesh state, as the map loader makes it.
    ClientOrbitalShuttlePad* MakePad(const Vector3d& at = {}, const EulerAngles16& turn = {})
    {
        GameObject* generic =
            manager->CreateGameObject(InternedName("shuttle_pad"), ++m_guid, reinterpret_cast<uintptr_t>(Handle("hangar")));
        if (generic == nullptr)
            return nullptr;
        generic->SetPosition(at);
        generic->SetOrientation(turn);
        return dynamic_cast<ClientOrbitalShuttlePad*>(generic->mClientObject);
    }
    ClientFlightVehicle* MakeShuttle()
    {
        GameObject* generic = manager->CreateGameObject(InternedName("orbital_shuttle"), ++m_guid, 0);
        return generic != nullptr ? dynamic_cast<ClientFlightVehicle*>(generic->mClientObject) : nullptr;
    }
    EngineHandle* Handle(const std::string& name) { return engine.Handle(name); }
    // The game's frames of the step: each object of the frame list updated, then the scheduler at the new
    // time.
    void Play(float seconds, float step = 0.1f)
    {
        const auto stepMs = static_cast<uint32_t>(step * 1000.0f + 0.5f);
        for (int i = 0; i < static_cast<int>(seconds / step + 0.5f); ++i) {
            m_nowMs += stepMs;
            for (ClientGameObject* object : updated)
                object->Update(step);
            scheduler.RunUntil(m_nowMs);
        }
    }
    uint32_t Now() const { return m_nowMs; }

    std::vector<ClientGameObject*> updated;
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : journal)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    RecordingShuttlePadHost padHost;

private:
    // Above the vehicle fixture's own guids.
    uint16_t m_guid = 500;
    uint32_t m_nowMs = 0;
};

} // namespace testkit
