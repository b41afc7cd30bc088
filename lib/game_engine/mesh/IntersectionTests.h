// Closest points, segment crossings and moving-sphere contacts over points, lines, planes and triangles.
#pragma once

#include "game_engine/core/Vector3d.h"

// How far a point may lie outside a triangle's edge and still count as on the triangle.
constexpr float TriangleEdgeTolerance = 0.001f;

// The point of the line through a and b nearest p; a when a and b coincide.
void ClosestPointOnLine(const Vector3d& p, const Vector3d& a, const Vector3d& b, Vector3d& out);
// The point of segment a-b nearest p; true only when it lies strictly between the ends.
bool ClosestPointOnSegment(const Vector3d& p, const Vector3d& a, const Vector3d& b, Vector3d& out);
// The foot of p on the plane through a with normal n (any length); a when n is zero.
void ProjectPointOnPlane(const Vector3d& p, const Vector3d& a, const Vector3d& n, Vector3d& out);
// The foot of p on the plane of triangle a, b, c; a for a degenerate triangle.
void ProjectPointOnTrianglePlane(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                                 Vector3d& out);
// The point of triangle a, b, c nearest p: true when it is inside the triangle, false when it is on an edge
// or a corner.
bool ClosestPointOnTriangle(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                            Vector3d& out);

// Segments start at s and run along e; t is the fraction of e at the hit. With limit, hits beyond s + e
// (t > 1) are refused; hits behind s always are.
bool IntersectSegmentPlane(const Vector3d& s, const Vector3d& e, const Vector3d& a, const Vector3d& n,
                           bool limit, float& t, Vector3d& point);
bool IntersectSegmentTrianglePlane(const Vector3d& s, const Vector3d& e, const Vector3d& a, const Vector3d& b,
                                   const Vector3d& c, bool limit, float& t, Vector3d& point);
// The plane hit, accepted only inside the triangle (within TriangleEdgeTolerance of its edges). Both
// windings hit.
bool IntersectSegmentTriangle(const Vector3d& s, const Vector3d& e, const Vector3d& a, const Vector3d& b,
                              const Vector3d& c, bool limit, float& t, Vector3d& point);

// One contact time of a sweep and the moving centre there.
struct SweepRoot {
    bool valid = false;
    float t = 0.0f;
    Vector3d point;
};

// When a sphere of radius r moving from c along e touches q: the number of valid contact times (0 to 2), the
// first contact in roots[0] and the exit in roots[1]. A sphere that is moving away from q, or that already
// touches it, has none.
int SweepSphereRoots(const Vector3d& c, const Vector3d& e, const Vector3d& q, float r, bool limit,
                     SweepRoot roots[2]);
// The first contact: its time and the sphere's centre there.
bool SweepSpherePoint(const Vector3d& c, const Vector3d& e, const Vector3d& q, float r, bool limit, float& t,
                      Vector3d& centre);
// The first contact: its time, with q as the point reported.
bool SweepSpherePointContact(const Vector3d& c, const Vector3d& e, const Vector3d& q, float r, bool limit,
                             float& t, Vector3d& contact);
// Two moving spheres: the time they first touch and the point between their centres where they do.
bool SweepSphereSphere(const Vector3d& centreA, const Vector3d& eA, float radiusA, const Vector3d& centreB,
                       const Vector3d& eB, float radiusB, bool limit, float& t, Vector3d& contact);
