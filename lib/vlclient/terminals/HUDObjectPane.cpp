// The base of the panes the HUD opens on demand for one game object.
#include "vlclient/terminals/HUDObjectPane.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "vlclient/hud/HUD.h"

namespace {

constexpr int32_t kWatchedEvents[] = {kEventObjectDeleted, kEventDeconstructionStarted};

} // namespace

HUDObjectPane::~HUDObjectPane()
{
    StopWatching();
}

bool HUDObjectPane::WatchObject()
{
    mShowsCursor = true;
    if (object == nullptr || object->mManager == nullptr)
        return false;
    bool watching = true;
    for (const int32_t id : kWatchedEvents)
        watching = object->mManager->StartObservingObject(this, object, id) && watching;
    return watching;
}

void HUDObjectPane::StopWatching()
{
    if (object == nullptr || object->mManager == nullptr)
        return;
    for (const int32_t id : kWatchedEvents)
        object->mManager->StopObservingObject(this, object, id);
}

void HUDObjectPane::NotifyObjectChanged(const GameObjectEvent& event)
{
    if (event.object == nullptr || event.object != object ||
        (event.id != kEventObjectDeleted && event.id != kEventDeconstructionStarted))
        return;
    // The HUD finds the pane through its object, so the object is forgotten only after the close.
    if (HUD* hud = GetHUD())
        hud->ClosePaneWindow(this);
    StopWatching();
    object = nullptr;
}
