// The pictures and text styles the overhead map's markers are drawn with, taken from the children of the
// markup's "Templates" and "Buildings" pages: player, squad, vehicle and equipment blips, facility icons and
// spheres of influence, respawn and warp-gate pictures, and the building pictures by building type.
#pragma once

#include "ui/core/UITypes.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>

class UIImageStyle;
class UIPage;
class UIShadowStyle;
class UITextStyle;

// The handles point into the bound pages' children, which live as long as the window's page; a missing
// child leaves its handle null and the marker that would use it is drawn without picture.
struct MapTemplates {
    struct Text {
        UITextStyle* style = nullptr;
        UIShadowStyle* shadow = nullptr;
        UIColor color;
    };
    static constexpr int32_t kSquadBlips = 10;

    // Fills every handle from the page's children by name and type (text children for the text entries,
    // image children for the others) and the vehicle blips; a null page leaves them null.
    void Bind(UIPage* templates);
    // Fills the building pictures by building type from the page's image children.
    void BindBuildings(UIPage* buildings);
    // Nulls every handle and empties the vehicle blips and the building pictures.
    void Clear();

    // The picture of a building type, or null (an unknown type has none).
    UIImageStyle* GetBuildingImage(int32_t buildingType) const;
    // The sphere of influence of an empire (0 TR, 1 NC, 2 VS); the neutral one for any other.
    UIImageStyle* GetSoi(int32_t empire) const;
    // The blip of a vehicle class, or null.
    UIImageStyle* GetVehicleBlip(InternedName className) const;

    Text textSmall, textMedium, textLarge;
    UIImageStyle* avatarBlip = nullptr;
    UIImageStyle* deadAvatarBlip = nullptr;
    UIImageStyle* soldierBlip = nullptr;
    UIImageStyle* soldierBlip2 = nullptr;
    // Squad members 1 to 10, from "SquadBlip1" to "SquadBlip9" and "SquadBlip0".
    UIImageStyle* squadBlips[kSquadBlips] = {};
    UIImageStyle* soi = nullptr;
    UIImageStyle* soiTR = nullptr;
    UIImageStyle* soiNC = nullptr;
    UIImageStyle* soiVS = nullptr;
    UIImageStyle* hack = nullptr;
    UIImageStyle* generator = nullptr;
    UIImageStyle* spawnTube = nullptr;
    UIImageStyle* boomer = nullptr;
    UIImageStyle* heMine = nullptr;
    UIImageStyle* motionSensor = nullptr;
    UIImageStyle* motionSensorRange = nullptr;
    UIImageStyle* spitfire = nullptr;
    UIImageStyle* spitfireRange = nullptr;
    UIImageStyle* dropPod = nullptr;
    UIImageStyle* circle = nullptr;
    UIImageStyle* square = nullptr;
    UIImageStyle* triangle = nullptr;
    UIImageStyle* hotSpot = nullptr;
    UIImageStyle* respawn = nullptr;
    UIImageStyle* respawnAms = nullptr;
    UIImageStyle* weatherDirection = nullptr;
    UIImageStyle* weatherRange = nullptr;
    UIImageStyle* weatherRange2 = nullptr;
    UIImageStyle* selectionBrackets = nullptr;
    UIImageStyle* warpLine = nullptr;
    UIImageStyle* warpDots = nullptr;
    UIImageStyle* warpgateSelection = nullptr;
    UIImageStyle* warpgateSelectionEffect = nullptr;
    std::map<InternedName, UIImageStyle*> vehicleBlips;
    std::map<int32_t, UIImageStyle*> buildingImages;

    // The style pairs of the facility labels: the first for names (and the subtitles of warp gates and
    // towers), the second for subtitles and resource levels.
    const Text& FirstTextPair() const { return textMedium; }
    const Text& SecondTextPair() const { return textSmall; }
};
