// Mission script engine: the builders of the timing, sound and control keywords, and the freeze of the
// player that "$freeze" starts and the engine keeps up every frame.
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/ControlEvents.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/scripting/SoundEvents.h"
#include "vlclient/scripting/TimingEvents.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <algorithm>

namespace {

// Bit 0 of a vehicle's flags: its driver's input is locked.
constexpr uint32_t kVehicleInputLock = 0x1;

// A new event of the class under the root, named by its keyword. The event joins the engine's events as it
// is made, which owns it from then on.
template <class Event> Event* AppendEvent(MissionScript& engine, const char* keyword)
{
    Event* event = new Event;
    event->SetName(InternedName(keyword));
    engine.rootEvent->AddChild(event);
    return event;
}

} // namespace

void MissionScript::BuildBegin(const std::string& name)
{
    // A script is running: it ends first, so the walk never reaches the root deleted below.
    if (currentEvent != nullptr)
        Reset();
    if (rootEvent != nullptr) {
        // The old root goes at once; its children stay with the other events until the script is cleared.
        std::erase_if(allEvents,
                      [this](const std::unique_ptr<ScriptEvent>& event) { return event.get() == rootEvent; });
        rootEvent = nullptr;
    }
    ScriptEvent* root = new ScriptEvent;
    root->SetName(InternedName(name.c_str()));
    root->SetId(nextEventId);
    nextEventId = static_cast<int32_t>(static_cast<uint32_t>(nextEventId) + 1);
    rootEvent = root;
}

void MissionScript::BuildSync()
{
    AppendEvent<SyncEvent>(*this, "$sync");
}

void MissionScript::BuildWait(int32_t milliseconds)
{
    AppendEvent<WaitEvent>(*this, "$wait")->durationMs = milliseconds;
    AppendEvent<SyncEvent>(*this, "$sync");
}

void MissionScript::BuildPlay(const std::string& file, int32_t volume)
{
    PlayEvent* play = AppendEvent<PlayEvent>(*this, "$play");
    play->fileName = file;
    play->volume = volume;
    Audio* audio = m_host->GetAudio();
    play->delayMs =
        PlayEvent::DelayForLength(audio != nullptr ? audio->GetLengthMs(InternedName(file.c_str())) : 0);
}

void MissionScript::BuildQuit()
{
    AppendEvent<QuitEvent>(*this, "$quit");
}

void MissionScript::BuildFreeze(bool freeze)
{
    AppendEvent<FreezeEvent>(*this, "$freeze")->freeze = freeze;
}

void MissionScript::BuildThaw()
{
    AppendEvent<ThawEvent>(*this, "$thaw");
}

void MissionScript::BuildLevelUp()
{
    AppendEvent<LevelUpEvent>(*this, "$levelup");
}

void MissionScript::SetCharsPerSecond(int32_t value)
{
    charsPerSecond = value;
}

void MissionScript::SetTimeoutScript(const std::string& file)
{
    timeoutScript = file;
}

void MissionScript::LockPlayerVehicle(bool lock, bool resetControls)
{
    ClientGameObject* player = GetPlayerClient();
    ClientGameObject* parent = player != nullptr ? player->GetParent() : nullptr;
    GameObject* vehicle = parent != nullptr ? parent->GetGameObject() : nullptr;
    if (vehicle == nullptr || !vehicle->IsKindOf(kGameObjectTypeVehicle))
        return;
    uint32_t& flags = static_cast<Vehicle*>(vehicle)->mVehicleFlags;
    flags = lock ? flags | kVehicleInputLock : flags & ~kVehicleInputLock;
    if (resetControls)
        if (auto* driven = dynamic_cast<ClientVehicle*>(parent))
            driven->StopDriving();
}

void MissionScript::ApplyFreezeMode()
{
    LockPlayerVehicle(true, true);
    if (freezeMode == 1)
        FreezePlayer();
    else if (freezeMode == 2)
        BlockPlayerMovement();
}
