// One outfit of the listing of all outfits that the server streams while the outfit list pane is open.
#pragma once

#include "utils/UIString.h"

#include <cstdint>

class OutfitListingEntry {
public:
    explicit OutfitListingEntry(int32_t outfitId) : id(outfitId) {}
    virtual ~OutfitListingEntry() = default;

    int32_t id = 0;
    // Its index in the manager's entry slots; -1 until stored.
    int32_t slot = -1;
    UIString name;
    UIString leaderName;
    uint32_t memberCount = 0;
    uint32_t points = 0;
    // Whether a row was found for it while the rows are reconciled.
    bool seen = false;
};
