// The detail-object display: the cell window, the fades, the per-cell growth of tufts and meshes, and the
// draws.
#include "vlengine/DetailObjects.h"

#include "platform/sys/Rand.h"
#include "utils/SinCosTables.h"
#include "utils/SortPointers.h"
#include "vlengine/FloraDefinition.h"
#include "vlengine/GroundCover.h"
#include "vlengine/GroundHeightCache.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/WarpgateDecals.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A slot whose fade is below this can be given to a new cell. It equals the cut-off in
// DetailCell::Fade.
constexpr float kGone = 0.01f;
// This is 1/32767: it scales a 15-bit random draw to the range 0 to 1.
constexpr float kInverseRandMax = 3.0518509e-05f;
// Packs a cell into one integer as x + y * 2048. Cell (12, 7) becomes 14348, and 14348 % 2048 = 12
// and 14348 / 2048 = 7 give it back. This holds while x stays below 2048, which the window loop
// ensures.
constexpr int32_t kKeyStride = 2048;

// Farthest first: by squared horizontal distance from the camera to the cell centre.
class CellOrder final : public PointerComparator {
public:
    explicit CellOrder(const Vector3d& camera) : m_camera(camera) {}
    // Blended geometry has to be drawn back to front, so the larger distance sorts first. The
    // arguments point at array elements, hence the extra dereference before the cast.
    int Compare(void* const* a, void* const* b) override
    {
        const float da = Distance(*static_cast<DetailCell*>(*a));
        const float db = Distance(*static_cast<DetailCell*>(*b));
        return da > db ? -1 : (da < db ? 1 : 0);
    }

private:
    float Distance(const DetailCell& cell) const
    {
        const float dx = cell.centreX - m_camera.x;
        const float dy = cell.centreY - m_camera.y;
        return dx * dx + dy * dy;
    }
    Vector3d m_camera;
};

// Farthest first: quads by the squared distance of their first vertex from the eye.
class QuadOrder final : public PointerComparator {
public:
    explicit QuadOrder(const Vector3d& eye) : m_eye(eye) {}
    // Each pointer is the first vertex of a six-vertex quad in the tuft array. That one corner
    // stands for the whole quad, which is close enough for quads this small.
    int Compare(void* const* a, void* const* b) override
    {
        const float da = Distance(*static_cast<const FloraVertex*>(*a));
        const float db = Distance(*static_cast<const FloraVertex*>(*b));
        return da > db ? -1 : (da < db ? 1 : 0);
    }

private:
    float Distance(const FloraVertex& v) const
    {
        const float dx = v.x - m_eye.x, dy = v.y - m_eye.y, dz = v.z - m_eye.z;
        return dx * dx + dy * dy + dz * dz;
    }
    Vector3d m_eye;
};

// Advances the seed in place and returns the draw. Growth depends on the exact sequence of draws:
// one added or removed shifts the placement of everything grown after it in the cell.
int32_t Step(uint32_t& seed)
{
    return platform::NextRand(seed);
}

// Evaluate works on a signed seed, so the value is copied out and back. Without the copy back, the
// next draw would repeat this one's random state.
float Sample(RangeValue& value, uint32_t& seed)
{
    int32_t signedSeed = int32_t(seed);
    const float result = value.Evaluate(signedSeed);
    seed = uint32_t(signedSeed);
    return result;
}

} // namespace

// Registers the df_test console command under id 0, the id CommandCallback checks for. The map
// query is held by reference and has to outlive this object.
DetailObjects::DetailObjects(WorldEngine* engine, MapQuery& query, GroundCover* cover,
                             WarpgateDecals* warpgates)
    : m_engine(engine), m_query(query), m_cover(cover), m_warpgates(warpgates)
{
    AddToken(InternedName("df_test"), 0);
}

// The slots' vertex buffers go back through m_engine, so a non-null engine must still exist here.
DetailObjects::~DetailObjects()
{
    ReleaseAll();
}

// Takes exactly one argument after the command name, the flora to force on all cells. The reload
// flag stays set until an Update runs to its end, so a command given while the camera is too high
// still takes effect later. Nothing in this class turns the override off again.
void DetailObjects::CommandCallback(int id, const std::vector<std::string>& args)
{
    if (id != 0 || args.size() != 2)
        return;
    m_override = true;
    m_reload = true;
    m_overrideName = InternedName(args[1].c_str());
    GroundCover* cover = m_cover != nullptr ? m_cover : GroundCover::Instance();
    if (cover != nullptr) {
        cover->ReloadFlora();
        cover->overrideFlora = true;
        cover->overrideName = m_overrideName;
    }
}

// The density scale is in 256ths: level 2 grows 170/256, about two thirds, of a flora's density.
// The vertex counts size each slot's buffers; 2048 tuft vertices hold 341 quads of six.
void DetailObjects::Budgets(int32_t level, int32_t& densityScale, int32_t& meshVertices,
                            int32_t& tuftVertices)
{
    if (level <= 0) {
        densityScale = meshVertices = tuftVertices = 0;
    } else if (level == 1) {
        densityScale = 85, meshVertices = 256, tuftVertices = 512;
    } else if (level == 2) {
        densityScale = 170, meshVertices = 512, tuftVertices = 1024;
    } else {
        densityScale = 256, meshVertices = 1024, tuftVertices = 2048;
    }
}

// The active list points into m_slots, so it is emptied along with them. The zero tuft budget
// tells Update to size the arrays and create the buffers again.
void DetailObjects::ReleaseAll()
{
    m_probe.reset();
    for (DetailCell& cell : m_slots)
        cell.Clear(m_engine);
    m_active.clear();
    m_tufts = {};
    m_sortedTufts = {};
    m_meshVertices = {};
    m_tuftBudget = m_meshBudget = m_densityScale = 0;
}

// Searches the active list, so a cell that is fading out is still found, while a slot that has
// dropped off the list is not, even if it still holds those coordinates.
const DetailCell* DetailObjects::FindCell(int32_t cellX, int32_t cellY) const
{
    for (const DetailCell* cell : m_active)
        if (cell->cellX == cellX && cell->cellY == cellY)
            return cell;
    return nullptr;
}

// Heights of 0.5 or less count as no ground. In that case the last height found is used, so a gap
// under the camera does not make the flora jump or vanish. The probe must exist before this is
// called.
float DetailObjects::FindGroundHeight(const Vector3d& camera)
{
    const float height = m_probe->HeightAt(camera.x, camera.y);
    if (height > 0.5f) {
        m_lastGroundHeight = height;
        return height;
    }
    const float dx = camera.x - m_lastSearch.x, dy = camera.y - m_lastSearch.y;
    // The wide search costs up to 1600 probes, so it runs only while no ground has ever been found
    // and the camera is more than 10 units from the last search. The far-off initial m_lastSearch
    // lets the first one through.
    if (m_lastGroundHeight == 0.0f && dx * dx + dy * dy > 100.0f) {
        m_lastSearch = camera;
        for (int32_t i = 0; i < 20; ++i)
            for (int32_t j = 0; j < 20; ++j) {
                // Mirroring the offsets into four quadrants covers 19 units each way in steps of
                // one. Rows are scanned in turn, so the first hit need not be the nearest ground.
                const float points[4][2] = {{camera.x + j, camera.y + i},
                                            {camera.x + j, camera.y - i},
                                            {camera.x - j, camera.y + i},
                                            {camera.x - j, camera.y - i}};
                for (const auto& p : points) {
                    const float found = m_probe->HeightAt(p[0], p[1]);
                    if (found > 0.5f) {
                        m_lastGroundHeight = found;
                        return found;
                    }
                }
            }
    }
    return m_lastGroundHeight;
}

// The order matters: budgets and buffers first, then the ground probe, then the fog tint, then the
// cell window, and last the growth and draws that use all of these.
void DetailObjects::Update(const Vector3d& camera, float dt, int32_t detailSetting, float seaLevel)
{
    m_waterThreshold = seaLevel + 1.0f;
    m_camera = camera;
    // A setting of 64 to 127 gives level 1 and 128 to 191 level 2; below 64, negatives included,
    // is level 0. The stored level starts at -1, so the first call counts as a change.
    const int32_t level = std::max(0, detailSetting / 64);
    if (level != m_level) {
        m_level = level;
        ReleaseAll();
    }
    if (level == 0 || m_engine == nullptr)
        return;
    // A zero budget means the buffers do not exist yet, after the start or a level change. Each
    // slot gets its two buffers once and keeps them as it passes from cell to cell.
    if (m_tuftBudget == 0) {
        Budgets(level, m_densityScale, m_meshBudget, m_tuftBudget);
        m_tufts.reserve(size_t(m_tuftBudget));
        m_sortedTufts.reserve(size_t(m_tuftBudget));
        m_meshVertices.reserve(size_t(m_meshBudget));
        for (DetailCell& cell : m_slots) {
            cell.tuftBuffer = m_engine->CreateVertexBuffer(m_tuftBudget);
            cell.meshBuffer = m_engine->CreateVertexBuffer(m_meshBudget);
        }
    }
    // FindGroundHeight dereferences the probe, so it is made before the height test below.
    if (!m_probe)
        m_probe = std::make_unique<GroundHeightCache>(m_query);

    // More than 6 units above the ground nothing is drawn, and the cells are left as they are:
    // fades stand still and the frame number does not move.
    const float above = camera.z - FindGroundHeight(camera);
    if (above > 6.0f)
        return;
    // Full strength up to 2 units above the ground, then a linear drop: 4 units gives 0.5 and 6
    // gives 0.
    const float heightFactor = above < 2.0f ? 1.0f : 1.0f - (above - 2.0f) * 0.25f;
    if (heightFactor < 0.01f)
        return;

    // White is the tint if the engine leaves the colour alone. Each channel is held at 96 or more
    // so that dark fog does not blacken the flora. CornerColour bakes the tint into the vertices,
    // so a changed fog shows only in cells grown afterwards.
    uint32_t fog = 0xFFFFFFFFu;
    float end, start, density;
    m_engine->GetFogParameters(fog, end, start, density);
    DetailFloraTint::red = std::max<int32_t>(96, int32_t((fog >> 16) & 0xFF));
    DetailFloraTint::green = std::max<int32_t>(96, int32_t((fog >> 8) & 0xFF));
    DetailFloraTint::blue = std::max<int32_t>(96, int32_t(fog & 0xFF));
    // Stamps are compared with this number, so raising it makes all slots count as unclaimed until
    // they are stamped again below.
    ++m_frame;

    // The window of cells around the camera: held cells are kept, the others noted as needed.
    const int32_t cx = int32_t(std::lround(camera.x)) / kCellSize;
    // The coordinate is rounded before the division: 47.6 becomes 48 and falls in cell 4.
    const int32_t cy = int32_t(std::lround(camera.y)) / kCellSize;
    std::vector<int32_t> needed;
    for (int32_t y = cy - kWindowRadius; y <= cy + kWindowRadius; ++y) {
        for (int32_t x = cx - kWindowRadius; x <= cx + kWindowRadius; ++x) {
            // Cells at negative coordinates are skipped, and x is capped so that its key cannot
            // run into the next row.
            if (x < 0 || y < 0 || x >= kKeyStride)
                continue;
            DetailCell* held = nullptr;
            for (DetailCell* cell : m_active)
                if (cell->cellX == x && cell->cellY == y)
                    held = cell;
            if (held == nullptr) {
                needed.push_back(x + y * kKeyStride);
                continue;
            }
            // The stamp claims the slot for this frame, which keeps the search below from handing
            // it to another cell.
            held->stamp = m_frame;
            // A cell that comes back while fading out turns round from its present fade instead of
            // starting again at 0.
            if (held->fade != 1.0f) {
                held->flags &= ~DetailCell::kFadingOut;
                held->flags |= DetailCell::kFadingIn;
            }
            // After a reload the cell is regrown in place and keeps its fade.
            if (m_reload)
                held->rebuild = true;
        }
    }
    std::vector<DetailCell*> active;
    for (int32_t key : needed) {
        // A slot must be both unclaimed and faded out to be reused. The window needs at most 49 of
        // the 72 slots, which leaves 23 for cells still fading out.
        DetailCell* free = nullptr;
        for (DetailCell& cell : m_slots)
            if (cell.stamp != m_frame && cell.fade < kGone) {
                free = &cell;
                break;
            }
        // With no slot free, the remaining cells wait; they are still missing next frame and will
        // be asked for again.
        if (free == nullptr)
            break;
        // A slot that faded out may still be in the old list: it now holds the new cell.
        m_active.erase(std::remove(m_active.begin(), m_active.end(), free), m_active.end());
        // Stamping comes after the slot has left the old list. Otherwise the loop below would find
        // it there with this frame's stamp and list it twice.
        free->stamp = m_frame;
        free->rebuild = true;
        free->cellX = key % kKeyStride;
        free->cellY = key / kKeyStride;
        free->fade = 0.0f;
        // The centre is half a cell from the corner: cell 4 spans 40 to 50 and its centre is 45.
        // Both the depth sort and the scatter of plants work around this point.
        free->centreX = float(free->cellX * kCellSize + 5);
        free->centreY = float(free->cellY * kCellSize + 5);
        free->flags = DetailCell::kFadingIn;
        active.push_back(free);
    }
    // Old cells still in the window are carried over. Those outside it begin or go on fading out,
    // and those already faded leave the list, which frees their slots.
    for (DetailCell* cell : m_active) {
        if (cell->stamp == m_frame) {
            active.push_back(cell);
        } else if (cell->fade > kGone) {
            cell->stamp = m_frame;
            cell->flags = DetailCell::kFadingOut;
            active.push_back(cell);
        }
    }
    m_active.swap(active);

    // Vertices are grown in world coordinates, so the cells are drawn with the identity transform.
    m_engine->SetWorldTransform(nullptr);
    CellOrder order(camera);
    SortPointers(reinterpret_cast<void**>(m_active.data()), m_active.size(), order);
    // UpdateCell draws the cell's meshes at once, while tufts wait for the second loop. All meshes
    // are therefore drawn before any blended tuft, and both passes go from far to near.
    for (DetailCell* cell : m_active)
        UpdateCell(*cell, dt, heightFactor);
    for (DetailCell* cell : m_active) {
        if (!cell->visible || !cell->hasTufts || cell->flora == nullptr)
            continue;
        m_engine->PushRenderStateColor(kTuftSetMask, kTuftClearMask, cell->colour);
        m_engine->RenderVertexBuffer(cell->tuftBuffer, cell->flora->material);
        m_engine->PopRenderState();
    }
    // Cleared only here, so the early returns above leave a requested reload pending.
    m_reload = false;
}

// Runs once per active cell and frame, after the sort. Growth comes before the visibility test
// because the bounds tested are a result of growing.
void DetailObjects::UpdateCell(DetailCell& cell, float dt, float heightFactor)
{
    if (!cell.Fade(dt)) {
        cell.visible = false;
        return;
    }
    if (cell.rebuild)
        RebuildCell(cell);
    // An empty cell still has its inside-out bounds, so emptiness is tested before the box. A
    // result of 3 means the box lies outside the view.
    if ((!cell.hasTufts && cell.meshVertexCount == 0) || m_engine->ClassifyBox(cell.bounds) == 3) {
        cell.visible = false;
        return;
    }
    cell.visible = true;
    // Height and cell fade multiply into one alpha: 0.8 * 0.5 * 255 gives 102. The colour stays
    // white, so the pushed state changes only the transparency of the baked vertex colours.
    const uint32_t alpha = uint32_t(std::clamp<long>(std::lround(heightFactor * cell.fade * 255.0f), 0, 255));
    cell.colour = alpha << 24 | 0xFFFFFFu;
    if (cell.meshVertexCount > 0) {
        m_engine->PushRenderStateColor(kMeshSetMask, kMeshClearMask, cell.colour);
        m_engine->RenderVertexBuffer(cell.meshBuffer, cell.meshMaterial);
        m_engine->PopRenderState();
    }
}

// Sets the flora for tufts and the flora for meshes, which may be the same one. Null in either
// means that kind does not grow here.
void DetailObjects::ChooseFlora(DetailCell& cell)
{
    cell.flora = cell.meshFlora = nullptr;
    GroundCover* cover = m_cover != nullptr ? m_cover : GroundCover::Instance();
    if (cover == nullptr)
        return;
    int32_t ignored = 0;
    // One surface stands for the whole cell: the dominant one over its 10 x 10 square. The number
    // counts from 1, with 0 or less for none, hence the subtraction when the name is looked up.
    const int32_t surface = TerrainSurfaces::Instance().DominantSurface(
        cell.cellX * kCellSize, cell.cellY * kCellSize, kCellSize, kCellSize, ignored);
    // The console override ignores the surface altogether and serves both tufts and meshes.
    if (m_override) {
        cell.flora = cell.meshFlora = cover->GetFlora(m_overrideName);
        return;
    }
    // An index outside the names list names no surface.
    const InternedName name =
        surface > 0 ? TerrainSurfaces::Instance().GetName(surface - 1) : InternedName("null");
    if (name == InternedName("null"))
        return;
    // The tuft flora also supplies the meshes when it has a mesh density of its own. Otherwise a
    // separate flora is picked for them, so a surface can have meshes without tufts.
    cell.flora = cover->GetFlora(cover->PickFlora(name, cell.cellX, cell.cellY));
    if (cell.flora == nullptr || cell.flora->meshDensity.Base() == 0.0f)
        cell.meshFlora = cover->GetFlora(cover->PickMeshFlora(name, cell.cellX, cell.cellY));
    else
        cell.meshFlora = cell.flora;
}

// The results are emptied first, so a cell whose surface grows nothing ends up with nothing to
// draw. Tufts and meshes then widen the same bounds. The probe is made here too because this can
// be called from outside before any Update.
void DetailObjects::RebuildCell(DetailCell& cell)
{
    cell.hasTufts = false;
    cell.meshVertexCount = 0;
    cell.ResetBounds();
    if (!m_probe)
        m_probe = std::make_unique<GroundHeightCache>(m_query);
    ChooseFlora(cell);
    if (cell.flora != nullptr)
        GrowTufts(cell);
    if (cell.flora != nullptr || cell.meshFlora != nullptr)
        GrowMeshes(cell);
    cell.rebuild = false;
}

// Scatters the tufts into the shared scratch array, sorts their quads from far to near and copies
// them into the slot's buffer. The buffer must hold m_tuftBudget vertices.
void DetailObjects::GrowTufts(DetailCell& cell)
{
    FloraDefinition& flora = *cell.flora;
    flora.ResetValues();
    // Seeding from the cell's coordinates makes a cell grow the same layout each time it returns.
    uint32_t seed = uint32_t(cell.cellX + cell.cellY * 1024);
    const int64_t n = std::lround(Sample(flora.density, seed));
    // The product is in 256ths of a tuft. At scale 85 a density of 3 gives 255 and grows none,
    // while 4 gives 340, which shifts down to one.
    const int64_t scaled = n * m_densityScale;
    m_tufts.clear();
    if (scaled >= 256) {
        const int64_t count = scaled >> 8;
        // A crossed tuft takes two quads of six vertices, so the loop stops while there is still
        // room for 12 and a tuft cannot overrun the buffer.
        for (int64_t i = 0; i < count && int32_t(m_tufts.size()) < m_tuftBudget - 12; ++i) {
            const int32_t r1 = Step(seed);
            const int32_t r2 = Step(seed);
            // The draw, scaled to between -5 and 5, spreads the tuft over the full width of the
            // cell around its centre.
            const float x = float(cell.cellX * kCellSize + 5) + (float(r1) * kInverseRandMax - 0.5f) * 10.0f;
            const float y = float(cell.cellY * kCellSize + 5) + (float(r2) * kInverseRandMax - 0.5f) * 10.0f;
            const int32_t angle = Step(seed) & SinCosTables::kMask;
            Step(seed);
            // Bits 16 to 23 of the seed choose one of 256 table entries, so a tuft image is as
            // frequent as its share of the table. The mask keeps the index below 4.
            const int32_t tuftCell = flora.cellTable[(seed >> 16) & 0xFF] & 3;
            const float w = Sample(flora.width[tuftCell], seed);
            // The sampled height is a ratio to the width: width 0.5 and ratio 1.2 give a height of
            // 0.6.
            const float h = Sample(flora.height[tuftCell], seed) * w;
            EmitQuad(cell, flora, tuftCell, x, y, angle, w, h);
            // The second quad stands a quarter turn from the first, 4096 of 16384 units. It is
            // tested on its own and can be kept where the first was dropped.
            if (flora.cross[tuftCell])
                EmitQuad(cell, flora, tuftCell, x, y, angle + 4096, w, h);
        }
    }
    const size_t vertices = m_tufts.size();
    if (vertices == 0 || cell.tuftBuffer == nullptr)
        return;
    Vector3d eye;
    m_engine->GetCameraPosition(eye);
    cell.eye[0] = eye.x, cell.eye[1] = eye.y, cell.eye[2] = eye.z;
    // Rounds up to whole quads: 18 vertices give 17 / 6 + 1 = 3.
    const size_t quads = (vertices - 1) / 6 + 1;
    std::vector<void*> order(quads);
    // These pointers lead into m_tufts, so the array must not grow or move until the sorted copy
    // is finished.
    for (size_t q = 0; q < quads; ++q)
        order[q] = &m_tufts[q * 6];
    // The sort is done once per growth, for the eye's position at that moment. Moving the camera
    // does not sort the quads again.
    QuadOrder compare(eye);
    SortPointers(order.data(), quads, compare);
    m_sortedTufts.clear();
    for (void* quad : order) {
        const FloraVertex* first = static_cast<const FloraVertex*>(quad);
        const size_t at = size_t(first - m_tufts.data());
        m_sortedTufts.insert(m_sortedTufts.end(), first, first + std::min<size_t>(6, vertices - at));
    }
    // If the lock fails, hasTufts stays false and the draw loop passes over the cell.
    void* target = m_engine->LockVertexBuffer(cell.tuftBuffer);
    if (target == nullptr)
        return;
    std::memcpy(target, m_sortedTufts.data(), vertices * sizeof(FloraVertex));
    m_engine->UnlockVertexBuffer(cell.tuftBuffer, int32_t(vertices));
    cell.hasTufts = true;
}

// With no warpgate object at all, nowhere counts as near a gate.
bool DetailObjects::NearWarpgate(float x, float y) const
{
    WarpgateDecals* gates = m_warpgates != nullptr ? m_warpgates : WarpgateDecals::Instance();
    return gates != nullptr && gates->IsNearWarpgate({x, y, 0.0f});
}

// On false the colour is left unset and the caller has to drop its quad. This keeps tufts from
// reaching over ground that has no plain surface.
bool DetailObjects::CornerColour(float x, float y, uint32_t& colour) const
{
    int32_t kind = 0;
    const uint8_t* cell =
        TerrainSurfaces::Instance().SurfaceAt(int32_t(std::lround(x)), int32_t(std::lround(y)), kind);
    if (cell == nullptr || kind != 0)
        return false;
    // Bytes 2 and 3, low byte first, hold three 5-bit channels: red from bit 10, green from bit 5
    // and blue from bit 0.
    const uint32_t word = uint32_t(cell[2]) | uint32_t(cell[3]) << 8;
    const int32_t tint[3] = {DetailFloraTint::red, DetailFloraTint::green, DetailFloraTint::blue};
    colour = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const int shift = 10 - 5 * c;
        const int64_t five = (word >> shift) & 31u;
        // A channel is widened to eight bits, raised by 64 and scaled by the tint. Value 16 with
        // tint 128 gives (128 + 64) * 128 / 256 = 96; value 31 with tint 255 gives 310, which is
        // cut to 255.
        colour |= uint32_t(std::min<int64_t>(255, ((five * 8 + 64) * tint[c]) >> 8)) << (16 - 8 * c);
    }
    return true;
}

// Builds an upright quad of width 2w whose base ends each follow the ground. It returns false and
// adds nothing when a foot, the slope, a gate or a corner's surface rules it out.
bool DetailObjects::EmitQuad(DetailCell& cell, const FloraDefinition& flora, int32_t tuftCell, float x,
                             float y, int32_t angle, float w, float h)
{
    const float s = SinCosTables::cosine[angle & SinCosTables::kMask];
    const float t = SinCosTables::sine[angle & SinCosTables::kMask];
    const float x1 = x + s * w, y1 = y + t * w;
    const float x0 = x - s * w, y0 = y - t * w;
    const float z1 = m_probe->HeightAt(x1, y1);
    const float z0 = m_probe->HeightAt(x0, y0);
    // GetPlane takes no point, so the slope has to be read right after the height calls, before
    // the probe is asked about another place. The water threshold is one unit above sea level.
    if (z1 <= m_waterThreshold || z0 <= m_waterThreshold || m_probe->GetPlane().nz < kSteepestNormalZ ||
        NearWarpgate(x, y))
        return false;
    const float cu = flora.cellU[tuftCell], cv = flora.cellV[tuftCell];
    const float cw = flora.cellWidth, ch = flora.cellHeight;
    // Corners run from the foot at one end, up, across and down at the other. The image's v grows
    // downwards, so the feet take cv + ch and the tops cv.
    FloraVertex corners[4] = {{x1, y1, z1, 0, cu, cv + ch},
                              {x1, y1, z1 + h, 0, cu, cv},
                              {x0, y0, z0 + h, 0, cu + cw, cv},
                              {x0, y0, z0, 0, cu + cw, cv + ch}};
    // All four corners are coloured before the bounds or the array are touched, so a rejected quad
    // leaves no trace in either.
    for (FloraVertex& corner : corners)
        if (!CornerColour(corner.x, corner.y, corner.colour))
            return false;
    for (const FloraVertex& corner : corners)
        BoundingBox::Grow(cell.bounds, corner.x, corner.y, corner.z);
    // Two triangles share the diagonal from corner 0 to corner 2. GrowTufts relies on each quad
    // being six vertices in a row.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        m_tufts.push_back(corners[i]);
    return true;
}

// Works in two passes: first the usable ground points, then a mesh for each of them. It restarts
// the cell's seed, so the number of draws made for tufts has no effect on the meshes.
void DetailObjects::GrowMeshes(DetailCell& cell)
{
    if (cell.meshFlora == nullptr)
        return;
    FloraDefinition& flora = *cell.meshFlora;
    flora.ResetValues();
    uint32_t seed = uint32_t(cell.cellX + cell.cellY * 1024);
    const int64_t scaled = std::lround(Sample(flora.meshDensity, seed)) * int64_t(m_densityScale);
    if (scaled < 256)
        return;
    struct Point {
        Vector3d position;
        Vector3d normal;
    };
    std::vector<Point> points;
    for (int64_t i = 0; i < (scaled >> 8); ++i) {
        const int32_t r1 = Step(seed);
        const int32_t r2 = Step(seed);
        const float x = float(cell.cellX * kCellSize + 5) + (float(r1) * kInverseRandMax - 0.5f) * 10.0f;
        const float y = float(cell.cellY * kCellSize + 5) + (float(r2) * kInverseRandMax - 0.5f) * 10.0f;
        const float z = m_probe->HeightAt(x, y);
        const Plane& plane = m_probe->GetPlane();
        // A rejected point is not replaced, so cells by water or on slopes grow fewer meshes.
        if (z < m_waterThreshold || plane.nz < kSteepestNormalZ || NearWarpgate(x, y))
            continue;
        points.push_back({{x, y, z}, plane.Normal()});
    }
    m_meshVertices.clear();
    for (const Point& point : points) {
        Step(seed);
        // The seed is kept before PickMesh so that its upper bits can give the yaw below.
        const uint32_t d = seed;
        FloraMeshPick pick;
        // A failed pick ends the growth, while a pick without a mesh merely leaves this point
        // bare.
        if (!flora.PickMesh(seed, pick))
            break;
        if (pick.mesh == nullptr)
            continue;
        const int32_t yaw = int32_t((d >> 16) & 0x7FFF) & SinCosTables::kMask;
        // The instance adds its vertices and widens the cell's bounds. The mesh budget goes along
        // as the limit, and a refusal ends the loop with the meshes already added kept.
        if (!pick.mesh->EmitInstance(point.position, point.normal, pick.scale, pick.height, m_meshVertices,
                                     cell.bounds, uint32_t(m_meshBudget), yaw, pick.lighting))
            break;
    }
    cell.meshVertexCount = int32_t(m_meshVertices.size());
    if (cell.meshVertexCount == 0)
        return;
    cell.meshMaterial = flora.GetDetailMaterial();
    if (void* target = m_engine->LockVertexBuffer(cell.meshBuffer)) {
        std::memcpy(target, m_meshVertices.data(), m_meshVertices.size() * sizeof(FloraVertex));
        m_engine->UnlockVertexBuffer(cell.meshBuffer, cell.meshVertexCount);
    }
}
