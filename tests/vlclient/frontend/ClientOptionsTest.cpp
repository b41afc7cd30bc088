// The client settings: every key of the two INI files with its default, accepted texts and clamps, the
// setters' written keys, the login-server list and pick, and the render-layer mirror.
#include "vlclient/frontend/ClientOptions.h"

#include "RecordingOptionsServices.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/PrivateProfileCache.h"
#include "testkit/TempDir.h"
#include "utils/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <utility>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Runs ClientOptions against real INI files in a temporary directory and checks the values it
// loads, the texts it saves and the calls it makes to audio and engine. Each test gets its own
// directory, call recorder and options object. Data goes from a written file through a load call
// into public fields, or from a setter back into the file. The recorder notes calls as text in
// order, so a test can check both their arguments and that no others were made. Audio is attached
// from the start, while the engine is attached only in the tests that need it.
struct ClientOptionsTest : ::testing::Test {
    testkit::TempDir dir;
    fakes::RecordingOptionsServices services;
    ClientOptions options;

    ClientOptionsTest()
    {
        // The directory is still empty here, so a test that writes no file works with missing INI
        // files.
        options.SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
        options.SetAudio(&services);
    }

    // Reads back through the options' own machine file object. The "(absent)" fallback tells a key
    // that was never written from one written with an empty value.
    std::string Machine(const char* section, const char* key)
    {
        return options.MachineIni().ReadString(section, key, "(absent)");
    }
};

// A machine file, the value it leads to and what that value should be.
struct LoadCase {
    // The whole text of the machine file. An empty text means that each key takes its default.
    const char* ini;
    // May pack several fields into one number by giving each its own decimal places, so that one
    // row can check them together.
    std::function<int64_t(const ClientOptions&)> read;
    int64_t expected;
};

// Reduces a flag test to 0 or 1, so that it fits in a single decimal digit of a packed value. With
// a mask of several bits, one set bit is enough for 1.
int64_t Has(uint32_t word, uint32_t mask)
{
    return (word & mask) != 0 ? 1 : 0;
}

} // namespace

TEST_F(ClientOptionsTest, EveryMachineKeyReadsWithItsDefaultTextsAndClamps)
{
    auto yon = [](const ClientOptions& o) { return int64_t{o.maxYon}; };
    // The tens hold the level and the last digit the high-detail flag. The default reads 1 (level
    // 0, high detail on), while low and medium both read 10 (level 1, high detail off).
    auto mesh = [](const ClientOptions& o) {
        return int64_t{o.meshDetailLevel * 10 + (o.highDetail ? 1 : 0)};
    };
    auto texture = [](const ClientOptions& o) { return int64_t{o.textureQuality}; };
    // Density times ten plus the on/off bit. The default 1281 is density 128 and on; a setting of
    // 49 gives 2560, which is density 256 with the feature off, not a density of 49.
    auto flora = [](const ClientOptions& o) {
        return int64_t{o.floraDensity * 10 + Has(o.featureFlags, kFeatureDetailFlora)};
    };
    // Compares the whole word, so a row also fails if a key that is missing or false leaves its
    // bit set.
    auto fullRes = [](const ClientOptions& o) { return int64_t{o.fullResFlags}; };
    auto features = [](const ClientOptions& o) { return int64_t{o.featureFlags}; };
    auto diagnostic = [](const ClientOptions& o) { return int64_t{o.diagnosticFlags}; };
    // Text matching differs by key: performance=HIGH and shadows=NONE are accepted, but
    // texture_quality=Low and prefetch=Low fall back to the default. Section names match in either
    // case. Numbers are clamped, so max_yon=100 becomes 200, and max2dsamples=100 with
    // max3dsamples=2 reads 3204, that is 32 and 4. Packed values need enough room per field:
    // windowed 1280 by 960 reads 112800960, and the effects row for "high" multiplies by 10000
    // because its budget of 1000 would otherwise carry into the level.
    const LoadCase cases[] = {
        {"", yon, 1024},
        {"[video]\nmax_yon=100\n", yon, 200},
        {"[video]\nmax_yon=5000\n", yon, 1024},
        {"", [](const ClientOptions& o) { return int64_t{o.performanceLevel}; }, 0},
        {"[video]\nperformance=HIGH\n", [](const ClientOptions& o) { return int64_t{o.performanceLevel}; },
         3},
        {"[video]\nperformance=ultra\n", [](const ClientOptions& o) { return int64_t{o.performanceLevel}; },
         0},
        {"", mesh, 1},
        {"[video]\nmesh_detail=Low\n", mesh, 10},
        {"[video]\nmesh_detail=medium\n", mesh, 10},
        {"", texture, 2},
        {"[video]\ntexture_quality=low\n", texture, 0},
        {"[video]\ntexture_quality=Low\n", texture, 2},
        {"[video]\nshadows=high\n", [](const ClientOptions& o) { return int64_t{o.shadowLevel}; }, 2},
        {"[video]\nshadows=NONE\n", [](const ClientOptions& o) { return int64_t{o.shadowLevel}; }, 0},
        {"[video]\ndecals=insane\n", [](const ClientOptions& o) { return int64_t{o.decalLevel}; }, 2},
        {"[video]\ndecals=none\n", [](const ClientOptions& o) { return int64_t{o.decalLevel}; }, 0},
        {"[video]\ndetailweb=true\n",
         [](const ClientOptions& o) { return Has(o.featureFlags, kFeatureDetailWeb); }, 1},
        {"", [](const ClientOptions& o) { return Has(o.featureFlags, kFeatureDetailWeb); }, 0},
        {"", [](const ClientOptions& o) { return int64_t{o.prefetchLevel}; }, 4},
        {"[video]\nprefetch=low\n", [](const ClientOptions& o) { return int64_t{o.prefetchLevel}; }, 1},
        {"[video]\nprefetch=Low\n", [](const ClientOptions& o) { return int64_t{o.prefetchLevel}; }, 4},
        {"[video]\nvsync=yes\ntriplebuffer=1\nwarpgate_effect=true\n", features,
         (kFeatureDefault & ~kFeatureDetailWeb) | kFeatureVsync | kFeatureTripleBuffer |
             kFeatureWarpgateEffect | kFeatureDxt1},
        {"", flora, 128 * 10 + 1},
        {"[video]\ndetailflora=49\n", flora, 256 * 10 + 0},
        {"[video]\ndetailflora=1000\n", flora, 256 * 10 + 1},
        {"", [](const ClientOptions& o) { return int64_t{o.effectsLevel * 1000 + o.effectBudgets[1]}; },
         1500},
        {"[video]\neffect_level=high\n",
         [](const ClientOptions& o) { return int64_t{o.effectsLevel * 10000 + o.effectBudgets[1]}; }, 21000},
        {"[video]\neffect_level=High\n",
         [](const ClientOptions& o) { return int64_t{o.effectsLevel * 1000 + o.effectBudgets[1]}; }, 1500},
        {"[video]\ngamma_brightness=0.5\ngamma_contrast=0.25\n",
         [](const ClientOptions& o) { return int64_t(o.gammaBrightness * 100 + o.gammaContrast * 10000); },
         2550},
        {"", [](const ClientOptions& o) { return int64_t{o.fullResMaxBuffer}; }, 16000000},
        {"[video]\nfullres_max_buffer=0\n",
         [](const ClientOptions& o) { return int64_t{o.fullResMaxBuffer}; }, 1000000},
        {"[video]\nmax_texture_memory_per_frame=9999\n",
         [](const ClientOptions& o) { return int64_t{o.maxTextureMemoryPerFrame}; }, 512000000},
        {"[video]\nfullres_weapons=true\nfullres_map=yes\nuse_background_thread=1\n", fullRes,
         kFullResWeapons | kFullResMap | kFullResBackgroundThread},
        {"[video]\nfullres_bridges=true\nfullres_loose=false\n", fullRes, kFullResBridges},
        {"", [](const ClientOptions& o) { return int64_t{o.windowed}; }, 0},
        {"[video]\nfullscreen=false\nwidth=1280\nheight=960\n",
         [](const ClientOptions& o) { return int64_t{o.windowed * 100000000 + o.width * 10000 + o.height}; },
         112800960},
        {"[video]\ntexture_type=DXT5\n",
         [](const ClientOptions& o) { return int64_t{o.featureFlags & 0x18000}; }, kFeatureDxt5},
        {"[video]\ntexture_type=dxt3\n",
         [](const ClientOptions& o) { return int64_t{o.featureFlags & 0x18000}; }, kFeatureDxt1},
        {"[video]\ncolor_depth=24\n", [](const ClientOptions& o) { return int64_t{o.colorDepth}; }, 32},
        {"[video]\ncolor_depth=16\n", [](const ClientOptions& o) { return int64_t{o.colorDepth}; }, 16},
        {"", [](const ClientOptions& o) { return Has(o.displayFlags, kDisplayScreenCaptureHideUI); }, 0},
        {"[video]\nscreen_capture_hide_ui=true\n",
         [](const ClientOptions& o) { return Has(o.displayFlags, kDisplayScreenCaptureHideUI); }, 1},
        {"", [](const ClientOptions& o) { return int64_t{o.weatherFlags}; },
         kWeatherParticles | kWeatherClouds},
        {"[Weather]\ncloud_effects=false\n",
         [](const ClientOptions& o) {
             // The last digit must be 0: with clouds switched off, the sky feature bit must be
             // clear as well, while the particle bit stays.
             return int64_t{o.weatherFlags * 10 + Has(o.featureFlags, kFeatureSky)};
         },
         kWeatherParticles * 10},
        {"[weather]\nparticle_effects=no\n", [](const ClientOptions& o) { return int64_t{o.weatherFlags}; },
         kWeatherClouds},
        {"", [](const ClientOptions& o) { return Has(o.clientFlags, kClientPlayMusic); }, 1},
        {"[Audio]\nplay_music=false\n",
         [](const ClientOptions& o) { return Has(o.clientFlags, kClientPlayMusic); }, 0},
        {"[audio]\nmax2dsamples=100\nmax3dsamples=2\n",
         [](const ClientOptions& o) { return int64_t{o.max2dSamples * 100 + o.max3dSamples}; }, 3204},
        {"", diagnostic, 0},
        {"[anims]\nuse_vehicle_anims=false\n", diagnostic, kDiagnosticNoVehicleAnims},
    };
    // Each row loads into a new object, so a value from an earlier row cannot hide a key that was
    // not read.
    for (const LoadCase& row : cases) {
        dir.Write("machine.ini", row.ini);
        ClientOptions loaded;
        loaded.SetIniFiles(dir.File("machine.ini"), dir.File("client.ini"));
        loaded.Load();
        // The file text is printed on failure because the packed number alone does not show which
        // row broke.
        EXPECT_EQ(row.read(loaded), row.expected) << row.ini;
    }
}

TEST_F(ClientOptionsTest, SampleLimitsGoToTheAudioClamped)
{
    // 99 is above the limit and must be cut to 32 before the audio sees it. The exact match also
    // requires that a load makes just this one call.
    dir.Write("machine.ini", "[Audio]\nmax3dsamples=99\n");
    options.Load();
    EXPECT_THAT(services.calls, ElementsAre("Max3DSamples(32,32)"));
}

// Start-up reads about fifty keys; each file is read and parsed once for all of them, and a setter's own
// write does not make the next load read the file again.
TEST_F(ClientOptionsTest, LoadingReadsEachFileOnce)
{
    // The keys are spread over four sections, so the single read counted below has to serve all of
    // them.
    dir.Write("machine.ini", "[video]\nwidth=1600\nheight=900\ndecals=none\n[Weather]\ncloud_effects=false\n"
                             "[Audio]\nmax2dsamples=8\n[anims]\nuse_vehicle_anims=true\n");
    dir.Write("client.ini", "[network]\nlogin0=one.example:7000\nlogin1=two.example\n");
    // As though written in an earlier session: the wall clock the files are compared with is an hour on.
    struct LaterWallClock {
        // The clock override is static and would outlast this test, so it is tied to a scope: the
        // constructor installs it and the destructor removes it on whichever path the test ends.
        LaterWallClock()
        {
            platform::PrivateProfileCache::SetWallClock([] {
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                // The result is in nanoseconds. The seconds are widened to 64 bits first, because
                // the product would not fit in 32.
                return (int64_t(now.tv_sec) + 3600) * 1'000'000'000 + now.tv_nsec;
            });
        }
        ~LaterWallClock() { platform::PrivateProfileCache::SetWallClock(nullptr); }
    } later;

    options.Load();
    // Load alone does not fill the server list; this second call brings in the client file, whose
    // read count is checked separately.
    options.LoadLoginServers();
    EXPECT_EQ(options.width, 1600);
    EXPECT_EQ(options.decalLevel, 0);
    EXPECT_EQ(options.max2dSamples, 8);
    EXPECT_EQ(options.loginServers.size(), 2u);
    EXPECT_EQ(options.MachineIni().LoadCount(), 1u);
    EXPECT_EQ(options.ClientIni().LoadCount(), 1u);

    // Saving changes the file on disk after it was cached. The next load must return 1280 while
    // the count stays at 1, so the cached copy has to take over the setter's write.
    options.SetWidth(1280, true);
    options.Load();
    EXPECT_EQ(options.width, 1280);
    EXPECT_EQ(options.MachineIni().LoadCount(), 1u);
}

TEST_F(ClientOptionsTest, SettersWithSaveWriteTheirKeyTexts)
{
    // One setter call and the text expected under one key. A setter that writes several keys gets
    // one row for each key checked.
    struct Case {
        std::function<void(ClientOptions&)> set;
        const char* section;
        const char* key;
        const char* text;
    };
    // Levels out of range still write a valid word, which differs by setting: performance 7 gives
    // "recommended", mesh detail 5 "high", effects 7 "low" and shadows -1 "none". Numbers are
    // written as passed, so max_yon keeps 5000 although a load would clamp it to 1024. SetWindowed
    // writes the inverse under "fullscreen", and SetFullResFlags also writes "false" for a bit
    // that is not set.
    const Case cases[] = {
        {[](ClientOptions& o) { o.SetPerformance(3, true); }, "video", "performance", "high"},
        {[](ClientOptions& o) { o.SetPerformance(7, true); }, "video", "performance", "recommended"},
        {[](ClientOptions& o) { o.SetMeshDetail(2, true); }, "video", "mesh_detail", "medium"},
        {[](ClientOptions& o) { o.SetMeshDetail(5, true); }, "video", "mesh_detail", "high"},
        {[](ClientOptions& o) { o.SetTextureQuality(1, true); }, "video", "texture_quality", "medium"},
        {[](ClientOptions& o) { o.SetTextureQuality(9, true); }, "video", "texture_quality", "high"},
        {[](ClientOptions& o) { o.SetShadows(-1, true); }, "video", "shadows", "none"},
        {[](ClientOptions& o) { o.SetDecals(3, true); }, "video", "decals", "medium"},
        {[](ClientOptions& o) { o.SetDetailWeb(true, true); }, "video", "detailweb", "true"},
        {[](ClientOptions& o) { o.SetPrefetch(0, true); }, "video", "prefetch", "none"},
        {[](ClientOptions& o) { o.SetVsync(false, true); }, "video", "vsync", "false"},
        {[](ClientOptions& o) { o.SetTripleBuffer(true, true); }, "video", "triplebuffer", "true"},
        {[](ClientOptions& o) { o.SetWarpgateEffect(true, true); }, "video", "warpgate_effect", "true"},
        {[](ClientOptions& o) { o.SetDetailFlora(333, true); }, "video", "detailflora", "333"},
        {[](ClientOptions& o) { o.SetEffectsQuality(2, true); }, "video", "effect_level", "high"},
        {[](ClientOptions& o) { o.SetEffectsQuality(7, true); }, "video", "effect_level", "low"},
        {[](ClientOptions& o) { o.SetGammaBrightness(1.25f, true); }, "video", "gamma_brightness", "1.25"},
        {[](ClientOptions& o) { o.SetGammaContrast(0.5f, true); }, "video", "gamma_contrast", "0.5"},
        {[](ClientOptions& o) { o.SetFullResMaxBuffer(64, true); }, "video", "fullres_max_buffer", "64"},
        {[](ClientOptions& o) { o.SetMaxTextureMemoryPerFrame(32, true); }, "video",
         "max_texture_memory_per_frame", "32"},
        {[](ClientOptions& o) { o.SetMaxYon(5000, true); }, "video", "max_yon", "5000"},
        {[](ClientOptions& o) { o.SetTextureType(true, true); }, "video", "texture_type", "dxt5"},
        {[](ClientOptions& o) { o.SetWidth(1600, true); }, "video", "width", "1600"},
        {[](ClientOptions& o) { o.SetHeight(1200, true); }, "video", "height", "1200"},
        {[](ClientOptions& o) { o.SetColorDepth(16, true); }, "video", "color_depth", "16"},
        {[](ClientOptions& o) { o.SetUseMemoryMappedFiles(true, true); }, "video", "use_memory_mapped_files",
         "true"},
        {[](ClientOptions& o) { o.SetUseVehicleAnims(false, true); }, "anims", "use_vehicle_anims", "false"},
        {[](ClientOptions& o) { o.SetCloudEffects(false, true); }, "weather", "cloud_effects", "false"},
        {[](ClientOptions& o) { o.SetParticleEffects(true, true); }, "weather", "particle_effects", "true"},
        {[](ClientOptions& o) { o.SetWindowed(true, true); }, "video", "fullscreen", "false"},
        {[](ClientOptions& o) { o.SetFullResFlags(kFullResMap | kFullResBackgroundThread, true); }, "video",
         "fullres_map", "true"},
        {[](ClientOptions& o) { o.SetFullResFlags(kFullResMap | kFullResBackgroundThread, true); }, "video",
         "fullres_weapons", "false"},
        {[](ClientOptions& o) { o.SetFullResFlags(kFullResMap | kFullResBackgroundThread, true); }, "video",
         "use_background_thread", "true"},
    };
    for (const Case& row : cases) {
        // The options object is shared by the rows, so the file is removed before each one.
        // Otherwise a key left by an earlier row could pass for this row's write.
        platform::RemoveFile(dir.File("machine.ini"));
        row.set(options);
        EXPECT_EQ(Machine(row.section, row.key), row.text) << row.key;
    }
}

TEST_F(ClientOptionsTest, SettersStoreTheirLevelsAndWriteNothingWithoutSave)
{
    // The argument is not the stored level: 2, saved as "medium", is stored as level 1 with high
    // detail off, just as loading "medium" does.
    options.SetMeshDetail(2, false);
    EXPECT_EQ(options.meshDetailLevel, 1);
    EXPECT_FALSE(options.highDetail);
    // Follows the same rule as loading: 49 switches the feature off and puts the density at 256.
    options.SetDetailFlora(49, false);
    EXPECT_EQ(options.floraDensity, 256);
    EXPECT_FALSE(options.featureFlags & kFeatureDetailFlora);
    options.SetFullResMaxBuffer(3000, false); // beyond the 32-bit byte count
    // The argument counts millions of bytes. 3000 would be 3,000,000,000, above the 32-bit maximum
    // of 2,147,483,647, so the value stops at that maximum instead of wrapping to a negative size.
    EXPECT_EQ(options.fullResMaxBuffer, INT32_MAX);
    // The stored bit means "no vehicle animations", so passing false sets it.
    options.SetUseVehicleAnims(false, false);
    EXPECT_EQ(options.diagnosticFlags, kDiagnosticNoVehicleAnims);
    EXPECT_EQ(dir.Read("machine.ini"), "");

    // A depth of 24 is stored as 32, and the file stays empty even though saving was asked for.
    options.SetColorDepth(24, true);
    EXPECT_EQ(options.colorDepth, 32);
    EXPECT_EQ(dir.Read("machine.ini"), "");
}

TEST_F(ClientOptionsTest, TextureTypeKeepsExactlyOneOfTheTwoBits)
{
    // Switching from one type to the other must clear the first bit. The check masks both bits, so
    // it would also catch the two being set together.
    options.SetTextureType(true, false);
    options.SetTextureType(false, false);
    EXPECT_EQ(options.featureFlags & (kFeatureDxt1 | kFeatureDxt5), kFeatureDxt1);
}

TEST_F(ClientOptionsTest, LoginServerListTable)
{
    using Servers = std::vector<std::pair<std::string, int32_t>>;
    // Used whenever login0 is missing, even if login1 is present, because the list is read from
    // index 0 upwards.
    const Servers fallback = {{ClientOptions::kDefaultLoginHost, 45000}};
    // A missing, empty or unacceptable port (80, 99999) becomes 45000, while 1024 is accepted.
    // Digits are read up to the first other character, so "46000x" gives 46000. The first gap in
    // the numbering ends the list: with login0 and login2 only, login2 is ignored.
    const std::pair<const char*, Servers> cases[] = {
        {"[network]\nlogin0=a.test:80\n", {{"a.test", 45000}}},
        {"[network]\nlogin0=a.test\n", {{"a.test", 45000}}},
        {"[network]\nlogin0=a.test:\n", {{"a.test", 45000}}},
        {"[network]\nlogin0=a.test:46000x\nlogin1=b.test:1024\n", {{"a.test", 46000}, {"b.test", 1024}}},
        {"[network]\nlogin0=a.test:99999\n", {{"a.test", 45000}}},
        {"[network]\nlogin0=a.test\nlogin2=c.test\n", {{"a.test", 45000}}},
        {"[network]\nlogin1=b.test\n", fallback},
        {"", fallback},
    };
    for (const auto& [ini, expected] : cases) {
        dir.Write("client.ini", ini);
        // The same object loads each row, so a load must notice the rewritten file and replace the
        // earlier list, not append to it.
        options.LoadLoginServers();
        Servers read;
        for (const LoginServer& server : options.loginServers)
            read.emplace_back(server.host, server.port);
        EXPECT_EQ(read, expected) << ini;
    }
}

TEST_F(ClientOptionsTest, PickIndexIsSevenTimesTheMillisecondsModuloTheCount)
{
    dir.Write("client.ini", "[network]\nlogin0=a\nlogin1=b\nlogin2=c\n");
    options.LoadLoginServers();
    // The product wraps at 32 bits before the modulo. For 0x40000000, seven times the value wraps
    // to 0xC0000000, which gives index 0, whereas a 64-bit product would give 1. The small values
    // cover the other indexes: 1000 gives 7000 % 3 = 1, and 1001 gives 7007 % 3 = 2.
    for (uint32_t ms : {0u, 1000u, 1001u, 0x40000000u, 0xFFFFFFFFu}) {
        Timer::Instance()->SetMilliseconds(ms);
        options.PickIndex();
        EXPECT_EQ(options.loginServerIndex, static_cast<int32_t>(ms * 7u % 3u)) << ms;
    }
    // The timer is a shared singleton, so it is destroyed to keep the last fixed time from
    // reaching later tests.
    Timer::Destroy();
}

TEST_F(ClientOptionsTest, FeatureBitsMirrorTheEngineLayersOnceItExists)
{
    // Without an engine, setting bits must be harmless and make no calls.
    options.SetEngineFeature(kFeatureUserInterface | kFeatureVsync);
    EXPECT_THAT(services.calls, IsEmpty());

    options.SetEngine(&services);
    // Applies a complete set: layers whose bit is missing are switched off explicitly, giving nine
    // calls in a fixed order. Vsync is in the set but has no layer, so no call appears for it.
    options.ApplyEngineFeatures(kFeatureSky | kFeatureUserInterface | kFeatureWater | kFeatureVsync);
    EXPECT_THAT(services.calls,
                ElementsAre("LayerOn(1)", "LayerOn(1024)", "LayerOff(2)", "LayerOff(4)", "LayerOff(8)",
                            "LayerOff(16)", "LayerOn(32)", "LayerOff(64)", "LayerOff(128)"));

    // Empties the record so that the next check sees only the calls of the two changes below.
    services.calls.clear();
    // Touches only the layers of the bits passed in. Vsync again makes no call, yet its bit must
    // be gone from the word.
    options.ClearEngineFeature(kFeatureSky | kFeatureVsync);
    options.SetDetailFlora(500, false);
    EXPECT_THAT(services.calls, ElementsAre("LayerOff(1)", "LayerOn(128)"));
    EXPECT_FALSE(options.featureFlags & kFeatureVsync);

    // The engine switched a layer by itself: the query brings the word up to date first.
    services.layers.erase(kRenderLayerWater);
    // Changes the recorder's layer set directly, so the options still hold the old bits until a
    // query compares them with the engine.
    services.layers.insert(kRenderLayerTerrain);
    EXPECT_FALSE(options.IsEngineFeatureEnabled(kFeatureWater));
    EXPECT_TRUE(options.IsEngineFeatureEnabled(kFeatureTerrain));
    // The queries correct the stored word as well as their own answers: water is gone, terrain has
    // been added, and the bits whose layers did not change remain.
    EXPECT_EQ(options.featureFlags, kFeatureUserInterface | kFeatureTerrain | kFeatureDetailFlora);
}

TEST_F(ClientOptionsTest, ApplyToEngineHandsOverTheDetailLevels)
{
    options.SetEngine(&services);
    // The setters run with the engine already attached, and the record is not cleared before the
    // final check. Each level must therefore reach the engine just once over the setters and
    // ApplyToEngine together.
    options.SetShadows(0, false);
    options.SetEffectsQuality(2, false);
    options.SetMeshDetail(1, false);
    options.ApplyToEngine();
    // Decals(2) is the default, since no setter touched it here. Mesh(1,0) is level 1 with high
    // detail off, and 1000 is the budget that goes with effects level 2.
    EXPECT_THAT(services.calls, ElementsAre("Shadows(0)", "Decals(2)", "Effects(200,1000,200)", "Mesh(1,0)"));
}

TEST_F(ClientOptionsTest, MachineClassesOnlyAddBits)
{
    // Only 4 and 8 have bits of their own; other values, including 3, 12 and -1, share the bit of
    // class 0.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0x100}, {4, 0x200},  {8, 0x400},
                                                  {3, 0x100}, {12, 0x100}, {-1, 0x100}};
    for (const auto& [machineClass, bit] : cases) {
        // A new object is needed for each row because bits are added and not removed: a reused one
        // would still carry 0x100 when the row for 0x200 is checked.
        ClientOptions fresh;
        fresh.diagnosticFlags = kDiagnosticShowAudio;
        fresh.SetMachineClass(machineClass);
        EXPECT_EQ(fresh.diagnosticFlags, kDiagnosticShowAudio | bit) << machineClass;
        // The class is stored as given, even when its bit is the shared one.
        EXPECT_EQ(fresh.machineClass, machineClass);
    }
}

TEST_F(ClientOptionsTest, UberFileIsDetectedInTheWorkingDirectory)
{
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow.
    const std::string start = platform::CurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    // The bit is set by hand first, to show that detection clears it when the file is missing and
    // does not merely leave it unset.
    options.featureFlags |= kFeatureUberMesh;
    EXPECT_EQ(options.DetectUberFile(), nullptr);
    EXPECT_FALSE(options.featureFlags & kFeatureUberMesh);
    // An empty file is enough, as detection depends on its presence and not on its content. The
    // name comes back without the extension.
    dir.Write("uber.ubr", "");
    EXPECT_STREQ(options.DetectUberFile(), "uber");
    EXPECT_TRUE(options.featureFlags & kFeatureUberMesh);
    platform::ChangeDirectory(start);
}

TEST_F(ClientOptionsTest, FpuTrapsAreAskedForByTheirFiveBits)
{
    EXPECT_FALSE(options.WantsFpuExceptions());
    // Two display bits that are not traps; they must not count as a request.
    options.displayFlags = kDisplayScreenCaptureHideUI | kDisplayChaseCamera;
    EXPECT_FALSE(options.WantsFpuExceptions());
    // One trap bit is enough, even with the unrelated bits still set beside it.
    options.displayFlags |= kDisplayTrapInexact;
    EXPECT_TRUE(options.WantsFpuExceptions());
}
