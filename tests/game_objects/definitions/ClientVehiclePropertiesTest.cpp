// The client vehicle and flight vehicle definitions: wheels and their materials, the throttle curve and the
// other numbered lists, the converted angles and rates, the engine sound curves, and the flight model.
#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/definitions/EngineSoundCurve.h"

#include "support/DefinitionsFixture.h"
#include "support/FakeDefinitionEngine.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks how client vehicle, wheel and flight vehicle definitions parse their text properties, and
// how the engine sound curves are evaluated. Most tests set properties one at a time on a bare
// object and look at the stored value beside what is derived from it, such as an inverse, a rate
// or an angle in units of 16384 to the circle. Several also check that the raw values stay empty,
// since a key that no parser takes is kept there. The flight test loads a chain instead, to show
// that flight keys and ordinary vehicle keys fill the same object.
InternedName N(const char* text)
{
    return InternedName(text);
}

// EXPECT_EQ would not find this operator, because lookup from inside gtest's templates does not
// reach an unnamed namespace. That is why such values are compared with == inside EXPECT_TRUE.
bool operator==(const EulerAngles16& a, const EulerAngles16& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool operator==(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(ClientVehicleProperties, AFreshDefinitionHasItsDefaults)
{
    const ClientVehicleProperties vehicle;
// The keyword list calls this macro once per entry, so a keyword added there is checked without
// touching the test. The parser argument is unused, and #member puts the field's name in the
// failure message.
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_TRUE(vehicle.member == type{def}) << #member;
    CLIENT_VEHICLE_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    EXPECT_EQ(vehicle.heavymountstring, N("hev"));
    EXPECT_EQ(vehicle.steering_wheel_rate, 2.0f);
    EXPECT_EQ(vehicle.aggregateinertiafactors.x, 0.083333336f);
    EXPECT_TRUE(vehicle.wheels.empty());
    EXPECT_EQ(vehicle.maxforward, 10.0f); // the vehicle definition's part is there too
}

TEST(ClientVehicleProperties, WheelKeysMakeOneRecordPerNumber)
{
    testkit::FakeDefinitionEngine engine;
    // The handle is just a distinct pointer to compare with. It is registered before any wheel key
    // is set because the material is looked up while the key is being parsed.
    Material* const asphalt = engine.Handle<Material>(1);
    engine.materials["tread_roll"] = asphalt;

    ClientVehicleProperties vehicle;
    // The first key for a wheel creates its record. The number identifies the wheel and is not its
    // index: wheel 2 sits at index 0 here.
    vehicle.SetProperty(N("wheel2_radius"), "0.5");
    ASSERT_EQ(vehicle.wheels.size(), 1u);
    ClientWheelProperties& wheel = *vehicle.wheels[0];
    EXPECT_EQ(wheel.number, 2);
    EXPECT_EQ(wheel.radius, 0.5f);
    // The inverse is worked out when the radius is set: 1 / 0.5 = 2.
    EXPECT_EQ(wheel.radius_inverse, 2.0f);
    vehicle.SetProperty(N("WHEEL2_bonename"), "wheel_fl");
    // The character between number and field is skipped whatever it is, so a dash does as well as
    // an underscore.
    vehicle.SetProperty(N("wheel2-tread"), "3");
    vehicle.SetProperty(N("wheel2_rollmatname"), "tread_roll");
    vehicle.SetProperty(N("wheel2_rotatematname"), "hubcap");
    // A length of 0 is accepted and its inverse becomes infinity, so users of rollmatlen_inverse
    // must be ready for that.
    vehicle.SetProperty(N("wheel2_rollmatlen"), "0");
    vehicle.SetProperty(N("wheel2_squeak"), "loud");
    ASSERT_EQ(vehicle.wheels.size(), 1u);
    EXPECT_EQ(wheel.bonename, N("wheel_fl"));
    EXPECT_EQ(wheel.tread, 3);
    EXPECT_EQ(wheel.tread_float, 3.0f);
    EXPECT_EQ(wheel.rollmatname, N("tread_roll"));
    EXPECT_EQ(wheel.rollmat, asphalt);
    EXPECT_EQ(wheel.rotatematname, N("hubcap"));
    EXPECT_EQ(wheel.rotatemat, nullptr); // the engine has no such material
    EXPECT_TRUE(std::isinf(wheel.rollmatlen_inverse));
    EXPECT_EQ(engine.materialLookups, (std::vector<std::string>{"tread_roll", "hubcap"}));
    std::string raw;
    // An unknown wheel key is kept raw by the wheel, under its name without the prefix, and not by
    // the vehicle.
    EXPECT_TRUE(wheel.GetValueString(N("squeak"), raw));
    EXPECT_TRUE(vehicle.RawValues().empty());

    // A key that ends at the number or one character after it is ignored; so is a number out of range.
    for (const char* key : {"wheel5", "wheel5_", "wheel-1_radius", "wheel"}) {
        vehicle.SetProperty(N(key), "2");
        EXPECT_EQ(vehicle.wheels.size(), 1u) << key;
    }
    vehicle.SetProperty(N("wheel_radius"), "4"); // no number reads as wheel 0
    // FindWheel goes by wheel number, so the new wheel 0 is found although it was added after
    // wheel 2.
    ASSERT_NE(vehicle.FindWheel(0), nullptr);
    EXPECT_EQ(vehicle.FindWheel(0)->radius, 4.0f);
    EXPECT_TRUE(vehicle.RawValues().empty());
}

TEST(ClientVehicleProperties, ThrottleCurveKeysGrowBothLists)
{
    ClientVehicleProperties vehicle;
    // Throttle points count from 1, and the two lists always have the same length. Setting point 3
    // grows both to three entries: the skipped points are 0, and the partner value of point 3
    // becomes 0.5.
    vehicle.SetProperty(N("secondstothrottle3"), "2");
    EXPECT_EQ(vehicle.secondstothrottle, (std::vector<float>{0.0f, 0.0f, 2.0f}));
    EXPECT_EQ(vehicle.throttlevalue, (std::vector<float>{0.0f, 0.0f, 0.5f}));
    // The point exists already, so just this value changes and its partner keeps the 2 seconds.
    vehicle.SetProperty(N("throttlevalue3"), "0.9");
    EXPECT_EQ(vehicle.throttlevalue, (std::vector<float>{0.0f, 0.0f, 0.9f}));
    EXPECT_EQ(vehicle.secondstothrottle, (std::vector<float>{0.0f, 0.0f, 2.0f}));
    vehicle.SetProperty(N("throttlevalue4"), "1");
    EXPECT_EQ(vehicle.secondstothrottle, (std::vector<float>{0.0f, 0.0f, 2.0f, 1.0f}));
    vehicle.SetProperty(N("secondstothrottle1"), "fast"); // no number gives 0
    EXPECT_EQ(vehicle.secondstothrottle[0], 0.0f);

    // No number, 0, negative or beyond 64 throttle points: ignored, and not kept raw.
    for (const char* key : {"secondstothrottle0", "secondstothrottle", "throttlevalue65", "throttlevalue-2",
                            "secondstothrottle99999999999"}) {
        // The last key's number does not fit in 32 bits; it must be refused like 65 and not wrap
        // into the valid range.
        vehicle.SetProperty(N(key), "5");
        EXPECT_EQ(vehicle.secondstothrottle.size(), 4u) << key;
        EXPECT_EQ(vehicle.throttlevalue.size(), 4u) << key;
    }
    // Unlike the throttle pair, these two lists grow separately: period 2 gives two entries,
    // variance 1 gives one. Numbers 0 and 4096 are ignored.
    vehicle.SetProperty(N("criticalhealthvalue_randomperiod2"), "3.5");
    vehicle.SetProperty(N("criticalhealthvalue_randomvariance1"), "0.25");
    vehicle.SetProperty(N("criticalhealthvalue_randomvariance0"), "9");
    vehicle.SetProperty(N("criticalhealthvalue_randomperiod4096"), "9");
    EXPECT_EQ(vehicle.criticalhealthvalue_randomperiod, (std::vector<float>{0.0f, 3.5f}));
    EXPECT_EQ(vehicle.criticalhealthvalue_randomvariance, (std::vector<float>{0.25f}));
    EXPECT_TRUE(vehicle.RawValues().empty());
}

TEST(ClientVehicleProperties, AnglesAndRatesAreKeptInDegreesAndInAngleUnits)
{
    ClientVehicleProperties vehicle;
    vehicle.SetProperty(N("maxsteeringwheel_left"), "0 0 45");
    EXPECT_TRUE(vehicle.maxsteeringwheel_left == (EulerAngles16{0, 0, 2048}));
    // The rate is 1 divided by the seconds, so 0.25 gives 4. Zero seconds gives 10000 instead of a
    // division by zero.
    vehicle.SetProperty(N("secondstomaxwheel"), "0");
    EXPECT_EQ(vehicle.steering_wheel_rate, 10000.0f);
    vehicle.SetProperty(N("secondstomaxwheel"), "0.25");
    EXPECT_EQ(vehicle.steering_wheel_rate, 4.0f);

    // Part numbers start at 1, so this fills index 1; a key without a number, such as deployrate
    // below, means the first part. Degrees are kept beside the units, and 10 degrees is stored as
    // 455 since these units are whole numbers.
    vehicle.SetProperty(N("deploymaxangle2"), "90 45 10");
    EXPECT_EQ(vehicle.deploy_parts[1].max_angle_degrees, (std::array<float, 3>{90.0f, 45.0f, 10.0f}));
    EXPECT_EQ(vehicle.deploy_parts[1].max_angle, (std::array<int32_t, 3>{4096, 2048, 455}));
    // Fewer than three values: the missing ones are 0.
    vehicle.SetProperty(N("deployrate"), "90");
    EXPECT_EQ(vehicle.deploy_parts[0].rate_degrees, (std::array<float, 3>{90.0f, 0.0f, 0.0f}));
    EXPECT_EQ(vehicle.deploy_parts[0].rate, (std::array<float, 3>{4096.0f, 0.0f, 0.0f}));
    vehicle.SetProperty(N("deploymaxangle3"), "");
    EXPECT_EQ(vehicle.deploy_parts[2].max_angle, (std::array<int32_t, 3>{0, 0, 0}));

    vehicle.SetProperty(N("spawndoormaxangle"), "45");
    EXPECT_EQ(vehicle.spawndoormaxangle_units, 2048);
    // Text that is no number leaves the earlier 45 in place, unlike a throttle key, where it gives
    // 0.
    vehicle.SetProperty(N("spawndoormaxangle"), "wide");
    EXPECT_EQ(vehicle.spawndoormaxangle, 45.0f);
    vehicle.SetProperty(N("spawndoorrate"), "10");
    // Rates keep their fraction: 10 * 16384 / 360 = 455.111. Hence the comparison with a float
    // tolerance.
    EXPECT_FLOAT_EQ(vehicle.spawndoorrate_units, 455.11112f);
    vehicle.SetProperty(N("engineHIrpmpitchatmax"), "2");
    // The key names one curve and one of its points; the mixed case makes no difference.
    EXPECT_EQ(vehicle.engine_curves[ClientVehicleProperties::kHiRpmPitch].atMax, 2.0f);
    EXPECT_TRUE(vehicle.RawValues().empty());
}

TEST(EngineSoundCurve, TwoSegmentsOverTheEngineValueTakenByMagnitude)
{
    const ClientVehicleProperties defaults;
    const auto& curves = defaults.engine_curves;
    // An idle vehicle plays only the idle layer, at full volume and pitch 0.75.
    EXPECT_EQ(curves[ClientVehicleProperties::kIdleVolume].Evaluate(0.0f), 1.0f);
    EXPECT_EQ(curves[ClientVehicleProperties::kIdlePitch].Evaluate(0.0f), 0.75f);
    EXPECT_EQ(curves[ClientVehicleProperties::kLoRpmVolume].Evaluate(0.0f), 0.0f);
    EXPECT_EQ(curves[ClientVehicleProperties::kHiRpmVolume].Evaluate(0.0f), 0.0f);

    const struct {
        // The four numbers are the crossover, then the values at 0, at the crossover and at 1. In
        // the first case 0.125 is halfway to 0.25, so the result is halfway from 0 to 1. With
        // crossover 0, an input of 0.5 lies halfway from 0.5 to 1.5 and gives 1.
        EngineSoundCurve curve;
        float x;
        float value;
    } cases[] = {
        {{0.25f, 0.0f, 1.0f, 0.0f}, 0.125f, 0.5f}, // first segment
        {{0.25f, 0.0f, 1.0f, 0.0f}, 0.25f, 1.0f},  // the crossover starts the second
        {{0.25f, 0.0f, 1.0f, 0.0f}, 1.5f, 0.0f},   // clamped to 1
        {{0.25f, 0.0f, 1.0f, 0.0f}, -0.25f, 1.0f}, // by magnitude
        {{0.25f, 0.0f, 1.0f, 0.0f}, -0.125f, 0.5f},
        {{0.0f, 0.3f, 0.5f, 1.5f}, 0.5f, 1.0f}, // crossover 0: only the second segment
        {{1.0f, 0.0f, 2.0f, 9.0f}, 0.5f, 1.0f}, // crossover 1: only the first
        {{1.0f, 0.0f, 2.0f, 9.0f}, 1.0f, 9.0f}, // and the end value flat at 1
        {{0.5f, 0.0f, 1.0f, 3.0f}, NAN, 3.0f},  // no number counts as the end
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.curve.Evaluate(c.x), c.value) << c.x;
}

// The child's flight keys and the engine sound name from its parent must both arrive in one
// record.
TEST(ClientFlightVehicleProperties, FlightKeysAndTheVehicleKeysBelow)
{
    testkit::DefinitionsFixture defs;
    defs.Define("aircraft").Set("type", "flightvehicle").Set("enginehirpmname", "jet_hi.wav");
    defs.Define("fighter", "aircraft")
        .Set("flightwatermaxentryangle_y", "90")
        .Set("sound_range", "150")
        .Set("alternate_dismount_mz_id", "none")
        .Set("alternate_dismount_mp_id", "3")
        .Set("flightmomentumfactors", "1 2 3");
    const auto fighter = defs.Load<ClientFlightVehicleProperties>("fighter");
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(fighter->flightminheight, 20.0f);
    EXPECT_EQ(fighter->flightmaxheight, 120.0f);
    EXPECT_FALSE(fighter->flighthasafterburners);
    EXPECT_EQ(fighter->flightwatermaxentryangle_y, 4096);
    EXPECT_EQ(fighter->sound_range, 150.0f);
    // "none" is stored as -1, which keeps it apart from a real id such as the 3 below.
    EXPECT_EQ(fighter->alternate_dismount_mz_id, -1);
    EXPECT_EQ(fighter->alternate_dismount_mp_id, 3);
    EXPECT_EQ(fighter->flightmomentumfactors.y, 2.0f);
    EXPECT_EQ(fighter->enginehirpmname, N("jet_hi.wav"));
    // The count shows that every other key of the chain found a parser; one unrecognised key would
    // raise it.
    EXPECT_EQ(fighter->RawValues().size(), 1u); // "type" alone

    // A new object is needed because the loaded one has values that differ from the defaults.
    const ClientFlightVehicleProperties fresh;
#define CHECK_DEFAULT(member, type, def, parser) EXPECT_TRUE(fresh.member == type{def}) << #member;
    CLIENT_FLIGHT_VEHICLE_PROPERTIES_KEYWORDS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
}

} // namespace
