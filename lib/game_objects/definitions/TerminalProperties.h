// The definition of the terminal classes: the order catalogue of the items offered for sale, the medical
// terminal kind, each building type's maximum resource level and the resource silo's refuelling.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <memory>
#include <vector>

// One offer of a terminal's catalogue and the conditions it is made under.
struct OrderEntry {
    InternedName item{"null"};         // the item's class name
    InternedName order_type{"null"};   // the word after "ordertype_"
    int32_t armor_id = -1;             // the number after "armorID_"; -1 without one
    bool needs_tech_plant = false;     // "tech_plant"
    bool ams_allowed = true;           // cleared by "no_AMS"
    int32_t empire = -1;               // "empire_tr" 0, "empire_nc" 1, "empire_vs" 2; -1 for any
    int32_t further_number = 9999;     // set by the client's terminal panes, never by the definition
    InternedName further_name{"null"}; // likewise
};

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define TERMINAL_PROPERTIES_KEYWORDS(X)                                                                      \
    X(advanced_medical_terminal, bool, false, ParseBool)                                                     \
    X(tech_plant_max_resource_level, float, 1000.0f, ParseFloat)                                             \
    X(amp_station_max_resource_level, float, 1000.0f, ParseFloat)                                            \
    X(cryo_facility_max_resource_level, float, 1000.0f, ParseFloat)                                          \
    X(comm_station_max_resource_level, float, 1000.0f, ParseFloat)                                           \
    X(dropship_center_max_resource_level, float, 1000.0f, ParseFloat)                                        \
    X(refuel_interval, int32_t, 1000, ParseInt)                                                              \
    X(silo_refuel_increment, float, 10.0f, ParseFloat)

class TerminalProperties : public virtual GameObjectProperties {
public:
    TerminalProperties() = default;
    ~TerminalProperties() override;

    // A "forsale<digits>[_<item>]" key adds the next catalogue entry (numbered by arrival, the digits
    // ignored); the keywords fill their members. Every key, these included, is then also kept raw by the
    // game object definition.
    void SetProperty(InternedName key, const char* text) override;

    // Whether some entry of the catalogue offers the item.
    bool IsForSale(InternedName item) const;
    // The maximum resource level of a building type: 1 amp station, 2 comm station, 3 cryo facility, 4 tech
    // plant, 5 dropship centre; 0 for any other type.
    float GetMaxResourceLevel(int32_t buildingType) const;

    const std::vector<std::unique_ptr<OrderEntry>>& GetOrderEntries() const { return mOrderEntries; }
    int32_t GetOrderEntryCount() const { return mOrderEntryCount; }

    TERMINAL_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)

private:
    void AddOrderEntry(InternedName key, const char* text);

    std::vector<std::unique_ptr<OrderEntry>> mOrderEntries; // in arrival order
    int32_t mOrderEntryCount = 0;
};
