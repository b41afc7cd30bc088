// The keyword dispatch of the client part of a vehicle class's definition.
#include "game_objects/definitions/ClientVehicleProperties.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Angle units (16384 to a turn) per degree.
constexpr float kUnitsPerDegree = 45.511112f;

#define CLIENT_VEHICLE_ROW(member, type, def, parser) KEYWORD_ROW(ClientVehicleProperties, member, parser),

const std::vector<KeywordRow<ClientVehicleProperties>>& Keywords()
{
    // Built on the first call and shared by all definitions afterwards, so a row must hold nothing
    // that belongs to one object.
    static const std::vector<KeywordRow<ClientVehicleProperties>> rows{
        CLIENT_VEHICLE_PROPERTIES_KEYWORDS(CLIENT_VEHICLE_ROW)};
    return rows;
}

// The 24 curve keys: "engine" + layer + quantity + point, each naming one value of one curve.
struct CurveKey {
    InternedName key;
    // Index into engine_curves, numbered as in EngineCurve.
    size_t curve;
    // A pointer to member: it picks one float inside whichever curve it is applied to.
    float EngineSoundCurve::*value;
};

const std::vector<CurveKey>& CurveKeys()
{
    static const std::vector<CurveKey> keys = [] {
        static const char* const kLayers[] = {"idle", "lorpm", "hirpm"};
        static const char* const kQuantities[] = {"volume", "pitch"};
        static const struct {
            const char* name;
            float EngineSoundCurve::*value;
        } kPoints[] = {{"crossover", &EngineSoundCurve::crossover},
                       {"atmin", &EngineSoundCurve::atMin},
                       {"atcross", &EngineSoundCurve::atCross},
                       {"atmax", &EngineSoundCurve::atMax}};
        std::vector<CurveKey> made;
        for (size_t layer = 0; layer < 3; ++layer) {
            for (size_t quantity = 0; quantity < 2; ++quantity) {
                for (const auto& point : kPoints) {
                    const std::string key =
                        std::string("engine") + kLayers[layer] + kQuantities[quantity] + point.name;
                    // Layer and quantity give the curve: "hirpm" (2) and "pitch" (1) make 2 * 2 +
                    // 1 = 5, which is kHiRpmPitch. Reordering kLayers, kQuantities or EngineCurve
                    // alone would send keys to the wrong curve.
                    made.push_back({InternedName(key.c_str()), layer * 2 + quantity, point.value});
                }
            }
        }
        return made;
    }();
    return keys;
}

const char kWheelPrefix[] = "wheel";
const char kSecondsToThrottlePrefix[] = "secondstothrottle";
const char kThrottleValuePrefix[] = "throttlevalue";
const char kRandomPeriodPrefix[] = "criticalhealthvalue_randomperiod";
const char kRandomVariancePrefix[] = "criticalhealthvalue_randomvariance";

const InternedName kSecondsToMaxWheelKey("secondstomaxwheel");
const InternedName kSpawnDoorMaxAngleKey("spawndoormaxangle");
const InternedName kSpawnDoorRateKey("spawndoorrate");
// The position in this array and in kDeployRateKeys is the index into deploy_parts, so all three
// must keep the same length and order.
const InternedName kDeployMaxAngleKeys[3] = {InternedName("deploymaxangle"), InternedName("deploymaxangle2"),
                                             InternedName("deploymaxangle3")};
const InternedName kDeployRateKeys[3] = {InternedName("deployrate"), InternedName("deployrate2"),
                                         InternedName("deployrate3")};

// The number after a list key's prefix: 1 to max, digits required.
std::optional<int32_t> ListIndex(InternedName key, const char* prefix, int32_t max)
{
    // The caller must have matched the prefix already; with a shorter key the added length would
    // run past the end of its text.
    return ParseKeyIndex(key.Text() + std::strlen(prefix), 1, max, true);
}

// Grows the list to at least n entries of 0.
void GrowTo(std::vector<float>& list, int32_t n)
{
    // Never shrinks, so a lower number arriving after a higher one leaves the later entries alone.
    if (list.size() < static_cast<size_t>(n))
        list.resize(static_cast<size_t>(n), 0.0f);
}

// The first three numbers of a list, 0 for those the text leaves out.
std::array<float, 3> ThreeValues(const char* text)
{
    // Starts empty on each call, so a repeated key replaces the earlier numbers. Numbers after the
    // third are dropped.
    std::vector<float> values;
    ParseFloatList(text, values);
    std::array<float, 3> three{};
    for (size_t i = 0; i < three.size() && i < values.size(); ++i)
        three[i] = values[i];
    return three;
}

// Rounds to the nearest whole unit: 30 degrees is 1365.33 units and gives 1365.
int32_t ToUnitsRounded(float degrees)
{
    const float units = std::nearbyint(degrees * kUnitsPerDegree);
    // Converting a float outside the int32_t range is undefined, so such values give 0. NaN fails
    // both comparisons and gives 0 too.
    return units >= -2147483648.0f && units < 2147483648.0f ? static_cast<int32_t>(units) : 0;
}

} // namespace

ClientVehicleProperties::~ClientVehicleProperties() = default;

void ClientVehicleProperties::SetProperty(InternedName key, const char* text)
{
    // Each helper returns true when the key is its own, even if it stored nothing, and the chain
    // stops at the first that does.
    if (SetWheelProperty(key, text) || SetListProperty(key, text) || SetConvertedProperty(key, text))
        return;
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    for (const CurveKey& curve : CurveKeys()) {
        if (curve.key == key) {
            // "enginelorpmpitchatmax", for example, writes atMax of curve 3; the curve's other
            // three values keep what they had.
            ParseFloat(text, engine_curves[curve.curve].*curve.value);
            return;
        }
    }
    ClientGameObjectProperties::SetProperty(key, text);
    VehicleProperties::SetProperty(key, text);
}

// A linear search by number, since a wheel's position in the list says nothing about its number.
// The list keeps ownership of the result.
const ClientWheelProperties* ClientVehicleProperties::FindWheel(int32_t number) const
{
    for (const auto& wheel : wheels) {
        if (wheel->number == number)
            return wheel.get();
    }
    return nullptr;
}

bool ClientVehicleProperties::SetWheelProperty(InternedName key, const char* text)
{
    if (!KeyHasPrefix(key, kWheelPrefix))
        return false;
    const char* afterPrefix = key.Text() + std::strlen(kWheelPrefix);
    size_t length = 0;
    // length tells how many characters the number took. In "wheel2_x" it is 1, which leaves rest
    // at "_x" and the sub-key "x".
    const std::optional<int32_t> number = ParseKeyIndex(afterPrefix, 0, kMaxKeyIndex, false, 10, length);
    // One separator character after the number, then the sub-key.
    const char* rest = afterPrefix + length;
    // A wheel key without a usable number or sub-key is swallowed and creates no wheel. The order
    // matters: rest[1] may be read only once rest[0] is known not to be the terminator.
    if (!number || rest[0] == 0 || rest[1] == 0)
        return true;
    ClientWheelProperties* wheel = nullptr;
    for (const auto& existing : wheels) {
        if (existing->number == *number)
            wheel = existing.get();
    }
    // The first valid key for a number creates its wheel; later keys find the same one, so numbers
    // stay unique in the list.
    if (wheel == nullptr)
        wheel = wheels.emplace_back(std::make_unique<ClientWheelProperties>(*number)).get();
    wheel->SetProperty(InternedName(rest + 1), text);
    return true;
}

bool ClientVehicleProperties::SetListProperty(InternedName key, const char* text)
{
    float value = 0.0f;
    if (KeyHasPrefix(key, kSecondsToThrottlePrefix)) {
        // A number outside 1 to 64 stores nothing, yet the key still counts as handled.
        if (const auto n = ListIndex(key, kSecondsToThrottlePrefix, kMaxThrottlePoint)) {
            GrowTo(secondstothrottle, *n);
            // The partner level gets its default only if the entry is new, so a level set earlier
            // survives. With both lists empty, "secondstothrottle3" makes throttlevalue {0, 0,
            // 0.5}: skipped entries stay 0.
            if (throttlevalue.size() < static_cast<size_t>(*n)) {
                GrowTo(throttlevalue, *n);
                throttlevalue[*n - 1] = 0.5f;
            }
            ParseDouble(text, value);
            secondstothrottle[*n - 1] = value;
        }
        return true;
    }
    if (KeyHasPrefix(key, kThrottleValuePrefix)) {
        if (const auto n = ListIndex(key, kThrottleValuePrefix, kMaxThrottlePoint)) {
            GrowTo(throttlevalue, *n);
            // The mirror case: a level whose time is not yet listed gets 1 second. Growing both
            // lists for either key keeps them the same length.
            if (secondstothrottle.size() < static_cast<size_t>(*n)) {
                GrowTo(secondstothrottle, *n);
                secondstothrottle[*n - 1] = 1.0f;
            }
            ParseDouble(text, value);
            throttlevalue[*n - 1] = value;
        }
        return true;
    }
    // The two critical health lists share one path below but grow independently, with no default
    // for a partner.
    const char* prefix = nullptr;
    std::vector<float>* list = nullptr;
    if (KeyHasPrefix(key, kRandomPeriodPrefix)) {
        prefix = kRandomPeriodPrefix;
        list = &criticalhealthvalue_randomperiod;
    } else if (KeyHasPrefix(key, kRandomVariancePrefix)) {
        prefix = kRandomVariancePrefix;
        list = &criticalhealthvalue_randomvariance;
    } else {
        return false;
    }
    if (const auto n = ListIndex(key, prefix, kMaxKeyIndex)) {
        GrowTo(*list, *n);
        ParseDouble(text, value);
        (*list)[*n - 1] = value;
    }
    return true;
}

// Handles the keys whose value is kept twice, as written and in the form derived from it, so that
// both change together.
bool ClientVehicleProperties::SetConvertedProperty(InternedName key, const char* text)
{
    for (size_t part = 0; part < deploy_parts.size(); ++part) {
        ClientVehicleDeployPart& deploy = deploy_parts[part];
        if (key == kDeployMaxAngleKeys[part]) {
            // All three angles are replaced at once; those the text omits become 0, in degrees and
            // in units.
            deploy.max_angle_degrees = ThreeValues(text);
            for (size_t i = 0; i < 3; ++i)
                deploy.max_angle[i] = ToUnitsRounded(deploy.max_angle_degrees[i]);
            return true;
        }
        if (key == kDeployRateKeys[part]) {
            deploy.rate_degrees = ThreeValues(text);
            for (size_t i = 0; i < 3; ++i)
                deploy.rate[i] = deploy.rate_degrees[i] * 16384.0f / 360.0f;
            return true;
        }
    }
    if (key == kSpawnDoorMaxAngleKey) {
        // The units are recomputed only after a successful parse.
        if (ParseFloat(text, spawndoormaxangle))
            spawndoormaxangle_units = ToUnitsRounded(spawndoormaxangle);
        return true;
    }
    if (key == kSpawnDoorRateKey) {
        if (ParseFloat(text, spawndoorrate))
            spawndoorrate_units = spawndoorrate * kUnitsPerDegree;
        return true;
    }
    if (key == kSecondsToMaxWheelKey) {
        ParseFloat(text, secondstomaxwheel);
        // The floor avoids dividing by zero or by a tiny time: 0.5 seconds gives a rate of 2,
        // while 0 or a negative time gives 10000.
        steering_wheel_rate = secondstomaxwheel < 0.001f ? 10000.0f : 1.0f / secondstomaxwheel;
        return true;
    }
    return false;
}
