// Portal systems as authored through the mesh system's entries, saved into the mesh file, read back (with
// the uber record) and loaded from the uber record; and the chunk's damaged forms.
#include "game_engine/spatial/PortalSystem.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshSection.h"
#include "game_engine/mesh/MeshState.h"
#include "game_engine/mesh/PortalSystemState.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/spatial/PortalSpace.h"
#include "game_engine/spatial/VisiblePortalCodes.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include "MemoryUberMesh.h"
#include "PortalTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace portaltest;

// Records the names of the sections queued for drawing.
class RecordingQueue final : public MeshRender {
public:
    // Install returns the queue it replaces. The destructor puts that one back, so sections are
    // recorded only while this object is in scope.
    RecordingQueue() : m_previous(Install(this)) {}
    ~RecordingQueue() override { Install(m_previous); }
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    void Queue(MeshSection* section, const Matrix*, Material*, CustomMaterial*) override
    {
        drawn.push_back(section->name);
    }
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    // Four matrices are handed out in turn, so the fifth call returns the first again and
    // overwrites what the caller stored there.
    Matrix* NextMatrix() override { return &ring[next++ % 4]; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }

    std::vector<std::string> drawn;
    Matrix ring[4];
    int next = 0;

private:
    MeshRender* m_previous;
};

// What a walk from room 101 through the open door draws and leaves in the visible codes.
std::vector<std::string> RecordedRender(PortalSystem& portals)
{
    // The queue has to be in place before the render below, since sections reach it through the
    // installed MeshRender.
    RecordingQueue queue;
    PortalSystemState block;
    // The block is sized from the counts of the very system being drawn; the two Init calls then
    // fill the states, so this has to come first.
    EXPECT_TRUE(block.AllocateStates(portals.GetMeshItemCount(), portals.GetRegionStateCount()));
    portals.InitItemStates(block, nullptr);
    portals.InitRegionStates(block, 2, nullptr);
    // Item 0 is the hall's door. Left closed it would end the walk in room 101, and room 102 would
    // be missing from the record.
    block.itemStates[0].OpenMeshState();
    Matrix placed;
    placed.SetIdentity();
    // The instance number 2 matches the one given to InitRegionStates. Codes carry it above the
    // low ten bits, so room 101 is listed as (2 << 10) | 101 = 2149, while the outside is listed
    // as a bare 14.
    portals.RenderFromRegion(*portals.FindRegion(101), {5, 5, 2}, placed, 2, &block);
    std::vector<std::string> recorded = queue.drawn;
    const VisiblePortalCodes& codes = VisiblePortalCodes::Get();
    // The codes live in one shared list that the next render replaces, so they are copied out
    // here, behind the section names. Comparing two results then compares both what was drawn and
    // what was left visible, in order.
    for (int32_t i = 0; i < codes.count; ++i)
        recorded.push_back(std::to_string(codes.codes[i]));
    return recorded;
}

// Fixture for authoring, saving and rereading systems. The world is declared first, so it is built
// before the log and the curve factory and destroyed after them.
class PortalSystemTest : public ::testing::Test {
protected:
    // The chunk file as bytes, read through a chunk reader by a new portal system of the loaded system.
    std::unique_ptr<PortalSystem> ReadBytes(const std::string& bytes, MeshSystem& system,
                                            testmesh::MemoryUberMesh* uber, bool& result)
    {
        // The reader takes ownership of its buffer, so the bytes are copied and the caller's
        // string can be edited and read again.
        auto data = std::make_unique<uint8_t[]>(bytes.size());
        std::memcpy(data.get(), bytes.data(), bytes.size());
        ChunkReader reader(InternedName("hall.msh"), std::move(data), uint32_t(bytes.size()), true);
        auto portals = std::make_unique<PortalSystem>(&system);
        // The outcome goes out through result because callers also inspect the system when the
        // read stopped early. A null uber reads without writing a record.
        result = portals->Read(reader, system, uber);
        return portals;
    }
    // A mesh file holding one "portal_system" chunk of the given version and body.
    std::string ChunkFile(const std::string& body, uint8_t major = 6, uint8_t minor = 0)
    {
        // The same path is used by each call, which is why the content is returned as a string and
        // not as a file name.
        const std::string path = world.dir.File("edited.chk");
        ChunkWriter writer;
        EXPECT_TRUE(writer.Open(path, true));
        writer.BeginChunk("portal_system", major, minor);
        // The body goes in raw between BeginChunk and EndChunk, so a cut or edited body still sits
        // in a well-formed chunk and only the portal system's own reader meets the damage.
        writer.Write(body.data(), uint32_t(body.size()));
        writer.EndChunk();
        writer.Close();
        return ReadFile(path);
    }
    // The body of the saved hall's chunk.
    std::string SavedBody()
    {
        for (const meshtest::Chunk& chunk : meshtest::ParseChunks(ReadFile("hall.msh")))
            if (chunk.name == "portal_system")
                return chunk.body;
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty body is returned.
        ADD_FAILURE() << "no portal_system chunk";
        return {};
    }

    meshtest::MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    LodCurveFactory curves;
};

TEST(PortalSpaceTest, NamesOfCodes)
{
    // The rows sit at the edges of the ranges: 0 to 25 are letters, 26 to 35 subregions, and
    // numbered spaces start at 100, so 998 prints as 898 with the code in brackets. 1000 lies
    // between the numbered spaces and the levels and is invalid, as is a negative code.
    const std::pair<int32_t, const char*> table[] = {
        {0, "PS_SPACEA"},
        {14, "PS_OUTSIDE"},
        {18, "PS_SKY"},
        {25, "PS_SPACEZ"},
        {26, "PS_SUBREGION0"},
        {35, "PS_SUBREGION9"},
        {36, "PS_LOD"},
        {37, "PS_UNDEFINED"},
        {38, "PS_ANTIPORTAL"},
        {100, "PS_SPACE000 (100)"},
        {998, "PS_SPACE898 (998)"},
        {999, "PS_TERRAIN_ONLY"},
        {1000, "invalid portal space!"},
        {1001, "PS_LOD1"},
        {1007, "PS_LOD7"},
        {1009, "PS_LOD9"},
        {1010, "PS_LASTSPACE"},
        {-1, "invalid portal space!"},
    };
    for (const auto& [code, name] : table)
        EXPECT_EQ(PortalSpaceName(code), name) << code;
    // Letters count from zero in either case, so 'c' gives 2 and 'Z' gives 25. A character that is
    // no letter gives 37, the undefined space.
    EXPECT_EQ(PortalSpaceFromLetter('c'), 2);
    EXPECT_EQ(PortalSpaceFromLetter('Z'), 25);
    EXPECT_EQ(PortalSpaceFromLetter('1'), 37);
}

TEST_F(PortalSystemTest, GeometryNamesDecideKindSpacesAndNumber)
{
    // The system's name takes part in parsing: "tower_3_roof" is level geometry only because it
    // starts with "tower".
    MeshSystem* tower = world.Create("tower");
    PortalSystem portals(tower);
    struct Case {
        const char* name;
        int32_t kind, from, to, n;
    };
    // Numbers in names are shifted by 100 to become space codes and by 26 to become hull ids:
    // "bv_7_2" gives space 107 and hull 28, and "roof_bv_c4" gives space 2 and hull 30. The letter
    // o stands for the outside, 14. In the last row the digits overflow and are held at
    // 1073741823, so that adding 100 still fits in 32 bits.
    const Case cases[] = {
        {"pt_101_102_3", PortalSystem::kPortalTriangle, 201, 202, 3},
        {"pt_o_5", PortalSystem::kPortalTriangle, 14, 105, 5},
        {"bv_7_2", PortalSystem::kHullTriangle, 107, 28, 0},
        {"bv_77", PortalSystem::kHullTriangle, 177, 26, 0},
        {"bv_7", PortalSystem::kOrdinary, 14, 14, 0},
        {"roof_bv_c4", PortalSystem::kHullTriangle, 2, 30, 0},
        {"tower_3_roof", 6, 14, 14, 0},
        {"tower_7_roof", PortalSystem::kOrdinary, 14, 14, 0},
        {"wall_b", PortalSystem::kOrdinary, 1, 1, 0},
        {"wall", PortalSystem::kOrdinary, 14, 14, 0},
        {"ap_4_2", PortalSystem::kAntiportalTriangle, 104, 14, 2},
        {"ap_o_7", PortalSystem::kAntiportalTriangle, 14, 14, 7},
        {"pt_99999999999999999999_1", PortalSystem::kPortalTriangle, 1073741823 + 100, 101, 1},
    };
    for (const Case& c : cases) {
        InternedName out("unset");
        // None of the rows expects -1, so an output that the parser leaves unwritten fails the
        // comparison.
        int32_t from = -1, to = -1, n = -1;
        EXPECT_EQ(portals.ParseGeometryName(c.name, out, from, to, n), c.kind) << c.name;
        EXPECT_EQ(from, c.from) << c.name;
        EXPECT_EQ(to, c.to) << c.name;
        EXPECT_EQ(n, c.n) << c.name;
    }
    InternedName level("unset");
    int32_t from, to, n;
    portals.ParseGeometryName("tower_3_roof", level, from, to, n);
    EXPECT_EQ(level, InternedName("tower_3"));

    // Through the triangle entry: portal and hull triangles are taken, level geometry goes to its mesh.
    InternedName mesh;
    int32_t space = 0;
    const Vector3d corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // False means the system has kept the triangle itself and no mesh is to receive it. The hull
    // shows up at once in region 107, which the call created.
    EXPECT_FALSE(portals.ClassifyTriangle(InternedName("bv_7_2"), corners, mesh, space));
    ASSERT_NE(portals.FindRegion(107), nullptr);
    EXPECT_EQ(portals.FindRegion(107)->hulls.at(0)->id, 28);
    // True hands the triangle back with the mesh name and space to store it under. A level gets
    // space 36, and its mesh name goes into the slot one below its number: level 3 into slots[2].
    EXPECT_TRUE(portals.ClassifyTriangle(InternedName("tower_3_roof"), corners, mesh, space));
    EXPECT_EQ(mesh, InternedName("tower_3"));
    EXPECT_EQ(space, 36);
    EXPECT_EQ(portals.slots[2].name, InternedName("tower_3"));
    EXPECT_TRUE(portals.ClassifyTriangle(InternedName("wall_b"), corners, mesh, space));
    EXPECT_EQ(space, 1);
}

TEST_F(PortalSystemTest, PortalTrianglesMergeIntoQuadsAndDoorsFindTheirPortals)
{
    PortalSystem portals(world.Create("tower"));
    const Vector3d a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 0}, e{5, 5, 5}, f{6, 5, 5};
    portals.AddPortalTriangle(3, 201, 202, a, b, c);
    // This triangle shares b and c with the first, so its new corner d is put between them. The
    // result a, b, d, c runs round the square; appending d at the end would make the outline cross
    // itself.
    portals.AddPortalTriangle(3, 201, 202, c, b, d);
    const std::vector<Portal>& list = portals.FindRegion(201)->portals;
    ASSERT_EQ(list.size(), 1u);
    const Vector3d expected[4] = {a, b, d, c};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list[0].corners[i].x == expected[i].x && list[0].corners[i].y == expected[i].y) << i;
    // Only a is shared here, too little to complete a quad. The triangle becomes another portal
    // with the same id 3, and the mismatch is logged. The list reference stays valid because it
    // names the region's vector and not an element in it.
    portals.AddPortalTriangle(3, 201, 202, a, e, f);
    ASSERT_EQ(list.size(), 2u) << "sharing one vertex starts a second portal";
    EXPECT_EQ(list[1].id, 3);
    EXPECT_TRUE(world.log.Contains("Portal 201_202_3 Poly Does Not Match Up!!!!"));

    MeshItem door;
    door.InitFromName("door_101_102_3");
    ASSERT_TRUE(door.ParseSpaceName());
    // The index is what a matching portal stores as its item, so a value other than 0 or the
    // default -1 makes the link visible.
    door.index = 4;
    Portal forward, backward, elsewhere;
    forward.id = backward.id = elsewhere.id = 3;
    forward.from = backward.to = elsewhere.from = 201;
    // The door parses to spaces 201 and 202 and number 3. It matches in both directions, so one
    // door closes the portals on its two sides; the third portal has the same number but leads to
    // 203 and keeps its -1.
    forward.to = backward.from = 202;
    elsewhere.to = 203;
    EXPECT_TRUE(forward.AssociateItem(door));
    EXPECT_TRUE(backward.AssociateItem(door));
    EXPECT_FALSE(elsewhere.AssociateItem(door));
    EXPECT_EQ(forward.item, 4);
    EXPECT_EQ(elsewhere.item, -1);
}

TEST_F(PortalSystemTest, RegionsAreNamedAfterTheSystemAndTheirCode)
{
    // Codes below 26 become a letter, so 2 gives "hall_c". Numbered ones lose the 100 and are
    // padded to three digits, so 105 gives "hall_005".
    EXPECT_EQ(PortalRegion(InternedName("hall"), 2).name, InternedName("hall_c"));
    EXPECT_EQ(PortalRegion(InternedName("hall"), 105).name, InternedName("hall_005"));
    PortalSystem empty(world.Create("shed"));
    std::vector<const char*> names;
    // A system without regions still reports one name, its own, which stands for the outside.
    EXPECT_EQ(empty.GetRegionNames(names), 1);
    EXPECT_STREQ(names.at(0), "shed");
    std::vector<const char*> texts;
    EXPECT_EQ(empty.GetPortalDescriptions(InternedName("nowhere"), texts), 0);
}

TEST_F(PortalSystemTest, AnAuthoredBuildingSavesReadsAndLoadsFromItsUberRecord)
{
    MeshSystem* built = BuildHall(world);
    ASSERT_NE(built->portalSystem, nullptr);
    ASSERT_TRUE(built->Save(false));
    const std::string file = ReadFile("hall.msh");

    MeshSystem* hall = world.Get("hall");
    ASSERT_NE(hall, nullptr);
    PortalSystem* loaded = hall->portalSystem;
    ASSERT_NE(loaded, nullptr);
    // The two hull boxes bv_1_0 and bv_2_0 make the regions 101 and 102. The items keep the order
    // in which they were added: door 0, crate_a 1, crate_b 2, crate_out 3.
    ASSERT_EQ(loaded->regions.size(), 2u);
    EXPECT_EQ(loaded->items.size(), 4u);
    EXPECT_EQ(loaded->FindRegion(101)->name, InternedName("hall_001"));
    ASSERT_NE(loaded->FindRegion(101)->mesh, nullptr) << "the region's mesh";
    EXPECT_EQ(loaded->FindRegion(101)->mesh->portalSpace, 101);
    EXPECT_NE(loaded->exteriorMesh, nullptr);
    EXPECT_EQ(loaded->slots[0].name, InternedName("hall_1"));

    // Portals link to the regions of their to-spaces; the outside links nowhere.
    ASSERT_EQ(loaded->outsidePortals.size(), 1u);
    EXPECT_EQ(loaded->outsidePortals[0].destination, loaded->FindRegion(101));
    const PortalRegion& roomA = *loaded->FindRegion(101);
    ASSERT_EQ(roomA.portals.size(), 2u);
    for (const Portal& portal : roomA.portals)
        EXPECT_EQ(portal.destination, portal.to == 14 ? nullptr : loaded->FindRegion(102));
    // The door closes both its portals; the antiportal stays with its room.
    for (const PortalRegion* room : {loaded->FindRegion(101), loaded->FindRegion(102)})
        for (const Portal& portal : room->portals) {
            // The way out also has number 1 but leads to 14, which does not match the door's
            // spaces, so it is left out of this check.
            if (portal.to != 14) {
                EXPECT_EQ(portal.item, 0) << "door_1_2_1 is item 0";
            }
        }
    EXPECT_EQ(loaded->FindRegion(102)->antiportals.size(), 1u);

    // Items went where their parents, centroids or names put them; trees hold all but the door per room.
    EXPECT_EQ(loaded->items[1]->portalSpace1, 101);
    // crate_b was added without a parent at x = 15, inside the hull that spans x 10 to 20, hence
    // 102.
    EXPECT_EQ(loaded->items[2]->portalSpace1, 102) << "placed by its centroid";
    // The parent of crate_out is the system's own name, which puts it in the outside space and its
    // index 3 in the exterior list.
    EXPECT_EQ(loaded->items[3]->portalSpace1, 14);
    EXPECT_EQ(loaded->exteriorItemIndices, std::vector<int32_t>{3});
    ASSERT_NE(loaded->allItemsTree, nullptr);
    EXPECT_EQ(loaded->allItemsTree->items.size(), 4u);
    ASSERT_NE(roomA.tree, nullptr);
    EXPECT_EQ(roomA.tree->items, std::vector<MeshItem*>{loaded->items[1].get()}) << "not the door";
    ASSERT_NE(loaded->exteriorTree, nullptr);
    EXPECT_EQ(loaded->exteriorTree->name, InternedName("hall_o"));
    EXPECT_TRUE(loaded->HasMeshItems());

    Vector3d position;
    int32_t angles[3];
    EXPECT_TRUE(loaded->GetItemLocation(InternedName("crate_b"), position, angles));
    EXPECT_EQ(position.x, 15.0f);
    EXPECT_FALSE(loaded->GetItemLocation(InternedName("barrel"), position, angles));
    EXPECT_TRUE(hall->LocateMeshSystemPosition(InternedName("crate_b"), position, angles))
        << "through the mesh system";
    std::vector<const char*> regionNames, outsideTexts;
    // The count is the system's own name plus the two rooms. Asking for portals under that own
    // name returns those of the outside.
    EXPECT_EQ(hall->GetRegions(regionNames), 3);
    EXPECT_EQ(hall->GetPortals(InternedName("hall"), outsideTexts), 1);
    // rfind from position 0 tests for a prefix, which leaves the formatting of the corner
    // coordinates out of the comparison. The -1 shows that no door belongs to the way in.
    EXPECT_EQ(std::string(outsideTexts.at(0)).rfind("From: 14 To: 101 : meshitem: -1 v1(", 0), 0u)
        << outsideTexts[0];
    EXPECT_EQ(loaded->LocateRegion({15, 5, 2}), loaded->FindRegion(102));
    EXPECT_EQ(loaded->LocateRegion({-5, 5, 2}), nullptr);

    // Reading with an uber writer, then loading that record, gives the same system.
    testmesh::MemoryUberMesh uber;
    bool read = false;
    std::unique_ptr<PortalSystem> copy = ReadBytes(file, *hall, &uber, read);
    ASSERT_TRUE(read);
    PortalSystem fromUber(hall);
    testmesh::MemoryUberMesh record(uber.bytes);
    ASSERT_TRUE(fromUber.Load(record, *hall));
    // Stopping short or running over would put a reader out of step with whatever follows in the
    // same uber file.
    EXPECT_EQ(record.position, record.bytes.size()) << "the whole record, no more";
    for (PortalSystem* other : {copy.get(), &fromUber}) {
        std::vector<const char*> names, otherNames;
        loaded->GetRegionNames(names);
        other->GetRegionNames(otherNames);
        // Vectors of const char pointers compare addresses, not text. The check therefore also
        // demands that both systems hand out the same stored string for the same name; the
        // descriptions below are held to this too.
        EXPECT_EQ(names, otherNames);
        for (const char* name : names) {
            std::vector<const char*> texts, otherTexts;
            EXPECT_EQ(loaded->GetPortalDescriptions(InternedName(name), texts),
                      other->GetPortalDescriptions(InternedName(name), otherTexts));
            EXPECT_EQ(texts, otherTexts) << name;
        }
        ASSERT_EQ(other->items.size(), loaded->items.size());
        for (size_t i = 0; i < other->items.size(); ++i) {
            EXPECT_EQ(other->items[i]->name, loaded->items[i]->name);
            EXPECT_EQ(other->items[i]->materialNames, loaded->items[i]->materialNames);
        }
        ASSERT_NE(other->allItemsTree, nullptr);
        EXPECT_EQ(other->allItemsTree->nodeCount, loaded->allItemsTree->nodeCount);
        EXPECT_EQ(other->FindRegion(101)->tree->items.size(), 1u);
        ASSERT_NE(other->exteriorTree, nullptr);
        EXPECT_EQ(other->exteriorItemIndices, loaded->exteriorItemIndices);
        EXPECT_EQ(other->outsideAntiportals.size(), loaded->outsideAntiportals.size());
        EXPECT_EQ(other->LocateRegion({5, 5, 2}), other->FindRegion(101));
    }
    const std::vector<std::string> render = RecordedRender(*loaded);
    // Without a lower bound, three empty recordings would also be equal to each other.
    EXPECT_GE(render.size(), 3u) << "room sections and codes";
    EXPECT_EQ(RecordedRender(*copy), render);
    EXPECT_EQ(RecordedRender(fromUber), render);
}

TEST_F(PortalSystemTest, AnItemlessSystemWritesEmptyCountsThatTheUberRecordOmits)
{
    MeshSystem* shed = world.Create("shed");
    shed->CreatePortalSystem();
    AddBox(*shed, "bv_1_0", {0, 0, 0}, {4, 4, 4});
    AddBox(*shed, "bv_2_0", {4, 0, 0}, {8, 4, 4});
    ASSERT_TRUE(shed->Save(false));
    // If the chunk is absent the lambda returns an empty string, which the size check below turns
    // into a failure.
    const std::string body = [&] {
        for (const meshtest::Chunk& chunk : meshtest::ParseChunks(ReadFile("shed.msh")))
            if (chunk.name == "portal_system")
                return chunk.body;
        return std::string();
    }();
    // The tail: items 0, tree 0, (101, 0), (102, 0), exterior indices 0, exterior tree 0, antiportals 0.
    const int32_t tail[9] = {0, 0, 101, 0, 102, 0, 0, 0, 0};
    // Nine values take 36 bytes. With a shorter body the unsigned subtraction in the next line
    // would wrap and the comparison would read outside the buffer.
    ASSERT_GE(body.size(), sizeof tail);
    EXPECT_EQ(std::memcmp(body.data() + body.size() - sizeof tail, tail, sizeof tail), 0);

    testmesh::MemoryUberMesh uber;
    bool read = false;
    std::unique_ptr<PortalSystem> copy = ReadBytes(ReadFile("shed.msh"), *shed, &uber, read);
    ASSERT_TRUE(read);
    EXPECT_EQ(copy->regions.size(), 2u);
    // The uber record ends with items 0, exterior indices 0 and antiportals 0.
    const int32_t uberTail[4] = {0, 0, 0, 0};
    // Of the nine closing values in the chunk, the uber record drops the all-items tree, both
    // region pairs and the exterior tree, six in all. The three that remain follow the material
    // count, which makes four zeros.
    int32_t last[4];
    ASSERT_GE(uber.bytes.size(), sizeof last);
    std::memcpy(last, uber.bytes.data() + uber.bytes.size() - sizeof last, sizeof last);
    EXPECT_EQ(std::memcmp(last, uberTail, sizeof last), 0);
    const int32_t materials = 0;
    EXPECT_EQ(std::memcmp(uber.bytes.data() + uber.bytes.size() - 16, &materials, 4), 0) << "no materials";
    PortalSystem fromUber(shed);
    testmesh::MemoryUberMesh record(uber.bytes);
    ASSERT_TRUE(fromUber.Load(record, *shed));
    EXPECT_EQ(record.position, record.bytes.size());
    EXPECT_EQ(fromUber.regions.size(), 2u);
}

TEST_F(PortalSystemTest, VersionsAndNamesDecideWhetherAChunkIsRead)
{
    MeshSystem* built = BuildHall(world);
    ASSERT_TRUE(built->Save(false));
    const std::string body = SavedBody();
    MeshSystem& hall = *world.Get("hall");

    struct Case {
        uint8_t major, minor;
        const char* name;
        bool read;
    };
    for (const Case& c : {Case{5, 0, "hall", false}, Case{6, 1, "hall", true}, Case{6, 0, "barn", false}}) {
        std::string edited = body;
        // The body opens with the system's name. "barn" has as many letters as "hall", so the
        // terminator and all later offsets stay where they are.
        if (std::strcmp(c.name, "hall") != 0)
            edited.replace(0, 4, c.name);
        testmesh::MemoryUberMesh uber;
        bool read = false;
        ReadBytes(ChunkFile(edited, c.major, c.minor), hall, &uber, read);
        EXPECT_EQ(read, c.read) << int(c.major) << "." << int(c.minor) << " " << c.name;
        // A refused chunk still writes a presence value of 0, so a loader of the record can tell
        // that no portal system follows. Starting from -1 keeps an unset value from passing as
        // either answer.
        int32_t presence = -1;
        std::memcpy(&presence, uber.bytes.data(), 4);
        EXPECT_EQ(presence, c.read ? 1 : 0);
        if (!c.read) {
            EXPECT_EQ(uber.bytes.size(), 4u) << "nothing after the presence value";
        }
    }
}

TEST_F(PortalSystemTest, DamagedChunksReadWhatTheyHoldAndNoMore)
{
    MeshSystem* built = BuildHall(world);
    ASSERT_TRUE(built->Save(false));
    const std::string body = SavedBody();
    MeshSystem& hall = *world.Get("hall");

    // Cut short anywhere: read as far as it goes, the uber record stays loadable.
    for (size_t length = 0; length < body.size(); length += 19) {
        // Steps of 19 move the cut through the four-byte fields: lengths 0, 19, 38 and 57 leave
        // remainders 0, 3, 2 and 1. Both results are ignored, since what counts is that the read
        // and the load of the record it left return.
        testmesh::MemoryUberMesh uber;
        bool read = false;
        ReadBytes(ChunkFile(body.substr(0, length)), hall, &uber, read);
        testmesh::MemoryUberMesh record(uber.bytes);
        PortalSystem fromUber(&hall);
        fromUber.Load(record, hall);
    }

    // Huge and negative counts stop the read where they stand: the outside portal count follows the name,
    // the bounds and five slots ("hall_1" and four "null").
    const size_t portalCountAt = 5 + 24 + (7 + 8) + 4 * (5 + 8);
    // The offset comes to 5 + 24 + 15 + 52 = 96. Checking the count's low byte there makes a
    // changed layout fail here, before the edits below overwrite some other field.
    ASSERT_EQ(body[portalCountAt], 1) << "one outside portal";
    for (int32_t count : {-1, 0x7FFFFFFF, 1000000}) {
        std::string edited = body;
        std::memcpy(&edited[portalCountAt], &count, 4);
        bool read = false;
        std::unique_ptr<PortalSystem> damaged = ReadBytes(ChunkFile(edited), hall, nullptr, read);
        // The version and the name were accepted, so the read still reports success; a refused
        // count only ends it early.
        EXPECT_TRUE(read);
        EXPECT_TRUE(damaged->outsidePortals.empty());
        EXPECT_TRUE(damaged->regions.empty()) << "nothing after the refused count";
    }

    // A tree node whose child bits ask for more nodes than its count, and a region tree of no region: the
    // all-items tree is the first record after the items, named "hall".
    const size_t treeAt = body.find(std::string("hall\0", 5), body.size() / 2);
    // The search starts half way because the body opens with the same five bytes. The explicit
    // length keeps the closing zero in the pattern, so "hall_1" does not match.
    ASSERT_NE(treeAt, std::string::npos);
    {
        std::string edited = body;
        const int32_t one = 1;
        // The node count follows the five bytes of the name. Set to 1, it leaves room for the root
        // alone while the root's child bits still announce children.
        std::memcpy(&edited[treeAt + 5], &one, 4);
        bool read = false;
        std::unique_ptr<PortalSystem> damaged = ReadBytes(ChunkFile(edited), hall, nullptr, read);
        EXPECT_TRUE(read);
        ASSERT_NE(damaged->allItemsTree, nullptr);
        EXPECT_LE(damaged->allItemsTree->nextFree, 1) << "no child beyond the count";
        // The undamaged chunk gives the single index 3 here, so an empty list shows that the read
        // went no further.
        EXPECT_TRUE(damaged->exteriorItemIndices.empty()) << "the read stops at the damaged tree";
    }
    {
        std::string edited = body;
        const size_t regionPair = body.find(std::string("\x65\0\0\0", 4), treeAt);
        // The pattern is 101 as a little-endian 32-bit value, the code in front of room 101's
        // tree.
        ASSERT_NE(regionPair, std::string::npos);
        const int32_t orphan = 777;
        std::memcpy(&edited[regionPair], &orphan, 4);
        bool read = false;
        std::unique_ptr<PortalSystem> damaged = ReadBytes(ChunkFile(edited), hall, nullptr, read);
        EXPECT_TRUE(read);
        // No region has code 777, so its tree is consumed without being attached. That leaves room
        // 101 without one, while room 102 and the exterior indices are read from their proper
        // places.
        EXPECT_EQ(damaged->FindRegion(101)->tree, nullptr);
        EXPECT_NE(damaged->FindRegion(102)->tree, nullptr) << "later fields stay in step";
        EXPECT_EQ(damaged->exteriorItemIndices, std::vector<int32_t>{3});
    }
}

TEST_F(PortalSystemTest, SavingRefusesMoreItemsThanTreeRecordsCanIndex)
{
    MeshSystem* shed = world.Create("shed");
    shed->CreatePortalSystem();
    PortalSystem& portals = *shed->portalSystem;
    // The bound is inclusive, so one item more than the limit is added: 65536 against 65535.
    // Filling the list directly avoids the need for named items with unit systems behind them.
    for (int32_t i = 0; i <= PortalSystem::kMaxSavedItems; ++i)
        portals.buildingItems.push_back(std::make_unique<MeshItem>());
    ChunkWriter writer;
    ASSERT_TRUE(writer.Open(world.dir.File("big.chk"), true));
    portals.Save(writer, *shed);
    writer.Close();
    // The chunk's name is missing from the file altogether, so the refusal comes before the chunk
    // is begun and leaves no empty one behind.
    EXPECT_EQ(ReadFile(world.dir.File("big.chk")).find("portal_system"), std::string::npos);
    EXPECT_TRUE(world.log.Contains("Portal system shed has 65536 mesh items, more than 65535: not saved"));
}

} // namespace
