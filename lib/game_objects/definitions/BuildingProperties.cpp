// The keyword dispatch of the building definition: numbered mount zones, base types and child remapping.
#include "game_objects/definitions/BuildingProperties.h"

#include "game_objects/model/GameObjectManager.h"
#include "utils/AsciiCase.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Turns the key and text pairs of a building definition into fields, remap entries and mount
// zones. SetProperty tries four kinds of key in a fixed order, and the first that recognises a key
// ends the call, so only keys that none of them claims reach GameObjectProperties. Mount zone keys
// take a second step: the number picks a record through FindOrCreateMountZone, and the rest of the
// key goes to that record's own SetProperty. RemapChildName later reads what the child_remap keys
// stored.
#define BUILDING_ROW(member, type, def, parser) KEYWORD_ROW(BuildingProperties, member, parser),

const std::vector<KeywordRow<BuildingProperties>>& Keywords()
{
    // The rows are built on the first call and shared by every building definition, because they
    // describe members of the class and not values of one object.
    static const std::vector<KeywordRow<BuildingProperties>> rows{BUILDING_PROPERTIES_KEYWORDS(BUILDING_ROW)};
    return rows;
}

const InternedName kBaseTypeKey("basetype");
const InternedName kChildRemapKey("child_remap");
constexpr const char* kMountZonePrefix = "mountzone";

// The base type names in the order they are tested.
struct BaseTypeName {
    const char* name;
    int32_t code;
};
// Several names can share a code: "virtual_training" and "vt_building" both give 17, so a name
// can't be recovered from its code.
const BaseTypeName kBaseTypes[] = {
    {"amp_station", BuildingProperties::kBaseTypeAmpStation},
    {"comm_station", BuildingProperties::kBaseTypeCommStation},
    {"comm_station_dsp", BuildingProperties::kBaseTypeCommStationDsp},
    {"cryo_facility", BuildingProperties::kBaseTypeCryoFacility},
    {"tech_plant", BuildingProperties::kBaseTypeTechPlant},
    {"orbital_building", BuildingProperties::kBaseTypeOrbitalBuilding},
    {"orbital_station", BuildingProperties::kBaseTypeOrbitalStation},
    {"warpgate", BuildingProperties::kBaseTypeWarpgate},
    {"bridge_start", BuildingProperties::kBaseTypeBridgeStart},
    {"bridge_mid", BuildingProperties::kBaseTypeBridgeMid},
    {"bridge_end", BuildingProperties::kBaseTypeBridgeEnd},
    {"tower_a", BuildingProperties::kBaseTypeTowerA},
    {"tower_b", BuildingProperties::kBaseTypeTowerB},
    {"tower_c", BuildingProperties::kBaseTypeTowerC},
    {"meeting_center", BuildingProperties::kBaseTypeMeetingCenter},
    {"virtual_training", BuildingProperties::kBaseTypeVirtualTraining},
    {"vr_training", BuildingProperties::kBaseTypeVrTraining},
    {"vt_building", BuildingProperties::kBaseTypeVirtualTraining},
    {"bunker_gauntlet", BuildingProperties::kBaseTypeBunkerGauntlet},
    {"bunker_lg", BuildingProperties::kBaseTypeBunkerLarge},
    {"bunker_sm", BuildingProperties::kBaseTypeBunkerSmall},
    {"vt_dropship", BuildingProperties::kBaseTypeVtDropship},
    {"vt_spawn", BuildingProperties::kBaseTypeVtSpawn},
    {"vt_vehicle", BuildingProperties::kBaseTypeVtVehicle},
};

} // namespace

BuildingProperties::~BuildingProperties() = default;

void BuildingProperties::SetProperty(InternedName key, const char* text)
{
    // Each key with this prefix ends in this branch, even a malformed one, so no table keyword or
    // base class keyword may start with "mountzone".
    if (KeyHasPrefix(key, kMountZonePrefix)) {
        const char* afterPrefix = key.Text() + std::strlen(kMountZonePrefix);
        size_t length = 0;
        const std::optional<int32_t> number = ParseKeyIndex(afterPrefix, 1, kMaxMountZone, false, 10, length);
        // One separator character after the number, then the sub-key.
        const std::string_view rest(afterPrefix + length);
        // The remainder needs a separator and at least one more character. For
        // "mountzone12_location" the number is 12, length is 2, rest is "_location" and the zone
        // receives "location"; "mountzone12_" leaves only "_" and is dropped before a zone is
        // made.
        if (!number || rest.size() < 2)
            return;
        BuildingMountZoneProperties* zone = FindOrCreateMountZone(*number);
        if (zone != nullptr)
            zone->SetProperty(InternedName(std::string(rest.substr(1)).c_str()), text);
        return;
    }
    if (key == kBaseTypeKey) {
        // A string_view must not be built from a null pointer, so null is read as empty text.
        const std::string_view name = text != nullptr ? text : "";
        for (const BaseTypeName& type : kBaseTypes) {
            if (AsciiEqualsNoCase(name, type.name)) {
                basetype = type.code;
                return;
            }
        }
        return;
    }
    if (key == kChildRemapKey) {
        std::vector<std::string> words;
        SplitWords(text, words);
        // Words after the second are ignored, and with fewer than two the map stays as it was.
        if (words.size() >= 2 && !words[0].empty() && !words[1].empty())
            child_remap.insert_or_assign(InternedName(words[0].c_str()), InternedName(words[1].c_str()));
        return;
    }
    if (DispatchKeyword(Keywords(), *this, key, text))
        return;
    GameObjectProperties::SetProperty(key, text);
}

InternedName BuildingProperties::RemapChildName(InternedName className) const
{
    // One lookup only, with no following of chains: with a mapped to b and b mapped to c, a gives
    // b.
    const auto found = child_remap.find(className);
    return found != child_remap.end() ? found->second : className;
}

BuildingMountZoneProperties* BuildingProperties::FindOrCreateMountZone(int32_t number)
{
    if (number < 1 || number > kMaxMountZone)
        return nullptr;
    const size_t index = static_cast<size_t>(number) - 1;
    // Returning the existing record lets several keys for one number fill the same zone.
    if (index < mount_zones.size() && mount_zones[index])
        return mount_zones[index].get();
    BuildingMountZoneProperties* zone = owner != nullptr ? owner->CreateBuildingMountZoneProperties()
                                                         : new (std::nothrow) BuildingMountZoneProperties;
    if (zone == nullptr)
        return nullptr;
    zone->number = number;
    // The list only grows here; an unconditional resize would cut off higher zones when a lower
    // number comes later. Number 5 on an empty list gives index 4, size 5 and four null entries
    // before it. Growth moves the owning pointers, not the records, so zone pointers handed out
    // earlier stay valid.
    if (mount_zones.size() < index + 1)
        mount_zones.resize(index + 1);
    // The list takes ownership and will delete the record, including one that came from the
    // owner's factory.
    mount_zones[index].reset(zone);
    return zone;
}
