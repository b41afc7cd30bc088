// Mission script engine: the instance, Start, the frame's walk, Reset and the teardown of the tree.
#include "vlclient/scripting/MissionScript.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "utils/ScriptRunGuard.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/scripting/MissionScriptKeywords.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/scripting/ProgramMissionScriptHost.h"
#include "vlclient/scripting/ScriptEvent.h"

#include <algorithm>
#include <cmath>

MissionScript* MissionScript::s_instance = nullptr;
MissionScriptHost* MissionScript::s_host = nullptr;

MissionScript* MissionScript::Instance()
{
    if (s_instance == nullptr) {
        MissionScriptHost& host = s_host != nullptr ? *s_host : ProgramMissionScriptHost::Instance();
        s_instance = new MissionScript(host);
    }
    return s_instance;
}

void MissionScript::Destroy()
{
    delete s_instance;
}

void MissionScript::SetHost(MissionScriptHost* host)
{
    s_host = host;
}

MissionScript::MissionScript(MissionScriptHost& host) : m_host(&host)
{
    // The instance is known before the tokens are added, so a builder reached from here finds it.
    s_instance = this;
    for (const MissionKeyword& keyword : kMissionKeywords)
        AddToken(InternedName(keyword.token), keyword.id);
    nextEventId = static_cast<int32_t>(host.GetTimeMs() & 0x7FFFFFFF);
    for (InternedName& slot : nameSlots)
        slot = InternedName("null");
    lastHackedName = InternedName("null");
    host.SetClockDigits(0, 0);
}

MissionScript::~MissionScript()
{
    // The events' own operations are not run at exit: the tree is released as it is.
    allEvents.clear();
    if (s_instance == this)
        s_instance = nullptr;
}

GameObject* MissionScript::GetPlayer()
{
    return m_host->GetPlayerObject();
}

ClientGameObject* MissionScript::GetPlayerClient()
{
    return m_host->GetPlayerClient();
}

void MissionScript::Start(const std::string& file)
{
    CommandParser* parser = CommandParser::Global();
    // The script runs unrestricted; whatever restriction the caller had comes back when the guard goes.
    ScriptRunGuard guard(nullptr, parser, nullptr, nullptr);
    // The file runs as "batch" runs it; its name is never parsed again as a console line.
    if (parser == nullptr || !parser->RunBatch({"batch", file}))
        LogWrite(LOG_ERROR, "MissionScript", "Start", "The script %s could not be run", file.c_str());
    if (rootEvent == nullptr || rootEvent->GetChildren().empty())
        return;
    rootEvent->Begin();
    currentEvent = rootEvent->NextChild();
    currentEvent->Begin();
    FireEvent(kEventStarted);
    StartObserving();
    stopped = false;
}

void MissionScript::Update(float seconds)
{
    if (stopped || currentEvent == nullptr || rootEvent == nullptr)
        return;
    // Milliseconds of the frame, to the nearest; a negative or absurd frame time lowers nothing.
    const double frameMs = std::isfinite(seconds) ? std::clamp(double(seconds) * 1000.0, 0.0, 1e9) : 0.0;
    const int64_t remaining = int64_t(countdownMs) - std::llround(frameMs);
    countdownMs = remaining < 0 ? 0 : int32_t(remaining);

    if (freezeMode != 0)
        ApplyFreezeMode();
    if (hackInProgress)
        UpdateHack();

    if (ClientGameObject* client = GetPlayerClient(); client != nullptr && client->GetParent() != nullptr) {
        GameObject* player = GetPlayer();
        GameObject* vehicle = player != nullptr ? player->mParent : nullptr;
        if (vehicle != nullptr && vehicle->IsKindOf(kGameObjectTypeVehicle))
            vehicle->SetHealth(vehicle->mMaxHealth);
    }

    // An event's frame may end up resetting the engine (through the observers); its tree is gone then.
    const uint64_t generation = m_generation;
    if (!currentEvent->Update()) {
        if (m_generation != generation)
            return;
        Advance();
        if (m_generation != generation)
            return;
    }
    if (currentEvent != nullptr && !stopped)
        return;

    Reset();
    if (OfflineTraining* training = OfflineTraining::Get())
        training->running = false;
    FireEvent(kEventEnded);
    if (GameObjectManager* objects = m_host->GetObjectManager())
        objects->Reset();
}

void MissionScript::Advance()
{
    const uint64_t generation = m_generation;
    ScriptEvent* finished = currentEvent;
    finished->Finish();
    if (m_generation != generation)
        return;
    ScriptEvent* next = finished->NextChild();
    if (next == nullptr && finished->GetParent() != nullptr)
        next = finished->GetParent()->NextChild();
    currentEvent = next;
    if (next != nullptr) {
        next->Begin();
        if (next->KeepUntilSync())
            pendingEvents.push_back(next);
    }
    FireEvent(kEventAdvanced);
}

void MissionScript::Reset()
{
    stopped = true;
    UnbindPage();
    activatedWidgets.clear();
    countdownMs = 0;
    ClearAll();
    // The widgets the script winked on or flashes are put back, and the effectors it holds go with them.
    StopAllWinks();
    while (!flashingWidgets.empty())
        StopFlash(flashingWidgets.begin()->first);
    pendingEvents.clear();
    StopObserving();
    hackInProgress = false;
    for (InternedName& slot : nameSlots)
        slot = InternedName("null");
    lastHackedName = InternedName("null");
    hackTarget = nullptr;
    event147Received = false;
    // The teardown has thawed the player; a next script must not freeze him again before its own "$freeze".
    freezeMode = 0;
    currentEvent = nullptr;
    FireEvent(kEventReset);
}

void MissionScript::ClearAll()
{
    ++m_generation;
    // The events leave the list first, so one made or cleared meanwhile cannot disturb the walk over them.
    std::vector<std::unique_ptr<ScriptEvent>> events = std::move(allEvents);
    allEvents.clear();
    for (const std::unique_ptr<ScriptEvent>& event : events) {
        event->Finish();
        event->Cancel();
    }
    if (rootEvent != nullptr) {
        rootEvent->Finish();
        rootEvent->Cancel();
    }
    rootEvent = nullptr;
    currentEvent = nullptr;
    pendingEvents.clear();
}

void MissionScript::FlushPending()
{
    // A Finish may reach the list again; each event is taken off before its call.
    std::vector<ScriptEvent*> pending = std::move(pendingEvents);
    pendingEvents.clear();
    for (ScriptEvent* event : pending)
        event->Finish();
    countdownMs = 0;
}

void MissionScript::FireEvent(int32_t eventId)
{
    GameObjectManager* objects = m_host->GetObjectManager();
    if (objects == nullptr)
        return;
    const GameObjectEvent event(nullptr, eventId);
    objects->NotifyObjectObservers(event);
    objects->NotifyEventObservers(event);
}
