// Making, colouring and labelling a facility's map items.
#include "vlclient/map/WarpgateOverlayObject.h"

#include "game_objects/definitions/BuildingProperties.h"
#include "ui/widgets/UIImageStyle.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/MapTemplates.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OHI_UIOverlayText.h"

#include <cstdio>

namespace {

// Builds the map items of one building and keeps their colours, pictures and visibility in step
// with its state. CreateItems runs from the constructor or from AttachMap, and the building's type
// decides how far it goes. The setters store a value and update the items that exist, ignoring an
// unchanged value once initialized is set. Owner and hack changes both end in RefreshColors, which
// works out colours and visibility afresh from the stored state.
constexpr uint32_t kStructureColor = 0xD000FFFF;
constexpr uint32_t kLabelColor = 0xFFFFDC00;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// These types use the first text pair for both lines and get no hack icon, generator icon or level
// text.
bool IsNamedType(int32_t type)
{
    return type == WarpgateOverlayObject::kWarpgateType || WarpgateOverlayObject::IsTowerType(type);
}

void MoveBounds(OHI_UIOverlayImage& item, float dx, float dy)
{
    item.SetBounds(item.boundsX0 + dx, item.boundsY0 + dy, item.boundsX1 + dx, item.boundsY1 + dy);
}

// The bounds shrunk to a fraction about their centre.
void ShrinkBounds(OHI_UIOverlayImage& item, float fraction)
{
    // Scaling each edge's distance from the centre keeps the centre in place: 10 to 30 at fraction
    // 0.5 becomes 15 to 25.
    const float cx = (item.boundsX0 + item.boundsX1) * 0.5f;
    const float cy = (item.boundsY0 + item.boundsY1) * 0.5f;
    item.SetBounds(cx + (item.boundsX0 - cx) * fraction, cy + (item.boundsY0 - cy) * fraction,
                   cx + (item.boundsX1 - cx) * fraction, cy + (item.boundsY1 - cy) * fraction);
}

// Extents are centred on the item's position: a 64 by 32 picture gives -32, -16, 32, 16. Without a
// picture they collapse to zero.
void PictureExtents(OHI_UIOverlayImage& item, UIImageStyle* picture)
{
    const float halfWidth = picture != nullptr ? float(picture->GetWidth()) * 0.5f : 0.0f;
    const float halfHeight = picture != nullptr ? float(picture->GetHeight()) * 0.5f : 0.0f;
    item.SetExtents(-halfWidth, -halfHeight, halfWidth, halfHeight);
}

// A state icon of the text layer: the picture, its shadow, bounds shrunk about their centre and moved.
OHI_UIOverlayImage* MakeStateIcon(OHI_UIOverlayLayer* layer, const Vector3d& at, UIImageStyle* picture,
                                  float fraction, float dx, float dy)
{
    if (layer == nullptr)
        return nullptr;
    auto* icon = new OHI_UIOverlayImage(layer, false);
    icon->SetPosition({at.x, at.y});
    icon->styleImage = picture;
    icon->hasShadow = true;
    // Shrinking and moving rework the bounds the item already holds, so they follow this call.
    icon->UpdateBounds();
    ShrinkBounds(*icon, fraction);
    MoveBounds(*icon, dx, dy);
    return icon;
}

// Leaves text and bounds to the caller, which sets the text first, then updates the bounds and
// moves them.
OHI_UIOverlayText* MakeText(OHI_UIOverlayLayer* layer, const Vector3d& at, const MapTemplates::Text& style)
{
    if (layer == nullptr)
        return nullptr;
    auto* text = new OHI_UIOverlayText(layer, false);
    text->SetPosition({at.x, at.y});
    text->SetColor(kLabelColor);
    text->textStyle = style.style;
    text->textShadowStyle = style.shadow;
    return text;
}

// SetStateColorKeys is given the count 4 by hand, so a change in the number of steps here must be
// made in those calls too.
const OverlayColor::Step kSelectionBlink[] = {{0, 0xFF00FFFF}, {480, 0xFF00FFFF}, {0, kWhite}, {480, kWhite}};

} // namespace

uint32_t WarpgateOverlayObject::AreaColor(int32_t empire)
{
    static constexpr uint32_t kColors[4] = {0xB0FF3030, 0xB03030FF, 0xB0FF00FF, 0xB0BFFF73};
    // Anything outside 0 to 2, such as -1 for no owner, takes the fourth entry.
    return kColors[empire >= 0 && empire <= 2 ? empire : 3];
}

uint32_t WarpgateOverlayObject::IconColor(int32_t empire)
{
    static constexpr uint32_t kColors[4] = {0xD0ED0000, 0xD00404FF, 0xD09400CB, 0xD0BFFF73};
    return kColors[empire >= 0 && empire <= 2 ? empire : 3];
}

WarpgateOverlayObject::WarpgateOverlayObject(const BuildingInformation& from, UIString nameText_,
                                             UIString subtitleText_, HUDOverheadMap* map,
                                             const BuildingProperties* definition)
    : BuildingInformation(from), name(std::move(nameText_)), subtitle(std::move(subtitleText_)), m_map(map)
{
    if (definition != nullptr) {
        radius = definition->soi_radius;
        radiusFactor = definition->soi_amp;
    }
    // Without a map no items are made and initialized is not set here; AttachMap can make them
    // later.
    if (m_map == nullptr)
        return;
    CreateItems();
    // Set only after CreateItems, because the setters called there pass in the values already
    // stored and would otherwise return before touching the new items.
    initialized = true;
}

WarpgateOverlayObject::~WarpgateOverlayObject()
{
    if (m_map == nullptr)
        return;
    // The map is used here, so it must still exist unless ForgetMapItems was called first.
    // Unregistering comes before the items are deleted.
    m_map->UnregisterItemOwner(this);
    // Selection icons delete their rings with themselves.
    for (OHI_UIOverlayObject* item : std::initializer_list<OHI_UIOverlayObject*>{
             nameText, subtitleText, levelText, structureIcon, hackIcon, generatorIcon, spawnIcon, areaImage})
        delete item;
    for (const SelectionIcon& selection : selectionIcons)
        delete selection.icon;
}

// Drops the pointers without deleting the items, so their deletion is no longer this object's
// task. The stored state stays, and the null map makes the destructor return early and lets
// AttachMap accept another map.
void WarpgateOverlayObject::ForgetMapItems()
{
    nameText = subtitleText = levelText = nullptr;
    structureIcon = hackIcon = generatorIcon = spawnIcon = areaImage = nullptr;
    selectionIcons.clear();
    m_map = nullptr;
}

void WarpgateOverlayObject::AttachMap(HUDOverheadMap* map)
{
    // A map already held is kept; a second one is ignored.
    if (m_map != nullptr || map == nullptr)
        return;
    m_map = map;
    CreateItems();
    initialized = true;
}

// Works in stages, with early returns for types that need fewer items. A layer the map does not
// supply leaves its item null, which the setters and RefreshColors allow for.
void WarpgateOverlayObject::CreateItems()
{
    const int32_t type = buildingType;
    const bool tower = IsTowerType(type);
    const bool warpgate = type == kWarpgateType;
    const MapTemplates& templates = m_map->GetTemplates();
    m_map->RegisterItemOwner(this);

    OHI_UIOverlayLayer* structureLayer =
        warpgate ? m_map->GetWarpgateLayer(zoneId, MapLayerNames::kWarpgateStructure)
                 : m_map->GetBuildingItemLayer(zoneId, MapLayerNames::kStructure, tower);
    if (structureLayer != nullptr) {
        structureIcon = new OHI_UIOverlayImage(structureLayer, false);
        structureIcon->SetPosition({position.x, position.y});
        if (UIImageStyle* picture = templates.GetBuildingImage(type)) {
            structureIcon->styleImage = picture;
            // A first colour only; RefreshColors replaces it with one chosen by owner.
            structureIcon->SetColor(kStructureColor);
            PictureExtents(*structureIcon, picture);
        }
        if (type == 5) {
            // Both sides move by the same amount, so the picture shifts without changing size.
            // This has to follow PictureExtents, which would overwrite the shift.
            structureIcon->SetExtents(structureIcon->extentX0 + 23.0f, structureIcon->extentY0 + 44.0f,
                                      structureIcon->extentX1 + 23.0f, structureIcon->extentY1 + 44.0f);
            structureIcon->SetScale(1.1f);
        } else if (type == 17 || type == 21 || type == 23) {
            structureIcon->SetScale(1.1f);
        } else if (warpgate) {
            structureIcon->SetScale(2.0f);
        }
        structureIcon->rotatesWithMap = true;
        structureIcon->SetSpinAngle(-float(rotation[2]) / 16384.0f);
        // Passing the stored owner back in is meant to run RefreshColors on the new item, not to
        // change the owner.
        SetOwner(GetOwner());
    }
    // These types have a structure icon and nothing else.
    if (type == 6 || (type >= 9 && type <= 11) || (type >= 16 && type <= 23))
        return;

    if (!warpgate) {
        if (OHI_UIOverlayLayer* layer = m_map->GetBuildingItemLayer(zoneId, MapLayerNames::kSoi, tower)) {
            areaImage = new OHI_UIOverlayImage(layer, false);
            areaImage->SetPosition({position.x, position.y});
            for (int32_t empire = 0; empire < 3; ++empire)
                areaPictures[empire] = templates.GetSoi(empire);
            // Slot 3 is the neutral picture RefreshColors falls back on. All four slots are filled
            // before SetOwner, which leads to their being read.
            areaPictures[3] = templates.GetSoi(-1);
            ApplyAreaExtents();
            SetOwner(GetOwner());
        }
    }
    // Type 15 stops here, with an area but no texts or state icons.
    if (type == 15)
        return;

    const bool named = IsNamedType(type);
    const auto textLayer = [&](int32_t index) { return m_map->GetBuildingTextLayer(zoneId, index, tower); };
    // The assignment inside the condition stores null when the layer is missing, and the block is
    // then skipped.
    if ((nameText = MakeText(textLayer(MapLayerNames::kName), position, templates.FirstTextPair()))) {
        nameText->text = name;
        nameText->UpdateBounds();
        MoveBounds(*nameText, 0.0f, named ? 15.0f : 17.0f);
    }
    if ((subtitleText = MakeText(textLayer(MapLayerNames::kName), position,
                                 named ? templates.FirstTextPair() : templates.SecondTextPair()))) {
        subtitleText->text = subtitle;
        subtitleText->UpdateBounds();
        MoveBounds(*subtitleText, 0.0f, named ? 0.0f : 2.0f);
    }

    if (!named) {
        if ((hackIcon = MakeStateIcon(textLayer(MapLayerNames::kHack), position, templates.hack, 0.4f, -26.0f,
                                      -13.0f))) {
            hackIcon->SetColor(kLabelColor);
            // RefreshColors decides from owner and hack empire whether this icon shows, and gives
            // it the hacker's colour.
            SetHackEmpire(GetHackEmpire());
        }
        if ((generatorIcon = MakeStateIcon(textLayer(MapLayerNames::kGenerator), position,
                                           templates.generator, 0.6f, 22.0f, -15.0f))) {
            generatorIcon->SetShown(false);
            SetGeneratorState(GetGeneratorState());
        }
        if ((levelText = MakeText(textLayer(MapLayerNames::kResource), position, templates.SecondTextPair())))
            SetResourceLevel(GetResourceLevel());
    }
    if (!warpgate) {
        if ((spawnIcon = MakeStateIcon(textLayer(MapLayerNames::kSpawn), position, templates.spawnTube, 0.5f,
                                       tower ? 0.0f : 30.0f, tower ? -15.0f : -13.0f))) {
            spawnIcon->SetShown(false);
            // A stored value other than 1 counts as inactive.
            SetSpawnTubesActive(spawnTubesActive == 1);
        }
        return;
    }

    // The two tables run in parallel: layer i belongs to empire i of the next table, so the NC
    // layer pairs with 1 and the TR layer with 0. Reorder them together.
    static constexpr int32_t kSelectionLayers[4] = {MapLayerNames::kSelectionNone,
                                                    MapLayerNames::kSelectionNC, MapLayerNames::kSelectionTR,
                                                    MapLayerNames::kSelectionVS};
    static constexpr int32_t kSelectionEmpires[4] = {-1, 1, 0, 2};
    for (int32_t i = 0; i < 4; ++i) {
        OHI_UIOverlayLayer* layer = m_map->GetWarpgateLayer(zoneId, kSelectionLayers[i]);
        // A missing layer is skipped, so the list can be shorter than four; each entry therefore
        // carries its own empire instead of relying on its index.
        if (layer == nullptr)
            continue;
        auto* icon = new OHI_UIOverlayImage(layer, true);
        icon->SetPosition({position.x, position.y});
        icon->styleImage = templates.warpgateSelection;
        icon->roundHitArea = true;
        PictureExtents(*icon, templates.warpgateSelection);
        icon->SetScale(2.0f);
        icon->name = MapLayerNames::WarpgateMarker();
        icon->id = mapGuid;
        icon->SetStateColorKeys(kSelectionBlink, 4, 0, false);
        icon->SetSelectedColor(kWhite);
        // Makes a child of the icon that copies its extents, so it may only be called after
        // PictureExtents has set them.
        const auto ring = [&](UIImageStyle* picture) {
            auto* child = new OHI_UIOverlayImage(icon, true);
            child->SetPosition({position.x, position.y});
            child->styleImage = picture;
            child->roundHitArea = true;
            child->SetExtents(icon->extentX0, icon->extentY0, icon->extentX1, icon->extentY1);
            child->SetScale(2.0f);
            return child;
        };
        if (templates.selectionBrackets != nullptr) {
            OHI_UIOverlayImage* child = ring(templates.selectionBrackets);
            child->hasShadow = true;
            // Zero alpha in the normal colour and opaque white in the selected one.
            child->SetColor(0x00000000);
            child->SetSelectedColor(kWhite);
        }
        if (templates.warpgateSelectionEffect != nullptr) {
            OHI_UIOverlayImage* child = ring(templates.warpgateSelectionEffect);
            child->SetSpinSpeed(0.16666667f);
            child->SetStateColorKeys(kSelectionBlink, 4, 0, false);
            child->SetSelectedColor(kWhite);
        }
        selectionIcons.push_back({icon, kSelectionEmpires[i]});
    }
    // The earlier call for the structure icon came before the selection icons existed, so they
    // need their own pass.
    SetOwner(GetOwner());
}

void WarpgateOverlayObject::SetOwner(int32_t empire)
{
    if (initialized && empire == owner)
        return;
    owner = empire;
    RefreshColors();
}

void WarpgateOverlayObject::SetHackEmpire(int32_t empire)
{
    if (initialized && empire == hackEmpire)
        return;
    hackEmpire = empire;
    // Hack icon visibility depends on owner and hack empire together, so either setter refreshes
    // everything.
    RefreshColors();
}

void WarpgateOverlayObject::SetResourceLevel(int32_t level)
{
    if (initialized && level == resourceLevel)
        return;
    // Stored even without a label, so that a label made later by CreateItems starts from it.
    resourceLevel = level;
    if (levelText == nullptr)
        return;
    // Room enough for the longest result: ten digits, the percent sign and the terminator. Level 7
    // reads 70%.
    char digits[24];
    std::snprintf(digits, sizeof(digits), "%u%%", unsigned(level) * 10u);
    const UIString text = UIString(digits, digits + std::char_traits<char>::length(digits));
    if (levelText->text != text)
        levelText->text = text;
    // The text's length may have changed, so the bounds are updated before the fixed offset is
    // applied again.
    levelText->UpdateBounds();
    MoveBounds(*levelText, 0.0f, -13.0f);
}

void WarpgateOverlayObject::SetGeneratorState(int32_t state)
{
    if (initialized && state == generatorState)
        return;
    generatorState = state;
    // Any state but 0 shows the icon.
    if (generatorIcon != nullptr)
        generatorIcon->SetShown(state != 0);
}

void WarpgateOverlayObject::SetSpawnTubesActive(bool active)
{
    const int32_t value = active ? 1 : 0;
    if (initialized && value == spawnTubesActive)
        return;
    spawnTubesActive = value;
    // The icon marks the lack of working tubes, so it shows while they are inactive.
    if (spawnIcon != nullptr)
        spawnIcon->SetShown(!active);
}

void WarpgateOverlayObject::SetUseLargeRadius(bool useLarge)
{
    if (initialized && useLarge == useLargeRadius)
        return;
    useLargeRadius = useLarge;
    ApplyAreaExtents();
}

// Has no test for unchanged values; the extents are set on each call.
void WarpgateOverlayObject::SetRadius(float newRadius, float factor, bool useLarge)
{
    radius = newRadius;
    radiusFactor = factor;
    useLargeRadius = useLarge;
    ApplyAreaExtents();
}

bool WarpgateOverlayObject::IsWithinRadius(float x, float y) const
{
    const float dx = position.x - x;
    const float dy = position.y - y;
    const float r = GetEffectiveRadius();
    // Only x and y count, not height, and the rim is inside: radius 100 accepts an offset of (60,
    // 80), since 3600 + 6400 equals 10000.
    return dx * dx + dy * dy <= r * r;
}

void WarpgateOverlayObject::ApplyAreaExtents()
{
    if (areaImage == nullptr)
        return;
    const float r = GetEffectiveRadius();
    // The radius is in the position's units, as in IsWithinRadius, and gives a square of side 2r
    // about the item's position.
    areaImage->SetExtents(-r, -r, r, r);
}

void WarpgateOverlayObject::RefreshColors()
{
    const int32_t o = owner;
    const int32_t h = hackEmpire;
    const int32_t type = buildingType;
    const bool sanctuary = IsSanctuaryZone(zoneId);
    // The zone's owner is looked up only for sanctuaries; elsewhere -1 stands in and the
    // building's own owner decides.
    const int32_t zoneOwner = sanctuary ? ZoneTable::Instance().GetOwnerEmpireById(zoneId) : -1;
    if (areaImage != nullptr) {
        // The range test also guards the index into areaPictures. A tower held by empire 1 gets
        // the neutral picture but still empire 1's colour.
        const bool neutral = type == kWarpgateType || IsTowerType(type) || o < 0 || o > 2;
        areaImage->styleImage = areaPictures[neutral ? 3 : o];
        areaImage->SetColor(AreaColor(o));
    }
    if (structureIcon != nullptr) {
        // Inside a sanctuary, buildings take the colour of the zone's owner, except types 8 to 11,
        // which keep their own.
        const int32_t e = (type >= 8 && type <= 11) || !sanctuary ? o : zoneOwner;
        structureIcon->SetColor(IconColor(e));
    }
    if (hackIcon != nullptr) {
        // A building hacked by its own owner, or by nobody (-1), shows no icon.
        hackIcon->SetShown(h != o && h != -1);
        hackIcon->SetColor(IconColor(h));
    }
    for (const SelectionIcon& selection : selectionIcons) {
        const int32_t k = selection.empire;
        // In a sanctuary of empire 2, a warpgate owned by 2 or by nobody shows the icon of empire
        // 2, and one owned by 1 shows none. Elsewhere the icon matching the owner shows, with -1
        // matching the unowned one.
        const bool shown = sanctuary ? (o == -1 && zoneOwner == k) || (o == k && o == zoneOwner) : k == o;
        selection.icon->SetShown(shown);
    }
}
