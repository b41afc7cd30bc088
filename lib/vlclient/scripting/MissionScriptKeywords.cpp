// The "$" keyword table and the conversion of a line's arguments for its builder.
#include "vlclient/scripting/MissionScriptKeywords.h"

#include "game_objects/model/GameObject.h"
#include "utils/LeadingNumber.h"
#include "vlclient/scripting/MissionScript.h"

#include <string_view>

namespace {

using K = MissionScript::Keyword;
// Stands in the maximum column for no upper limit. It is the largest int32_t, so the test count >
// maxArguments can never be true for such a row and needs no special case.
constexpr int32_t kAny = kAnyArgumentCount;

} // namespace

// The size 67 is written here and in the header, and both must change with a new row: one row too
// many does not compile, while one too few leaves a zeroed row with a null token. A new row also
// needs either a shape in FixedShape or a case in ConvertMissionArguments, otherwise its lines are
// refused.
const std::array<MissionKeyword, 67> kMissionKeywords = {{
    {"$begin", K::kBegin, 1, 1},
    {"$sync", K::kSync, 0, kAny},
    {"$play", K::kPlay, 1, kAny},
    {"$text", K::kText, 1, kAny},
    {"$text_dlg", K::kTextDialog, 1, kAny},
    {"$wait", K::kWait, 1, 1},
    {"$show", K::kShow, 2, kAny},
    {"$freeze", K::kFreeze, 0, 1},
    {"$thaw", K::kThaw, 0, kAny},
    {"$use", K::kUse, 1, kAny},
    {"$get", K::kGet, 1, kAny},
    {"$armor", K::kArmor, 1, kAny},
    {"$equip", K::kEquip, 1, kAny},
    {"$mount", K::kMount, 1, kAny},
    {"$quit", K::kQuit, 0, kAny},
    {"$set_page", K::kSetPage, 1, 1},
    {"$click_item", K::kClickItem, 1, 1},
    {"$wait_click", K::kWaitClick, 0, kAny},
    {"$wait_close", K::kWaitClose, 1, kAny},
    {"$flash", K::kFlash, 1, 1},
    {"$add_inventory", K::kAddInventory, 1, 1},
    {"$add_shortcut", K::kAddShortcut, 1, kAny},
    {"$unpack", K::kUnpack, 1, kAny},
    {"$levelup", K::kLevelUp, 0, kAny},
    {"$timeout_script", K::kTimeoutScript, 1, 1},
    {"$cps", K::kCps, 1, 1},
    {"$inactivity_timer", K::kInactivityTimer, 1, 1},
    {"$set_waypoint", K::kSetWaypoint, 3, 4},
    {"$wait_waypoint", K::kWaitWaypoint, 0, 1},
    {"$create_object", K::kCreateObject, 6, 6},
    {"$create_avatar", K::kCreateAvatar, 9, 9},
    {"$set_avatar_armor", K::kSetAvatarArmor, 2, 2},
    {"$show_droppod_ui", K::kShowDropPodUI, 1, 1},
    {"$wait_until_zone", K::kWaitUntilZone, 1, 1},
    {"$launch_droppod", K::kLaunchDropPod, 0, 0},
    {"$show_mission_selection", K::kShowMissionSelection, 0, 0},
    {"$set_avatar_name", K::kSetAvatarName, 2, 2},
    {"$wait_until_facing", K::kWaitUntilFacing, 2, kAny},
    {"$wait_until_destroyed", K::kWaitUntilDestroyed, 1, kAny},
    {"$set_orientation", K::kSetOrientation, 2, 2},
    {"$set_position", K::kSetPosition, 4, 5},
    {"$set_empire", K::kSetEmpire, 2, 2},
    {"$wait_until_hacked", K::kWaitUntilHacked, 1, 1},
    {"$wait_until_selected_continent", K::kWaitUntilSelectedContinent, 1, 1},
    {"$wait_until_drop_zone", K::kWaitUntilDropZone, 0, 0},
    {"$building_info", K::kBuildingInfo, 3, 3},
    {"$add_certification", K::kAddCertification, 1, 2},
    {"$destroy_object", K::kDestroyObject, 0, 1},
    {"$set_key_location", K::kSetKeyLocation, 4, 4},
    {"$move_from_location", K::kMoveFromLocation, 1, 1},
    {"$show_respawn", K::kShowRespawn, 0, kAny},
    {"$deploy_vehicle", K::kDeployVehicle, 2, 2},
    {"$wait_on_respawn", K::kWaitOnRespawn, 1, 1},
    {"$wait_on_use", K::kWaitOnUse, 1, 2},
    {"$change_spawn_point", K::kChangeSpawnPoint, 5, 5},
    {"$wait_on_show", K::kWaitOnShow, 3, 3},
    {"$change_action_lock", K::kChangeActionLock, 3, 3},
    {"$lose", K::kLose, 1, 1},
    {"$save_favorite", K::kSaveFavorite, 0, kAny},
    {"$select_continent", K::kSelectContinent, 1, 1},
    {"$radar_range", K::kRadarRange, 1, 1},
    {"$map_zoom", K::kMapZoom, 1, 1},
    {"$zone", K::kZone, 1, 1},
    {"$wait_on_jump", K::kWaitOnJump, 0, 0},
    {"$wait_on_chat", K::kWaitOnChat, 0, 0},
    {"$wait_on_third_person", K::kWaitOnThirdPerson, 1, 1},
    {"$end", K::kEnd, 0, kAny},
}};

// Searches the table from the top, so the first row with the id wins. The pointer refers into the
// constant table itself and stays valid for the whole run; the caller must not free it.
const MissionKeyword* FindMissionKeyword(int32_t id)
{
    for (const MissionKeyword& keyword : kMissionKeywords)
        if (keyword.id == id)
            return &keyword;
    return nullptr;
}

namespace {

int32_t Integer(const std::string& text)
{
    return ParseLeadingInt(text);
}

// Narrowed to float because the values are taken out again with std::get<float>, which throws when
// the variant holds another type.
float Real(const std::string& text)
{
    return static_cast<float>(ParseLeadingDouble(text));
}

// True when the text holds "true" or "on" anywhere (so "none" is true, "True" is false).
bool Flag(const std::string& text)
{
    return text.find("true") != std::string::npos || text.find("on") != std::string::npos;
}

// Unlike Flag, this goes by a number and not by a word: "1" gives true and "0" gives false.
bool Switch(const std::string& text)
{
    return ParseLeadingInt(text) != 0;
}

// The sanctuary zone of the player's empire; 0 for another empire or without a player.
int32_t SanctuaryZone(MissionScript& engine)
{
    const GameObject* player = engine.GetPlayer();
    // A missing player is turned into kEmpireNone so that it shares the default branch. The zones
    // do not rise with the empire number (0 gives 12, 1 gives 11, 2 gives 13), so they are listed
    // and not computed.
    switch (player != nullptr ? player->mEmpire : int32_t{GameObject::kEmpireNone}) {
    case 0:
        return 12;
    case 1:
        return 11;
    case 2:
        return 13;
    default:
        return 0;
    }
}

// The arguments of a line of fixed shape, one letter each: t text, i integer, r real, f flag, s switch.
void ConvertFixed(std::string_view shape, const std::vector<std::string>& args, ScriptValues& values)
{
    for (size_t i = 0; i < shape.size(); ++i) {
        // args[0] is the keyword, so letter i belongs to argument i + 1. With the shape "ii", the
        // line "$set_orientation 5 90" gives the values 5 and 90. There is no bounds check here:
        // the row's minimum count must be at least the length of the shape. Arguments beyond the
        // shape are ignored.
        const std::string& arg = args[i + 1];
        // A letter outside these five would add no value and shift the later ones down by one
        // index, so a new letter needs its own case.
        switch (shape[i]) {
        case 't':
            values.emplace_back(arg);
            break;
        case 'i':
            values.emplace_back(Integer(arg));
            break;
        case 'r':
            values.emplace_back(Real(arg));
            break;
        case 'f':
            values.emplace_back(Flag(arg));
            break;
        case 's':
            values.emplace_back(Switch(arg));
            break;
        }
    }
}

// The shape of every keyword whose arguments are read one to one; null for the irregular ones.
const char* FixedShape(int32_t id)
{
    // Each letter fixes both the position and the variant type of a value, and the reader takes it
    // out by exactly that index and type. Changing a shape therefore means changing the code that
    // reads the values, and the row's minimum count if the shape grows.
    switch (id) {
    case K::kBegin:
    case K::kSetPage:
    case K::kClickItem:
    case K::kFlash:
    case K::kAddInventory:
    case K::kTimeoutScript:
    case K::kWaitUntilHacked:
    case K::kLose:
        return "t";
    case K::kWait:
    case K::kCps:
    case K::kInactivityTimer:
    case K::kShowDropPodUI:
    case K::kWaitUntilSelectedContinent:
    case K::kWaitOnRespawn:
    case K::kSelectContinent:
    case K::kMapZoom:
    case K::kZone:
        return "i";
    case K::kMoveFromLocation:
    case K::kRadarRange:
        return "r";
    case K::kCreateObject:
        return "trrrii";
    // Name, x, y, z, guid, empire, gender, armor and face, in the parameter order of
    // BuildCreateAvatar.
    case K::kCreateAvatar:
        return "trrrittti";
    case K::kSetAvatarArmor:
    case K::kSetAvatarName:
    case K::kSetEmpire:
        return "it";
    case K::kSetOrientation:
        return "ii";
    case K::kBuildingInfo:
        return "tii";
    case K::kSetKeyLocation:
        return "irrr";
    case K::kDeployVehicle:
        return "is";
    case K::kWaitOnThirdPerson:
        return "s";
    case K::kChangeSpawnPoint:
        return "isrrr";
    case K::kWaitOnShow:
        return "tst";
    case K::kChangeActionLock:
        return "tis";
    // Keywords that pass nothing.
    case K::kSync:
    case K::kThaw:
    case K::kQuit:
    case K::kLevelUp:
    case K::kLaunchDropPod:
    case K::kShowMissionSelection:
    case K::kWaitUntilDropZone:
    case K::kShowRespawn:
    case K::kSaveFavorite:
    case K::kWaitOnJump:
    case K::kWaitOnChat:
    case K::kEnd:
        // An empty shape is not the same as null: the conversion succeeds with no values, and
        // extra arguments on the line are dropped. Null sends the keyword to the irregular cases
        // instead.
        return "";
    default:
        return nullptr;
    }
}

} // namespace

// Works in two stages: the table row decides whether the count is accepted, then either the shape
// or a case of the switch produces the values. Optional arguments are filled with defaults here,
// so the builders receive a full set of values.
bool ConvertMissionArguments(MissionScript& engine, int32_t id, const std::vector<std::string>& args,
                             ScriptValues& values)
{
    const MissionKeyword* keyword = FindMissionKeyword(id);
    if (keyword == nullptr || args.empty())
        return false;
    const int32_t count = static_cast<int32_t>(args.size()) - 1;
    // Everything below indexes args without further checks, so this test is what keeps those reads
    // in range. It also comes before the clear, which leaves the caller's values untouched for a
    // refused count.
    if (count < keyword->minArguments || count > keyword->maxArguments)
        return false;

    // The shape and list cases append, so leftovers from an earlier line would otherwise come
    // first.
    values.clear();
    if (const char* shape = FixedShape(id)) {
        ConvertFixed(shape, args, values);
        return true;
    }
    switch (id) {
    case K::kPlay:
        // The second argument is read only when there are exactly two; with one, or with three or
        // more, the value is 127. The cases below that test count == 2 choose their defaults in
        // the same way.
        values = {args[1], count == 2 ? Integer(args[2]) : 127};
        break;
    case K::kText:
    case K::kTextDialog:
        values = {args[1], count == 2 ? Integer(args[2]) : 30};
        break;
    case K::kShow:
        // The third value is present even when the line omits it, as an empty text, because the
        // dispatcher reads index 2 unconditionally.
        values = {args[1], Flag(args[2]), count == 3 ? args[3] : std::string()};
        break;
    case K::kFreeze:
        values = {count == 1 ? Flag(args[1]) : true};
        break;
    case K::kUse:
    case K::kArmor:
    case K::kEquip:
    case K::kMount:
    case K::kWaitClose:
    case K::kAddShortcut:
    case K::kUnpack:
        values = {args[1], count == 2 ? Integer(args[2]) : MissionScript::kNoTimeLimitMs};
        break;
    case K::kGet:
        // The names come first and the time limit last, so "$get a b" gives "a", "b" and the
        // limit. The reader relies on this and stops one short of the end.
        for (int32_t i = 1; i <= count; ++i)
            values.emplace_back(args[i]);
        values.emplace_back(MissionScript::kNoTimeLimitMs);
        break;
    case K::kWaitClick:
        // The limit is the second argument; the first is accepted but not passed on.
        values = {count >= 2 ? Integer(args[2]) : MissionScript::kNoTimeLimitMs};
        break;
    case K::kSetWaypoint:
        // The integer is whichever argument comes last. "10 20 7" gives 10, 20, 0 and 7, while "10
        // 20 5 7" gives 10, 20, 5 and 7.
        values = {Real(args[1]), Real(args[2]), count == 4 ? Real(args[3]) : 0.0f, Integer(args[count])};
        break;
    case K::kWaitWaypoint:
        values = {count == 1 ? Real(args[1]) : -1.0f};
        break;
    case K::kWaitUntilZone: {
        const int32_t zone = Integer(args[1]);
        // The lookup happens now, during conversion, so the value reflects the player's empire at
        // this moment and does not follow a later change.
        values = {zone == -1 ? SanctuaryZone(engine) : zone};
        break;
    }
    case K::kWaitUntilFacing:
        // All but the last argument are guids and the last is a distance: "5 6 20" gives the
        // integers 5 and 6, then the real 20. The minimum of two arguments guarantees at least one
        // guid.
        for (int32_t i = 1; i < count; ++i)
            values.emplace_back(Integer(args[i]));
        values.emplace_back(Real(args[count]));
        break;
    case K::kWaitUntilDestroyed:
        for (int32_t i = 1; i <= count; ++i)
            values.emplace_back(Integer(args[i]));
        break;
    case K::kSetPosition:
        values = {Integer(args[1]), Real(args[2]), Real(args[3]), Real(args[4]),
                  count == 5 ? Integer(args[5]) : -1};
        break;
    case K::kAddCertification:
        values = {args[1], count == 2 ? Switch(args[2]) : false};
        break;
    case K::kDestroyObject:
        values = {count == 1 ? Integer(args[1]) : MissionScript::kOfflineAvatarId};
        break;
    case K::kWaitOnUse:
        values = {Integer(args[1]), count == 2 ? Integer(args[2]) : 0};
        break;
    default:
        // Reached only by a keyword that has a table row but neither a shape nor a case. The
        // values have already been cleared by then.
        return false;
    }
    return true;
}
