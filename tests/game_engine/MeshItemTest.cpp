// Tests of mesh items: records through our own chunk writer and the uber mesh stream, resolution against
// the mesh systems (materials, effects, flags), portal spaces from names, drawing once per pass, queries
// skipping open doors, surface effects and the report.
#include "game_engine/mesh/MeshItem.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/effects/EffectPackageFactory.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshAction.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/mesh/Skeleton.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/DeformDeferredList.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include "MemoryUberMesh.h"
#include "MeshTestKit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace meshtest;

// Counts what reaches the mesh queue.
class CountingQueue final : public MeshRender {
public:
    // Installs itself on construction and puts the earlier queue back on destruction, so a test
    // counts draws just for the scope in which the object lives.
    CountingQueue() : m_previous(Install(this)) {}
    ~CountingQueue() override { Install(m_previous); }
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    // The transform is copied because it may lie in a ring slot that is soon reused; it must not
    // be null here. The custom material is kept as a pointer only.
    void Queue(MeshSection*, const Matrix* transform, Material*, CustomMaterial* custom) override
    {
        ++queued;
        lastTransform = *transform;
        lastCustom = custom;
    }
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    // Slots are handed out in the order 0, 1, 2, 3, 0, so a returned matrix keeps its contents for
    // the next three calls and may be overwritten after the fourth.
    Matrix* NextMatrix() override { return &ring[next++ % 4]; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }

    int queued = 0;
    int next = 0;
    Matrix ring[4];
    Matrix lastTransform;
    CustomMaterial* lastCustom = nullptr;

private:
    // Declared last and so initialised last: the counters and the ring are ready before Install
    // makes this object reachable.
    MeshRender* m_previous;
};

// Items go through the same path as level data: Describe fills one, SaveRecord writes it to a
// chunk file and returns the bytes, and LoadRecord reads them into an item and resolves it against
// the wall system and the name table. Tests change single fields between Describe and SaveRecord
// to reach each case.
class MeshItemTest : public ::testing::Test {
protected:
    MeshItemTest()
    {
        previousSequences = MeshSequenceFactory::Install(&sequences);
        // "wall": a glass pane and a steel frame.
        world.materials.GetMaterial(InternedName("glass+intact"))->flags |= Material::kOverlay;
        MeshSystem* wall = world.Create("wall");
        // Both parts use the same triangle in the plane y 0, reaching to x 2 and z 3. Placed at x
        // 10, the system's box therefore starts at x 10 and ends at z 3.
        const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(2, 0, 0), c = Unlit(0, 0, 3);
        // The checks here are EXPECT because a fatal ASSERT returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(wall->AddTri("Pane", "glass+intact", VertexFormat::kUnlit, &a, &b, &c));
        EXPECT_TRUE(wall->AddTri("Frame", "steel", VertexFormat::kUnlit, &a, &b, &c));
        EXPECT_TRUE(wall->Save(false));
        // The cracked effect does two things to wall: it swaps the base material glass for
        // glass_cracked, and it hides steel.
        parser.ExecuteLines("efp_begin wall\nefp_swap_begin cracked\nefp_swap_material glass glass_cracked\n"
                            "efp_hidden steel\nefp_swap_end\nefp_end\n");
    }
    ~MeshItemTest() override
    {
        // Deferred work is flushed first, while the fixture's factories and mesh world still
        // exist.
        DeformDeferredList::Flush();
        MeshSequenceFactory::Install(previousSequences);
    }

    // A record as our writer stores it, read back through the chunk reader.
    std::string SaveRecord(const MeshItem& item)
    {
        const std::string path = world.dir.File("items.chk");
        ChunkWriter writer;
        EXPECT_TRUE(writer.Open(path, true));
        // LoadRecord looks the chunk up by this same name, so the two must change together.
        writer.BeginChunk("portal_system", 6, 0);
        item.Save(writer);
        writer.EndChunk();
        // The file is closed before it is opened for reading, so that all of its bytes are on
        // disk.
        writer.Close();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Reads one item from a whole chunk file held in memory. The fixture's table supplies the
    // names that the record's material indices point to. With an uber writer the record is also
    // copied to it; null means no copy is wanted.
    bool LoadRecord(const std::string& bytes, MeshItem& item, UberMeshWriter* uber)
    {
        // The reader takes ownership of its buffer, so it gets a copy and the caller's string can
        // be loaded again.
        auto data = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(data.get(), bytes.data(), bytes.size());
        ChunkReader reader(InternedName("items.chk"), std::move(data), uint32_t(bytes.size()), true);
        uint8_t major = 0, minor = 0;
        EXPECT_TRUE(reader.FindChunk("portal_system", major, minor));
        ChunkRecordReader records(reader);
        return item.Load(records, table, uber);
    }
    // The wall placed at x 10, in the outside and space 103, with the broken glass.
    void Describe(MeshItem& item)
    {
        // Type and flags are given values that a load must not keep, so a test can tell fields
        // taken from the record from those set by resolution.
        item.type = 3;
        item.flags = 255;
        item.index = 4;
        item.itemNumber = 12;
        // 14 stands for the outside, and an inside space is its number plus 100, so 103 is space
        // 3. The name set below says the same with o and 3.
        item.portalSpace1 = 14;
        item.portalSpace2 = 103;
        item.name = InternedName("wall_o_3_12");
        item.baseName = InternedName("wall");
        // The first two indices hit the two-entry table. 7 lies past its end and -1 before its
        // start, and both resolve to the name null.
        item.materialIndices = {0, 1, 7, -1};
        item.matrix.m[3][0] = 10.0f;
    }

    MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    RenderCore core;
    LodCurveFactory curves;
    MeshSequenceFactory sequences;
    EffectPackageFactory packages;
    MeshSequenceFactory* previousSequences = nullptr;
    // Position matters: the records store indices into this list, so putting a name in front
    // shifts the meaning of each index.
    std::vector<InternedName> table{InternedName("glass+broken"), InternedName("steel")};
};

// Follows one record from the chunk file to a resolved item and an uber copy, then from that copy
// to a second item. The two items must agree in the end, although the uber bytes hold the raw
// values and not the resolved ones.
TEST_F(MeshItemTest, RecordsLoadResolveAndTravelThroughTheUberFile)
{
    MeshItem original;
    Describe(original);
    const std::string bytes = SaveRecord(original);
    EXPECT_TRUE(world.log.Contains("Saving Mesh Item: wall_o_3_12 : 4"));

    MeshItem loaded;
    testmesh::MemoryUberMesh uber;
    ASSERT_TRUE(LoadRecord(bytes, loaded, &uber));
    EXPECT_EQ(loaded.type, 0);
    EXPECT_EQ(loaded.flags, uint32_t(MeshItem::kOutside | MeshItem::kHasDefinition))
        << "set by resolution only";
    int32_t head[4];
    // The first sixteen bytes of the uber record are four 32-bit values, with the type first and
    // the flags last. They still hold 3 and 255, although the loaded item shows neither.
    std::memcpy(head, uber.bytes.data(), sizeof head);
    EXPECT_EQ(head[0], 3) << "the type as read";
    EXPECT_EQ(head[3], 255) << "the flags as read";
    EXPECT_EQ(loaded.itemNumber, 12);
    EXPECT_EQ(loaded.baseName, InternedName("wall"));
    ASSERT_NE(loaded.meshSystem, nullptr);
    EXPECT_EQ(loaded.materialNames,
              (std::vector<InternedName>{InternedName("glass+broken"), InternedName("steel"),
                                         InternedName("null"), InternedName("null")}));
    ASSERT_NE(loaded.customMaterial, nullptr) << "glass+intact swaps to glass+broken";
    // Four names give one swap: glass+broken replaces glass+intact, steel is already the frame's
    // material, and the two null names replace nothing.
    EXPECT_EQ(loaded.customMaterial->swapCount, 1);
    EXPECT_EQ(loaded.customMaterial->swapTo[0]->name, InternedName("glass+broken"));
    EXPECT_FLOAT_EQ(loaded.boxMin.x, 10.0f) << "the system's box under the matrix";
    EXPECT_FLOAT_EQ(loaded.boxMax.z, 3.0f);

    // The uber record reads back into an equal item once resolved.
    MeshItem fromUber;
    testmesh::MemoryUberMesh copy(uber.bytes);
    UberRecordReader uberRecords(copy);
    // Reading from the uber stream fills in the stored fields only. The mesh system, the flags and
    // the custom material appear once Resolve is called with the name table.
    ASSERT_TRUE(fromUber.LoadFromUber(uberRecords));
    EXPECT_EQ(fromUber.meshSystem, nullptr) << "not resolved yet";
    fromUber.Resolve(table);
    EXPECT_EQ(fromUber.name, loaded.name);
    EXPECT_EQ(fromUber.flags, loaded.flags);
    EXPECT_EQ(fromUber.materialIndices, loaded.materialIndices);
    EXPECT_EQ(fromUber.customMaterial->swapCount, 1);
    EXPECT_EQ(std::memcmp(fromUber.matrix.m, loaded.matrix.m, sizeof loaded.matrix.m), 0);
    // Ending exactly at the last byte shows that reader and writer agree on the record's length; a
    // mismatch would put the next record in a stream out of step.
    EXPECT_EQ(copy.position, copy.bytes.size());
}

TEST_F(MeshItemTest, MaterialsMissingSystemsAndDamagedRecords)
{
    MeshItem intactFirst;
    Describe(intactFirst);
    // Inserting at the front makes the table glass+intact, glass+broken, steel. Indices 0 and 1
    // then name both kinds of glass, and the first match is the material the mesh already has, so
    // the later glass+broken is not used.
    table.insert(table.begin(), InternedName("glass+intact"));
    intactFirst.materialIndices = {0, 1};
    MeshItem loaded;
    ASSERT_TRUE(LoadRecord(SaveRecord(intactFirst), loaded, nullptr));
    EXPECT_EQ(loaded.customMaterial, nullptr) << "the mesh's own material listed first: no swap";

    MeshItem bare;
    Describe(bare);
    // An item without materials is accepted: the load succeeds, logs a warning and leaves the
    // mesh's own materials in use.
    bare.materialIndices.clear();
    ASSERT_TRUE(LoadRecord(SaveRecord(bare), loaded, nullptr));
    EXPECT_TRUE(world.log.Contains("**WARNING: MeshItem wall_o_3_12 doesn't have any materials specified??"));
    EXPECT_EQ(loaded.customMaterial, nullptr);

    MeshItem lost;
    Describe(lost);
    // A missing mesh system does not fail the load either. The item keeps a null system and gets a
    // stand-by box around its position: x 10 plus 1 gives the 11 checked below.
    lost.baseName = InternedName("no_such_wall");
    MeshItem unresolved;
    ASSERT_TRUE(LoadRecord(SaveRecord(lost), unresolved, nullptr));
    EXPECT_TRUE(world.log.Contains("Missing MeshSystem: no_such_wall for MeshItem:wall_o_3_12 ."));
    EXPECT_EQ(unresolved.meshSystem, nullptr);
    EXPECT_FLOAT_EQ(unresolved.boxMax.x, 11.0f) << "a unit box about the position";
    EXPECT_FALSE(unresolved.ComputeBounds());

    // A record cut short, and one whose material count outruns its bytes.
    MeshItem whole;
    Describe(whole);
    testmesh::MemoryUberMesh uber;
    ASSERT_TRUE(LoadRecord(SaveRecord(whole), loaded, &uber));
    MeshItem damaged;
    // The matrix comes last in the record, so dropping 8 bytes removes its final two floats.
    testmesh::MemoryUberMesh cut(std::vector<uint8_t>(uber.bytes.begin(), uber.bytes.end() - 8));
    UberRecordReader cutRecords(cut);
    EXPECT_FALSE(damaged.LoadFromUber(cutRecords));
    std::vector<uint8_t> counted = uber.bytes;
    // Counting back from the end: 64 bytes of matrix, 4 bytes for each material index, then 4 for
    // the count itself. With four indices the count starts 84 bytes before the end.
    const size_t countAt = counted.size() - 64 - 4 * whole.materialIndices.size() - 4;
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(counted.data() + countAt, &huge, 4);
    testmesh::MemoryUberMesh greedy(counted);
    UberRecordReader greedyRecords(greedy);
    // The load must give up when the bytes run out. The size check after it makes sure that the
    // list was not grown to the claimed two billion entries first.
    EXPECT_FALSE(damaged.LoadFromUber(greedyRecords));
    EXPECT_LT(damaged.materialIndices.size(), 64u);
}

TEST(MeshItemNameTest, PortalSpacesComeFromTheNameOnlyInTheirShape)
{
    // The last three parts of a name are read as space, space and number: o gives 14 and a digit
    // gives 100 plus its value, so arch_0_12_1 becomes 100, 112 and 1. Something has to stand in
    // front of them, which is why o_3_12 is refused. A refused name leaves 37, 37 and 0 unchanged,
    // even if some of its parts were readable.
    const struct {
        const char* name;
        bool parsed;
        int32_t space1, space2, number;
    } cases[] = {{"wall_o_3_12", true, 14, 103, 12}, {"door_3_o_7", true, 103, 14, 7},
                 {"arch_0_12_1", true, 100, 112, 1}, {"wall_a_3_12", false, 37, 37, 0},
                 {"wall_o_3_x", false, 37, 37, 0},   {"o_3_12", false, 37, 37, 0},
                 {"wall_o_3_o", false, 37, 37, 0},   {"wall", false, 37, 37, 0}};
    for (const auto& c : cases) {
        MeshItem item;
        item.InitFromName(c.name);
        EXPECT_EQ(item.ParseSpaceName(), c.parsed) << c.name;
        EXPECT_EQ(item.portalSpace1, c.space1) << c.name;
        EXPECT_EQ(item.portalSpace2, c.space2) << c.name;
        EXPECT_EQ(item.itemNumber, c.number) << c.name;
        EXPECT_EQ(item.flags, c.parsed ? uint32_t(MeshItem::kNamedSpaces) : 0u) << c.name;
    }
}

TEST_F(MeshItemTest, APassDrawsAnItemOnceAndQueriesSkipOpenDoors)
{
    MeshItem door;
    Describe(door);
    // The block below has a single state, so the index 4 from Describe would not fit it.
    door.index = 0;
    door.materialIndices = {0};
    // Saving is finished before the load begins, so the same item can be both source and target.
    ASSERT_TRUE(LoadRecord(SaveRecord(door), door, nullptr));
    PortalSystemState block;
    ASSERT_TRUE(block.AllocateStates(1, 1));
    block.itemStates[0].Init(&door, nullptr);
    CountingQueue queue;
    Matrix view;
    view.SetIdentity();
    // The shift in y tells the view's part of the final transform from the item's own shift of 10
    // in x.
    view.m[3][1] = 5.0f;

    // The walk record is static and shared by all items, so the test sets it rather than rely on
    // what an earlier test left there.
    MeshItem::s_walk.startedInRegionZero = true;
    MeshItem::NextVisitStamp();
    door.Render(view, &block, MeshItem::kCodeViewOnly);
    // The number of sections is not fixed here; the first pass serves as the baseline for the
    // later checks.
    const int drawn = queue.queued;
    EXPECT_GT(drawn, 0);
    door.Render(view, &block, MeshItem::kCodeViewOnly);
    EXPECT_EQ(queue.queued, drawn) << "once per pass";
    EXPECT_EQ(queue.lastTransform.m[3][0], 10.0f);
    EXPECT_EQ(queue.lastTransform.m[3][1], 5.0f) << "the item's matrix under the view";
    EXPECT_EQ(block.itemStates[0].lastDrawn, RenderCounters::frame);

    MeshItem::s_walk.startedInRegionZero = false;
    // With a fresh stamp the item may draw again, so the unchanged count can only come from the
    // walk having started inside.
    MeshItem::NextVisitStamp();
    door.Render(view, &block, MeshItem::kCodeViewOnly);
    EXPECT_EQ(queue.queued, drawn) << "an outside item, the walk started inside";

    RaytraceTask ray;
    MeshItem::NextVisitStamp();
    // The segment crosses the plane y 0 at x 11 and z 1, which is x 1 and z 1 in the wall's own
    // space. That is inside the triangle, since 1/2 + 1/3 is less than 1.
    EXPECT_TRUE(door.IntersectSegment(ray, {11, -1, 1}, {11, 1, 1}, &block));
    EXPECT_FALSE(door.IntersectSegment(ray, {11, -1, 1}, {11, 1, 1}, &block)) << "once per pass";
    // Queries use the same visit stamp as drawing, so each one needs a new stamp to be answered at
    // all.
    MeshItem::NextVisitStamp();
    GeometryCallback receiver;
    MeshBoxQuery box;
    box.box.minimum = {9, -1, 0};
    box.box.maximum = {13, 1, 4};
    EXPECT_TRUE(door.IntersectBox(box, receiver, &block)) << "a new pass";
    // From here on the same segment and box are refused. Each gets a fresh stamp first, so the
    // refusal is due to the opening state and not to an earlier visit.
    block.itemStates[0].OpenMeshState();
    MeshItem::NextVisitStamp();
    EXPECT_FALSE(door.IntersectSegment(ray, {11, -1, 1}, {11, 1, 1}, &block)) << "opening";
    MeshItem::NextVisitStamp();
    EXPECT_FALSE(door.IntersectBox(box, receiver, &block)) << "opening";
    EXPECT_EQ(door.MarkVisited(MeshItem::NextVisitStamp()), door.meshSystem);
}

// Covers both places an effect can end up: in a custom material given by the caller, or in the
// sequence when there is one.
TEST_F(MeshItemTest, SurfaceEffectsSwapTheItemsMaterials)
{
    MeshItem pane;
    Describe(pane);
    ASSERT_TRUE(LoadRecord(SaveRecord(pane), pane, nullptr));
    EXPECT_TRUE(pane.HasSurfaceEffect(InternedName("cracked")));
    EXPECT_FALSE(pane.HasSurfaceEffect(InternedName("melted")));

    // Taken from the world's memory and handed back by Return further down, once the checks that
    // read it are done.
    CustomMaterial* target = world.memory.Take<CustomMaterial>();
    EXPECT_TRUE(pane.ApplySurfaceEffect(target, InternedName("cracked"), "hit", nullptr));
    ASSERT_EQ(target->swapCount, 1);
    EXPECT_EQ(target->swapFrom[0]->name, InternedName("glass+intact"));
    // The effect names only glass, and the part after the plus is carried over, so glass+intact
    // becomes glass_cracked+intact.
    EXPECT_EQ(target->swapTo[0]->name, InternedName("glass_cracked+intact"));
    ASSERT_NE(target->hide, nullptr) << "the frame hidden";
    // An unknown effect returns false but is not without consequences: the swaps made earlier
    // under the tag hit are removed before the lookup fails.
    EXPECT_FALSE(pane.ApplySurfaceEffect(target, InternedName("melted"), "hit", nullptr));
    EXPECT_EQ(target->swapCount, 0) << "the tag's swaps go first";
    world.memory.Return(target);

    // With an animated sequence the sequence takes the swap package of its own mesh system.
    MeshSequence* sequence = sequences.CreateMeshSequence(0, InternedName("wall"));
    ASSERT_NE(sequence, nullptr);
    // With a sequence the target may be null, because the swaps go to the sequence's own custom
    // material.
    EXPECT_TRUE(pane.ApplySurfaceEffect(nullptr, InternedName("cracked"), "hit", sequence));
    ASSERT_NE(sequence->GetCustomMaterial(false), nullptr);
    EXPECT_NE(sequence->GetCustomMaterial(false)->hide, nullptr);
    EXPECT_FALSE(pane.ApplySurfaceEffect(nullptr, InternedName("melted"), "hit", sequence));
}

// A mesh named like its system stands for the whole of it, so an effect on it also reaches the
// numbered level meshes. Any other mesh is affected alone.
TEST_F(MeshItemTest, AMeshStandingForItsSystemSwapsTheLevelMeshesToo)
{
    for (const char* overlay : {"glass+tinted", "glass+roof"})
        world.materials.GetMaterial(InternedName(overlay))->flags |= Material::kOverlay;
    MeshSystem* built = world.Create("tower");
    const UnlitVertex a = Unlit(0, 0, 0), b = Unlit(2, 0, 0), c = Unlit(0, 0, 3);
    // Three overlays on one base material make the swaps countable: tower is the main mesh,
    // tower_2 a level mesh, and tower_roof a part that must not be pulled in.
    ASSERT_TRUE(built->AddTri("tower", "glass+intact", VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(built->AddTri("tower_2", "glass+tinted", VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(built->AddTri("tower_roof", "glass+roof", VertexFormat::kUnlit, &a, &b, &c));
    ASSERT_TRUE(built->Save(false));
    MeshSystem* tower = world.Get("tower");
    ASSERT_NE(tower, nullptr);
    parser.ExecuteLines("efp_begin tower\nefp_swap_begin cracked\nefp_swap_material glass glass_cracked\n"
                        "efp_swap_end\nefp_end\n");

    MeshItem exterior;
    // No record is loaded here; the definition and the alternative mesh are set by hand, and the
    // item has no mesh system of its own.
    exterior.effectDefinition = packages.FindDefinition(InternedName("tower"));
    CustomMaterial* target = world.memory.Take<CustomMaterial>();
    exterior.alternativeMesh = tower->LocateMesh(InternedName("tower"));
    ASSERT_NE(exterior.alternativeMesh, nullptr);
    EXPECT_TRUE(exterior.ApplySurfaceEffect(target, InternedName("cracked"), "hit", nullptr));
    // One swap is for glass+intact on tower and one for glass+tinted on tower_2. A third would
    // mean that tower_roof had been taken for a level mesh.
    ASSERT_EQ(target->swapCount, 2) << "the level mesh tower_2, not tower_roof";
    EXPECT_EQ(target->swapTo[1]->name, InternedName("glass_cracked+tinted"));

    exterior.alternativeMesh = tower->LocateMesh(InternedName("tower_roof"));
    EXPECT_TRUE(exterior.ApplySurfaceEffect(target, InternedName("cracked"), "hit", nullptr));
    // The count is 1 and not 3 because applying under the same tag first drops the two swaps made
    // before.
    EXPECT_EQ(target->swapCount, 1) << "a part of the system brings no level meshes";
    world.memory.Return(target);
}

TEST_F(MeshItemTest, TheReportListsPlacementAndRotation)
{
    MeshItem item;
    Describe(item);
    // 4096 is a quarter turn about z, as the rows show: x is carried to y. The report prints the
    // angle in hexadecimal, so it appears as 00001000, and both 0.7071 values in the quaternion
    // are the sine and cosine of 45 degrees.
    item.matrix.SetRotationFromAngleValues(0, 0, 4096);
    item.matrix.m[3][0] = 10.0f;
    ASSERT_TRUE(LoadRecord(SaveRecord(item), item, nullptr));
    std::string text;
    item.Report(text);
    EXPECT_EQ(text, "MeshItem: wall (wall_o_3_12) Index: 4 ItemNumber: 12\r\n"
                    "PortalSpace1: 14 PortalSpace2: 103\r\n"
                    "ROW0: 0.0000 1.0000 0.0000 0.0000\r\n"
                    "ROW1: -1.0000 0.0000 0.0000 0.0000\r\n"
                    "ROW2: 0.0000 0.0000 1.0000 0.0000\r\n"
                    "ROW3: 10.0000 0.0000 0.0000 1.0000\r\n"
                    "Quat: 0.0000 0.0000 0.7071 0.7071\r\n"
                    "Euler Rotation: 00000000 00000000 00001000\r\n"
                    "Pos: 10.0000 0.0000 0.0000\r\n"
                    "No collision rep.\r\n");
}

} // namespace
