// The widget (markup tag "WeatherOverlay") that shows the server's clouds and storms over the overhead map:
// cloud tiles and storm discs drawn as clipped screen quads over the global map, or storm items placed in
// the continent map's weather layer.
#pragma once

#include "game_engine/render/ScreenVertex.h"
#include "ui/core/UIWidget.h"

#include <cstdint>
#include <memory>
#include <vector>

struct EngineHandle;
class HUDOverheadMap;
class UILoaderExtension;
struct ZoneStorm;

// One textured screen quad, rebuilt (rotated about its pivot, placed and clipped to a rectangle) only after
// a change.
class WeatherQuad {
public:
    WeatherQuad() = default;
    virtual ~WeatherQuad() = default;

    // Corners, rotation, translation and clipping against the rectangle; clears dirty and sets visible.
    void Rebuild(float left, float top, float right, float bottom);

    EngineHandle* material = nullptr;
    float x = 0.0f, y = 0.0f;
    float width = 0.0f, height = 0.0f;
    float texLeft = 0.0f, texTop = 0.0f, texRight = 1.0f, texBottom = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
    float pivotX = 0.0f, pivotY = 0.0f, pivotZ = 0.0f;
    // Radians; 0 means none.
    float angle = 0.0f;
    bool dirty = true;
    ScreenVertex vertices[4];
    bool visible = true;
};

// A call made while the widget's rectangle was empty, carried out at the next draw.
struct WeatherOverlayCall {
    virtual ~WeatherOverlayCall() = default;
    int32_t kind = 0;
};
struct CloudLocationCall final : WeatherOverlayCall {
    CloudLocationCall(float cx, float cy) : x(cx), y(cy) { kind = 0; }
    float x, y;
};
struct AddStormCall final : WeatherOverlayCall {
    AddStormCall(float sx, float sy, float i, float r, int32_t t)
        : x(sx), y(sy), intensity(i), radius(r), target(t)
    {
        kind = 1;
    }
    float x, y, intensity, radius;
    int32_t target;
};

// Values from the server are checked here: a non-finite location, intensity or radius drops the call (with
// a log line), locations, intensities and radii are kept within [0, 1], and a non-finite velocity counts as
// none. The overlay takes no input.
class WeatherOverlay : public UIWidget {
public:
    static constexpr const char* kTag = "WeatherOverlay";
    // A cloud tile and the disc sizes are given in units of a 1024 x 768 screen.
    static constexpr float kVirtualWidth = 1024.0f;
    static constexpr float kVirtualHeight = 768.0f;

    WeatherOverlay();
    ~WeatherOverlay() override;
    static UILoaderExtension& LoaderExtension();
    // The overlay a widget is, or null.
    static WeatherOverlay* FromWidget(UIWidget* widget);

    const char* GetTypeName() const override { return kTag; }
    UIBaseObject* NewInstance() const override { return new WeatherOverlay; }
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    // Replays the calls made while the rectangle was empty, then draws the quads in the global view.
    void Render(UICanvas& canvas) override;

    // The cloud layer anchored at a fraction (x, y) of the widget's rectangle; 0.
    virtual int32_t SetCloudLocation(float x, float y);
    // Only the direction is used, by the storm arrows made afterwards.
    virtual void SetCloudVelocity(float x, float y);
    // Target 0 makes screen quads, 1 items of the continent map's weather layer.
    virtual void AddStorm(float x, float y, float intensity, float radius, int32_t target);
    virtual void ClearStorms();
    virtual void RefreshMapStorms();
    // A different zone refreshes the map items; the same zone does nothing.
    virtual void SetZone(int32_t zone);

    // The storm colour of an intensity 0..1, opaque ARGB.
    static uint32_t StormColor(float intensity);

    std::vector<std::unique_ptr<WeatherQuad>> cloudTiles;
    std::vector<std::unique_ptr<WeatherQuad>> stormQuads;
    float cloudVelocityX = 0.0f;
    float cloudVelocityY = 0.0f;
    std::vector<std::unique_ptr<WeatherOverlayCall>> pendingCalls;
    // 0: the widget draws its quads (global view); 1: storms are items of the continent map.
    int32_t mapMode = 0;
    int32_t zone = 0;

protected:
    // The map window whose weather layer takes the map storms (null: none), and the weather manager's
    // storms of a zone (null: none).
    virtual HUDOverheadMap* GetMapWindow();
    virtual const std::vector<ZoneStorm>* GetZoneStorms(int32_t zoneId);
    virtual EngineHandle* LocateMaterial(const char* name);

private:
    void ClearMapLayer();
    void AddScreenStorm(float x, float y, float intensity, float radius);
    void AddMapStorm(float x, float y, float intensity, float radius);
};
