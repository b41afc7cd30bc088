// The root of an overlay tree: the continent map it shows, its size, the part of it visible in a screen
// rectangle at a zoom and turn, and the map picture drawn under every child.
#include "vlclient/map/OHI_UIOverlayMap.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObjectManager.h"
#include "utils/AsciiCase.h"
#include "utils/LogSink.h"
#include "vlclient/map/OHI_UIOverlayMapTile.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// IsA compares this array's address rather than its text, so there must be just one copy, handed
// out through ClassName().
const char kClassName[] = "OHI_UIOverlayMap";
// The map's picture and the engine state it draws in.
constexpr uint32_t kRenderSetMask = 0x84;
constexpr uint32_t kRenderClearMask = 0x414B;
// World units a level-1 tile covers at scale factor 1.
constexpr uint32_t kTileUnits = 2048;

// A property in the range, else the default with a log line; absent, the default.
uint32_t ReadRanged(const ObjectProperties& definition, const char* key, uint32_t low, uint32_t high,
                    uint32_t fallback, const std::string& mapName)
{
    std::string text;
    if (!definition.GetValueString(InternedName(key), text))
        return fallback;
    uint32_t value = 0;
    // A failed parse leaves value at 0, and the first test ends the condition before the range is
    // looked at. Text that is no number and a number out of range therefore share one log line and
    // the fallback.
    if (!ParseMapUnsigned(text, value) || value < low || value > high) {
        LogWrite(LOG_ERROR, "Map", "OHI_UIOverlayMap", "Map '%s': %s '%s' is not in %u..%u, using %u",
                 mapName.c_str(), key, text.c_str(), low, high, fallback);
        return fallback;
    }
    return value;
}

} // namespace

// Skips leading white space, then reads decimal digits and ignores whatever follows them, so "
// 12px" gives 12. A sign, an empty text or no leading digit fails, and value is written only on
// success.
bool ParseMapUnsigned(const std::string& text, uint32_t& value)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    // The sum is 64 bits wide and checked after each digit, so it is at most 4294967295 before the
    // next multiplication and cannot wrap. "4294967296" fails at its last digit.
    uint64_t result = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        result = result * 10 + uint64_t(text[i] - '0');
        if (result > UINT32_MAX)
            return false;
    }
    value = uint32_t(result);
    return true;
}

// Takes the whole text without trimming, so " 1" fails. On failure value keeps what the caller put
// in it.
bool ParseMapBool(const std::string& text, bool& value)
{
    if (text == "1" || AsciiEqualsNoCase(text, "true")) {
        value = true;
        return true;
    }
    if (text == "0" || AsciiEqualsNoCase(text, "false")) {
        value = false;
        return true;
    }
    return false;
}

OHI_UIOverlayMap::OHI_UIOverlayMap(OHI_UIOverlayObject* parent) : OHI_UIOverlayLayer(parent, true)
{
    // The level layers get no parent, so they are not among the map's children; DrawSelf has to
    // draw the current one itself.
    for (auto& level : m_levels)
        level = std::make_unique<OHI_UIOverlayLayer>(nullptr, true);
}

OHI_UIOverlayMap::~OHI_UIOverlayMap() = default;

const char* OHI_UIOverlayMap::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayMap::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayLayer::IsA(className);
}

OHI_UIOverlayLayer* OHI_UIOverlayMap::GetLevel(int32_t level) const
{
    return level == 0 || level == 1 ? m_levels[level].get() : nullptr;
}

// The same name returns early, without reading the definition again or rebuilding tiles. A new
// name returns true even when no definition is found, since ApplyDefinition then takes the
// defaults.
bool OHI_UIOverlayMap::SetMapName(const std::string& name)
{
    if (name == mapName)
        return false;
    mapName = name;
    const ObjectProperties* definition = nullptr;
    if (GameObjectManager* objects = GameObjectManager::Instance())
        definition = objects->GetGameObjectProperties(InternedName(name.c_str()));
    ApplyDefinition(definition);
    return true;
}

void OHI_UIOverlayMap::ApplyDefinition(const ObjectProperties* definition)
{
    uint32_t width = kDefaultSize, height = kDefaultSize, factor = 1;
    bool wrap = false;
    if (definition) {
        width = ReadRanged(*definition, "mapWidth", 1, kMaxSize, kDefaultSize, mapName);
        height = ReadRanged(*definition, "mapHeight", 1, kMaxSize, kDefaultSize, mapName);
        factor = ReadRanged(*definition, "mapMediumResScaleFactor", 1, kMaxScaleFactor, 1, mapName);
        std::string text;
        if (definition->GetValueString(InternedName("mapPositionsWrap"), text))
            ParseMapBool(text, wrap);
    }
    // The sizes must be stored before BuildTiles, which reads them back from the members.
    mapWidth = float(width);
    mapHeight = float(height);
    positionsWrap = wrap;
    BuildTiles(factor);
}

void OHI_UIOverlayMap::BuildTiles(uint32_t factor)
{
    const auto width = uint32_t(mapWidth), height = uint32_t(mapHeight);
    Engine3d* engine = Engine3d::Get();
    char picture[128];
    for (int level : {1, 0}) {
        OHI_UIOverlayLayer& layer = *m_levels[level];
        layer.DeleteChildren();
        // The shift by 11 divides by kTileUnits and rounds down to whole tiles. A width of 8192 at
        // factor 2 gives 8 columns, each 2048 / 2 = 1024 units wide.
        const uint32_t columns = level == 0 ? 1 : (factor * width) >> 11;
        const uint32_t rows = level == 0 ? 1 : (height * factor) >> 11;
        const float sizeX = level == 0 ? mapWidth : float(kTileUnits / factor);
        const float sizeY = level == 0 ? mapHeight : float(kTileUnits / factor);
        for (uint32_t column = 0; column < columns; ++column)
            for (uint32_t row = 0; row < rows; ++row) {
                if (level == 0)
                    std::snprintf(picture, sizeof(picture), "ui_%sg", mapName.c_str());
                else
                    std::snprintf(picture, sizeof(picture), "ui_%sc_%02u_%02u", mapName.c_str(), column, row);
                auto* tile = new OHI_UIOverlayMapTile(&layer, false);
                tile->materialName = InternedName(picture);
                tile->material = engine ? engine->LocateMaterial(tile->materialName) : nullptr;
                const float halfX = sizeX * 0.5f, halfY = sizeY * 0.5f;
                // The position is the tile's middle and the extents are offsets from it: column 1
                // of 1024-unit tiles has its middle at 1536 and spans 1024 to 2048.
                tile->SetPosition({float(column) * sizeX + halfX, float(row) * sizeY + halfY});
                // The level-1 pictures run north to south from the tile's southern edge.
                if (level == 0)
                    tile->SetExtents(-halfX, -halfY, halfX, halfY);
                else
                    tile->SetExtents(-halfX, halfY, halfX, -halfY);
                tile->rotatesWithMap = true;
                tile->columnEdge = tile->rowEdge = 1;
                tile->SendToBack();
            }
    }
}

// Zoom is world units per pixel. An 8192 by 8192 map in a 1024 by 512 rectangle needs max(8, 16) =
// 16 to fit whole, which makes pixelsPerUnit 1/16.
void OHI_UIOverlayMap::UpdateView()
{
    const float w = screenRect.x1 - screenRect.x0;
    const float h = screenRect.y1 - screenRect.y0;
    fitZoom = (w == 0.0f || h == 0.0f || mapWidth == 0.0f || mapHeight == 0.0f)
                  ? 1.0f
                  : std::fmax(mapWidth / w, mapHeight / h);
    // The fitting zoom is the farthest out allowed, and level 0 is fixed to it. This overwrites
    // the zoom member, so the earlier value is gone when the level changes back.
    if (zoom > fitZoom || currentLevel == 0)
        zoom = fitZoom;
    context.Reset();
    // Level 0 looks at the middle of the map but leaves centerX and centerY alone, so level 1
    // finds its old centre again.
    context.worldCenterX = currentLevel == 0 ? mapWidth * 0.5f : centerX;
    context.worldCenterY = currentLevel == 0 ? mapHeight * 0.5f : centerY;
    context.zoom = zoom;
    context.pixelsPerUnit = 1.0f / zoom;
    context.SetScreenRect(screenRect);
    ClampCenter();
}

// Keeps only the centre on the map, not the whole view, so at an edge part of the rectangle can
// show what lies beyond. On a map 8192 wide, a centre of 9000 becomes 8192 and is written back to
// the member too. The screen rectangle is then set again for the moved centre.
void OHI_UIOverlayMap::ClampCenter()
{
    const float x = std::fmin(std::fmax(context.worldCenterX, 0.0f), mapWidth);
    const float y = std::fmin(std::fmax(context.worldCenterY, 0.0f), mapHeight);
    if (x == context.worldCenterX && y == context.worldCenterY)
        return;
    centerX = context.worldCenterX = x;
    centerY = context.worldCenterY = y;
    context.SetScreenRect(screenRect);
}

void OHI_UIOverlayMap::Render(UICanvas& canvas)
{
    // The context must be brought up to date first, because ApplyTransform copies it into the
    // walk.
    UpdateView();
    OverlayContext walk;
    ApplyTreeTransforms(walk);
    Draw(canvas, walk);
}

void OHI_UIOverlayMap::ApplyTransform(OverlayContext& walk)
{
    // Replaces whatever the walk held, as the map is the root and its own context starts the tree.
    walk = context;
    walk.transform.Translate(screenRect.x0, screenRect.y0);
    if (rotation != 0.0f)
        walk.RotateAbout(walk.WorldToMapPixel({walk.worldCenterX, walk.worldCenterY}), rotation);
}

void OHI_UIOverlayMap::DrawSelf(UICanvas& canvas, const OverlayContext& walk)
{
    if (Engine3d* engine = Engine3d::Get()) {
        engine->GetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
        // The viewport's last column and row are inclusive, hence the 1 taken off: a rectangle
        // from 0 to 800 becomes 0 to 799.
        engine->SetViewport(int32_t(std::floor(screenRect.x0)), int32_t(std::floor(screenRect.y0)),
                            int32_t(std::floor(screenRect.x1)) - 1, int32_t(std::floor(screenRect.y1)) - 1);
        engine->PushRenderState(kRenderSetMask, kRenderClearMask);
        m_statePushed = true;
    }
    if (OHI_UIOverlayLayer* level = GetLevel(currentLevel))
        level->Draw(canvas, walk);
}

void OHI_UIOverlayMap::DrawAfterChildren(UICanvas&, const OverlayContext&)
{
    Engine3d* engine = Engine3d::Get();
    if (!engine || !m_statePushed)
        return;
    // Set only when DrawSelf pushed a state, and cleared here so that each push is popped once.
    m_statePushed = false;
    // Must run before the state is popped and the viewport restored, so that it still renders with
    // the map's own settings.
    engine->RenderPipelines();
    engine->PopRenderState();
    engine->SetViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}
