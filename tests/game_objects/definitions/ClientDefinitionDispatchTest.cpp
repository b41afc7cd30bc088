// The client definition family's shared part and its two-branch key dispatch: defaults, the client flags,
// lists along a resource chain, and for every combined class where a key of each branch, a key both
// branches know and an unknown key end up.
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/definitions/ClientBuildingProperties.h"
#include "game_objects/definitions/ClientCreatureProperties.h"
#include "game_objects/definitions/ClientDoorProperties.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/ClientInventoryObjectProperties.h"
#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientWeaponProperties.h"

#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// Tells whether the raw table holds the key. The text itself is dropped, because the dispatch
// cases only ask where a key ended up.
bool HasRaw(const ObjectProperties& definition, const char* key)
{
    std::string raw;
    return definition.GetValueString(N(key), raw);
}

TEST(ClientGameObjectProperties, AFreshDefinitionHasItsDefaults)
{
    const ClientGameObjectProperties definition;
// The comparison sits inside EXPECT_TRUE, so a failure shows the member's name but not the two
// values.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_TRUE(definition.member == type{def}) << #member;
    CLIENT_GAME_OBJECT_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(definition.client_flags, 0x11u);
    EXPECT_EQ(definition.sound_deployed, SoundRecord("", 0.8f, 20.0f));
    EXPECT_EQ(definition.parent_bone_attachment, NullName());
    EXPECT_EQ(definition.physics, N(""));
}

TEST(ClientGameObjectProperties, APlacedObjectWithoutClientKeysKeepsTheDefaults)
{
    testkit::DefinitionsFixture defs;
    defs.Define("crate").Set("type", "generic").Set("maxhealth", "300");
    const auto crate = defs.Load<ClientGameObjectProperties>("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->client_flags, 0x11u);
    EXPECT_TRUE(crate->meshsequence.empty());
    EXPECT_EQ(crate->ambient_sound_minrange, 2.0f);
    EXPECT_EQ(crate->ambient_sound_maxrange, 10.0f);
    EXPECT_EQ(crate->ambient_sound_volume, 0.8f);
    // maxhealth is a plain game object key, so this also shows that the client class passes keys
    // on to that part.
    EXPECT_EQ(crate->maxhealth, 300.0f);
}

TEST(ClientGameObjectProperties, KeysAlongAResourceChain)
{
    testkit::DefinitionsFixture defs;
    defs.Define("lamp_base")
        .Set("meshsequence", "lamp_a lamp_b")
        .Set("ambient_noise", "hum.wav")
        .Set("usesphysics", "1")
        .Set("sound_deployed", "thump.wav");
    // The flags start at 0x11. The parent's usesphysics and the child's
    // namevisiblebynamedisplaymanager switch on 0x02 and 0x20, so both "1" and "TRUE" count as
    // true. getsspherepack is false and clears 0x01. Together that leaves 0x10, 0x02 and 0x20, or
    // 0x32.
    defs.Define("lamp", "lamp_base")
        .Set("meshsequence", "lamp_c")
        .Set("ambient_sound", "buzz.wav")
        .Set("ambient_noise_rad", "25")
        .Set("isadeployableobject", "yes")
        .Set("namevisiblebynamedisplaymanager", "TRUE")
        .Set("getsspherepack", "false");
    const auto lamp = defs.Load<ClientGameObjectProperties>("lamp");
    ASSERT_NE(lamp, nullptr);
    const std::vector<InternedName> meshes{N("lamp_a"), N("lamp_b"), N("lamp_c")};
    EXPECT_EQ(lamp->meshsequence, meshes); // lists are never cleared: the child's names follow
    // The single value is replaced, unlike the list above: the child's buzz.wav is what remains.
    EXPECT_EQ(lamp->ambient_sound, N("buzz.wav"));
    // ambient_noise_rad fills the maximum range, whose default is 10, although key and member have
    // different names.
    EXPECT_EQ(lamp->ambient_sound_maxrange, 25.0f);
    // "yes" is no flag word: 0x40 stays clear.
    EXPECT_EQ(lamp->client_flags, 0x02u | 0x10u | 0x20u);
    // Only the name was given, so the volume and range keep their defaults.
    EXPECT_EQ(lamp->sound_deployed, SoundRecord("thump.wav", 0.8f, 20.0f));
    // All the keys were known, so none is kept raw, not even isadeployableobject, whose word was
    // refused.
    EXPECT_TRUE(lamp->RawValues().empty());
}

TEST(ClientGameObjectProperties, TheDestroyedPhysicsModelIsItsOwnOnlyWhenNamedApart)
{
    ClientGameObjectProperties definition;
    definition.SetProperty(N("physics"), "tower");
    EXPECT_EQ(definition.GetPhysicsModel(false), N("tower"));
    EXPECT_EQ(definition.GetPhysicsModel(true), N(""));
    EXPECT_TRUE(definition.HasDestroyedPhysicsModel()); // the empty name is neither "null" nor "tower"
    definition.SetProperty(N("destroyedphysics"), "TOWER");
    // Names compare in any case, so TOWER is the same model as tower and not one of its own.
    EXPECT_FALSE(definition.HasDestroyedPhysicsModel());
    definition.SetProperty(N("destroyedphysics"), "null");
    // The word null means that there is no destroyed model, even though it differs from tower.
    EXPECT_FALSE(definition.HasDestroyedPhysicsModel());
    definition.SetProperty(N("destroyedphysics"), "tower_ruin");
    EXPECT_TRUE(definition.HasDestroyedPhysicsModel());
    EXPECT_EQ(definition.GetPhysicsModel(true), N("tower_ruin"));
}

// One key of a dispatch case: what it sets, checked by a reader, and whether its text lands in the raw table.
struct KeyCase {
    // The raw flag is true when at least one branch does not know the key, even if the other one
    // took it. So took and raw can both hold for the same key, and each is checked separately.
    const char* key;
    const char* text;
    std::function<bool(const ObjectProperties&)> took;
    bool raw;
};

// Turns a check on one definition class into a check on the common base, so that cases for
// different classes fit in one table. T has to be named by the caller, since it cannot be deduced
// from a lambda. The cast is to a reference: if the definition lacks that part it throws
// std::bad_cast, which fails the test instead of skipping the check. The check is captured by
// value because it is called long after this returns.
template <class T> std::function<bool(const ObjectProperties&)> Reads(std::function<bool(const T&)> check)
{
    return [check](const ObjectProperties& definition) { return check(dynamic_cast<const T&>(definition)); };
}

struct DispatchCase {
    const char* name;
    // A factory and not an object, because every key needs a definition that no other key has
    // touched.
    std::function<std::unique_ptr<ObjectProperties>()> make;
    std::vector<KeyCase> keys;
};

// The classes' own keys, the keys of their first and second branch, a game object key that both branches
// know, and a key nobody knows. A key that one branch takes still goes to the other, which keeps it raw when
// it does not know it; a game object key is parsed by both and kept by neither.
TEST(ClientDefinitionDispatch, EveryClassOffersEachKeyToBothBranchesInOrder)
{
    // Returns a check that keeps only the pointer to the model name, so the text must outlive the
    // table. String literals do.
    const auto physicsIs = [](const char* model) {
        return [model](const ClientGameObjectProperties& d) { return d.physics == N(model); };
    };
    const auto maxHealth = [](const GameObjectProperties& d) { return d.maxhealth == 640.0f; };
    // An unknown key has no member to look at, so its case rests on the raw table alone.
    const auto nothing = [](const ObjectProperties&) { return true; };
    // Take the avatar as an example. turn_rate is the client avatar's own key and stops there, so
    // it is not raw. walk_forward_speed is taken by the avatar branch and physics by the client
    // branch, and in each case the other branch does not know the key and keeps it raw. The door
    // differs: its physics key is not kept raw. When adding a class, give it a key of its own
    // where it has one and one key for each branch.
    const std::vector<DispatchCase> cases = {
        {"placed object",
         [] { return std::make_unique<ClientGameObjectProperties>(); },
         {{"physics", "crate", Reads<ClientGameObjectProperties>(physicsIs("crate")), false}}},
        {"avatar",
         [] { return std::make_unique<ClientAvatarProperties>(); },
         {{"turn_rate", "90", Reads<ClientAvatarProperties>([](auto& d) { return d.turn_rate == 4096; }),
           false},
          {"walk_forward_speed", "3.5",
           Reads<AvatarProperties>([](auto& d) { return d.walk_forward_speed == 3.5f; }), true},
          {"physics", "soldier", Reads<ClientGameObjectProperties>(physicsIs("soldier")), true}}},
        {"vehicle",
         [] { return std::make_unique<ClientVehicleProperties>(); },
         {{"maxspeed", "80", Reads<ClientVehicleProperties>([](auto& d) { return d.maxspeed == 80.0f; }),
           false},
          {"physics", "buggy", Reads<ClientGameObjectProperties>(physicsIs("buggy")), true},
          {"jacking_duration", "4",
           Reads<VehicleProperties>([](auto& d) { return d.jacking_duration == 4.0f; }), true}}},
        {"flight vehicle",
         [] { return std::make_unique<ClientFlightVehicleProperties>(); },
         {{"flightmaxheight", "300",
           Reads<ClientFlightVehicleProperties>([](auto& d) { return d.flightmaxheight == 300.0f; }), false},
          {"maxspeed", "80", Reads<ClientVehicleProperties>([](auto& d) { return d.maxspeed == 80.0f; }),
           false},
          {"physics", "jet", Reads<ClientGameObjectProperties>(physicsIs("jet")), true},
          {"jacking_duration", "4",
           Reads<VehicleProperties>([](auto& d) { return d.jacking_duration == 4.0f; }), true}}},
        {"inventory object",
         [] { return std::make_unique<ClientInventoryObjectProperties>(); },
         {{"render_range", "40",
           Reads<ClientInventoryObjectProperties>([](auto& d) { return d.render_range == 40.0f; }), false},
          {"physics", "box", Reads<ClientGameObjectProperties>(physicsIs("box")), true},
          {"stack_size_max", "9",
           Reads<InventoryObjectProperties>([](auto& d) { return d.stack_size_max == 9; }), true}}},
        {"weapon",
         [] { return std::make_unique<ClientWeaponProperties>(); },
         {{"showscopeticks", "true", Reads<ClientWeaponProperties>([](auto& d) { return d.showscopeticks; }),
           false},
          {"basepose", "rifle",
           Reads<ClientInventoryObjectProperties>([](auto& d) { return d.basepose == 2; }), true},
          {"physics", "gun", Reads<ClientGameObjectProperties>(physicsIs("gun")), true},
          {"changefiremodetime", "0.5",
           Reads<WeaponProperties>([](auto& d) { return d.changefiremodetime == 0.5f; }), true}}},
        {"building",
         [] { return std::make_unique<ClientBuildingProperties>(); },
         {{"canmount", "false", Reads<ClientBuildingProperties>([](auto& d) { return !d.canmount; }), false},
          {"soi_radius", "400", Reads<BuildingProperties>([](auto& d) { return d.soi_radius == 400.0f; }),
           true},
          {"physics", "plant", Reads<ClientGameObjectProperties>(physicsIs("plant")), true}}},
        {"creature",
         [] { return std::make_unique<ClientCreatureProperties>(); },
         {{"physics", "shifter", Reads<ClientGameObjectProperties>(physicsIs("shifter")), true},
          {"MaxSpeed", "12", Reads<CreatureProperties>([](auto& d) { return d.MaxSpeed == 12.0f; }), true}}},
        {"projectile",
         [] { return std::make_unique<ClientProjectileProperties>(); },
         {{"sound_loop", "true", Reads<ClientProjectileProperties>([](auto& d) { return d.sound_loop; }),
           false},
          {"physics", "bolt", Reads<ClientGameObjectProperties>(physicsIs("bolt")), true},
          {"lifespan", "900", Reads<ProjectileProperties>([](auto& d) { return d.lifespan == 900.0f; }),
           true}}},
        {"terminal",
         [] { return std::make_unique<ClientTerminalProperties>(); },
         {{"hasPOPUPdialog", "true",
           Reads<ClientTerminalProperties>([](auto& d) { return d.HasPopupDialog; }), false},
          {"physics", "kiosk", Reads<ClientGameObjectProperties>(physicsIs("kiosk")), true},
          {"refuel_interval", "7", Reads<TerminalProperties>([](auto& d) { return d.refuel_interval == 7; }),
           true}}},
        {"door",
         [] { return std::make_unique<ClientDoorProperties>(); },
         {{"open_sound", "creak.wav",
           Reads<ClientDoorProperties>([](auto& d) { return d.open_sound.name == N("creak.wav"); }), false},
          {"physics", "door", Reads<ClientGameObjectProperties>(physicsIs("door")), false}}},
    };
    // Every key of every class gets the same three checks: the member took the value, the raw
    // table holds the key or not, and nothing else was stored.
    for (const DispatchCase& c : cases) {
        // The table is const, so the two keys common to all classes are added to a copy.
        std::vector<KeyCase> keys = c.keys;
        // Every class here has a game object part that parses this key, so it must set the member
        // and leave nothing raw.
        keys.push_back({"maxhealth", "640", Reads<GameObjectProperties>(maxHealth), false});
        // Neither branch knows this key, so both offer it to the raw values.
        keys.push_back({"no_such_key", "kept", nothing, true});
        for (const KeyCase& k : keys) {
            // A new definition for each key lets the size check below speak for that key alone;
            // with a shared one, raw values from earlier keys would add up.
            const std::unique_ptr<ObjectProperties> definition = c.make();
            definition->SetProperty(N(k.key), k.text);
            EXPECT_TRUE(k.took(*definition)) << c.name << ": " << k.key;
            EXPECT_EQ(HasRaw(*definition, k.key), k.raw) << c.name << ": " << k.key;
            // The expected size is 1 even when both branches keep an unknown key, so they share
            // one raw table and the key is stored there once. Two separate entries would show up
            // here.
            EXPECT_EQ(definition->RawValues().size(), k.raw ? 1u : 0u) << c.name << ": " << k.key;
        }
    }
}

TEST(ClientDefinitionDispatch, AWeaponAppendsAListThatBothBranchesReachTwice)
{
    ClientWeaponProperties weapon;
    // The key goes down both branches, and both end in the same game object part, so the same two
    // names are appended twice. For single values the second pass is invisible because it writes
    // the same value again; for a list it doubles the contents.
    weapon.SetProperty(N("useable_object_types"), "locker door");
    // The whole list repeats as a block, since the first branch finishes with the key before the
    // second one sees it. Code that reads such a list from a combined class has to expect
    // duplicates.
    const std::vector<InternedName> twice{N("locker"), N("door"), N("locker"), N("door")};
    EXPECT_EQ(weapon.useable_object_types, twice);
}

} // namespace
