// The camera's view frustum, its occluders and its clip volumes: the classification of boxes, spheres and
// quadrilaterals for drawing.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Occluder.h"
#include "game_engine/mesh/Plane.h"

#include <cstdint>

// Every visibility test answers kInside, kCrossing or kOutside (also for what an occluder hides); the clip
// volume tests answer kNoVolume when no volume applies.
class Frustum {
public:
    enum Answer : int { kNoVolume = 0, kInside = 1, kCrossing = 2, kOutside = 3 };

    static constexpr int kMaxOccluders = 16;
    static constexpr int kClipVolumeGroups = 16;
    static constexpr int kVolumesPerGroup = 64;
    // The space code of antiportals: volumes carrying it are inverted.
    static constexpr uint32_t kInvertedSpaceCode = 38;
    // Quadrilaterals this deep in the portal walk are never visible.
    static constexpr int32_t kMaxQuadDepth = 16;

    // A pyramid from the apex p0 through the quadrilateral p1..p4, keyed by a portal code.
    struct ClipVolume {
        Vector3d points[5];
        Plane plane;    // through p1, p2, p3
        Plane sides[4]; // through p0 p1 p2, p0 p2 p3, p0 p3 p4, p4 p1 p0
        uint32_t w1 = 0;
        uint32_t w4 = 0;
        uint32_t w2 = 0;
        uint32_t w3 = 0;

        bool Set(const Vector3d p[5], uint32_t newW1, uint32_t newW2, uint32_t newW3, uint32_t newW4);
        // w3 in the low ten bits, w4 above: the form of a portal code.
        uint32_t Key() const { return w3 | (w4 << 10); }
        bool IsInverted() const { return w3 == kInvertedSpaceCode; }
        // kNoVolume when neither key is this volume's; an inverted volume turns inside and outside round.
        int ClassifyBox(const Vector3d& minimum, const Vector3d& maximum, uint32_t key1, uint32_t key2) const;
        // By the side planes alone, without the key test.
        int ClassifyQuad(const Vector3d quad[4]) const;
        // Queues the pyramid's five triangles on the debug wire queue.
        void Draw(uint32_t colour) const;

    private:
        int32_t SideCode(const Vector3d& p) const;
    };

    struct ClipVolumeGroup {
        int32_t count = 0;
        ClipVolume volumes[kVolumesPerGroup];

        // False when the group is full.
        bool Add(const Vector3d p[5], uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4);
        // The first volume's kInside or kCrossing; else kOutside when a volume answered it; else kNoVolume.
        int ClassifyBox(const Vector3d& minimum, const Vector3d& maximum, uint32_t key1, uint32_t key2) const;
        int ClassifyQuad(const Vector3d quad[4]) const;
    };

    // Stores near and far, the combined view x projection matrix and the six planes from it.
    void Set(const Matrix& view, const Matrix& projection, float nearValue, float farValue);
    // Empties the occluders and the clip-volume groups and switches the clip volumes off; the renderer does
    // this whenever it sets the camera.
    void Clear();

    int ClassifyBox(const Vector3d& minimum, const Vector3d& maximum) const;
    int ClassifySphere(const Vector3d& centre, float radius) const;
    // kOutside from depth kMaxQuadDepth on; otherwise by the points' clip-space outcodes.
    int ClassifyQuad(const Vector3d quad[4], int32_t depth) const;
    bool IsOccluded(const Vector3d& minimum, const Vector3d& maximum) const;
    // Adds the quadrilateral as an occluder seen from the eye; false when it lies wholly outside the view,
    // when the eye is within 0.1 of its plane, or when kMaxOccluders are already held.
    bool AddOccluder(const Vector3d& eye, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                     const Vector3d& d);
    int ClassifyBoxClipVolumes(const Vector3d& minimum, const Vector3d& maximum, uint32_t key1,
                               uint32_t key2) const;
    int ClassifySphereClipVolumes(const Vector3d& centre, float radius, uint32_t key1, uint32_t key2) const;

    // The outcode of a point in clip space (x', y', z' and w from the fourth column): 32 when z' is beyond
    // far, else 16 when it is before near; 4 and 8 when y' is at or beyond w above and below, 1 and 2 the
    // same for x' to the right and left.
    int32_t ClipOutcode(const Vector3d& p) const;

    float nearValue = 0.0f;
    float farValue = 0.0f;
    Matrix combined = {};
    Plane planes[6]; // left, right, top, bottom, near, far; inside where a x + b y + c z + d <= 0
    uint8_t clipVolumesActive = 0;
    ClipVolumeGroup groups[kClipVolumeGroups];
    int32_t occluderCount = 0;
    Occluder occluders[kMaxOccluders];
};
