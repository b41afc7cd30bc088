// Binding the overhead map's templates from its markup pages.
#include "vlclient/map/MapTemplates.h"

#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"

#include <cstdio>

namespace {

// The page's own child of that name and type; never an object further up the tree.
UIBaseObject* ChildOf(UIPage* page, const char* name, int typeId)
{
    // The type check is what makes the static_casts in ImageOf and TextOf valid; a child of the
    // right name but another type counts as absent.
    UIBaseObject* child = page->GetChild(name);
    return child != nullptr && child->IsA(typeId) ? child : nullptr;
}

// An absent image gives null, so a template whose markup is missing ends up null and users have to
// check for it.
UIImageStyle* ImageOf(UIPage* page, const char* name)
{
    auto* image = static_cast<UIImage*>(ChildOf(page, name, UIImage::TypeId));
    return image != nullptr ? image->GetStyle() : nullptr;
}

// An absent text widget gives a default Text, so the caller always gets a value it can store.
MapTemplates::Text TextOf(UIPage* page, const char* name)
{
    MapTemplates::Text text;
    if (auto* widget = static_cast<UIText*>(ChildOf(page, name, UIText::TypeId))) {
        text.style = widget->GetFont();
        text.shadow = widget->GetShadowStyle();
        text.color = widget->GetTextColor();
    }
    return text;
}

struct NamedRow {
    const char* key;
    const char* child;
};

// Pairs the vehicle class name that GetVehicleBlip is asked for with the image's name in the
// markup. Two keys may share an image, as quadassault and quadstealth do.
constexpr NamedRow kVehicleBlips[] = {
    {"ams", "AmsBlip"},
    {"ant", "AntBlip"},
    {"apc", "SunderBlip"},
    {"dropship", "GalaxyBlip"},
    {"lightgunship", "ReaverBlip"},
    {"lightning", "LightningBlip"},
    {"rirarodo", "RirarodoBlip"},
    {"mediumtransport", "DelivererBlip"},
    {"mosquito", "MosquitoBlip"},
    {"prowler", "ProwlerBlip"},
    {"quadassault", "QuadBlip"},
    {"quadstealth", "QuadBlip"},
    {"threemanheavybuggy", "MarauderBlip"},
    {"two_man_assault_buggy", "HarasserBlip"},
    {"twomanheavybuggy", "EnforcerBlip"},
    {"twomanhoverbuggy", "ThresherBlip"},
    {"vanguard", "VanguardBlip"},
};

struct BuildingRow {
    int32_t type;
    const char* child;
};

// Rows are found by their type number and not by position, so their order is free. A type without
// a row, such as 7, gets null from GetBuildingImage.
constexpr BuildingRow kBuildingImages[] = {
    {1, "amp_station"},      {9, "bridge_start"},  {10, "bridge_mid"},       {11, "bridge_end"},
    {18, "bunker_gauntlet"}, {19, "bunker_lg"},    {20, "bunker_sm"},        {2, "comm_station"},
    {5, "comm_station_dsp"}, {3, "cryo_facility"}, {15, "meeting_building"}, {6, "orbital_building"},
    {4, "tech_plant"},       {12, "tower_a"},      {13, "tower_b"},          {14, "tower_c"},
    {16, "vr_training"},     {17, "vt_building"},  {21, "vt_dropship"},      {22, "vt_spawn"},
    {23, "vt_vehicle"},      {8, "warpgate"},
};

} // namespace

// Looks up each template by its fixed child name. A null page leaves the earlier templates as they
// were, while a page that lacks a child sets that image to null. Building images come from
// BindBuildings and are not touched here.
void MapTemplates::Bind(UIPage* page)
{
    if (page == nullptr)
        return;
    textSmall = TextOf(page, "MapTextSmall");
    textMedium = TextOf(page, "MapTextMedium");
    textLarge = TextOf(page, "MapTextLarge");
    avatarBlip = ImageOf(page, "AvatarBlip");
    deadAvatarBlip = ImageOf(page, "DeadAvatarBlip");
    soldierBlip = ImageOf(page, "SoldierBlip");
    // Both names share one style, so a change to the style shows in both.
    soldierBlip2 = soldierBlip;
    for (int32_t i = 0; i < kSquadBlips; ++i) {
        char name[16];
        // The names are shifted by one against the index: index 0 takes "SquadBlip1", and the last
        // index wraps round to "SquadBlip0".
        std::snprintf(name, sizeof(name), "SquadBlip%u", unsigned((i + 1) % kSquadBlips));
        squadBlips[i] = ImageOf(page, name);
    }
    soi = ImageOf(page, "Soi");
    soiTR = ImageOf(page, "SoiTR");
    soiNC = ImageOf(page, "SoiNC");
    soiVS = ImageOf(page, "SoiVS");
    hack = ImageOf(page, "Hack");
    generator = ImageOf(page, "Generator");
    spawnTube = ImageOf(page, "SpawnTube");
    boomer = ImageOf(page, "Boomer");
    heMine = ImageOf(page, "HEMine");
    motionSensor = ImageOf(page, "MotionSensor");
    motionSensorRange = ImageOf(page, "MotionSensorRange");
    spitfire = ImageOf(page, "Spitfire");
    spitfireRange = ImageOf(page, "SpitfireRange");
    dropPod = ImageOf(page, "Droppod");
    circle = ImageOf(page, "CircleImage");
    square = ImageOf(page, "SquareImage");
    triangle = ImageOf(page, "TriangleImage");
    hotSpot = ImageOf(page, "Hotspot");
    respawn = ImageOf(page, "Respawn");
    respawnAms = ImageOf(page, "RespawnAms");
    weatherDirection = ImageOf(page, "WeatherDirection");
    weatherRange = ImageOf(page, "WeatherRange");
    weatherRange2 = weatherRange;
    selectionBrackets = ImageOf(page, "SelectionBrackets");
    warpLine = ImageOf(page, "WarpLine");
    warpDots = ImageOf(page, "WarpDots");
    warpgateSelection = ImageOf(page, "WarpgateSelection");
    warpgateSelectionEffect = ImageOf(page, "WarpgateSelectionEffect");
    // Emptied first, so a vehicle missing from the new page does not keep the style of an earlier
    // one.
    vehicleBlips.clear();
    // A missing child adds no entry, so GetVehicleBlip gives null for it.
    for (const NamedRow& row : kVehicleBlips)
        if (ChildOf(page, row.child, UIImage::TypeId) != nullptr)
            vehicleBlips[InternedName(row.key)] = ImageOf(page, row.child);
}

// Unlike Bind, this clears before it checks the page, so a null page leaves no building images at
// all.
void MapTemplates::BindBuildings(UIPage* page)
{
    buildingImages.clear();
    if (page == nullptr)
        return;
    for (const BuildingRow& row : kBuildingImages)
        if (ChildOf(page, row.child, UIImage::TypeId) != nullptr)
            buildingImages[row.type] = ImageOf(page, row.child);
}

void MapTemplates::Clear()
{
    *this = MapTemplates();
}

UIImageStyle* MapTemplates::GetBuildingImage(int32_t buildingType) const
{
    // Uses find because operator[] would insert an entry for an unknown type and cannot be called
    // on a const map.
    const auto found = buildingImages.find(buildingType);
    return found != buildingImages.end() ? found->second : nullptr;
}

// Empires 0, 1 and 2 have their own image; any other value, such as -1 for no owner, gets the
// plain one.
UIImageStyle* MapTemplates::GetSoi(int32_t empire) const
{
    switch (empire) {
    case 0:
        return soiTR;
    case 1:
        return soiNC;
    case 2:
        return soiVS;
    default:
        return soi;
    }
}

UIImageStyle* MapTemplates::GetVehicleBlip(InternedName className) const
{
    // The key has to be one of the class names in kVehicleBlips; other vehicles give null, and the
    // caller must be ready for that.
    const auto found = vehicleBlips.find(className);
    return found != vehicleBlips.end() ? found->second : nullptr;
}
