// The weather's drawing on the GL device under Mesa, read back from the screen: rain and snow light pixels in
// their texture's colour, a textured bolt covers the middle of the view, and the flash half-way through its
// fade lays half white over black.
#include "testkit/GlTestDevice.h"

#include "WeatherTestKit.h"
#include "platform/sys/Rand.h"
#include "vlengine/CloudLayer.h"
#include "vlengine/Lightning.h"
#include "vlengine/ParticleRandom.h"
#include "vlengine/PrecipitationEmitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Matrix4;

const Vector3d kForward{0, 1, 0}, kUp{0, 0, 1}, kRight{1, 0, 0};

// World x to the right, z up and y ahead of a camera at the eye, seen through a 60 degree perspective.
void LookNorth(platform::Device& d, const Vector3d& eye)
{
    // Maps a world point to (x - eye.x, z - eye.z, y - eye.y), so world y becomes depth. The
    // translation is in view order, which is why eye.z comes before eye.y. From the eye (0, -19,
    // 3), the point (0, 0, 3) ends up at depth 19.
    Matrix4 view;
    view.m[0][0] = 1;
    view.m[1][1] = 0;
    view.m[1][2] = 1;
    view.m[2][1] = 1;
    view.m[2][2] = 0;
    view.m[3][0] = -eye.x;
    view.m[3][1] = -eye.z;
    view.m[3][2] = -eye.y;
    d.SetTransform(platform::TransformId::View, view);
    Matrix4 projection;
    // Half of the 60 degrees is pi / 6, so s is about 1.732. Depth runs from 0 at zn to 1 at zf,
    // and the 1 in m[2][3] with the 0 in m[3][3] makes w the view depth for the perspective
    // divide.
    const float s = 1.0f / std::tan(3.14159265f / 6.0f), zn = 0.05f, zf = 1000.0f;
    projection.m[0][0] = s;
    projection.m[1][1] = s;
    projection.m[2][2] = zf / (zf - zn);
    projection.m[2][3] = 1;
    projection.m[3][2] = -zn * zf / (zf - zn);
    projection.m[3][3] = 0;
    d.SetTransform(platform::TransformId::Projection, projection);
}

// Each test gets a fresh device, which may be null, so the tests assert it before drawing. The
// engine only borrows the pointer. Results of device calls and the pixels read back both gather in
// run.
struct WeatherGlFixture : ::testing::Test {
    WeatherGlFixture()
    {
        // A fixed seed comes before the reseed, so that the particles, and with them the pixel
        // counts, do not change from run to run.
        platform::SRand(5);
        ParticleRandom::Reseed();
        engine.device = device.get();
    }
    void Begin()
    {
        // Clearing to opaque black gives the tests a known background and removes what the frame
        // before left.
        run(device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF000000, 1.0f, 0));
        run(device->BeginScene());
    }
    void End()
    {
        run(device->EndScene());
        testkit::ReadFront(*device, run);
    }
    // Pixels brighter than a little over black, and whether all of them are grey (equal channels within 2).
    int Lit(bool& grey) const
    {
        int lit = 0;
        grey = true;
        // A pixel counts when its three channels add up to more than 30, so (10, 10, 10) does not
        // and (11, 10, 10) does. Grey is checked by repeating the lowest channel in all three, as
        // 0x40 to 0x404040. With no lit pixel grey stays true, so it means little without the
        // count.
        for (uint32_t p : run.pixels)
            if (testkit::Channel(p, 0) + testkit::Channel(p, 8) + testkit::Channel(p, 16) > 30) {
                ++lit;
                grey = grey && testkit::Near(p, (p & 0xFF) * 0x010101u, 2);
            }
        return lit;
    }

    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice();
    weathertest::WeatherEngine engine;
    weathertest::TextureFiles files;
    testkit::Run run;
};

TEST_F(WeatherGlFixture, RainAndSnowLightTheirPixels)
{
    ASSERT_TRUE(device);
    files.files["rain_64x64.dds"] = weathertest::SolidDds(0xFFFFFFFF);
    files.files["snow_64x64.dds"] = weathertest::SolidDds(0xFFFFFFFF);
    RainEmitter rain(&engine, nullptr);
    SnowEmitter snow(&engine, nullptr);
    // The casts give both pointers the same type, which the braced list needs.
    for (PrecipitationEmitter* emitter :
         {static_cast<PrecipitationEmitter*>(&rain), static_cast<PrecipitationEmitter*>(&snow)}) {
        SCOPED_TRACE(emitter == &rain ? "rain" : "snow");
        ASSERT_TRUE(emitter->Initialize());
        emitter->SetIntensity(1.0f);
        emitter->Update(0.0f, true, 0);
        const Vector3d eye{0, -19, 3};
        LookNorth(*device, eye);
        Begin();
        EXPECT_EQ(emitter->Render(device.get(), eye, kForward, kUp, kRight, false), 0);
        End();
        bool grey = false;
        const int lit = Lit(grey);
        // The bounds rule out both an empty screen and a fully covered one. The textures are
        // white, so any tint would come from the drawing itself.
        EXPECT_GT(lit, 20);
        EXPECT_LT(lit, int(testkit::kSize * testkit::kSize));
        EXPECT_TRUE(grey);

        // At intensity 0 nothing is drawn.
        emitter->SetIntensity(0.0f);
        // The new clear wipes the particles drawn above, so a count of 0 shows that this frame
        // drew nothing.
        Begin();
        emitter->Render(device.get(), eye, kForward, kUp, kRight, false);
        End();
        EXPECT_EQ(Lit(grey), 0);
    }
    // Covers the device calls of both emitters, where a negative result means failure.
    EXPECT_TRUE(std::all_of(run.results.begin(), run.results.end(), [](int r) { return r >= 0; }));
}

TEST_F(WeatherGlFixture, DustIsLitByItsMaterialAlone)
{
    ASSERT_TRUE(device);
    // With a white texture the pixel shows the material's colour unchanged: 140, 102 and 53 are
    // 0x8C, 0x66 and 0x35.
    files.files["duststorm.dds"] = weathertest::SolidDds(0xFFFFFFFF);
    DustStormEmitter dust(&engine, nullptr);
    ASSERT_TRUE(dust.Initialize());
    dust.SetIntensity(1.0f);
    dust.Update(0.0f, true, 0);
    LookNorth(*device, {0, 0, 0});
    Begin();
    EXPECT_EQ(dust.Render(device.get(), {0, 0, 0}, kForward, kUp, kRight, false), 0);
    End();
    ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize * testkit::kSize));
    // No lights: the material's ambient (140, 102, 53) under a white global ambient.
    EXPECT_TRUE(testkit::Near(run.At(32, 32), 0xFF8C6635)) << std::hex << run.At(32, 32);
}

TEST_F(WeatherGlFixture, TexturedBoltCoversTheMiddleOfTheView)
{
    ASSERT_TRUE(device);
    // The two textures have different colours, so the pixels tell which one the bolt uses.
    files.files["lightning01.dds"] = weathertest::SolidDds(0xFF40C0FF);
    files.files["lightning02.dds"] = weathertest::SolidDds(0xFFFFFFFF);
    Lightning lightning;
    ASSERT_EQ(lightning.Initialize(device.get()), 0);
    lightning.Strike(1.0f, {0, 50, 0}, 40.0f); // corners 14 units out, 50 ahead
    LookNorth(*device, {0, 0, 0});
    Begin();
    EXPECT_EQ(lightning.Render(0, device.get(), {0, 0, 0}, kForward, kUp, kRight, 0xFFFFFFFF), 0);
    End();
    ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize * testkit::kSize));
    // A corner 14 units out at depth 50 projects to 14 / 50 * 1.732 = 0.485 of the half screen,
    // about 15.5 of 32 pixels. The point 12 pixels from the middle is therefore on the bolt, and
    // those about 30 away stay black.
    EXPECT_TRUE(testkit::Near(run.At(32, 32), 0xFF40C0FF)) << std::hex << run.At(32, 32);
    EXPECT_TRUE(testkit::Near(run.At(32, 20), 0xFF40C0FF)) << std::hex << run.At(32, 20);
    EXPECT_TRUE(testkit::Near(run.At(2, 2), 0xFF000000)) << std::hex << run.At(2, 2);
    EXPECT_TRUE(testkit::Near(run.At(61, 61), 0xFF000000)) << std::hex << run.At(61, 61);
}

TEST_F(WeatherGlFixture, FlashHalfWayThroughItsFadeIsHalfWhite)
{
    ASSERT_TRUE(device);
    LightningFlash flash;
    ASSERT_EQ(flash.RestoreDevice(device.get()), 0);
    flash.Trigger(0.5f);
    // Half of the 0.5 s is left, so white is blended at one half over black, giving 0x80 in each
    // channel.
    flash.Update(0.25f);
    Begin();
    EXPECT_EQ(flash.Render(device.get()), 0);
    End();
    ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize * testkit::kSize));
    // The four corners and the middle show that the flash covers the whole screen. The first entry
    // names std::pair to fix the type for the others.
    for (auto [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 63u}, {63u, 63u}, {32u, 32u}})
        EXPECT_TRUE(testkit::Near(run.At(x, y), 0xFF808080))
            << x << "," << y << " " << std::hex << run.At(x, y);

    // Restoring after an invalidate draws the same.
    flash.InvalidateDevice();
    ASSERT_EQ(flash.RestoreDevice(device.get()), 0);
    // The fade carries on across the invalidate: 0.125 s of 0.5 s is left, a quarter, which gives
    // 0x40.
    flash.Update(0.125f);
    Begin();
    flash.Render(device.get());
    End();
    EXPECT_TRUE(testkit::Near(run.At(10, 50), 0xFF404040)) << std::hex << run.At(10, 50);
}

TEST_F(WeatherGlFixture, CloudDomeShowsItsTexturesOverAStormAndClearSkyAwayFromIt)
{
    ASSERT_TRUE(device);
    files.files["full.dds"] = weathertest::SolidDds(0x80FF0000);   // half-opaque red
    files.files["partly.dds"] = weathertest::SolidDds(0x4000FF00); // a quarter, doubled to half, green
    CloudLayer clouds;
    ASSERT_EQ(clouds.Initialize(device.get()), 0);
    clouds.SetStorms({ZoneStorm{0.5f, 0.5f, 255, 20}});
    clouds.Update(0.0f, {0, 0, 0}, 0xFFFFFFFF);

    // Looking straight up from the eye: the view's identity points the camera along +z.
    LookNorth(*device, {0, 0, 0});
    // Replaces the view LookNorth has just set, so only its projection stays in use.
    device->SetTransform(platform::TransformId::View, Matrix4{});
    // Under the storm, half red over black gives 0x80 red; half green on top cuts that to 0x40 and
    // adds 0x80 green, hence 0x408000. Green over red matters, as the other order would give
    // 0x804000. With the eye at x 9000 the sky stays black.
    for (const auto& [x, expected] : {std::pair{4096.0f, 0xFF408000u}, std::pair{9000.0f, 0xFF000000u}}) {
        SCOPED_TRACE(x);
        Begin();
        EXPECT_EQ(clouds.Render(*device, {x, 4096.0f, 0.0f}, 0xFFFFFFFF), 0);
        End();
        ASSERT_EQ(run.pixels.size(), size_t(testkit::kSize * testkit::kSize));
        // Three points away from each other show an even cover, and the tolerance of 3 leaves room
        // for rounding in the two blends.
        for (auto [px, py] : {std::pair{32u, 32u}, {8u, 8u}, {56u, 40u}})
            EXPECT_TRUE(testkit::Near(run.At(px, py), expected, 3)) << std::hex << run.At(px, py);
    }
    EXPECT_TRUE(std::all_of(run.results.begin(), run.results.end(), [](int r) { return r >= 0; }));
}

} // namespace
