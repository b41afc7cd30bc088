// Collision representations: shapes fitted from authored triangles, the ".crp" file and its uber form read
// back through the loaders, the primitives handed to receivers, drawn and reported.
#include "game_engine/spatial/CollisionRepresentation.h"

#include "CollisionTestKit.h"
#include "MemoryUberMesh.h"
#include "RenderFakes.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/GeometryConstants.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using collisiontest::RecordingGeometry;
using collisiontest::RecordingWireQueue;

namespace {

InternedName Name(const char* text)
{
    return InternedName(text);
}

// Row 3 holds the translation, so points are row vectors multiplied from the left.
Matrix Translation(float x, float y, float z)
{
    Matrix m = IdentityMatrix;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The eight corners of the cube from -1 to 1, as three triangles (the last corner given twice).
void AddCube(CollisionRepresentation& rep, const char* primitive, const Matrix* transform = nullptr)
{
    // The ninth entry repeats the last corner only to fill up the third triangle. A repeated point
    // changes neither the bounds nor the farthest distance, so the fitted shapes are those of the
    // eight corners.
    const Vector3d c[9] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1},
                           {1, -1, 1},   {-1, 1, 1},  {1, 1, 1},   {1, 1, 1}};
    for (int i = 0; i < 9; i += 3) {
        // The overload with a matrix gives the space an oriented box is fitted in; the other
        // shapes here go in without one.
        if (transform)
            rep.Add(Name(primitive), c[i], c[i + 1], c[i + 2], *transform);
        else
            rep.Add(Name(primitive), c[i], c[i + 1], c[i + 2]);
    }
}

// A chunk file with a root and one chunk.
std::string ChunkFile(const char* chunkName, uint8_t major, uint8_t minor, const std::string& body)
{
    // Each header takes 22 bytes: the name in bytes 0 to 15, the major and minor version in 16 and
    // 17, the length in 18 to 21. Two headers make 44 bytes, so the body starts at offset 44,
    // which the test that cuts files short relies on.
    std::string file;
    const auto header = [&file](const char* name, uint8_t hi, uint8_t lo, uint32_t length) {
        char bytes[22] = {};
        // The limit of 16 leaves room for 15 characters and the terminator; the rest of the field
        // stays zero from the array's initialiser.
        std::snprintf(bytes, 16, "%s", name);
        bytes[16] = static_cast<char>(hi);
        bytes[17] = static_cast<char>(lo);
        PutU32LE(reinterpret_cast<uint8_t*>(bytes + 18), length);
        file.append(bytes, 22);
    };
    // The root's last field holds 1 here, not the number of bytes that follow it.
    header("chunky", 1, 0, 1);
    // The length counts the body alone, without the 22 bytes of its own header.
    header(chunkName, major, minor, static_cast<uint32_t>(body.size()));
    return file + body;
}

// Little-endian record bytes.
struct Bytes {
    // Each call appends and returns the object, so a record is written as one chain in the order
    // of its bytes.
    std::string data;
    Bytes& Int(int32_t value)
    {
        uint8_t b[4];
        PutU32LE(b, static_cast<uint32_t>(value));
        data.append(reinterpret_cast<char*>(b), 4);
        return *this;
    }
    // The bit pattern is stored, not a rounded integer: 1.0f becomes 0x3F800000 and goes out low
    // byte first.
    Bytes& Float(float value) { return Int(std::bit_cast<int32_t>(value)); }
    Bytes& Floats(std::initializer_list<float> values)
    {
        for (float v : values)
            Float(v);
        return *this;
    }
    // Strings within a body end at a zero byte and have no fixed width, unlike the 16-byte names
    // in the headers.
    Bytes& Text(const std::string& text)
    {
        data += text;
        data += '\0';
        return *this;
    }
};

class CollisionRepresentationTest : public testing::Test {
protected:
    // The representation's name carries the folder, so its ".crp" file lands there.
    std::string Path(const std::string& name) const { return dir.File(name); }

    // One of each shape: a sphere, a cylinder and a box from the cube, two triangles, a null primitive and an
    // oriented box fitted under a quarter turn about z moved to (5, 0, 0).
    void AddEveryShape(CollisionRepresentation& rep)
    {
        AddCube(rep, "cdsph_ball");
        AddCube(rep, "cdcyl_post");
        AddCube(rep, "wall");
        // Both triangles go in under one name, so they gather in one primitive with two triangles
        // rather than making two primitives.
        rep.Add(Name("cdtri_ramp"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        rep.Add(Name("cdtri_ramp"), {0, 0, 1}, {1, 0, 1}, {0, 1, 2});
        rep.Add(Name("cdnul_mark"), {3, 3, 3}, {4, 4, 4}, {3, 4, 3});
        Matrix turned;
        turned.SetRotationFromRadians(0.0f, 0.0f, 1.5707964f);
        turned.m[3][0] = 5.0f;
        // Less (5, 0, 0) the points are (0, -1, 0), (2, 3, 0) and (0, 3, 1). The turn makes local
        // x the world's y and local y the world's negated x, which gives (-1, 0, 0), (3, -2, 0)
        // and (3, 0, 1): local bounds from (-1, -2, 0) to (3, 0, 1).
        rep.Add(Name("cdbox_crate"), {5, -1, 0}, {7, 3, 0}, {5, 3, 1}, turned);
    }

    // Declared first and so destroyed last, after the folder, the file source and the log.
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    testkit::TempDir dir;
    collisiontest::DiskChunkFiles files;
    testkit::CapturingLogSink log;
};

TEST_F(CollisionRepresentationTest, NamePrefixChoosesTheShape)
{
    // Only the leading letters count, so "cdboxes_7" is still an oriented box. A prefix that is
    // one letter short, as "cdbo", falls back to the plain box, and so does "CDSPH", because this
    // comparison minds letter case although interned names do not.
    const struct {
        const char* name;
        int32_t kind;
    } cases[] = {{"cdsph", kCollisionSphere},
                 {"cdbox", kCollisionOrientedBox},
                 {"cdboxes_7", kCollisionOrientedBox},
                 {"cdcyl1", kCollisionCylinder},
                 {"cdtri_x", kCollisionTriangleList},
                 {"cdnul", kCollisionNull},
                 {"wall", kCollisionBox},
                 {"cdbo", kCollisionBox},
                 {"CDSPH", kCollisionBox}};
    for (const auto& c : cases)
        EXPECT_EQ(CollisionPrimitive::KindFromName(c.name), c.kind) << c.name;
}

TEST_F(CollisionRepresentationTest, SavingFitsEachShapeToItsPoints)
{
    CollisionRepresentation rep(Name(Path("rock").c_str()));
    AddEveryShape(rep);
    AddCube(rep, "cdbox_straight", &IdentityMatrix);
    // Adding only gathers points; the shape is fitted when the representation is saved, so the
    // getters below need the save first.
    EXPECT_EQ(rep.Find(Name("wall"))->type, kCollisionUnbuilt);
    ASSERT_TRUE(rep.Save(nullptr));

    Vector3d centre;
    float radius = 0.0f;
    ASSERT_TRUE(rep.GetSphereInfo(Name("cdsph_ball"), centre, radius));
    // The sphere reaches the cube's corners: (1, 1, 1) lies sqrt(3), about 1.7321, from the
    // centre.
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-6f);
    EXPECT_EQ(RecordingGeometry::Point(centre), "(0.0000 0.0000 0.0000)");
    // An absent name and a primitive of another shape both give false, so callers must check the
    // result before using the outputs.
    EXPECT_FALSE(rep.GetSphereInfo(Name("wall"), centre, radius));
    EXPECT_FALSE(rep.GetSphereInfo(Name("absent"), centre, radius));

    const CollisionCylinder* post = rep.Find(Name("cdcyl_post"))->GetCylinder();
    ASSERT_TRUE(post);
    EXPECT_EQ(RecordingGeometry::Point(post->base), "(0.0000 0.0000 -1.0000)");
    EXPECT_FLOAT_EQ(post->height, 2.0f);
    // The cylinder stands along z. Its radius is a corner's distance from that axis, sqrt(1 + 1),
    // and its height runs from z = -1 to z = 1.
    EXPECT_NEAR(post->radius, std::sqrt(2.0f), 1e-6f);

    const CollisionPrimitive* mark = rep.Find(Name("cdnul_mark"));
    EXPECT_EQ(mark->type, kCollisionNull);
    // A null primitive has no shape to fit but still keeps the bounds of its points, here (3, 3,
    // 3) to (4, 4, 4).
    EXPECT_EQ(RecordingGeometry::Point(mark->bounds.maximum), "(4.0000 4.0000 4.0000)");
    EXPECT_EQ(rep.Find(Name("cdtri_ramp"))->GetTriangleList()->triangleCount, 2);

    Vector3d minimum, maximum;
    int32_t angles[3];
    ASSERT_TRUE(rep.GetBoxInfo(Name("wall"), minimum, maximum, angles, centre));
    EXPECT_EQ(RecordingGeometry::Point(minimum) + RecordingGeometry::Point(maximum),
              "(-1.0000 -1.0000 -1.0000)(1.0000 1.0000 1.0000)");
    EXPECT_EQ((std::vector<int32_t>{angles[0], angles[1], angles[2]}), (std::vector<int32_t>{0, 1, 2}));

    ASSERT_TRUE(rep.GetBoxInfo(Name("cdbox_straight"), minimum, maximum, angles, centre));
    // An oriented box fitted under the identity has the same corners as the plain box, with all
    // three angles zero.
    EXPECT_EQ((std::vector<int32_t>{angles[0], angles[1], angles[2]}), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(RecordingGeometry::Point(minimum) + RecordingGeometry::Point(maximum),
              "(-1.0000 -1.0000 -1.0000)(1.0000 1.0000 1.0000)");

    // The turned box: its local bounds are the points brought back through the quarter turn; the centre
    // stays the middle of the world bounds.
    ASSERT_TRUE(rep.GetBoxInfo(Name("cdbox_crate"), minimum, maximum, angles, centre));
    EXPECT_EQ(RecordingGeometry::Point(minimum) + RecordingGeometry::Point(maximum),
              "(-1.0000 -2.0000 0.0000)(3.0000 -0.0000 1.0000)");
    // A quarter turn comes out as 4096, so angles are whole numbers with 16384 to a full turn.
    EXPECT_EQ(angles[2], 4096);
    // The world bounds run from (5, -1, 0) to (7, 3, 1), whose middle is (6, 1, 0.5). The middle
    // of the local bounds would be (1, -1, 0.5), so the two must not be mixed.
    EXPECT_EQ(RecordingGeometry::Point(centre), "(6.0000 1.0000 0.5000)");
    EXPECT_FALSE(rep.GetBoxInfo(Name("absent"), minimum, maximum, angles, centre));
}

TEST_F(CollisionRepresentationTest, TriangleListsKeepWholeTrianglesOnly)
{
    CollisionRepresentation rep(Name(Path("scree").c_str()));
    rep.Add(Name("cdtri_a"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Seven points make two triangles, 7 / 3 rounded down, and the point left over is dropped. The
    // builder can only be reached this way before the save.
    rep.Find(Name("cdtri_a"))->GetBuilder()->points.resize(7, Vector3d{2, 2, 2});
    rep.Add(Name("cdtri_b"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Two points make no triangle at all, yet the save still succeeds and keeps the primitive.
    rep.Find(Name("cdtri_b"))->GetBuilder()->points.resize(2);
    ASSERT_TRUE(rep.Save(nullptr));
    EXPECT_EQ(rep.Find(Name("cdtri_a"))->GetTriangleList()->triangleCount, 2);
    EXPECT_EQ(rep.Find(Name("cdtri_b"))->GetTriangleList()->triangleCount, 0);

    // Saved alone, the empty list is its count and nothing more.
    CollisionRepresentation alone(Name(Path("pebble").c_str()));
    alone.Add(Name("cdtri_b"), {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    alone.Find(Name("cdtri_b"))->GetBuilder()->points.resize(2);
    ASSERT_TRUE(alone.Save(nullptr));
    const std::string file = collisiontest::ReadWholeFile(Path("pebble.crp"));
    // The body is the representation's name, the number of primitives, then for each its name,
    // type and six floats of bounds, and last the shape's own data. The bounds still reach y = 1
    // although the point (0, 1, 0) was cut from the builder: they were taken when the triangle was
    // added, not from the points left at the build.
    const Bytes body = Bytes()
                           .Text(Path("pebble"))
                           .Int(1)
                           .Text("cdtri_b")
                           .Int(kCollisionTriangleList)
                           .Floats({0, 0, 0, 1, 1, 0})
                           .Int(0);
    EXPECT_EQ(file, ChunkFile("crep", 1, 0, body.data));

    CollisionRepresentation loaded(Name(Path("pebble").c_str()));
    ASSERT_TRUE(loaded.Load(nullptr));
    EXPECT_EQ(loaded.Find(Name("cdtri_b"))->type, kCollisionTriangleList);
    // Loading an empty list sets the type but makes no list, whereas the built primitive above
    // holds a list with a count of 0. Code that uses a loaded list must check the pointer, not
    // just the type.
    EXPECT_EQ(loaded.Find(Name("cdtri_b"))->GetTriangleList(), nullptr);
}

TEST_F(CollisionRepresentationTest, SavingUnderATransformMovesTheWrittenGeometry)
{
    // Twice the size, moved to (10, 20, 30).
    Matrix m = Translation(10, 20, 30);
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 2.0f;
    CollisionRepresentation rep(Name(Path("moved").c_str()));
    AddEveryShape(rep);
    ASSERT_TRUE(rep.Save(&m));
    // The held oriented box took the moved translation: (5, 0, 0) became (20, 20, 30).
    EXPECT_EQ(rep.Find(Name("cdbox_crate"))->GetOrientedBox()->transform.m[3][0], 20.0f);

    CollisionRepresentation loaded(Name(Path("moved").c_str()));
    ASSERT_TRUE(loaded.Load(nullptr));
    const auto bounds = [&](const char* name) {
        const AABB& b = loaded.Find(Name(name))->bounds;
        return RecordingGeometry::Point(b.minimum) + RecordingGeometry::Point(b.maximum);
    };
    // A corner is scaled, then moved: -1 * 2 + 10 = 8 and 1 * 2 + 10 = 12 along x, and likewise
    // around 20 and 30 along y and z.
    EXPECT_EQ(bounds("wall"), "(8.0000 18.0000 28.0000)(12.0000 22.0000 32.0000)");
    // The sphere's bounds double in size like the box's although its radius stays the same, so the
    // two no longer describe one extent.
    EXPECT_EQ(bounds("cdsph_ball"), "(8.0000 18.0000 28.0000)(12.0000 22.0000 32.0000)");
    const AABB* box = loaded.Find(Name("wall"))->GetBox();
    EXPECT_EQ(RecordingGeometry::Point(box->maximum), "(12.0000 22.0000 32.0000)");
    const CollisionSphere* sphere = loaded.Find(Name("cdsph_ball"))->GetSphere();
    EXPECT_EQ(RecordingGeometry::Point(sphere->centre), "(10.0000 20.0000 30.0000)");
    EXPECT_NEAR(sphere->radius, std::sqrt(3.0f), 1e-6f) << "radii are not scaled";
    const CollisionCylinder* post = loaded.Find(Name("cdcyl_post"))->GetCylinder();
    // The base is a point and moves in full, -1 * 2 + 30 = 28, while the height, like the radius,
    // stays as it was fitted.
    EXPECT_EQ(RecordingGeometry::Point(post->base), "(10.0000 20.0000 28.0000)");
    EXPECT_FLOAT_EQ(post->height, 2.0f);
    const TriangleList* ramp = loaded.Find(Name("cdtri_ramp"))->GetTriangleList();
    EXPECT_EQ(RecordingGeometry::Point(ramp->vertices[1]), "(12.0000 20.0000 30.0000)");
    // A normal is turned and scaled but not moved: (0, 0, 1) becomes (0, 0, 2). Code that needs
    // unit length must normalise it.
    EXPECT_EQ(RecordingGeometry::Point(ramp->normals[0]), "(0.0000 0.0000 2.0000)")
        << "normals keep the scale";
    // The highest corner of the two triangles, (1, 1, 2), becomes (12, 22, 34).
    EXPECT_EQ(RecordingGeometry::Point(ramp->bounds.maximum), "(12.0000 22.0000 34.0000)");
    const Matrix& crate = loaded.Find(Name("cdbox_crate"))->GetOrientedBox()->transform;
    EXPECT_EQ(crate.m[3][0], 20.0f);
    EXPECT_EQ(crate.m[3][1], 20.0f);
    // Only the position goes through the matrix, 5 * 2 + 10 = 20. Row 0 stays (0, 1, 0) at unit
    // length, without the scale of 2.
    EXPECT_NEAR(crate.m[0][1], 1.0f, 1e-6f) << "the rotation rows are kept";
}

TEST_F(CollisionRepresentationTest, SavingNothingWritesNoFile)
{
    CollisionRepresentation rep(Name(Path("empty").c_str()));
    // A representation without primitives reports false and leaves nothing on disk to load.
    EXPECT_FALSE(rep.Save(nullptr));
    EXPECT_EQ(collisiontest::ReadWholeFile(Path("empty.crp")), "");
}

TEST_F(CollisionRepresentationTest, BuiltFileAndUberFormsEmitTheSame)
{
    renderfakes::Journal journal;
    // Emitting triangles looks up a material, so the fake factory has to live for as long as
    // shapes are emitted.
    renderfakes::FakeMaterialFactory materials(journal);
    CollisionRepresentation built(Name(Path("tower").c_str()));
    AddEveryShape(built);
    ASSERT_TRUE(built.Save(nullptr));

    const Matrix place = Translation(100, 0, 0);
    const auto emits = [&](CollisionRepresentation& rep) {
        RecordingGeometry scaled;
        rep.EmitPrimitives(place, {2, 5, 3}, scaled, 7, 9);
        return scaled.lines;
    };
    const auto transformedEmits = [&](CollisionRepresentation& rep) {
        RecordingGeometry moved;
        rep.EmitPrimitivesTransformed(place, Translation(0, 0, 1), moved, 7, 9);
        return moved.lines;
    };

    CollisionRepresentation fromFile(Name(Path("tower").c_str()));
    testmesh::MemoryUberMesh uber;
    // Loading the file also writes the uber form, so this must come before the load from the uber
    // below, which reads those same bytes.
    ASSERT_TRUE(fromFile.Load(&uber));
    CollisionRepresentation fromUber(Name(Path("tower").c_str()));
    ASSERT_TRUE(fromUber.LoadFromUber(uber));
    EXPECT_EQ(uber.position, uber.bytes.size()) << "the uber form is read to its end";

    const std::vector<std::string> expected = emits(built);
    EXPECT_EQ(expected.size(), 6u); // one line per shape, two for the triangles, none for the null primitive
    EXPECT_EQ(emits(fromFile), expected);
    EXPECT_EQ(emits(fromUber), expected);
    // Only the two loaded representations are compared. The built one has no primitive indices, so
    // its second user words would differ under the transformed emit.
    EXPECT_EQ(transformedEmits(fromUber), transformedEmits(fromFile));
    // This six is not the six lines above: here the null primitive counts and the two triangles
    // are one primitive.
    EXPECT_EQ(fromUber.PrimitiveCount(), 6);
}

TEST_F(CollisionRepresentationTest, EmitPlacesAndScalesEachShape)
{
    renderfakes::Journal journal;
    renderfakes::FakeMaterialFactory materials(journal);
    CollisionRepresentation rep(Name(Path("yard").c_str()));
    AddEveryShape(rep);
    ASSERT_TRUE(rep.Save(nullptr));

    RecordingGeometry receiver;
    // The scale of (2, 5, 3) acts differently by shape. The sphere's radius grows by 3, 1.7321 to
    // 5.1962; the cylinder's height by 3, 2 to 6, and its radius by 2, 1.4142 to 2.8284; the plain
    // box by each axis in turn. The oriented box and the triangles are only placed, and the
    // cylinder's base keeps its z of -1.
    rep.EmitPrimitives(Translation(100, 0, 0), {2, 5, 3}, receiver, 7, 9);
    // Compared as sets, because the order of the primitives is not fixed.
    const std::set<std::string> lines(receiver.lines.begin(), receiver.lines.end());
    const std::set<std::string> expected = {
        "sphere (100.0000 0.0000 0.0000) r 5.1962 u 7 9",
        "cylinder (100.0000 0.0000 -1.0000) h 6.0000 r 2.8284 u 7 9",
        "box (-2.0000 -5.0000 -3.0000) - (2.0000 5.0000 3.0000) at (100.0000 0.0000 0.0000) x (1.0000 0.0000 "
        "0.0000) u 7 9",
        "box (-1.0000 -2.0000 0.0000) - (3.0000 -0.0000 1.0000) at (105.0000 0.0000 0.0000) x (0.0000 1.0000 "
        "0.0000) u 7 9",
        "triangle (100.0000 0.0000 0.0000) (101.0000 0.0000 0.0000) (100.0000 1.0000 0.0000)",
        "triangle (100.0000 0.0000 1.0000) (101.0000 0.0000 1.0000) (100.0000 1.0000 2.0000)"};
    EXPECT_EQ(lines, expected);
    // Triangles carry the "stairs" material, located once.
    ASSERT_EQ(receiver.materials.size(), 2u);
    EXPECT_EQ(receiver.materials[0], materials.materials.at("stairs")->GetHandle());
    // The second emit hands over triangles again, yet the journal must still show a single lookup:
    // the handle is kept after the first.
    rep.EmitPrimitives(IdentityMatrix, {1, 1, 1}, receiver, 0, 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "GetMaterial stairs"), 1);
}

TEST_F(CollisionRepresentationTest, TransformedEmitNumbersTheLoadedPrimitives)
{
    CollisionRepresentation built(Name(Path("gate").c_str()));
    AddCube(built, "cdsph_a");
    AddCube(built, "cdcyl_b");
    AddCube(built, "wall");
    ASSERT_TRUE(built.Save(nullptr));
    CollisionRepresentation rep(Name(Path("gate").c_str()));
    ASSERT_TRUE(rep.Load(nullptr));

    RecordingGeometry numbered;
    rep.EmitPrimitivesTransformed(IdentityMatrix, IdentityMatrix, numbered, 1, 5);
    // The second user word is moved up eight bits and the primitive's index put below it: 5
    // becomes 0x500, and the third primitive gets 0x502. A receiver can take the index back out of
    // the low bits.
    EXPECT_EQ(numbered.secondWords, (std::vector<uintptr_t>{0x500, 0x501, 0x502}));
    RecordingGeometry plain;
    rep.EmitPrimitives(IdentityMatrix, {1, 1, 1}, plain, 1, 5);
    // The scaled emit passes the word on as it is, even for loaded primitives.
    EXPECT_EQ(plain.secondWords, (std::vector<uintptr_t>{5, 5, 5}));
    RecordingGeometry unnumbered;
    built.EmitPrimitivesTransformed(IdentityMatrix, IdentityMatrix, unnumbered, 1, 5);
    EXPECT_EQ(unnumbered.secondWords, (std::vector<uintptr_t>{5, 5, 5}))
        << "a built representation has no index";
}

TEST_F(CollisionRepresentationTest, FileNameMustMatchExceptForLetterCase)
{
    // Names are interned without regard to case, so the name stored in the file is edited in place.
    const std::string name = Path("Boulder");
    CollisionRepresentation built(Name(name.c_str()));
    AddCube(built, "wall");
    ASSERT_TRUE(built.Save(nullptr));
    const std::string good = collisiontest::ReadWholeFile(name + ".crp");
    const size_t stored = good.find(name);
    ASSERT_NE(stored, std::string::npos);

    const struct {
        const char* ending;
        bool loads;
    } cases[] = {{"BOULDER", true}, {"boulder", true}, {"Boulded", false}, {"Boulde\n", false}};
    for (const auto& c : cases) {
        std::string file = good;
        // Only the last seven characters, "Boulder", are replaced, each time by seven others, so
        // the chunk's length stays right and nothing but the name can cause a refusal.
        file.replace(stored + name.size() - 7, 7, c.ending);
        collisiontest::WriteWholeFile(name + ".crp", file);
        testmesh::MemoryUberMesh uber;
        CollisionRepresentation rep(Name(name.c_str()));
        EXPECT_EQ(rep.Load(&uber), c.loads) << c.ending;
        EXPECT_EQ(rep.PrimitiveCount(), c.loads ? 1 : 0) << c.ending;
        if (!c.loads) {
            // A load that finds nothing to use still writes four zero bytes to the uber form,
            // rather than leaving it without an entry.
            EXPECT_EQ(uber.bytes, std::vector<uint8_t>(4, 0)) << "the uber form says: no representation";
        }
    }
    EXPECT_TRUE(log.Lines().empty()) << "a foreign name is not reported";
}

TEST_F(CollisionRepresentationTest, MissingOrOldChunkIsLoggedAndLeavesItEmpty)
{
    // Three ways to have no usable chunk: no file, the right chunk name with major version 2
    // instead of 1, and another chunk name. All give the same message.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {{"missing", ""},
                 {"old", ChunkFile("crep", 2, 0, Bytes().Text(Path("old")).Int(0).data)},
                 {"other", ChunkFile("crop", 1, 0, Bytes().Text(Path("other")).Int(0).data)}};
    for (const auto& c : cases) {
        // Cleared for each case, so that the count of one line below belongs to this case alone.
        log.Clear();
        if (!c.file.empty())
            collisiontest::WriteWholeFile(Path(std::string(c.name) + ".crp"), c.file);
        CollisionRepresentation rep(Name(Path(c.name).c_str()));
        testmesh::MemoryUberMesh uber;
        EXPECT_FALSE(rep.Load(&uber)) << c.name;
        EXPECT_EQ(uber.bytes, std::vector<uint8_t>(4, 0)) << c.name;
        ASSERT_EQ(log.Lines().size(), 1u) << c.name;
        EXPECT_EQ(log.Lines()[0].text, "Failed to load collision rep: " + Path(c.name) + ".crp");
    }
}

TEST_F(CollisionRepresentationTest, DamagedFilesAndUberRecordsAreRefused)
{
    const std::string name = Path("ruin");
    // The part common to all records: name, type and six floats of bounds. The cases add the
    // shape's own data after it.
    const auto record = [](int32_t type) {
        return Bytes().Text("wall").Int(type).Floats({0, 0, 0, 1, 1, 1});
    };
    // Counts are signed in the file, so both negative and huge ones are tried. For 1 << 28
    // triangles the nine floats of corners alone take 36 bytes each, more than 2^32 in all, so a
    // size worked out in 32 bits would wrap and look smaller than it is.
    const struct {
        const char* what;
        std::string body;
    } crafted[] = {
        {"type 5", Bytes().Text(name).Int(1).data + record(5).data},
        {"type 7", Bytes().Text(name).Int(1).data + record(7).Floats({0, 0, 0, 0}).data},
        {"negative count", Bytes().Text(name).Int(-1).data},
        {"count beyond the bytes", Bytes().Text(name).Int(1000000000).data + record(4).data},
        {"negative triangle count", Bytes().Text(name).Int(1).data + record(3).Int(-2).data},
        {"triangles beyond the bytes", Bytes().Text(name).Int(1).data + record(3).Int(1 << 28).data},
        {"triangle cut short",
         Bytes().Text(name).Int(1).data + record(3).Int(1).Floats({0, 0, 0, 1, 1, 1, 0, 0, 0}).data},
    };
    for (const auto& c : crafted) {
        log.Clear();
        collisiontest::WriteWholeFile(name + ".crp", ChunkFile("crep", 1, 0, c.body));
        CollisionRepresentation rep(Name(name.c_str()));
        testmesh::MemoryUberMesh uber;
        EXPECT_FALSE(rep.Load(&uber)) << c.what;
        // A refusal leaves no primitives behind, not even those read before the damage was met.
        EXPECT_EQ(rep.PrimitiveCount(), 0) << c.what;
        EXPECT_EQ(uber.bytes, std::vector<uint8_t>(4, 0)) << c.what;
        EXPECT_EQ(log.Lines().size(), 1u) << c.what;
    }

    // Every cut of a good file and of its uber form is refused (or, cut inside the name, not recognised).
    CollisionRepresentation built(Name(name.c_str()));
    AddEveryShape(built);
    ASSERT_TRUE(built.Save(nullptr));
    const std::string good = collisiontest::ReadWholeFile(name + ".crp");
    testmesh::MemoryUberMesh uber;
    CollisionRepresentation copied(Name(name.c_str()));
    ASSERT_TRUE(copied.Load(&uber));
    const std::vector<uint8_t> goodUber = uber.bytes;
    for (size_t length = 0; length < good.size(); ++length) {
        log.Clear();
        std::string cut = good.substr(0, length);
        // Offset 40 is the length field of the second header, 22 + 18. A cut at 50 bytes leaves a
        // body of 6 and the field is set to 6, so it is the record reader that must notice the
        // end, not the check of the chunk's size. Shorter cuts end within the headers and are left
        // as they are.
        if (length >= 44) // keep the chunk's length in step with the cut body
            PutU32LE(reinterpret_cast<uint8_t*>(&cut[40]), static_cast<uint32_t>(length - 44));
        // The copy in memory is found before the good file, which still lies on disk under the
        // same name.
        files.inMemory[Name((name + ".crp").c_str())] = cut;
        CollisionRepresentation rep(Name(name.c_str()));
        EXPECT_FALSE(rep.Load(nullptr)) << length;
        EXPECT_EQ(rep.PrimitiveCount(), 0) << length;
        // Zero lines are allowed because a cut name counts as a foreign one, which is not
        // reported.
        EXPECT_LE(log.Lines().size(), 1u) << length;
    }
    for (size_t length = 0; length < goodUber.size(); ++length) {
        log.Clear();
        testmesh::MemoryUberMesh cut(std::vector<uint8_t>(goodUber.begin(), goodUber.begin() + length));
        CollisionRepresentation rep(Name(name.c_str()));
        EXPECT_FALSE(rep.LoadFromUber(cut)) << length;
        EXPECT_EQ(rep.PrimitiveCount(), 0) << length;
        // The uber form logs exactly once at every length, even when there are no bytes at all.
        EXPECT_EQ(log.Lines().size(), 1u) << length;
    }
}

TEST_F(CollisionRepresentationTest, BuiltPrimitivesTakeNoMoreTriangles)
{
    CollisionRepresentation rep(Name(Path("hut").c_str()));
    AddCube(rep, "wall");
    ASSERT_TRUE(rep.Save(nullptr));
    // After the build the points are gone into a fitted shape, so adding is refused with false and
    // the box keeps its old corners.
    EXPECT_FALSE(rep.Add(Name("wall"), {9, 9, 9}, {9, 9, 9}, {9, 9, 9}));
    EXPECT_EQ(RecordingGeometry::Point(rep.Find(Name("wall"))->GetBox()->maximum), "(1.0000 1.0000 1.0000)");
    // Saving again writes the built primitive as it is held.
    const std::string first = collisiontest::ReadWholeFile(Path("hut.crp"));
    ASSERT_TRUE(rep.Save(nullptr));
    EXPECT_EQ(collisiontest::ReadWholeFile(Path("hut.crp")), first);
}

TEST_F(CollisionRepresentationTest, RenderColoursEveryPrimitive)
{
    CollisionRepresentation rep(Name(Path("fort").c_str()));
    AddEveryShape(rep);
    AddCube(rep, "cdbox0", &IdentityMatrix);
    ASSERT_TRUE(rep.Save(nullptr));
    // Wire triangles per primitive: sphere 32, cylinder 32, box 12, two triangles, null none, boxes 12.
    const std::map<std::string, size_t> shapeTriangles = {
        {"cdsph_ball", 32}, {"cdcyl_post", 32},  {"wall", 12},  {"cdtri_ramp", 2},
        {"cdnul_mark", 0},  {"cdbox_crate", 12}, {"cdbox0", 12}};
    // The queue installs itself for the length of one call, so each count starts from nothing and
    // holds the triangles of a single render.
    const auto colours = [&](int32_t highlight) {
        RecordingWireQueue queue;
        rep.Render(IdentityMatrix, highlight);
        std::map<uint32_t, size_t> counts;
        for (const auto& t : queue.triangles)
            ++counts[t.colour];
        return counts;
    };
    // With -1 nothing is highlighted: 32 + 32 + 12 + 2 + 0 + 12 = 90 triangles in white, and the
    // 12 of "cdbox0" in a colour of their own.
    EXPECT_EQ(colours(-1), (std::map<uint32_t, size_t>{{0xFFFFFFFF, 90}, {0xFFFF0000, 12}}));

    const char* names[16];
    ASSERT_EQ(rep.GetPrimitiveNames(names, 16), 7);
    for (int32_t highlight = 0; highlight < 7; ++highlight) {
        // "cdbox0" keeps its own colour even when it is the highlighted one, so it takes nothing
        // from the white count. The names come in the order the highlight counts in, which ties
        // each index to its shape.
        const size_t lit =
            std::string(names[highlight]) == "cdbox0" ? 0 : shapeTriangles.at(names[highlight]);
        std::map<uint32_t, size_t> expected{{0xFFFFFFFF, 90 - lit}, {0xFFFF0000, 12}};
        if (lit > 0)
            expected[0xFF00FF00] = lit;
        if (expected[0xFFFFFFFF] == 0)
            expected.erase(0xFFFFFFFF);
        EXPECT_EQ(colours(highlight), expected) << names[highlight];
    }

    RecordingWireQueue queue;
    rep.Render(Translation(0, 0, 50), -1);
    for (const auto& t : queue.triangles) {
        // The lowest point is the sphere's, at about 50 - 1.7321 = 48.27; the other shapes start
        // at 49 or above.
        EXPECT_GE(t.p0.z, 48.0f) << "shapes are drawn under the transform";
        EXPECT_TRUE(t.value == 0.00001f || t.value == 0.001f);
    }
}

TEST_F(CollisionRepresentationTest, ReportPrintsEachType)
{
    // A half turn about x, moved to (1, 2, 3). The cube's y from -1 to 1 comes back as 2 - y, so 1
    // to 3, and z as 3 - z, so 2 to 4. The diagonal sums to -1, which makes the quaternion's w
    // zero and leaves (1, 0, 0, 0), a case that cannot be worked out by dividing by w.
    Matrix flipped = Translation(1, 2, 3);
    flipped.m[1][1] = flipped.m[2][2] = -1.0f;
    const struct {
        const char* primitive;
        const Matrix* transform;
        bool build;
        const char* details;
    } cases[] = {
        {"cdsph", nullptr, true, "Type: shpere\r\nCenter: 0.0000 0.0000 0.0000 Radius: 1.7321\r\n"},
        {"wall", nullptr, true,
         "Type: box\r\nBox: -1.0000 -1.0000 -1.0000     -    1.0000 1.0000 1.0000\r\n"},
        {"cdcyl", nullptr, true,
         "Type: cylinder\r\nCylinder: base pos: 0.0000 0.0000 -1.0000 Height: 2.0000 Radius: 1.4142\r\n"},
        {"cdtri", nullptr, true, "Type: trisoup\r\n"},
        {"cdnul", nullptr, true, "Type: null collision\r\n"},
        {"wall", nullptr, false, "Type: unknown\r\n"},
        {"cdbox", &IdentityMatrix, true,
         "Type: obb\r\nOBB: (-1.0000,-1.0000,-1.0000) - (1.0000,1.0000,1.0000)\r\nROW0: 1.0000 0.0000 0.0000 "
         "0.0000\r\nROW1: 0.0000 1.0000 0.0000 0.0000\r\nROW2: 0.0000 0.0000 1.0000 0.0000\r\nROW3: 0.0000 "
         "0.0000 0.0000 1.0000\r\nQuat: 0.0000 0.0000 0.0000 1.0000\r\n"},
        {"cdbox", &flipped, true,
         "Type: obb\r\nOBB: (-2.0000,1.0000,2.0000) - (0.0000,3.0000,4.0000)\r\nROW0: 1.0000 0.0000 0.0000 "
         "0.0000\r\nROW1: 0.0000 -1.0000 0.0000 0.0000\r\nROW2: 0.0000 0.0000 -1.0000 0.0000\r\nROW3: 1.0000 "
         "2.0000 3.0000 1.0000\r\nQuat: 1.0000 0.0000 0.0000 0.0000\r\n"},
    };
    for (const auto& c : cases) {
        CollisionRepresentation rep(Name("rock"));
        AddCube(rep, c.primitive, c.transform);
        // Built directly, without a save, so no file is written. The case that skips this step
        // reports its type as unknown.
        if (c.build)
            rep.Find(Name(c.primitive))->Build();
        // The text already there must survive, since the report appends to what it is given.
        std::string text = "before\r\n";
        rep.Report(text);
        EXPECT_EQ(text, std::string("before\r\nCrep: rock contains 1 primitives.\r\nPrimitive: 1 = ") +
                            c.primitive + " " + c.details);
    }
}

} // namespace
