// The certification table, its lookups and the game-property overrides.
#include "game_objects/definitions/CertificationCatalog.h"

#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <unordered_map>

namespace {

// Keeps one process-wide set of certification records, copied from a constant table and then
// adjustable. The free functions all go through Catalog::Instance, whose first use builds the
// records; lookups answer unknown names with a fallback value, and setters ignore them.
// LoadCertificationRules lays the game properties over the table values, so it should run before
// code that depends on costs, default flags or prerequisites. ResetCertificationCatalog rebuilds
// everything and drops those changes. Ids come from the table alone and no setter alters them.
struct CertificationRow {
    const char* name;
    int32_t id;
    int32_t category;
    int32_t cost;
    bool empireSpecific;
    const char* prerequisite; // a built-in prerequisite; none has one, the game properties give them
};

// The id is not the position in the table: 18 is skipped, so "empire_issue" is the nineteenth row
// but has id 19. The names also form the property keys and display keys, so renaming a row changes
// which game properties and texts it uses.
const CertificationRow kCertificationTable[] = {
    {"standard_assault", 0, 0, 0, false, nullptr},    {"medium_assault", 1, 0, 1, false, nullptr},
    {"heavy_assault", 2, 0, 1, false, nullptr},       {"special_assault", 3, 0, 1, false, nullptr},
    {"anti_vehicular", 4, 0, 1, false, nullptr},      {"Sniper", 5, 0, 1, false, nullptr},
    {"quad_stealth", 6, 2, 1, false, nullptr},        {"quad_assault", 7, 2, 1, false, nullptr},
    {"buggy_light", 8, 2, 1, false, nullptr},         {"buggy_assault", 9, 2, 1, true, nullptr},
    {"tank_light", 10, 2, 1, false, nullptr},         {"tank_assault", 11, 2, 1, true, nullptr},
    {"airship_light", 12, 2, 1, false, nullptr},      {"airship_assault", 13, 2, 1, false, nullptr},
    {"airship_transport", 14, 2, 1, false, nullptr},  {"mobile_respawn", 15, 2, 1, false, nullptr},
    {"transport_light", 16, 2, 1, false, nullptr},    {"transport_heavy", 17, 2, 1, false, nullptr},
    {"empire_issue", 19, 1, 0, false, nullptr},       {"agile_armor", 20, 1, 1, false, nullptr},
    {"reinforced_armor", 21, 1, 1, false, nullptr},   {"infiltration_suit", 22, 1, 1, false, nullptr},
    {"max_anti_aircraft", 23, 1, 1, true, nullptr},   {"max_anti_personnel", 24, 1, 1, true, nullptr},
    {"max_anti_vehicular", 25, 1, 1, true, nullptr},  {"Medical", 26, 3, 1, false, nullptr},
    {"advanced_medical", 27, 3, 1, false, nullptr},   {"Hacking", 28, 3, 1, false, nullptr},
    {"advanced_hacking", 29, 3, 1, false, nullptr},   {"Repair", 30, 3, 1, false, nullptr},
    {"combat_engineering", 31, 3, 1, false, nullptr},
};

// The position in this array is the category number used in the table above, so the order must
// stay in step with that column, and the loop in GetCategoryIndex must match the number of
// entries.
const char* const kCategoryNames[] = {"weapons", "armor", "vehicles", "equipment"};

// The changeable copy of a table row. The id is left out because it lives in a map of its own.
struct CertificationRecord {
    int32_t category = -1;
    int32_t cost = 0;
    bool isDefault = false;
    bool empireSpecific = false;
    std::vector<InternedName> prerequisites;
};

class Catalog {
public:
    static Catalog& Instance()
    {
        static Catalog catalog;
        return catalog;
    }

    void Build()
    {
        // Build serves both the constructor and the reset, so old contents must go first;
        // otherwise the names would keep their old list and changed records could linger.
        m_names.clear();
        m_records.clear();
        m_ids.clear();
        for (const CertificationRow& row : kCertificationTable) {
            const InternedName name(row.name);
            CertificationRecord record;
            record.category = row.category;
            record.cost = row.cost;
            // A free certification is a default one. With the table as it stands that means
            // "standard_assault" and "empire_issue"; LoadCertificationRules applies the same rule
            // to new costs.
            record.isDefault = row.cost <= 0;
            record.empireSpecific = row.empireSpecific;
            if (row.prerequisite != nullptr)
                record.prerequisites.emplace_back(row.prerequisite);
            // This test must come before the assignment below, which inserts the name. It keeps a
            // name that is repeated in the table from being listed twice, while the later row's
            // values win.
            if (m_records.count(name) == 0)
                m_names.push_back(name);
            m_records[name] = std::move(record);
            m_ids[name] = row.id;
        }
        m_rulesPending = true;
    }

    // The record of a name, or null outside the catalogue.
    CertificationRecord* Find(InternedName name)
    {
        // The pointer leads into the map and stays good until the next Build clears it; callers
        // here use it at once and don't store it.
        const auto found = m_records.find(name);
        return found != m_records.end() ? &found->second : nullptr;
    }

    const std::vector<InternedName>& Names() const { return m_names; }
    const std::unordered_map<InternedName, int32_t>& Ids() const { return m_ids; }

    // True once: the first caller applies the rules.
    bool TakeRules()
    {
        const bool pending = m_rulesPending;
        m_rulesPending = false;
        return pending;
    }

private:
    Catalog() { Build(); }

    std::vector<InternedName> m_names; // table order
    std::unordered_map<InternedName, CertificationRecord> m_records;
    std::unordered_map<InternedName, int32_t> m_ids;
    bool m_rulesPending = true;
};

const char* EmpireSuffix(int32_t empire)
{
    static const char* const kSuffixes[] = {"_tr", "_nc", "_vs"};
    // An empire outside 0 to 2 gets no suffix, so its key looks like that of a certification
    // shared by all empires.
    return empire >= 0 && empire < 3 ? kSuffixes[empire] : "";
}

std::string DisplayKey(const char* prefix, InternedName name, int32_t empire)
{
    std::string key = std::string(prefix) + name.Text();
    // For empire 1, "buggy_assault" gives "@Cert_buggy_assault_nc", while "medium_assault", which
    // isn't empire-specific, gives "@Cert_medium_assault" for any empire.
    if (GetCertificationFlag(name))
        key += EmpireSuffix(empire);
    return key;
}

} // namespace

InternedName NoCertificationName()
{
    // This name has no table row, so the lookups treat it as unknown; code that accepts it has to
    // test for it separately.
    static const InternedName none("None");
    return none;
}

void GetAllCertificationNames(std::vector<InternedName>& out)
{
    out = Catalog::Instance().Names();
}

bool IsCertification(InternedName name)
{
    return Catalog::Instance().Find(name) != nullptr;
}

int32_t GetCertificationCategory(InternedName name)
{
    const CertificationRecord* record = Catalog::Instance().Find(name);
    return record != nullptr ? record->category : -1;
}

int32_t GetCategoryIndex(InternedName category)
{
    for (int32_t index = 0; index < 4; ++index) {
        if (category == InternedName(kCategoryNames[index]))
            return index;
    }
    return -1;
}

int32_t GetCertificationCost(InternedName name)
{
    const CertificationRecord* record = Catalog::Instance().Find(name);
    return record != nullptr ? record->cost : 0;
}

bool IsDefaultCertification(InternedName name)
{
    const CertificationRecord* record = Catalog::Instance().Find(name);
    return record != nullptr && record->isDefault;
}

bool GetCertificationFlag(InternedName name)
{
    const CertificationRecord* record = Catalog::Instance().Find(name);
    return record != nullptr && record->empireSpecific;
}

const std::vector<InternedName>& GetPrerequisites(InternedName name)
{
    // A static empty list, because the function returns a reference that must outlive the call.
    // For a known name the reference is to the live record: later prerequisite changes show
    // through it, and a reset ends its life.
    static const std::vector<InternedName> none;
    const CertificationRecord* record = Catalog::Instance().Find(name);
    return record != nullptr ? record->prerequisites : none;
}

int32_t GetCertificationId(InternedName name)
{
    const auto& ids = Catalog::Instance().Ids();
    const auto found = ids.find(name);
    return found != ids.end() ? found->second : kUnknownCertificationId;
}

InternedName GetCertificationName(int32_t id)
{
    // A scan over the map is enough to find the name because the table gives each id once; with a
    // repeated id the result would depend on hash order.
    for (const auto& [name, nameId] : Catalog::Instance().Ids()) {
        if (nameId == id)
            return name;
    }
    return NullName();
}

void SetCertificationCost(InternedName name, int32_t cost)
{
    // Only the cost changes. The default flag doesn't follow it, so a caller that wants both in
    // step must set both.
    if (CertificationRecord* record = Catalog::Instance().Find(name))
        record->cost = cost > 0 ? cost : 0;
}

void SetDefaultCertification(InternedName name, bool isDefault)
{
    if (CertificationRecord* record = Catalog::Instance().Find(name))
        record->isDefault = isDefault;
}

void ClearPrerequisites(InternedName name)
{
    if (CertificationRecord* record = Catalog::Instance().Find(name))
        record->prerequisites.clear();
}

void AddPrerequisite(InternedName name, InternedName prerequisite)
{
    // Neither a duplicate nor a prerequisite outside the catalogue is rejected; the name is
    // appended as given.
    if (CertificationRecord* record = Catalog::Instance().Find(name))
        record->prerequisites.push_back(prerequisite);
}

void LoadCertificationRules(const ObjectProperties* gameProperties)
{
    Catalog& catalog = Catalog::Instance();
    // TakeRules stands first so that it runs even when the properties are null; swapping the
    // operands would leave the rules pending after such a call.
    if (!catalog.TakeRules() || gameProperties == nullptr)
        return;
    const std::vector<InternedName> names = catalog.Names();
    for (const InternedName name : names) {
        std::string text;
        int32_t cost = 0;
        // A missing or unparsable cost leaves both the table cost and the default flag alone.
        if (gameProperties->GetValueString(InternedName(("cert_cost_" + std::string(name.Text())).c_str()),
                                           text) &&
            ParseInt(text.c_str(), cost)) {
            SetCertificationCost(name, cost);
            // Uses the cost as read, before clamping. "-3" stores cost 0 and makes the
            // certification default; "2" for "standard_assault" stores 2 and takes its default
            // flag away.
            SetDefaultCertification(name, cost <= 0);
        }
        std::vector<InternedName> prerequisites;
        if (gameProperties->GetValueList(InternedName(("cert_prereq_" + std::string(name.Text())).c_str()),
                                         prerequisites)) {
            // Cleared only once a list was found, so without the key the current prerequisites
            // stay.
            ClearPrerequisites(name);
            for (const InternedName prerequisite : prerequisites)
                AddPrerequisite(name, prerequisite);
        }
    }
}

void ResetCertificationCatalog()
{
    // Sets that already exist keep the names they hold, since each set has its own copy.
    Catalog::Instance().Build();
}

std::string GetCertificationTextKey(InternedName name, int32_t empire)
{
    return DisplayKey("@Cert_", name, empire);
}

std::string GetCertificationDescriptionKey(InternedName name, int32_t empire)
{
    return DisplayKey("@CertDescription_", name, empire);
}
