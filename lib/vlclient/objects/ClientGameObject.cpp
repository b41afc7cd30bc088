// What every client object does alike: its guid, the per-frame update of its timers and held events.
#include "vlclient/objects/ClientGameObject.h"

#include "game_objects/model/GameObject.h"
#include "utils/Timer.h"

#include <algorithm>

namespace {

constexpr float kHighlightSeconds = 1.0f;

} // namespace

uint16_t ClientGameObject::GetGuid()
{
    GameObject* object = GetGameObject();
    return object != nullptr ? object->GetGuid() : 0;
}

void ClientGameObject::Update(const Timer& timer)
{
    const float seconds = timer.GetFrameSeconds();
    Update(seconds);
    if ((m_clientFlags & kFlagTimedStates) == 0)
        return;
    GameObject* object = GetGameObject();
    if (object == nullptr || !object->mStates.Update(seconds))
        SetClientFlags(kFlagTimedStates, false);
}

void ClientGameObject::Update(float seconds)
{
    GameObject* object = GetGameObject();
    if (m_eventHoldTime > 0.0f) {
        m_eventHoldTime -= seconds;
        if (m_eventHoldTime <= 0.0f)
            ReleaseEvents();
    } else if (object != nullptr && (object->mFlags & GameObject::kFlagEventsHeld) != 0) {
        ReleaseEvents();
    }
    if (object != nullptr && object->IsAutoTargeting())
        SetClientFlags(kFlagAlwaysDraw, true);
    if ((m_clientFlags & kFlagHighlight) != 0) {
        m_highlightTime -= seconds;
        if (m_highlightTime <= 0.0f)
            SetClientFlags(kFlagHighlight, false);
    }
    if (m_joltCountdown >= 0.0f) {
        m_joltCountdown -= seconds;
        if (m_joltCountdown < 0.0f)
            m_joltCountdown = -1.0f;
    }
}

void ClientGameObject::HoldEvents(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    m_eventHoldTime = std::max(m_eventHoldTime, seconds);
    if (GameObject* object = GetGameObject())
        object->mFlags |= GameObject::kFlagEventsHeld;
}

void ClientGameObject::ReleaseEvents()
{
    m_eventHoldTime = 0.0f;
    GameObject* object = GetGameObject();
    if (object == nullptr)
        return;
    object->mFlags &= ~GameObject::kFlagEventsHeld;
    object->ProcessQueuedEvents();
}

void ClientGameObject::Highlight()
{
    SetClientFlags(kFlagHighlight, true);
    m_highlightTime = kHighlightSeconds;
}
