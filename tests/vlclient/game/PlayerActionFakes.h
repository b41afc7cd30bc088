// The player-action seams of the game controller as the tests drive them: client avatar operations written
// into the journal with an action record per object, and a mission script's permission list.
#pragma once

#include "GameControllerFixture.h"
#include "game_objects/definitions/ApplicatorProperties.h"
#include "game_objects/model/Tools.h"
#include "vlclient/game/ClientAvatarActions.h"
#include "vlclient/game/MissionPermissions.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace gametest {

inline std::string GuidOf(ClientGameObject* object)
{
    return object != nullptr ? std::to_string(object->GetGuid()) : "none";
}

// An applicator of its own definition with a recording client object, outside the manager (the tests'
// manager makes no tools).
struct HeldApplicator {
    // The members are built in the order they are declared: the tool takes the address of the
    // properties and the client that of the tool, so that order must stay.
    HeldApplicator(Journal& journal, uint16_t guid) : tool(&properties, guid), client(&tool, journal)
    {
        // The tool now points back into this same object, so a holder has to stay where it was
        // built; a copied or moved one would carry addresses of the old members.
        tool.mClientObject = &client;
    }
    ApplicatorProperties properties;
    Applicator tool;
    RecordingClient client;
};

class RecordingAvatarActions final : public ClientAvatarActions {
public:
    explicit RecordingAvatarActions(Journal& journal) : m_journal(journal) {}

    void StartHack(ClientGameObject& avatar, ClientGameObject& target) override
    {
        Note("StartHack " + GuidOf(&avatar) + " " + GuidOf(&target));
    }
    void OnActionStart(ClientGameObject& target) override { Note("OnActionStart " + GuidOf(&target)); }
    void OnActionEnd(ClientGameObject& target) override { Note("OnActionEnd " + GuidOf(&target)); }
    void PlayBurstEffect(ClientGameObject& object) override { Note("PlayBurstEffect " + GuidOf(&object)); }
    void ActivatePad(ClientGameObject& pad) override { Note("ActivatePad " + GuidOf(&pad)); }
    // Cargo is accepted unless the carrier's guid was listed as refusing. The zone and the cargo
    // play no part, and the question leaves no journal line.
    bool AcceptsCargo(ClientGameObject& carrier, const CargoMountZone&, GameObject&) override
    {
        return refusingCarriers.count(carrier.GetGuid()) == 0;
    }

    std::set<uint16_t> refusingCarriers;

private:
    void Note(const std::string& what) { m_journal.push_back("avatar " + what); }
    Journal& m_journal;
};

// Denies by default: a key and value pass if that exact pair was put in the set, so permitting a
// key with 3 says nothing about the same key with 4.
class FakeMissionPermissions final : public MissionPermissions {
public:
    bool IsPermitted(std::string_view key, int32_t value) override
    {
        return permitted.count({std::string(key), value}) != 0;
    }
    int32_t GetExpectedPrompt() override { return expectedPrompt; }
    int32_t GetExpectedType() override { return expectedType; }
    // Zero stands for nothing awaited, as in a fresh fake. The permitted pairs survive the call.
    void ClearAwaitedUse() override { expectedPrompt = expectedType = 0; }

    std::set<std::pair<std::string, int32_t>> permitted;
    int32_t expectedPrompt = 0;
    int32_t expectedType = 0;
};

// A squad manager that writes the local waypoints it is given.
class WaypointSquads final : public RecordingSquadManager {
public:
    explicit WaypointSquads(Journal& journal) : RecordingSquadManager(journal), m_journal(journal) {}
    void SetLocalWaypoint(int32_t kind, const Vector3d& position, int32_t zoneId) override
    {
        // The cast drops the fraction, so x 12.9 is written as 12; y and z are not written at all.
        m_journal.push_back("squads waypoint " + std::to_string(kind) + " at " +
                            std::to_string(static_cast<int>(position.x)) + " zone " + std::to_string(zoneId));
    }

private:
    Journal& m_journal;
};

// The recording parts with the player-action seams and the UI hooks they reach.
class PlayerActionParts final : public RecordingParts {
public:
    PlayerActionParts(Journal& journal, ResourceDatabase& definitions, testkit::FakeTimerClock& clock)
        : RecordingParts(journal, definitions, clock), m_log(journal)
    {
    }
    ClientAvatarActions* GetAvatarActions() override { return actions; }
    MissionPermissions* GetMissionPermissions() override { return mission; }
    bool IsMapViewShown() override { return mapShown; }
    // Records the request without flipping mapShown, so a test that needs the view to be open
    // afterwards sets the field itself.
    void ToggleMapView(bool) override { calls.push_back("ToggleMapView"); }
    bool OpenSpawnSelection(const Vector3d&, int32_t empire) override
    {
        calls.push_back("OpenSpawnSelection " + std::to_string(empire));
        return true;
    }
    void SetCameraMode(int32_t mode) override { calls.push_back("SetCameraMode " + std::to_string(mode)); }
    void SubmitChatLine(const std::string& text) override { calls.push_back("SubmitChatLine " + text); }
    void SetNameDisplayOption(int32_t mode) override
    {
        calls.push_back("NameDisplay " + std::to_string(mode));
    }
    void ShowDeadState(int32_t state, uint32_t first, uint32_t second, const Vector3d& position) override
    {
        calls.push_back("ShowDeadState " + std::to_string(state) + " " + std::to_string(first) + " " +
                        std::to_string(second) + " " + std::to_string(static_cast<int>(position.x)));
    }
    std::unique_ptr<SquadManager> CreateSquadManager() override
    {
        // Every manager made here writes to the journal the parts were given, so its lines fall in
        // sequence with the avatar's.
        return std::make_unique<WaypointSquads>(m_log);
    }

    // Both seams are null until a test sets them, and they are not owned: the fakes must outlive
    // their use by the controller.
    ClientAvatarActions* actions = nullptr;
    MissionPermissions* mission = nullptr;
    bool mapShown = false;
    std::vector<std::string> calls;

private:
    Journal& m_log;
};

} // namespace gametest
