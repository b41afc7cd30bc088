// Fast-physics worlds: creation and release, the time accumulator and its sub-steps, the body grid, the
// world and body zones, the collision, contact-resolution, movement and notification passes, and the
// contact and prediction queries of single bodies.
#include "game_engine/spatial/FastPhysics.h"

#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/mesh/IntersectionTests.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/FastPhysicsContact.h"
#include "game_engine/spatial/FastPhysicsObject.h"
#include "game_engine/spatial/ScopedPerformanceTimer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Moves spherical bodies under gravity against each other and against the world's triangles and
// primitives. Step adds the elapsed time to an accumulator and spends it in sub-steps, which call
// the listeners, refresh the grid, collect contacts, add the velocity increments, resolve, move
// and notify, in that order. The contacts lie in one pool behind FastPhysicsShared::Get(): Collide
// fills its list, Resolve and Notify read it, and the sub-step or query empties it. The running
// counter there keeps steps, contact queries and predictions from starting inside one another.
// Predict sends a probe body through the same passes.
constexpr float kNoBounds = 5.0f;          // the grid bounds reach this far around every body
// Must stay above 2: two bodies touch at no more than two largest radii, so a touching pair then
// lies in the same cell or in neighbouring ones. With a largest radius of 0.5 a cell is 1.1 wide
// and the reach at most 1.0.
constexpr float kCellPerRadius = 2.2f;     // a cell is this many largest radii wide
constexpr float kZoneGrowth = 1.25f;       // a world zone grows by this when it must change
constexpr float kZoneHysteresis = 0.64f;   // 1 / 1.25^2
// The square of a speed of about 0.0079, so it can be compared with a dot product without a root.
constexpr float kSlowSquared = 0.0000625f; // velocity parts below this (squared) are dropped
constexpr float kRestBounce = 0.0001f;     // what is left of a bounce too small to keep
constexpr float kCoplanar = 0.003f;        // edge contacts in a face contact's plane within this
constexpr float kLeastMove = 0.00001f;     // moves shorter than this leave the body where it is

bool IsZero(const Vector3d& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

Vector3d Clamp(const Vector3d& v, const Vector3d& low, const Vector3d& high)
{
    // std::clamp needs low <= high; the inner max keeps that true for limits given the wrong way
    // round, where the low one wins.
    return {std::clamp(v.x, low.x, std::max(low.x, high.x)), std::clamp(v.y, low.y, std::max(low.y, high.y)),
            std::clamp(v.z, low.z, std::max(low.z, high.z))};
}

// The velocity of one body after a contact along n: the part along n bounces by e, the rest slides with
// friction mu against the push of one step's increment g.
Vector3d Respond(const Vector3d& v, const Vector3d& t, const Vector3d& n, float e, float mu,
                 const Vector3d& g)
{
    // Work relative to t, the velocity the contact settles towards, which is added back at the
    // end. n need not be of unit length, since each projection divides by its squared length.
    const Vector3d u = v - t;
    Vector3d un, ut, gn;
    const float nn = Dot(n, n);
    // Bodies with the same centre give no direction to bounce along: the whole velocity then
    // counts as sliding and there is no friction, as un stays zero.
    if (nn < 1e-30f) {
        ut = u;
    } else {
        un = n.Scaled(Dot(u, n) / nn);
        ut = u - un;
        gn = n.Scaled(Dot(g, n) / nn);
    }
    if (Dot(ut, ut) < kSlowSquared)
        ut = Vector3d{};
    // An approach this slow is all but stopped and takes no friction, so a resting body does not
    // jitter on its bounce.
    if (Dot(un, un) < kSlowSquared) {
        un = un.Scaled(-kRestBounce);
    } else {
        if (mu > 0.0f) {
            // Friction grows with the part of the step's increment along n. With that part 0.16
            // long and mu 0.5, f is 0.08: a slide of 0.2 shrinks by the factor 0.6 to 0.12, and a
            // slide of 0.08 or less stops.
            const float f = gn.Length() * mu;
            const float slide = ut.Length();
            ut = (slide <= 0.0f || slide <= f) ? Vector3d{} : ut.Scaled((slide - f) / slide);
        }
        un = un.Scaled(-e);
        // A bounce weaker than the push back into the surface would be undone in the next step, so
        // it is cut to almost nothing. With a push of 0.16 and e 0.5, an approach at 0.2 would
        // bounce at 0.1 and is cut, while one at 0.4 bounces at 0.2 and is kept.
        if (Dot(un, gn) < 0.0f && Dot(gn, gn) > Dot(un, un))
            un = un.Scaled(kRestBounce);
    }
    return un + ut + t;
}

} // namespace

// Creation and life.

FastPhysics* FastPhysics::Create(bool useWorldZone, int gridPower)
{
    auto* world = new FastPhysics();
    if (!world->SetUp(useWorldZone, gridPower)) {
        // A half-built world goes the same way as a finished one: the destructor also destroys a
        // zone that was already made.
        world->Release();
        return nullptr;
    }
    return world;
}

bool FastPhysics::SetUp(bool useWorldZone, int gridPower)
{
    if (useWorldZone) {
        m_zone = CollisionZone::Create();
        if (!m_zone)
            return false;
        m_zone->SetState(kWorldZoneState);
        m_zone->SetMaxTriangles(m_zoneMaxTriangles);
        // No body exists yet, so this finds an empty box and sets no region; a later update with
        // bodies does.
        UpdateWorldZone(true);
    }
    if (gridPower < 0 || gridPower > kMaxGridPower)
        return false;
    m_gridPower = gridPower;
    // A power of two, as the masks of the wrapped grid need: a gridPower of 5 gives 32 by 32
    // cells.
    m_dimension = 1 << gridPower;
    // The nothrow form lets a failed allocation come back as false instead of an exception.
    m_cells.reset(new (std::nothrow)
                      Cell[static_cast<size_t>(m_dimension) * static_cast<size_t>(m_dimension)]);
    return m_cells != nullptr;
}

void FastPhysics::Release()
{
    // The flag makes a second Release harmless: the reference it stands for is dropped once. A
    // world released from a callback lives on until the running step drops its own reference.
    if (m_released)
        return;
    m_released = true;
    DropReference();
}

bool FastPhysics::DropReference()
{
    // True means the world is gone, and the caller must not touch it again.
    if (--m_references > 0)
        return false;
    delete this;
    return true;
}

FastPhysics::~FastPhysics()
{
    // Set before the bodies go, so that CreateObject refuses new ones while the list is being
    // emptied.
    m_released = true;
    // Bodies outlive only their own references: each goes now, whoever still holds it.
    while (m_head) {
        FastPhysicsObject* body = m_head;
        body->m_flags |= FastPhysicsObject::kReleased;
        delete body; // unlinks itself
    }
    // The probe was one of the listed bodies and is deleted already.
    m_probe = nullptr;
    CollisionZone::Destroy(m_zone);
    m_zone = nullptr;
    if (s_global == this)
        s_global = nullptr;
}

FastPhysicsObject* FastPhysics::CreateObject()
{
    if (m_released)
        return nullptr;
    auto* body = new FastPhysicsObject();
    body->m_world = this;
    // Without a world zone each body gathers geometry around itself and needs a zone of its own.
    if (!m_zone) {
        body->m_zone = CollisionZone::Create();
        if (!body->m_zone) {
            // The body is not in the list yet, so it lets go of the world before it is released.
            body->m_world = nullptr;
            body->Release();
            return nullptr;
        }
        body->m_zone->SetState(body->OwnZoneState());
        body->m_zone->SetMaxTriangles(m_zoneMaxTriangles);
        UpdateBodyZone(body, Vector3d{}, true);
    }
    // New bodies go in at the head. One created by a listener during the sub-step's first walk is
    // therefore not visited by that walk, but the later passes of the sub-step do meet it.
    body->m_next = m_head;
    if (m_head)
        m_head->m_previous = body;
    else
        m_tail = body;
    m_head = body;
    ++m_bodyCount;
    if (body->IsEnabled()) {
        File(body);
        AddToBounds(body);
    }
    return body;
}

void FastPhysics::Unlink(FastPhysicsObject* body)
{
    // Done before the list test, so that a body leaves its cell whether or not it is in the list.
    Unfile(body);
    if (body->m_previous)
        body->m_previous->m_next = body->m_next;
    else if (m_head == body)
        m_head = body->m_next;
    else
        return; // not in the list
    if (body->m_next)
        body->m_next->m_previous = body->m_previous;
    else
        m_tail = body->m_previous;
    body->m_next = body->m_previous = nullptr;
    --m_bodyCount;
    if (m_probe == body)
        m_probe = nullptr;
}

// Settings.

void FastPhysics::SetGravity(const Vector3d& gravity)
{
    if (gravity.x != m_gravity.x || gravity.y != m_gravity.y || gravity.z != m_gravity.z)
        m_gravity = gravity;
}

void FastPhysics::SetTimeStep(const float& minimum, const float& fixed)
{
    // Negative values count as 0. A fixed length of 0 makes Step spend all its time in one
    // sub-step; a minimum of 0 lets even the shortest frame step.
    m_minimumStep = minimum < 0.0f ? 0.0f : minimum;
    m_fixedStep = fixed < 0.0f ? 0.0f : fixed;
}

void FastPhysics::GetTimeStep(float& minimum, float& fixed)
{
    minimum = m_minimumStep;
    fixed = m_fixedStep;
}

void FastPhysics::SetMaxTriangles(uint16_t count)
{
    if (count == m_zoneMaxTriangles)
        return;
    m_zoneMaxTriangles = count;
    // Only the world zone is told here; a body's own zone takes the count when the body is
    // created.
    if (!m_released && m_zone) {
        m_zone->SetState(kWorldZoneState);
        m_zone->SetMaxTriangles(count);
    }
}

void FastPhysics::SetZoneSizeLimits(const Vector3d& minimum, const Vector3d& maximum)
{
    m_zoneMinimum = minimum;
    m_zoneMaximum = maximum;
}

bool FastPhysics::GetBoundsCentre(Vector3d& centre)
{
    // Computed here only while no centre has been found yet. Later calls return the one from the
    // last zone update, which may be older than the bodies' positions.
    if (!m_boundsValid && m_zone)
        UpdateWorldZone(false);
    centre = m_boundsCentre;
    return m_boundsValid;
}

// Stepping.

int32_t FastPhysics::Step(float dt)
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    // The negated comparison also turns away a dt that is not a number. A step started from a
    // callback of a running one returns 0, as it would overwrite the contact list in use.
    if (m_released || !(dt > 0.0f) || shared.running)
        return 0;
    ScopedPerformanceTimer timer(PT_FAST_PHYSICS);
    ++shared.running;
    // Keeps the world alive when a callback releases it, so the members can still be read to the
    // end.
    AddReference();
    float time = m_accumulator + dt;
    const float minimum = m_minimumStep;
    const float fixed = m_fixedStep;
    int32_t steps = 0;
    if (time >= minimum) {
        if (fixed == 0.0f) {
            SubStep(time);
            steps = 1;
            time = 0.0f;
        } else {
            // With minimum and fixed both 0.25, 0.125 carried over and a dt of 0.5, the time is
            // 0.625: two sub-steps run and 0.125 stays for the next call. With a smaller minimum,
            // a remainder that reaches it gets a shorter sub-step of its own.
            for (; fixed <= time; time -= fixed, ++steps)
                SubStep(fixed);
            // A remainder of nothing is not a sub-step: it would divide by a zero step length.
            if (time > 0.0f && time >= minimum) {
                SubStep(time);
                ++steps;
                time = 0.0f;
            }
        }
    }
    m_accumulator = time;
    // The share of the way the displayed positions go towards the simulated ones: this frame's
    // time over that time plus what is still missing to the minimum. In the example above this is
    // 0.5 / (0.5 + 0.125) = 0.8. The time left is never above the minimum, so the divisor is at
    // least dt.
    Interpolate(dt / (dt + (minimum - time)));
    // The counter is still up here, so a step, prediction or contact query started from the hook
    // is refused.
    if (m_postStepHook)
        OnPostStep(0);
    --shared.running;
    DropReference();
    return steps;
}

void FastPhysics::RecordStep(float h)
{
    // A ring of the last kRecentSteps lengths; their mean is the step Predict uses when it is
    // given none.
    m_recent[m_recentNext] = h;
    m_recentNext = (m_recentNext + 1) % kRecentSteps;
    if (m_recentCount < kRecentSteps)
        ++m_recentCount;
    // With both settings equal no remainder is ever stepped, so every sub-step has the fixed
    // length and no mean is needed.
    if (m_minimumStep == m_fixedStep && m_fixedStep > 0.0f) {
        m_averageStep = m_fixedStep;
        return;
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < m_recentCount; ++i)
        sum += m_recent[i];
    m_averageStep = sum / static_cast<float>(m_recentCount);
}

void FastPhysics::SubStep(float h)
{
    // A listener may have released the world in an earlier sub-step of the same Step; the
    // remaining ones then do nothing.
    if (m_released)
        return;
    AddReference();
    RecordStep(h);
    for (FastPhysicsObject* body = m_head; body;) {
        if (!body->IsEnabled() || body->IsReleased() || !body->m_listener) {
            body = body->m_next;
            continue;
        }
        // The listener may release its own body or others. The reference keeps this body and its
        // link valid until the next pointer has been read, which must happen after the call and
        // before the drop.
        body->AddReference();
        body->m_listener->OnStep(body, h);
        FastPhysicsObject* next = body->m_next;
        body->DropReference();
        body = next;
    }
    // After the listeners, which may have changed the bodies, and before Collide, which looks for
    // pairs through the cells.
    UpdateGrid(h);
    Collide(nullptr, false);
    for (FastPhysicsObject* body = m_head; body; body = body->m_next) {
        if (!body->IsEnabled() || body->IsReleased())
            continue;
        // Kept on the body because Respond measures friction and the least bounce against it. The
        // kick acts once: it is cleared after being added, while that of a disabled body stays for
        // later.
        body->m_stepIncrement = (m_gravity + body->m_acceleration).Scaled(h) + body->m_kick;
        body->AddVelocity(body->m_stepIncrement);
        body->m_kick = Vector3d{};
        // Taken after the increment, so the change worked out below holds the effect of the
        // contacts alone.
        body->m_velocityBeforeContacts = body->m_velocity;
    }
    Resolve(false);
    // One pass over the bodies: a body's move changes no other body's velocity.
    for (FastPhysicsObject* body = m_head; body; body = body->m_next) {
        body->m_velocityChange =
            body->IsEnabled() ? body->m_velocity - body->m_velocityBeforeContacts : Vector3d{};
        if (body->IsEnabled() && !body->IsReleased())
            MoveBody(body, h);
    }
    Notify();
    // Notify has read the contacts, and nothing may take them for current ones once the bodies
    // have moved.
    FastPhysicsShared::Get().count = 0;
    DropReference();
}

void FastPhysics::Interpolate(float factor)
{
    // Without a minimum step there is no waiting time to smooth over, so the displayed position is
    // the simulated one. A factor that is zero, negative or not a number leaves the displayed
    // positions alone.
    const bool snap = factor >= 1.0f || !m_interpolate || m_minimumStep <= 0.0f;
    if (!snap && !(factor > 0.0f))
        return;
    for (FastPhysicsObject* body = m_head; body; body = body->m_next)
        body->m_displayed = snap ? body->m_simulated
                                 : body->m_displayed + (body->m_simulated - body->m_displayed).Scaled(factor);
}

// The grid.

int32_t FastPhysics::CellOf(const Vector3d& position) const
{
    if (m_wrapped) {
        // Masking replaces a remainder and also works below zero: with 64 columns, column 70
        // becomes 6 and column -1 becomes 63.
        const int32_t mask = m_dimension - 1;
        const auto wrap = [this, mask](float coordinate, float origin) {
            const float scaled = std::floor((coordinate + origin) * m_cellScale);
            // Far off or not a number: the first column or row, as the clamped grid does.
            if (!(std::fabs(scaled) < 1e9f))
                return 0;
            return static_cast<int32_t>(static_cast<int64_t>(scaled) & mask);
        };
        return wrap(position.y, m_originY) * m_dimension + wrap(position.x, m_originX);
    }
    const auto index = [this](float coordinate, float origin) {
        // Positions outside the table go to its border cells. Rounding and clamping both keep the
        // order of coordinates, so two bodies less than a cell apart still get the same or
        // adjacent indices.
        const float scaled = std::nearbyint((coordinate + origin) * m_cellScale);
        if (!(scaled > 0.0f))
            return 0;
        return scaled >= static_cast<float>(m_dimension - 1) ? m_dimension - 1 : static_cast<int>(scaled);
    };
    return index(position.y, m_originY) * m_dimension + index(position.x, m_originX);
}

void FastPhysics::File(FastPhysicsObject* body)
{
    // A disabled or released body gets -1, so filing it takes it out of the grid.
    const int32_t cell = body->IsEnabled() && !body->IsReleased() ? CellOf(body->m_simulated) : -1;
    if (cell == body->m_cell)
        return;
    Unfile(body);
    if (cell < 0)
        return;
    Cell& target = m_cells[static_cast<size_t>(cell)];
    body->m_cell = cell;
    body->m_cellPrevious = nullptr;
    body->m_cellNext = target.head;
    if (target.head) {
        target.head->m_cellPrevious = body;
    } else {
        // The first body in a cell also puts the cell at the head of the list of occupied cells;
        // Unfile takes it off again with the last one.
        target.tail = body;
        target.previousActive = nullptr;
        target.nextActive = m_activeHead;
        if (m_activeHead)
            m_activeHead->previousActive = &target;
        m_activeHead = &target;
    }
    target.head = body;
}

void FastPhysics::Unfile(FastPhysicsObject* body)
{
    if (body->m_cell < 0)
        return;
    Cell& cell = m_cells[static_cast<size_t>(body->m_cell)];
    if (body->m_cellPrevious)
        body->m_cellPrevious->m_cellNext = body->m_cellNext;
    else
        cell.head = body->m_cellNext;
    if (body->m_cellNext)
        body->m_cellNext->m_cellPrevious = body->m_cellPrevious;
    else
        cell.tail = body->m_cellPrevious;
    // The cell reference above was taken first, since the index is lost here. The -1 makes a
    // repeated call do nothing.
    body->m_cell = -1;
    body->m_cellNext = body->m_cellPrevious = nullptr;
    if (cell.head)
        return;
    if (cell.previousActive)
        cell.previousActive->nextActive = cell.nextActive;
    else
        m_activeHead = cell.nextActive;
    if (cell.nextActive)
        cell.nextActive->previousActive = cell.previousActive;
    cell.nextActive = cell.previousActive = nullptr;
}

void FastPhysics::AddToBounds(FastPhysicsObject* body)
{
    if (!body->IsEnabled() || body->IsReleased())
        return;
    const Vector3d& p = body->m_simulated;
    // A maximum below the minimum marks empty bounds, as RebuildGrid sets them; the first body
    // then replaces them.
    if (m_boundsMaximum.x < m_boundsMinimum.x) {
        m_boundsMinimum = p - Vector3d{kNoBounds, kNoBounds, kNoBounds};
        m_boundsMaximum = p + Vector3d{kNoBounds, kNoBounds, kNoBounds};
    } else {
        float* low[3] = {&m_boundsMinimum.x, &m_boundsMinimum.y, &m_boundsMinimum.z};
        float* high[3] = {&m_boundsMaximum.x, &m_boundsMaximum.y, &m_boundsMaximum.z};
        const float at[3] = {p.x, p.y, p.z};
        // An axis grows only when the body is outside it, and then 5 units past the body, so a
        // steadily moving body does not change the bounds at each step. With a high bound of 10, a
        // body at 10.5 moves it to 15.5.
        for (int axis = 0; axis < 3; ++axis)
            if (at[axis] < *low[axis] || at[axis] > *high[axis]) {
                *low[axis] = std::min(*low[axis], at[axis] - kNoBounds);
                *high[axis] = std::max(*high[axis], at[axis] + kNoBounds);
            }
    }
    // A larger body needs wider cells, or it could touch bodies beyond the neighbouring ones.
    // Grown bounds alone do not mark the grid; they take effect at the next rebuild.
    if (body->m_radius > m_largestRadius) {
        m_largestRadius = body->m_radius;
        m_gridDirty = true;
    }
}

void FastPhysics::UpdateGrid(float h)
{
    // The timer runs in simulated time. Bounds and largest radius only grow between forced
    // rebuilds, so the forced one is what shrinks them again after bodies have left or come
    // together.
    m_gridRebuildTimer -= h;
    if (m_gridRebuildTimer <= 0.0f) {
        m_gridRebuildTimer = kGridRebuildInterval;
        RebuildGrid(true);
    } else if (m_gridDirty) {
        RebuildGrid(false);
    }
}

void FastPhysics::RebuildGrid(bool forced)
{
    if (forced) {
        // Starting from 0.5 keeps the cells at least 1.1 wide, however small the bodies are.
        m_largestRadius = 0.5f;
        m_boundsMinimum.Set(0.0f, 0.0f, 0.0f);
        m_boundsMaximum.Set(-1.0f, -1.0f, -1.0f);
        m_gridDirty = true;
        for (FastPhysicsObject* body = m_head; body; body = body->m_next)
            AddToBounds(body);
    }
    if (!m_gridDirty)
        return;
    // Only x and y count: the cells are columns without limit in height.
    float extent = std::max(m_boundsMaximum.x - m_boundsMinimum.x, m_boundsMaximum.y - m_boundsMinimum.y);
    // Empty bounds run from 0 to -1 and give -1; any positive extent will do when there is nothing
    // to file.
    if (extent < 0.0f)
        extent = 10.0f;
    float cellSize = m_largestRadius * kCellPerRadius;
    float total = cellSize * static_cast<float>(m_dimension);
    m_wrapped = false;
    if (total <= extent) {
        // The bodies spread wider than the table's cells of their size reach. Stretching the cells would put
        // ever more bodies in each as they spread: instead the cells keep their size and wrap round the table,
        // which grows with the bodies, so that a cell holds a few at any spread and a pass stays linear. A
        // cell's neighbours are found round the wrap as well; bodies of far places sharing a cell are told
        // apart by their distance.
        int dimension = std::max(m_dimension, kLeastWrappedDimension);
        // Doubling keeps the dimension a power of two. From 64, 10000 bodies lead to 128, as 64 *
        // 64 is 4096 and 128 * 128 is 16384.
        while (dimension < (1 << kMaxGridPower) &&
               static_cast<int64_t>(dimension) * dimension < static_cast<int64_t>(m_bodyCount))
            dimension *= 2;
        if (dimension == m_dimension || ResizeCells(dimension)) {
            m_wrapped = true;
            total = cellSize * static_cast<float>(m_dimension);
        } else {
            // Without memory for a larger table the old one stays and its cells are stretched over
            // the extent. They are no narrower than before, since total was at most extent, so
            // neighbours are still found.
            cellSize = extent / static_cast<float>(m_dimension);
            total = extent;
        }
    }
    m_cellScale = 1.0f / cellSize;
    // The origin is added to a coordinate and puts the middle of the bounds in the middle of the
    // table. For bounds 0 to 20 and a total of 35.2 it is 7.6, and the middle, 10, lands on 17.6.
    m_originX = -((m_boundsMinimum.x + m_boundsMaximum.x) - total) / 2.0f;
    m_originY = -((m_boundsMinimum.y + m_boundsMaximum.y) - total) / 2.0f;
    for (FastPhysicsObject* body = m_head; body; body = body->m_next)
        File(body);
    m_gridDirty = false;
}

bool FastPhysics::ResizeCells(int dimension)
{
    // Allocated before anything is changed, so a failure leaves the old grid fully usable.
    std::unique_ptr<Cell[]> cells(new (std::nothrow)
                                      Cell[static_cast<size_t>(dimension) * static_cast<size_t>(dimension)]);
    if (!cells)
        return false;
    // Every body is filed again by the caller.
    for (FastPhysicsObject* body = m_head; body; body = body->m_next) {
        // The old indices and links belong to the table about to be freed; left in place, the next
        // File would unlink the bodies from cells of the new one.
        body->m_cell = -1;
        body->m_cellNext = body->m_cellPrevious = nullptr;
    }
    m_activeHead = nullptr;
    m_cells = std::move(cells);
    m_dimension = dimension;
    return true;
}

// Zones.

void FastPhysics::Enclose(FastPhysicsObject& body, BodyBox& box)
{
    // A body exactly at the origin is left out as well as disabled and released ones. If no body
    // counts, box.any stays false and the zone keeps its region and centre.
    if (!body.IsEnabled() || body.IsReleased() || IsZero(body.m_simulated))
        return;
    const Vector3d r{body.m_radius, body.m_radius, body.m_radius};
    const Vector3d a = body.m_simulated - r;
    const Vector3d b = body.m_simulated + r;
    if (!box.any) {
        box.low = a;
        box.high = b;
        box.any = true;
        return;
    }
    box.low.Set(std::min(box.low.x, a.x), std::min(box.low.y, a.y), std::min(box.low.z, a.z));
    box.high.Set(std::max(box.high.x, b.x), std::max(box.high.y, b.y), std::max(box.high.z, b.z));
}

void FastPhysics::UpdateWorldZone(bool forced)
{
    if (!m_zone)
        return;
    BodyBox box;
    for (FastPhysicsObject* body = m_head; body; body = body->m_next)
        Enclose(*body, box);
    UpdateWorldZone(box, forced);
}

void FastPhysics::UpdateWorldZone(const BodyBox& box, bool forced)
{
    if (!m_zone || !box.any)
        return;
    m_boundsValid = true;
    // The centre is renewed even when the region below is kept, since Collide gathers around it.
    m_boundsCentre = (box.low + box.high).Scaled(0.5f);
    Vector3d half =
        Clamp((box.high - box.low).Scaled(0.5f) + Vector3d{0.5f, 0.5f, 0.5f}, m_zoneMinimum, m_zoneMaximum);
    const Vector3d& current = m_zoneHalfExtent;
    // A region is kept while the size needed lies between 64% and 100% of the one held, as each
    // new region forces a gather. A need of 4 is held as 5 and stays so from 3.2 up to 5, which
    // leaves room both ways.
    const auto within = [](float value, float now) { return kZoneHysteresis * now <= value && value <= now; };
    if (!forced && within(half.x, current.x) && within(half.y, current.y) && within(half.z, current.z))
        return;
    half = Clamp(half.Scaled(kZoneGrowth), m_zoneMinimum, m_zoneMaximum);
    m_zoneHalfExtent = half;
    // The extra unit matches the re-acquire radius and tolerance of 1: the centre may drift that
    // far before the zone gathers again, and the box still covers the bodies.
    const Vector3d margin = half + Vector3d{1.0f, 1.0f, 1.0f};
    m_zone->SetAcquireRegion(margin.Scaled(-1.0f), margin, 1.0f, 1.0f);
}

void FastPhysics::UpdateBodyZone(FastPhysicsObject* body, const Vector3d& motion, bool forced)
{
    if (!body->m_zone)
        return;
    // The box spans the coming move as well as the body, in both directions. With radius 0.5 and a
    // move of 3 along x the half extents are 3.1, 0.6 and 0.6, before the limits.
    const float r = std::max(body->m_radius, 0.5f);
    const Vector3d half =
        Clamp(Vector3d{std::max(std::fabs(motion.x), r) + 0.1f, std::max(std::fabs(motion.y), r) + 0.1f,
                       std::max(std::fabs(motion.z), r) + 0.1f},
              m_zoneMinimum, m_zoneMaximum);
    const Vector3d& current = body->m_zoneHalfExtent;
    // A new region makes the next Acquire gather, so an unchanged size is skipped; there is no
    // slack here as there is for the world zone.
    if (!forced && half.x == current.x && half.y == current.y && half.z == current.z)
        return;
    body->m_zoneHalfExtent = half;
    const Vector3d margin = half + Vector3d{0.5f, 0.5f, 0.5f};
    body->m_zone->SetAcquireRegion(margin.Scaled(-1.0f), margin, 0.5f, 0.5f);
}

FastPhysics::ZoneGeometry FastPhysics::GeometryFor(FastPhysicsObject* body, bool acquire)
{
    ZoneGeometry geometry;
    // The world zone has been acquired by Collide already and serves every body as it is. Only a
    // body's own zone is acquired here, and the returned pointers last until that zone gathers
    // again.
    CollisionZone* zone = m_zone;
    if (!zone) {
        zone = body->m_zone;
        if (!zone)
            return geometry;
        if (acquire && body->IsEnabled())
            zone->Acquire(body->m_simulated);
    }
    geometry.triangles = zone->GetWorld(geometry.triangleCount);
    geometry.spheres = zone->GetSpheres(geometry.sphereCount);
    geometry.cylinders = zone->GetCylinders(geometry.cylinderCount);
    return geometry;
}

// Collision.

void FastPhysics::Collide(FastPhysicsObject* single, bool withPoints)
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    shared.count = 0;
    if (single && (single->IsReleased() || !single->IsEnabled() || single->m_cell < 0))
        return;
    // The whole-world pass reads every body once, for the world zone's box and the broad phase together.
    BodyBox box;
    // The cells' ranges in the sorted array are made here, so this must come before CollideFiled.
    // The box is gathered only when a world zone will use it.
    if (!single)
        GatherFiled(m_zone ? &box : nullptr);
    if (m_zone) {
        if (single)
            UpdateWorldZone(false);
        else
            UpdateWorldZone(box, false);
        m_zone->Acquire(m_boundsCentre);
    }
    // Body contacts fill the pool from the front, world contacts from the back. When the two meet
    // the pool is full and further contacts are left out.
    int32_t front = 0;
    int32_t back = FastPhysicsShared::kPoolSize;
    if (single) {
        if (single->CollidesWithBodies())
            CollideBodies(single, front, back, withPoints);
        if (single->CollidesWithWorld())
            CollideWorld(single, GeometryFor(single, true), front, back, withPoints);
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(m_filed.size()); ++i) {
            const Filed& a = m_filed[static_cast<size_t>(i)];
            if (!a.running)
                continue;
            if (a.touchable)
                CollideFiled(i, front, back, withPoints);
            if (a.meetsWorld)
                CollideWorld(a.body, GeometryFor(a.body, true), front, back, withPoints);
        }
    }
    // While the world contacts still lie together at the back, which is the range it scans.
    DropRedundantEdges(back);
    // Closes the gap between the two ends and skips dropped edges. In a pool of 10 with front 3,
    // back 7 and one edge dropped, the count is 5. The target never passes the entry being read,
    // as front is at most back.
    int32_t count = front;
    for (int32_t i = back; i < FastPhysicsShared::kPoolSize; ++i)
        if (shared.list[i]->active)
            shared.list[count++] = shared.list[i];
    shared.count = count;
}

// Calls visit for the cell and those around it, up to nine, and stops with false as soon as visit
// returns false, which the callers use when the pool is full.
template <class Visit> bool FastPhysics::ForNeighbourCells(int32_t cell, Visit visit) const
{
    const int32_t cx = cell % m_dimension;
    const int32_t cy = cell / m_dimension;
    if (m_wrapped) {
        // The table must be more than two cells wide here, or the steps -1 and +1 would meet in
        // one cell and give its pairs twice; RebuildGrid wraps only tables of at least
        // kLeastWrappedDimension.
        const int32_t mask = m_dimension - 1;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (!visit(((cy + dy) & mask) * m_dimension + ((cx + dx) & mask)))
                    return false;
        return true;
    }
    for (int32_t y = std::max(cy - 1, 0); y <= std::min(cy + 1, m_dimension - 1); ++y)
        for (int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, m_dimension - 1); ++x)
            if (!visit(y * m_dimension + x))
                return false;
    return true;
}

void FastPhysics::GatherFiled(BodyBox* box)
{
    // The filed bodies in the order of their cells (row by row), each cell's in the order of the bodies: a
    // cell and the cells around it then lie close together in the array, however the bodies were made. A
    // stable two-digit radix sort on the cell index, which is below 2^(2 * kMaxGridPower).
    m_filedScratch.clear();
    for (FastPhysicsObject* body = m_head; body; body = body->m_next) {
        if (box)
            Enclose(*body, *box);
        if (body->m_cell < 0)
            continue;
        // Position and radius are copied, so the pair tests read one array instead of following a
        // pointer to each body.
        Filed& entry = m_filedScratch.emplace_back();
        entry.position = body->m_simulated;
        entry.radius = body->m_radius;
        entry.body = body;
        entry.cell = body->m_cell;
        entry.running = !body->IsReleased() && body->IsEnabled();
        entry.touchable = !body->IsReleased() && body->CollidesWithBodies();
        entry.meetsWorld = body->CollidesWithWorld();
    }
    constexpr int kDigitBits = kMaxGridPower;
    constexpr int32_t kDigits = 1 << kDigitBits;
    m_filed.resize(m_filedScratch.size());
    // The low digit is sorted first and the high one second; the second pass keeps the order of
    // the first within equal digits. With 8-bit digits, cell 515 is sorted by 3 and then by 2.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<Filed>& from = pass == 0 ? m_filedScratch : m_filed;
        std::vector<Filed>& to = pass == 0 ? m_filed : m_filedScratch;
        const int shift = pass * kDigitBits;
        // Counts go one place up, so that after summing each digit finds its first slot. Counts of
        // 2, 0 and 3 become starts of 0, 2 and 2, with 5 as the end.
        int32_t starts[kDigits + 1] = {};
        for (const Filed& entry : from)
            ++starts[((entry.cell >> shift) & (kDigits - 1)) + 1];
        for (int32_t digit = 1; digit <= kDigits; ++digit)
            starts[digit] += starts[digit - 1];
        for (const Filed& entry : from)
            to[static_cast<size_t>(starts[(entry.cell >> shift) & (kDigits - 1)]++)] = entry;
    }
    // The second pass wrote into the scratch array, so the sorted result is there until the swap.
    m_filed.swap(m_filedScratch);
    // Each run of entries with the same cell becomes that cell's first index and count.
    for (int32_t i = 0; i < static_cast<int32_t>(m_filed.size());) {
        Cell& cell = m_cells[static_cast<size_t>(m_filed[static_cast<size_t>(i)].cell)];
        cell.first = i;
        while (i < static_cast<int32_t>(m_filed.size()) &&
               &m_cells[static_cast<size_t>(m_filed[static_cast<size_t>(i)].cell)] == &cell)
            ++i;
        cell.count = i - cell.first;
    }
}

bool FastPhysics::AddBodyContact(FastPhysicsObject* a, FastPhysicsObject* b, const Vector3d& d,
                                 bool wholeWorld, bool withPoints, int32_t& front, int32_t back)
{
    if (front >= back)
        return false;
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    FastPhysicsContact& c = shared.pool[front];
    c = FastPhysicsContact{};
    c.active = true;
    // Points from b to a. Resolve takes a negative speed of a relative to b along it as
    // approaching.
    c.separation = d;
    c.restitution = (a->m_restitution + b->m_restitution) * 0.5f;
    c.friction = std::min(a->m_friction, b->m_friction);
    // Lets Resolve form the common velocity of the pair. The 0 of a single-body query makes that
    // velocity zero, so the body answers as if the other were fixed and at rest.
    c.inverseMassSum = wholeWorld ? 1.0f / (a->m_mass + b->m_mass) : 0.0f;
    c.bodyA = a;
    c.bodyB = b;
    if (withPoints) {
        const float length = d.Length();
        // On b's surface towards a: with b's radius 1 and the centres 1.5 apart, the point is 1
        // from b's centre. When a's centre is within b, that centre is used instead.
        c.point = length > b->m_radius ? b->m_simulated + d.Scaled(b->m_radius / length) : a->m_simulated;
    }
    shared.list[front++] = &c;
    return true;
}

void FastPhysics::CollideBodies(FastPhysicsObject* a, int32_t& front, int32_t back, bool withPoints)
{
    ForNeighbourCells(a->m_cell, [&](int32_t cell) {
        // Reads the cells' linked lists, because the sorted array belongs to the whole-world pass
        // and is not made for a single body.
        for (FastPhysicsObject* b = m_cells[static_cast<size_t>(cell)].head; b; b = b->m_cellNext) {
            if (b == a || b->IsReleased() || !b->CollidesWithBodies())
                continue;
            const Vector3d d = a->m_simulated - b->m_simulated;
            const float reach = a->m_radius + b->m_radius;
            if (Dot(d, d) <= reach * reach && !AddBodyContact(a, b, d, false, withPoints, front, back))
                return false;
        }
        return true;
    });
}

void FastPhysics::CollideFiled(int32_t index, int32_t& front, int32_t back, bool withPoints)
{
    const Filed& a = m_filed[static_cast<size_t>(index)];
    // Each pair once: from the body of the lower address.
    ForNeighbourCells(a.cell, [&](int32_t at) {
        const Cell& cell = m_cells[static_cast<size_t>(at)];
        // An empty cell keeps the first index and count of an earlier pass, so they may be read
        // only when it has a head.
        if (!cell.head)
            return true;
        const Filed* b = m_filed.data() + cell.first;
        for (const Filed* end = b + cell.count; b != end; ++b) {
            if (!b->touchable || !(a.body < b->body))
                continue;
            const Vector3d d = a.position - b->position;
            const float reach = a.radius + b->radius;
            if (Dot(d, d) <= reach * reach &&
                !AddBodyContact(a.body, b->body, d, true, withPoints, front, back))
                return false;
        }
        return true;
    });
}

void FastPhysics::CollideWorld(FastPhysicsObject* a, const ZoneGeometry& geometry, int32_t front,
                               int32_t& back, bool withPoints)
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    const Vector3d& p = a->m_simulated;
    const float r = a->m_radius;
    const auto add = [&]() -> FastPhysicsContact* {
        // Null when the pool is full; the callers then give up the remaining geometry of this
        // body.
        if (back <= front)
            return nullptr;
        // World contacts use the pool from the back, as they do the list.
        FastPhysicsContact& c = shared.pool[--back];
        c = FastPhysicsContact{};
        c.active = true;
        c.restitution = a->m_restitution;
        c.friction = a->m_friction;
        c.bodyA = a;
        shared.list[back] = &c;
        return &c;
    };
    // Walked from last to first while the list fills downwards, so the triangles stand in it in
    // the zone's order.
    for (int32_t i = geometry.triangleCount - 1; i >= 0; --i) {
        const CollisionTri& triangle = geometry.triangles[i];
        Vector3d closest;
        const bool inside = ClosestPointOnTriangle(p, *triangle.vertices[0], *triangle.vertices[1],
                                                   *triangle.vertices[2], closest);
        const Vector3d d = p - closest;
        // Triangles act from their front alone: a centre behind the plane or exactly on it makes
        // no contact.
        if (Dot(d, d) > r * r || !(Dot(d, *triangle.normal) > 0.0f))
            continue;
        FastPhysicsContact* c = add();
        if (!c)
            return;
        // Set for triangles only, which keeps spheres and cylinders out of the face and edge
        // comparison.
        c->worldContact = true;
        c->edgeContact = !inside;
        c->point = closest;
        c->separation = d;
    }
    if (!a->CollidesWithPrimitives())
        return;
    for (int32_t i = geometry.sphereCount - 1; i >= 0; --i) {
        const ZoneSphere& sphere = geometry.spheres[i];
        const Vector3d d = p - sphere.centre;
        const float reach = r + sphere.radius;
        if (Dot(d, d) > reach * reach)
            continue;
        FastPhysicsContact* c = add();
        if (!c)
            return;
        c->separation = d;
        if (withPoints) {
            const float length = d.Length();
            c->point = length > sphere.radius ? sphere.centre + d.Scaled(sphere.radius / length) : p;
        }
    }
    for (int32_t i = geometry.cylinderCount - 1; i >= 0; --i) {
        const ZoneCylinder& cylinder = geometry.cylinders[i];
        Vector3d axisPoint = cylinder.base;
        // The nearest point of the axis, held between its ends, which makes the ends round. With
        // base z 0, height 2, cylinder radius 1 and a body of 0.5 above the top at 3.2, the
        // distance is 1.2, less than 1.5, so they touch. A height of 0 would divide by zero and
        // uses the base.
        if (cylinder.height != 0.0f) {
            const float t = std::clamp((p.z - cylinder.base.z) / cylinder.height, 0.0f, 1.0f);
            axisPoint.z += cylinder.height * t;
        }
        const Vector3d d = p - axisPoint;
        const float reach = r + cylinder.radius;
        if (!(Dot(d, d) < reach * reach))
            continue;
        FastPhysicsContact* c = add();
        if (!c)
            return;
        c->separation = d;
        if (withPoints) {
            const float length = d.Length();
            c->point = length > cylinder.radius ? axisPoint + d.Scaled(cylinder.radius / length) : p;
        }
    }
}

void FastPhysics::DropRedundantEdges(int32_t back)
{
    // Only bodies touching the world have face and edge lists: theirs are made afresh and compared.
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    // A loop of its own, since a body may have several contacts: clearing while linking would lose
    // those linked before.
    for (int32_t i = back; i < FastPhysicsShared::kPoolSize; ++i)
        if (FastPhysicsContact* c = shared.list[i]; c->worldContact)
            c->bodyA->m_faceContacts = c->bodyA->m_edgeContacts = nullptr;
    for (int32_t i = back; i < FastPhysicsShared::kPoolSize; ++i) {
        FastPhysicsContact* c = shared.list[i];
        if (!c->worldContact)
            continue;
        FastPhysicsContact*& head = c->edgeContact ? c->bodyA->m_edgeContacts : c->bodyA->m_faceContacts;
        c->next = head;
        head = c;
    }
    const auto sum = [](const Vector3d& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); };
    for (int32_t i = back; i < FastPhysicsShared::kPoolSize; ++i) {
        FastPhysicsObject* body = shared.list[i]->bodyA;
        // Each body once: at the head of its face list.
        if (body->m_faceContacts != shared.list[i])
            continue;
        for (FastPhysicsContact* f = body->m_faceContacts; f; f = f->next)
            for (FastPhysicsContact* e = body->m_edgeContacts; e; e = e->next) {
                if (!e->active)
                    continue;
                // An edge point lying in the plane of a face the body already touches adds
                // nothing, and its slanted separation would make a body catch on the seams of a
                // flat floor. With the face at the origin and separation (0, 0, 1), an edge at
                // (0.5, 0, 0) gives 0 and is dropped; one at (0.5, 0, 0.5) gives 0.5 and stays.
                const Vector3d d = e->point - f->point;
                const float k = sum(d) * sum(f->separation);
                // Points that all but coincide give k near zero; they count as coplanar instead of
                // being divided by it.
                const float s = k < kCoplanar ? 0.0f : Dot(d, f->separation) / k;
                if (-kCoplanar < s && s < kCoplanar)
                    e->active = false;
            }
    }
}

void FastPhysics::Resolve(bool oneSided)
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    bool last = false;
    // One contact's answer can push a body into another, so the list is gone over until nothing
    // approaches any more or m_iterations is reached. At least one pass runs.
    for (int32_t pass = 1; !last; ++pass) {
        last = pass >= m_iterations;
        bool changed = false;
        for (int32_t i = 0; i < shared.count; ++i) {
            const FastPhysicsContact& c = *shared.list[i];
            FastPhysicsObject* a = c.bodyA;
            FastPhysicsObject* b = c.bodyB;
            // A copy, so that b answers to the velocities from before a was changed.
            const Vector3d vb = b ? b->m_velocity : Vector3d{};
            if (!(Dot(a->m_velocity - vb, c.separation) < 0.0f))
                continue;
            const Vector3d momentum =
                a->m_velocity.Scaled(a->m_mass) + (b ? vb.Scaled(b->m_mass) : Vector3d{});
            // The common velocity of the pair: mass 1 at speed 4 meeting mass 3 at rest gives 4 /
            // 4 = 1. With full restitution they part at -2 and 2, and the momentum is still 4.
            const Vector3d target = momentum.Scaled(c.inverseMassSum);
            // In the first pass only, or the same step's friction would be taken again with each
            // pass.
            const float friction = pass == 1 ? c.friction : 0.0f;
            a->m_velocity =
                Respond(a->m_velocity, target, c.separation, c.restitution, friction, a->m_stepIncrement);
            // One-sided is for predictions, where the other bodies must keep their real
            // velocities.
            if (b && !oneSided)
                b->m_velocity =
                    Respond(vb, target, c.separation, c.restitution, friction, b->m_stepIncrement);
            changed = true;
        }
        if (!changed)
            last = true;
    }
}

void FastPhysics::MoveBody(FastPhysicsObject* body, float h)
{
    Vector3d m = body->m_velocity.Scaled(h);
    // Before the geometry is fetched, so that a body's own zone reaches as far as the move.
    UpdateBodyZone(body, m, false);
    const float r = body->m_radius;
    // Only a move longer than half the radius is swept against the triangles; shorter ones are
    // left to the next contact pass.
    if (Dot(m, m) > 0.25f * r * r && body->CollidesWithWorld()) {
        const ZoneGeometry geometry = GeometryFor(body, true);
        bool hit = false;
        float nearest = 0.0f;
        const Vector3d* wallNormal = nullptr;
        for (int32_t i = 0; i < geometry.triangleCount; ++i) {
            const CollisionTri& triangle = geometry.triangles[i];
            // Triangles facing along the move are passed through, as in the contact pass.
            if (!(Dot(*triangle.normal, m) < 0.0f))
                continue;
            float t;
            Vector3d point;
            if (!IntersectSegmentTriangle(body->m_simulated, m, *triangle.vertices[0], *triangle.vertices[1],
                                          *triangle.vertices[2], false, t, point) ||
                !(t >= 0.0f))
                continue;
            if (!hit || t < nearest) {
                hit = true;
                nearest = t;
                wallNormal = triangle.normal;
            }
        }
        if (hit) {
            const float length = m.Length();
            const float travel = length * nearest;
            // The centre stops half a radius before the wall. With radius 1, a move of 4 and a hit
            // at 0.5, the travel is 2 and the move is cut to 1.5.
            const float stop = 0.5f * r;
            if (travel <= stop) {
                // Already too near to move. The new velocity points off the wall and takes away in
                // advance the increment the next sub-step will add, so that at the same step
                // length the body would move one radius along the normal.
                body->m_velocity = wallNormal->Scaled(r / h) - (m_gravity + body->m_acceleration).Scaled(h);
                m = Vector3d{};
            } else if (travel - stop < length) {
                m = m.Scaled((travel - stop) / length);
            }
        }
    }
    // Dropping tiny moves keeps a resting body at exactly the same position, which the rest
    // counter below tests for.
    if (Dot(m, m) > kLeastMove * kLeastMove) {
        body->m_simulated = body->m_simulated + m;
        File(body);
        AddToBounds(body);
    }
    const Vector3d& p = body->m_simulated;
    const Vector3d& saved = body->m_saved;
    // Counts moves in a row that ended where the last one did, up to 3; any change of position
    // starts it again.
    if (p.x != saved.x || p.y != saved.y || p.z != saved.z)
        body->m_restCounter = 0;
    else if (body->m_restCounter < 3)
        ++body->m_restCounter;
    body->m_saved = p;
}

void FastPhysics::Notify()
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    const int32_t count = shared.count;
    AddReference();
    // Listeners may release any body in the list, so each contact holds its bodies until its end
    // call below. A body in three contacts is held three times.
    for (int32_t i = 0; i < count; ++i) {
        shared.list[i]->bodyA->AddReference();
        if (shared.list[i]->bodyB)
            shared.list[i]->bodyB->AddReference();
    }
    const auto begin = [](FastPhysicsObject* body, FastPhysicsObject* other, const Vector3d& separation) {
        if (body->IsReleased())
            return;
        // The counter is 0 only before a body's first contact of this sub-step, so the begin call
        // comes once, ahead of the contacts themselves.
        if (body->m_contactCounter == 0 && body->m_listener)
            body->m_listener->OnContactsBegin(body);
        if (body->m_contactCounter < 255)
            ++body->m_contactCounter;
        if (body->m_listener)
            body->m_listener->OnContact(body, other, separation);
    };
    for (int32_t i = 0; i < count; ++i) {
        const FastPhysicsContact& c = *shared.list[i];
        begin(c.bodyA, c.bodyB, c.separation);
        // Turned round, so that each listener gets the separation pointing from the other body to
        // its own.
        if (c.bodyB)
            begin(c.bodyB, c.bodyA, c.separation.Scaled(-1.0f));
    }
    const auto end = [](FastPhysicsObject* body) {
        // Zeroing the counter makes the end call come once per body, at its first contact in the
        // list. The vector passed is the contacts' total change of momentum.
        if (!body->IsReleased() && body->m_contactCounter != 0 && body->m_listener)
            body->m_listener->OnContactsEnd(body, body->m_contactCounter,
                                            body->m_velocityChange.Scaled(body->m_mass));
        body->m_contactCounter = 0;
        body->DropReference();
    };
    for (int32_t i = 0; i < count; ++i) {
        FastPhysicsObject* b = shared.list[i]->bodyB;
        end(shared.list[i]->bodyA);
        if (b)
            end(b);
    }
    DropReference(); // the sub-step still holds the world
}

// Queries of single bodies.

const FastPhysicsContactList* FastPhysics::GetContacts(FastPhysicsObject* body)
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    // Refused while a step or prediction is running, since the query would overwrite its contacts.
    if (shared.running)
        return nullptr;
    Collide(body, true);
    const int32_t count = std::min(shared.count, FastPhysicsShared::kMaxListedContacts);
    for (int32_t i = 0; i < count; ++i) {
        const FastPhysicsContact& c = *shared.list[i];
        shared.listed[i] = {c.separation, c.point, c.bodyB};
    }
    shared.count = 0;
    shared.listedContacts.count = count;
    // The returned list is shared: the next query overwrites it, so the caller copies what it
    // wants to keep. Contacts beyond kMaxListedContacts are left out.
    return &shared.listedContacts;
}

int32_t FastPhysics::Predict(FastPhysicsObject* source, float totalTime, float step, bool collideWithBodies,
                             FastPhysicsPredictionObserver* observer, Vector3d& position, Vector3d& velocity)
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    if (m_released || shared.running)
        return 0;
    // Made at the first prediction and kept in the body list, disabled between predictions, so the
    // world's own steps pass it over.
    if (!m_probe) {
        m_probe = CreateObject();
        if (!m_probe)
            return 0;
    }
    ++shared.running;
    AddReference();
    source->AddReference();
    FastPhysicsObject* probe = m_probe;
    probe->Enable();
    probe->SetAcceleration(source->m_acceleration);
    probe->SetFriction(source->m_friction);
    probe->SetVelocityKick(source->m_kick);
    probe->SetMass(source->m_mass);
    probe->SetPosition(source->m_simulated);
    probe->SetRestitution(source->m_restitution);
    probe->SetRadius(source->m_radius);
    probe->SetVelocity(source->m_velocity);
    probe->SetCollidesWithBodies(collideWithBodies);
    probe->SetCollidesWithWorld(source->CollidesWithWorld());
    probe->SetCollidesWithPrimitives(source->CollidesWithPrimitives());
    probe->SetZoneOption20(source->GetZoneOption20());
    probe->SetZoneOption40(source->GetZoneOption40());
    probe->SetZoneOption80(source->GetZoneOption80());
    probe->AddReference();
    probe->Enable();
    // The probe starts in the same place as its source and would collide with it at once; the
    // source is therefore switched off for the run, and its old state is put back at the end.
    const bool sourceEnabled = source->IsEnabled();
    source->Disable();

    // If no step length is given and no sub-step has been recorded, this may be 0; the loop then
    // does not run and the starting state is returned.
    const float length = step > 0.0f ? step : m_averageStep;
    int32_t verdict = FastPhysicsPredictionObserver::kContinue;
    if (observer)
        observer->OnBegin(probe);
    float remaining = totalTime;
    while (remaining > 0.0f && length > 0.0f) {
        // The last step takes what is left: a total of 1 in steps of 0.4 runs 0.4, 0.4 and 0.2.
        const float h = std::min(remaining, length);
        remaining -= h;
        verdict = ProbeStep(probe, h, observer);
        if (verdict != FastPhysicsPredictionObserver::kContinue)
            break;
    }
    if (observer)
        observer->OnEnd(probe, verdict);
    // A run through the whole time reports 1. The observer has been told kContinue in that case,
    // as this comes after OnEnd.
    if (verdict == FastPhysicsPredictionObserver::kContinue)
        verdict = 1;
    position = probe->m_simulated;
    velocity = probe->m_velocity;

    source->SetEnabled(sourceEnabled);
    probe->Disable();
    probe->DropReference();
    source->DropReference();
    --shared.running;
    DropReference();
    return verdict;
}

int32_t FastPhysics::ProbeStep(FastPhysicsObject* probe, float h, FastPhysicsPredictionObserver* observer)
{
    FastPhysicsShared& shared = FastPhysicsShared::Get();
    // Asked before anything moves, so an observer that stops here leaves the probe as the previous
    // step ended.
    int32_t verdict = observer ? observer->OnStep(probe, h) : FastPhysicsPredictionObserver::kContinue;
    if (verdict != FastPhysicsPredictionObserver::kContinue)
        return verdict;
    Collide(probe, false);
    // The observer may have disabled the probe; its velocity and position then stay as they are.
    if (probe->IsEnabled()) {
        probe->m_stepIncrement = (probe->m_acceleration + m_gravity).Scaled(h) + probe->m_kick;
        probe->AddVelocity(probe->m_stepIncrement);
        probe->m_kick = Vector3d{};
        probe->m_velocityBeforeContacts = probe->m_velocity;
    }
    Resolve(true);
    probe->m_velocityChange =
        probe->IsEnabled() ? probe->m_velocity - probe->m_velocityBeforeContacts : Vector3d{};
    if (probe->IsEnabled())
        MoveBody(probe, h);
    probe->m_displayed = probe->m_simulated;
    if (shared.count > 0 && observer) {
        // The lowest verdict wins, and a later callback cannot raise it again. The remaining
        // callbacks still run after one has asked to stop, so begin and end stay paired.
        verdict = std::min(verdict, observer->OnContactsBegin(probe));
        for (int32_t i = 0; i < shared.count; ++i)
            verdict = std::min(verdict,
                               observer->OnContact(probe, shared.list[i]->bodyB, shared.list[i]->separation));
        verdict = std::min(verdict, observer->OnContactsEnd(probe, shared.count,
                                                            probe->m_velocityChange.Scaled(probe->m_mass)));
    }
    // The probe's contacts are used up here, as Notify does not run for predictions.
    shared.count = 0;
    return verdict;
}
