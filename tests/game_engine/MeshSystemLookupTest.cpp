// Mesh-system lookups: section names within a capacity, section descriptions, level-of-detail meshes,
// material use through overlays, skin and material swaps, and the bones deform sections use.
#include "game_engine/effects/DecalProjector.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/render/CustomMaterial.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using namespace meshtest;

// A finalised system whose mesh "body" has a section for each material, and a PS_LOD3 mesh "far".
MeshSystem* Build(MeshWorld& world, const char* name, std::vector<const char*> materials)
{
    MeshSystem* system = world.Create(name);
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0), d = Unlit(1, 1, 0);
    // Each material gets the same unit square as two triangles that share corners b and c. Six
    // corners go in and four vertices are kept, which is where the "4 vertices" in the section
    // descriptions comes from.
    for (const char* material : materials) {
        system->AddTri("Body", material, VertexFormat::kUnlit, &a, &b, &c);
        system->AddTri("Body", material, VertexFormat::kUnlit, &c, &b, &d);
    }
    system->AddTriLOD("Far", "Plain", VertexFormat::kUnlit, &a, &b, &c, 3);
    // The system is collected only after the last triangle is in; the lookups in these tests run
    // on the collected meshes.
    system->CollectMeshSystem();
    return system;
}

TEST(MeshLookupTest, SectionNamesStopAtTheCapacity)
{
    MeshWorld world;
    MeshSystem* system = Build(world, "five", {"m1", "m2", "m3", "m4", "m5"});
    const char* names[5] = {};
    // The result is the number of names written, not the five that exist, and names[2] staying
    // null shows that nothing is written past the capacity. The mesh was added as "Body" and is
    // found as "body", since interned names compare without case.
    EXPECT_EQ(system->GetMeshSections(InternedName("body"), names, 2), 2);
    EXPECT_STREQ(names[0], "m1");
    EXPECT_STREQ(names[1], "m2");
    EXPECT_EQ(names[2], nullptr);
    EXPECT_EQ(system->GetMeshSections(InternedName("none"), names, 5), 0);
    const char* text = nullptr;
    int32_t bytes = 0;
    ASSERT_TRUE(system->GetMeshSectionInfo(InternedName("body"), InternedName("m3"), text, bytes));
    // The byte count is the vertex data: 4 vertices of 32 bytes make 128.
    EXPECT_STREQ(text, "TriangleList : unlitvertex : 4 vertices : 128 bytes.");
    EXPECT_EQ(bytes, 128);
}

TEST(MeshLookupTest, LevelMeshesComeFromPortalSpacesWithoutSkeletons)
{
    MeshWorld world;
    MeshSystem* system = Build(world, "levels", {"m1"});
    // Triangles added with plain AddTri form level 0, while "Far" was added for level 3. An index
    // with no mesh, such as 10, gives null and not the nearest level.
    EXPECT_EQ(system->GetLodMesh(0), system->FindMesh(InternedName("body")));
    EXPECT_EQ(system->GetLodMesh(3), system->FindMesh(InternedName("far")));
    EXPECT_EQ(system->GetLodMesh(10), nullptr);
}

TEST(MeshLookupTest, OverlayMaterialsAreUsedUnderTheirBaseName)
{
    MeshWorld world;
    // The overlay flag is set on the shared material before the system is built from it.
    world.materials.GetMaterial(InternedName("brick+moss"))->flags |= Material::kOverlay;
    MeshSystem* system = Build(world, "wall", {"brick+moss", "mortar"});
    EXPECT_TRUE(system->UsesMaterial("BRICK"));
    EXPECT_TRUE(system->UsesMaterial("mortar"));
    // Only the part before the plus sign stands for the material, so the overlay's own name does
    // not count as used.
    EXPECT_FALSE(system->UsesMaterial("moss"));
    std::vector<const char*> names;
    system->GetMaterialList(names);
    // Interned names keep the spelling met first ("BRICK" above): compare without case.
    std::vector<std::string> texts(names.begin(), names.end());
    for (std::string& text : texts)
        for (char& ch : text)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // The order of the list is not under test, so it is sorted. It holds "brick" beside
    // "brick+moss" although no section uses plain brick, and "plain" comes from the far mesh.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"brick", "brick+moss", "mortar", "plain"}));

    std::vector<const char*> from, to;
    // The swap is asked for by base name and carries the overlay along: "brick+moss" becomes
    // "stone+moss". There is one pair because plain "brick" is not the material of a section.
    EXPECT_TRUE(system->CollectMaterialSwaps("brick", "stone", from, to));
    ASSERT_EQ(from.size(), 1u);
    EXPECT_STREQ(from[0], "brick+moss");
    EXPECT_STREQ(to[0], "stone+moss");
}

TEST(MeshLookupTest, SkinSwapsTakeMaterialsEndingInTheSuffix)
{
    MeshWorld world;
    MeshSystem* system = Build(world, "tank", {"tank_red", "tank_red+decal", "red_tank"});
    CustomMaterial custom;
    // The suffix is compared without case and against the part before a plus sign, so "tank_red"
    // and "tank_red+decal" both match. "red_tank" contains the word but does not end in the
    // suffix.
    EXPECT_TRUE(system->AddSkinSwaps(custom, "tank_blue", "_RED", nullptr));
    Material* to = nullptr;
    EXPECT_TRUE(custom.FindSwap(world.materials.GetMaterial(InternedName("tank_red")), to));
    EXPECT_EQ(to, world.materials.GetMaterial(InternedName("tank_blue")));
    EXPECT_TRUE(custom.FindSwap(world.materials.GetMaterial(InternedName("tank_red+decal")), to));
    EXPECT_FALSE(custom.FindSwap(world.materials.GetMaterial(InternedName("red_tank")), to));
}

TEST(MeshLookupTest, UsedBonesBringTheirAncestors)
{
    MeshWorld world;
    MeshSystem* system = world.Create("body");
    // The three corners lie on one line, which does no harm here because only their bone indices
    // are read.
    DeformVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].x = float(i);
        v[i].firstBone = 3;
        v[i].secondBone = i == 0 ? 9 : 3; // 9 lies past the table
    }
    system->AddTri("Skin", "Flesh", VertexFormat::kDeform, &v[0], &v[1], &v[2]);
    system->CollectMeshSystem();
    // Each entry is the parent of the bone at that index, with -1 for the root. Bone 3 leads to 1
    // and 1 to 0, so bones 0, 1 and 3 are marked and the count is 3; bone 9 is beyond the five
    // entries and is skipped.
    const int32_t parents[5] = {-1, 0, 1, 1, 0};
    std::vector<uint8_t> used;
    int32_t count = 0;
    system->FindMesh(InternedName("skin"))->MarkUsedBones(used, parents, 5, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(used, (std::vector<uint8_t>{1, 1, 0, 1, 0}));
    // This count takes no parent table, so it adds no ancestors and has no limit against which to
    // drop bone 9.
    EXPECT_EQ(system->CountUsedBones(), 2) << "bones 3 and 9, each once";
}

// Takes the mesh of one name and counts the offers.
class TakingProjector final : public DecalProjector {
public:
    explicit TakingProjector(const char* wanted) : m_wanted(wanted) {}
    // Returning true ends the walk over the meshes. The name is recorded before the comparison, so
    // the mesh that is taken is also the last one in the list.
    bool TakeMesh(Mesh& mesh) override
    {
        offered.push_back(mesh.name.Text());
        return mesh.name == m_wanted;
    }
    std::vector<std::string> offered;

private:
    InternedName m_wanted;
};

// The two vectors grow together: the handle at an index belongs to the name at the same index.
class ListedMaterials final : public MaterialListCallback {
public:
    void OnMaterial(EngineHandle* handle, const char* const* name) override
    {
        handles.push_back(handle);
        names.push_back(*name);
    }
    std::vector<EngineHandle*> handles;
    std::vector<std::string> names;
};

TEST(MeshLookupTest, MeshesAreOfferedInOrderAndMaterialsListedWithRepeats)
{
    MeshWorld world;
    MeshSystem* system = Build(world, "hut", {"thatch", "wood"});
    TakingProjector takesBody("body");
    EXPECT_TRUE(system->AnyMesh(takesBody));
    ASSERT_FALSE(takesBody.offered.empty());
    // The test does not fix which mesh is offered first; it asks only that "body" comes last once
    // it has been taken.
    EXPECT_EQ(takesBody.offered.back(), "body") << "no mesh is offered after the one taken";
    TakingProjector takesNone("roof");
    EXPECT_FALSE(system->AnyMesh(takesNone));
    // With no taker the walk reaches both meshes, "body" and "far".
    EXPECT_EQ(takesNone.offered.size(), 2u);

    ListedMaterials listed;
    system->GetMaterialList(listed);
    ASSERT_EQ(listed.names.size(), 3u);
    // The position is searched for because the order of the meshes is left open; only the two
    // sections within "body" must be neighbours.
    const auto thatch = std::find(listed.names.begin(), listed.names.end(), "thatch");
    ASSERT_NE(thatch, listed.names.end());
    EXPECT_EQ(*(thatch + 1), "wood") << "sections in array order";
    EXPECT_EQ(listed.handles[size_t(thatch - listed.names.begin())],
              world.materials.GetMaterial(InternedName("thatch"))->GetHandle());

    std::vector<const char*> meshNames;
    system->CollectMeshNames(meshNames);
    EXPECT_EQ(meshNames.size(), 2u);
    int32_t bytes = 0;
    EXPECT_STREQ(system->FindMesh(InternedName("body"))->GetSectionInfo("wood", bytes),
                 "TriangleList : unlitvertex : 4 vertices : 128 bytes.");
    // A material without a section in the mesh gives null in place of a description.
    EXPECT_EQ(system->FindMesh(InternedName("body"))->GetSectionInfo("slate", bytes), nullptr);
}

TEST(MeshLookupTest, TheFirstOverlayNameAndASharedMaterial)
{
    MeshWorld world;
    const char* overlay = nullptr;
    // No material here has a plus sign in its name, so the call reports false.
    EXPECT_FALSE(Build(world, "plainwall", {"stone"})->GetFirstOverlayName(overlay));
    MeshSystem* system = world.Create("mossy");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    system->AddTri("Wall", "stone+lichen", VertexFormat::kUnlit, &a, &b, &c);
    system->AddTri("Wall", "stone", VertexFormat::kUnlit, &a, &b, &c);
    system->CollectMeshSystem();
    ASSERT_TRUE(system->GetFirstOverlayName(overlay));
    // The part after the plus sign is returned, without the base name.
    EXPECT_STREQ(overlay, "lichen");

    Material* gold = world.materials.GetMaterial(InternedName("gold"));
    system->SetMaterial(gold);
    std::vector<const char*> names;
    system->GetMaterialList(names);
    // One material now stands for all sections and is listed once. The vectors compare pointers
    // and not text, which works because the expected pointer is the material's own interned name.
    EXPECT_EQ(names, (std::vector<const char*>{gold->name.Text()}));
}

} // namespace
