// The player's own vehicle: the frame's steering and drive step.
#include "vlclient/vehicles/LocalVehicleBehavior.h"

#include "physics/Physics.h"
#include "vlclient/vehicles/ClientVehicle.h"

bool LocalVehicleBehavior::Update(float seconds)
{
    ClientVehicle* vehicle = OwnerVehicle();
    if (vehicle == nullptr)
        return true;
    Physics* physics = vehicle->GetPhysics();
    if (physics != nullptr && !vehicle->HasParent()) {
        // A constraint of 1 on each axis pins the body and 0 frees it. A vehicle with a parent is
        // skipped, so its constraints stay as they were.
        if (vehicle->IsFixed()) {
            physics->ConstrainPosition(1.0f, 1.0f, 1.0f);
            physics->ConstrainOrientation(1.0f, 1.0f, 1.0f);
        } else {
            physics->ConstrainPosition(0.0f, 0.0f, 0.0f);
            physics->RestoreOrientationConstraint();
            physics->SyncConstraintToBody();
        }
    }
    // Steering, drive and turrets step for fixed and parented vehicles too; only the constraints
    // above depend on that.
    vehicle->StepSteering(seconds);
    vehicle->UpdateDrive(seconds, false);
    vehicle->UpdateTurrets(seconds);
    return true;
}
