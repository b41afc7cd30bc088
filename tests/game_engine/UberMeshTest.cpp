// The uber mesh file: its encodings, shared tables, the writer's Add and Save, and loading mesh systems back
// equal to their ".msh" files, as placeholders are filled, and refusing damaged files.
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace meshtest;

// Builds small mesh systems in a temporary world, packs them into an uber mesh and checks what
// comes back. The first two tests call the packing and table functions directly; the later ones
// save ".msh" files through SaveSystem, since Add takes a system by name and needs its file.
// Writing then runs Add, Save, and reading runs Load, after which the world hands out the loaded
// systems by name. ExpectSameSystems compares such a system with the one read from its own file.
TEST(UberMeshTest, NormalsAndBoneWordsPackAsTheFileStoresThem)
{
    // A component c is stored as (c + 1) * 512, held within 0 to 1023, and decoded as field / 512
    // - 1. So 0.5 gives 768 and returns exactly, while 1.0 would give 1024, is held at 1023 and
    // returns as 511/512.
    const struct {
        float component;
        int32_t field;
        float decoded;
    } normals[] = {{1.0f, 1023, 511.0f / 512.0f},
                   {-1.0f, 0, -1.0f},
                   {-1.5f, 0, -1.0f},
                   {0.5f, 768, 0.5f},
                   {0.0f, 512, 0.0f},
                   {2.0f, 1023, 511.0f / 512.0f}};
    for (const auto& n : normals) {
        EXPECT_EQ(UberMesh::PackNormalComponent(n.component), n.field) << n.component;
        float x = 0, y = 0, z = 0;
        UberMesh::UnpackNormal(UberMesh::PackNormal(n.component, 0, n.component), x, y, z);
        EXPECT_EQ(x, n.decoded) << n.component;
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(z, n.decoded);
    }
    // The weight sits in the upper 16 bits, scaled by 16384, so 0.25 becomes 4096; the first bone
    // takes bits 8 to 15 and the second the low 8.
    const uint32_t word = UberMesh::PackBoneWeight(3, 7, 0.25f);
    EXPECT_EQ(word, 4096u << 16 | 3u << 8 | 7u);
    uint8_t first = 0, second = 0;
    float weight = 0;
    UberMesh::UnpackBoneWeight(word, first, second, weight);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(weight, 0.25f);
    // A negative weight has to keep its sign through the upper half of an unsigned word.
    UberMesh::UnpackBoneWeight(UberMesh::PackBoneWeight(1, 2, -0.5f), first, second, weight);
    EXPECT_EQ(weight, -0.5f);
}

TEST(UberMeshTest, PositionsWithinTheToleranceShareOneTableEntry)
{
    UberMesh writer(InternedName("shared"));
    // The repeated (1, 2, 3) adds no entry, and 0 falls on the entry made by 5e-9. 1e-7 is too far
    // from that one and gets its own: five references, three entries.
    writer.WritePosition(1, 2, 3);
    writer.WritePosition(1, 2, 3);
    writer.WritePosition(0, 0, 5e-9f);
    writer.WritePosition(0, 0, 0);
    writer.WritePosition(0, 0, 1e-7f);
    EXPECT_EQ(writer.positionReferences, 5);
    EXPECT_EQ(writer.uniquePositions, 3);
    writer.WriteTexel(0.5f, 0.5f);
    writer.WriteTexel(0.5f, 0.5f);
    EXPECT_EQ(writer.uniqueTexels, 1);
    EXPECT_EQ(writer.texelReferences, 2);
    const std::string report = writer.Report();
    EXPECT_NE(report.find("Position Count          :        5\n"), std::string::npos);
    EXPECT_NE(report.find("Unique Position Count   :        3\n"), std::string::npos);
}

// Makes one mesh with two sections, one per material: two unlit triangles sharing an edge, and a
// lit one. x shifts every vertex, so two systems saved with the same x have identical positions.
// The assertion ends only this helper; the calling test goes on after a failure.
void SaveSystem(MeshWorld& world, const std::string& name, float x)
{
    MeshSystem* built = world.Create(name.c_str());
    const UnlitVertex a = Unlit(x, 0, 0, 0, 0), b = Unlit(x + 1, 0, 0, 1, 0), c = Unlit(x, 1, 0, 0, 1),
                      d = Unlit(x + 1, 1, 0, 1, 1);
    built->AddTri("Face", "Paint", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTri("Face", "Paint", VertexFormat::kUnlit, &c, &b, &d);
    const LitVertex la = Lit(x, 0, 1, 0xFF0000FF), lb = Lit(x + 1, 0, 1, 0xFF00FF00), lc = Lit(x, 1, 1, 0);
    built->AddTri("Face", "Light", VertexFormat::kLit, &la, &lb, &lc);
    ASSERT_TRUE(built->Save(false));
}

// Equal mesh counts, together with each name of a being found in b, prove that both hold the same
// set of names. Sections are matched by index, so their order has to survive as well.
void ExpectSameSystems(MeshSystem& a, MeshSystem& b)
{
    EXPECT_EQ(a.flags, b.flags);
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    for (const auto& [name, mesh] : a.meshes) {
        Mesh* other = b.FindMesh(name);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(mesh->sectionCount, other->sectionCount);
        for (int32_t i = 0; i < mesh->sectionCount; ++i) {
            MeshSection* x = mesh->GetSection(i);
            MeshSection* y = other->GetSection(i);
            EXPECT_STREQ(x->materialName, y->materialName);
            const auto ix = x->Indices(), iy = y->Indices();
            EXPECT_EQ(std::vector<uint16_t>(ix.begin(), ix.end()),
                      std::vector<uint16_t>(iy.begin(), iy.end()));
            // Must stop here on a mismatch, because the memcmp below reads x's byte count from
            // both buffers.
            ASSERT_EQ(x->vertexBytes, y->vertexBytes);
            // Formats other than unlit must come back bit for bit. Unlit vertices go field by
            // field, as their normals lose precision.
            if (x->vertexFormat != VertexFormat::kUnlit) {
                EXPECT_EQ(0, std::memcmp(x->GetVertexData(), y->GetVertexData(), size_t(x->vertexBytes)));
                continue;
            }
            // Normals are stored in 10 bits a component: 1 comes back as 511/512.
            const auto* vx = static_cast<const UnlitVertex*>(x->GetVertexData());
            const auto* vy = static_cast<const UnlitVertex*>(y->GetVertexData());
            for (int32_t v = 0; v < x->vertexCount; ++v) {
                EXPECT_EQ(vx[v].x, vy[v].x);
                EXPECT_EQ(vx[v].y, vy[v].y);
                EXPECT_EQ(vx[v].u, vy[v].u);
                EXPECT_EQ(vx[v].v, vy[v].v);
                // The limit is inclusive, so a normal of 1 returning as 511/512, exactly 1/512
                // off, still passes.
                EXPECT_NEAR(vx[v].nz, vy[v].nz, 1.0f / 512);
            }
        }
    }
}

TEST(UberMeshTest, TwoSystemsSavedAndLoadedDecodeLikeTheirFiles)
{
    MeshWorld world;
    SaveSystem(world, "left", 0);
    SaveSystem(world, "right", 0); // the same positions: stored once
    {
        UberMesh writer(InternedName("world"));
        ASSERT_TRUE(writer.Add(InternedName("left")));
        ASSERT_TRUE(writer.Add(InternedName("right")));
        EXPECT_FALSE(writer.Add(InternedName("missing")));
        // The second system found all its positions in the table, doubling the references but not
        // the entries. It also shows that the refused "missing" left both counts in proportion.
        EXPECT_EQ(writer.uniquePositions * 2, writer.positionReferences);
        ASSERT_TRUE(writer.Save());
    }
    // These copies come from the ".msh" files and are the reference for the comparison. The test
    // took them itself, so it has to return them at the end.
    auto* left = world.memory.Take<MeshSystem>(InternedName("left"), MeshSystem::kLoaded);
    auto* right = world.memory.Take<MeshSystem>(InternedName("right"), MeshSystem::kLoaded);
    {
        // The scope matters: the systems obtained through world.Get belong to this reader and are
        // gone once it is destroyed, so they are compared inside it.
        UberMesh reader(InternedName("world"));
        ASSERT_TRUE(reader.Load(false));
        ASSERT_EQ(reader.LoadedSystems().size(), 2u);
        MeshSystem* fromUber = world.Get("left");
        ASSERT_NE(fromUber, nullptr);
        EXPECT_EQ(fromUber->kind, MeshSystem::kFromUber);
        // Decoded on demand: the pools hold no data until asked.
        ExpectSameSystems(*left, *fromUber);
        ExpectSameSystems(*right, *world.Get("right"));
    }
    // Releasing the reader deletes what it loaded.
    EXPECT_EQ(world.factory.Systems().count(InternedName("left")), 0u);
    world.memory.Return(left);
    world.memory.Return(right);
}

TEST(UberMeshTest, AddTakesNamesOfUpTo62Characters)
{
    MeshWorld world;
    const std::string longest(62, 'q'), tooLong(63, 'q');
    SaveSystem(world, longest, 0);
    // The file for the 63-character name exists too, so the refusal below is due to the length and
    // not to a missing file.
    SaveSystem(world, tooLong, 0);
    UberMesh writer(InternedName("names"));
    EXPECT_TRUE(writer.Add(InternedName(longest.c_str())));
    const int32_t references = writer.positionReferences;
    EXPECT_FALSE(writer.Add(InternedName(tooLong.c_str())));
    // A refused name must leave the tables as they were, with no positions of the rejected system
    // counted.
    EXPECT_EQ(writer.positionReferences, references);
}

// Gives the tag and ten 32-bit words, 44 bytes in all, with no data behind them. A header with
// nonzero counts therefore promises more than the file holds.
std::string Header(uint32_t n, const uint32_t counts[7])
{
    std::string bytes = "uber";
    const uint32_t words[10] = {1, 1, n, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], 0};
    for (uint32_t word : words)
        bytes.append(reinterpret_cast<const char*>(&word), 4);
    return bytes;
}

TEST(UberMeshTest, AnEmptyFileLoadsAndForeignOrShortFilesAreRefused)
{
    MeshWorld world;
    const uint32_t none[7] = {};
    world.dir.Write("empty.ubr", Header(0, none));
    UberMesh empty(InternedName("empty"));
    EXPECT_TRUE(empty.Load(false));
    EXPECT_TRUE(empty.LoadedSystems().empty());

    // One count claims 1000 entries, but the file ends right after the header.
    const uint32_t big[7] = {1000, 0, 0, 0, 0, 0, 0};
    world.dir.Write("short.ubr", Header(0, big));
    // Only the four tag bytes differ from the valid empty file, so the tag alone causes the
    // refusal.
    world.dir.Write("foreign.ubr", "ubar" + Header(0, none).substr(4));
    for (const char* name : {"short", "foreign", "absent"}) {
        // Braces are needed: with parentheses this line would declare a function taking an
        // InternedName called name.
        UberMesh reader{InternedName(name)};
        EXPECT_FALSE(reader.Load(true)) << name;
        // A failed load still counts as loaded, whether the file was damaged or absent.
        EXPECT_TRUE(reader.IsLoaded()) << name;
    }
}

TEST(UberMeshTest, APlaceholderIsFilledByTheLoad)
{
    MeshWorld world;
    SaveSystem(world, "crate", 0);
    {
        UberMesh writer(InternedName("uber"));
        ASSERT_TRUE(writer.Add(InternedName("crate")));
        ASSERT_TRUE(writer.Save());
    }
    UberMesh global(InternedName("uber"));
    UberMesh* previous = UberMesh::GetGlobal();
    UberMesh::SetGlobal(&global);
    // With a global uber mesh set but not yet loaded, asking for a system it may supply gives a
    // placeholder instead of null.
    MeshSystem* placeholder = world.Get("crate");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->kind, MeshSystem::kPlaceholder);
    ASSERT_TRUE(global.Load(true));
    // The load fills the same object in place, so pointers handed out earlier stay valid and need
    // not be fetched again.
    EXPECT_EQ(world.Get("crate"), placeholder);
    EXPECT_EQ(placeholder->kind, MeshSystem::kFromUber);
    // The mesh was added as "Face" and is found as "face". Its two sections are the two materials
    // of SaveSystem.
    EXPECT_EQ(placeholder->FindMesh(InternedName("face"))->sectionCount, 2);
    // Once the global uber mesh is loaded, a name it does not hold gives null, not another
    // placeholder.
    EXPECT_EQ(world.Get("other"), nullptr);
    // The global pointer refers to a local object, so the former one has to be put back before
    // that object is destroyed.
    UberMesh::SetGlobal(previous);
}

} // namespace
