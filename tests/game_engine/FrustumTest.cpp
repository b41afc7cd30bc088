// Tests of frustum classification, occluders and clip volumes.
#include "game_engine/mesh/Frustum.h"
#include "game_engine/render/DebugWireQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks how boxes, spheres and quads are sorted into inside, crossing or outside, first against
// the view volume, then with occluders added, then against keyed clip volumes. MakeFrustum
// supplies one fixed camera, so each expected answer can be worked out by hand from |x| <= z and
// |y| <= z. The occluder and clip volume tests share the square kQuad at z = 10, seen from kEye,
// whose shadow and pyramid are |x| <= z / 2 and |y| <= z / 2. Each test builds its own frustum, so
// occluders and volumes added in one do not reach another.
constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;

// Camera at the origin looking along +z with a 90-degree view: inside is |x| <= z, |y| <= z and
// 1 <= z <= 100. Clip space keeps x and y and maps z to -1..100 in the third column.
std::unique_ptr<Frustum> MakeFrustum()
{
    Matrix view;
    view.SetIdentity();
    Matrix projection = {};
    projection.m[0][0] = 1.0f;
    projection.m[1][1] = 1.0f;
    // Points are row vectors, so clip z is z * 101 / 99 - 200 / 99: z = 1 gives -1 and z = 100
    // gives 100. The 1 in m[2][3] copies view z into w, which makes the side planes |x| = w and
    // |y| = w.
    projection.m[2][2] = (kFar + kNear) / (kFar - kNear);
    projection.m[3][2] = -2.0f * kFar * kNear / (kFar - kNear);
    projection.m[2][3] = 1.0f;
    auto frustum = std::make_unique<Frustum>();
    frustum->Set(view, projection, kNear, kFar);
    return frustum;
}

// A 10 x 10 square across the view at z = 10, in one turning sense or the other.
struct Quad {
    Vector3d a, b, c, d;
};
const Quad kQuad{{-5, -5, 10}, {5, -5, 10}, {5, 5, 10}, {-5, 5, 10}};
// Same square with its corners walked backwards, which flips the winding. It must stay below
// kQuad, since namespace-scope objects in a file are initialised in order of definition.
const Quad kQuadReversed{kQuad.d, kQuad.c, kQuad.b, kQuad.a};
const Vector3d kEye{0, 0, 0};

// The side limit grows with depth, so a box is tightest at its near face: x = 9 fits at z = 10, x
// = 10 touches the plane and counts as crossing, and x from 30 is outside even at the far face,
// where the limit is 20.
TEST(FrustumTest, BoxesAreInsideCrossingOrOutside)
{
    auto frustum = MakeFrustum();
    struct Case {
        Vector3d minimum, maximum;
        int answer;
    } cases[] = {
        {{0, 0, 10}, {9, 1, 20}, Frustum::kInside},
        {{0, 0, 10}, {10, 1, 20}, Frustum::kCrossing}, // touches x = z from inside
        {{-1, -1, 0}, {1, 1, 5}, Frustum::kCrossing},  // through the near plane
        {{30, 0, 10}, {40, 1, 20}, Frustum::kOutside},
        {{-1, -1, 150}, {1, 1, 160}, Frustum::kOutside},
        {{-1, -1, -10}, {1, 1, -5}, Frustum::kOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum->ClassifyBox(c.minimum, c.maximum), c.answer) << c.minimum.x << " " << c.maximum.z;
    EXPECT_EQ(frustum->ClassifySphere({0, 0, 50}, 1.0f), Frustum::kInside);
    // The centre lies on the far plane, so the sphere reaches from z = 99 to z = 101.
    EXPECT_EQ(frustum->ClassifySphere({0, 0, 100}, 1.0f), Frustum::kCrossing);
}

TEST(FrustumTest, OccludersHideWhatLiesWhollyBehindThemInEitherWinding)
{
    // A new frustum for each winding, so the occluder of the first pass cannot hide the box in the
    // second.
    for (const Quad& quad : {kQuad, kQuadReversed}) {
        auto frustum = MakeFrustum();
        EXPECT_EQ(frustum->ClassifyBox({-1, -1, 20}, {1, 1, 30}), Frustum::kInside);
        ASSERT_TRUE(frustum->AddOccluder(kEye, quad.a, quad.b, quad.c, quad.d));
        // The same box was inside before the occluder was added; ClassifyBox reports a hidden box
        // as outside, so callers need no separate occlusion query.
        EXPECT_EQ(frustum->ClassifyBox({-1, -1, 20}, {1, 1, 30}), Frustum::kOutside);
        EXPECT_TRUE(frustum->IsOccluded({-1, -1, 20}, {1, 1, 30}));
        // Poking out of the shadow by a little, or standing in front of the occluder.
        EXPECT_EQ(frustum->ClassifyBox({-1, -1, 20}, {10.5f, 1, 30}), Frustum::kInside);
        // At z = 20 the shadow ends at x = 10, so the box reaching 10.5 above is not hidden whole
        // and keeps its plain frustum answer.
        EXPECT_EQ(frustum->ClassifyBox({-1, -1, 5}, {1, 1, 9}), Frustum::kInside);

        const Occluder& occluder = frustum->occluders[0];
        EXPECT_TRUE(occluder.HidesPoint({0, 0, 50}));
        EXPECT_FALSE(occluder.HidesPoint({0, 0, 5}));
        EXPECT_TRUE(occluder.HidesSphere({0, 0, 50}, 1.0f));
        // The centre is behind the square, but radius 1 brings the sphere forward to z = 9.5, in
        // front of the plane.
        EXPECT_FALSE(occluder.HidesSphere({0, 0, 10.5f}, 1.0f));
        const Vector3d behind[4] = {{-1, -1, 20}, {1, -1, 20}, {1, 1, 20}, {-1, 1, 40}};
        EXPECT_TRUE(occluder.HidesQuad(behind));
    }
}

TEST(FrustumTest, OccludersAreRefusedNearTheEyeBeyondTheViewAndPastSixteen)
{
    auto frustum = MakeFrustum();
    // The eye within 0.1 of the plane, and just beyond it.
    EXPECT_FALSE(frustum->AddOccluder({0, 0, 9.95f}, kQuad.a, kQuad.b, kQuad.c, kQuad.d));
    // Both refused eyes are 0.05 from the plane z = 10, one on each side; the accepted one below,
    // at 9.85, is 0.15 away.
    EXPECT_FALSE(frustum->AddOccluder({0, 0, 10.05f}, kQuad.a, kQuad.b, kQuad.c, kQuad.d));
    EXPECT_EQ(frustum->occluderCount, 0);
    EXPECT_TRUE(frustum->AddOccluder({0, 0, 9.85f}, kQuad.a, kQuad.b, kQuad.c, kQuad.d));
    // Every corner beyond the far value.
    const Vector3d far{0, 0, 200};
    EXPECT_FALSE(frustum->AddOccluder(kEye, far + kQuad.a, far + kQuad.b, far + kQuad.c, far + kQuad.d));
    EXPECT_EQ(frustum->occluderCount, 1);

    // Starts at 1 because the eye at 9.85 already filled one slot; fifteen more make sixteen.
    for (int i = 1; i < Frustum::kMaxOccluders; ++i)
        EXPECT_TRUE(frustum->AddOccluder(kEye, kQuad.a, kQuad.b, kQuad.c, kQuad.d));
    EXPECT_FALSE(frustum->AddOccluder(kEye, kQuad.a, kQuad.b, kQuad.c, kQuad.d)) << "the seventeenth";
    EXPECT_EQ(frustum->occluderCount, Frustum::kMaxOccluders);

    frustum->Clear();
    EXPECT_EQ(frustum->occluderCount, 0);
}

TEST(FrustumTest, QuadsAreClassifiedInClipSpaceUntilTooDeep)
{
    auto frustum = MakeFrustum();
    const Vector3d inside[4] = {{-1, -1, 20}, {1, -1, 20}, {1, 1, 20}, {-1, 1, 20}};
    const Vector3d crossing[4] = {{-1, -1, 20}, {100, -1, 20}, {100, 1, 20}, {-1, 1, 20}};
    const Vector3d outside[4] = {{50, -1, 20}, {60, -1, 20}, {60, 1, 20}, {50, 1, 20}};
    EXPECT_EQ(frustum->ClassifyQuad(inside, 0), Frustum::kInside);
    EXPECT_EQ(frustum->ClassifyQuad(crossing, 15), Frustum::kCrossing);
    EXPECT_EQ(frustum->ClassifyQuad(outside, 0), Frustum::kOutside);
    // The quad that was inside at depth 0 is outside at 16, so the depth limit overrides the
    // geometry; 15 is still classified.
    EXPECT_EQ(frustum->ClassifyQuad(inside, 16), Frustum::kOutside);
}

// Keeps the triangles that ClipVolume::Draw queues, copying the corners so they can be compared
// after the call.
class RecordingWireQueue : public DebugWireQueue {
public:
    struct Triangle {
        Vector3d p0, p1, p2;
        uint32_t colour;
        float value;
    };
    void AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                    float value) override
    {
        triangles.push_back({p0, p1, p2, colour, value});
    }
    void RenderDebugWire(float) override {}
    std::vector<Triangle> triangles;
};

TEST(FrustumTest, ClipVolumesClassifyByKeyAndInvertForAntiportals)
{
    // Apex at the eye through the square at z = 10, wound so that the inside is in front of every side.
    const Vector3d pyramid[5] = {kEye, kQuad.d, kQuad.c, kQuad.b, kQuad.a};
    const uint32_t instance = 7;
    const Vector3d insideMin{-1, -1, 20}, insideMax{1, 1, 30};
    const Vector3d beyondMin{-1, 50, 20}, beyondMax{1, 60, 21};
    const Vector3d acrossMin{-1, 5, 20}, acrossMax{1, 15, 21};

    Frustum::ClipVolume portal;
    portal.Set(pyramid, 0, 0, 5, instance);
    // A volume is addressed by its space code in the low bits and its instance from bit 10 up: 5 |
    // (7 << 10) is 7173. ClassifyBox takes two keys and answers if either matches, otherwise
    // kNoVolume.
    const uint32_t key = 5 | (instance << 10);
    EXPECT_EQ(portal.ClassifyBox(insideMin, insideMax, 1, 2), Frustum::kNoVolume);
    EXPECT_EQ(portal.ClassifyBox(insideMin, insideMax, 1, key), Frustum::kInside);
    EXPECT_EQ(portal.ClassifyBox(beyondMin, beyondMax, key, 0), Frustum::kOutside);
    // The pyramid's limit at z = 20 is y = 10, so y from 5 to 15 straddles its side.
    EXPECT_EQ(portal.ClassifyBox(acrossMin, acrossMax, key, 0), Frustum::kCrossing);

    Frustum::ClipVolume antiportal;
    antiportal.Set(pyramid, 0, 0, Frustum::kInvertedSpaceCode, instance);
    const uint32_t antiKey = Frustum::kInvertedSpaceCode | (instance << 10);
    // With the inverted code inside and outside change places, while crossing stays crossing.
    EXPECT_EQ(antiportal.ClassifyBox(insideMin, insideMax, antiKey, 0), Frustum::kOutside);
    EXPECT_EQ(antiportal.ClassifyBox(beyondMin, beyondMax, antiKey, 0), Frustum::kInside);
    EXPECT_EQ(antiportal.ClassifyBox(acrossMin, acrossMax, antiKey, 0), Frustum::kCrossing);

    const Vector3d quad[4] = {{-1, -1, 20}, {1, -1, 20}, {1, 1, 20}, {-1, 100, 20}};
    // Only the last corner leaves the pyramid, y = 100 against a limit of 10; no key is asked for
    // here.
    EXPECT_EQ(portal.ClassifyQuad(quad), Frustum::kCrossing);

    auto frustum = MakeFrustum();
    // No group holds a volume yet, so even valid keys find nothing.
    EXPECT_EQ(frustum->ClassifyBoxClipVolumes(insideMin, insideMax, key, antiKey), Frustum::kNoVolume);
    ASSERT_TRUE(frustum->groups[0].Add(pyramid, 0, 0, Frustum::kInvertedSpaceCode, instance));
    ASSERT_TRUE(frustum->groups[1].Add(pyramid, 0, 0, 5, instance));
    // The first group answers outside for the hidden box, so the later group is not asked.
    EXPECT_EQ(frustum->ClassifyBoxClipVolumes(insideMin, insideMax, key, antiKey), Frustum::kOutside);
    // With the second key 0 the antiportal in group 0 does not match, and the portal in group 1
    // answers.
    EXPECT_EQ(frustum->ClassifyBoxClipVolumes(insideMin, insideMax, key, 0), Frustum::kInside);
    EXPECT_EQ(frustum->ClassifySphereClipVolumes({0, 0, 25}, 1.0f, key, 0), Frustum::kInside);

    // Adds 63 volumes, so the next Add takes the last slot and the one after it is refused.
    for (int i = 1; i < Frustum::kVolumesPerGroup; ++i)
        ASSERT_TRUE(frustum->groups[2].Add(pyramid, 0, 0, 5, instance));
    EXPECT_TRUE(frustum->groups[2].Add(pyramid, 0, 0, 5, instance));
    EXPECT_FALSE(frustum->groups[2].Add(pyramid, 0, 0, 5, instance)) << "a group holds 64";

    RecordingWireQueue queue;
    DebugWireQueue* previous = DebugWireQueue::Install(&queue);
    portal.Draw(0x12345678);
    // The queue is a local object, so the previous one must be put back before the test returns.
    DebugWireQueue::Install(previous);
    ASSERT_EQ(queue.triangles.size(), 5u);
    EXPECT_EQ(queue.triangles[0].p0.x, pyramid[1].x);
    // The last triangle starts at the last base corner and ends at the apex, pyramid[0].
    EXPECT_EQ(queue.triangles[4].p0.y, pyramid[4].y);
    EXPECT_EQ(queue.triangles[4].p2.z, pyramid[0].z);
    for (const auto& triangle : queue.triangles) {
        EXPECT_EQ(triangle.colour, 0x12345678u);
        EXPECT_EQ(triangle.value, 0.001f);
    }
}

} // namespace
