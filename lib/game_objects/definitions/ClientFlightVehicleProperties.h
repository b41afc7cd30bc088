// The client definition of an aircraft or drop pod class: the flight model over the client vehicle
// definition, with its height band, attitude limits, accelerations, turbulence, bones, landing, afterburners,
// free fall, water entry, flight sounds and alternate dismount points.
#pragma once

#include "game_objects/definitions/ClientVehicleProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

// The keywords parsed into the member of the same name: X(member, type, default, parser). Attitude limits
// are in degrees, the afterburner's capacitor values in milliseconds.
#define CLIENT_FLIGHT_VEHICLE_PROPERTIES_KEYWORDS(X)                                                         \
    X(flightminheight, float, 20.0f, ParseFloat)                                                             \
    X(flightmaxheight, float, 120.0f, ParseFloat)                                                            \
    X(flightmaxroll, float, 5.0f, ParseFloat)                                                                \
    X(flightmaxpitchatmaxspeed, float, 30.0f, ParseFloat)                                                    \
    X(flightmaxpitchatminspeed, float, 15.0f, ParseFloat)                                                    \
    X(flightmaxacceleration, float, 4.0f, ParseFloat)                                                        \
    X(flightminacceleration, float, -4.5f, ParseFloat)                                                       \
    X(flightrateofascent, float, 3.0f, ParseFloat)                                                           \
    X(flightrateofdescent, float, 2.0f, ParseFloat)                                                          \
    X(secondstoflight, float, 2.0f, ParseFloat)                                                              \
    X(flightturbulence, float, 0.0f, ParseFloat)                                                             \
    X(flightturbulencefreq, float, 0.0f, ParseFloat)                                                         \
    X(flightlandingmaxpitch, float, 10.0f, ParseFloat)                                                       \
    X(flightlandingpitchincrement, float, 2.0f, ParseFloat)                                                  \
    X(flighthashelicopterfeel, bool, false, ParseBool)                                                       \
    X(flightleftenginebonename, InternedName, "null", ParseName)                                             \
    X(flightrightenginebonename, InternedName, "null", ParseName)                                            \
    X(flighttailbonename, InternedName, "null", ParseName)                                                   \
    X(flightskidabonename, InternedName, "null", ParseName)                                                  \
    X(flightskidbbonename, InternedName, "null", ParseName)                                                  \
    X(flightskidcbonename, InternedName, "null", ParseName)                                                  \
    X(flightsecondstomaxpitch, float, 0.75f, ParseFloat)                                                     \
    X(flightsecondstomaxyaw, float, 0.75f, ParseFloat)                                                       \
    X(flightskidpositionmax, float, 0.5f, ParseFloat)                                                        \
    X(flightusestfdb, bool, true, ParseBool)                                                                 \
    X(flightcontrailthrottlevalue, float, 0.3f, ParseFloat)                                                  \
    X(flightcanelevate, bool, false, ParseBool)                                                              \
    X(flightelevateacceleration, float, 10.0f, ParseFloat)                                                   \
    X(flightloweracceleration, float, 10.0f, ParseFloat)                                                     \
    X(flightverticalfractionatmaxspeed, float, 0.0f, ParseFloat)                                             \
    X(flightgravityactsatlowspeed, bool, false, ParseBool)                                                   \
    X(flightgravitycutoffspeed, float, 0.1f, ParseFloat)                                                     \
    X(flightmomentumturncutoff, float, 0.075f, ParseFloat)                                                   \
    X(flightmomentumfactors, Vector3d, (Vector3d{1.0f, 1.0f, 0.5f}), ParseVector3)                           \
    X(flightmaxyawmaxpitchpenaltypercentage, float, 1.0f, ParseFloat)                                        \
    X(flightdustcreationheight, float, 0.0f, ParseFloat)                                                     \
    X(flightdustcreationoffset, float, 0.0f, ParseFloat)                                                     \
    X(flightdusteffectname, InternedName, "", ParseName)                                                     \
    X(flighthasafterburners, bool, false, ParseBool)                                                         \
    X(flightafterburnerforce, float, 100.0f, ParseFloat)                                                     \
    X(flightafterburnerbuildup, float, 500.0f, ParseFloat)                                                   \
    X(flightafterburnerturbulencestart, float, 3.0f, ParseFloat)                                             \
    X(flightafterburnerturbulencestartduration, float, 1000.0f, ParseFloat)                                  \
    X(flightafterburnerturbulencestandard, float, 1.0f, ParseFloat)                                          \
    X(flightafterburnerturbulencefrequency, float, 33.33f, ParseFloat)                                       \
    X(flightafterburnermaxcapacitorduration, float, 5000.0f, ParseFloat)                                     \
    X(flightafterburnercapacitorrechargerate, float, 10000.0f, ParseFloat)                                   \
    X(flightafterburnercapacitorrechargeratedelay, float, 1000.0f, ParseFloat)                               \
    X(flightlandingspeed, float, 0.35f, ParseFloat)                                                          \
    X(flightlandingheight, float, 15.0f, ParseFloat)                                                         \
    X(flightzerothrottleforlanding, bool, false, ParseBool)                                                  \
    X(flightheightforsoftlanding, float, 0.0f, ParseFloat)                                                   \
    X(flightthrottledown, float, 1.0f, ParseFloat)                                                           \
    X(flightlandingenginespeed, float, 10.0f, ParseFloat)                                                    \
    X(flightlandingenginemaxrotation, float, 145.0f, ParseFloat)                                             \
    X(flightminbailheight, float, 20.0f, ParseFloat)                                                         \
    X(flightcountdowntofadeout, float, 3.0f, ParseFloat)                                                     \
    X(flightcountdowntodestruction, float, 3.0f, ParseFloat)                                                 \
    X(flightfreefalldropheight, float, 1000.0f, ParseFloat)                                                  \
    X(flightfreefalldropangle, float, 15.0f, ParseFloat)                                                     \
    X(flightfreefallrotationspeed, float, 20.0f, ParseFloat)                                                 \
    X(flightfreefallcamerapitchfreq, float, 300000.0f, ParseFloat)                                           \
    X(flightfreefallcamerayawfreq, float, 300000.0f, ParseFloat)                                             \
    X(flightfreefallcamerapitchamp, float, 0.2f, ParseFloat)                                                 \
    X(flightfreefallcamerayawamp, float, 0.2f, ParseFloat)                                                   \
    X(flightfreefallcameraradius, float, 12.0f, ParseFloat)                                                  \
    X(flightfreefallcamerarotates, bool, false, ParseBool)                                                   \
    X(flightfreefallcinematiccamera, bool, true, ParseBool)                                                  \
    X(flightfreefallcinematiccameraheight, float, 600.0f, ParseFloat)                                        \
    X(flightfreefallcamerafinalpitchangle, float, 30.0f, ParseFloat)                                         \
    X(flightfreefallsecondstocatchup, float, 3.0f, ParseFloat)                                               \
    X(flightfreefallsecondstowatchbeforecatchup, float, 1.0f, ParseFloat)                                    \
    X(flightdroppodautodismounttime, float, 2.0f, ParseFloat)                                                \
    X(flightwatermindownwardvelocity, float, 0.01f, ParseFloat)                                              \
    X(flightwatermaxdownwardvelocity, float, 0.1f, ParseFloat)                                               \
    X(flightwaterminspeedreduction, float, 0.8f, ParseFloat)                                                 \
    X(flightwatermaxspeedreduction, float, 0.4f, ParseFloat)                                                 \
    X(flightwatermaxentryangle_y, int32_t, 2048, ParseAngle)                                                 \
    X(sound_liftoff, SoundRecord, SoundRecord("", 0.8f, 200.0f), ParseSoundRecord)                           \
    X(sound_landing, SoundRecord, SoundRecord("", 0.8f, 200.0f), ParseSoundRecord)                           \
    X(sound_cargo_bay_open, SoundRecord, SoundRecord("", 1.0f, 80.0f), ParseSoundRecord)                     \
    X(sound_cargo_bay_close, SoundRecord, SoundRecord("", 1.0f, 80.0f), ParseSoundRecord)                    \
    X(sound_engine_warmup, SoundRecord, SoundRecord("", 1.0f, 50.0f), ParseSoundRecord)                      \
    X(sound_range, float, 80.0f, ParseFloat)                                                                 \
    X(sound_volume, float, 0.8f, ParseFloat)                                                                 \
    X(sound_afterburner_fire, SoundRecord, SoundRecord("", 0.9f, 80.0f), ParseSoundRecord)                   \
    X(sound_afterburner_loop, SoundRecord, SoundRecord("", 0.9f, 80.0f), ParseSoundRecord)                   \
    X(sound_afterburner_fadeintime_ms, uint32_t, 1000u, ParseUnsigned)                                       \
    X(sound_afterburner_fadeouttime_ms, uint32_t, 1000u, ParseUnsigned)                                      \
    X(flightrender, bool, true, ParseBool)                                                                   \
    X(flightisalwaysservercontrolled, bool, false, ParseBool)                                                \
    X(flightengineuseyorient, bool, true, ParseBool)                                                         \
    X(flightengineuseroll, bool, true, ParseBool)                                                            \
    X(flight_water_effect_tail_bone, InternedName, "", ParseName)                                            \
    X(flight_water_effect_spray_pct, float, 0.45f, ParseFloat)                                               \
    X(flight_water_effect_tail_root_dist, float, 2.5f, ParseFloat)                                           \
    X(alternate_dismount_mp_id, int32_t, -1, ParseInt)                                                       \
    X(alternate_dismount_mz_id, int32_t, -1, ParseInt)

// Keeps a flight vehicle class's settings as public members that start at a default and are
// overwritten as key and text pairs reach SetProperty. One X list carries the whole set:
// KEYWORD_MEMBER turns it into the members here, and the row macro beside SetProperty turns the
// same lines into the lookup table. A new keyword therefore needs one new X line, with a parser
// that can write to the given type, and member and row cannot drift apart. Keys outside the list
// pass to ClientVehicleProperties, so a keyword added here under a name that class also reads
// would keep the text from it.
class ClientFlightVehicleProperties : public ClientVehicleProperties {
public:
    // The defaulted constructor relies on the defaults in the keyword list, so an object is usable
    // before any key arrives and a key that is left out keeps its listed value. Without other keys
    // the height band runs from 20 to 120, and the acceleration limits are 4.0 and -4.5, the lower
    // one being signed. If "flightmaxroll" then arrives with "12", its row hands the text to
    // ParseFloat, which replaces the 5.0 in that member and touches no other.
    ClientFlightVehicleProperties() = default;
    // Declared here and defaulted in the source file, so the code that destroys the sound records
    // and names is generated in one place. The override compiles only while the base destructor is
    // virtual, which is what lets an object be deleted through a base pointer. Declaring it also
    // suppresses the implicit move operations, so a move of this class falls back to a copy.
    ~ClientFlightVehicleProperties() override;

    // The keywords of the table; every other key goes to the client vehicle definition.
    void SetProperty(InternedName key, const char* text) override;

    // Expands to one member for each X line, in list order, which is also their order of
    // initialisation. The list supplies no semicolons, so KEYWORD_MEMBER has to end each
    // declaration itself. A default goes straight into the member without passing its parser and
    // so must be in the stored form: 2048 for flightwatermaxentryangle_y is a value as ParseAngle
    // would leave it, not the text a definition would hold. A default with commas inside braces
    // needs outer parentheses, as flightmomentumfactors has, because the preprocessor would
    // otherwise split it into extra macro arguments; the SoundRecord defaults are covered by their
    // own call parentheses.
    CLIENT_FLIGHT_VEHICLE_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
