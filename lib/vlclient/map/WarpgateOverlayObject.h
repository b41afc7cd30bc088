// The overhead map's record of one facility, tower or warp gate: the zone data's building record with the
// map items that show it (structure icon, sphere of influence, name, subtitle, resource level, hack,
// generator and spawn icons, a warp gate's selection icons), coloured and shown by the building's state.
#pragma once

#include "utils/UIString.h"
#include "vlclient/game/ZoneDataRecords.h"
#include "vlclient/map/MapItemOwner.h"

#include <cstdint>
#include <vector>

class BuildingProperties;
class HUDOverheadMap;
class OHI_UIOverlayImage;
class OHI_UIOverlayText;
class UIImageStyle;

// The items live in the window's layers. The record registers with the window while it holds items: the
// window has it forget them before it destroys its maps, and the record deletes those it still holds when
// it is destroyed. A warp gate's selection icons carry the building's map guid as their id.
class WarpgateOverlayObject : public BuildingInformation, public MapItemOwner {
public:
    struct SelectionIcon {
        OHI_UIOverlayImage* icon;
        int32_t empire;
    };
    // The two colour palettes (area, icon), by empire 0..2; any other empire takes the last row.
    static uint32_t AreaColor(int32_t empire);
    static uint32_t IconColor(int32_t empire);
    static bool IsTowerType(int32_t type) { return type >= 12 && type <= 14; }
    static constexpr int32_t kWarpgateType = 8;

    // Copies the record and the texts; the radius and its factor come from the definition when given; the
    // items are made when a window is given.
    WarpgateOverlayObject(const BuildingInformation& from, UIString name, UIString subtitle,
                          HUDOverheadMap* map = nullptr, const BuildingProperties* definition = nullptr);
    ~WarpgateOverlayObject() override;
    WarpgateOverlayObject(const WarpgateOverlayObject&) = delete;
    WarpgateOverlayObject& operator=(const WarpgateOverlayObject&) = delete;

    // Once initialised, each setter does nothing for an unchanged value.
    void SetOwner(int32_t empire) override;
    void SetHackEmpire(int32_t empire) override;
    void SetResourceLevel(int32_t level) override;
    void SetGeneratorState(int32_t state) override;
    void SetSpawnTubesActive(bool active);
    void SetUseLargeRadius(bool useLarge);
    // The radius and its factor, then the large-radius flag as SetUseLargeRadius sets it.
    void SetRadius(float radius, float factor, bool useLarge);
    // The radius, times the factor while the large radius is used.
    float GetEffectiveRadius() const { return useLargeRadius ? radius * radiusFactor : radius; }
    float GetCoveredRadius() const { return GetEffectiveRadius(); }
    // The point (x, y) lies within the effective radius of the building's position.
    bool IsWithinRadius(float x, float y) const;
    // Whether the owner has a working amp station in the zone; kept for the map, nothing drawn by it.
    void SetAmpStationBenefit(bool benefit) { ampStationBenefit = benefit; }
    bool HasAmpStationBenefit() const { return ampStationBenefit; }

    void ForgetMapItems() override;
    // Puts the items on a window the record did not have at construction (the zone data is read before
    // the HUD exists); nothing when it has a window already or none is given.
    void AttachMap(HUDOverheadMap* map);

    const UIString& GetName() const { return name; }
    const UIString& GetSubtitle() const { return subtitle; }
    bool IsInitialized() const { return initialized; }

    UIString name;
    UIString subtitle;
    float radius = 10.0f;
    float radiusFactor = 1.0f;
    bool useLargeRadius = false;
    OHI_UIOverlayText* nameText = nullptr;
    OHI_UIOverlayText* subtitleText = nullptr;
    OHI_UIOverlayText* levelText = nullptr;
    OHI_UIOverlayImage* structureIcon = nullptr;
    OHI_UIOverlayImage* hackIcon = nullptr;
    OHI_UIOverlayImage* generatorIcon = nullptr;
    OHI_UIOverlayImage* spawnIcon = nullptr;
    OHI_UIOverlayImage* areaImage = nullptr;
    std::vector<SelectionIcon> selectionIcons;
    // Empires 0, 1, 2 and none.
    UIImageStyle* areaPictures[4] = {};
    bool initialized = false;
    bool ampStationBenefit = false;

private:
    void CreateItems();
    void RefreshColors();
    void ApplyAreaExtents();

    HUDOverheadMap* m_map = nullptr;
};
