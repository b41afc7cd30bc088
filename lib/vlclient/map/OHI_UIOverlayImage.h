// An image item of an overhead-map overlay layer: an image style drawn at the item's place within bounds (in
// pixels around it), optionally with a shadow, its colour and scale animated by time keys.
#pragma once

#include "vlclient/map/OHI_UIOverlayObject.h"

#include <cstdint>
#include <vector>

class UIImageStyle;

class OHI_UIOverlayImage : public OHI_UIOverlayObject {
public:
    explicit OHI_UIOverlayImage(OHI_UIOverlayObject* parent = nullptr, bool enabled = true)
        : OHI_UIOverlayObject(parent, enabled)
    {
    }

    struct Rect {
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
    };
    // Key times are milliseconds of the game clock from the item's start.
    struct ColourKey {
        uint32_t time;
        uint32_t colour; // 0xAARRGGBB
    };
    struct ScaleKey {
        uint32_t time;
        float scale;
    };

    // Map units of the continent.
    void SetPosition(float x, float y)
    {
        m_x = x;
        m_y = y;
    }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    void SetImage(UIImageStyle* image) { m_image = image; }
    UIImageStyle* GetImage() const { return m_image; }
    void SetBounds(const Rect& bounds) { m_bounds = bounds; }
    const Rect& GetBounds() const { return m_bounds; }
    void SetImageRect(const Rect& rect) { m_imageRect = rect; }
    const Rect& GetImageRect() const { return m_imageRect; }
    void SetShadow(bool shadow) { m_shadow = shadow; }
    bool HasShadow() const { return m_shadow; }
    // Adds a key whose time is the step after the key before it.
    void AddColourKey(uint32_t timeStep, uint32_t colour)
    {
        m_colourKeys.push_back({(m_colourKeys.empty() ? 0 : m_colourKeys.back().time) + timeStep, colour});
    }
    void AddScaleKey(uint32_t timeStep, float scale)
    {
        m_scaleKeys.push_back({(m_scaleKeys.empty() ? 0 : m_scaleKeys.back().time) + timeStep, scale});
    }
    const std::vector<ColourKey>& GetColourKeys() const { return m_colourKeys; }
    const std::vector<ScaleKey>& GetScaleKeys() const { return m_scaleKeys; }

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    UIImageStyle* m_image = nullptr;
    Rect m_bounds;
    Rect m_imageRect;
    bool m_shadow = false;
    std::vector<ColourKey> m_colourKeys;
    std::vector<ScaleKey> m_scaleKeys;
};
