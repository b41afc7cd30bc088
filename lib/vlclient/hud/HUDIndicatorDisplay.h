// The zoom scope overlay drawn through the engine after the UI: the screen blacked out outside a centred
// circle, a soft ring inside its edge, and range ticks along the four axes.
#pragma once

#include "game_engine/render/ScreenVertex.h"

#include <cstdint>
#include <vector>

class ClientGameObject;
class HUD;
class UIPage;
struct EngineHandle;

// Laid out for a 768-unit-high page and scaled with the page height. Each quarter circle is walked in 12
// steps; every step holds four quads (one per quadrant) in each of the two lists.
class HUDIndicatorDisplay {
public:
    static constexpr int kSteps = 12;
    static constexpr int kPointsPerStep = 16;
    static constexpr float kTickCount = 15.0f;
    // Vertex depth and reciprocal w of every quad.
    static constexpr float kDepth = 0.1f;
    static constexpr uint32_t kOpaqueBlack = 0xFF000000;
    static constexpr uint32_t kClear = 0x00000000;
    static constexpr uint32_t kTickShade = 0xAF000000;
    static constexpr uint32_t kFriendlyTick = 0xAF00FF00;
    static constexpr uint32_t kEnemyTick = 0xAFFF0000;

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    HUDIndicatorDisplay() = default;
    explicit HUDIndicatorDisplay(HUD* hud) : mHud(hud) {}
    virtual ~HUDIndicatorDisplay() = default;

    // Binds the HUD page and builds the geometry for its size.
    virtual void Setup(UIPage* hudPage);
    // Recomputes the scaled constants and both quad lists from the page size (after the HUD area changed).
    virtual void Rebuild();
    // The frame's overlay for the player avatar: nothing unless it looks through a zoom above 1 and the
    // camera is not free.
    virtual void Draw(ClientGameObject* avatar, bool freeCamera);
    // The mask and the ring; nothing without a page or the "ui_null" material.
    void DrawMask();
    // The ticks at the zoom, coloured by the target's relation: 1 same empire, 0 another, -1 none.
    void DrawRangeTicks(float zoom, int32_t relation);
    // Forgets the page and the HUD and empties both lists.
    void Clear();

    const std::vector<Point>& GetMaskQuads() const { return mMaskQuads; }
    const std::vector<Point>& GetRingQuads() const { return mRingQuads; }
    float GetOuterRadius() const { return mOuterRadius; }
    float GetRingWidth() const { return mRingWidth; }
    float GetTickSpacing() const { return mTickSpacing; }
    Point GetCentre() const;

protected:
    // The relation of the game's targeted object to the avatar: 1 an avatar or vehicle of its empire, 0 of
    // another, -1 none.
    virtual int32_t GetTargetRelation(ClientGameObject* avatar);
    // The held weapon's definition shows scope ticks, or the avatar has the range magnifier enabled.
    virtual bool WantsRangeTicks(ClientGameObject* avatar);

private:
    void DrawQuad(const Point* corners, const uint32_t* colours);

    UIPage* mPage = nullptr;
    HUD* mHud = nullptr;
    EngineHandle* mMaterial = nullptr;
    std::vector<Point> mMaskQuads;
    std::vector<Point> mRingQuads;
    float mOuterRadius = 340.0f;
    float mRingWidth = 40.0f;
    float mMajorTickLength = 10.0f;
    float mMinorTickLength = 4.0f;
    float mTickSpacing = 17.0f;
    float mTickCount = kTickCount;
    float mCenterOffsetY = 1.5f;
};

// The two horizontal bands at the top and bottom of the screen whose height follows the percent (clamped to
// 0..100): at 100 and a height scale of 25 each covers 12.5 % of the screen. Colours are ARGB; the outer one
// lies on the screen edge.
void DrawBeamballsOverlay(float percent, float heightScale, uint32_t innerColour, uint32_t outerColour);
