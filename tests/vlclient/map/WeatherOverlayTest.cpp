// The weather overlay widget: the cloud tiles and their textures, storm colours and sizes, calls deferred
// while the widget has no size, the clipping of partly hidden quads, and the server's values that are no
// numbers or far out of range.
#include "vlclient/map/WeatherOverlay.h"

#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class NamedOverlay final : public WeatherOverlay {
public:
    std::vector<std::string> materials;

protected:
    HUDOverheadMap* GetMapWindow() override { return nullptr; }
    const std::vector<ZoneStorm>* GetZoneStorms(int32_t) override { return nullptr; }
    EngineHandle* LocateMaterial(const char* name) override
    {
        materials.emplace_back(name);
        return nullptr;
    }
};

class WeatherOverlayTest : public ::testing::Test {
protected:
    WeatherOverlayTest() { overlay.SetSize({1024, 768}); }

    void Draw() { overlay.Render(canvas); }

    testkit::FreshUIManager manager;
    testkit::RecordingCanvas canvas{{1024, 768}};
    NamedOverlay overlay;
};

TEST_F(WeatherOverlayTest, CloudTilesCoverTheWidgetInTwoRowsOfTheirTextures)
{
    overlay.SetCloudLocation(0.0f, 0.0f);
    ASSERT_EQ(overlay.cloudTiles.size(), 6u);
    EXPECT_EQ(overlay.materials,
              (std::vector<std::string>{"ui_weather_cloud_layer_01", "ui_weather_cloud_layer_02",
                                        "ui_weather_cloud_layer_03", "ui_weather_cloud_layer_05",
                                        "ui_weather_cloud_layer_06", "ui_weather_cloud_layer_07"}));
    const float expected[6][2] = {{0, 0}, {512, 0}, {1024, 0}, {0, 512}, {512, 512}, {1024, 512}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(overlay.cloudTiles[i]->x, expected[i][0]) << i;
        EXPECT_EQ(overlay.cloudTiles[i]->y, expected[i][1]) << i;
        EXPECT_EQ(overlay.cloudTiles[i]->width, 512.0f);
    }
    // Anchored mid-way, the tile at the anchor is still texture 01 and the layer starts left of the widget.
    overlay.materials.clear();
    overlay.SetCloudLocation(0.5f, 0.5f);
    ASSERT_FALSE(overlay.cloudTiles.empty());
    EXPECT_LE(overlay.cloudTiles.front()->x, 0.0f);
    EXPECT_LE(overlay.cloudTiles.front()->y, 0.0f);
    for (size_t i = 0; i < overlay.cloudTiles.size(); ++i) {
        if (overlay.cloudTiles[i]->x == 512.0f && overlay.cloudTiles[i]->y == 384.0f) {
            EXPECT_EQ(overlay.materials[i], "ui_weather_cloud_layer_01");
        }
    }
}

TEST_F(WeatherOverlayTest, StormsAreColouredByIntensityAndSizedByRadius)
{
    struct Case {
        float intensity;
        uint32_t color;
    };
    for (const Case& c : {Case{0.0f, 0xFF00F032u}, Case{0.49f, 0xFFEBF032u}, Case{0.5f, 0xFFF0F032u},
                          Case{1.0f, 0xFFF03232u}})
        EXPECT_EQ(WeatherOverlay::StormColor(c.intensity), c.color) << c.intensity;

    overlay.AddStorm(0.5f, 0.5f, 0.0f, 0.0f, 0);
    overlay.AddStorm(0.5f, 0.5f, 1.0f, 1.0f, 0);
    ASSERT_EQ(overlay.stormQuads.size(), 4u);
    const WeatherQuad& small = *overlay.stormQuads[0];
    EXPECT_EQ(small.width, 24.0f);
    EXPECT_EQ(small.height, 24.0f);
    EXPECT_EQ(small.x, 512.0f - 12.0f);
    EXPECT_EQ(small.color, 0xFF00F032u);
    EXPECT_EQ(overlay.stormQuads[2]->width, 72.0f);
    // The arrow starts at the storm point, half the disc's size; no velocity turns it a quarter from its
    // diagonal.
    const WeatherQuad& arrow = *overlay.stormQuads[1];
    EXPECT_EQ(arrow.x, 512.0f);
    EXPECT_EQ(arrow.width, 12.0f);
    EXPECT_NEAR(arrow.angle, std::acos(0.0f), 1e-5f);
    EXPECT_EQ(overlay.materials[0], "ui_weather_range");
    EXPECT_EQ(overlay.materials[1], "ui_weather_direction_arrow");
}

TEST_F(WeatherOverlayTest, CallsWithoutASizeWaitForTheFirstDrawAndRunInOrder)
{
    overlay.SetSize({0, 0});
    overlay.AddStorm(0.5f, 0.5f, 0.0f, 0.0f, 0);
    overlay.SetCloudLocation(0.0f, 0.0f);
    EXPECT_TRUE(overlay.cloudTiles.empty());
    ASSERT_EQ(overlay.pendingCalls.size(), 2u);
    // Still no size: the calls wait again, once each.
    Draw();
    ASSERT_EQ(overlay.pendingCalls.size(), 2u);
    overlay.SetSize({1024, 768});
    Draw();
    EXPECT_TRUE(overlay.pendingCalls.empty());
    EXPECT_EQ(overlay.cloudTiles.size(), 6u);
    EXPECT_EQ(overlay.stormQuads.size(), 2u);
    EXPECT_EQ(overlay.materials.front(), "ui_weather_range");
    // Clearing the storms drops what still waits.
    overlay.SetSize({0, 0});
    overlay.AddStorm(0.1f, 0.1f, 0.0f, 0.0f, 0);
    overlay.ClearStorms();
    EXPECT_TRUE(overlay.pendingCalls.empty());
    EXPECT_TRUE(overlay.stormQuads.empty());
}

TEST_F(WeatherOverlayTest, APartlyHiddenQuadIsClippedWithItsTextureKeptInPlace)
{
    WeatherQuad quad;
    quad.x = -50.0f;
    quad.y = 10.0f;
    quad.width = 100.0f;
    quad.height = 100.0f;
    quad.Rebuild(0.0f, 0.0f, 200.0f, 200.0f);
    EXPECT_TRUE(quad.visible);
    EXPECT_FALSE(quad.dirty);
    // The left corners move onto the edge, half-way across the texture; the right ones stay.
    EXPECT_FLOAT_EQ(quad.vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(quad.vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(quad.vertices[0].v, 0.0f);
    EXPECT_FLOAT_EQ(quad.vertices[3].x, 0.0f);
    EXPECT_FLOAT_EQ(quad.vertices[3].u, 0.5f);
    EXPECT_FLOAT_EQ(quad.vertices[3].v, 1.0f);
    EXPECT_FLOAT_EQ(quad.vertices[1].x, 50.0f);
    EXPECT_FLOAT_EQ(quad.vertices[1].u, 1.0f);
    EXPECT_FLOAT_EQ(quad.vertices[2].y, 110.0f);

    // Every corner outside: not drawn, even over the rectangle.
    WeatherQuad cover;
    cover.x = -10.0f;
    cover.y = -10.0f;
    cover.width = 300.0f;
    cover.height = 300.0f;
    cover.Rebuild(0.0f, 0.0f, 200.0f, 200.0f);
    EXPECT_FALSE(cover.visible);
}

TEST_F(WeatherOverlayTest, ValuesThatAreNoNumbersOrFarOutOfRangeNeverHang)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    overlay.SetCloudLocation(inf, 0.0f);
    overlay.SetCloudLocation(nan, nan);
    EXPECT_TRUE(overlay.cloudTiles.empty());
    // Far out of range counts as the widget's edge.
    overlay.SetCloudLocation(1e30f, -1e30f);
    EXPECT_FALSE(overlay.cloudTiles.empty());
    EXPECT_LT(overlay.cloudTiles.size(), 16u);
    overlay.SetCloudVelocity(inf, nan);
    EXPECT_EQ(overlay.cloudVelocityX, 0.0f);
    overlay.AddStorm(nan, 0.5f, 0.5f, 0.5f, 0);
    overlay.AddStorm(0.5f, 0.5f, inf, 0.5f, 0);
    EXPECT_TRUE(overlay.stormQuads.empty());
    overlay.AddStorm(1e30f, 0.5f, 0.5f, 1e30f, 0);
    ASSERT_EQ(overlay.stormQuads.size(), 2u);
    EXPECT_EQ(overlay.stormQuads[0]->width, 72.0f);
    for (int i = 0; i < 10000; ++i)
        overlay.AddStorm(0.5f, 0.5f, 0.5f, 0.5f, 0);
    Draw();
    EXPECT_EQ(overlay.stormQuads.size(), 2u + 20000u);
}

} // namespace
