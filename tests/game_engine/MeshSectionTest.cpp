// Mesh sections: when a saved section keeps its strip, vertex reordering, the material name rule, and what
// a section hands to the draw queue under overrides, hides and swaps.
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "utils/ChunkWriter.h"

#include "MeshTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace meshtest;

// The stripifier stands in with a strip of the length asked for, over the first vertices in order.
struct FakeStrips {
    // The builder is one shared setting, so the object must be alive during the save that is to
    // use it; its destructor puts the earlier builder back for whatever runs next.
    FakeStrips() : previous(MeshSection::SetStripBuilder(Build)) {}
    ~FakeStrips() { MeshSection::SetStripBuilder(previous); }
    static void Build(std::span<const uint16_t>, std::vector<uint16_t>& strip)
    {
        // A non-empty fixed strip wins over the length. Otherwise the indices run 0 to 101 and
        // start over, which keeps any three neighbours different (100 101 0, 101 0 1), so no
        // triangle of the strip collapses.
        ++calls;
        strip = fixed;
        if (strip.empty())
            for (size_t i = 0; i < length; ++i)
                strip.push_back(static_cast<uint16_t>(i % 102));
    }
    // These are static and outlive each FakeStrips object, so a value set in one test is still
    // there in the next. A test sets the ones it depends on before it saves.
    static inline size_t length = 0;
    static inline int calls = 0;
    static inline std::vector<uint16_t> fixed;
    MeshSection::StripBuilder previous;
};

// The saved "meshsection" chunk of the named system's only section: flags and indices.
struct SavedSection {
    uint32_t flags = 0;
    std::vector<uint16_t> indices;
};

// Checks go against the bytes in the file, not against the section in memory. If the chunk is
// missing the result stays at flags 0 with no indices, and the caller's expectations fail on that.
SavedSection SaveAndRead(MeshWorld& world, MeshSystem& system)
{
    EXPECT_TRUE(system.Save(false));
    std::vector<Chunk> chunks = ParseChunks(world.dir.Read(std::string(system.name.Text()) + ".msh"));
    const Chunk* chunk = FindChunk(chunks, "meshsection");
    SavedSection saved;
    if (!chunk)
        return saved;
    // The result serves as the byte offset where the fixed fields begin: the flags lie right
    // there, the index count 44 bytes on and the indices from 48.
    const size_t words = SectionWords(chunk->body);
    saved.flags = static_cast<uint32_t>(GetInt(chunk->body, words));
    const int32_t count = GetInt(chunk->body, words + 44);
    // Each index is two bytes, low byte first: 0x2C 0x01 gives 0x012C, or 300. The uint8_t casts
    // make a byte above 127 join as a positive value whatever the sign of the body's characters,
    // and the shift binds tighter than the "or".
    for (int32_t i = 0; i < count; ++i)
        saved.indices.push_back(static_cast<uint16_t>(uint8_t(chunk->body[words + 48 + 2 * i]) |
                                                      uint8_t(chunk->body[words + 49 + 2 * i]) << 8));
    return saved;
}

TEST(MeshSectionSaveTest, AStripIsKeptWhenItSavesAQuarterOfTheList)
{
    const struct {
        size_t strip;
        bool kept;
    } cases[] = {{225, true}, {226, false}};
    // World and builder are made anew for each case, so the second "fence" starts without the
    // sections and files of the first.
    for (const auto& c : cases) {
        MeshWorld world;
        FakeStrips strips;
        FakeStrips::length = c.strip;
        MeshSystem* system = world.Create("fence");
        // Each triangle has its own x, so no corner is shared and the list has 300 indices. Three
        // quarters of that is 225, which puts the two cases exactly on and just over the limit.
        for (int t = 0; t < 100; ++t) {
            const UnlitVertex a = Unlit(float(t), 0, 0), b = Unlit(float(t), 1, 0), d = Unlit(float(t), 0, 1);
            system->AddTri("Rail", "Wood", VertexFormat::kUnlit, &a, &b, &d);
        }
        const SavedSection saved = SaveAndRead(world, *system);
        if (c.kept) {
            EXPECT_EQ(saved.flags, uint32_t(MeshSection::kStrip)) << c.strip;
            EXPECT_EQ(saved.indices.size(), 225u);
            EXPECT_EQ(saved.indices[101], 101); // reordered in the order the strip first uses them
        } else {
            // A strip of 226 describes 224 triangles, so the list has 672 indices. That is more
            // than the 300 that were added, which shows that the saved list is unrolled from the
            // strip and is not the original one.
            EXPECT_EQ(saved.flags, uint32_t(MeshSection::kConvertToStrip)) << c.strip;
            EXPECT_EQ(saved.indices.size(), 3u * (226 - 2)) << "every triangle of the strip, as a list";
        }
    }
}

TEST(MeshSectionSaveTest, LitSectionsAndTwoIndexSectionsStayLists)
{
    MeshWorld world;
    FakeStrips strips;
    // The counter is reset because other tests raise it. A strip of 3 against a list of 6 would
    // easily be short enough to keep, so the lists below survive only because the builder is not
    // asked at all, which the zero count at the end confirms for both sections.
    FakeStrips::calls = 0;
    FakeStrips::length = 3;
    MeshSystem* system = world.Create("lamp");
    // Two triangles share corners b and c, so six corners come down to four vertices and the
    // indices read 0 1 2 and 2 1 3, in the order they were added.
    const LitVertex a = Lit(0, 0, 0, 1), b = Lit(1, 0, 0, 2), c = Lit(0, 1, 0, 3), d = Lit(1, 1, 0, 4);
    system->AddTri("Bulb", "Glow", VertexFormat::kLit, &a, &b, &c);
    system->AddTri("Bulb", "Glow", VertexFormat::kLit, &c, &b, &d);
    const SavedSection saved = SaveAndRead(world, *system);
    EXPECT_EQ(saved.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(saved.flags, uint32_t(MeshSection::kConvertToStrip));

    // This section is unlit, so its format would allow a strip; having fewer than the three
    // indices of a triangle is what keeps it from the builder. It is taken straight from the
    // world's memory and must be returned by hand.
    MeshSection* pair = world.memory.Take<MeshSection>("m", "x", VertexFormat::kUnlit, 14, 0, 1);
    pair->buildIndices = {0, 1};
    ChunkWriter writer;
    ASSERT_TRUE(writer.Open(world.dir.File("pair.msh"), true));
    pair->Save(writer);
    writer.Close();
    EXPECT_EQ(pair->buildIndices, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(pair->primitive, MeshSection::kList);
    EXPECT_EQ(FakeStrips::calls, 0);
    world.memory.Return(pair);
}

TEST(MeshSectionSaveTest, DeformSectionsAreSavedAsListsInTheStripifiersOrder)
{
    MeshWorld world;
    FakeStrips strips;
    FakeStrips::fixed = {0, 1, 2, 2, 3, 1, 0};
    MeshSystem* system = world.Create("body");
    DeformVertex v[4] = {};
    // The x values keep the four corners distinct, so they stay four vertices numbered 0 to 3.
    for (int i = 0; i < 4; ++i)
        v[i].x = float(i);
    system->AddTri("Skin", "Flesh", VertexFormat::kDeform, &v[0], &v[1], &v[2]);
    system->AddTri("Skin", "Flesh", VertexFormat::kDeform, &v[2], &v[1], &v[3]);
    const SavedSection saved = SaveAndRead(world, *system);
    // Left filled, the static strip would take the place of the requested length in any later test
    // that uses FakeStrips.
    FakeStrips::fixed.clear();
    // By the strip rule: 0 1 2; (2 2 1) and (2 2 3) repeat an index and are dropped; 1 3 2; 3 1 0.
    EXPECT_EQ(saved.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 3, 1, 0}));
    EXPECT_EQ(saved.flags, uint32_t(MeshSection::kConvertToStrip));
}

TEST(MeshSectionSaveTest, OptimisingAStripRenumbersItsVerticesInFirstUse)
{
    MeshWorld world;
    MeshSection* section = world.memory.Take<MeshSection>("m", "x", VertexFormat::kUnlit, 14, 0, 1);
    auto& pool = static_cast<UnlitVertexPool&>(*section->vertexPool);
    // Each vertex carries its original number as x, so after the reordering x tells where a vertex
    // came from.
    for (int i = 0; i < 10; ++i)
        pool.AddVertex(Unlit(float(i), 0, 0));
    // Only four of the ten vertices are used. They become 0 to 3 in the order met, the pool
    // shrinks to those four, and the remap table goes from old number to new: 7 becomes 0, while
    // the unused 0 gets -1.
    section->buildIndices = {7, 3, 9, 5};
    section->OptimizeVertices();
    EXPECT_EQ(section->buildIndices, (std::vector<uint16_t>{0, 1, 2, 3}));
    ASSERT_EQ(pool.GetStagedCount(), 4);
    const float expected[4] = {7, 3, 9, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<const UnlitVertex*>(pool.GetVertex(i))->x, expected[i]);
    EXPECT_EQ(section->vertexRemap[7], 0);
    EXPECT_EQ(section->vertexRemap[0], -1);
    world.memory.Return(section);
}

TEST(MeshSectionLoadTest, AMaterialNameEndingInPlusUsesTheMaterialBeforeIt)
{
    MeshWorld world;
    MeshSystem* built = world.Create("tank");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(1, 0, 0), c = Unlit(0, 1, 0);
    built->AddTri("Hull", "Metal+", VertexFormat::kUnlit, &a, &b, &c);
    ASSERT_TRUE(built->Save(false));
    MeshSystem* loaded = world.Get("tank");
    ASSERT_NE(loaded, nullptr);
    // The plus is gone from the stored name as well as from the lookup, and the section shares the
    // very material object that plain "metal" gives. The names also come back in lower case, so
    // lookups here use that form.
    MeshSection* section = loaded->FindMesh(InternedName("hull"))->GetSection(0);
    EXPECT_STREQ(section->materialName, "metal");
    EXPECT_EQ(section->material, world.materials.GetMaterial(InternedName("metal")));
}

// Records what reaches the queue.
class RecordingQueue final : public MeshRender {
public:
    // Installing hands back the queue that was active, and the destructor reinstates it. While
    // this object lives, whatever a section queues lands here.
    RecordingQueue() : m_previous(Install(this)) {}
    ~RecordingQueue() override { Install(m_previous); }
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    // Nothing is drawn and the matrix is ignored. The entries are bare pointers, so they are good
    // only while the section and its materials live.
    void Queue(MeshSection* section, const Matrix*, Material* material, CustomMaterial* custom) override
    {
        queued.push_back({section, material, custom});
    }
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    Matrix* NextMatrix() override { return &matrix; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }

    struct Entry {
        MeshSection* section;
        Material* material;
        CustomMaterial* custom;
    };
    std::vector<Entry> queued;
    Matrix matrix;

private:
    MeshRender* m_previous;
};

TEST(MeshSectionRenderTest, OverridesSkipHidingAndSwappingWhichOtherwiseApply)
{
    MeshWorld world;
    RenderCore core;
    RecordingQueue queue;
    Material* wood = world.materials.GetMaterial(InternedName("wood"));
    Material* gold = world.materials.GetMaterial(InternedName("gold"));
    Material xray;
    // The override is set once for all cases, but it acts only in a pass that carries
    // kMaterialOverride: with pass flags 0 the section still draws with wood or gold.
    core.SetOverrideMaterial(&xray);
    MeshSection* section = world.memory.Take<MeshSection>("m", "wood", VertexFormat::kUnlit, 14, 0, 1);
    // The section was made by hand and not loaded, so its material has to be looked up from its
    // name before it can be drawn.
    section->ResolveMaterial();

    CustomMaterial hides;
    hides.HideMaterial("wood");
    CustomMaterial swaps;
    swaps.AddSwap("wood", "gold", nullptr);
    // Without the override a hide drops the section, and a swap queues gold with no custom
    // material beside it. Under the override neither is applied: xray is queued and the custom
    // material is passed on untouched.
    const struct {
        const char* what;
        uint32_t passFlags;
        CustomMaterial* custom;
        bool drawn;
        Material* material;
        CustomMaterial* passedOn;
    } cases[] = {
        {"hidden", 0, &hides, false, nullptr, nullptr},
        {"hidden under the override", RenderCore::kMaterialOverride, &hides, true, &xray, &hides},
        {"swapped", 0, &swaps, true, gold, nullptr},
        {"not swapped under the override", RenderCore::kMaterialOverride, &swaps, true, &xray, &swaps},
        {"plain", 0, nullptr, true, wood, nullptr},
    };
    for (const auto& c : cases) {
        queue.queued.clear();
        core.passFlags = c.passFlags;
        section->Render(nullptr, c.custom);
        // A failed assertion stops the test here, which protects the access to the first entry
        // below; hidden cases have no entry and skip it.
        ASSERT_EQ(queue.queued.size(), c.drawn ? 1u : 0u) << c.what;
        if (!c.drawn)
            continue;
        EXPECT_EQ(queue.queued[0].material, c.material) << c.what;
        EXPECT_EQ(queue.queued[0].custom, c.passedOn) << c.what;
    }
    // Sections of "nodraw" materials are never queued.
    wood->surfaceType = 45;
    queue.queued.clear();
    core.passFlags = 0;
    section->Render(nullptr, nullptr);
    EXPECT_TRUE(queue.queued.empty());
    world.memory.Return(section);
}

} // namespace
