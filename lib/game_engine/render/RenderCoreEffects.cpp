// The renderer's effect quads: beams, ribbons, screen sprites and point trails appended to the materials'
// sprite and screen batches.
#include "game_engine/render/RenderCore.h"

#include "game_engine/core/EngineSinTable.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenPolygonClip.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/render/SpritePipeline.h"

#include <algorithm>
#include <cmath>

namespace {

// The unit vector, or (1, 1, 1) for a zero vector.
Vector3d NormalisedOrOnes(const Vector3d& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Without this test a beam whose start equals its end would divide by zero and put invalid
    // numbers into the batch.
    if (length == 0.0f)
        return {1.0f, 1.0f, 1.0f};
    return {v.x / length, v.y / length, v.z / length};
}

Vector3d Scaled(const Vector3d& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

// Multiplies a row vector by the upper 3x3 part only. The matrix's translation row is not used, so
// callers add the position themselves.
Vector3d Rotated(const Matrix& m, const Vector3d& v)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

SpriteVertex Corner(const Vector3d& p, uint32_t colour, float u, float v)
{
    return {p.x, p.y, p.z, colour, u, v};
}

// The four corners of a quad over the texture rectangle (s0, t0, s1, t1): c0 (s0, t0), c1 (s1, t0),
// c2 (s1, t1), c3 (s0, t1).
void TexturedQuad(const Vector3d corners[4], uint32_t colour, const float r[4], SpriteVertex out[4])
{
    out[0] = Corner(corners[0], colour, r[0], r[1]);
    out[1] = Corner(corners[1], colour, r[2], r[1]);
    out[2] = Corner(corners[2], colour, r[2], r[3]);
    out[3] = Corner(corners[3], colour, r[0], r[3]);
}

} // namespace

// Picks the material for an animation frame and updates the texture rectangle in place. A material
// without kAnimStage1 comes back at once with the rectangle untouched, so the caller's starting
// values must already be usable. The lookup works on a copy, and keepOnSame decides what happens
// when it gives back the same material or none: true keeps the looked-up rectangle, false resets
// it to the whole texture.
Material* RenderCore::AnimatedFrame(Material* material, int32_t frame, float rectangle[4],
                                    bool keepOnSame) const
{
    if (!material || !(material->flags & Material::kAnimStage1))
        return material;
    float r[4] = {rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
    Material* chosen = material->GetStageAnimTransform(0, frame, r[0], r[1], r[2], r[3]);
    if (keepOnSame) {
        // Screen sprites take the frame's material and rectangle whatever they are.
        std::copy(r, r + 4, rectangle);
        return chosen ? chosen : material;
    }
    if (chosen && chosen != material) {
        std::copy(r, r + 4, rectangle);
        return chosen;
    }
    // The given material itself (or none) draws over the whole texture.
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::copy(whole, whole + 4, rectangle);
    return material;
}

// Nothing is drawn here: the quad joins the material's batch, or is dropped when there is no
// sprite pipeline.
void RenderCore::AppendQuad(Material* material, const SpriteVertex corners[4])
{
    if (SpritePipeline* sprites = SpritePipeline::Get())
        sprites->AddQuad(material, corners);
}

// The side vector is perpendicular to both the beam and the line from its start to the eye, which
// turns the flat quad towards the camera. Taper scales the start only: width 2 and taper 0.5 give
// a beam 1 wide at the start and 2 wide at the end. The corner order makes u run along the beam
// and v across it.
void RenderCore::DrawBeam(Material* material, int32_t frame, const Vector3d& start, const Vector3d& end,
                          float width, float taper, uint32_t colour)
{
    const Vector3d d = NormalisedOrOnes(end - start);
    const Vector3d n = NormalisedOrOnes(Cross(d, m_eye - start));
    const Vector3d side = Scaled(n, width * 0.5f);
    const Vector3d taperSide = Scaled(side, taper);
    const Vector3d corners[4] = {start + taperSide, end + side, end - side, start - taperSide};
    float rectangle[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Material* drawn = AnimatedFrame(material, frame, rectangle, false);
    SpriteVertex quad[4];
    TexturedQuad(corners, colour, rectangle, quad);
    AppendQuad(drawn, quad);
}

// Both ends are rotated, if there is a matrix, and then moved by position. The quad is turned to
// the eye as seen from position, not from the beam's start as in DrawBeam.
void RenderCore::DrawBeamTransformed(Material* material, int32_t frame, const Vector3d& start,
                                     const Vector3d& end, float width, float taper, uint32_t colour,
                                     const Matrix* matrix, const Vector3d& position)
{
    const Vector3d from = (matrix ? Rotated(*matrix, start) : start) + position;
    const Vector3d to = (matrix ? Rotated(*matrix, end) : end) + position;
    const Vector3d d = NormalisedOrOnes(to - from);
    const Vector3d n = NormalisedOrOnes(Cross(d, m_eye - position));
    const Vector3d side = Scaled(n, width * 0.5f);
    const Vector3d taperSide = Scaled(side, taper);
    const Vector3d corners[4] = {from + taperSide, to + side, to - side, from - taperSide};
    float rectangle[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Material* drawn = AnimatedFrame(material, frame, rectangle, false);
    SpriteVertex quad[4];
    TexturedQuad(corners, colour, rectangle, quad);
    AppendQuad(drawn, quad);
}

void RenderCore::DrawRibbonQuad(Material* material, int32_t frame, const Vector3d& start, const Vector3d& end,
                                float height, uint32_t colour, const Matrix* matrix, const Vector3d& position)
{
    // The height is spread along local y before the rotation, so the ribbon tilts with the matrix
    // and does not turn to the eye. With this corner order u runs across the height and v along
    // the length, the opposite of the beams.
    const Vector3d h{0.0f, height * 0.5f, 0.0f};
    const Vector3d local[4] = {start - h, start + h, end + h, end - h};
    Vector3d corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = (matrix ? Rotated(*matrix, local[i]) : local[i]) + position;
    // The ribbon only asks for a given frame.
    float rectangle[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Material* drawn = frame >= 0 ? AnimatedFrame(material, frame, rectangle, false) : material;
    SpriteVertex quad[4];
    TexturedQuad(corners, colour, rectangle, quad);
    AppendQuad(drawn, quad);
}

// Projects the position by hand, builds the quad around it in pixels, clips it and hands it to the
// screen batch. False means there was no material, the depth was rejected or nothing was left
// after clipping; true is returned even if there is no screen pipeline to take the polygon.
bool RenderCore::DrawScreenSprite(Material* material, int32_t frame, const Vector3d& position, float width,
                                  float height, float xFactor, float yFactor, int32_t angle, uint32_t colour,
                                  bool centred)
{
    width *= m_spriteScaleX;
    height *= m_spriteScaleY;
    const Matrix& vp = m_viewProjection;
    float projected[4];
    for (int c = 0; c < 4; ++c)
        projected[c] =
            position.x * vp.m[0][c] + position.y * vp.m[1][c] + position.z * vp.m[2][c] + vp.m[3][c];
    const float w = projected[3];
    // A w close to zero gets a large fixed reciprocal in place of a division by zero. The next
    // test then rejects points behind the eye, whose r is negative, and points with w beyond about
    // 10000.
    const float r = (w > -0.000001f && w < 0.000001f) ? 1000000.0f : 1.0f / w;
    if (r <= 0.0001f || !material)
        return false;
    // Maps -1..1 to pixels and flips y, since screen y grows downwards. With m_halfWidth 320, a
    // projected x of -1, 0 or 1 lands on 0, 320 or 640.
    const float cx = (r * projected[0] + 1.0f) * m_halfWidth;
    const float cy = (1.0f - r * projected[1]) * m_halfHeight;
    const float cz = r * projected[2];

    // The texture is mirrored across u: s0 = 1, s1 = 0.
    float rectangle[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    material = AnimatedFrame(material, frame, rectangle, true);
    const float s0 = rectangle[0], t0 = rectangle[1], s1 = rectangle[2], t1 = rectangle[3];
    const float scale = r * m_inverseFieldOfView;
    // W and H are half sizes in pixels, shrinking with distance through r. P replaces W on the
    // lower two corners and Q replaces H on the left two, so factors other than 1 skew the
    // rectangle.
    const float W = width * scale, H = height * scale, P = W * xFactor, Q = H * yFactor;
    float offsets[4][2];
    // With W = 10, H = 5 and both factors 1, a centred sprite spans -10..10 by -5..5 around the
    // point, while the other kind spans -10..10 by -10..0 and stands on it.
    if (centred) {
        const float o[4][2] = {{-W, -Q}, {W, -H}, {P, H}, {-P, Q}};
        std::copy(&o[0][0], &o[0][0] + 8, &offsets[0][0]);
    } else {
        const float o[4][2] = {{-W, -2.0f * Q}, {W, -2.0f * H}, {P, 0.0f}, {-P, 0.0f}};
        std::copy(&o[0][0], &o[0][0] + 8, &offsets[0][0]);
    }
    if (angle != 0) {
        // The mask wraps any angle, negative ones included, into the table, which works only while
        // kSize is a power of two. A quarter turn, with cosine 0 and sine 1, takes (10, 0) to (0,
        // -10), anticlockwise on the screen.
        const int index = angle & (EngineSinTable::kSize - 1);
        const float c = EngineSinTable::cosine[index];
        const float s = EngineSinTable::sine[index];
        for (auto& offset : offsets) {
            const float a = offset[0], b = offset[1];
            offset[0] = c * a + s * b;
            offset[1] = c * b - s * a;
        }
    }
    const float uv[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
    ScreenVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].x = cx + offsets[i][0];
        quad[i].y = cy + offsets[i][1];
        quad[i].z = cz;
        quad[i].rhw = w;
        quad[i].colour = colour;
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
    }
    ScreenClipRect rect{m_clipTop, m_clipBottom, m_clipLeft, m_clipRight};
    ScreenVertex clipped[kMaxClippedVertices];
    // Clipping can add or remove corners, so the polygon goes on with its new count; fewer than 3
    // corners enclose no area.
    const int count = ClipScreenPolygon(quad, 4, rect, clipped);
    if (count < 3)
        return false;
    if (ScreenPipeline* screen = ScreenPipeline::Get())
        screen->AddPolygon(material, clipped, count);
    return true;
}

// Builds a chain of quads from age 0 towards the oldest point, each joined to the one before.
// Width, scroll and alpha change step by step along the chain, so the points must be visited in
// order.
void RenderCore::RenderPointTrail(Material* material, int32_t frame, const PointTrail& trail)
{
    if (trail.count < 2 || !trail.points)
        return;
    // Only the material follows the animation; the texture coordinates come from the trail.
    float rectangle[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    material = AnimatedFrame(material, frame, rectangle, false);
    float scroll = trail.scrollSpeed * trail.elapsed;
    float w = trail.width;
    // Alpha is kept times 256 so that small fade steps are not lost to rounding: 255 becomes
    // 65280.
    int32_t alpha = static_cast<int32_t>(trail.colour >> 24) * 256;
    const uint32_t rgb = trail.colour & 0x00FFFFFF;
    // Gives the direction in which the trail is widened at q. The three kAround modes turn the
    // segment's direction a quarter turn in one plane without normalising again, so the trail
    // narrows as a segment leans towards the named axis. The default faces the eye, as the beams
    // do.
    const auto side = [&](const Vector3d& p, const Vector3d& q) -> Vector3d {
        const Vector3d d = NormalisedOrOnes(p - q);
        switch (trail.mode) {
        case PointTrail::kAroundZ:
            return {d.y, -d.x, 0.0f};
        case PointTrail::kAroundY:
            return {d.z, 0.0f, -d.x};
        case PointTrail::kAroundX:
            return {0.0f, d.z, -d.y};
        case PointTrail::kFlatZ:
            return {0.0f, 0.0f, 1.0f};
        default:
            return NormalisedOrOnes(Cross(d, m_eye - q));
        }
    };
    const auto at = [&](int32_t age) {
        const TrailPoint& point = trail.PointAt(age);
        return Vector3d{point.x, point.y, point.z};
    };

    Vector3d p = at(0);
    Vector3d q = at(1);
    Vector3d offset = Scaled(side(p, q), w);
    SpriteVertex quad[4];
    quad[0] = Corner(p - offset, trail.colour, trail.PointAt(0).s + scroll, 1.0f);
    quad[1] = Corner(p + offset, trail.colour, trail.PointAt(0).s + scroll, 0.0f);
    quad[2] = Corner(q + offset, trail.colour, trail.PointAt(1).s + scroll, 0.0f);
    quad[3] = Corner(q - offset, trail.colour, trail.PointAt(1).s + scroll, 1.0f);
    AppendQuad(material, quad);

    // With 19 points and fade 256 this gives 16 steps of 4096, so alpha reaches 0 at age 17. The
    // minimum of 1 prevents a division by zero for short trails or small fades.
    const int32_t fadeSteps = std::max(1, ((trail.count - 3) * trail.fade) >> 8);
    for (int32_t age = 2; age < trail.count; ++age) {
        w += trail.widthChange;
        if (w < 0.001f)
            break;
        // The far edge of the last quad is reused as the near edge of this one, colours included,
        // which leaves no gap at bends and lets the fade blend smoothly between points.
        const SpriteVertex nearMinus = quad[3];
        const SpriteVertex nearPlus = quad[2];
        p = q;
        q = at(age);
        // Read before scroll changes, so scrollChange first affects the point after this one.
        const float u = trail.PointAt(age).s + scroll;
        scroll = std::max(0.0f, scroll + trail.scrollChange);
        alpha = std::max(0, alpha - 65536 / fadeSteps);
        // Shifting by 8 returns alpha to a byte: 65280 - 4096 = 61184 becomes 239.
        const uint32_t colour = (static_cast<uint32_t>(alpha >> 8) << 24) | rgb;
        offset = Scaled(side(p, q), w);
        quad[0] = nearMinus;
        quad[1] = nearPlus;
        quad[2] = Corner(q + offset, colour, u, 0.0f);
        quad[3] = Corner(q - offset, colour, u, 1.0f);
        AppendQuad(material, quad);
    }
}
