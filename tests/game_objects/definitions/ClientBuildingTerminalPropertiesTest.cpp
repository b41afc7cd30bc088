// The client building definition with its numbered lists, the client's building mount zone, and the client
// terminal and door definitions.
#include "game_objects/definitions/ClientBuildingMountZoneProperties.h"
#include "game_objects/definitions/ClientBuildingProperties.h"
#include "game_objects/definitions/ClientDoorProperties.h"
#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/model/ClientBuildingMountZone.h"
#include "game_objects/model/GameObject.h"

#include "support/DefinitionsFixture.h"
#include "support/FakeDefinitionEngine.h"
#include "support/NamePrinter.h"
#include "support/TestObjectManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

TEST(ClientBuildingProperties, NumberedListsGrowToTheirEntry)
{
    ClientBuildingProperties building;
    // Entry n is stored at index n - 1. Setting barrier3 first makes the list three long, and the
    // two skipped entries are zero vectors.
    building.SetProperty(N("barrier3"), "1 2 3");
    ASSERT_EQ(building.barrier.size(), 3u);
    EXPECT_EQ(building.barrier[0].x, 0.0f);
    EXPECT_EQ(building.barrier[2].y, 2.0f);
    EXPECT_EQ(building.barrier[2].z, 3.0f);
    building.SetProperty(N("barrier3"), "7 8"); // does not parse: the entry stays
    EXPECT_EQ(building.barrier[2].x, 1.0f);

    // Each numbered list grows on its own. After this key physicshingemax has one entry while
    // physicshinge is still empty, so code that walks hinges must check the length of each list
    // and not assume they match.
    building.SetProperty(N("physicshingemax1"), "90");
    EXPECT_EQ(building.physicshingemax, (std::vector<int32_t>{4096}));
    EXPECT_TRUE(building.physicshinge.empty());
    // The skipped first hinge is filled with false, and the key matches in any case.
    building.SetProperty(N("PhysicsHinge2"), "true");
    EXPECT_EQ(building.physicshinge, (std::vector<bool>{false, true}));
    // Negative angles convert with their sign: -45 / 360 * 16384 = -2048.
    building.SetProperty(N("physicshingemin2"), "-45");
    EXPECT_EQ(building.physicshingemin, (std::vector<int32_t>{0, -2048}));
    // In a list of names a skipped entry is the null name.
    building.SetProperty(N("buildinganimobject2"), "fan");
    EXPECT_EQ(building.buildinganimobject, (std::vector<InternedName>{NullName(), N("fan")}));
    building.SetProperty(N("physicsbarrier1"), "wall");
    building.SetProperty(N("anglebarrier2"), "180");
    EXPECT_EQ(building.physicsbarrier, (std::vector<InternedName>{N("wall")}));
    EXPECT_EQ(building.anglebarrier, (std::vector<int32_t>{0, 8192}));

    // Number 0, none, negative or beyond 4095: ignored and not kept raw.
    for (const char* key :
         {"barrier0", "barrier", "anglebarrier-1", "physicsbarrier4096", "buildinganimobjectx"}) {
        building.SetProperty(N(key), "1 1 1");
        // The sizes are checked after each key, so a bad number that made any of these lists grow
        // is reported with the key that did it.
        EXPECT_EQ(building.barrier.size(), 3u) << key;
        EXPECT_EQ(building.anglebarrier.size(), 2u) << key;
        EXPECT_EQ(building.physicsbarrier.size(), 1u) << key;
        EXPECT_EQ(building.buildinganimobject.size(), 2u) << key;
    }
    EXPECT_TRUE(building.RawValues().empty());
}

TEST(ClientBuildingProperties, ABuildingWithoutClientKeys)
{
    testkit::DefinitionsFixture defs;
    defs.Define("plant").Set("type", "building").Set("basetype", "tech_plant");
    const auto plant = defs.Load<ClientBuildingProperties>("plant");
    ASSERT_NE(plant, nullptr);
    // The resource names no physics model, so these two names are defaults that the client
    // building brings itself.
    EXPECT_EQ(plant->physics, N("building"));
    EXPECT_EQ(plant->destroyedphysics, N("destroyedbuilding"));
    EXPECT_TRUE(plant->canmount);
    EXPECT_TRUE(plant->useterrainformountzonez);
    EXPECT_FALSE(plant->hasbuildinganimobjects);
    // basetype belongs to the plain building definition, so this shows that the key gets through
    // the client class to that branch.
    EXPECT_EQ(plant->basetype, BuildingProperties::kBaseTypeTechPlant);
}

// A building definition with one mount zone, and a class for the zone's owner.
struct ZoneWorld {
    // The manager is built on this fixture's database. Members are destroyed in reverse order, so
    // declaring the fixture first keeps the database alive until the manager is gone.
    testkit::DefinitionsFixture defs;
    std::unique_ptr<testkit::TestObjectManager> manager;

    ZoneWorld()
    {
        defs.Define("tower").Set("type", "building").Set("mountzone1_effect", "beam");
        defs.Define("tower_owner").Set("type", "generic");
        manager = std::make_unique<testkit::TestObjectManager>(defs.Database(), true);
    }
};

TEST(ClientBuildingMountZone, TheManagerMakesItAndItEndsItsEffectOnce)
{
    // Declared before the world so that it outlives everything in it: it records each effect that
    // a zone ends while being destroyed.
    testkit::FakeDefinitionEngine engine;
    ZoneWorld world;
    BuildingProperties* building = world.manager->GetBuildingProperties(N("tower"));
    ASSERT_NE(building, nullptr);
    // The zone belongs to the caller, which has to delete it. The cast pointer below is a second
    // view of the same object and must not be deleted or used after that.
    BuildingMountZone* made = world.manager->CreateBuildingMountZone(building->mount_zones.at(0).get());
    auto* zone = dynamic_cast<ClientBuildingMountZone*>(made);
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->Initialize());
    EXPECT_EQ(zone->GetZoneNumber(), 1);
    EXPECT_EQ(zone->GetEffect(), nullptr);

    GameObject* owner = world.manager->Create("tower_owner", 5);
    ASSERT_NE(owner, nullptr);
    // Setting a bit makes sure the owner's flags are not 0, so the comparison below cannot pass
    // merely because both sides are 0.
    owner->mFlags |= 0x4000;
    zone->SetOwner(owner);
    EXPECT_EQ(zone->GetOwner(), owner);
    EXPECT_EQ(zone->GetOwnerFlags(), owner->mFlags);

    // The effect handle points at this local, which has to live until the zone is deleted, since
    // the comparison with the recorded handle comes after that.
    EngineHandle marker{nullptr, EHT_EFFECT};
    const EffectHandle effect{&marker, 7};
    zone->SetEffect(effect);
    // Deleted through the base class pointer, so the client zone's destructor must be reached
    // virtually. That is where the effect is ended, and the list below shows it happens exactly
    // once.
    delete made;
    EXPECT_EQ(engine.terminated, (std::vector<EffectHandle>{effect}));

    // Without an effect nothing is ended.
    delete world.manager->CreateBuildingMountZone(building->mount_zones.at(0).get());
    // Still the one effect from before: the second zone never had one, so its destructor ended
    // nothing.
    EXPECT_EQ(engine.terminated.size(), 1u);
}

TEST(ClientTerminalProperties, PopupDialogSoundsAndOrderKeys)
{
    testkit::DefinitionsFixture defs;
    defs.Define("order_terminal")
        .Set("type", "order_terminal")
        .Set("forsale1", "rifle 100")
        .Set("sound_active", "hum.wav 0.2");
    // No type is set here: it comes from the parent order_terminal, as do the sale entry and the
    // sound.
    defs.Define("equipment_terminal", "order_terminal")
        .Set("haspopupdialog", "true")
        .Set("PopupDialogName", "Shop");
    testkit::TestObjectManager manager(defs.Database(), true);
    // The manager returns the plain terminal type. The cast gives null if it made a definition
    // without the client part.
    auto* plain = dynamic_cast<ClientTerminalProperties*>(manager.GetTerminalProperties(N("order_terminal")));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasPopupDialog);
    EXPECT_EQ(plain->PopupDialogName, NullName());
    // The text gives a name and 0.2 only; the 30 is not in it and stays at the member's default.
    EXPECT_EQ(plain->sound_active, SoundRecord("hum.wav", 0.2f, 30.0f));
    // The order key reaches the terminal definition and, passing the client part, the raw values too.
    std::string raw;
    EXPECT_TRUE(plain->GetValueString(N("forsale1"), raw));
    EXPECT_EQ(raw, "rifle 100");
    // The key passes through two branches but is parsed as an order by just one of them, so there
    // is one entry.
    EXPECT_EQ(plain->GetOrderEntries().size(), 1u);

    auto* shop =
        dynamic_cast<ClientTerminalProperties*>(manager.GetTerminalProperties(N("equipment_terminal")));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->HasPopupDialog);
    EXPECT_EQ(shop->PopupDialogName, N("Shop"));
}

TEST(ClientDoorProperties, DoorSoundsKeepTheirLevelsWhenOnlyNamed)
{
    const ClientDoorProperties fresh;
    EXPECT_EQ(fresh.open_sound, SoundRecord("facility_door_interior_open.wav", 0.8f, 30.0f));
    EXPECT_EQ(fresh.close_sound, SoundRecord("facility_door_interior_close.wav", 0.8f, 30.0f));
    ClientDoorProperties door;
    // Only a name is given, so the default 0.8 and 30 must survive. Parsing into a fresh record
    // would lose them.
    door.SetProperty(N("open_sound"), "slide.wav");
    door.SetProperty(N("player_open_door_height"), "3"); // not the door's: kept raw
    EXPECT_EQ(door.open_sound, SoundRecord("slide.wav", 0.8f, 30.0f));
    // One raw value, for the height key alone: open_sound was taken by its member and not kept as
    // text.
    EXPECT_EQ(door.RawValues().size(), 1u);
}

} // namespace
