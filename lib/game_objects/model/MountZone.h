// The base of the places on a vehicle or a building from which avatars, cargo or equipment attach: made
// from a numbered zone record of the owner's definition, initialised once, then handed to its owner.
#pragma once

#include <cstddef>

class GameObject;

class MountZone {
public:
    // Which owner's list a zone belongs in, for the factories' failure lines.
    enum class Kind { kVehicle, kCargo, kEquipment, kBuilding };

    MountZone() = default;
    MountZone(const MountZone&) = delete;
    MountZone& operator=(const MountZone&) = delete;

    // Run once after construction; false when the zone can't work (its owner must not keep it).
    virtual bool Initialize();
    virtual ~MountZone();
    virtual void SetOwner(GameObject* owner);

    GameObject* GetOwner() const { return mOwner; }

    // What the vehicle and building factories do with a new zone: runs its Initialize and answers true when
    // it may be kept; a zone that fails is logged under the owner's class name with its position in the
    // owner's list (from 0), deleted, and false answered.
    static bool InitializeOrDiscard(MountZone* zone, Kind kind, size_t position, const char* ownerClass);

protected:
    GameObject* mOwner = nullptr;
};
