// The weather overlay: cloud tiles and storm quads with their CPU clipping and texture re-interpolation,
// storm items of the continent maps, and the calls deferred while the widget has no size.
#include "vlclient/map/WeatherOverlay.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "ui/core/UILoaderExtension.h"
#include "utils/AsciiCase.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapLayerNames.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/WeatherManager.h"
#include "vlengine/ZoneStorm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns cloud positions and storm values, given as fractions, into screen quads drawn over the
// widget or into images on a map layer. SetCloudLocation and AddStorm check and clamp their input,
// then build at once or, while the widget's rectangle is empty, queue the call in pendingCalls.
// Render replays that queue first, then rebuilds dirty quads and draws clouds before storms when
// mapMode is 0. RefreshMapStorms feeds a zone's storm list through AddStorm, and ClearMapLayer
// removes the images again. The cloud velocity has to be set before storms are added, since each
// arrow's angle is fixed when it is made.
constexpr const char* kLogCategory = "WeatherOverlay";
constexpr float kTileSize = 512.0f;
constexpr float kDiscRadiusMin = 12.0f;
constexpr float kDiscRadiusMax = 36.0f;
constexpr float kMapRangeMin = 640.0f;
constexpr float kMapRangeMax = 2048.0f;
constexpr float kContinentSize = 8192.0f;
constexpr float kGreenRampEnd = 0.49f;
constexpr float kMinEdge = 0.0001f;
constexpr float kFullTurn = 6.283184f;
constexpr float kTurnsPerRadian = 0.15915494f;

struct StormRgb {
    float r, g, b;
};
// Channels are fractions of 255: ColorByte turns 0.941 into 240 and 0.196 into 50, so this green
// is 0, 240, 50.
constexpr StormRgb kGreen{0.0f, 0.941f, 0.196f};
constexpr StormRgb kYellow{0.941f, 0.941f, 0.196f};
constexpr StormRgb kRed{0.941f, 0.196f, 0.196f};

struct ClipRect {
    float left, top, right, bottom;
};

struct ClipPoint {
    float x, y;
};

// The borders count as inside, so a corner lying exactly on the rectangle's edge is left where it
// is.
bool InsideClip(const ClipRect& rect, const ClipPoint& p)
{
    return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

// The parametric test of the segment a -> b against the rectangle: false when rejected, else the entry and
// exit parameters (0 and 1 when the segment does not cross that way).
bool ClipSegment(const ClipRect& rect, const ClipPoint& a, const ClipPoint& b, float& t0, float& t1)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    // Differences this small are flattened to zero so that the loop below skips those sides
    // instead of dividing by a tiny number.
    if (std::fabs(dx) < kMinEdge)
        dx = 0.0f;
    if (std::fabs(dy) < kMinEdge)
        dy = 0.0f;
    t0 = 0.0f;
    t1 = 1.0f;
    const float sides[4][2] = {
        {-dx, a.x - rect.left}, {dx, rect.right - a.x}, {-dy, a.y - rect.top}, {dy, rect.bottom - a.y}};
    // A negative p means the segment enters across that side and can only raise t0; a positive p
    // means it leaves and can only lower t1. From (-50, 10) to (50, 10) against a rectangle
    // 0..100, the left side has p = -100 and q = -50, so t0 becomes 0.5 and the entry is at x = 0.
    for (const auto& side : sides) {
        const float p = side[0];
        const float q = side[1];
        // A side parallel to the segment is passed over, not used to reject it. Rebuild depends on
        // this: an upright edge left of the rectangle still gets its crossing with the top, which
        // the second pass then slides inwards.
        if (p == 0.0f)
            continue;
        const float r = q / p;
        if (p < 0.0f) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
    }
    return true;
}

ClipPoint Along(const ClipPoint& a, const ClipPoint& b, float t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// The texture coordinate of q by its barycentric weights in the triangle a, b, d.
void Barycentric(const ClipPoint& a, const ClipPoint& b, const ClipPoint& d, const ClipPoint& q,
                 const float uvA[2], const float uvB[2], const float uvD[2], float& u, float& v)
{
    const float e0x = b.x - a.x, e0y = b.y - a.y;
    const float e1x = d.x - a.x, e1y = d.y - a.y;
    const float e2x = q.x - a.x, e2y = q.y - a.y;
    // Solves for the weights of b and d from the dot products of the edge vectors; a takes what
    // remains of 1. A zero-length edge gets a squared length of 1, which avoids the division by
    // zero and leaves that edge's corner with weight 0.
    float d00 = e0x * e0x + e0y * e0y;
    float d11 = e1x * e1x + e1y * e1y;
    if (d00 == 0.0f)
        d00 = 1.0f;
    if (d11 == 0.0f)
        d11 = 1.0f;
    const float d01 = e0x * e1x + e0y * e1y;
    const float d02 = e0x * e2x + e0y * e2y;
    const float d12 = e1x * e2x + e1y * e2y;
    const float den = d11 - d01 * d01 / d00;
    // These equal thirds stay in use only when den is zero, that is when the triangle has no area
    // and no unique weights exist.
    float w1 = 1.0f / 3.0f, w2 = 1.0f / 3.0f;
    if (den != 0.0f) {
        w2 = (d12 - d01 * d02 / d00) / den;
        w1 = (d02 - d01 * w2) / d00;
    }
    const float w0 = 1.0f - w1 - w2;
    u = w0 * uvA[0] + w1 * uvB[0] + w2 * uvD[0];
    v = w0 * uvA[1] + w1 * uvB[1] + w2 * uvD[1];
}

uint8_t ColorByte(float channel)
{
    return uint8_t(std::clamp(std::lround(channel * 255.0f), 0L, 255L));
}

// Finite values only; a location or size outside [0, 1] is brought within it.
bool FiniteAll(std::initializer_list<float> values)
{
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); });
}

float Unit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// ---- Quads ----

void WeatherQuad::Rebuild(float left, float top, float right, float bottom)
{
    // Corners run top left, top right, bottom right, bottom left, and the uv rows, the vertices
    // and the clipping passes all rely on that order. They start at the quad's own origin because
    // the pivot is given relative to it; the translation by x and y has to follow the rotation.
    ClipPoint built[4] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
    const float uv[4][2] = {
        {texLeft, texTop}, {texRight, texTop}, {texRight, texBottom}, {texLeft, texBottom}};
    if (angle != 0.0f) {
        const float c = std::cos(angle), s = std::sin(angle);
        for (ClipPoint& p : built) {
            const float dx = p.x - pivotX, dy = p.y - pivotY;
            p = {pivotX + dx * c - dy * s, pivotY + dx * s + dy * c};
        }
    }
    for (ClipPoint& p : built) {
        p.x += x;
        p.y += y;
    }
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = built[i].x;
        vertices[i].y = built[i].y;
        vertices[i].z = 1.0f;
        vertices[i].rhw = 1.0f;
        vertices[i].colour = color;
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
    }
    // Cleared before the early return below, so a quad that needs no clipping is not rebuilt on
    // each draw either.
    dirty = false;

    const ClipRect rect{left, top, right, bottom};
    bool inside[4];
    int insideCount = 0;
    for (int i = 0; i < 4; ++i) {
        inside[i] = InsideClip(rect, built[i]);
        insideCount += inside[i] ? 1 : 0;
    }
    visible = insideCount > 0;
    // With all corners inside there is nothing to cut, and with none inside the quad is not drawn,
    // so both cases keep the unclipped vertices.
    if (insideCount == 4 || insideCount == 0)
        return;

    // The first pass cuts the original edges and writes to a copy, so each cut is measured on the
    // unclipped shape. A corner outside two sides is moved by both its edges and keeps the later
    // result: for a quad from (-50, -50) to (50, 50) against 0..100, corner 0 first becomes (0,
    // -50), then (-50, 0).
    ClipPoint moved[4] = {built[0], built[1], built[2], built[3]};
    for (int k = 0; k < 4; ++k) {
        const ClipPoint& a = built[k];
        const ClipPoint& b = built[(k + 1) % 4];
        float t0 = 0.0f, t1 = 1.0f;
        if (!ClipSegment(rect, a, b, t0, t1))
            continue;
        if (t0 > 0.0f)
            moved[k] = Along(a, b, t0);
        if (t1 > 0.0f && t1 < 1.0f)
            moved[(k + 1) % 4] = Along(a, b, t1);
    }
    // The second pass cuts edges whose two ends both began outside, now between their moved ends.
    // In the same example, the edge from (-50, 0) to (50, 0) is cut at its middle, which brings
    // corner 0 to (0, 0), the rectangle's own corner.
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) % 4;
        if (inside[k] || inside[next])
            continue;
        const ClipPoint a = moved[k];
        const ClipPoint b = moved[next];
        float t0 = 0.0f, t1 = 1.0f;
        if (!ClipSegment(rect, a, b, t0, t1))
            continue;
        moved[k] = Along(a, b, t0);
        moved[next] = Along(a, b, t1);
    }
    // A moved corner needs a new texture coordinate or the picture would be squeezed instead of
    // cut. Corners 0 to 2 use the triangle 0, 1, 2 and corner 3 uses 0, 2, 3. A quad from x = -50
    // to 50 cut at x = 0 gets u = 0.5 on its left corners.
    for (int i = 0; i < 4; ++i) {
        if (moved[i].x == built[i].x && moved[i].y == built[i].y)
            continue;
        float u = 0.0f, v = 0.0f;
        if (i < 3)
            Barycentric(built[0], built[1], built[2], moved[i], uv[0], uv[1], uv[2], u, v);
        else
            Barycentric(built[0], built[2], built[3], moved[i], uv[0], uv[2], uv[3], u, v);
        vertices[i].x = moved[i].x;
        vertices[i].y = moved[i].y;
        vertices[i].u = u;
        vertices[i].v = v;
    }
}

// ---- The widget ----

WeatherOverlay::WeatherOverlay()
{
    SetGetsInput(false);
}

WeatherOverlay::~WeatherOverlay()
{
    // The storm images hang on the map's layer, not on this widget, so they would outlast it.
    // During destruction the virtual GetMapWindow resolves to this class's own version, even if a
    // derived class overrides it.
    ClearMapLayer();
}

UILoaderExtension& WeatherOverlay::LoaderExtension()
{
    return UIStandardLoader<WeatherOverlay>::Instance();
}

WeatherOverlay* WeatherOverlay::FromWidget(UIWidget* widget)
{
    // The type name is compared first, and the cast still yields null when a widget carries the
    // tag without being of this class.
    if (widget == nullptr || !AsciiEqualsNoCase(widget->GetTypeName(), kTag))
        return nullptr;
    return dynamic_cast<WeatherOverlay*>(widget);
}

HUDOverheadMap* WeatherOverlay::GetMapWindow()
{
    VorlaneUI* ui = VorlaneUI::Get();
    HUD* hud = ui != nullptr ? ui->GetHud() : nullptr;
    return hud != nullptr ? hud->GetOverheadMap() : nullptr;
}

const std::vector<ZoneStorm>* WeatherOverlay::GetZoneStorms(int32_t zoneId)
{
    WeatherManager* weather = WeatherManager::Instance();
    // The pointer refers to the manager's own list, so it is borrowed and must not be kept.
    return weather != nullptr ? &weather->GetZoneStorms(zoneId) : nullptr;
}

EngineHandle* WeatherOverlay::LocateMaterial(const char* name)
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr ? engine->LocateMaterial(InternedName(name)) : nullptr;
}

uint32_t WeatherOverlay::StormColor(float intensity)
{
    // Two ramps meet at yellow: green to yellow up to 0.49, then yellow to red, with t as the
    // share of yellow. An intensity of 0.25 gives t = 0.5 and the bytes 120, 240, 50; an intensity
    // of 1 gives t = 0, which is plain red.
    const float c = Unit(intensity);
    StormRgb from = kGreen;
    float t = 2.0f * c;
    if (c > kGreenRampEnd) {
        from = kRed;
        t = 2.0f * (1.0f - c);
    }
    const uint8_t r = ColorByte(from.r + t * (kYellow.r - from.r));
    const uint8_t g = ColorByte(from.g + t * (kYellow.g - from.g));
    const uint8_t b = ColorByte(from.b + t * (kYellow.b - from.b));
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

int32_t WeatherOverlay::SetCloudLocation(float x, float y)
{
    if (!FiniteAll({x, y})) {
        LogWrite(LOG_ERROR, kLogCategory, "SetCloudLocation", "Dropped a cloud location that is no number");
        return 0;
    }
    x = Unit(x);
    y = Unit(y);
    // Without a size the tile width would be zero and the divisions below meaningless, so the
    // clamped values wait for the next Render.
    const UIRect rect = GetWorldRect();
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) {
        pendingCalls.push_back(std::make_unique<CloudLocationCall>(x, y));
        return 0;
    }
    cloudTiles.clear();
    const float left = float(rect.left), top = float(rect.top);
    const float right = float(rect.right), bottom = float(rect.bottom);
    const float w = (right - left) / kVirtualWidth * kTileSize;
    const float h = (bottom - top) / kVirtualHeight * kTileSize;
    // The first tile at or left of (and above) the widget's corner, counted back from the anchor.
    float tileX = left + x * (right - left);
    float tileY = top + y * (bottom - top);
    // Counts the whole tiles to step back from the anchor. With a 1024 x 768 widget at (0, 0) and
    // the anchor at (0.6, 0.5), the anchor lies at 614.4, 384; two columns and one row back put
    // the first tile at -409.6, -128.
    const auto columns = int32_t(std::ceil((tileX - left) / w));
    const auto rows = int32_t(std::ceil((tileY - top) / h));
    tileX -= float(columns) * w;
    tileY -= float(rows) * h;
    // Layers repeat every four columns, and odd rows use the second four, so the tile at the
    // anchor is number 01. Two columns and one row back, n is 2, plus 4 for the odd row, giving
    // layer 07. The added 4 before the last modulo keeps the result from being negative.
    int32_t n = ((-columns) % 4 + 4) % 4;
    bool parity = (rows & 1) == 0;
    if (!parity)
        n += 4;
    const float rowX = tileX;
    const int32_t rowN = n % 4;
    for (;;) {
        auto tile = std::make_unique<WeatherQuad>();
        char name[40];
        std::snprintf(name, sizeof name, "ui_weather_cloud_layer_%02d", n + 1);
        tile->material = LocateMaterial(name);
        tile->x = tileX;
        tile->y = tileY;
        tile->width = w;
        tile->height = h;
        cloudTiles.push_back(std::move(tile));
        tileX += w;
        if (tileX > right) {
            tileX = rowX;
            tileY += h;
            parity = !parity;
            n = rowN;
            if (tileY > bottom)
                break;
        } else {
            // The modulo also strips the 4 added for an odd row, which is added again below.
            n = (n + 1) % 4;
        }
        if (!parity)
            n += 4;
    }
    return 0;
}

void WeatherOverlay::SetCloudVelocity(float x, float y)
{
    if (!FiniteAll({x, y})) {
        LogWrite(LOG_ERROR, kLogCategory, "SetCloudVelocity",
                 "A cloud velocity that is no number counts as none");
        x = y = 0.0f;
    }
    cloudVelocityX = x;
    cloudVelocityY = y;
}

void WeatherOverlay::AddStorm(float x, float y, float intensity, float radius, int32_t target)
{
    if (!FiniteAll({x, y, intensity, radius})) {
        LogWrite(LOG_ERROR, kLogCategory, "AddStorm", "Dropped a storm whose values are no numbers");
        return;
    }
    x = Unit(x);
    y = Unit(y);
    intensity = Unit(intensity);
    radius = Unit(radius);
    // Map storms wait for a size too, although they are not placed by the rectangle. Any target
    // other than 0 or 1 is ignored.
    const UIRect rect = GetWorldRect();
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) {
        pendingCalls.push_back(std::make_unique<AddStormCall>(x, y, intensity, radius, target));
        return;
    }
    if (target == 0)
        AddScreenStorm(x, y, intensity, radius);
    else if (target == 1)
        AddMapStorm(x, y, intensity, radius);
}

void WeatherOverlay::AddScreenStorm(float x, float y, float intensity, float radius)
{
    const UIRect rect = GetWorldRect();
    const float left = float(rect.left), top = float(rect.top);
    const float right = float(rect.right), bottom = float(rect.bottom);
    // The diameter runs from 24 to 72 virtual units: a radius of 0.5 gives 48, which is 96 pixels
    // on a widget 2048 wide. Width and height scale separately, so the disc stretches with the
    // widget.
    const float size = ((kDiscRadiusMax - kDiscRadiusMin) * radius + kDiscRadiusMin) * 2.0f;
    const float discW = size * (right - left) / kVirtualWidth;
    const float discH = size * (bottom - top) / kVirtualHeight;
    const float px = left + x * (right - left);
    const float py = top + y * (bottom - top);

    auto disc = std::make_unique<WeatherQuad>();
    disc->material = LocateMaterial("ui_weather_range");
    disc->x = px - discW / 2.0f;
    disc->y = py - discH / 2.0f;
    disc->width = discW;
    disc->height = discH;
    disc->color = StormColor(intensity);
    stormQuads.push_back(std::move(disc));

    auto arrow = std::make_unique<WeatherQuad>();
    arrow->material = LocateMaterial("ui_weather_direction_arrow");
    // The arrow's top left corner sits on the storm's centre and the pivot stays at its default 0,
    // 0, so it swings around that centre.
    arrow->x = px;
    arrow->y = py;
    arrow->width = discW / 2.0f;
    arrow->height = discH / 2.0f;
    // The arrow's texture points along its diagonal: turned from there onto the clouds' direction.
    float vx = 0.0f, vy = 0.0f;
    const float length = std::sqrt(cloudVelocityX * cloudVelocityX + cloudVelocityY * cloudVelocityY);
    // The length of very large finite velocities can overflow to infinity; the direction then
    // stays zero, as it does without a velocity.
    if (length > 0.0f && std::isfinite(length)) {
        vx = cloudVelocityX / length;
        vy = cloudVelocityY / length;
    }
    const float reference = std::sqrt(0.5f);
    // The cosine gives only the size of the turn, and the cross product below gives its side. For
    // a velocity of (1, 0) the angle is 0.785 and the cross product negative, so the arrow turns
    // by 5.498, an eighth of a turn back from the diagonal. The clamp keeps rounding from giving
    // acos a value outside its domain.
    float angle = std::acos(std::clamp(vx * reference + vy * reference, -1.0f, 1.0f));
    if (reference * vy - reference * vx < 0.0f)
        angle = kFullTurn - angle;
    arrow->angle = angle;
    stormQuads.push_back(std::move(arrow));
}

void WeatherOverlay::AddMapStorm(float x, float y, float intensity, float radius)
{
    HUDOverheadMap* window = GetMapWindow();
    OHI_UIOverlayLayer* layer =
        window != nullptr ? window->GetOverlayLayer(zone, MapLayerNames::kWeather) : nullptr;
    if (layer == nullptr)
        return;
    // The map's y axis runs opposite to the storm's: (0.25, 0.25) becomes (2048, 6144).
    const OverlayPoint at{x * kContinentSize, kContinentSize - y * kContinentSize};
    const float r = kMapRangeMin + radius * (kMapRangeMax - kMapRangeMin);
    const MapTemplates& templates = window->GetTemplates();

    // The layer takes the images as children, and ClearMapLayer deletes them through it, so no
    // pointer is kept here.
    auto* range = new OHI_UIOverlayImage(layer, false);
    range->styleImage = templates.weatherRange;
    range->SetColor(StormColor(intensity));
    range->SetPosition(at);
    range->extentX0 = -r;
    range->extentX1 = r;
    range->extentY0 = -r;
    range->extentY1 = r;

    auto* direction = new OHI_UIOverlayImage(layer, false);
    direction->styleImage = templates.weatherDirection;
    direction->SetColor(0xFFFFFFFFu);
    direction->SetPosition(at);
    direction->extentX0 = 0.0f;
    direction->extentX1 = r;
    direction->extentY0 = r;
    direction->extentY1 = 0.0f;
    // The spin is passed in turns; the constants add an eighth, so a velocity of (1, 0) gives
    // 0.125.
    direction->SetSpinAngle(std::atan2(cloudVelocityY, cloudVelocityX) * kTurnsPerRadian + 0.25f - 0.125f);
}

void WeatherOverlay::ClearMapLayer()
{
    HUDOverheadMap* window = GetMapWindow();
    if (OHI_UIOverlayLayer* layer =
            window != nullptr ? window->GetOverlayLayer(zone, MapLayerNames::kWeather) : nullptr)
        layer->DeleteChildren();
}

void WeatherOverlay::ClearStorms()
{
    stormQuads.clear();
    ClearMapLayer();
    // Queued storms would otherwise come back at the next draw. The queue is shared, so a waiting
    // cloud location is dropped as well.
    pendingCalls.clear();
}

void WeatherOverlay::SetZone(int32_t zoneId)
{
    if (zoneId == zone)
        return;
    // Stored before the refresh, which reads it to choose both the layer and the storm list.
    zone = zoneId;
    RefreshMapStorms();
}

void WeatherOverlay::RefreshMapStorms()
{
    ClearMapLayer();
    const std::vector<ZoneStorm>* storms = GetZoneStorms(zone);
    if (storms == nullptr)
        return;
    // Goes through AddStorm, so these values get the same checks and the same waiting as direct
    // calls; a stored 51 becomes 0.2.
    for (const ZoneStorm& storm : *storms)
        AddStorm(storm.u, storm.v, float(storm.intensity) / 255.0f, float(storm.radius) / 255.0f, 1);
}

void WeatherOverlay::Render(UICanvas& /*canvas*/)
{
    if (!pendingCalls.empty()) {
        // Calls that meet an empty rectangle again wait for the next draw.
        std::vector<std::unique_ptr<WeatherOverlayCall>> calls;
        // The queue is emptied into a local list because the replayed calls may append to
        // pendingCalls, which would invalidate a loop over it.
        calls.swap(pendingCalls);
        for (const auto& call : calls) {
            // The casts are unchecked and rest on each call's constructor setting its kind; a new
            // kind needs its own branch here.
            if (call->kind == 0) {
                const auto& cloud = static_cast<const CloudLocationCall&>(*call);
                SetCloudLocation(cloud.x, cloud.y);
            } else {
                const auto& storm = static_cast<const AddStormCall&>(*call);
                AddStorm(storm.x, storm.y, storm.intensity, storm.radius, storm.target);
            }
        }
    }
    // Tested only after the replay, so that queued map storms are placed even when no quads are
    // drawn.
    if (mapMode != 0)
        return;
    MyThunk* thunk = MyThunk::Get();
    const UIRect rect = GetWorldRect();
    const float left = float(rect.left), top = float(rect.top);
    const float right = float(rect.right), bottom = float(rect.bottom);
    for (auto* list : {&cloudTiles, &stormQuads})
        for (const auto& quad : *list) {
            if (quad->dirty)
                quad->Rebuild(left, top, right, bottom);
            if (quad->visible && thunk != nullptr)
                thunk->DrawScreenQuad(quad->material, quad->vertices[0], quad->vertices[1], quad->vertices[2],
                                      quad->vertices[3], false);
        }
}
