// The client part of a vehicle class's definition: steering wheel and throttle, torques, strafing, hover and
// flight limits, the three-layer engine sound, deployment bones, spawn doors, collision sounds, water,
// force-field damage effects and the wheels.
#pragma once

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Vector3d.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/ClientWheelProperties.h"
#include "game_objects/definitions/EngineSoundCurve.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"
#include "game_objects/definitions/VehicleProperties.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser). Angles are in
// 16384 units a turn; "maxspeed", "minspeed" and "strafespeed" in kilometres per hour.
#define CLIENT_VEHICLE_PROPERTIES_KEYWORDS(X)                                                                \
    X(steeringwheelbone, InternedName, "null", ParseName)                                                    \
    X(secondstofullthrottle, float, 1.0f, ParseFloat)                                                        \
    X(secondstofullreversethrottle, float, 4.0f, ParseFloat)                                                 \
    X(maxsteeringwheel_left, EulerAngles16, (EulerAngles16{0, 0, 1365}), ParseAngles3)                       \
    X(maxsteeringwheel_right, EulerAngles16, (EulerAngles16{0, 0, -1365}), ParseAngles3)                     \
    X(throttletorque, float, 600.0f, ParseFloat)                                                             \
    X(idletorque, float, 100.0f, ParseFloat)                                                                 \
    X(braketorque, float, 1000.0f, ParseFloat)                                                               \
    X(treadturntorque, float, 150.0f, ParseFloat)                                                            \
    X(mininclineangle, float, 10.0f, ParseFloat)                                                             \
    X(maxinclineangle, float, 45.0f, ParseFloat)                                                             \
    X(secondstilinclinepenaltykicksin, float, 0.0f, ParseFloat)                                              \
    X(firingforce, float, 10.0f, ParseFloat)                                                                 \
    X(ishovervehicle, bool, false, ParseBool)                                                                \
    X(cockpitview, bool, false, ParseBool)                                                                   \
    X(istreaded, bool, false, ParseBool)                                                                     \
    X(strafespeed, float, 10.0f, ParseFloat)                                                                 \
    X(strafefractionatmaxspeed, float, 0.0f, ParseFloat)                                                     \
    X(secondstomaxstrafe, float, 1.0f, ParseFloat)                                                           \
    X(secondstozerostrafe, float, 1.0f, ParseFloat)                                                          \
    X(strafeturnspeed, float, 0.0f, ParseFloat)                                                              \
    X(strafeturncutoff, float, 0.1f, ParseFloat)                                                             \
    X(canfly, bool, false, ParseBool)                                                                        \
    X(maxyawspeed, float, 5.0f, ParseFloat) /* degrees */                                                    \
    X(minyawspeed, float, 1.0f, ParseFloat)                                                                  \
    X(maxspeed, float, 50.0f, ParseFloat)                                                                    \
    X(minspeed, float, 5.0f, ParseFloat)                                                                     \
    X(aggregateinertiafactors, Vector3d, (Vector3d{1.0f / 12, 1.0f / 12, 1.0f / 12}), ParseVector3)          \
    X(chasecamerabonename, InternedName, "null", ParseName)                                                  \
    X(chasecameraviewpoint, Vector3d, Vector3d(), ParseVector3)                                              \
    X(engineidlename, InternedName, "", ParseName)                                                           \
    X(enginelorpmname, InternedName, "", ParseName)                                                          \
    X(enginehirpmname, InternedName, "", ParseName)                                                          \
    X(enginemindistance, float, 10.0f, ParseFloat)                                                           \
    X(enginemaxdistance, float, 100.0f, ParseFloat)                                                          \
    X(noanims, bool, false, ParseBool)                                                                       \
    X(physics_deployed, InternedName, "", ParseName)                                                         \
    X(deploybonename, InternedName, "", ParseName)                                                           \
    X(deploybonename2, InternedName, "", ParseName)                                                          \
    X(deploybonename3, InternedName, "", ParseName)                                                          \
    X(terminalbonename, InternedName, "", ParseName)                                                         \
    X(terminalmaxdist, float, 0.0f, ParseFloat)                                                              \
    X(terminalrate, float, 0.0f, ParseFloat)                                                                 \
    X(spawndoorleftfrontbonename, InternedName, "", ParseName)                                               \
    X(spawndoorleftrearbonename, InternedName, "", ParseName)                                                \
    X(spawndoorrightfrontbonename, InternedName, "", ParseName)                                              \
    X(spawndoorrightrearbonename, InternedName, "", ParseName)                                               \
    X(trunkzorientation, int32_t, 0, ParseAngle)                                                             \
    X(namefloatposition, Vector3d, (Vector3d{0.0f, 0.0f, 3.0f}), ParseVector3)                               \
    X(passengerfloatyoffset, float, -0.5f, ParseFloat)                                                       \
    X(strafesoundfile, InternedName, "", ParseName)                                                          \
    X(strafesoundminvolume, float, 1.0f, ParseFloat)                                                         \
    X(strafesoundmaxvolume, float, 1.0f, ParseFloat)                                                         \
    X(strafesoundmindistance, float, 1.0f, ParseFloat)                                                       \
    X(strafesoundmaxdistance, float, 1.0f, ParseFloat)                                                       \
    X(bouncesoundname, InternedName, "", ParseName)                                                          \
    X(headonsoundname, InternedName, "", ParseName)                                                          \
    X(numbouncesounds, int32_t, 0, ParseInt)                                                                 \
    X(numheadonsounds, int32_t, 0, ParseInt)                                                                 \
    X(bouncesoundminvolume, float, 0.5f, ParseFloat)                                                         \
    X(bouncesoundmaxvolume, float, 0.8f, ParseFloat)                                                         \
    X(headonsoundminvolume, float, 0.5f, ParseFloat)                                                         \
    X(headonsoundmaxvolume, float, 0.8f, ParseFloat)                                                         \
    X(radarindicateslocationfordriver, bool, true, ParseBool)                                                \
    X(wantswater, bool, false, ParseBool)                                                                    \
    X(water_floatsatmaxdragdepth, bool, false, ParseBool)                                                    \
    X(water_maxspeedpercentage_hover_secondstil, float, 1.0f, ParseFloat)                                    \
    X(hover_animzoffset, float, 0.0f, ParseFloat)                                                            \
    X(hover_animzoffsettime, float, 0.5f, ParseFloat)                                                        \
    X(heightforcollisionzone, float, 3.0f, ParseFloat)                                                       \
    X(sound_deploy, SoundRecord, SoundRecord("", 0.8f, 50.0f), ParseSoundRecord)                             \
    X(sound_undeploy, SoundRecord, SoundRecord("", 0.8f, 50.0f), ParseSoundRecord)                           \
    X(sound_special_mode, SoundRecord, SoundRecord("", 0.7f, 10.0f), ParseSoundRecord)                       \
    X(sound_unload, SoundRecord, SoundRecord("", 0.8f, 50.0f), ParseSoundRecord)                             \
    X(heavymountstring, InternedName, "hev", ParseName)                                                      \
    X(triggeranimationoncreation, InternedName, "null", ParseName)                                           \
    X(numdeathanims, int32_t, -1, ParseInt)                                                                  \
    X(mincamdist, float, 6.0f, ParseFloat)                                                                   \
    X(force_field_effect, InternedName, "null", ParseName)                                                   \
    X(force_field_damage_effect, InternedName, "null", ParseName)                                            \
    X(force_field_damage_min_time, float, 0.5f, ParseFloat) /* seconds */                                    \
    X(force_field_damage_max_time, float, 5.0f, ParseFloat)                                                  \
    X(force_field_damage_min_hit_points, float, 10.0f, ParseFloat)                                           \
    X(force_field_damage_max_hit_points, float, 100.0f, ParseFloat)

// One of the three parts that deploying moves: its maximum angles and rates, in degrees and in angle units.
struct ClientVehicleDeployPart {
    // The angles as the definition gives them, one per axis position in the text. A key that lists
    // fewer than three numbers leaves the remaining entries at 0.
    std::array<float, 3> max_angle_degrees{};
    // Derived from max_angle_degrees entry by entry whenever the key is set: 90 degrees becomes
    // 4096. Code that changes the degrees directly must update this too, since nothing recomputes
    // it later.
    std::array<int32_t, 3> max_angle{}; // rounded
    // The rates as the definition gives them, filled like the angles: missing numbers become 0 and
    // extra ones are dropped.
    std::array<float, 3> rate_degrees{};
    // Derived as degrees * 16384 / 360, so 30 degrees becomes about 1365.33. The fraction is kept
    // here, where max_angle would hold 1365.
    std::array<float, 3> rate{}; // angle units a second, not rounded
};

// Holds the client's values for a vehicle class, filled one key at a time through SetProperty.
// Some keys are plain table rows, while others write into lists, curves, deploy parts or wheels,
// or update a derived value beside the one given. VehicleProperties is a virtual base, so a class
// that also reaches it virtually by another path still has a single copy of it. Every member
// starts with a default, so a definition that omits a key still has a value for it.
class ClientVehicleProperties : public ClientGameObjectProperties, public virtual VehicleProperties {
public:
    // The six engine sound curves: each layer's volume, then its pitch.
    enum EngineCurve : size_t {
        // The order is part of the key lookup: the .cpp computes a curve's index as layer * 2 +
        // quantity, with idle, lorpm and hirpm as layers 0 to 2, volume as 0 and pitch as 1. A new
        // layer or quantity needs matching changes there and in the defaults of engine_curves.
        kIdleVolume,
        kIdlePitch,
        kLoRpmVolume,
        kLoRpmPitch,
        kHiRpmVolume,
        kHiRpmPitch,
        // Not a curve: being last, it equals the number of curves, 6, and sizes engine_curves.
        kEngineCurveCount
    };
    // Numbered throttle points are numbered 1 to this.
    static constexpr int32_t kMaxThrottlePoint = 64;

    ClientVehicleProperties() = default;
    // Declaring the destructor suppresses the implicit move operations, and a list of unique_ptr
    // cannot be copied, so an object of this class can be neither copied nor moved. Hand it around
    // by reference or pointer.
    ~ClientVehicleProperties() override;

    // In this order: wheel keys ("wheel<N><separator><sub-key>"), the numbered throttle curve and critical
    // health lists (N from 1), the keywords of the tables with the deploy, spawn door and steering wheel
    // conversions; every other key goes to the client part and then to the vehicle definition.
    void SetProperty(InternedName key, const char* text) override;

    // The wheel of that number, or null.
    const ClientWheelProperties* FindWheel(int32_t number) const;

    // Expands the keyword list into members. The .cpp expands the same list into dispatch rows, so
    // one new row adds both the member and its keyword. A new keyword must not begin with "wheel"
    // or with one of the numbered list prefixes, because those keys are claimed before the table
    // is searched.
    CLIENT_VEHICLE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    float secondstomaxwheel = 0.5f;
    // Recomputed each time "secondstomaxwheel" is set; the two defaults already agree, as 1 / 0.5
    // = 2. Writing secondstomaxwheel directly leaves this value stale.
    float steering_wheel_rate = 2.0f; // 1 / secondstomaxwheel, 10000 below 0.001
    // Indexed by EngineCurve, so the initialisers must stay in that order: volume then pitch for
    // idle, low and high rpm. Each curve key overwrites a single float, which means a definition
    // can change one point and keep the other defaults of the same curve.
    std::array<EngineSoundCurve, kEngineCurveCount> engine_curves{
        EngineSoundCurve{0.25f, 1.0f, 0.0f, 0.0f}, EngineSoundCurve{0.25f, 0.75f, 1.25f, 1.25f},
        EngineSoundCurve{0.25f, 0.0f, 1.0f, 0.0f}, EngineSoundCurve{0.25f, 0.75f, 1.0f, 1.5f},
        EngineSoundCurve{0.25f, 0.0f, 0.0f, 1.0f}, EngineSoundCurve{0.25f, 0.5f, 0.5f, 1.0f}};
    // Entry 0 belongs to the keys without a number, "deploymaxangle" and "deployrate"; entries 1
    // and 2 belong to those ending in 2 and 3. SetConvertedProperty uses this array's length to
    // index its key arrays, so a longer array needs more keys there.
    std::array<ClientVehicleDeployPart, 3> deploy_parts;
    // Kept as written. A successful parse of "spawndoormaxangle" sets this and the units below
    // together.
    float spawndoormaxangle = 0.0f; // degrees
    // The same angle rounded to whole units: 45 degrees gives 2048. An angle whose units do not
    // fit an int32_t gives 0.
    int32_t spawndoormaxangle_units = 0;
    // Set together with spawndoorrate_units, and only a successful parse updates the latter.
    float spawndoorrate = 0.0f; // degrees a second
    // The same rate in angle units a second, with its fraction kept: 10 degrees a second gives
    // about 455.11.
    float spawndoorrate_units = 0.0f;
    // The throttle curve: the seconds to climb to each level from the one before.
    std::vector<float> secondstothrottle;
    // The level reached at each point, paired by index with secondstothrottle: point N is entry N
    // - 1 in both. Setting either key grows both lists to the same length. The named point's
    // missing partner gets a default, 0.5 for a level or 1 second for a time, while points skipped
    // on the way are 0 in both. Code that edits one list by hand must keep the lengths equal.
    std::vector<float> throttlevalue;
    // Entry N - 1 holds the value numbered N, and numbers skipped on the way are 0. Empty until a
    // numbered key arrives.
    std::vector<float> criticalhealthvalue_randomperiod;
    // Filled like the period list but sized on its own, so the two can differ in length. Check
    // both sizes before reading them by a common index.
    std::vector<float> criticalhealthvalue_randomvariance;
    // In the order their numbers first appeared.
    std::vector<std::unique_ptr<ClientWheelProperties>> wheels;

private:
    // The three helpers return whether the key was theirs, not whether a value was stored. This
    // one claims every key that begins with "wheel", including malformed ones, so no such key
    // reaches the table or the base classes. A well-formed key finds or creates its wheel and
    // passes the sub-key on to it.
    bool SetWheelProperty(InternedName key, const char* text);
    // Claims each key that begins with one of the four list prefixes. A missing or out-of-range
    // number leaves the lists unchanged but still returns true, which keeps the key from the later
    // steps.
    bool SetListProperty(InternedName key, const char* text);
    // Compares whole keys rather than prefixes, so a deploy key with any other ending returns
    // false and goes on to the table, the curves and the bases.
    bool SetConvertedProperty(InternedName key, const char* text);
};
