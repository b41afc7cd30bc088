// A facility building as the objects placed on it reach it: its kind and its status bits. The building
// itself, with its spheres of influence, facility states, deployables and mount zones, derives from this.
#pragma once

#include "game_objects/model/MapObject.h"

#include <cstdint>
#include <vector>

class Building : public MapObject {
public:
    // A flight vehicle stands on the building's orbital shuttle pad.
    static constexpr uint32_t kStatusShuttleOnPad = 0x1000;

    ~Building() override;

    // True for 0, 7 and 8.
    bool IsKindOf(GameObjectTypeId type) const override;
    // Sets or clears bits of the status word; no event is raised for them.
    virtual void SetStatusBits(uint32_t bits, bool set) = 0;

    // The building's paths among the path manager's, as the map load numbers them: appended in order.
    void AddPathIndices(const std::vector<int32_t>& indices)
    {
        mPathIndices.insert(mPathIndices.end(), indices.begin(), indices.end());
    }
    const std::vector<int32_t>& GetPathIndices() const { return mPathIndices; }

protected:
    Building(GameObjectProperties* properties, uint16_t guid);

private:
    std::vector<int32_t> mPathIndices;
};
