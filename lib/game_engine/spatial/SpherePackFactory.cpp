// The sphere-pack factory: creation and release, moves between cells, the visibility scan, the ray walk and
// the sphere query.
#include "game_engine/spatial/SpherePackFactory.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/Sphere.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/PortalMembership.h"
#include "game_engine/spatial/ScopedPerformanceTimer.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackRayReceiver.h"
#include "game_engine/spatial/SpherePackSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Keeps the sphere packs in a guid map, which decides which ones exist, and in a grid of cell
// lists, which answers the spatial questions. Creation files a pack through the same move that
// later position changes use, and release takes it out of the visible lists, the listener system,
// the grid and the map before its memory goes. The visibility scan alternates between two lists,
// so that packs seen last time but not now can be reported hidden. The ray walk and the sphere
// query hand their finds to a receiver while a cell list is being walked, so the receiver must not
// move or release packs from inside the call.
constexpr const char* kSource = "Lib/game_engine/spherepack";

// A coordinate rounded to the nearest integer and divided by the cell size, truncating toward zero; not yet
// reduced to the grid.
int64_t CellCoordinate(float value)
{
    // 63.4 gives cell 0 and 63.6 rounds to 64 and gives cell 1. Truncation makes -10 fall in cell
    // 0 too, while -70 gives -1.
    return static_cast<int64_t>(std::lround(value)) / SpherePackFactory::kCellSize;
}

int32_t ClampToGrid(int64_t value)
{
    // The clamp comes before the narrowing, so a far-off coordinate cannot turn into a
    // valid-looking cell. Searches clamp to the grid's edge, whereas CellIndexOf wraps.
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, SpherePackFactory::kGridSize - 1));
}

} // namespace

SpherePackFactory::SpherePackFactory() : m_handle{this, EHT_SPHERE_PACK_FACTORY}
{
}

SpherePackFactory::~SpherePackFactory()
{
    Clear();
}

SpherePackFactory* SpherePackFactory::FromHandle(const EngineHandle* handle)
{
    if (!handle || handle->type != EHT_SPHERE_PACK_FACTORY)
        return nullptr;
    return static_cast<SpherePackFactory*>(handle->object);
}

int32_t SpherePackFactory::CellIndexOf(const Vector3d& position)
{
    // The mask keeps the low seven bits, so the index is within the grid even for negative
    // coordinates. For x 200 and y -70 the column is 3 and the row is -1, which wraps to 127,
    // giving index 127 * 128 + 3 = 16259.
    const int64_t column = CellCoordinate(position.x) & (kGridSize - 1);
    const int64_t row = CellCoordinate(position.y) & (kGridSize - 1);
    return static_cast<int32_t>(row * kGridSize + column);
}

void SpherePackFactory::Link(SpherePack& spherePack, int32_t cellIndex)
{
    // A reference to the grid slot, so that assigning to it below changes the grid itself. The
    // pack must not be filed at this point, because its old links are overwritten.
    SpherePack*& head = m_grid[cellIndex];
    spherePack.previousInCell = nullptr;
    spherePack.nextInCell = head;
    if (head)
        head->previousInCell = &spherePack;
    head = &spherePack;
    spherePack.cellIndex = cellIndex;
}

void SpherePackFactory::Unlink(SpherePack& spherePack)
{
    // A pack that is not filed has no slot in the grid; returning here also makes a second unlink
    // harmless.
    if (spherePack.cellIndex < 0)
        return;
    // A pack without a predecessor is the head of its list, so the grid slot has to move on to the
    // next one.
    if (spherePack.previousInCell)
        spherePack.previousInCell->nextInCell = spherePack.nextInCell;
    else
        m_grid[spherePack.cellIndex] = spherePack.nextInCell;
    if (spherePack.nextInCell)
        spherePack.nextInCell->previousInCell = spherePack.previousInCell;
    spherePack.nextInCell = spherePack.previousInCell = nullptr;
    spherePack.cellIndex = -1;
}

void SpherePackFactory::MoveSpherePack(SpherePack& spherePack, const Vector3d& requested)
{
    const Vector3d& last = spherePack.lastRequested;
    // Compared with the last request and not with the position, which also contains the centre
    // offset. A changed offset therefore shows only once a different position is requested.
    if (requested.x == last.x && requested.y == last.y && requested.z == last.z)
        return;
    spherePack.lastRequested = requested;
    // The membership is given the requested point without the centre offset.
    if (spherePack.portalMembership)
        spherePack.portalMembership->Update(requested);
    spherePack.position = requested + spherePack.centreOffset;
    const int32_t cell = CellIndexOf(spherePack.position);
    // A new pack has cell -1, which differs from every real index, so its first move files it.
    // Moves within a cell leave the list as it is.
    if (cell != spherePack.cellIndex) {
        Unlink(spherePack);
        Link(spherePack, cell);
    }
}

SpherePack* SpherePackFactory::CreateSpherePack(const Vector3d& position, float radius, void* userData,
                                                int32_t guid, const char* name)
{
    // The counter is shared by all factories and runs downward. An automatic guid still passes the
    // duplicate test below, since a caller may have chosen the same negative number.
    if (guid == 0)
        guid = s_nextGuid--;
    if (m_guids.count(guid)) {
        char text[128];
        std::snprintf(text, sizeof(text), "Tried to add SpherePack with guid: %d, that guid *aready* exists!",
                      guid);
        EngineError(text, kSource, 109);
        return nullptr;
    }
    MyMem* memory = MyMem::Get();
    SpherePack* spherePack = memory ? memory->New<SpherePack>(this, guid, name, userData, radius) : nullptr;
    if (!spherePack)
        return nullptr;
    // The constructor leaves the pack unplaced, so this call gives it its position and cell before
    // it can be found by guid.
    MoveSpherePack(*spherePack, position);
    ++s_liveCount;
    m_guids.emplace(guid, spherePack);
    // A new sphere pack makes the listeners' tree out of date: the next update rebuilds it.
    if (SpherePackSystem* system = SpherePackSystem::Get())
        system->SetRebuildTimer(SpherePackSystem::kRebuildNow);
    return spherePack;
}

void SpherePackFactory::ReleaseSpherePack(SpherePack* spherePack)
{
    if (!spherePack)
        return;
    // Entries are blanked in both lists instead of being closed up; the sweep in
    // GetVisibilityChange skips nulls. Without this the next scan could read a deleted pack.
    for (VisibleList& list : m_visible)
        for (int32_t i = 0; i < list.count; ++i)
            if (list.entries[i] == spherePack)
                list.entries[i] = nullptr;
    const auto found = m_guids.find(spherePack->guid);
    // The pointer is compared as well, because a pack of another factory may carry the same guid.
    if (found == m_guids.end() || found->second != spherePack) {
        char text[128];
        std::snprintf(text, sizeof(text), "Tried to remove spherepack, guid %d that doesn't exist!?",
                      spherePack->guid);
        EngineError(text, kSource, 155);
        return;
    }
    // Done while the pack is still filed and alive, since the system is handed the pack itself.
    if (SpherePackSystem* system = SpherePackSystem::Get())
        system->ReleaseSpherePackListener(spherePack->listener, spherePack);
    // Must come before the deletion: the neighbours' links and the grid slot are repaired from the
    // pack's own fields.
    Unlink(*spherePack);
    --s_liveCount;
    m_guids.erase(found);
    if (MyMem* memory = MyMem::Get())
        memory->Delete(spherePack);
}

void SpherePackFactory::Clear()
{
    // Setting the count is enough, as entries beyond it are not read.
    for (VisibleList& list : m_visible)
        list.count = 0;
    MyMem* memory = MyMem::Get();
    SpherePackSystem* system = SpherePackSystem::Get();
    for (auto& [guid, spherePack] : m_guids) {
        // The sphere-pack system lets go of each as of any sphere pack released: nothing of it may follow a
        // sphere pack that is gone.
        if (system)
            system->ReleaseSpherePackListener(spherePack->listener, spherePack);
        Unlink(*spherePack);
        --s_liveCount;
        if (memory)
            memory->Delete(spherePack);
    }
    // Emptied only after the loop, because erasing the current entry inside it would invalidate
    // the iterator the loop stands on.
    m_guids.clear();
}

SpherePack* SpherePackFactory::Find(int32_t guid) const
{
    const auto found = m_guids.find(guid);
    return found == m_guids.end() ? nullptr : found->second;
}

int32_t SpherePackFactory::GetListeningSpherePacks(SpherePack** out, int32_t capacity) const
{
    int32_t count = 0;
    for (const auto& [guid, spherePack] : m_guids) {
        if (count >= capacity)
            break;
        if (spherePack->listener)
            out[count++] = spherePack;
    }
    return count;
}

bool SpherePackFactory::Report(SpherePack& spherePack, int32_t kind, SpherePackContext* out, int32_t capacity,
                               int32_t& written)
{
    // A missing output counts as a full one. On false the callers leave the reported flags alone,
    // so the change is still pending at the next scan.
    if (!out || written >= capacity)
        return false;
    SpherePackContext& context = out[written++];
    spherePack.GetContext(context);
    context.visibilityKind = kind;
    return true;
}

int32_t SpherePackFactory::GetVisibilityChange(SpherePackContext* out, int32_t capacity)
{
    ScopedPerformanceTimer timer(PT_SPHERE_VIS);
    // Swaps the roles of the two lists: the one filled by the last scan becomes the previous one,
    // and the older one is emptied and filled again.
    m_phase ^= 1;
    ++m_visibilityFrame;
    VisibleList& current = m_visible[m_phase];
    VisibleList& previous = m_visible[m_phase ^ 1];
    current.count = 0;
    int32_t written = 0;

    RenderCore* renderer = RenderCore::Get();
    if (!renderer)
        return 0;
    // Keeps a sphere pack whose change found no room on this scan's list, so that the next scan's sweep
    // reaches it even when it is no longer in the window.
    auto carry = [&current](SpherePack* spherePack) {
        if (current.count < kVisibleCapacity)
            current.entries[current.count++] = spherePack;
    };

    const Vector3d& camera = renderer->GetCameraOrigin();
    const int64_t cx = std::lround(camera.x);
    const int64_t cy = std::lround(camera.y);
    // The window reaches 300 units each way plus a spare cell. With the camera at x 1000, the
    // first column is 700 / 64 - 1 = 9 and the last is 1363 / 64 + 1 = 22; the 363 is 300 plus 63,
    // which rounds the division up. The window is clamped, so near an edge it does not continue on
    // the opposite side.
    const int32_t firstColumn = ClampToGrid((cx - 300) / kCellSize - 1);
    const int32_t lastColumn = ClampToGrid((cx + 363) / kCellSize + 1);
    const int32_t firstRow = ClampToGrid((cy - 300) / kCellSize - 1);
    const int32_t lastRow = ClampToGrid((cy + 363) / kCellSize + 1);

    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
            for (SpherePack* spherePack = m_grid[row * kGridSize + column]; spherePack;
                 spherePack = spherePack->nextInCell) {
                // An inactive pack gets no stamp, so if the last scan listed it, the sweep below
                // reports it hidden.
                if (spherePack->flags & SpherePack::kInactive)
                    continue;
                // The flag decides before the renderer is asked, so such a pack counts as partly
                // visible wherever it stands inside the window.
                const int kind =
                    (spherePack->flags & SpherePack::kAlwaysPartlyVisible)
                        ? 2
                        : renderer->ClassifySphere(spherePack->position, spherePack->radius,
                                                   spherePack->portalMembership, spherePack->radiusSquared);
                if (kind == 1 || kind == 2) {
                    if (current.count < kVisibleCapacity) {
                        // The stamp tells the sweep that this pack was dealt with in this scan;
                        // the list entry lets the next scan notice when it is gone.
                        spherePack->visibilityStamp = m_visibilityFrame;
                        current.entries[current.count++] = spherePack;
                    }
                    const uint32_t reported =
                        kind == 1 ? SpherePack::kReportedVisible : SpherePack::kReportedPartly;
                    // Only a change of kind is written. The flag is set only after a successful
                    // report, and the mask first clears the other kinds, so one reported kind is
                    // held at a time: going from inside to partly turns 0x02 into 0x08.
                    if (!(spherePack->flags & reported) && Report(*spherePack, kind, out, capacity, written))
                        spherePack->flags = (spherePack->flags & ~SpherePack::kReportedMask) | reported;
                } else if (!(spherePack->flags & SpherePack::kReportedHidden)) {
                    // Stamped so that the sweep does not report the same pack hidden a second
                    // time. A new pack outside the view has no reported flag yet, so it is
                    // reported hidden once.
                    spherePack->visibilityStamp = m_visibilityFrame;
                    if (Report(*spherePack, 3, out, capacity, written))
                        spherePack->flags =
                            (spherePack->flags & ~SpherePack::kReportedMask) | SpherePack::kReportedHidden;
                    else
                        carry(spherePack);
                }
            }

    // Sphere packs listed by the scan before that were not seen now (they left the window, or were skipped)
    // become hidden.
    for (int32_t i = 0; i < previous.count; ++i) {
        SpherePack* spherePack = previous.entries[i];
        // Skips packs released since the last scan, packs stamped in this one and packs whose
        // hidden state the game already knows.
        if (!spherePack || spherePack->visibilityStamp == m_visibilityFrame ||
            (spherePack->flags & SpherePack::kReportedHidden))
            continue;
        if (Report(*spherePack, 3, out, capacity, written))
            spherePack->flags =
                (spherePack->flags & ~SpherePack::kReportedMask) | SpherePack::kReportedHidden;
        else
            carry(spherePack);
    }
    return written;
}

void SpherePackFactory::TestCell(int64_t column, int64_t row, const Vector3d& start,
                                 const Vector3d& direction, float length, SpherePackRayReceiver& receiver)
{
    // Clamping makes a walk that leaves the grid test the edge cell again and again; the mark
    // below stops the repeats.
    SpherePack* head = m_grid[ClampToGrid(row) * kGridSize + ClampToGrid(column)];
    // The mark on the head stands for the whole list. Neighbouring steps of a walk ask for the
    // same cells, and without it their packs would be reported several times.
    if (!head || head->rayMark == s_rayWalk)
        return;
    head->rayMark = s_rayWalk;
    for (SpherePack* spherePack = head; spherePack; spherePack = spherePack->nextInCell) {
        if (spherePack->flags & SpherePack::kNoRaytrace)
            continue;
        Sphere sphere;
        sphere.centre = spherePack->position;
        sphere.radius = spherePack->radius;
        sphere.radiusSquared = spherePack->radiusSquared;
        Vector3d hit;
        // The length limits the hit to the segment, so packs in the extra cells before the start
        // or beyond the end are reported only if their sphere reaches it.
        if (sphere.IntersectSegment(start, direction, length, &hit))
            receiver.OnSpherePackHit(start, direction, length, hit, spherePack->GetHandle());
    }
}

void SpherePackFactory::RayTrace(const Vector3d& start, const Vector3d& direction, float length,
                                 SpherePackRayReceiver& receiver)
{
    ScopedPerformanceTimer timer(PT_SPHERE_RAYTRACE);
    // Walk numbers start again at 1 rather than overflow; a sphere pack's mark starts at 0.
    s_rayWalk = s_rayWalk == INT32_MAX ? 1 : s_rayWalk + 1;
    // The walk begins 64 units behind the start, so the extra 128 also carries it 64 past the end.
    // A ray of 100 gives a walk of 228, sampled at 0, 32 and so on up to 224, which is 160 units
    // ahead of the start.
    float walk = length + kRayWalkExtra;
    if (walk > kMaxRayWalk) {
        EngineLogPrintf(GetEngineLog(),
                        "ERROR: Bad Raytrace of %0.2f meters!??? Start: (%0.2f,%0.2f,%0.2f)\n",
                        static_cast<double>(length), static_cast<double>(start.x),
                        static_cast<double>(start.y), static_cast<double>(start.z));
        // Reached when the ray is longer than 672 units. Only the walk is cut; the segment test
        // still gets the full length.
        walk = kMaxRayWalk;
    }
    // Beside the path: the rows above and below for a ray mostly along x, the columns left and right for
    // one mostly along y.
    const bool besideColumns = !(std::fabs(direction.x) > std::fabs(direction.y));
    // Starting a cell back finds packs that are filed behind the start but whose spheres reach
    // over it.
    const Vector3d origin = start - direction.Scaled(static_cast<float>(kCellSize));
    // Needed because cell 0, 0 equals the starting values of the last column and row and would
    // otherwise be skipped as a repeat.
    bool first = true;
    int64_t lastColumn = 0;
    int64_t lastRow = 0;
    // Not walk / step steps: a NaN length walks nothing.
    for (float t = 0.0f; t < walk; t += kRayWalkStep) {
        const Vector3d point = origin + direction.Scaled(t);
        const int64_t column = CellCoordinate(point.x);
        const int64_t row = CellCoordinate(point.y);
        // The step is half a cell, so successive points often share one.
        if (!first && column == lastColumn && row == lastRow)
            continue;
        first = false;
        lastColumn = column;
        lastRow = row;
        TestCell(column, row, start, direction, length, receiver);
        // A pack is filed by its centre alone, so its sphere can reach the ray from the cell next
        // door. A vertical ray, with neither x nor y direction, takes the columns.
        if (besideColumns) {
            TestCell(column - 1, row, start, direction, length, receiver);
            TestCell(column + 1, row, start, direction, length, receiver);
        } else {
            TestCell(column, row - 1, start, direction, length, receiver);
            TestCell(column, row + 1, start, direction, length, receiver);
        }
    }
}

void SpherePackFactory::QuerySphere(const Vector3d& centre, float radius, SpherePackRayReceiver& receiver)
{
    ScopedPerformanceTimer timer(PT_RANGE_TEST);
    const int64_t x = std::lround(centre.x);
    const int64_t y = std::lround(centre.y);
    const int64_t r = std::lround(radius);
    // The spare cell on each side allows for packs centred outside the query sphere that still
    // reach into it. With x 500 and radius 100 the columns run from 400 / 64 - 1 = 5 to 663 / 64 +
    // 1 = 11.
    const int32_t firstColumn = ClampToGrid((x - r) / kCellSize - 1);
    const int32_t lastColumn = ClampToGrid((x + r + 63) / kCellSize + 1);
    const int32_t firstRow = ClampToGrid((y - r) / kCellSize - 1);
    const int32_t lastRow = ClampToGrid((y + r + 63) / kCellSize + 1);
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
            for (SpherePack* spherePack = m_grid[row * kGridSize + column]; spherePack;
                 spherePack = spherePack->nextInCell) {
                // Squares are compared to avoid a square root. Spheres that only touch do not
                // count: radii 5 and 3 at distance 8 give 64 against 64. No flags are looked at,
                // so inactive packs and those left out of ray walks are reported too.
                const float reach = spherePack->radius + radius;
                if (spherePack->position.DistanceSquared(centre) < reach * reach)
                    receiver.OnSpherePackInSphere(centre, radius, spherePack->GetHandle(), 2);
            }
}
