// The engine-backed canvases over a recording call table: textures looked up by name with "ui_null" as the
// fallback, quads on pixel centres, lines without the shift, polylines, fills and viewport changes.
#include "vlclient/shell/ScreenCanvas.h"

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/ScreenVertex.h"
#include "testkit/TestEngine.h"
#include "ui/core/UIString.h"
#include "vlclient/shell/TextureCanvas.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers material lookups from a table and keeps what the canvas draws.
class RecordingThunk final : public MyThunk {
public:
    // Each entry holds both the handle given to the canvas and the size reported for it, so a
    // material can be traced back to its texture without searching by name.
    struct Texture {
        EngineHandle handle{nullptr, EHT_MATERIAL};
        int32_t width, height;
    };
    struct Quad {
        EngineHandle* material;
        ScreenVertex corners[4];
        bool clip;
    };

    void AddTexture(const char* name, int32_t width, int32_t height)
    {
        Texture& texture = textures[name];
        // The handle points back at its own entry, which is how GetMaterialSize gets from a
        // material to its size. std::map does not move its nodes, so the pointer stays good when
        // more textures are added, but not after a clear().
        texture.handle.object = &texture;
        texture.width = width;
        texture.height = height;
    }
    // at() throws for a name that was not added, so a mistyped name fails the test instead of
    // quietly inserting an empty entry.
    EngineHandle* Handle(const char* name) { return &textures.at(name).handle; }

    EngineHandle* GetMaterial(InternedName name) override
    {
        // Counted before the search, so a name that is not found counts as a lookup too.
        ++lookups;
        auto found = textures.find(name.Text());
        return found == textures.end() ? nullptr : &found->second.handle;
    }
    bool GetMaterialSize(EngineHandle* material, int32_t, int32_t& width, int32_t& height) override
    {
        // Works only for handles filled in by AddTexture, since object is read as a Texture
        // without a check.
        const auto* texture = static_cast<Texture*>(material->object);
        width = texture->width;
        height = texture->height;
        return true;
    }
    void DrawScreenQuadRotated(EngineHandle* material, const ScreenVertex& first, const ScreenVertex& second,
                               const ScreenVertex& third, const ScreenVertex& fourth, bool clip) override
    {
        // The corners are copied in argument order, so a test can index them by position after the
        // canvas has dropped its own vertices.
        quads.push_back({material, {first, second, third, fourth}, clip});
    }
    int32_t DrawScreenLineStrip(int32_t count, const ScreenVertex* vertices) override
    {
        // One call makes one entry, so lines.size() is the number of strips drawn and the inner
        // size is the number of points in a strip.
        lines.emplace_back(vertices, vertices + count);
        return 0;
    }
    // Only the call is counted; quads recorded earlier stay in the list.
    void RenderScreenPipelines() override { ++flushes; }

    std::map<std::string, Texture> textures;
    std::vector<Quad> quads;
    std::vector<std::vector<ScreenVertex>> lines;
    int flushes = 0;
    int lookups = 0;
};

// Holds the parts in the order engine, thunk, canvas. The canvas is a member, so it is built
// before the constructor body sets the screen size and makes the thunk. Destruction runs the other
// way, and the thunk goes before the engine it was made for.
struct ScreenCanvasTest : testing::Test {
    ScreenCanvasTest()
    {
        engine->SetScreenWidth(640.0f);
        engine->SetScreenHeight(480.0f);
        thunk = std::make_unique<RecordingThunk>();
        // The two textures differ in size, so the width alone tells whether a canvas got its own
        // texture or the fallback.
        thunk->AddTexture("ui_null", 8, 8);
        thunk->AddTexture("buttons", 256, 128);
    }
    // Blits the whole source (or a fill without one) at (x, y).
    void Blit(UICanvas* source, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        canvas.BltFrom(source, {0, 0}, {x, y}, {width, height});
    }

    testkit::TestEngine engine;
    std::unique_ptr<RecordingThunk> thunk; // made after the engine: the call table the canvases reach
    ScreenCanvas canvas{{640, 480}};
};

TEST_F(ScreenCanvasTest, TexturesAreFoundByNameOnceAndUnknownOnesDrawWithUiNull)
{
    TextureCanvasFactory factory;
    std::unique_ptr<UICanvas> known(factory.CreateCanvas(UIString(), UIString(u"buttons")));
    std::unique_ptr<UICanvas> unknown(factory.CreateCanvas(UIString(), UIString(u"no_such_texture")));
    EXPECT_EQ(known->GetWidth(), 256);
    EXPECT_EQ(known->GetHeight(), 128);
    EXPECT_EQ(unknown->GetWidth(), 8) << "the size of ui_null";
    // Taken after the canvases were made and asked for their sizes, so the difference at the end
    // covers only the three draws. One new lookup between them is allowed; one for each draw would
    // fail.
    const int lookups = thunk->lookups;

    Blit(known.get(), 0, 0, 16, 16);
    Blit(unknown.get(), 0, 0, 16, 16);
    Blit(nullptr, 0, 0, 16, 16);
    ASSERT_EQ(thunk->quads.size(), 3u);
    EXPECT_EQ(thunk->quads[0].material, thunk->Handle("buttons"));
    EXPECT_EQ(thunk->quads[1].material, thunk->Handle("ui_null"));
    EXPECT_EQ(thunk->quads[2].material, thunk->Handle("ui_null")) << "a fill has no source";
    EXPECT_LE(thunk->lookups - lookups, 1) << "each source looks its texture up once at most";
}

TEST_F(ScreenCanvasTest, WithoutTheTextureAndWithoutUiNullNothingIsQueued)
{
    // Drops ui_null together with buttons, so both the named lookup and the fallback answer null.
    thunk->textures.clear();
    TextureCanvasFactory factory;
    std::unique_ptr<UICanvas> missing(factory.CreateCanvas(UIString(), UIString(u"gone")));
    Blit(missing.get(), 0, 0, 16, 16);
    Blit(nullptr, 0, 0, 16, 16);
    EXPECT_TRUE(thunk->quads.empty());
}

TEST_F(ScreenCanvasTest, QuadsSitOnPixelCentresAndLinesDoNot)
{
    // Four different channel values make a swapped pair visible: alpha 0x44, red 0x11, green 0x22
    // and blue 0x33 must pack to 0x44112233.
    canvas.GetState().colorR = 0x11;
    canvas.GetState().colorG = 0x22;
    canvas.GetState().colorB = 0x33;
    canvas.GetState().colorA = 0x44;
    canvas.SetClipEnabled(true);
    Blit(nullptr, 0, 0, 10, 10);
    ASSERT_EQ(thunk->quads.size(), 1u);
    const RecordingThunk::Quad& quad = thunk->quads[0];
    // The library's strip order: top left, top right, bottom left, bottom right.
    const float expected[4][2] = {{-0.5f, -0.5f}, {9.5f, -0.5f}, {-0.5f, 9.5f}, {9.5f, 9.5f}};
    for (int k = 0; k < 4; ++k) {
        // Each edge moves by half a pixel: 0 becomes -0.5 and 0 + 10 becomes 9.5. Halves are exact
        // in a float, so comparing with EXPECT_EQ is sound.
        EXPECT_EQ(quad.corners[k].x, expected[k][0]) << k;
        EXPECT_EQ(quad.corners[k].y, expected[k][1]) << k;
        EXPECT_EQ(quad.corners[k].z, ScreenCanvas::kDepth);
        EXPECT_EQ(quad.corners[k].rhw, ScreenCanvas::kDepth);
        EXPECT_EQ(quad.corners[k].colour, 0x44112233u) << "A R G B";
    }
    EXPECT_TRUE(quad.clip) << "the canvas's clip-quads flag";

    const float segment[4] = {0, 0, 10, 10};
    // The count is in segments, not points: one segment takes four floats, x and y of the start
    // and then of the end.
    canvas.DrawLines(nullptr, 1, segment);
    ASSERT_EQ(thunk->lines.size(), 1u);
    ASSERT_EQ(thunk->lines[0].size(), 2u);
    EXPECT_EQ(thunk->lines[0][0].x, 0.0f);
    EXPECT_EQ(thunk->lines[0][1].y, 10.0f);
    // Lines carry an rhw of 1, unlike the quads above, whose rhw is compared with kDepth.
    EXPECT_EQ(thunk->lines[0][0].rhw, 1.0f);
    EXPECT_EQ(thunk->lines[0][0].colour, 0x44112233u);
}

TEST_F(ScreenCanvasTest, LinesFollowTheTransformAndTheClipRectangle)
{
    const float one[2] = {5, 5};
    const float three[6] = {0, 0, 10, 0, 10, 10};
    canvas.DrawLineStrip(nullptr, 1, one);
    EXPECT_TRUE(thunk->lines.empty()) << "one point draws nothing";
    canvas.DrawLineStrip(nullptr, 3, three);
    // Every pair of neighbouring points goes out as a strip of its own, so n points make n - 1
    // entries.
    EXPECT_EQ(thunk->lines.size(), 2u) << "three points draw two lines";

    thunk->lines.clear();
    canvas.Translate(100, 50);
    // The rectangle is taken in translated coordinates: x from 0 to 5 under a shift of 100 covers
    // 100 to 105 on the screen.
    ASSERT_TRUE(canvas.ClipIntersect(0, 0, 5, 100));
    const float segment[4] = {0, 0, 10, 0};
    const float outside[4] = {20, 0, 30, 0};
    // After the shift this segment runs from 100 to 110 and is cut to end at 105. The next one
    // runs from 120 to 130, past the right edge, and leaves no entry.
    canvas.DrawLines(nullptr, 1, segment);
    canvas.DrawLines(nullptr, 1, outside);
    ASSERT_EQ(thunk->lines.size(), 1u) << "a segment wholly outside the clip rectangle is dropped";
    EXPECT_EQ(thunk->lines[0][0].x, 100.0f);
    EXPECT_EQ(thunk->lines[0][0].y, 50.0f);
    EXPECT_EQ(thunk->lines[0][1].x, 105.0f) << "cut at the clip rectangle";
}

TEST_F(ScreenCanvasTest, FillRectDrawsInItsColourAndLeavesTheCanvasColour)
{
    // Set to values that differ from the fill colour, so the last two checks notice if the fill
    // leaves its own colour behind.
    canvas.GetState().colorR = 1;
    canvas.GetState().colorA = 200;
    // The colour is given as R, G, B, A but packed with alpha on top, hence 0xFFAABBCC. The
    // rectangle is left, top, right, bottom, so corner 3 lies at 30 - 0.5 = 29.5 and 25 - 0.5 =
    // 24.5.
    canvas.FillRect({0xAA, 0xBB, 0xCC, 0xFF}, {10, 20, 30, 25});
    ASSERT_EQ(thunk->quads.size(), 1u);
    EXPECT_EQ(thunk->quads[0].corners[0].colour, 0xFFAABBCCu);
    EXPECT_EQ(thunk->quads[0].corners[0].x, 9.5f);
    EXPECT_EQ(thunk->quads[0].corners[3].x, 29.5f);
    EXPECT_EQ(thunk->quads[0].corners[3].y, 24.5f);
    EXPECT_EQ(canvas.GetState().colorR, 1);
    EXPECT_EQ(canvas.GetState().colorA, 200);
}

TEST_F(ScreenCanvasTest, AViewportChangeFlushesTheBatchesFirst)
{
    // Puts a quad in the batch before the viewport changes. The single flush counted below also
    // shows that the draw itself does not flush.
    Blit(nullptr, 0, 0, 10, 10);
    canvas.SetClipRect({10, 20, 300, 200});
    EXPECT_EQ(thunk->flushes, 1);
    UIRect viewport;
    canvas.GetClipRect(viewport);
    EXPECT_EQ(viewport.left, 10);
    EXPECT_EQ(viewport.top, 20);
    EXPECT_EQ(viewport.right, 300);
    EXPECT_EQ(viewport.bottom, 200);
    // An explicit flush adds exactly one to the count, even though nothing was drawn since the
    // last one.
    canvas.Flush();
    EXPECT_EQ(thunk->flushes, 2);
    EXPECT_TRUE(canvas.BeginFrame());
}

} // namespace
