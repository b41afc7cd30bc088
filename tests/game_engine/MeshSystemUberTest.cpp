// A mesh file loaded while the uber mesh file is being built copies its records to the writer; read back
// from those records, the system equals the one loaded from the file, and damaged records are refused.
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/Skeleton.h"

#include "FakeUberVertexStreams.h"
#include "MemoryUberMesh.h"
#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace meshtest;

// The scratch stream in bytes, the private stream beside it and the vertex streams in tables.
class UberStreams final : public UberMeshWriter, public UberMeshReader {
public:
    // Integers, bytes and strings share one sequential stream, so they have to be read in the
    // order they were written.
    void WriteInt(int32_t value) override { scratch.WriteInt(value); }
    int32_t WriteBytes(const void* bytes, int32_t count) override { return scratch.WriteBytes(bytes, count); }
    void WriteString(const char* text) override { scratch.WriteString(text); }
    void WritePrivate(const void* bytes, int32_t count) override
    {
        // Private bytes are appended raw to a buffer of their own, so they take no room between
        // the scratch records and are read with a separate position.
        const auto* p = static_cast<const uint8_t*>(bytes);
        privateBytes.insert(privateBytes.end(), p, p + count);
    }
    void WritePosition(float x, float y, float z) override { vertices.WritePosition(x, y, z); }
    void WriteNormal(float x, float y, float z) override { vertices.WriteNormal(x, y, z); }
    void WriteTexel(float u, float v) override { vertices.WriteTexel(u, v); }
    void WriteWord(uint32_t word) override { vertices.WriteWord(word); }
    void WriteBoneWeight(uint8_t first, uint8_t second, float weight) override
    {
        vertices.WriteBoneWeight(first, second, weight);
    }

    int32_t ReadInt() override { return scratch.ReadInt(); }
    bool ReadBytes(void* destination, int32_t count) override
    {
        return scratch.ReadBytes(destination, count);
    }
    const char* ReadString() override { return scratch.ReadString(); }
    const uint8_t* View(int32_t count) override { return scratch.View(count); }
    int64_t Remaining() const override { return scratch.Remaining(); }
    const uint8_t* TakePrivate(int32_t count) override
    {
        // The sign is tested before the conversion to size_t, where a negative count would turn
        // huge. The subtraction cannot wrap, because privatePosition advances only after this test
        // has passed. A refused request leaves the position as it was.
        if (count < 0 || privateBytes.size() - privatePosition < size_t(count))
            return nullptr;
        // The pointer leads into the vector itself, so a later WritePrivate may reallocate the
        // buffer and leave it dangling.
        const uint8_t* p = privateBytes.data() + privatePosition;
        privatePosition += size_t(count);
        return p;
    }
    // Positions and the other vertex attributes have separate cursors, which are set together by
    // SetVertexCursors.
    int32_t GetPositionCursor() const override { return vertices.GetPositionCursor(); }
    int32_t GetAttributeCursor() const override { return vertices.GetAttributeCursor(); }
    void SetVertexCursors(int32_t position, int32_t attribute) override
    {
        vertices.SetVertexCursors(position, attribute);
    }
    bool NextPosition(float& x, float& y, float& z) override { return vertices.NextPosition(x, y, z); }
    bool NextNormal(float& x, float& y, float& z) override { return vertices.NextNormal(x, y, z); }
    bool NextTexel(float& u, float& v) override { return vertices.NextTexel(u, v); }
    bool NextWord(uint32_t& word) override { return vertices.NextWord(word); }
    bool NextBoneWeight(uint8_t& first, uint8_t& second, float& weight) override
    {
        return vertices.NextBoneWeight(first, second, weight);
    }
    bool PositionAt(int32_t index, float& x, float& y, float& z) override
    {
        return vertices.PositionAt(index, x, y, z);
    }

    // The streams are public so that the tests can cut or alter the recorded bytes and see how far
    // reading got.
    testmesh::MemoryUberMesh scratch;
    std::vector<uint8_t> privateBytes;
    // Index of the next private byte to hand out; it never passes the end of privateBytes.
    size_t privatePosition = 0;
    uberfakes::FakeUberVertexStreams vertices;
};

// A relative system of unlit, lit and deform sections with a contour, user data and a skeleton, saved.
void SaveSample(MeshWorld& world)
{
    // "lava" with two digits makes the system relative, so its lowest corner, (40, 50), becomes
    // the offset.
    MeshSystem* built = world.Create("lava31");
    const UnlitVertex a = Unlit(40, 50, 0, 0, 0), b = Unlit(41, 50, 0, 1, 0), c = Unlit(40, 51, 0, 0, 1),
                      d = Unlit(41, 51, 1, 1, 1);
    built->AddTri("Rock", "Basalt", VertexFormat::kUnlit, &a, &b, &c);
    built->AddTri("Rock", "Basalt", VertexFormat::kUnlit, &c, &b, &d);
    const LitVertex la = Lit(40, 50, 2, 0xFF112233), lb = Lit(42, 50, 2, 0xFF445566), lc = Lit(40, 52, 2, 7);
    // The second material gives Rock a section in another vertex format, so one mesh mixes unlit
    // and lit records.
    built->AddTri("Rock", "Glow", VertexFormat::kLit, &la, &lb, &lc);
    // Fields not set below stay zero, so the vertex bytes compared later are all defined values.
    DeformVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].x = 40.0f + float(i);
        v[i].y = 50.0f;
        // Each vertex gets a different bone, 0, 1 and 2, so bone records read back in the wrong
        // order would show.
        v[i].firstBone = uint8_t(i);
        v[i].weight = 0.25f;
    }
    built->AddTri("Blob", "Goo", VertexFormat::kDeform, &v[0], &v[1], &v[2]);
    const float outline[6] = {40, 50, 0, 44, 50, 0};
    built->AddContour(2, outline);
    built->SetUserData(3, "abc");
    SkeletonBone bones[2];
    bones[0].name = InternedName("core");
    bones[1].name = InternedName("ef_heat");
    bones[1].parent = 0;
    // Given in the same placement as the vertices. Less the offset, x becomes 41 - 40 = 1.
    bones[1].key.position = {41, 51, 3};
    auto* skeleton = world.memory.New<Skeleton>("Bip01", bones, 2);
    // The mesh pointer is left null, to be resolved by name in the system that reads the entry.
    skeleton->entries.push_back({InternedName("blob"), 0, -1, nullptr});
    built->AddSkeleton(skeleton);
    ASSERT_TRUE(built->Save(false));
}

TEST(MeshSystemUberTest, RecordsCopiedWhileLoadingReadBackEqual)
{
    MeshWorld world;
    SaveSample(world);
    UberStreams streams;
    // Built directly and not through the factory, so the system is not registered and the test has
    // to return it. Passing the streams makes the load copy its records into them.
    MeshSystem* fromFile =
        world.memory.Take<MeshSystem>(InternedName("lava31"), MeshSystem::kLoaded, &streams);
    ASSERT_TRUE(fromFile->IsValid());
    // This reads what the load above has written to the same object, so the order of the two
    // cannot change.
    MeshSystem* fromUber = world.factory.AddFromUberMesh(InternedName("lava31"), streams);
    ASSERT_NE(fromUber, nullptr);
    EXPECT_EQ(fromUber->kind, MeshSystem::kFromUber);
    // The position must stop exactly at the end: a smaller value would mean that the reader
    // skipped a record the writer had copied.
    EXPECT_EQ(streams.scratch.position, streams.scratch.bytes.size()) << "every record read back";
    // The private stream has its own position and must be used up as well.
    EXPECT_EQ(streams.privatePosition, streams.privateBytes.size());

    EXPECT_EQ(fromUber->flags, fromFile->flags);
    // The offset has to travel in the records, as the vertices copied there no longer show the
    // original corner.
    EXPECT_EQ(fromUber->offsetX, 40.0f);
    EXPECT_EQ(fromUber->offsetY, 50.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fromUber->bounds[i], fromFile->bounds[i]);
    ASSERT_EQ(fromUber->meshes.size(), fromFile->meshes.size());
    for (const auto& [name, mesh] : fromFile->meshes) {
        Mesh* other = fromUber->FindMesh(name);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->sectionCount, mesh->sectionCount);
        for (int32_t i = 0; i < mesh->sectionCount; ++i) {
            MeshSection* a = mesh->GetSection(i);
            MeshSection* b = other->GetSection(i);
            EXPECT_STREQ(a->materialName, b->materialName);
            // No bit is masked here, unlike in a comparison with a system built in memory: both
            // ways of loading must leave the same flags.
            EXPECT_EQ(a->flags, b->flags);
            const auto ia = a->Indices(), ib = b->Indices();
            EXPECT_EQ(std::vector<uint16_t>(ia.begin(), ia.end()),
                      std::vector<uint16_t>(ib.begin(), ib.end()));
            // Sizes first, since the memcmp takes its length from the one side and reads both.
            ASSERT_EQ(a->vertexBytes, b->vertexBytes);
            EXPECT_EQ(0, std::memcmp(a->GetVertexData(), b->GetVertexData(), size_t(a->vertexBytes)));
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(a->bounds[k], b->bounds[k]);
        }
    }
    int32_t count = 0;
    ASSERT_TRUE(fromUber->GetContour(0, count));
    // Contour points keep the coordinates they were built with, even in a relative system: x is 44
    // and not 44 - 40 = 4.
    EXPECT_EQ(fromUber->GetContour(0, count)[1].x, 44.0f);
    int32_t size = 0;
    EXPECT_EQ(std::string(static_cast<const char*>(fromUber->GetUserData(size)), 3), "abc");
    Skeleton* skeleton = fromUber->FindSkeleton(InternedName("bip01"));
    ASSERT_NE(skeleton, nullptr);
    // 41 - 40 = 1. Without the shift it would be 41, and with a second one -39.
    EXPECT_EQ(skeleton->bones[1].key.position.x, 1.0f) << "shifted by the placement offset once";
    // The entry must lead to the Blob of this system and not to the one loaded from the file.
    EXPECT_EQ(skeleton->GetFirstEntryMesh(), fromUber->FindMesh(InternedName("blob")));
    // Equal flags would also be found if both systems lacked this bit, so it is checked by itself.
    EXPECT_TRUE(fromUber->flags & MeshSystem::kHasEffectBone);
    // Matches the Take above; fromUber came from the factory and is not returned here.
    world.memory.Return(fromFile);
}

TEST(MeshSystemUberTest, DamagedRecordsAreRefused)
{
    const struct {
        const char* what;
        size_t keep; // bytes of the scratch stream kept; 0 keeps all
        bool damageIndices;
    } cases[] = {{"records cut short", 40, false}, {"an index past the pool", 0, true}};
    for (const auto& c : cases) {
        MeshWorld world;
        SaveSample(world);
        UberStreams streams;
        // The file itself is intact. It fills the streams first, and the damage is then done to
        // the copied records alone.
        MeshSystem* fromFile =
            world.memory.Take<MeshSystem>(InternedName("lava31"), MeshSystem::kLoaded, &streams);
        // Nothing has been read yet, so the reader starts normally and runs out of bytes after 40.
        if (c.keep)
            streams.scratch.bytes.resize(c.keep);
        // The private stream begins with section indices. The sample's pools have three or four
        // vertices, so an index of 200 lies outside any of them.
        if (c.damageIndices)
            streams.privateBytes[0] = 200;
        // Lines from the saving and the first load are dropped, so a line found below comes from
        // the refusal.
        world.log.Clear();
        EXPECT_EQ(world.factory.AddFromUberMesh(InternedName("lava31"), streams), nullptr) << c.what;
        EXPECT_FALSE(world.log.Lines().empty()) << c.what;
        // The system loaded from the file belongs to the test in the refused cases too.
        world.memory.Return(fromFile);
    }
}

} // namespace
