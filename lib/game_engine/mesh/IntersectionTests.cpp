// Closest points, segment crossings and moving-sphere contacts.
#include "game_engine/mesh/IntersectionTests.h"

#include <cmath>

// Works out where points, segments and moving spheres meet lines, planes and triangles, keeping no
// state between calls. The triangle functions build on the line and plane ones: scores from line
// projections decide whether a point belongs to an edge or to the interior, and a plane hit is
// accepted by the same scores. The sweeps all end in one quadratic, two moving spheres being first
// reduced to one sphere against a point. A failed crossing or first-contact sweep leaves the
// caller's time and point unwritten, so test the result before reading them.
void ClosestPointOnLine(const Vector3d& p, const Vector3d& a, const Vector3d& b, Vector3d& out)
{
    const Vector3d d = b - a;
    const float dd = Dot(d, d);
    if (dd == 0.0f) {
        out = a;
        return;
    }
    out = a + d.Scaled(Dot(p - a, d) / dd);
}

bool ClosestPointOnSegment(const Vector3d& p, const Vector3d& a, const Vector3d& b, Vector3d& out)
{
    const Vector3d d = b - a;
    const float dd = Dot(d, d);
    if (dd == 0.0f) {
        out = a;
        return false;
    }
    const float t = Dot(p - a, d) / dd;
    if (t <= 0.0f) {
        out = a;
        return false;
    }
    if (t >= 1.0f) {
        out = b;
        return false;
    }
    out = a + d.Scaled(t);
    return true;
}

void ProjectPointOnPlane(const Vector3d& p, const Vector3d& a, const Vector3d& n, Vector3d& out)
{
    const float nn = Dot(n, n);
    if (nn == 0.0f) {
        out = a;
        return;
    }
    // Dividing by n's squared length lets callers pass a raw cross product: with n = (0, 0, 2) and
    // p 3 above the plane, 6 / 4 times n takes off exactly 3.
    out = p - n.Scaled(Dot(p - a, n) / nn);
}

void ProjectPointOnTrianglePlane(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                                 Vector3d& out)
{
    ProjectPointOnPlane(p, a, Cross(b - a, c - a), out);
}

namespace {

// The scores of p against the three edges: at or below the tolerance p lies beyond (or on) the edge
// opposite that corner. Each score measures p along the altitude from the edge to the corner.
void EdgeScores(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c, float scores[3])
{
    Vector3d fa, fb, fc;
    ClosestPointOnLine(a, b, c, fa);
    ClosestPointOnLine(b, a, c, fb);
    ClosestPointOnLine(c, a, b, fc);
    // A score is the signed distance from the edge times the altitude's length, so at an altitude
    // of 10 the tolerance of 0.001 stands for a distance of 0.0001.
    scores[0] = Dot(p - fa, a - fa);
    scores[1] = Dot(p - fb, b - fb);
    scores[2] = Dot(p - fc, c - fc);
}

} // namespace

bool ClosestPointOnTriangle(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                            Vector3d& out)
{
    float scores[3];
    EdgeScores(p, a, b, c, scores);
    const Vector3d* edges[3][2] = {{&b, &c}, {&a, &c}, {&a, &b}};
    bool found = false;
    float best = 0.0f;
    for (int edge = 0; edge < 3; ++edge) {
        // A point past a corner can be beyond two edges, so the nearest candidate wins. Points
        // within the tolerance inside an edge also go to that edge.
        if (scores[edge] > TriangleEdgeTolerance)
            continue;
        Vector3d candidate;
        ClosestPointOnSegment(p, *edges[edge][0], *edges[edge][1], candidate);
        const float distance = candidate.DistanceSquared(p);
        if (!found || distance < best) {
            found = true;
            best = distance;
            out = candidate;
        }
    }
    if (found)
        return false;
    ProjectPointOnPlane(p, a, Cross(b - a, c - a), out);
    return true;
}

bool IntersectSegmentPlane(const Vector3d& s, const Vector3d& e, const Vector3d& a, const Vector3d& n,
                           bool limit, float& t, Vector3d& point)
{
    // Zero when e runs parallel to the plane, or when e or n is zero: no hit then, even if s lies
    // in the plane.
    const float ne = Dot(n, e);
    if (ne == 0.0f)
        return false;
    // The sign of ne cancels, so either side is hit: from 5 above with e 10 straight down, -5 /
    // -10 gives t = 0.5. A start on the plane hits at 0.
    const float hit = Dot(n, a - s) / ne;
    if (hit < 0.0f || (limit && hit > 1.0f))
        return false;
    t = hit;
    point = s + e.Scaled(hit);
    return true;
}

bool IntersectSegmentTrianglePlane(const Vector3d& s, const Vector3d& e, const Vector3d& a, const Vector3d& b,
                                   const Vector3d& c, bool limit, float& t, Vector3d& point)
{
    return IntersectSegmentPlane(s, e, a, Cross(b - a, c - a), limit, t, point);
}

bool IntersectSegmentTriangle(const Vector3d& s, const Vector3d& e, const Vector3d& a, const Vector3d& b,
                              const Vector3d& c, bool limit, float& t, Vector3d& point)
{
    float hitT;
    Vector3d hit;
    if (!IntersectSegmentPlane(s, e, a, Cross(b - a, c - a), limit, hitT, hit))
        return false;
    float scores[3];
    EdgeScores(hit, a, b, c, scores);
    // Here the tolerance widens the triangle, while ClosestPointOnTriangle uses it to narrow the
    // interior.
    for (float score : scores)
        if (score < -TriangleEdgeTolerance)
            return false;
    t = hitT;
    point = hit;
    return true;
}

int SweepSphereRoots(const Vector3d& c, const Vector3d& e, const Vector3d& q, float r, bool limit,
                     SweepRoot roots[2])
{
    roots[0] = SweepRoot{};
    roots[1] = SweepRoot{};
    const Vector3d d = c - q;
    const float t0 = Dot(d, e);
    const float dd = Dot(d, d);
    const float rr = r * r;
    if (t0 >= 0.0f || dd <= rr)
        return 0;
    const float A = Dot(e, e);
    // The time of closest approach, held within the sweep: if the centre is still farther than r
    // from q there, no contact is possible and the square root is skipped.
    float s = A != 0.0f ? -t0 / A : 0.0f;
    if (s < 0.0f)
        s = 0.0f;
    if (limit && s > 1.0f)
        s = 1.0f;
    if ((c + e.Scaled(s)).DistanceSquared(q) > rr)
        return 0;

    float times[2];
    int timeCount = 0;
    // From 10 away, with e 20 long straight at q and r = 2, this is 160000 - 153600 = 6400 with
    // root 80: contact at 320 / 800 = 0.4, exit at 480 / 800 = 0.6.
    const float D = 4.0f * t0 * t0 - 4.0f * A * (dd - rr);
    if (D > 0.0f) {
        const float root = std::sqrt(D);
        times[0] = (-2.0f * t0 - root) / (2.0f * A);
        times[1] = (-2.0f * t0 + root) / (2.0f * A);
        timeCount = 2;
    } else if (D == 0.0f) {
        times[0] = -t0 / A;
        timeCount = 1;
    }
    int valid = 0;
    for (int i = 0; i < timeCount; ++i) {
        if (times[i] < 0.0f || (limit && times[i] > 1.0f))
            continue;
        // An exit past the limit leaves roots[1] invalid, and only the entry is counted.
        roots[i] = {true, times[i], c + e.Scaled(times[i])};
        ++valid;
    }
    return valid;
}

namespace {

// The first valid contact of a sweep.
const SweepRoot* FirstContact(const SweepRoot roots[2])
{
    return roots[0].valid ? &roots[0] : roots[1].valid ? &roots[1] : nullptr;
}

} // namespace

bool SweepSpherePoint(const Vector3d& c, const Vector3d& e, const Vector3d& q, float r, bool limit, float& t,
                      Vector3d& centre)
{
    SweepRoot roots[2];
    SweepSphereRoots(c, e, q, r, limit, roots);
    const SweepRoot* first = FirstContact(roots);
    if (!first)
        return false;
    t = first->t;
    centre = first->point;
    return true;
}

bool SweepSpherePointContact(const Vector3d& c, const Vector3d& e, const Vector3d& q, float r, bool limit,
                             float& t, Vector3d& contact)
{
    Vector3d centre;
    if (!SweepSpherePoint(c, e, q, r, limit, t, centre))
        return false;
    contact = q;
    return true;
}

bool SweepSphereSphere(const Vector3d& centreA, const Vector3d& eA, float radiusA, const Vector3d& centreB,
                       const Vector3d& eB, float radiusB, bool limit, float& t, Vector3d& contact)
{
    // A moving against a standing B, the two radii joined into one.
    Vector3d relative;
    float hitT;
    // Only the time carries over from this frame, where B stands still; the real centres are
    // worked out from it below.
    if (!SweepSpherePoint(centreA, eA - eB, centreB, radiusA + radiusB, limit, hitT, relative))
        return false;
    const Vector3d pA = centreA + eA.Scaled(hitT);
    const Vector3d pB = centreB + eB.Scaled(hitT);
    t = hitT;
    // At first touch the centres are the sum of the radii apart: radii 1 and 3 put the contact a
    // quarter of the way from A to B.
    contact = pA + (pB - pA).Scaled(radiusA / (radiusA + radiusB));
    return true;
}
