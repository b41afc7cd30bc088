// Builders of live test objects over the test object manager: soldiers in an armour, items carried in a slot,
// vehicles with riders in their seats. Each object takes the guid the test gives, or without one (0) the
// builder's next guid. A builder that cannot make what it is asked fails the test where it is called and
// returns null.
#pragma once

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testkit {

class ObjectBuilder {
public:
    explicit ObjectBuilder(TestObjectManager& manager, uint16_t firstGuid = 100)
        : m_manager(manager), m_nextGuid(firstGuid)
    {
    }

    // The avatar class and the light armour of a TR man ("trmlite": a 9 x 6 backpack from slot 6), for the
    // builder's soldiers; defined before the manager reads them.
    static void DefineSoldier(DefinitionsFixture& definitions, const std::string& avatarClass = "soldier")
    {
        definitions.Define(avatarClass).Set("type", "avatar");
        definitions.Define("trmlite")
            .Set("armortype", "lite_armor")
            .Set("inventory_x_dim", "9")
            .Set("inventory_y_dim", "6");
    }

    // An object of the class.
    GameObject* Make(const char* className, uint16_t guid = 0)
    {
        GameObject* made = m_manager.Create(className, guid != 0 ? guid : m_nextGuid++);
        EXPECT_NE(made, nullptr) << "no object of class " << className;
        return made;
    }
    // An object of the class that must be of the type (or a kind of it).
    template <class T> T* MakeAs(const char* className, int32_t type, uint16_t guid = 0)
    {
        GameObject* made = Make(className, guid);
        if (made == nullptr || !made->IsKindOf(type)) {
            ADD_FAILURE() << className << " is not of type " << type;
            return nullptr;
        }
        return static_cast<T*>(made);
    }
    Avatar* MakeAvatar(const char* className, uint16_t guid = 0)
    {
        return MakeAs<Avatar>(className, kGameObjectTypeAvatar, guid);
    }
    Vehicle* MakeVehicle(const char* className, uint16_t guid = 0)
    {
        return MakeAs<Vehicle>(className, kGameObjectTypeVehicle, guid);
    }

    // What a soldier is made with.
    struct SoldierSpec {
        const char* className = "soldier";
        int32_t armor = Avatar::kArmorLite;
        int32_t empire = 0; // 0, 1, 2
        int32_t sex = Avatar::kSexMale;
        uint16_t guid = 0;
    };
    // A soldier of the avatar class in the armour type, of the empire and sex, at full health 100.
    Avatar* Soldier(const SoldierSpec& spec)
    {
        Avatar* soldier = MakeAvatar(spec.className, spec.guid);
        if (soldier == nullptr)
            return nullptr;
        soldier->SetEmpire(spec.empire);
        soldier->SetSex(spec.sex);
        soldier->SetArmorType(spec.armor, 0);
        soldier->SetMaxHealth(100.0f);
        soldier->SetHealth(100.0f);
        return soldier;
    }
    Avatar* Soldier() { return Soldier(SoldierSpec{}); }

    // A new object of the class put in the holder's slot.
    GameObject* Carry(GameObject* holder, const char* className, uint32_t slot, uint16_t guid = 0)
    {
        GameObject* item = Make(className, guid);
        if (item == nullptr || holder == nullptr)
            return nullptr;
        if (!holder->AddChild(item, slot)) {
            ADD_FAILURE() << className << " refused in slot " << slot;
            return nullptr;
        }
        return item;
    }
    // The rider put in the vehicle's seat.
    Avatar* Seat(Vehicle* vehicle, uint32_t seat, Avatar* rider)
    {
        if (vehicle == nullptr || rider == nullptr)
            return nullptr;
        if (!vehicle->AddChild(rider, seat)) {
            ADD_FAILURE() << "seat " << seat << " refused its rider";
            return nullptr;
        }
        return rider;
    }

private:
    TestObjectManager& m_manager;
    uint16_t m_nextGuid;
};

} // namespace testkit
