// The numbered lists and the keyword dispatch of the client part of a building class's definition.
#include "game_objects/definitions/ClientBuildingProperties.h"

#include <cstring>
#include <optional>

namespace {

#define CLIENT_BUILDING_ROW(member, type, def, parser) KEYWORD_ROW(ClientBuildingProperties, member, parser),

const std::vector<KeywordRow<ClientBuildingProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientBuildingProperties>> rows{
        CLIENT_BUILDING_PROPERTIES_KEYWORDS(CLIENT_BUILDING_ROW)};
    return rows;
}

// Parses the text into a value and, when that succeeds, stores it as entry n of the list (from 1), growing
// the list with the filler up to it; a text that does not parse leaves the entry as it was.
template <class T, class Parse>
void SetEntry(std::vector<T>& list, int32_t n, const T& filler, const char* text, Parse parse)
{
    if (list.size() < static_cast<size_t>(n))
        list.resize(static_cast<size_t>(n), filler);
    T value = list[static_cast<size_t>(n) - 1];
    if (parse(text, value))
        list[static_cast<size_t>(n) - 1] = value;
}

} // namespace

ClientBuildingProperties::ClientBuildingProperties()
{
    physics = InternedName("building");
    destroyedphysics = InternedName("destroyedbuilding");
}

ClientBuildingProperties::~ClientBuildingProperties() = default;

void ClientBuildingProperties::SetProperty(InternedName key, const char* text)
{
    if (SetListProperty(key, text) || DispatchKeyword(Keywords(), *this, key, text))
        return;
    BuildingProperties::SetProperty(key, text);
    ClientGameObjectProperties::SetProperty(key, text);
}

bool ClientBuildingProperties::SetListProperty(InternedName key, const char* text)
{
    // The prefixes in the order they are compared: a longer one that begins with a shorter one comes first.
    enum List { kBarrier, kAngleBarrier, kPhysicsBarrier, kHingeMax, kHingeMin, kHinge, kAnimObject };
    static const struct {
        const char* prefix;
        List list;
    } kPrefixes[] = {{"barrier", kBarrier},
                     {"anglebarrier", kAngleBarrier},
                     {"physicsbarrier", kPhysicsBarrier},
                     {"physicshingemax", kHingeMax},
                     {"physicshingemin", kHingeMin},
                     {"physicshinge", kHinge},
                     {"buildinganimobject", kAnimObject}};
    for (const auto& entry : kPrefixes) {
        if (!KeyHasPrefix(key, entry.prefix))
            continue;
        const std::optional<int32_t> n =
            ParseKeyIndex(key.Text() + std::strlen(entry.prefix), 1, kMaxKeyIndex, true);
        if (!n)
            return true;
        const auto parseAngle = [](const char* value, int32_t& target) { return ParseAngle(value, target); };
        const auto parseName = [](const char* value, InternedName& target) {
            return ParseName(value, target);
        };
        switch (entry.list) {
        case kBarrier:
            SetEntry(barrier, *n, Vector3d(), text,
                     [](const char* value, Vector3d& target) { return ParseVector3(value, target); });
            break;
        case kAngleBarrier:
            SetEntry(anglebarrier, *n, 0, text, parseAngle);
            break;
        case kPhysicsBarrier:
            SetEntry(physicsbarrier, *n, NullName(), text, parseName);
            break;
        case kHingeMax:
            SetEntry(physicshingemax, *n, 0, text, parseAngle);
            break;
        case kHingeMin:
            SetEntry(physicshingemin, *n, 0, text, parseAngle);
            break;
        case kHinge: {
            if (physicshinge.size() < static_cast<size_t>(*n))
                physicshinge.resize(static_cast<size_t>(*n), false);
            bool value = false;
            if (ParseBool(text, value))
                physicshinge[static_cast<size_t>(*n) - 1] = value;
            break;
        }
        case kAnimObject:
            SetEntry(buildinganimobject, *n, NullName(), text, parseName);
            break;
        }
        return true;
    }
    return false;
}
