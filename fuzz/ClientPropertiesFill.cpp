// Fuzzes the filling of the client definitions: each input line is a key and its value text, handed to one of
// every client definition class and client mount record as a filler hands them; then the numbered lists,
// fire modes and wheels are checked against their bounds and the readers are run over what was filled.
#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/ClientAvatarProperties.h"
#include "game_objects/definitions/ClientBuildingMountZoneProperties.h"
#include "game_objects/definitions/ClientBuildingProperties.h"
#include "game_objects/definitions/ClientCargoMountPointProperties.h"
#include "game_objects/definitions/ClientCreatureProperties.h"
#include "game_objects/definitions/ClientDoorProperties.h"
#include "game_objects/definitions/ClientEquipmentMountPointProperties.h"
#include "game_objects/definitions/ClientEquipmentMountZoneProperties.h"
#include "game_objects/definitions/ClientFlightVehicleProperties.h"
#include "game_objects/definitions/ClientInventoryObjectProperties.h"
#include "game_objects/definitions/ClientMountZoneProperties.h"
#include "game_objects/definitions/ClientProjectileProperties.h"
#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/definitions/ClientVehicleSeatProperties.h"
#include "game_objects/definitions/ClientWeaponMountPointProperties.h"
#include "game_objects/definitions/ClientWeaponProperties.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keys longer than this are cut, so that one input can't fill the name table with a huge name.
constexpr size_t kMaxKeyLength = 64;

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view doesn't own the bytes and may hold zeros anywhere; the definitions below are made
    // anew for each input, so no property set by one input reaches the next.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ClientFlightVehicleProperties flight;
    ClientWeaponProperties weapon;
    ClientProjectileProperties projectile;
    ClientBuildingProperties building;
    ClientAvatarProperties avatar;
    ClientArmorProperties armor;
    ClientTerminalProperties terminal;
    ClientDoorProperties door;
    ClientCreatureProperties creature;
    ClientInventoryObjectProperties item;
    ClientVehicleSeatProperties seat;
    ClientWeaponMountPointProperties weaponPoint;
    ClientMountZoneProperties zone;
    ClientCargoMountPointProperties cargoPoint;
    ClientEquipmentMountPointProperties equipmentPoint;
    ClientEquipmentMountZoneProperties equipmentZone;
    ClientBuildingMountZoneProperties buildingZone;
    // Every line goes to all of these through the base class, so each class also meets keys meant
    // for the others.
    std::vector<ObjectProperties*> all{
        &flight,   &weapon,     &projectile,     &building,      &avatar,      &armor,
        &terminal, &door,       &creature,       &item,          &seat,        &weaponPoint,
        &zone,     &cargoPoint, &equipmentPoint, &equipmentZone, &buildingZone};
    size_t lines = 0;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        // A last line without a line feed ends at the input's end; start then moves past the size
        // and the loop stops. For "a 1\nb" the lines are 0 to 3 and 4 to 5, and start ends at 6.
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        // Blank and keyless lines count too, so this is an upper limit on the lines that reach the
        // definitions.
        ++lines;

        const size_t space = line.find(' ');
        // Only the first space splits: "a 3 4" gives the key "a" and the text "3 4". Without a
        // space the whole line is the key and the text is empty; a leading space leaves the key
        // empty.
        std::string key(line.substr(0, space == std::string_view::npos ? line.size() : space));
        std::string text(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
        // Both strings are passed on as C strings, so they are cut at their first zero byte. When
        // the key has none, find gives npos and the minimum is kMaxKeyLength.
        key = key.substr(0, std::min(key.find('\0'), kMaxKeyLength));
        text = text.substr(0, text.find('\0'));
        // Tested after the cut, so a line that starts with a zero byte is skipped as well.
        if (key.empty())
            continue;
        const InternedName interned(key.c_str());
        for (ObjectProperties* definition : all) {
            definition->SetProperty(interned, text.c_str());
            // Runs after every property instead of once at the end, so it has to cope with
            // half-filled definitions and with being repeated on the same one.
            definition->PostLoad();
        }
    }

    // The limit here is the constant itself, while the fire modes further down may hold one entry
    // more than theirs.
    Require(flight.secondstothrottle.size() <=
            static_cast<size_t>(ClientVehicleProperties::kMaxThrottlePoint));
    Require(flight.throttlevalue.size() <= static_cast<size_t>(ClientVehicleProperties::kMaxThrottlePoint));
    Require(flight.criticalhealthvalue_randomperiod.size() <= static_cast<size_t>(kMaxKeyIndex));
    // One line may add at most one wheel, however often PostLoad has run since.
    Require(flight.wheels.size() <= lines);
    // Each wheel must be found again by its own number. The float is compared exactly, so it has
    // to be the plain conversion of the current tread, even after a later line changed it.
    for (const auto& wheel : flight.wheels)
        Require(flight.FindWheel(wheel->number) != nullptr &&
                wheel->tread_float == static_cast<float>(wheel->tread));
    // Three angles are required of every part, however few of them the input gave.
    for (const ClientVehicleDeployPart& part : flight.deploy_parts)
        Require(part.max_angle_degrees.size() == 3);
    flight.engine_curves[ClientVehicleProperties::kIdleVolume].Evaluate(0.5f);

    Require(weapon.client_fire_modes.size() <= static_cast<size_t>(WeaponProperties::kMaxFireMode) + 1);
    // Goes two past the last mode, so the readers also get numbers without a mode: with three
    // modes it asks for 0 to 4, with none still for 0 and 1.
    for (uint32_t mode = 0; mode < weapon.client_fire_modes.size() + 2; ++mode) {
        weapon.ResolveFireModeBones(mode, nullptr);
        // The first argument grows seven times as fast as the mode, so it soon leaves a short list
        // behind: mode 3 asks with 21.
        weapon.GetMuzzleName(mode * 7, mode);
        weapon.GetReloadSound(mode);
        weapon.GetChangeFireModeSound(mode);
        if (const ClientFireMode* fireMode = weapon.GetClientFireMode(mode)) {
            // The highest muzzle number is itself allowed and counting starts at 0, hence one
            // entry more than the constant.
            Require(fireMode->muzzle_names.size() <= static_cast<size_t>(ClientFireMode::kMaxMuzzle) + 1);
            Require(fireMode->clip_texture_names.size() <= static_cast<size_t>(kMaxKeyIndex) + 1);
            // The bones are either not there at all or match the names one for one; a partly
            // filled list would break indexing both by the same muzzle.
            Require(fireMode->muzzle_bones.size() == fireMode->muzzle_names.size() ||
                    fireMode->muzzle_bones.empty());
        }
    }
    // Checked after the loop because the loop also resolved bones for two modes past the end,
    // which must not push this list over its limit.
    Require(weapon.fire_modes_resolved.size() <= static_cast<size_t>(WeaponProperties::kMaxFireMode) + 1);

    // The effect is made anew on each turn, so a value left by one empire can't pass for the next
    // one's.
    for (int32_t empire = -1; empire <= 3; ++empire) {
        InternedName effect;
        projectile.GetProjectileEffect(effect, empire);
    }
    projectile.GetRandomSound();

    // These lists share one limit, so their lengths are gathered and checked in one loop.
    for (size_t length :
         {building.barrier.size(), building.anglebarrier.size(), building.physicsbarrier.size(),
          building.physicshinge.size(), building.physicshingemin.size(), building.physicshingemax.size(),
          building.buildinganimobject.size()})
        Require(length <= static_cast<size_t>(kMaxKeyIndex));
    // Both ends lie outside 0 to kHolsterRows - 1, and the same number serves as both arguments,
    // so each is tried below zero and at the constant itself.
    for (int32_t row = -1; row <= ClientArmorProperties::kHolsterRows; ++row)
        armor.GetHolsterBone(row, row);
    // The results of these calls are dropped; they only have to return, whether or not a line
    // filled the seat.
    seat.GetMountSound(true);
    seat.GetDismountSound(false);
    return 0;
}
