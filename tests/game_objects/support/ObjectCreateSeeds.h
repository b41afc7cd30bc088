// Runs of object-create messages written by the object model's own writer, as seeds for the fuzz target of
// the interpreter: trees at top level and under parents, containers with their items, avatars in both forms
// with what they carry, vehicles with their state, and copies cut short.
#pragma once

#include "ObjectCreateBytes.h"
#include "ObjectCreateWorld.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/InventoryObject.h"
#include "utils/Timer.h"

#include <string>
#include <utility>
#include <vector>

namespace testkit {

using NamedSeed = std::pair<std::string, std::vector<uint8_t>>;

inline std::vector<NamedSeed> ObjectCreateSeeds()
{
    ObjectCreateWorld world;
    TestObjectManager& manager = world.Manager();
    std::vector<NamedSeed> seeds;
    const auto item = [&manager](const char* className, uint16_t guid, int32_t quantity) {
        GameObject* object = manager.Create(className, guid);
        object->SetQuantity(quantity);
        return object;
    };

    // A detailed three-level tree at top level.
    GameObject* crate = manager.Create("crate", 100);
    crate->SetPosition({4100.5f, 17.25f, 300.0f});
    crate->SetOrientation({4096, -128, 16383});
    crate->SetVelocity({3.0f, -1.5f, 0.25f});
    crate->SetEmpire(2);
    GameObject* middle = manager.Create("thing", 101);
    middle->SetEmpire(0);
    crate->AddChild(middle, 2);
    crate->AddChild(item("brick", 103, 1), 0);
    middle->AddChild(item("medkit", 102, 4), 300);
    GameObject* wreck = manager.Create("untyped", 104);
    wreck->SetHealth(0.0f);
    wreck->SetVaporized(true);
    middle->AddChild(wreck, 7);
    const std::vector<uint8_t> tree = ObjectCreateBytes(*crate, true);
    seeds.push_back({"tree_detailed", FrameMessages({tree})});
    seeds.push_back({"tree_plain", FrameMessages({ObjectCreateBytes(*crate, false)})});
    seeds.push_back(
        {"cut_tree_detailed", FrameMessages({std::vector<uint8_t>(tree.begin(), tree.end() - 3)})});
    manager.Reset();

    // A parent, then a child under it, then a child under a parent that does not exist.
    GameObject* parent = manager.Create("crate", 12);
    GameObject* child = manager.Create("thing", 13);
    GameObject* stray = manager.Create("thing", 14);
    GameObject* absent = manager.Create("crate", 15);
    parent->AddChild(child, 3);
    absent->AddChild(stray, 1);
    seeds.push_back({"parent_then_children",
                     FrameMessages({ObjectCreateBytes(*parent, false), ObjectCreateBytes(*child, false),
                                    ObjectCreateBytes(*stray, true)})});
    manager.Reset();

    // A locker with stacks in its grid, and a trade container.
    GameObject* locker = manager.Create("locker", 20);
    locker->AddChild(item("medkit", 21, 2), 0);
    locker->AddChild(item("brick", 22, 1), 31);
    locker->AddChild(item("medkit", 23, 5), 599);
    const std::vector<uint8_t> lockerBytes = ObjectCreateBytes(*locker, true);
    const std::vector<uint8_t> trade = ObjectCreateBytes(*manager.Create("trade", 30), true);
    seeds.push_back({"locker_and_trade", FrameMessages({lockerBytes, trade})});
    manager.Reset();

    // An avatar with its armour, a held pistol, backpack items, certifications, an implant, a timer and
    // first-time events; the same in the short form, and cut inside its counted lists.
    auto* avatar = static_cast<Avatar*>(manager.Create("trmdef", 40));
    avatar->SetEmpire(0);
    avatar->SetSex(Avatar::kSexMale);
    avatar->SetArmorType(Avatar::kArmorStandardIssue, 0);
    avatar->SetName(u"Seeded");
    avatar->SetOutfitName(u"Outfit");
    avatar->SetViewAngles(0, -300, 5000);
    // The rank opens the implant slots that the reader counts its implant records by.
    avatar->SetBattleExperience(1000000);
    avatar->SetImplant(0, 9);
    avatar->SetItemTimer(InternedName("medkit"),
                         static_cast<uint32_t>(Timer::Instance()->GetCalendarTime()) + 100);
    avatar->MarkXpEventSeen(InternedName("saw_tower"));
    GameObject* pistol = manager.Create("pistol", 41);
    avatar->AddChild(pistol, 0);
    avatar->AddChild(item("medkit", 42, 3), 6);
    avatar->AddChild(item("brick", 43, 1), 15);
    avatar->SetHeldObject(pistol);
    const std::vector<uint8_t> avatarBytes = ObjectCreateBytes(*avatar, true);
    seeds.push_back({"avatar_detailed", FrameMessages({avatarBytes})});
    seeds.push_back({"avatar_plain", FrameMessages({ObjectCreateBytes(*avatar, false)})});
    seeds.push_back({"cut_avatar_detailed",
                     FrameMessages({std::vector<uint8_t>(avatarBytes.begin(), avatarBytes.end() - 40)})});
    GameObject* bot = manager.Create("bot", 50);
    GameObject* pad = manager.Create("pad", 51);
    pad->SetPosition({100.0f, 200.0f, 50.0f});
    seeds.push_back(
        {"bot_and_pad", FrameMessages({ObjectCreateBytes(*bot, false), ObjectCreateBytes(*pad, true)})});
    manager.Reset();

    // A deployed vehicle with its trunk open to its squad and a flight vehicle in the air, in both forms.
    auto* wagon = static_cast<Vehicle*>(manager.Create("wagon", 60));
    wagon->SetPosition({300.0f, 400.0f, 20.0f});
    wagon->SetEmpire(1);
    wagon->SetHealth(2000.0f);
    wagon->SetDeployState(2);
    wagon->SetTrunkAccess(1);
    wagon->SetMountAccess(2);
    wagon->SetResourceLevelTenths(7);
    auto* wing = static_cast<FlightVehicle*>(manager.Create("wing", 61));
    wing->SetPosition({310.0f, 400.0f, 80.0f});
    wing->SetFlightState(3);
    seeds.push_back({"vehicles_detailed",
                     FrameMessages({ObjectCreateBytes(*wagon, true), ObjectCreateBytes(*wing, true)})});
    seeds.push_back({"vehicles_plain",
                     FrameMessages({ObjectCreateBytes(*wagon, false), ObjectCreateBytes(*wing, false)})});
    manager.Reset();
    return seeds;
}

} // namespace testkit
