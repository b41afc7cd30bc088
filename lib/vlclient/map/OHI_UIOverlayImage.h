// An icon of an overlay: a picture at a world position, of a fixed pixel size or stretched over world
// extents, spinning, scaled by time keys, upright on a turned map unless it turns with it.
#pragma once

#include "utils/InternedName.h"
#include "vlclient/map/OHI_UIOverlayRenderedObject.h"

#include <cstdint>
#include <memory>
#include <vector>

struct EngineHandle;
class UIImageStyle;

// Keys of a scale animation at cumulative times in milliseconds of the game clock, with the rules of the
// colour animations (OverlayColor.h).
struct OverlayScaleAnimation {
    struct Key {
        uint32_t time;
        float value;
    };
    std::vector<Key> keys;
    uint32_t startTime = 0;
    uint32_t period = 0;
    int32_t endOffset = 0;
    float finalValue = 1.0f;
    int32_t loops = 1;
};

class OHI_UIOverlayImage : public OHI_UIOverlayRenderedObject {
public:
    // A key of a new scale animation: how long after the key before it the value is reached.
    struct ScaleStep {
        uint32_t duration;
        float value;
    };

    explicit OHI_UIOverlayImage(OHI_UIOverlayObject* parent = nullptr, bool enabled = true);
    ~OHI_UIOverlayImage() override;

    static const char* ClassName();
    const char* GetClassName() const override { return ClassName(); }
    bool IsA(const char* className) const override;

    virtual void SetPosition(const OverlayPoint& point) { position = point; }
    virtual const OverlayPoint& GetPosition() const { return position; }
    // The pixel bounds from the picture's first frame (its half sizes), or 16 x 16 without a picture.
    virtual void UpdateBounds();
    // The screen quad of the picture and the picture to draw on it.
    virtual UIImageStyle* GetScreenQuad(const OverlayContext& context, OverlayQuad& quad);

    void DrawSelf(UICanvas& canvas, const OverlayContext& context) override;
    // A point in the quad (or its round area); the distance is left as it was, so the top-most wins.
    bool HitTest(const OverlayContext& context, const OverlayPoint& point, float& distance) override;
    bool IntersectsRect(const OverlayContext& context, const OverlayRect& rect) override;
    // Spins, then places the icon: upright unless it turns with the map, scaled and turned about its pivot.
    void ApplyTransform(OverlayContext& context) override;

    // World offsets of the picture's west, south, east and north edges from the position.
    void SetExtents(float x0, float y0, float x1, float y1);
    // Pixel margins in world orientation around the picture's rectangle on the screen.
    void SetBounds(float x0, float y0, float x1, float y1);
    // The material handle when set, else the engine material of materialName looked up now; null for none.
    EngineHandle* GetMaterial();
    void SetSpinAngle(float turns);
    // Turns per second; the angle is first brought up to now at the old speed.
    void SetSpinSpeed(float turnsPerSecond);
    // A constant scale; an animation is dropped.
    void SetScale(float value);
    // Starts a scale animation; the same steps again only realign the loops.
    void SetScaleKeys(const ScaleStep* steps, int32_t count, int32_t loops);
    // The scale now, never closer to zero than 1e-7.
    float GetScale();
    const OverlayScaleAnimation* GetScaleAnimation() const { return m_scaleAnimation.get(); }

    OverlayPoint position;
    EngineHandle* material = nullptr;
    InternedName materialName{"null"};
    UIImageStyle* styleImage = nullptr;
    bool roundHitArea = false;
    bool rotatesWithMap = false;
    float spinAngle = 0.0f;
    uint32_t spinTime = 0;
    float spinSpeed = 0.0f;
    float scale = 1.0f;
    float extentX0 = 0.0f, extentX1 = 0.0f, extentY0 = 0.0f, extentY1 = 0.0f;
    float boundsX0 = 0.0f, boundsX1 = 0.0f, boundsY0 = 0.0f, boundsY1 = 0.0f;

protected:
    // The quad of the plain image: the world rectangle of the extents widened by the bounds.
    void PlainScreenQuad(const OverlayContext& context, OverlayQuad& quad) const;
    void AdvanceSpin(uint32_t now);

private:
    std::unique_ptr<OverlayScaleAnimation> m_scaleAnimation;
};
