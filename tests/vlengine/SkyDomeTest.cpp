// The sky dome: layers read from the sky resource (gaps, kinds, names), the fallback mesh, the draws of mesh
// and effect layers, the turning sky and the sun's evening alpha, on a recording engine.
#include "vlengine/SkyDome.h"

#include "game_engine/core/EngineHandle.h"
#include "utils/CommandParser.h"
#include "utils/ResourceDatabase.h"
#include "utils/SinCosTables.h"
#include "vlengine/WorldEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Names compare without case, as interned names do.
struct NoCase {
    // Names that differ only in case are equivalent keys under this ordering. The tests rely on
    // it: a layer written as "TheSun" or "SkyDome20" must find the entries added in lower case.
    bool operator()(const std::string& a, const std::string& b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};
using HandleTable = std::map<std::string, EngineHandle*, NoCase>;

// Stands in for the engine and turns its release, effect and draw calls into one line of text
// each, in call order, so a test can compare a whole render with a list of strings. Lookups that
// find nothing, and mesh lookups in general, leave no line.
class SkyEngine final : public WorldEngine {
public:
    bool LocateMeshSystemPosition(EngineHandle*, InternedName, Vector3d&, int32_t[3]) override
    {
        return false;
    }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}

    EngineHandle* Add(HandleTable& table, const std::string& name)
    {
        // The tables and m_names hold the address of this element, which stays valid because a
        // deque does not move its elements on push_back. A vector would leave them dangling as it
        // grew.
        m_handles.push_back({nullptr, 0});
        m_names[&m_handles.back()] = name;
        return table[name] = &m_handles.back();
    }
    std::string Name(EngineHandle* h) { return m_names[h]; }
    void Note(const std::string& text) { calls.push_back(text); }

    // Writes no line even on success, so a dome made of mesh layers alone leaves calls empty until
    // it renders or is destroyed.
    EngineHandle* LocateMeshSystem(InternedName name) override
    {
        const auto found = meshes.find(name.Text());
        return found != meshes.end() ? found->second : nullptr;
    }
    void ReleaseMeshSystem(EngineHandle* h) override { Note("ReleaseMesh " + Name(h)); }
    EffectHandle CreateEffect(InternedName name, const Vector3d&, const Vector3d&, uint32_t flags) override
    {
        const auto found = effects.find(name.Text());
        if (found == effects.end())
            return nullptr;
        Note("CreateEffect " + Name(found->second) + " flags " + std::to_string(flags));
        return {found->second, 0};
    }
    void ReleaseEffect(const EffectHandle& h) override { Note("ReleaseEffect " + Name(h.GetEngineHandle())); }
    void DisableEffect(const EffectHandle& h) override { Note("DisableEffect " + Name(h.GetEngineHandle())); }
    void PushRenderStateColourRange(uint32_t set, uint32_t clear, uint32_t colour, float range) override
    {
        char text[96];
        // Masks and colour are printed in hexadecimal without a prefix, the colour padded to eight
        // digits. %g drops the decimals of a whole range, so 15000.0f reads "15000" in the
        // expected lines.
        std::snprintf(text, sizeof text, "Push %x %x %08x %g", set, clear, colour, range);
        Note(text);
    }
    void PopRenderState() override { Note("Pop"); }
    void RenderMeshSystem(EngineHandle* h, const Matrix& transform, const Vector3d&) override
    {
        Note("Render " + Name(h));
        // Kept in step with the "Render" lines: the n-th matrix belongs to the n-th mesh drawn
        // since both lists were last cleared.
        transforms.push_back(transform);
    }
    void FlushMeshRender() override { Note("Flush"); }
    void FlushMeshRenderSorted() override { Note("FlushSorted"); }
    void SetGlobalAlpha(const EffectHandle& h, int32_t alpha) override
    {
        Note("Alpha " + Name(h.GetEngineHandle()) + " " + std::to_string(alpha));
    }
    void SetEffectPosition(const EffectHandle& h, const Vector3d& p) override
    {
        // Only x is recorded, cut to an integer, so tests should place the eye at a whole x.
        Note("Place " + Name(h.GetEngineHandle()) + " " + std::to_string(int(p.x)));
    }
    void ExecuteRenderImmediate(const EffectHandle& h, float) override
    {
        Note("Execute " + Name(h.GetEngineHandle()));
    }
    float GetTimeOfDaySeconds() override { return timeOfDay; }

    HandleTable meshes, effects;
    std::vector<std::string> calls;
    std::vector<Matrix> transforms;
    float timeOfDay = 0.0f;

private:
    std::deque<EngineHandle> m_handles;
    std::map<EngineHandle*, std::string> m_names;
};

struct SkyFixture : ::testing::Test {
    // Runs anew for each test, so handles and recorded calls never carry over. A mesh or effect a
    // test wants found must be added here or by the test itself.
    SkyFixture()
    {
        BuildSinCosTables();
        for (const char* name : {"stars", "skydome20", "mountains", "map07sky"})
            engine.Add(engine.meshes, name);
        engine.Add(engine.effects, "thesun");
        engine.Add(engine.effects, "glow");
    }
    void Line(const std::string& line) { parser.ExecuteLine(line.c_str()); }

    CommandParser parser;
    ResourceDatabase database{InternedName("game_objects")};
    // Domes are locals of the test bodies and so are destroyed before this member, which lets
    // their releases still reach a live engine.
    SkyEngine engine;
};

TEST_F(SkyFixture, LayersFollowTheResourceUpToTheFirstGap)
{
    Line("add_resource base_sky");
    // Only the parent has a layer1, so reading must follow the parent; otherwise the list would
    // end at once. The upper-case kind also shows that "MESH" and "mesh" are the same.
    Line("add_property base_sky layer1 MESH stars");
    Line("add_resource day_sky");
    Line("set_resource_parent game_objects day_sky base_sky");
    Line("add_property day_sky layer2 effect TheSun");
    Line("add_property day_sky layer3 lonely");       // one word: skipped
    Line("add_property day_sky layer4 mesh nowhere"); // no such mesh: skipped
    Line("add_property day_sky layer5 sprite glow");  // unknown kind: skipped
    Line("add_property day_sky layer6 effect glow");
    Line("add_property day_sky layer8 mesh mountains"); // after the gap at 7: never read

    SkyDome sky(InternedName("day_sky"), &engine, &database);
    ASSERT_EQ(sky.GetLayers().size(), 3u);
    const SkyLayer& stars = *sky.GetLayers()[0];
    EXPECT_STREQ(stars.name.Text(), "stars");
    EXPECT_NE(stars.mesh, nullptr);
    // The index is the property's number less one, not the place in the list. Skipped layers leave
    // holes in it: layer6 is the third entry here but has index 5.
    EXPECT_EQ(stars.index, 0);
    const SkyLayer& sun = *sky.GetLayers()[1];
    EXPECT_TRUE(sun.isSun);
    EXPECT_EQ(sun.index, 1);
    EXPECT_EQ(sky.GetLayers()[2]->index, 5);
    // The mesh of layer1 was located first without leaving a line, so the first effect is also the
    // first call.
    EXPECT_EQ(engine.calls.front(), "CreateEffect thesun flags 2");

    EXPECT_TRUE(sky.HasEffectLayer(InternedName("glow")));
    EXPECT_FALSE(sky.HasEffectLayer(InternedName("stars"))); // a mesh layer is no effect layer
    EXPECT_FALSE(sky.HasEffectLayer(InternedName("mountains")));

    // Drops the creation lines, so that the comparison below sees the disabling alone. It follows
    // layer order and passes over the mesh layer.
    engine.calls.clear();
    sky.DisableEffects();
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"DisableEffect thesun", "DisableEffect glow"}));
}

TEST_F(SkyFixture, ASkyWithoutResourceIsTheMeshOfItsName)
{
    SkyDome sky(InternedName("map07sky"), &engine, &database);
    ASSERT_EQ(sky.GetLayers().size(), 1u);
    EXPECT_EQ(sky.GetLayers()[0]->index, 0);
    EXPECT_EQ(sky.GetLayers()[0]->mesh, engine.meshes["map07sky"]);

    SkyDome none(InternedName("nothing_at_all"), &engine, &database);
    EXPECT_TRUE(none.GetLayers().empty());
    none.Render(0, {}, 0.1f); // draws nothing
    // Covers both domes: locating a mesh is not recorded, the empty dome pushes no render state,
    // and the first dome is still alive, so its release has not been noted yet.
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(SkyFixture, MeshLayersDrawAroundTheEyeAndOnlyLaterLayersTurn)
{
    Line("add_resource night");
    // Both mesh layers share one mesh, so any difference between their draws comes from their
    // place in the list.
    Line("add_property night layer1 mesh SkyDome20");
    Line("add_property night layer2 mesh skydome20");
    Line("add_property night layer3 effect thesun");
    SkyDome sky(InternedName("night"), &engine, &database);
    ASSERT_EQ(sky.GetLayers().size(), 3u);
    EXPECT_TRUE(sky.GetLayers()[0]->isRotatingSky);
    engine.calls.clear();

    engine.timeOfDay = 68400.0f; // 19:00: (68400 + 18000) mod 86400 = 0, so no turn
    sky.Render(0xFF102030, {100, 200, 300}, 0.1f);
    // Each mesh layer is flushed inside its own push and pop. The later layer differs from the
    // first by one more bit in each mask: 4084 against 4080 and 1352 against 1350. The sun's alpha
    // is set before it is placed and executed.
    const std::vector<std::string> expected = {"Push 4080 1350 ff102030 15000",
                                               "Render skydome20",
                                               "Flush",
                                               "FlushSorted",
                                               "Pop",
                                               "Push 4084 1352 ff102030 15000",
                                               "Render skydome20",
                                               "Flush",
                                               "FlushSorted",
                                               "Pop",
                                               "Alpha thesun 170",
                                               "Place thesun 100",
                                               "Execute thesun"};
    EXPECT_EQ(engine.calls, expected);
    ASSERT_EQ(engine.transforms.size(), 2u);
    for (const Matrix& m : engine.transforms) {
        // Row 3 of the matrix holds the translation, which must equal the eye position so that the
        // dome moves along with the viewer.
        EXPECT_EQ(m.m[3][0], 100.0f);
        EXPECT_EQ(m.m[3][2], 300.0f);
        EXPECT_NEAR(m.m[0][0], 1.0f, 1e-6f);
    }

    // (3600 + 18000) mod 86400 = 21600, a quarter of a day. The angle below is 4096 for that
    // quarter, so a full turn is 16384 units.
    engine.timeOfDay = 3600.0f; // 01:00: a quarter turn for the later layer
    engine.transforms.clear();
    engine.calls.clear();
    sky.Render(0, {0, 0, 0}, 0.1f);
    EXPECT_EQ(sky.GetLayers()[0]->angles[2], 0); // the first layer never turns
    EXPECT_EQ(sky.GetLayers()[1]->angles[2], 4096);
    EXPECT_NEAR(engine.transforms[0].m[0][0], 1.0f, 1e-6f);
    // The cosine of a quarter turn is 0, while the unturned first layer keeps 1.
    EXPECT_NEAR(engine.transforms[1].m[0][0], 0.0f, 1e-3f);
    // Two mesh layers of five lines each fill entries 0 to 9, which makes entry 10 the sun's
    // alpha.
    EXPECT_EQ(engine.calls[10], "Alpha thesun 255");
}

TEST(SkyDomeSunTest, SunAlphaFallsInTheEvening)
{
    // The samples fit a fall of 85 an hour from 18:00, so 19:00 gives 255 - 85 = 170, down to 128
    // at 19:30. That holds until 22:30, and the climb back mirrors the fall and reaches 255 at
    // midnight.
    const struct {
        float hour;
        int32_t alpha;
    } cases[] = {{12, 255},    {17.99f, 255}, {18, 255},     {19, 170}, {19.5f, 128}, {21, 128},
                 {22.5f, 128}, {23, 170},     {23.99f, 254}, {0, 255},  {6, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(SkyDome::SunAlpha(c.hour * 3600.0f), c.alpha) << c.hour;
}

TEST_F(SkyFixture, DestroyingTheDomeReleasesItsMeshesAndEffects)
{
    Line("add_resource dusk");
    Line("add_property dusk layer1 mesh stars");
    Line("add_property dusk layer2 effect glow");
    {
        SkyDome sky(InternedName("dusk"), &engine, &database);
        // Removes the creation line while the dome is alive. The closing brace then destroys the
        // dome, leaving just its releases to compare.
        engine.calls.clear();
    }
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"ReleaseMesh stars", "ReleaseEffect glow"}));
}

} // namespace
