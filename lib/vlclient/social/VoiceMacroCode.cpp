// The voice macro vocabulary, in the letter order of the menus' rows.
#include "vlclient/social/VoiceMacroCode.h"

#include <algorithm>
#include <span>

namespace {

using Table = std::span<const char* const>;

// The order of the words is the code: a letter picks its row by its distance from 'A', so moving,
// inserting or removing an entry changes what received codes mean. This table reads level 2, and
// its rows must stay in step with Category below, by which LevelThreeTable picks the next table.
constexpr const char* kCategories[] = {"VeryQuick", "Attack",  "Defend", "Need",
                                       "Repair",    "Warning", "Self",   "Tactical"};
constexpr const char* kVeryQuick[] = {
    "Anytime", "Best", "CeaseFire", "DontKnow", "Excellent",          "Fantastic", "GreatShot",
    "Hail",    "Move", "No",        "Quiet",    "NeedReconstruction", "Sorry",     "Thanks",
    "Help",    "Wave", "Stop",      "Yes",      "ZeroChance"};
constexpr const char* kTypes[] = {"TypeControl", "TypeDeployable", "TypeEquipment", "TypeGenerator",
                                  "TypeMedical", "TypeSpawn",      "TypeTurret",    "TypeVehicle"};
constexpr const char* kDefendTypes[] = {"TypeControl", "TypeEquipment", "TypeGenerator",
                                        "TypeSpawn",   "TypeTurret",    "TypeVehicle"};
constexpr const char* kNeeds[] = {"NeedAir",    "NeedCovering", "NeedEscort",    "NeedGunner",
                                  "NeedHacker", "NeedMedic",    "NeedPassenger", "NeedRepairs"};
constexpr const char* kWarnings[] = {"WarnAir",    "WarnCloaked", "WarnMAX",  "WarnSniper",
                                     "WarnTroops", "WarnGround",  "WarnClear"};
constexpr const char* kSelf[] = {"SelfAttack", "SelfDefend", "SelfRepair"};
constexpr const char* kTactical[] = {"TactRequest", "TactFallback", "TactCover",   "TactDeploy",
                                     "TactEnemy",   "TactFollow",   "TactRetreat", "TactSpreadOut",
                                     "TactTurret",  "TactWaypoint", "TactDecline"};

enum Category {
    kVeryQuickRow,
    kAttackRow,
    kDefendRow,
    kNeedRow,
    kRepairRow,
    kWarningRow,
    kSelfRow,
    kTacticalRow
};
enum SelfRow { kSelfAttackRow, kSelfDefendRow, kSelfRepairRow };

// The level-3 table of a category.
Table LevelThreeTable(int32_t category)
{
    switch (category) {
    case kVeryQuickRow:
        return kVeryQuick;
    case kAttackRow:
    case kRepairRow:
        return kTypes;
    case kDefendRow:
        return kDefendTypes;
    case kNeedRow:
        return kNeeds;
    case kWarningRow:
        return kWarnings;
    case kSelfRow:
        return kSelf;
    case kTacticalRow:
        return kTactical;
    default:
        return {};
    }
}

// The suffix an outer level's template takes from the row chosen below it.
const char* AttackSuffix(int32_t row)
{
    // The rows are those of kTypes: TypeControl gives "2", TypeGenerator and TypeSpawn give "3".
    return row == 0 ? "2" : (row == 3 || row == 5) ? "3" : "";
}

const char* SelfAttackSuffix(int32_t row)
{
    // These are the rows of kTypes again, but TypeSpawn takes "4" here instead of "3", and
    // TypeDeployable has a suffix too.
    return row == 0 ? "2" : row == 3 ? "3" : (row == 1 || row == 5) ? "4" : "";
}

const char* RepairSuffix(int32_t row)
{
    return row == 0 ? "2" : "";
}

// The row a letter names in a table; -1 outside it.
int32_t RowOf(char letter, Table table)
{
    // Case matters: 'a' gives row 32, which is past the end of every table.
    const int32_t row = letter - 'A';
    return row >= 0 && static_cast<size_t>(row) < table.size() ? row : -1;
}

} // namespace

bool VoiceMacroCode::Decode(std::string_view text, VoiceMacroCode& out)
{
    // The reset comes before the search for a token, so a text without one leaves an empty result
    // and not the words of an earlier call.
    out = VoiceMacroCode{};
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    size_t end = start;
    // A NUL ends the token like a blank, but it isn't skipped in front of one: a text that begins
    // with NUL has no token.
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\0')
        ++end;
    if (end == start)
        return false;
    const std::string_view code = text.substr(start, std::min(end - start, kMaxLength));
    out.prefix = code[0];
    out.length = static_cast<int32_t>(code.size());
    for (int32_t level = kLowestLevel; level <= kDeepestLevel; ++level)
        out.levelNumber[level] = level;

    int32_t category = -1;
    int32_t third = -1;
    // The table always belongs to the next letter, and an unknown letter empties it, so the levels
    // below stay without a name as well. In "SGAD", 'G' is row 6, "Self"; 'A' is "SelfAttack" and
    // leads to kTypes; 'D' is row 3, "TypeGenerator", and sets suffix[3] to "3".
    Table table = kCategories;
    for (int32_t level = kLowestLevel; level <= out.length; ++level) {
        // Index 0 holds the prefix, so the letter of level 2 is at index 1.
        const int32_t row = table.empty() ? -1 : RowOf(code[level - 1], table);
        if (row < 0) {
            table = {};
            continue;
        }
        out.name[level] = table[row];
        if (level == 2) {
            category = row;
            table = LevelThreeTable(row);
        } else if (level == 3) {
            third = row;
            if (category == kAttackRow)
                out.suffix[2] = AttackSuffix(row);
            else if (category == kRepairRow)
                out.suffix[2] = RepairSuffix(row);
            // Only the "Self" category has a fourth level. "SelfDefend" reads it from the shorter
            // list, where the same letter can name another word: 'B' is "TypeEquipment" there and
            // "TypeDeployable" in kTypes.
            if (category == kSelfRow)
                table = row == kSelfDefendRow ? Table(kDefendTypes) : Table(kTypes);
            else
                table = {};
        } else {
            // The category needs no test: a letter gets this far only under "Self", as the other
            // categories have emptied the table, so third is a SelfRow.
            if (third == kSelfAttackRow)
                out.suffix[3] = SelfAttackSuffix(row);
            else if (third == kSelfRepairRow)
                out.suffix[3] = RepairSuffix(row);
            table = {};
        }
    }
    // This depends on the category alone, so it also holds for a code as short as "SG".
    if (category == kSelfRow)
        out.levelNumber[4] = 3;
    return true;
}
