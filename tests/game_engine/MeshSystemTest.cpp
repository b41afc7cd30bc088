// Mesh systems built at run time, saved by our own writer and read back; the factory's name resolution;
// relative coordinates, old files, the level-of-detail table, and damaged files refused.
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/mesh/VertexPool.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using namespace meshtest;

// Every section of a mesh as it is drawn: material, format, primitive, indices and vertex bytes.
void ExpectSameSections(Mesh& built, Mesh& loaded)
{
    // An ASSERT in a helper returns from the helper alone, so after a mismatch the calling test
    // still runs on. Equal counts make every index of the loop valid for both meshes.
    ASSERT_EQ(built.sectionCount, loaded.sectionCount) << built.name.Text();
    for (int32_t i = 0; i < built.sectionCount; ++i) {
        MeshSection* a = built.GetSection(i);
        MeshSection* b = loaded.GetSection(i);
        // Both pointers are read below, so a missing section has to end the helper here.
        ASSERT_TRUE(a && b);
        EXPECT_STREQ(a->materialName, b->materialName);
        EXPECT_EQ(a->vertexFormat, b->vertexFormat);
        EXPECT_EQ(a->primitive, b->primitive);
        // kOwnsIndices may be set on the section built in memory and is masked out of that side.
        // The loaded side is compared whole, so the bit turning up there would fail the check.
        EXPECT_EQ(a->flags & ~uint32_t(MeshSection::kOwnsIndices), b->flags);
        const auto ia = a->Indices(), ib = b->Indices();
        EXPECT_EQ(std::vector<uint16_t>(ia.begin(), ia.end()), std::vector<uint16_t>(ib.begin(), ib.end()));
        // The sizes must agree before the memcmp, which reads a->vertexBytes bytes from both
        // sides.
        ASSERT_EQ(a->vertexBytes, b->vertexBytes);
        EXPECT_EQ(0, std::memcmp(a->GetVertexData(), b->GetVertexData(), size_t(a->vertexBytes)));
    }
}

TEST(MeshSystemFileTest, ABuiltSystemSavedWithoutTreeLoadsBackEqual)
{
    MeshWorld world;
    MeshSystem* built = world.Create("crate");
    // Triangles a-b-c and c-b-d share the edge b-c, so the Wood section covers a square with four
    // vertices, while e, at height 2, gives the box some depth.
    const UnlitVertex a = Unlit(0, 0, 0, 0, 0), b = Unlit(1, 0, 0, 1, 0), c = Unlit(0, 1, 0, 0, 1),
                      d = Unlit(1, 1, 0, 1, 1), e = Unlit(0, 0, 2);
    ASSERT_TRUE(built->AddTri("Body", "Wood", VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(built->AddTri("Body", "Wood", VertexFormat::kUnlit, &c, &b, &d));
    ASSERT_TRUE(built->AddTri("Body", "Metal", VertexFormat::kUnlit, &a, &c, &e));
    ASSERT_TRUE(built->AddTriLOD("Far", "Wood", VertexFormat::kUnlit, &a, &b, &c, 2));
    const LitVertex la = Lit(0, 0, 5, 0xFF102030), lb = Lit(1, 0, 5, 0xFF405060),
                    lc = Lit(0, 1, 5, 0xFF708090);
    // A quick triangle brings a material but no mesh name. It is expected to land in Far, the mesh
    // the call before it added to, as that mesh's second section.
    ASSERT_TRUE(built->AddQuickTri(world.materials.GetMaterial(InternedName("glow")), VertexFormat::kLit, &la,
                                   &lb, &lc));
    const float outline[6] = {0, 0, 0, 4, 0, 0};
    built->AddContour(2, outline);
    built->SetUserData(5, "hello");
    SkeletonBone bones[2];
    bones[0].name = InternedName("Root");
    bones[1].name = InternedName("Arm");
    // The parent is an index into the same array, so Arm hangs below Root.
    bones[1].parent = 0;
    bones[1].key.position = {1, 2, 3};
    bones[1].key.rotation = {0, 0, 0.7071f, 0.7071f};
    auto* skeleton = world.memory.New<Skeleton>("Bip01", bones, 2);
    // The entry names its mesh and bone 1 but leaves the mesh pointer null. After loading, the
    // pointer must lead to the loaded system's own Body mesh.
    skeleton->entries.push_back({InternedName("body"), 0, 1, nullptr});
    ASSERT_TRUE(built->AddSkeleton(skeleton));

    ASSERT_TRUE(built->Save(false));
    // Finalising gives the built meshes the numbered sections that ExpectSameSections walks with
    // GetSection. Before that, the tests here reach sections through sectionsByMaterial.
    built->CollectMeshSystem();
    MeshSystem* loaded = world.Get("crate");
    ASSERT_NE(loaded, nullptr);

    // This kind shows that the answer was read from the file and is not the system built above.
    EXPECT_EQ(loaded->kind, MeshSystem::kLoaded);
    EXPECT_TRUE(loaded->flags & MeshSystem::kNoTriangleTree);
    EXPECT_EQ(loaded->triangleTree, nullptr);
    EXPECT_EQ(loaded->flags, built->flags);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(loaded->bounds[i], built->bounds[i]);
    // Together with finding each built name below, equal counts mean that the loaded system has no
    // extra mesh.
    ASSERT_EQ(loaded->meshes.size(), built->meshes.size());
    for (const auto& [name, mesh] : built->meshes) {
        Mesh* other = loaded->FindMesh(name);
        ASSERT_NE(other, nullptr) << name.Text();
        EXPECT_EQ(other->portalSpace, mesh->portalSpace);
        EXPECT_EQ(other->meshNumber, mesh->meshNumber);
        ExpectSameSections(*mesh, *other);
    }
    // A level from 1 to 9 gives the space 1000 plus the level, so level 2 is stored as 1002.
    EXPECT_EQ(loaded->FindMesh(InternedName("far"))->portalSpace, 1002);
    EXPECT_TRUE(loaded->FindMesh(InternedName("far"))->GetSection(1)); // the quick triangle joined it
    int32_t count = 0;
    const Vector3d* points = loaded->GetContour(0, count);
    ASSERT_TRUE(points);
    // Six floats make two points, and the x of the second is outline[3], which is 4.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(points[1].x, 4.0f);
    int32_t size = 0;
    // The five bytes were stored without a terminator, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(static_cast<const char*>(loaded->GetUserData(size)), 5), "hello");
    Skeleton* bip = loaded->FindSkeleton(InternedName("bip01"));
    ASSERT_NE(bip, nullptr);
    ASSERT_EQ(bip->bones.size(), 2u);
    EXPECT_EQ(bip->bones[1].name, InternedName("arm"));
    EXPECT_EQ(bip->bones[1].parent, 0);
    EXPECT_EQ(bip->bones[1].key.position.y, 2.0f);
    EXPECT_EQ(bip->bones[1].key.rotation.w, 0.7071f);
    ASSERT_EQ(bip->entries.size(), 1u);
    // Comparing with FindMesh on the loaded system shows that the name was resolved there and that
    // the pointer was not carried over from the built skeleton.
    EXPECT_EQ(bip->entries[0].mesh, loaded->FindMesh(InternedName("body")));
    EXPECT_EQ(bip->entries[0].boneIndex, 1);
}

TEST(MeshBuildTest, TrianglesOfOneMeshAndMaterialWeldIntoOneSection)
{
    MeshWorld world;
    MeshSystem* system = world.Create("house");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0), d = Unlit(1, 1, 0);
    system->AddTri("Wall", "Brick", VertexFormat::kUnlit, &a, &b, &c);
    // This triangle repeats c and b, so d is the one new vertex it should add.
    system->AddTri("Wall", "Brick", VertexFormat::kUnlit, &c, &b, &d);
    ASSERT_EQ(system->meshes.size(), 1u);
    Mesh* wall = system->FindMesh(InternedName("wall"));
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->sectionsByMaterial.size(), 1u);
    MeshSection* brick = wall->sectionsByMaterial.begin()->second;
    EXPECT_STRCASEEQ(brick->materialName, "brick"); // interned: the spelling met first in the process
    // Six corners were passed in, but b and c came twice: 6 - 2 = 4.
    EXPECT_EQ(brick->vertexPool->GetStagedCount(), 4);
    // Vertices are numbered in the order they are first met: a, b, c become 0, 1, 2. The second
    // triangle c, b, d finds 2 and 1 again and gives d the number 3.
    EXPECT_EQ(brick->buildIndices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // The whole flag word is compared, so a section still being built carries this bit and no
    // other.
    EXPECT_EQ(brick->flags, uint32_t(MeshSection::kConvertToStrip));
}

TEST(MeshBuildTest, LevelTrianglesGoToTheirPortalSpaces)
{
    // The rows take both ends of the range 1 to 9 and the values next to it. Levels 0 and 10, like
    // -1, fall back to space 14 and are still accepted.
    const struct {
        int32_t level;
        int32_t space;
    } cases[] = {{0, 14}, {10, 14}, {-1, 14}, {1, 1001}, {9, 1009}};
    for (const auto& c : cases) {
        // A new world for each row keeps Crown from already having the space of the row before.
        MeshWorld world;
        MeshSystem* system = world.Create("tree");
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), d = Unlit(0, 1, 0);
        ASSERT_TRUE(system->AddTriLOD("Crown", "Leaf", VertexFormat::kUnlit, &a, &b, &d, c.level));
        Mesh* crown = system->FindMesh(InternedName("crown"));
        ASSERT_NE(crown, nullptr);
        EXPECT_EQ(crown->portalSpace, c.space) << "level " << c.level;
        // The space is kept in the mesh and again in its section, and the two must agree here.
        EXPECT_EQ(crown->sectionsByMaterial.begin()->second->portalSpace, c.space);
    }
}

TEST(MeshBuildTest, AQuickTriangleOnAFreshSystemMakesMeshOneNamedLikeIt)
{
    MeshWorld world;
    MeshSystem* system = world.Create("hut");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(2, 0, 0), c = Unlit(0, 3, 1);
    ASSERT_TRUE(system->AddQuickTri(world.materials.GetMaterial(InternedName("stone")), VertexFormat::kUnlit,
                                    &a, &b, &c));
    // No mesh name was given and there is no earlier mesh to join, so the new mesh takes the
    // system's name.
    Mesh* hut = system->FindMesh(InternedName("hut"));
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(hut->meshNumber, 1);
    // Here mesh and section differ: the mesh's space stays undefined while its section is put in
    // kOutside.
    EXPECT_EQ(hut->portalSpace, MeshSystem::kUndefined);
    EXPECT_EQ(hut->sectionsByMaterial.begin()->second->portalSpace, MeshSystem::kOutside);
    // Unlit quick triangles grow the system's box.
    EXPECT_EQ(system->bounds[3], 2.0f);
    // The box holds the three minima first and then the three maxima, so index 3 is the largest x,
    // 2 from b, and index 4 the largest y, 3 from c.
    EXPECT_EQ(system->bounds[4], 3.0f);
}

TEST(MeshBuildTest, FinalisingARelativeSystemMovesItsBoxAndVerticesToTheOrigin)
{
    MeshWorld world;
    MeshSystem* system = world.Create("map03");
    // The name alone sets this flag: "map" followed by two digits.
    ASSERT_TRUE(system->flags & MeshSystem::kRelative);
    // The lowest x and y are 100 and 200, which become the offset. The extents are 110 - 100 = 10
    // and 220 - 200 = 20.
    const UnlitVertex a = Unlit(100, 200, 5), b = Unlit(110, 200, 5), c = Unlit(100, 220, 7);
    ASSERT_TRUE(system->AddTri("Ground", "Grass", VertexFormat::kUnlit, &a, &b, &c));
    EXPECT_EQ(system->CollectMeshSystem(), 1);
    // The box now starts at the origin in x and y: 100 - 100 = 0 and 200 - 200 = 0, with the
    // maxima at 10 and 20.
    EXPECT_EQ(system->bounds[0], 0.0f);
    EXPECT_EQ(system->bounds[1], 0.0f);
    EXPECT_EQ(system->bounds[3], 10.0f);
    EXPECT_EQ(system->bounds[4], 20.0f);
    // Starting from zero, MapFixup gives back the offset itself, which is the corner the box was
    // moved from.
    float x = 0, y = 0;
    EXPECT_TRUE(system->MapFixup(x, y));
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, 200.0f);
    MeshSection* grass = system->FindMesh(InternedName("ground"))->GetSection(0);
    ASSERT_NE(grass, nullptr);
    // The cast relies on the section having been filled with kUnlit vertices.
    const auto* vertices = static_cast<const UnlitVertex*>(grass->GetVertexData());
    EXPECT_EQ(vertices[2].x, 0.0f);
    // The third vertex was (100, 220, 7). Taking off the offset leaves (0, 20, 7), as z is not
    // moved.
    EXPECT_EQ(vertices[2].y, 20.0f);
    EXPECT_EQ(vertices[2].z, 7.0f);
}

TEST(MeshBuildTest, RefusedTrianglesLeaveTheSectionAsItWas)
{
    MeshWorld world;
    MeshSystem* system = world.Create("kit");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    const ThinVertex ta{0, 0, 0, 0, 0}, tb{1, 0, 0, 0, 0}, tc{0, 1, 0, 0, 0};
    ASSERT_TRUE(system->AddTri("Box", "Steel", VertexFormat::kUnlit, &a, &b, &c));
    // Clearing here leaves out whatever was logged earlier, so the count of two below belongs to
    // the two refusals, one line each.
    world.log.Clear();
    // A second format for the same material, and a format without pools.
    EXPECT_FALSE(system->AddTri("Box", "Steel", VertexFormat::kThin, &ta, &tb, &tc));
    EXPECT_FALSE(system->AddTri("Box", "Steel", VertexFormat::kScreen, &a, &b, &c));
    EXPECT_EQ(world.log.Lines().size(), 2u);
    MeshSection* steel = system->FindMesh(InternedName("box"))->sectionsByMaterial.begin()->second;
    // Three indices are those of the accepted triangle, so neither refusal appended any before
    // giving up.
    EXPECT_EQ(steel->buildIndices.size(), 3u);
    // The first accepted triangle fixes the section's format, and a later one cannot change it.
    EXPECT_EQ(steel->vertexFormat, VertexFormat::kUnlit);
}

TEST(MeshBuildTest, ASectionTakesNoVertexPast65536)
{
    MeshWorld world;
    MeshSystem* system = world.Create("grid");
    // 65,535 distinct vertices in 21,845 triangles, then one triangle of three new vertices.
    for (int t = 0; t < 21845; ++t) {
        // Triangle t takes the x values 3t, 3t + 1 and 3t + 2, so the last one, t = 21844, ends at
        // 65534. A float holds whole numbers of this size exactly, so no two vertices weld by
        // rounding.
        const float base = float(3 * t);
        const RawVertex a{base, 0, 0}, b{base + 1, 0, 0}, c{base + 2, 0, 0};
        ASSERT_TRUE(system->AddTri("Sheet", "Mesh", VertexFormat::kRaw, &a, &b, &c));
    }
    // reuse equals the very first vertex and welds with it. The other two have negative x, which
    // the loop never produced, so each needs a place of its own.
    const RawVertex reuse{0, 0, 0}, fresh{-1, 0, 0}, fresher{-2, 0, 0};
    EXPECT_TRUE(system->AddTri("Sheet", "Mesh", VertexFormat::kRaw, &reuse, &fresh, &reuse)); // 65,536th
    // The pool is full: fresh took index 65535, the largest a uint16_t can hold, and fresher would
    // need 65536.
    EXPECT_FALSE(system->AddTri("Sheet", "Mesh", VertexFormat::kRaw, &reuse, &fresher, &reuse));
    MeshSection* sheet = system->FindMesh(InternedName("sheet"))->sectionsByMaterial.begin()->second;
    // The 21,845 triangles of the loop plus the one with fresh make 21,846. The refused triangle
    // must leave no index behind.
    EXPECT_EQ(sheet->buildIndices.size(), 3u * 21846);
    EXPECT_EQ(sheet->vertexPool->GetStagedCount(), 65536);
}

TEST(MeshBuildTest, ASecondFinaliseKeepsTheEarlierSections)
{
    MeshWorld world;
    MeshSystem* system = world.Create("pier");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    system->AddTri("Deck", "Wood", VertexFormat::kUnlit, &a, &b, &c);
    // Wood becomes a finished section here, before Rope exists.
    EXPECT_EQ(system->CollectMeshSystem(), 1);
    system->AddTri("Deck", "Rope", VertexFormat::kUnlit, &a, &b, &c);
    // The same three corners in reverse order add indices but no new positions.
    system->AddTri("Deck", "Rope", VertexFormat::kUnlit, &c, &b, &a);
    EXPECT_EQ(system->CollectMeshSystem(), 2);
    Mesh* deck = system->FindMesh(InternedName("deck"));
    // Two sections show that the second call appended Rope and neither dropped Wood nor added it
    // again.
    ASSERT_EQ(deck->sectionCount, 2);
    EXPECT_STREQ(deck->GetSection(0)->materialName, "wood");
    EXPECT_STREQ(deck->GetSection(1)->materialName, "rope");
    // Two triangles of three indices each.
    EXPECT_EQ(deck->GetSection(1)->indexCount, 6);

    // Saving the finalised system writes its section arrays: load, save, load round-trips.
    ASSERT_TRUE(system->Save(false));
    MeshSystem* loaded = world.Get("pier");
    ASSERT_NE(loaded, nullptr);
    // This saves a system that itself came from a file, over the same pier.msh.
    ASSERT_TRUE(loaded->Save(false));
    // Without the delete, the next Get would answer from the registry and the file just written
    // would not be read.
    world.factory.DeleteMeshSystem(InternedName("pier"));
    MeshSystem* again = world.Get("pier");
    ASSERT_NE(again, nullptr);
    // The first system's Deck is compared with the copy that went through two saves and two loads.
    ExpectSameSections(*deck, *again->FindMesh(InternedName("deck")));
}

TEST(MeshFactoryTest, NullIsNoSystemAndLeavesTheRegistryAlone)
{
    MeshWorld world;
    // The word "null" is treated as the absence of a system, so it is not even entered as a failed
    // name.
    EXPECT_EQ(world.Get("null"), nullptr);
    EXPECT_TRUE(world.factory.Systems().empty());
}

TEST(MeshFactoryTest, AFileWithoutMeshesAnswersNullAndIsNotRetried)
{
    MeshWorld world;
    // The name and its terminator fill bytes 0 to 5, the flags follow at 6, and the last four
    // bytes are the mesh count, left at zero: 6 + 4 + 24 + 4 = 38 bytes.
    std::string body = std::string("empty") + '\0';
    body.resize(body.size() + 4 + 24 + 4, '\0');
    // With this bit clear, the missing triangle tree would be a fatal error, and the test would
    // not get as far as the empty mesh list.
    PutInt(body, 6, MeshSystem::kNoTriangleTree);
    world.dir.Write("empty.msh", WriteChunks({{"meshsystem", 2, 0, body}}));
    EXPECT_EQ(world.Get("empty"), nullptr);
    // The failed name stays in the registry, which is what stops a second attempt.
    ASSERT_EQ(world.factory.Systems().count(InternedName("empty")), 1u);

    // A good file under the name now: the name is not tried again.
    MeshSystem* good = world.Create("empty");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    good->AddTri("M", "m", VertexFormat::kUnlit, &a, &b, &c);
    ASSERT_TRUE(good->Save(false));
    // It starts as true so that finding false afterwards proves that the call wrote it.
    bool newlyLoaded = true;
    EXPECT_EQ(world.factory.GetMeshSystem(InternedName("empty"), newlyLoaded), nullptr);
    EXPECT_FALSE(newlyLoaded);
}

TEST(MeshFactoryTest, MapAndLavaNamesWithTwoDigitsAreRelative)
{
    // The name has to begin with the lower-case prefix and two digits, and anything may follow. So
    // "map07_east" counts, while "map7a" fails on its second digit, "Map07" on its case, "lava1"
    // on its length and "amap07" on its start.
    const struct {
        const char* name;
        bool relative;
    } cases[] = {{"map07", true},  {"lava12", true}, {"map07_east", true}, {"map7a", false},
                 {"Map07", false}, {"lava1", false}, {"amap07", false}};
    for (const auto& c : cases)
        EXPECT_EQ(MeshSystem::HasRelativeName(c.name), c.relative) << c.name;

    MeshWorld world;
    MeshSystem* built = world.Create("map07");
    const UnlitVertex a = Unlit(300, 400, 1), b = Unlit(310, 400, 1), c = Unlit(300, 450, 2);
    built->AddTri("Land", "Dirt", VertexFormat::kUnlit, &a, &b, &c);
    ASSERT_TRUE(built->Save(false));
    // The system was saved without being finalised by the test, so the shift is checked here
    // through saving and loading alone.
    MeshSystem* loaded = world.Get("map07");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->bounds[0], 0.0f);
    EXPECT_EQ(loaded->bounds[1], 0.0f);
    // 450 - 400 = 50, the extent in y once the box starts at zero.
    EXPECT_EQ(loaded->bounds[4], 50.0f);
    float x = 0, y = 0;
    loaded->MapFixup(x, y);
    EXPECT_EQ(x, 300.0f);
    EXPECT_EQ(y, 400.0f);
    const auto* vertices = static_cast<const UnlitVertex*>(
        loaded->FindMesh(InternedName("land"))->GetSection(0)->GetVertexData());
    // Taking the largest y leaves the check independent of the order in which the file holds the
    // vertices.
    float maxY = 0;
    for (int i = 0; i < 3; ++i)
        maxY = std::max(maxY, vertices[i].y);
    EXPECT_EQ(maxY, 50.0f);
}

// A built system of two meshes saved as the named file; returns its chunks.
std::vector<Chunk> SaveSample(MeshWorld& world, const char* name)
{
    MeshSystem* built = world.Create(name);
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    built->AddTri("Hull", "Paint", VertexFormat::kUnlit, &a, &b, &c);
    // Hull now has two sections and Mast will have one. The damage cases below depend on this.
    built->AddTri("Hull", "Glass", VertexFormat::kUnlit, &a, &c, &b);
    built->AddTri("Mast", "Wood", VertexFormat::kUnlit, &a, &b, &c);
    // This has to be EXPECT and not ASSERT, because an ASSERT can only be used in a function
    // returning void.
    EXPECT_TRUE(built->Save(false));
    return ParseChunks(world.dir.Read(std::string(name) + ".msh"));
}

TEST(MeshFactoryTest, AnOldLayoutFileLoadsItsMeshesWithoutSections)
{
    MeshWorld world;
    std::vector<Chunk> chunks = SaveSample(world, "boat");
    // Only the version numbers in the header change. The section chunks stay in the file, so the
    // empty meshes below come from the loader's choice by version.
    FindChunk(chunks, "meshsystem")->major = 1;
    FindChunk(chunks, "meshsystem")->minor = 1;
    world.dir.Write("old.msh", WriteChunks(chunks));
    // The stored name replaces the one asked for; the registry keeps the name asked for.
    MeshSystem* old = world.Get("old");
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old->name.Text(), "boat");
    // Hull and Mast must both still be there, although their sections are not.
    ASSERT_EQ(old->meshes.size(), 2u);
    for (const auto& [name, mesh] : old->meshes) {
        EXPECT_EQ(mesh->sectionCount, 0);
        EXPECT_EQ(mesh->GetSection(0), nullptr);
    }
}

TEST(MeshFactoryTest, TheLevelOfDetailTableTakesTheFirstMeshOfEachSpace)
{
    MeshWorld world;
    LodCurveFactory curves;
    const char* begin[] = {"lod_begin", "tower"};
    // The curve is begun under the system's own name and before the system is loaded.
    curves.Execute(LodCurveFactory::kBegin, 2, begin);
    MeshSystem* built = world.Create("tower");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    // North and South both end up in kOutside, so two meshes compete for slot 0.
    built->AddTri("North", "Stone", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTri("South", "Stone", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTriLOD("Mid", "Stone", VertexFormat::kUnlit, &a, &b, &c, 2);
    // Level 9 is a valid level for building, with space 1009, yet the table has no place for it.
    built->AddTriLOD("Last", "Stone", VertexFormat::kUnlit, &a, &b, &c, 9);
    ASSERT_TRUE(built->Save(false));
    MeshSystem* loaded = world.Get("tower");
    ASSERT_NE(loaded, nullptr);
    // "First" means first in the order of the meshes container, which need not be the order of
    // building, so it is looked up here and not assumed to be North.
    Mesh* firstOutside = nullptr;
    for (const auto& [name, mesh] : loaded->meshes)
        if (mesh->portalSpace == MeshSystem::kOutside && !firstOutside)
            firstOutside = mesh;
    EXPECT_EQ(loaded->GetLodSlot(0), firstOutside);
    EXPECT_EQ(loaded->GetLodSlot(2), loaded->FindMesh(InternedName("mid")));
    for (int slot = 0; slot < MeshSystem::kLodSlots; ++slot)
        EXPECT_NE(loaded->GetLodSlot(slot), loaded->FindMesh(InternedName("last"))) << slot;
}

TEST(MeshFactoryTest, AnUberPlaceholderAnswersUntilTheUberFileIsLoaded)
{
    MeshWorld world;
    UberMesh uber(InternedName("uber"));
    // The global pointer is shared by the whole process and uber lives on this test's stack, so
    // the former value is kept to be put back at the end.
    UberMesh* previous = UberMesh::GetGlobal();
    UberMesh::SetGlobal(&uber);
    // No file of this name exists. While the uber file is not yet loaded, that gives a placeholder
    // and not a failure.
    MeshSystem* placeholder = world.Get("ghost");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->kind, MeshSystem::kPlaceholder);
    EXPECT_TRUE(placeholder->IsValid());
    // The second request must get the same object from the registry and not another placeholder.
    EXPECT_EQ(world.Get("ghost"), placeholder);
    uber.loaded = true;
    // A new name is needed, as "ghost" is already registered. With the uber file loaded, a missing
    // system is final and the answer is null.
    EXPECT_EQ(world.Get("phantom"), nullptr);
    // at() throws for an unknown name, so this also shows that the null was recorded.
    EXPECT_EQ(world.factory.Systems().at(InternedName("phantom")), nullptr);
    UberMesh::SetGlobal(previous);
}

TEST(MeshFileDamageTest, DamagedFilesAreRefusedWithALogLine)
{
    const struct {
        const char* what;
        std::function<void(std::vector<Chunk>&)> damage;
    } cases[] = {
        {"two sections at one index",
         [](std::vector<Chunk>& c) {
             // The hull's second section takes the index of its first.
             for (Chunk& chunk : c)
                 if (chunk.name == "meshsection" && chunk.body.rfind("glass", 0) == 0)
                     PutInt(chunk.body, SectionWords(chunk.body) + 4, 0);
         }},
        {"a section index past the count",
         [](std::vector<Chunk>& c) {
             // SectionWords gives the offset where the section's integers begin. The section's
             // index stands 4 bytes in.
             std::string& body = FindChunk(c, "meshsection")->body;
             // No mesh of the sample has more than two sections, so 7 is out of range whichever
             // section comes first.
             PutInt(body, SectionWords(body) + 4, 7);
         }},
        {"an index past the pool",
         [](std::vector<Chunk>& c) {
             std::string& body = FindChunk(c, "meshsection")->body;
             // The indices start at offset 48, right after their count. Each sample section has
             // three vertices, so 2 is the highest valid index and 9 points past the pool.
             body[SectionWords(body) + 48] = 9;
         }},
        {"more indices than the chunk holds",
         [](std::vector<Chunk>& c) {
             std::string& body = FindChunk(c, "meshsection")->body;
             // 1000 indices of two bytes would need 2000 bytes, while the section really holds a
             // single triangle.
             PutInt(body, SectionWords(body) + 44, 1000);
         }},
        {"a negative index count",
         [](std::vector<Chunk>& c) {
             std::string& body = FindChunk(c, "meshsection")->body;
             // A test for too large a count would let -3 through, so the sign needs its own
             // refusal.
             PutInt(body, SectionWords(body) + 44, -3);
         }},
        {"a chunk between a section and its pool",
         [](std::vector<Chunk>& c) {
             const auto at =
                 std::find_if(c.begin(), c.end(), [](const Chunk& k) { return k.name == "vertexpool"; });
             // The pool is expected directly after its section, so even a harmless chunk in
             // between must stop the load.
             c.insert(at, Chunk{"note", 1, 0, "x"});
         }},
        {"more meshes than chunks",
         [](std::vector<Chunk>& c) {
             std::string& body = FindChunk(c, "meshsystem")->body;
             // The mesh count is the last integer of the header chunk.
             PutInt(body, body.size() - 4, 1000);
         }},
        {"a pool larger than its chunk",
         [](std::vector<Chunk>& c) { PutInt(FindChunk(c, "vertexpool")->body, 0, 500); }},
    };
    for (const auto& c : cases) {
        // A failed name is remembered and not tried again, so each case needs a new world to load
        // "hurt" at all.
        MeshWorld world;
        std::vector<Chunk> chunks = SaveSample(world, "ship");
        c.damage(chunks);
        world.dir.Write("hurt.msh", WriteChunks(chunks));
        // Saving the sample may have logged, so the log is emptied to leave just the lines of the
        // load.
        world.log.Clear();
        EXPECT_EQ(world.Get("hurt"), nullptr) << c.what;
        EXPECT_FALSE(world.log.Lines().empty()) << c.what;
        // These refusals go to the log alone. The host's error list is for the fatal cases of the
        // next test.
        EXPECT_TRUE(world.host.errors.empty()) << c.what;
    }
}

TEST(MeshFileDamageTest, MissingSectionsAndTreeStayFatal)
{
    const struct {
        const char* what;
        std::function<void(std::vector<Chunk>&)> damage;
        // The line number that the fatal error reports to the host, which tells which check was
        // reached.
        int line;
    } cases[] = {
        {"no section chunks",
         [](std::vector<Chunk>& c) {
             // The pools go together with their sections, so no pool is left without an owner and
             // the missing sections are the one thing wrong.
             std::erase_if(c,
                           [](const Chunk& k) { return k.name == "meshsection" || k.name == "vertexpool"; });
         },
         809},
        {"a section cut short", [](std::vector<Chunk>& c) { FindChunk(c, "meshsection")->body.resize(10); },
         740},
        {"a section of format 5",
         [](std::vector<Chunk>& c) {
             std::string& body = FindChunk(c, "meshsection")->body;
             // The vertex format stands 16 bytes into the section's integers.
             PutInt(body, SectionWords(body) + 16, 5);
         },
         740},
        {"no triangle tree",
         [](std::vector<Chunk>& c) {
             std::string& body = FindChunk(c, "meshsystem")->body;
             // The flags follow the name's terminator: "ship" ends at byte 4, so they start at 5.
             // Zero clears kNoTriangleTree, and the file now promises a tree it does not have.
             PutInt(body, body.find('\0') + 1, 0);
         },
         1496},
    };
    for (const auto& c : cases) {
        MeshWorld world;
        std::vector<Chunk> chunks = SaveSample(world, "ship");
        c.damage(chunks);
        world.dir.Write("hurt.msh", WriteChunks(chunks));
        EXPECT_EQ(world.Get("hurt"), nullptr) << c.what;
        // Exactly one error means that the load stopped there with no further ones, and it makes
        // errors[0] valid below.
        ASSERT_EQ(world.host.errors.size(), 1u) << c.what;
        EXPECT_EQ(world.host.errors[0].line, c.line) << c.what;
    }
}

TEST(MeshFileDamageTest, NamesThatLeaveTheDataFoldersAreNotOpened)
{
    MeshWorld world;
    // The four ways out are an absolute path, a leading parent folder, a path that goes down one
    // folder and up two, and a drive letter.
    for (const char* name : {"/etc/passwd", "../outside", "maps/../../x", "c:\\windows"}) {
        // Emptied for each name, or the message for an earlier one would satisfy the check.
        world.log.Clear();
        EXPECT_EQ(world.Get(name), nullptr) << name;
        EXPECT_TRUE(world.log.Contains("leaves the data folders")) << name;
    }
}

} // namespace
