// Bone poses and level skeletons: levels from names, the map onto the root skeleton, local matrices from
// poses, key blending, and world and skin matrices in single and double precision.
#include "game_engine/anim/MeshSkeleton.h"
#include "game_engine/anim/MeshPose.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/Quaternion.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The sine and cosine of 45 degrees. A quaternion holds half angles, so this one value serves as
// both z and w of a 90 degree turn.
constexpr float kHalfSqrt2 = 0.70710678f;

// Components run x, y, z, w. Applied to a point, this turns (1, 0, 0) to (0, 1, 0), the sense the
// pose cases below rely on.
Quaternion QuarterTurnZ()
{
    return {0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2};
}

Vector3d Apply(const Matrix& m, const Vector3d& p)
{
    Vector3d out;
    m.TransformPoint(p, out);
    return out;
}

void ExpectNear(const Vector3d& actual, const Vector3d& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Keeps the order of the list, so entry i names bone i and lines up with entry i of the parent
// array passed beside it.
std::vector<InternedName> Names(std::initializer_list<const char*> texts)
{
    std::vector<InternedName> names;
    for (const char* text : texts)
        names.emplace_back(text);
    return names;
}

TEST(QuaternionTest, ProductsAndMatrices)
{
    // Two quarter turns make a half turn: z = 2 * 0.7071 * 0.7071 = 1 and w = 0.5 - 0.5 = 0.
    Quaternion half = QuarterTurnZ();
    half.Multiply(QuarterTurnZ());
    EXPECT_NEAR(half.z, 1.0f, 1e-6f);
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);

    Matrix identity;
    identity.SetIdentity();
    const Quaternion none = Quaternion::FromMatrix(identity);
    EXPECT_FLOAT_EQ(none.w, 1.0f);
    EXPECT_FLOAT_EQ(none.x + none.y + none.z, 0.0f);
    // A half turn about z has w = 0 and the rotation diagonal -1, -1, 1, so the conversion back
    // cannot get z by dividing by w.
    Matrix halfTurn;
    halfTurn.SetRotationFromQuaternion({0, 0, 1, 0});
    const Quaternion back = Quaternion::FromMatrix(halfTurn);
    EXPECT_FLOAT_EQ(back.z, 1.0f);
    EXPECT_FLOAT_EQ(back.w, 0.0f);

    // Dividing by the zero length would give NaN, which compares unequal to 0 and fails the check.
    Quaternion zero{0, 0, 0, 0};
    zero.Normalize();
    EXPECT_EQ(zero.w, 0.0f) << "a zero quaternion stays as it is";
}

TEST(MeshSkeletonTest, LevelBonesMapOntoTheRootSkeleton)
{
    const int32_t rootParents[] = {-1, 0, 1};
    const std::vector<InternedName> rootNames = Names({"Bip01", "Bip01 Spine", "Bip01 Head"});
    MeshSkeleton root(InternedName("Bip01"), 3, rootParents, rootNames.data());
    root.MapToRoot(root);
    // The head hangs from bone 0 here but from the spine in the root skeleton, so the expected
    // match rests on the name and not on the hierarchy.
    const int32_t parents[] = {-1, 0, 0, 1, 3};
    const std::vector<InternedName> names = Names({"bip01", "BIP01 HEAD02", "null", "unknown", "tail"});
    MeshSkeleton level(InternedName("bip01_02"), 5, parents, names.data());
    level.MapToRoot(root);

    EXPECT_EQ(level.GetLevel(), 2);
    EXPECT_EQ(level.GetRootBone(0), 0);
    // The expected 2 differs from the bone's own index 1, so it can only come from the name match
    // and not from the own-index fallback tested at the end.
    EXPECT_EQ(level.GetRootBone(1), 2) << "two trailing digits dropped, case ignored";
    // Index 2 is below the root's three bones, yet the name "null" gives -1 instead of the
    // own-index fallback.
    EXPECT_EQ(level.GetRootBone(2), -1) << "null";
    EXPECT_EQ(level.GetRootBone(3), -1) << "unmatched, and past the root bone count";
    EXPECT_EQ(level.GetRootBone(4), -1) << "unmatched past the root bone count";
    // The reverse lookup: it takes a root bone index and gives the level's bone, so root bone 2
    // leads back to level bone 1.
    EXPECT_EQ(level.GetLevelBone(2), 1);
    EXPECT_EQ(level.GetLevelBone(1), -1) << "the level has no spine";
    EXPECT_EQ(root.FindBone(InternedName("Bip01 Head")), 2);
    EXPECT_EQ(root.FindBone(InternedName("Bip01 Tail")), -1);

    // An unmatched bone within the root bone count keeps its own index.
    const std::vector<InternedName> few = Names({"Bip01", "stray"});
    // With a count of 2, just the first two entries of the shared parent array, -1 and 0, describe
    // this skeleton.
    MeshSkeleton small(InternedName("bip01_01"), 2, parents, few.data());
    small.MapToRoot(root);
    EXPECT_EQ(small.GetRootBone(1), 1);
}

TEST(MeshSkeletonTest, LocalMatricesFollowThePoseFlags)
{
    // Used by the rows without kOwnKey: the scale row, for example, takes (1, 1, 1) to (2, 3, 5)
    // and then adds this position, giving (4, 3, 5).
    BoneKey reference;
    reference.position = {2, 0, 0};
    const struct {
        const char* what;
        int32_t flags;
        Vector3d point, expected;
    } cases[] = {
        {"the reference key", 0, {0, 0, 0}, {2, 0, 0}},
        {"an offset adds to the key position", MeshPose::kOffset, {0, 0, 0}, {2, 0, 5}},
        {"a rotation override turns about the origin", MeshPose::kRotation, {1, 0, 0}, {2, 1, 0}},
        {"the own key's position turns with the override",
         MeshPose::kRotation | MeshPose::kOwnKey,
         {0, 0, 0},
         {0, 3, 0}},
        {"unless it keeps the reference position",
         MeshPose::kRotation | MeshPose::kOwnKey | MeshPose::kKeepReferencePosition,
         {0, 0, 0},
         {3, 0, 0}},
        {"the scale diagonal", MeshPose::kScale, {1, 1, 1}, {4, 3, 5}},
        {"a pivot stays where it is", MeshPose::kPivot | MeshPose::kRotation, {1, 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // Every pose field below is filled in for each row and only the flags differ, so a row
        // also fails if a field without its flag leaks into the matrix.
        MeshPose pose;
        pose.flags = c.flags;
        pose.position = {0, 0, 5};
        pose.rotation = QuarterTurnZ();
        // Turned by the quarter turn, (3, 0, 0) becomes (0, 3, 0). With kKeepReferencePosition the
        // expected result is still this position, unturned, and not the reference key's (2, 0, 0).
        pose.ownKey.position = {3, 0, 0};
        pose.scale[0][0] = 2.0f;
        pose.scale[1][1] = 3.0f;
        pose.scale[2][2] = 5.0f;
        BoneKey key = reference;
        // The pivot row turns the point lying on the pivot, which must not move. A key position of
        // (2, 0, 0) would shift it to (3, 0, 0), so it is cleared in this row's copy of the key.
        if (c.flags & MeshPose::kPivot) {
            key.position = {};
            pose.pivot = {1, 0, 0};
        }
        Matrix local;
        MeshSkeleton::ComputeLocalMatrix(pose, local, key);
        ExpectNear(Apply(local, c.point), c.expected, c.what);
    }
}

TEST(MeshSkeletonTest, BlendingMovesAPartOfTheWayAlongTheShortArc)
{
    BoneKey first, second;
    first.position = {0, 0, 0};
    first.rotation = {0, 0, 0, 1};
    second.position = {4, 0, 0};
    second.rotation = {0, 0, 1, 0}; // half a turn about z

    MeshPose pose;
    // The last argument identifies the pass. Weight 1 at the start of a pass takes the key whole
    // and gives the next blend its starting point.
    pose.Blend(first, 1.0f, 7);
    EXPECT_EQ(pose.flags & (MeshPose::kOwnKey | MeshPose::kAnimated),
              MeshPose::kOwnKey | MeshPose::kAnimated);
    pose.Blend(second, 0.25f, 7);
    EXPECT_NEAR(pose.ownKey.position.x, 1.0f, 1e-6f) << "a quarter of the way";
    // A quarter of a half turn: 45 degrees about z.
    EXPECT_NEAR(2.0f * std::atan2(pose.ownKey.rotation.z, pose.ownKey.rotation.w), 0.785398f, 1e-3f);
    // Were this still blended, x would be 1 + 0.25 * 3 = 1.75. The first key of a new pass is
    // taken whole, whatever its weight.
    pose.Blend(second, 0.25f, 8);
    EXPECT_FLOAT_EQ(pose.ownKey.position.x, 4.0f) << "a new pass replaces";

    // Opposite hemispheres: from +10 degrees to the negated quaternion of +30 degrees goes through +20.
    const float a = 0.0872665f, b = 0.2617994f; // half angles of 10 and 30 degrees
    BoneKey from, to;
    from.rotation = {0, 0, std::sin(a), std::cos(a)};
    to.rotation = {0, 0, -std::sin(b), -std::cos(b)};
    MeshPose turning;
    turning.Blend(from, 1.0f, 1);
    // The dot product of the two quaternions is negative. Interpolating without flipping one of
    // them would end near -160 degrees instead of +20.
    turning.Blend(to, 0.5f, 1);
    const Quaternion& q = turning.ownKey.rotation;
    const float sign = q.w < 0.0f ? -1.0f : 1.0f; // q and -q are the same rotation
    EXPECT_NEAR(std::atan2(sign * q.z, sign * q.w) * 2.0f, 0.3490659f, 1e-3f) << "20 degrees, the short way";
    // A plain average of the two would have a squared length of about 0.992, so this tolerance
    // demands a normalized result.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
}

// A chain of bones, each one unit along x from its parent and turned a little about z and y.
struct Chain {
    // Fills the arrays first, because the skeleton is built from pointers into them, then sets the
    // reference pose and computes the local matrices from the same keys.
    explicit Chain(int32_t count)
        : parents(size_t(count)), names(size_t(count)), keys(size_t(count)), poses(size_t(count)),
          locals(size_t(count))
    {
        for (int32_t i = 0; i < count; ++i) {
            // Gives bone 0 the parent -1, and every other bone a parent that comes before it.
            parents[size_t(i)] = i - 1;
            names[size_t(i)] = InternedName(("chain bone " + std::to_string(i)).c_str());
            const float half = 0.02f + 0.001f * float(i);
            keys[size_t(i)].position = {1.0f, 0.1f * float(i % 3), 0.0f};
            keys[size_t(i)].rotation = {0.0f, std::sin(half * 0.5f), std::sin(half), std::cos(half)};
            Quaternion& q = keys[size_t(i)].rotation;
            // With both y and z set beside cos(half), the length is slightly above 1, and it must
            // be 1 for a pure rotation.
            q.Normalize();
        }
        skeleton = std::make_unique<MeshSkeleton>(InternedName("Bip01"), count, parents.data(), names.data());
        skeleton->MapToRoot(*skeleton);
        skeleton->SetReferencePose(keys.data());
        // Computes each matrix directly, bone 0 included, since BuildLocalMatrices leaves bone 0
        // alone.
        for (int32_t i = 0; i < count; ++i)
            MeshSkeleton::ComputeLocalMatrix(poses[size_t(i)], locals[size_t(i)], keys[size_t(i)]);
    }
    std::vector<int32_t> parents;
    std::vector<InternedName> names;
    std::vector<BoneKey> keys;
    std::vector<MeshPose> poses;
    std::vector<Matrix> locals;
    std::unique_ptr<MeshSkeleton> skeleton;
};

TEST(MeshSkeletonTest, AtTheReferencePoseEverySkinMatrixIsTheIdentity)
{
    Chain chain(12);
    std::vector<Matrix> skin(12), world(12);
    // A null attach matrix leaves the chain in its own space. The locals come from the reference
    // keys, so each skin matrix, which measures the movement away from the reference pose, must be
    // the identity.
    chain.skeleton->ComputeBoneMatrices(nullptr, chain.locals.data(), skin.data(), world.data());
    for (int32_t i = 0; i < 12; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(skin[size_t(i)].m[r][c], r == c ? 1.0f : 0.0f, 1e-4f) << i << " " << r << c;

    // Attached: every world matrix moves with the attach matrix.
    Matrix attach;
    attach.SetIdentity();
    // Row 3 holds the translation, so this moves the chain 10 units along z.
    attach.m[3][2] = 10.0f;
    std::vector<Matrix> moved(12);
    chain.skeleton->ComputeBoneMatrices(&attach, chain.locals.data(), skin.data(), moved.data());
    EXPECT_NEAR(moved[11].m[3][2], world[11].m[3][2] + 10.0f, 1e-4f);
    // The skin matrix had no translation before, so it now shows exactly the attach offset: skin
    // matrices carry the attach matrix too.
    EXPECT_NEAR(skin[11].m[3][2], 10.0f, 1e-4f);

    // Bone 0's local matrix is left to its setters.
    chain.poses[0].flags = MeshPose::kOffset;
    chain.poses[0].position = {0, 0, 99};
    chain.poses[5].flags = MeshPose::kOffset;
    chain.poses[5].position = {0, 0, 1};
    // Starts from a copy so that bone 0 already holds a matrix to compare. Its offset of 99 must
    // not show up, while bone 5's offset of 1 must.
    std::vector<Matrix> rebuilt = chain.locals;
    chain.skeleton->BuildLocalMatrices(chain.poses.data(), rebuilt.data());
    EXPECT_EQ(rebuilt[0].m[3][2], chain.locals[0].m[3][2]);
    EXPECT_NEAR(rebuilt[5].m[3][2], chain.locals[5].m[3][2] + 1.0f, 1e-6f);
}

TEST(MeshSkeletonTest, SingleAndDoublePrecisionAgreeOnASixtyBoneChain)
{
    Chain chain(60);
    // Overrides bones 1, 8, 15 and so on up to 57 with a turn of about 5.7 degrees. Bone 0 is
    // passed over because BuildLocalMatrices would ignore its pose.
    for (int32_t i = 1; i < 60; i += 7) {
        chain.poses[size_t(i)].flags = MeshPose::kRotation;
        chain.poses[size_t(i)].rotation = {0.0f, 0.0f, 0.05f, 0.99875f};
    }
    chain.skeleton->BuildLocalMatrices(chain.poses.data(), chain.locals.data());
    std::vector<Matrix> skin(60), world(60);
    chain.skeleton->ComputeBoneMatrices(nullptr, chain.locals.data(), skin.data(), world.data());
    std::vector<DoubleMatrix> locals, skinDouble(60), worldDouble(60);
    // Widening the same float matrices gives both runs identical input, so any difference comes
    // from the arithmetic down the chain.
    for (const Matrix& local : chain.locals)
        locals.push_back(DoubleMatrix::From(local));
    chain.skeleton->ComputeBoneMatricesDouble(nullptr, locals.data(), skinDouble.data(), worldDouble.data());
    for (int32_t i = 0; i < 60; ++i) {
        Matrix back;
        worldDouble[size_t(i)].To(back);
        // Positions get a wider tolerance than the skin rotation below, because rounding adds up
        // over a chain some tens of units long.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.m[3][c], world[size_t(i)].m[3][c], 1e-3f) << i;
        skinDouble[size_t(i)].To(back);
        EXPECT_NEAR(back.m[0][0], skin[size_t(i)].m[0][0], 1e-4f) << i;
    }
    // Two runs that both left zeros would agree as well, so this checks that the last bone really
    // ends up away from the x axis.
    EXPECT_GT(std::fabs(world[59].m[3][1]), 1.0f) << "the chain bends";
}

} // namespace
