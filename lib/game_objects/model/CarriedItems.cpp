// The motion alarm sensor.
#include "game_objects/model/CarriedItems.h"

#include "game_objects/model/FacilityMembership.h"
#include "game_objects/model/GameObjectEvent.h"

// Passes object events on to the facility membership update after the base class has handled them,
// and records the sensor's latest detection.
MotionAlarmSensor::~MotionAlarmSensor() = default;

void MotionAlarmSensor::NotifyObjectChanged(const GameObjectEvent& event)
{
    InventoryObjectOfType::NotifyObjectChanged(event);
    UpdateFacilityMembership(*this, event);
}

void MotionAlarmSensor::SetDetectedTarget(uint32_t time, GameObject* target)
{
    // A null target stores guid 0, and the event is still raised.
    mDetectedGuid = target != nullptr ? target->mGuid : 0;
    mDetectionTime = time;
    if (target != nullptr)
        target->SetDetected(mGuid, static_cast<float>(time));
    RaiseEvent(kEventSensorDetection);
}
