// An icon of an overlay: a picture at a world position, of a fixed pixel size or stretched over world
// extents, spinning, scaled by time keys, upright on a turned map unless it turns with it.
#include "vlclient/map/OHI_UIOverlayImage.h"

#include "game_engine/core/Engine3d.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Places a picture on the map and answers hit tests with the same quad it is drawn with.
// ApplyTransform brings the spin up to date and puts rotation and scale into the context;
// DrawSelf, HitTest and IntersectsRect then ask the virtual GetScreenQuad for the quad, so a
// derived class changes all three by overriding it. Spin is an angle plus the time it was last
// brought up to date. Scale is either a constant or an animation that turns into the constant when
// it ends, which can happen inside GetScale.
const char kClassName[] = "OHI_UIOverlayImage";
constexpr float kSmallestScale = 1e-7f;

uint32_t Now()
{
    return Timer::Instance()->GetMilliseconds();
}

bool Ended(const OverlayScaleAnimation& animation, uint32_t now)
{
    // The signed difference keeps working when the millisecond counter wraps. A start of 1000 with
    // offset 500 has ended at 1500; a negative offset never ends.
    return animation.endOffset >= 0 &&
           static_cast<int32_t>(animation.startTime + animation.endOffset - now) < 1;
}

float Blend(float a, uint32_t t0, float b, uint32_t t1, uint32_t t)
{
    if (a == b)
        return a;
    // The 64-bit differences keep a t before t0 negative instead of wrapping. From 1 at time 0 to
    // 3 at time 200, time 50 gives f = 0.25 and 1.5; two equal times jump straight to b.
    const float f = t1 == t0 ? 1.0f : float(int64_t(t) - int64_t(t0)) / float(int64_t(t1) - int64_t(t0));
    if (f >= 1.0f)
        return b;
    if (f <= 0.0f)
        return a;
    return a * (1.0f - f) + b * f;
}

} // namespace

OHI_UIOverlayImage::OHI_UIOverlayImage(OHI_UIOverlayObject* parent, bool enabled)
    : OHI_UIOverlayRenderedObject(parent, enabled)
{
}

OHI_UIOverlayImage::~OHI_UIOverlayImage() = default;

const char* OHI_UIOverlayImage::ClassName()
{
    return kClassName;
}

bool OHI_UIOverlayImage::IsA(const char* className) const
{
    return className == kClassName || OHI_UIOverlayRenderedObject::IsA(className);
}

void OHI_UIOverlayImage::UpdateBounds()
{
    float halfWidth = 8.0f, halfHeight = 8.0f;
    if (styleImage) {
        // Half the size on either side keeps the position in the middle of the picture.
        halfWidth = float(styleImage->GetWidth()) * 0.5f;
        halfHeight = float(styleImage->GetHeight()) * 0.5f;
    }
    SetBounds(-halfWidth, -halfHeight, halfWidth, halfHeight);
}

void OHI_UIOverlayImage::PlainScreenQuad(const OverlayContext& context, OverlayQuad& quad) const
{
    // With all extents zero the world rectangle is a point and the bounds alone give a fixed pixel
    // size; with extents set, the picture grows with the map's zoom.
    const OverlayRect world{position.x + extentX0, position.y + extentY0, position.x + extentX1,
                            position.y + extentY1};
    quad = context.WorldRectToQuad(world, {boundsX0, boundsY0, boundsX1, boundsY1});
}

UIImageStyle* OHI_UIOverlayImage::GetScreenQuad(const OverlayContext& context, OverlayQuad& quad)
{
    PlainScreenQuad(context, quad);
    return styleImage;
}

void OHI_UIOverlayImage::DrawSelf(UICanvas& canvas, const OverlayContext& context)
{
    OverlayQuad quad;
    UIImageStyle* image = GetScreenQuad(context, quad);
    // An icon wholly off the map (and without a shadow that might reach it) gives the canvas nothing.
    if (!hasShadow && context.ClassifyQuad(quad) == 0)
        return;
    context.ApplyToCanvas(canvas);
    DrawWithShadow(GetMaterial(), image, canvas, context, quad);
}

bool OHI_UIOverlayImage::HitTest(const OverlayContext& context, const OverlayPoint& point, float&)
{
    OverlayQuad quad;
    GetScreenQuad(context, quad);
    // An icon off the map cannot be hit, even where its quad would contain the point.
    if (!context.QuadOnScreen(quad))
        return false;
    return roundHitArea ? PointInQuadCircle(point, quad) : PointInQuad(point, quad);
}

bool OHI_UIOverlayImage::IntersectsRect(const OverlayContext& context, const OverlayRect& rect)
{
    OverlayQuad quad;
    GetScreenQuad(context, quad);
    return context.QuadOnScreen(quad) && QuadIntersectsRect(quad, rect);
}

void OHI_UIOverlayImage::AdvanceSpin(uint32_t now)
{
    // With no speed spinTime is left as it is, so whoever sets a speed must stamp the time as
    // well.
    if (spinSpeed == 0.0f || now == spinTime)
        return;
    // Half a second at 0.25 turns per second adds 0.125. The remainder keeps the angle between -1
    // and 1, with its sign for backward spin.
    spinAngle = std::fmod(float(now - spinTime) * 0.001f * spinSpeed + spinAngle, 1.0f);
    spinTime = now;
}

void OHI_UIOverlayImage::ApplyTransform(OverlayContext& context)
{
    if (spinSpeed != 0.0f)
        AdvanceSpin(Now());
    const float s = GetScale();
    // The pivot is a map pixel, taken before the context is changed, and serves both steps below.
    const OverlayPoint pivot = context.WorldToMapPixel(GetPosition());
    if (!rotatesWithMap)
        context.KeepUpright(pivot);
    context.ScaleRotateAbout(pivot, spinAngle, s);
}

void OHI_UIOverlayImage::SetExtents(float x0, float y0, float x1, float y1)
{
    extentX0 = x0;
    extentY0 = y0;
    extentX1 = x1;
    extentY1 = y1;
}

void OHI_UIOverlayImage::SetBounds(float x0, float y0, float x1, float y1)
{
    boundsX0 = x0;
    boundsY0 = y0;
    boundsX1 = x1;
    boundsY1 = y1;
}

EngineHandle* OHI_UIOverlayImage::GetMaterial()
{
    if (material)
        return material;
    // The text "null" is the default name and stands for no material, so the engine is not asked
    // for it.
    if (std::strcmp(materialName.Text(), "null") == 0)
        return nullptr;
    Engine3d* engine = Engine3d::Get();
    return engine ? engine->LocateMaterial(materialName) : nullptr;
}

void OHI_UIOverlayImage::SetSpinAngle(float turns)
{
    spinAngle = turns;
    spinTime = Now();
}

void OHI_UIOverlayImage::SetSpinSpeed(float turnsPerSecond)
{
    const uint32_t now = Now();
    AdvanceSpin(now);
    // AdvanceSpin does not touch the time of an icon at rest; without this the idle time would be
    // counted at the new speed.
    spinTime = now;
    spinSpeed = turnsPerSecond;
}

void OHI_UIOverlayImage::SetScale(float value)
{
    m_scaleAnimation.reset();
    scale = value;
}

void OHI_UIOverlayImage::SetScaleKeys(const ScaleStep* steps, int32_t count, int32_t loops)
{
    if (!steps || count <= 0)
        return;
    const uint32_t now = Now();
    // An animation that has run out is folded into the constant first, so the new keys begin with
    // a fresh start time.
    if (m_scaleAnimation && Ended(*m_scaleAnimation, now)) {
        scale = m_scaleAnimation->finalValue;
        m_scaleAnimation.reset();
    }
    if (!m_scaleAnimation) {
        m_scaleAnimation = std::make_unique<OverlayScaleAnimation>();
        m_scaleAnimation->startTime = now;
    }
    OverlayScaleAnimation& animation = *m_scaleAnimation;
    std::vector<OverlayScaleAnimation::Key> keys(static_cast<size_t>(count));
    uint32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Durations add up to times: 100 and 200 become keys at 100 and 300, and the period is
        // 300.
        total += steps[i].duration;
        keys[size_t(i)] = {total, steps[i].value};
    }
    // Calling again with the same steps keeps the running phase instead of jumping back to the
    // start. A new animation has no keys yet and so always differs.
    const bool same =
        std::equal(keys.begin(), keys.end(), animation.keys.begin(), animation.keys.end(),
                   [](const auto& a, const auto& b) { return a.time == b.time && a.value == b.value; });
    if (!same) {
        animation.keys = std::move(keys);
        animation.startTime = now;
        animation.period = total;
        animation.endOffset = static_cast<int32_t>(std::min<uint32_t>(total, INT32_MAX));
        animation.finalValue = animation.keys.back().value;
        animation.loops = 1;
    }
    if (animation.period != 0) {
        // Moves the start forward by whole periods, which leaves the phase alone and counts the
        // loops from the current one. With period 300 and start 1000, at 1750 the start becomes
        // 1600 and the phase stays 150.
        animation.startTime += animation.period * ((now - animation.startTime) / animation.period);
        animation.loops = loops;
        animation.endOffset =
            loops == 0
                ? -1
                : static_cast<int32_t>(std::min<int64_t>(int64_t(loops) * animation.period, INT32_MAX));
    }
    // Steps whose durations add up to zero end at once, and the last value becomes the constant
    // scale.
    if (Ended(animation, now)) {
        scale = animation.finalValue;
        m_scaleAnimation.reset();
    }
}

float OHI_UIOverlayImage::GetScale()
{
    float value = scale;
    if (m_scaleAnimation) {
        const uint32_t now = Now();
        const OverlayScaleAnimation& animation = *m_scaleAnimation;
        if (Ended(animation, now)) {
            // The value is copied before the reset, which destroys the object that the reference
            // points to.
            scale = value = animation.finalValue;
            m_scaleAnimation.reset();
        } else if (animation.period == 0 || animation.keys.empty()) {
            value = animation.finalValue;
        } else {
            const auto& keys = animation.keys;
            const uint32_t t = (now - animation.startTime) % animation.period;
            // Before the first key the value comes from the final one, so a loop closes without a
            // jump. With keys 2 at 100 and 1 at 300, t = 50 gives 1.5.
            value = Blend(animation.finalValue, 0, keys[0].value, keys[0].time, t);
            // Searches backwards for the latest key already passed. The last key is left out
            // because t stays below the period, which is that key's time.
            for (size_t i = keys.size() - 1; i-- > 0;)
                if (keys[i].time <= t) {
                    value = Blend(keys[i].value, keys[i].time, keys[i + 1].value, keys[i + 1].time, t);
                    break;
                }
        }
    }
    // Zero counts as positive here, and a tiny negative scale keeps its sign below; a scale of
    // zero would leave a transform without an inverse.
    if (value >= 0.0f && value < kSmallestScale)
        return kSmallestScale;
    if (value < 0.0f && value > -kSmallestScale)
        return -kSmallestScale;
    return value;
}
