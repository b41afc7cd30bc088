// The zoom scope overlay's geometry and drawing, and the beamballs bands.
#include "vlclient/hud/HUDIndicatorDisplay.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyThunk.h"
#include "game_objects/definitions/ClientWeaponProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIPage.h"
#include "utils/InternedName.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/objects/ClientGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws the zoom scope overlay and, independently of it, two coloured screen bands. Setup binds a
// page and Rebuild turns its size into two parallel lists of quad corners; Draw checks the
// avatar's zoom, draws mask and ring from these lists and adds ticks, which are computed at each
// draw because they depend on the zoom. The lists hold absolute page coordinates, so a changed
// page size needs another Rebuild. The mask and the bands each flush pending engine work, push a
// render state, draw, flush again and pop.
constexpr float kBaseHeight = 768.0f;
constexpr float kDegreesPerStep = 7.5f;
// 360 degrees times this is about 16384, the table units in a full turn.
constexpr float kEngineUnitsPerDegree = 45.511112f;
constexpr int32_t kRangeMagnifier = 6;
constexpr float kBandDepth = 0.01f;
constexpr uint32_t kBeamballsSet = 0x80;
constexpr uint32_t kBeamballsClear = 0x300;

// The engine's pending drawing: the 2D batches, the alpha-sorted and then the opaque meshes.
void FlushEngine(Engine3d& engine)
{
    engine.RenderPipelines();
    engine.FlushMeshRenderSorted();
    engine.FlushMeshRender();
}

// Corner 0 to 3 walks the texture's unit square: (0,0), (1,0), (1,1), (0,1). Callers must pass the
// corners in that cyclic order.
ScreenVertex Vertex(float x, float y, float depth, uint32_t colour, int corner)
{
    static constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ScreenVertex v;
    v.x = x;
    v.y = y;
    v.z = depth;
    v.rhw = depth;
    v.colour = colour;
    v.u = kU[corner];
    v.v = kV[corner];
    return v;
}

} // namespace

HUDIndicatorDisplay::Point HUDIndicatorDisplay::GetCentre() const
{
    if (mPage == nullptr)
        return {};
    // Setting the lowest bit makes the halved size odd. On a 1024 by 768 page x is 512 | 1 = 513,
    // plus 0.5 = 513.5, and y is 384 | 1 = 385, plus 1.5 = 386.5.
    return {static_cast<float>((mPage->GetWidth() / 2) | 1) + 0.5f,
            static_cast<float>((mPage->GetHeight() / 2) | 1) + mCenterOffsetY};
}

void HUDIndicatorDisplay::Setup(UIPage* hudPage)
{
    mPage = hudPage;
    Rebuild();
}

void HUDIndicatorDisplay::Clear()
{
    mPage = nullptr;
    mHud = nullptr;
    mMaskQuads.clear();
    mRingQuads.clear();
}

void HUDIndicatorDisplay::Rebuild()
{
    mMaskQuads.clear();
    mRingQuads.clear();
    // Looked up until found and then kept across rebuilds and Clear; a failed lookup is tried
    // again at the next Rebuild.
    if (mMaterial == nullptr)
        if (MyThunk* thunk = MyThunk::Get())
            mMaterial = thunk->GetMaterial(InternedName("ui_null"));
    if (mPage == nullptr)
        return;

    const float width = static_cast<float>(mPage->GetWidth());
    const float height = static_cast<float>(mPage->GetHeight());
    // A page 384 high gives scale 0.5: outer radius 170, ring width 20, tick spacing 8.5.
    const float scale = height / kBaseHeight;
    mOuterRadius = 340.0f * scale;
    mRingWidth = 40.0f * scale;
    mMinorTickLength = 4.0f * scale;
    mMajorTickLength = 10.0f * scale;
    mCenterOffsetY = 1.5f * scale;
    mTickSpacing = mOuterRadius * 0.05f;

    // Must follow the scaling above, because GetCentre reads mCenterOffsetY.
    const Point centre = GetCentre();
    const float inner = mOuterRadius - mRingWidth;
    auto clampPoint = [&](Point p) {
        return Point{std::clamp(p.x, 0.0f, width), std::clamp(p.y, 0.0f, height)};
    };
    // The quadrants: the first as written, then mirrored through the centre in x, in y and in both.
    static constexpr float kMirror[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    mMaskQuads.reserve(kSteps * kPointsPerStep);
    mRingQuads.reserve(kSteps * kPointsPerStep);
    for (int k = 0; k < kSteps; ++k) {
        // Both angles are computed from k instead of being summed up, so a step's end is exactly
        // the next step's start and no seam opens. Step 1 starts at 7.5 degrees, 341.33 units,
        // rounded to 341; the last step ends at 90 degrees, unit 4096.
        const int32_t a0 =
            static_cast<int32_t>(std::lround(k * kDegreesPerStep * kEngineUnitsPerDegree)) & kEngineAngleMask;
        const int32_t a1 =
            static_cast<int32_t>(std::lround((k + 1) * kDegreesPerStep * kEngineUnitsPerDegree)) &
            kEngineAngleMask;
        const float c0 = EngineSinTable::cosine[a0], s0 = EngineSinTable::sine[a0];
        const float c1 = EngineSinTable::cosine[a1], s1 = EngineSinTable::sine[a1];
        for (const auto& m : kMirror) {
            auto at = [&](float radius, float c, float s) {
                return Point{centre.x + m[0] * radius * c, centre.y + m[1] * radius * s};
            };
            // The page corner of this quadrant, and the points where the two axes through the
            // centre meet the page edges.
            const Point corner{m[0] > 0 ? width : 0.0f, m[1] > 0 ? height : 0.0f};
            const Point firstAxis{corner.x, centre.y};
            const Point secondAxis{centre.x, corner.y};
            const Point p0 = at(mOuterRadius, c0, s0), p1 = at(mOuterRadius, c1, s1);
            // Joins an arc piece to the page border. In the middle steps both outer points are the
            // page corner, so the quad shrinks to a triangle; the first step reaches to the side
            // edge and the last to the top or bottom edge, which closes the quadrant up to both
            // axes.
            const Point mask[4] = {p0, p1, k == kSteps - 1 ? secondAxis : corner,
                                   k == 0 ? firstAxis : corner};
            // On a page narrower than the circle, arc points would lie outside it, so they are
            // pulled back to the edge.
            for (const Point& p : mask)
                mMaskQuads.push_back(clampPoint(p));
            // Inner points come first and outer ones last, the order DrawMask's ring colours rely
            // on.
            for (const Point& p : {at(inner, c0, s0), at(inner, c1, s1), p1, p0})
                mRingQuads.push_back(p);
        }
    }
}

void HUDIndicatorDisplay::DrawQuad(const Point* corners, const uint32_t* colours)
{
    MyThunk* thunk = MyThunk::Get();
    if (thunk == nullptr)
        return;
    thunk->DrawScreenQuad(mMaterial, Vertex(corners[0].x, corners[0].y, kDepth, colours[0], 0),
                          Vertex(corners[1].x, corners[1].y, kDepth, colours[1], 1),
                          Vertex(corners[2].x, corners[2].y, kDepth, colours[2], 2),
                          Vertex(corners[3].x, corners[3].y, kDepth, colours[3], 3), false);
}

void HUDIndicatorDisplay::DrawMask()
{
    Engine3d* engine = Engine3d::Get();
    if (mPage == nullptr || mMaterial == nullptr || engine == nullptr)
        return;
    // Drawing queued earlier must go out before the render state changes, or it would be drawn
    // under the overlay's state.
    FlushEngine(*engine);
    engine->PushRenderState(0, 0);
    static constexpr uint32_t kMaskColours[4] = {kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack};
    // Inner corners first: the ring fades from black at the outer circle to clear at the inner one.
    static constexpr uint32_t kRingColours[4] = {kClear, kClear, kOpaqueBlack, kOpaqueBlack};
    const size_t points = std::min(mMaskQuads.size(), mRingQuads.size());
    // A step is 16 points in each list, four quads of four corners. Rebuild fills both lists in
    // the same order, so one offset serves both.
    for (size_t step = 0; step + kPointsPerStep <= points; step += kPointsPerStep) {
        for (size_t quad = 0; quad < kPointsPerStep; quad += 4)
            DrawQuad(&mMaskQuads[step + quad], kMaskColours);
        for (size_t quad = 0; quad < kPointsPerStep; quad += 4)
            DrawQuad(&mRingQuads[step + quad], kRingColours);
    }
    // The queued quads must be rendered while the pushed state still applies, hence before the
    // pop.
    engine->RenderPipelines();
    engine->PopRenderState();
}

void HUDIndicatorDisplay::DrawRangeTicks(float zoom, int32_t relation)
{
    if (mPage == nullptr)
        return;
    const float width = static_cast<float>(mPage->GetWidth());
    const float height = static_cast<float>(mPage->GetHeight());
    const float aspect = height < width ? height / width : 1.0f;
    // On a 1024 by 768 page at zoom 4: 0.75 * 17 * 4 * 0.5 = 25.5 units between ticks.
    const float spacing = aspect * mTickSpacing * zoom * 0.5f;
    const bool shadowed = relation != -1;
    const float hw = shadowed ? 0.5f : 1.0f;
    const float margin = shadowed ? 0.25f : 0.0f;
    const uint32_t colour = relation == -1 ? kTickShade : relation == 1 ? kFriendlyTick : kEnemyTick;
    const Point centre = GetCentre();
    // The ring's inner edge to the right of the centre. Testing this one side is enough, as the
    // ticks lie equally far out on all four axes.
    const float limit = centre.x + mOuterRadius - mRingWidth;

    auto rect = [&](float x0, float x1, float y0, float y1, float grow, uint32_t fill) {
        const Point corners[4] = {
            {x0 - grow, y0 - grow}, {x1 + grow, y0 - grow}, {x1 + grow, y1 + grow}, {x0 - grow, y1 + grow}};
        const uint32_t colours[4] = {fill, fill, fill, fill};
        DrawQuad(corners, colours);
    };
    auto tick = [&](float x0, float x1, float y0, float y1) {
        // The backing goes first so that the colour lies on top of it.
        if (shadowed)
            rect(x0, x1, y0, y1, margin, kTickShade);
        rect(x0, x1, y0, y1, 0.0f, colour);
    };
    for (int i = 1; i <= static_cast<int>(mTickCount); ++i) {
        const float t = static_cast<float>(i) * spacing;
        const float length = i % 5 == 0 ? mMajorTickLength : mMinorTickLength;
        // Skips ticks that would start beyond the ring's inner edge. With spacing 25.5, no target
        // and an inner radius of 300, tick 11 at 280.5 is drawn and tick 12 at 306 is not.
        if (!(centre.x + t - hw - margin < limit))
            continue;
        // Right, left, below and above the centre; the length runs across the axis, half to each
        // side.
        tick(centre.x + t - hw, centre.x + t + hw, centre.y - length, centre.y + length);
        tick(centre.x - t - hw, centre.x - t + hw, centre.y - length, centre.y + length);
        tick(centre.x - length, centre.x + length, centre.y + t - hw, centre.y + t + hw);
        tick(centre.x - length, centre.x + length, centre.y - t - hw, centre.y - t + hw);
    }
}

int32_t HUDIndicatorDisplay::GetTargetRelation(ClientGameObject* avatar)
{
    VorlaneGame* game = VorlaneGame::Get();
    ClientGameObject* target = game != nullptr ? game->GetUseTarget() : nullptr;
    GameObject* targetObject = target != nullptr ? target->GetGameObject() : nullptr;
    GameObject* player = avatar->GetGameObject();
    // A target of another kind counts as no target, so the ticks keep their neutral look.
    if (targetObject == nullptr || player == nullptr ||
        !(targetObject->IsKindOf(kGameObjectTypeAvatar) || targetObject->IsKindOf(kGameObjectTypeVehicle)))
        return -1;
    return targetObject->mEmpire == player->mEmpire ? 1 : 0;
}

bool HUDIndicatorDisplay::WantsRangeTicks(ClientGameObject* avatar)
{
    GameObject* object = avatar->GetGameObject();
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return false;
    const auto* soldier = static_cast<const Avatar*>(object);
    // Filled by the implant search; just the search's result matters here.
    int32_t slot = 0;
    if (soldier->FindEnabledImplant(kRangeMagnifier, slot))
        return true;
    // The client's weapons carry client definitions, which derive virtually from the shared one.
    GameObject* held = soldier->GetHeldObject();
    // static_cast cannot go down from a virtual base, so dynamic_cast is needed; a definition of
    // another type gives null and therefore no ticks.
    const auto* weapon = held != nullptr && held->IsKindOf(kGameObjectTypeWeapon)
                             ? dynamic_cast<const ClientWeaponProperties*>(held->mProperties)
                             : nullptr;
    return weapon != nullptr && weapon->showscopeticks;
}

void HUDIndicatorDisplay::Draw(ClientGameObject* avatar, bool freeCamera)
{
    if (avatar == nullptr || freeCamera)
        return;
    const float zoom = avatar->GetZoomFactor();
    // Written as a negation so that a NaN zoom also draws nothing.
    if (!(zoom > 1.0f))
        return;
    const int32_t relation = GetTargetRelation(avatar);
    DrawMask();
    if (WantsRangeTicks(avatar))
        DrawRangeTicks(zoom, relation);
}

void DrawBeamballsOverlay(float percent, float heightScale, uint32_t innerColour, uint32_t outerColour)
{
    Engine3d* engine = Engine3d::Get();
    MyThunk* thunk = MyThunk::Get();
    if (engine == nullptr || thunk == nullptr)
        return;
    percent = std::clamp(percent, 0.0f, 100.0f);
    const float width = std::round(engine->GetScreenWidth());
    const float height = std::round(engine->GetScreenHeight());
    // At 50 percent, height scale 25 and a screen 1080 high: 0.5 * 1080 * 0.125 = 67.5. The height
    // scale is not clamped; at 100 percent a scale of 100 makes the bands meet in the middle.
    const float band = percent * 0.01f * height * (heightScale * 0.005f);

    FlushEngine(*engine);
    engine->PushRenderState(kBeamballsSet, kBeamballsClear);
    EngineHandle* material = thunk->GetMaterial(InternedName("beamballs"));
    thunk->DrawScreenQuad(
        material, Vertex(0, 0, kBandDepth, outerColour, 0), Vertex(width, 0, kBandDepth, outerColour, 1),
        Vertex(width, band, kBandDepth, innerColour, 2), Vertex(0, band, kBandDepth, innerColour, 3), false);
    // The bottom band mirrors the top one, so its upper corners take the inner colour.
    thunk->DrawScreenQuad(material, Vertex(0, height - band, kBandDepth, innerColour, 0),
                          Vertex(width, height - band, kBandDepth, innerColour, 1),
                          Vertex(width, height, kBandDepth, outerColour, 2),
                          Vertex(0, height, kBandDepth, outerColour, 3), false);
    // Both bands must be out before the pop, or they would be drawn without the state pushed for
    // them.
    thunk->RenderScreenPipelines();
    engine->FlushMeshRender();
    engine->PopRenderState();
}
