// The mount-zone records: the cargo mount zone's client definition and its keys, and the three client zone
// kinds that the client object manager makes for a vehicle, switching their marker effects in the vehicle's
// first effect package over the recording engine.
#include "support/ManagerFixture.h"

#include "game_objects/model/Vehicle.h"
#include "vlclient/objects/ClientCargoMountZoneProperties.h"
#include "vlclient/objects/EffectSwitchRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A full turn is 16384 units, so the stored value is the degrees times 16384 / 360, rounded to the
// nearest unit: 90 gives 4096, and 45.5 gives 2070.76, which is stored as 2071 where cutting off
// the fraction would leave 2070. The sign is kept.
TEST(CargoMountZoneProperties, ZOrientationIsReadInDegreesAndTextThatIsNoNumberChangesNothing)
{
    struct Case {
        const char* text;
        int32_t stored;
    };
    const Case cases[] = {{"90", 4096}, {"45.5", 2071}, {"-90", -4096}, {"fast", 1234}, {"", 1234}};
    for (const Case& c : cases) {
        ClientCargoMountZoneProperties record;
        // A starting value that none of the good cases produces shows that refused text leaves the
        // field alone: "fast" taken for zero would turn 1234 into 0.
        record.zorientation = 1234;
        record.SetProperty(InternedName("zorientation"), c.text);
        EXPECT_EQ(record.zorientation, c.stored) << c.text;
        EXPECT_TRUE(record.RawValues().empty()) << c.text;
    }
}

TEST(CargoMountZoneProperties, ClientKeysFillTheirFieldsAndTheRestReachTheObjectModelsRecord)
{
    ClientCargoMountZoneProperties record;
    // The effect and text names start as the interned name "null", so a check for an unset name
    // has to compare with that name.
    EXPECT_EQ(record.effect, InternedName("null"));
    EXPECT_EQ(record.effect_na, InternedName("null"));
    EXPECT_EQ(record.mountstring, InternedName("null"));
    record.SetProperty(InternedName("effect"), "cargo_ok");
    record.SetProperty(InternedName("effect_na"), "cargo_no");
    record.SetProperty(InternedName("mountstring"), "@LoadCargo");
    // The list is split at the space and each word keeps its letter case, which AcceptsVehicle
    // depends on.
    record.SetProperty(InternedName("acceptedvehicles"), "buggy Quad");
    // This key is not one of the three client names; its second number ends up in location.y,
    // which shows that the client record passes on what it does not handle itself.
    record.SetProperty(InternedName("location"), "1 2 3");
    EXPECT_EQ(record.effect, InternedName("cargo_ok"));
    EXPECT_EQ(record.effect_na, InternedName("cargo_no"));
    EXPECT_EQ(record.mountstring, InternedName("@LoadCargo"));
    EXPECT_EQ(record.acceptedvehicles, (std::vector<std::string>{"buggy", "Quad"}));
    EXPECT_EQ(record.location.y, 2.0f);

    // A later list replaces the earlier one (a class's own list over its parent's).
    record.SetProperty(InternedName("acceptedvehicles"), "skiff");
    EXPECT_EQ(record.acceptedvehicles, (std::vector<std::string>{"skiff"}));
}

TEST(CargoMountZoneProperties, AcceptsOnlyListedVehiclesLetterCaseIncluded)
{
    ClientCargoMountZoneProperties record;
    // A record whose list was never set accepts no vehicle; a missing list does not mean that
    // every vehicle may load.
    EXPECT_FALSE(record.AcceptsVehicle("buggy"));
    EXPECT_FALSE(record.AcceptsVehicle(""));
    record.SetProperty(InternedName("acceptedvehicles"), "buggy Quad");
    struct Case {
        const char* name;
        bool accepted;
    };
    // "bug" is the start of "buggy" and must still be refused, so a search for part of a name
    // would not do; "Buggy" and "quad" differ from the listed names by letter case alone.
    const Case cases[] = {{"buggy", true}, {"Quad", true}, {"Buggy", false}, {"quad", false}, {"bug", false}};
    for (const Case& c : cases)
        EXPECT_EQ(record.AcceptsVehicle(c.name), c.accepted) << c.name;
}

// A vehicle made by the client object manager from its definition, its client object a plain one whose
// effect packages the test makes when it wants them (as the vehicle does once its meshes are loaded).
class MountZoneEffects : public ::testing::Test {
protected:
    // The definition is complete before Start, and the class maker is registered before the first
    // Create, so the rover of each test is made with both in place.
    MountZoneEffects()
    {
        fixture.definitions.Define("rover")
            .Set("type", "vehicle")
            .Set("maxhealth", "100")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountzone1_mountpointindexes", "1")
            .Set("mountzone1_effect", "seat_ok")
            .Set("mountzone1_effect_na", "seat_no")
            .Set("cargomountpoint1_name", "bay")
            .Set("cargomountzone1_cargomountpointindexes", "1")
            .Set("cargomountzone1_effect", "cargo_ok")
            .Set("cargomountzone1_effect_na", "cargo_missing")
            .Set("equipmentmountzone1_equipmentmountpointindexes", "1")
            .Set("equipmentmountzone1_effect", "gear_ok")
            .Set("equipmentmountzone1_effect_na", "gear_no");
        EXPECT_TRUE(fixture.Start());
        // The maker stands in for the real vehicle class with a plain ClientGameObject, so no
        // effect package exists until a test calls CreateEffectPackages itself.
        fixture.manager->SetClientClassMaker("ClientVehicle",
                                             [](GameObject* generic, ClientGameObjectProperties* record) {
                                                 return new ClientGameObject(generic, record);
                                             });
        // The order of this list gives the effect indexes: seat_ok is 0, seat_no 1, cargo_ok 2,
        // gear_ok 3 and gear_no 4. The definition's cargo_missing is left out on purpose, to get
        // an index of -1.
        fixture.engine.packageEffects["pkg:rover"] = {
            {"seat_ok"}, {"seat_no"}, {"cargo_ok"}, {"gear_ok"}, {"gear_no"}};
    }
    // Uses EXPECT, since the ASSERT macros can only stand in functions that return void. The
    // static cast rests on the definition's type being "vehicle".
    Vehicle& MakeRover()
    {
        GameObject* generic = fixture.Create("rover", 12);
        EXPECT_NE(generic, nullptr);
        EXPECT_NE(generic->mClientObject, nullptr);
        return *static_cast<Vehicle*>(generic);
    }
    // Hands over the journal and leaves an empty one, so each call returns just the lines written
    // since the call before it.
    std::vector<std::string> Take() { return std::exchange(fixture.journal, {}); }

    testkit::ManagerFixture fixture;
};

TEST_F(MountZoneEffects, TheManagerMakesTheClientZonesWhichFindTheirEffectsOnceTheVehicleHasAPackage)
{
    Vehicle& rover = MakeRover();
    ASSERT_EQ(rover.GetMountZoneCount(), 1);
    ASSERT_EQ(rover.GetCargoMountZoneCount(), 1);
    ASSERT_EQ(rover.GetEquipmentMountZoneCount(), 1);
    // These casts are not checked at run time; they hold because the manager makes the client kind
    // of each zone, which is what the test is about.
    auto& seats = *static_cast<ClientMountZone*>(rover.GetMountZone(0));
    auto& cargo = *static_cast<ClientCargoMountZone*>(rover.GetCargoMountZone(0));
    auto& gear = *static_cast<ClientEquipmentMountZone*>(rover.GetEquipmentMountZone(0));
    EXPECT_EQ(cargo.GetClientProperties()->effect, InternedName("cargo_ok"));

    // The zones got their owner before its client object existed.
    EXPECT_EQ(seats.GetFirstEffectIndex(), -1);
    EXPECT_EQ(seats.GetOwnerClientObject(), rover.mClientObject);

    rover.mClientObject->CreateEffectPackages();
    // Drops the lines written while the vehicle and its package were made, so that the list below
    // holds nothing but the switches.
    Take();
    // The index was -1 a moment ago and the test never calls ResolveEffects here, so showing an
    // effect has to look the names up again by itself.
    seats.ShowFirstEffect();
    seats.ShowSecondEffect();
    cargo.ShowFirstEffect();
    gear.ShowSecondEffect();
    gear.HideSecondEffect();
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "engine FadeIn pkg:rover seat_ok 0.1", "engine FadeIn pkg:rover seat_no 0.1",
                          "engine FadeIn pkg:rover cargo_ok 0.1", "engine FadeIn pkg:rover gear_no 0.1",
                          "engine FadeOut pkg:rover gear_no 0.1"}));
    EXPECT_EQ(seats.GetFirstEffectIndex(), 0);
    EXPECT_EQ(seats.GetSecondEffectIndex(), 1);
    EXPECT_TRUE(seats.IsFirstEffectOn());
    EXPECT_TRUE(seats.IsSecondEffectOn());
    EXPECT_FALSE(gear.IsSecondEffectOn());

    // "effect_na" names no effect of the package: only the first effect switches.
    EXPECT_EQ(cargo.GetSecondEffectIndex(), -1);
    // With an index of -1 the call must neither reach the engine nor mark the effect as on; the
    // journal below therefore holds the one FadeOut line alone.
    cargo.ShowSecondEffect();
    EXPECT_FALSE(cargo.IsSecondEffectOn());
    cargo.HideFirstEffect();
    EXPECT_FALSE(cargo.IsFirstEffectOn());
    EXPECT_EQ(Take(), (std::vector<std::string>{"engine FadeOut pkg:rover cargo_ok 0.1"}));
}

TEST_F(MountZoneEffects, WithoutAClientObjectOrAnEffectPackageTheSwitchesAreInert)
{
    Vehicle& rover = MakeRover();
    auto& seats = *static_cast<ClientMountZone*>(rover.GetMountZone(0));
    auto& gear = *static_cast<ClientEquipmentMountZone*>(rover.GetEquipmentMountZone(0));
    // No effect package: the plain client object made none.
    Take();
    seats.ShowFirstEffect();
    gear.ShowSecondEffect();
    EXPECT_EQ(seats.GetFirstEffectIndex(), -1);
    EXPECT_EQ(gear.GetSecondEffectIndex(), -1);

    // No client object: the owner was never given one.
    ClientMountZoneProperties record;
    record.effect = InternedName("seat_ok");
    // The zone keeps to a record made by hand, declared first so that it outlives the zone.
    ClientMountZone loose(&record);
    ASSERT_TRUE(loose.Initialize());
    loose.SetOwner(&rover);
    // Now the package exists and holds seat_ok, so the missing client object is the one thing that
    // can keep the loose zone from switching.
    rover.mClientObject->CreateEffectPackages();
    Take();
    // The client object is only set aside, and goes back further down, so that the vehicle is
    // whole again when the fixture is taken apart.
    ClientGameObject* client = std::exchange(rover.mClientObject, nullptr);
    loose.ShowFirstEffect();
    loose.ShowSecondEffect();
    loose.SetOwner(nullptr);
    loose.ShowFirstEffect();
    rover.mClientObject = client;
    EXPECT_EQ(loose.GetFirstEffectIndex(), -1);
    EXPECT_FALSE(loose.IsFirstEffectOn());
    EXPECT_FALSE(loose.IsSecondEffectOn());
    // The package was made after these two zones were asked to show their effects; a request that
    // came too early is dropped, not carried out later.
    EXPECT_FALSE(seats.IsFirstEffectOn());
    EXPECT_FALSE(gear.IsSecondEffectOn());
    EXPECT_TRUE(Take().empty());
}

TEST_F(MountZoneEffects, AZoneForgetsWhatItShowedWhenTheVehiclesPackageIsRebuilt)
{
    Vehicle& rover = MakeRover();
    auto& seats = *static_cast<ClientMountZone*>(rover.GetMountZone(0));
    rover.mClientObject->CreateEffectPackages();
    seats.ShowFirstEffect();
    ASSERT_TRUE(seats.IsFirstEffectOn());

    // Releasing the package does not by itself say what the zone believes, so ResolveEffects is
    // called to look again. With no package left it must clear the on flag together with the
    // index, or a rebuilt package would seem to show an effect that nobody started.
    rover.mClientObject->ReleaseEffectPackages();
    seats.ResolveEffects();
    EXPECT_FALSE(seats.IsFirstEffectOn());
    EXPECT_EQ(seats.GetFirstEffectIndex(), -1);
}

} // namespace
