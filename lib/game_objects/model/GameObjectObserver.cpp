// Withdrawing an observer's registrations.
#include "game_objects/model/GameObjectObserver.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/LogSink.h"

// Withdraws an observer's registrations by walking its own record list: records with an object go
// to that object, those without one to the object manager. Destruction takes the same path, so an
// observer needs no separate call before it ends.
GameObjectObserver::~GameObjectObserver()
{
    StopObservingAllObjects();
}

void GameObjectObserver::StopObservingAllObjects()
{
    if (mObservationRecords.empty())
        return;
    LogWrite(LOG_DEBUG, "GameObjectObserver", "StopObservingAllObjects", "Cleaning up mObservationRecords");
    // The loop walks a local list, so changes to mObservationRecords during the withdrawals cannot
    // disturb it. The clear makes the moved-from member certain to be empty.
    const std::vector<ObservationRecord> records = std::move(mObservationRecords);
    mObservationRecords.clear();
    for (const ObservationRecord& record : records) {
        if (record.object != nullptr)
            record.object->RemoveObserver(this, record.eventId, true, true);
        else if (GameObjectManager* manager = GameObjectManager::Instance())
            manager->WithdrawObservation(this, nullptr, record.eventId);
    }
}
