// The root of an overlay tree: the continent map it shows, its size, the part of it visible in a screen
// rectangle at a zoom and turn, and the map picture drawn under every child.
#pragma once

#include "vlclient/map/OHI_UIOverlayLayer.h"

#include <cstdint>
#include <memory>
#include <string>

class ObjectProperties;

// The owner sets zoom, centre, screen rectangle, rotation and level directly; the next Render applies them.
class OHI_UIOverlayMap : public OHI_UIOverlayLayer {
public:
    // The map's properties before (or without) a definition.
    static constexpr uint32_t kDefaultSize = 8192;
    static constexpr uint32_t kMaxSize = 65536;
    static constexpr uint32_t kMaxScaleFactor = 16;

    explicit OHI_UIOverlayMap(OHI_UIOverlayObject* parent = nullptr);
    ~OHI_UIOverlayMap() override;

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;
    // Confines the engine to the screen rectangle and draws the current level's picture.
    void DrawSelf(UICanvas& canvas, const OverlayContext& context) override;
    // Flushes what the children queued and gives the engine back its state and viewport.
    void DrawAfterChildren(UICanvas& canvas, const OverlayContext& context) override;
    // The map's own context, moved to the screen rectangle and turned about the world centre.
    void ApplyTransform(OverlayContext& context) override;

    // Reads the map's definition and builds both levels' tiles; false for the current name.
    virtual bool SetMapName(const std::string& name);
    // Reads the definition's properties (null: none) into the map's size and wrap flag and builds the tiles.
    void ApplyDefinition(const ObjectProperties* definition);

    // The view, then the tree drawn from a fresh context: what the owning window calls once per frame.
    void Render(UICanvas& canvas);
    // The fitting zoom, the zoom and centre as the level allows, and the context for the screen rectangle.
    void UpdateView();
    // A centre outside the map is brought to its nearest edge.
    void ClampCenter();

    // The level layers: 0 the whole-map picture, 1 the medium-resolution tiles.
    OHI_UIOverlayLayer* GetLevel(int32_t level) const;

    std::string mapName;
    bool positionsWrap = false;
    int32_t currentLevel = 0;
    float zoom = 1.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    float mapWidth = 0.0f;
    float mapHeight = 0.0f;
    float fitZoom = 1.0f;
    OverlayContext context;
    OverlayRect screenRect;
    float rotation = 0.0f;
    int32_t savedViewport[4] = {0, 0, 0, 0};

private:
    void BuildTiles(uint32_t scaleFactor);

    std::unique_ptr<OHI_UIOverlayLayer> m_levels[2];
    // The render state pushed by DrawSelf, popped by DrawAfterChildren.
    bool m_statePushed = false;
};

// A property text read as "%u" reads it: leading spaces, then digits; false for anything else or overflow.
bool ParseMapUnsigned(const std::string& text, uint32_t& value);
// "true" or "1" in any case is true, "false" or "0" false; false for anything else.
bool ParseMapBool(const std::string& text, bool& value);
