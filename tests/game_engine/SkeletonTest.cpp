// Skeletons: levels from names, mesh entries, the addendum's effect and extra bones, and records that
// are read back from our own mesh files or refused when damaged.
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/Mesh.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>

namespace {

using namespace meshtest;

// Both of the last two characters have to be digits, so "arm5" gives 0 while "spine02" gives 2.
// "Bip01" is an exception in any case: it ends in 01 but stays at level 0. Names shorter than two
// characters also give 0.
TEST(SkeletonTest, LevelsComeFromTheLastTwoCharacters)
{
    const struct {
        const char* name;
        int32_t level;
    } cases[] = {{"Bip01", 0}, {"bip01", 0}, {"spine02", 2}, {"arm5", 0}, {"x", 0}, {"lod12", 12}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Skeleton::LevelOfName(c.name), c.level) << c.name;
}

TEST(SkeletonTest, MeshEntryLevelsComeFromTrailingDigits)
{
    // Unlike skeleton names, the whole run of trailing digits counts, so "leg007" is 7. A name
    // made only of digits gives 0, as does one whose digits are not at the end.
    const struct {
        const char* name;
        int32_t level;
    } cases[] = {{"body12", 12}, {"ab", 0}, {"12", 0}, {"arm", 0}, {"leg007", 7}, {"a1b", 0}};
    for (const auto& c : cases) {
        MeshEntry entry;
        entry.meshName = InternedName(c.name);
        entry.ParseLevel();
        EXPECT_EQ(entry.level, c.level) << c.name;
    }
}

TEST(SkeletonTest, AnglesRoundTripThroughTheQuaternion)
{
    EngineSinTable::Build();
    // Angles come back signed: -4096 returns as -4096 and not as 12288. The table lookup and the
    // way back may cost up to 2 units, about 0.04 degrees.
    for (const int32_t angles : {0, 2048, 4096, -4096, 6000}) {
        int32_t back[3] = {};
        Quaternion::ToAngles16(Quaternion::FromAngles16(0, 0, angles), back);
        EXPECT_NEAR(back[2], angles, 2) << angles;
        EXPECT_EQ(back[0], 0);
    }
}

// A system "robot" with mesh "arm" and the level-1 skeleton "Robot01" of two bones; saved, and its chunks.
struct RobotFile {
    // Saves a small system and splits the file into chunks, so that a test can change single bytes
    // and write the file again before loading it. The checks here are EXPECTs because a
    // constructor cannot use the fatal ASSERT macros.
    explicit RobotFile(MeshWorld& world)
    {
        MeshSystem* built = world.Create("robot");
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
        // One triangle gives the arm mesh a single section, which the damage test counts later.
        built->AddTri("Arm", "Steel", VertexFormat::kUnlit, &a, &b, &c);
        SkeletonBone bones[2];
        bones[0].name = InternedName("root01");
        bones[1].name = InternedName("hand01");
        // A parent is an index into the same list and has to name an earlier bone; the root keeps
        // its default of no parent.
        bones[1].parent = 0;
        bones[1].key.position = {0, 0.5f, 0};
        auto* skeleton = world.memory.New<Skeleton>("Robot01", bones, 2);
        // The mesh pointer stays null here and is filled in by name when the file is read. This
        // entry uses bone 1; the next names a mesh that does not exist.
        skeleton->entries.push_back({InternedName("arm"), 0, 1, nullptr});
        skeleton->entries.push_back({InternedName("gone"), 0, -1, nullptr});
        built->AddSkeleton(skeleton);
        EXPECT_TRUE(built->Save(false));
        chunks = ParseChunks(world.dir.Read("robot.msh"));
    }
    std::vector<Chunk> chunks;
};

TEST(SkeletonTest, ReadBackLowerCasedWithEntriesBoundToMeshes)
{
    MeshWorld world;
    RobotFile file(world);
    // A bone name in capitals, never interned before in any spelling.
    std::string& body = FindChunk(file.chunks, "skeletons")->body;
    // The new name has the same length, so everything after it in the record stays at its offset.
    body.replace(body.find("root01"), 6, "KNEE01");
    world.dir.Write("robot.msh", WriteChunks(file.chunks));
    MeshSystem* robot = world.Get("robot");
    ASSERT_NE(robot, nullptr);
    Skeleton* skeleton = robot->FindSkeleton(InternedName("robot01"));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->level, 1);
    ASSERT_EQ(skeleton->bones.size(), 2u);
    EXPECT_STREQ(skeleton->bones[0].name.Text(), "knee01");
    EXPECT_STREQ(skeleton->bones[1].name.Text(), "hand01");
    // Bones are looked up by name and answered with their index, the same number that parents and
    // entries use.
    EXPECT_EQ(skeleton->FindBoneIndex(InternedName("hand01")), 1);
    ASSERT_EQ(skeleton->entries.size(), 2u);
    EXPECT_EQ(skeleton->GetFirstEntryMesh(), robot->FindMesh(InternedName("arm")));
    EXPECT_EQ(skeleton->entries[1].mesh, nullptr); // no mesh of that name
    // The flag belongs to systems with effect bones, and no addendum has added one here.
    EXPECT_FALSE(robot->flags & MeshSystem::kHasEffectBone);

    std::string report;
    skeleton->Report(report);
    // Names are interned without regard to case: their spelling is the one met first in the process.
    for (char& c : report)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(report.find("skeleton robot01 contains: 2 bones and maps to 2 meshes.\r\n"), std::string::npos);
    EXPECT_NE(report.find("meshentry: arm (1) uses bone: hand01 (1) part of lod: 0\r\n"), std::string::npos);
    EXPECT_NE(report.find("bone: hand01 (1) has parent: knee01 (0) pos: 0.00 0.50 0.00"), std::string::npos);
    std::vector<const char*> rows;
    EXPECT_EQ(skeleton->DescribeRows(rows), 12);
    EXPECT_STREQ(rows[5], "knee01");
    EXPECT_STREQ(rows[2], "no parent");
}

TEST(SkeletonTest, TheAddendumAddsEffectBonesAndLevelSuffixedBones)
{
    MeshWorld world;
    RobotFile file(world);
    // Set up before the system is loaded, because the additions are made to the skeleton while it
    // is being read.
    AddendumFactory addendum;
    const char* package[] = {"addendum_package", "robot01"};
    // Selects the skeleton that the following effect commands apply to.
    addendum.Execute(AddendumFactory::kPackage, 2, package);
    // Three coordinates follow the effect name, then three angles written in hexadecimal: 1000 is
    // 4096 units, a quarter turn about z.
    const char* spark[] = {"addendum_embedded_effect", "spark", "1", "2", "3", "0", "0", "1000"};
    addendum.Execute(AddendumFactory::kEmbeddedEffect, 8, spark);
    // The repeated command is not merged: the bones are numbered 500 and 501.
    addendum.Execute(AddendumFactory::kEmbeddedEffect, 8, spark);
    const int32_t none[3] = {0, 0, 0};
    addendum.AddBone(InternedName("robot"), InternedName("gun"), InternedName("hand"), {0, 0, 1}, none);
    addendum.AddBone(InternedName("robot"), InternedName("lost"), InternedName("tail"), {0, 0, 1}, none);

    MeshSystem* robot = world.Get("robot");
    ASSERT_NE(robot, nullptr);
    Skeleton* skeleton = robot->FindSkeleton(InternedName("robot01"));
    ASSERT_NE(skeleton, nullptr);
    // Two bones from the file, two effects and the gun; the bone called "lost" adds nothing.
    ASSERT_EQ(skeleton->bones.size(), 5u);
    EXPECT_STREQ(skeleton->bones[2].name.Text(), "ef_spark_500");
    EXPECT_STREQ(skeleton->bones[3].name.Text(), "ef_spark_501");
    EXPECT_EQ(skeleton->bones[2].parent, 0);
    EXPECT_EQ(skeleton->bones[3].parent, 0);
    EXPECT_EQ(skeleton->bones[2].key.position.y, 2.0f);
    // A quarter turn has a half angle of 45 degrees, whose sine is √0.5.
    EXPECT_NEAR(skeleton->bones[2].key.rotation.z, std::sqrt(0.5f), 1e-3f);
    EXPECT_TRUE(robot->flags & MeshSystem::kHasEffectBone);
    // The level-0 parent name "hand" is found as "hand01"; "tail01" is not there, so "lost" is skipped.
    EXPECT_STREQ(skeleton->bones[4].name.Text(), "gun01");
    EXPECT_EQ(skeleton->bones[4].parent, 1);

    Vector3d position, direction;
    Matrix world_;
    world_.SetIdentity();
    world_.m[3][0] = 10.0f;
    skeleton->GetBoneWorld(2, world_, position, direction);
    // The bone's own x of 1 plus the world's translation of 10.
    EXPECT_NEAR(position.x, 11.0f, 1e-5f);
    EXPECT_NEAR(direction.y, 1.0f, 1e-3f); // a quarter turn about z turns the x axis onto y
}

TEST(SkeletonTest, DamagedRecordsAreDroppedAndTheSystemStillLoads)
{
    // Each case changes one field of the saved record. The bone count follows 4 bytes and the 8 of
    // the skeleton name with its closing zero, a bone's parent follows its name directly, and the
    // last 4 bytes are the bone of the last entry. Index 2 is the first one past the two bones.
    // The explicit length 7 keeps the closing zero in the search text, which a plain literal would
    // lose.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"a bone count past the bytes", [](std::string& body) { PutInt(body, 4 + 8, 1000); }},
        {"a negative bone count", [](std::string& body) { PutInt(body, 4 + 8, -1); }},
        {"a parent that is not an earlier bone",
         [](std::string& body) { PutInt(body, body.find(std::string("root01\0", 7)) + 7, 1); }},
        {"a parent below -1",
         [](std::string& body) { PutInt(body, body.find(std::string("hand01\0", 7)) + 7, -2); }},
        {"an entry bone past the bones", [](std::string& body) { PutInt(body, body.size() - 4, 2); }},
        {"a record cut short", [](std::string& body) { body.resize(body.size() - 3); }},
    };
    for (const auto& c : cases) {
        // A fresh world and file for each case, so that no damage carries over.
        MeshWorld world;
        RobotFile file(world);
        c.damage(FindChunk(file.chunks, "skeletons")->body);
        // Saved under another name, because this world already built a system called "robot".
        world.dir.Write("hurt.msh", WriteChunks(file.chunks));
        // Leaves only messages from the load below, so "dropped" has to come from this record.
        world.log.Clear();
        MeshSystem* hurt = world.Get("hurt");
        ASSERT_NE(hurt, nullptr) << c.what;
        EXPECT_TRUE(hurt->skeletons.empty()) << c.what;
        EXPECT_TRUE(world.log.Contains("dropped")) << c.what;
        // Only the skeleton is given up: the mesh in the same file is still loaded with its
        // section.
        EXPECT_EQ(hurt->FindMesh(InternedName("arm"))->sectionCount, 1) << c.what;
    }
}

} // namespace
