// The weather manager on a recording device, a hand-moved timer and a host with its own zone table and sound
// service: storm intensity, the zone's environment, evaluation timing, shelter, lightning, liquid fog, the
// cloud drift of a message, the sky and precipitation passes and the device reset pair.
#include "vlengine/WeatherManager.h"

#include "WeatherTestKit.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Rand.h"
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlengine/CloudDome.h"
#include "vlengine/CloudLayer.h"
#include "vlengine/Lightning.h"
#include "vlengine/MapScript.h"
#include "vlengine/ParticleRandom.h"
#include "vlengine/PrecipitationEmitter.h"
#include "vlengine/WeatherSoundBank.h"
#include "vlengine/WorldHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Zones 1..16 of 8192 x 8192 overview units side by side (zone z spans x from (z - 1) x 8192), all rain
// unless set otherwise; sounds recorded by name.
class WeatherHost final : public WorldHost {
public:
    void SetDetailFloraLevel(int32_t) override {}
    bool ToggleWorkingSetAnalysis() override { return false; }
    bool TakeTriangleWebRebuild() override { return false; }
    void SetNearestBuildingLighting(const Vector3d&, int32_t) override {}
    std::unique_ptr<MapScript> CreateMapScript(InternedName) override { return nullptr; }

    // The handle is the count of plays so far, so the first sound gets 1 and no play in a test
    // gets handle 0 or shares a handle with another.
    platform::QuickHandle Play2D(InternedName name, int32_t) override
    {
        plays.push_back(name.Text());
        return platform::QuickHandle(plays.size());
    }
    int32_t GetCurrentZone() override { return currentZone; }
    int32_t GetZoneCount() override { return 16; }
    // Fills min x, min y, max x, max y: zone 2 gives 8192, 0, 16384, 8192. A zone outside 1..16
    // gives four zeros, a rectangle of no width or height, which the cloud drift test relies on
    // for zone 0.
    void GetZoneOverview(int32_t zone, float out[4]) override
    {
        const bool known = zone >= 1 && zone <= 16;
        out[0] = known ? float(zone - 1) * 8192.0f : 0.0f;
        out[1] = 0.0f;
        out[2] = known ? out[0] + 8192.0f : 0.0f;
        out[3] = known ? 8192.0f : 0.0f;
    }
    // Zones not in the table count as environment 2, which the precipitation test expects to rain.
    int32_t GetZoneEnvironment(int32_t zone) override
    {
        const auto found = environments.find(zone);
        return found != environments.end() ? found->second : 2;
    }
    uint32_t GetWeatherOptions() override { return options; }
    float GetMaxYon() override { return maxYon; }

    // Counts plays whose name begins with the prefix. Giving rfind the start position 0 lets it
    // match at the front only, so "lightning_close" finds its numbered variants and not a name
    // holding the text further on.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& p : plays)
            n += p.rfind(prefix, 0) == 0;
        return n;
    }

    int32_t currentZone = 1;
    std::map<int32_t, int32_t> environments;
    // Both effect groups are on by default; the draw tests narrow this to kParticleEffects or
    // kCloudEffects alone to see a pass go quiet.
    uint32_t options = 3;
    // Far beyond the fog distances used here, so the limit has no effect until the liquid fog test
    // lowers it to 300.
    float maxYon = 1e30f;
    std::vector<std::string> plays;
};

class WeatherWorld final : public WorldEngine {
public:
    bool LocateMeshSystemPosition(EngineHandle*, InternedName, Vector3d&, int32_t[3]) override
    {
        return false;
    }
    void DebugSphere(const Vector3d&, float, uint32_t, float) override {}
    platform::Device* GetDevice() override { return device; }
    LightModifier* GetLightingOverride() override { return &lighting; }
    // The far plane is whatever SetProjection stored last, so a pass that reads it, changes it and
    // puts it back can be checked for a full round trip.
    bool GetProjection(float& fov, float& aspect, float& nearZ, float& farZ) override
    {
        fov = 1.0f, aspect = 1.5f, nearZ = 1.0f, farZ = projectionFar;
        return true;
    }
    // Keeps the calls in order as well as the latest value, since a change that is undone again
    // would leave no trace in projectionFar.
    void SetProjection(float, float, float, float farZ) override
    {
        projectionFar = farZ;
        farPlanes.push_back(farZ);
    }
    // Stands in for the liquid probe and checks its shape: flags 8 and a ray running 101 units
    // downwards. A hit lies on the ray's own x and y at the height the test chose; a miss leaves
    // hit and surface untouched. The checks are EXPECT, because ASSERT can't be used in a function
    // that returns a value.
    bool Raytrace(const Vector3d& from, const Vector3d& to, int32_t, uint32_t flags, Vector3d& hit,
                  int32_t& surface) override
    {
        EXPECT_EQ(flags, 8u);
        EXPECT_FLOAT_EQ(from.z - to.z, 101.0f);
        if (!liquidHit)
            return false;
        hit = {from.x, from.y, liquidHeight};
        surface = liquidSurface;
        return true;
    }

    platform::Device* device = nullptr;
    LightModifier lighting;
    float projectionFar = 3000.0f;
    std::vector<float> farPlanes;
    bool liquidHit = false;
    float liquidHeight = 0.0f;
    int32_t liquidSurface = -1;
};

// The chance that Rand() mod m is at most k: the generator's 15 bits favour the low remainders.
double ChanceAtMost(int m, int k)
{
    // With m = 10000 the 32768 values of Rand() give the remainders 0 to 2767 four times and the
    // others three times. At most 1000 therefore has the chance 1001 x 4 / 32768 = 0.122, not the
    // 0.100 of an even spread, a gap wider than the 0.02 the lightning test allows.
    int hits = 0;
    for (int r = 0; r <= platform::kRandMax; ++r)
        hits += r % m <= k;
    return double(hits) / (platform::kRandMax + 1);
}

WeatherStorm Storm(float x, float y, uint8_t intensity, uint8_t radius)
{
    WeatherStorm s;
    s.locationX = x;
    s.locationY = y;
    s.intensity = intensity;
    s.radius = radius;
    return s;
}

// Member order matters: weather takes pointers to world, host and timer, so it is declared after
// them, is built last and is destroyed first. The timer needs the clock in the same way.
struct WeatherManagerFixture : ::testing::Test {
    WeatherManagerFixture()
    {
        // A fixed seed makes the random choices, such as samples and strikes, come out the same
        // whichever tests ran before.
        platform::SRand(7);
        ParticleRandom::Reseed();
        for (const char* name : {"rain_64x64.dds", "snow_64x64.dds", "duststorm.dds", "partly.dds",
                                 "full.dds", "lightning01.dds", "lightning02.dds"})
            files.files[name] = weathertest::SolidDds(0xFFFFFFFF);
        // The device has to be in place before Initialize, because the manager can reach it only
        // through the world, whose pointer is null until now.
        world.device = &device;
        device.BeginScene();
        weather.Initialize();
    }
    // A message with these storms (overview units of zone 1, whose world square they map onto); the next
    // Update evaluates at once when the zone changed.
    void Send(std::vector<WeatherStorm> storms, std::vector<WeatherCloud> clouds = {})
    {
        WeatherMessage message;
        for (const WeatherStorm& s : storms)
            message.AddStorm(s);
        for (const WeatherCloud& c : clouds)
            message.AddCloud(c);
        weather.OnWeatherMessage(message);
    }
    // The clock and the frame time are set separately. The clock drives the sound fades and the
    // lightning checks, dt the 2.5 s evaluation timer, so At(0, eye, 2.5f) forces an evaluation
    // without moving a fade.
    void At(uint32_t ms, const Vector3d& eye, float dt = 0.0f)
    {
        timer.SetMilliseconds(ms);
        weather.Update(eye, dt);
    }

    weathertest::TextureFiles files;
    platform::RecordingDevice device;
    testkit::FakeTimerClock clock;
    Timer timer{clock};
    WeatherHost host;
    WeatherWorld world;
    WeatherManager weather{&world, &host, &timer};
};

// PickSample takes a kind and a level. Kind 2 has no samples and yields the empty name; kinds 4
// and 5 hold several thunder samples picked at random, so only the front of their names is
// compared.
TEST_F(WeatherManagerFixture, InitializeMakesEveryPartAndFilesTheSamples)
{
    EXPECT_NE(weather.GetRainEmitter(), nullptr);
    EXPECT_NE(weather.GetSnowEmitter(), nullptr);
    EXPECT_NE(weather.GetDustEmitter(), nullptr);
    ASSERT_NE(weather.GetSounds(), nullptr);
    EXPECT_STREQ(weather.GetSounds()->PickSample(1, 1).Text(), "wind_01.wav");
    EXPECT_STREQ(weather.GetSounds()->PickSample(0, 3).Text(), "rain_hardest.wav");
    EXPECT_STREQ(weather.GetSounds()->PickSample(2, 1).Text(), "");
    EXPECT_EQ(std::string(weather.GetSounds()->PickSample(5, 0).Text()).rfind("lightning_distance_0", 0), 0u);
    EXPECT_EQ(std::string(weather.GetSounds()->PickSample(4, 0).Text()).rfind("lightning_close_0", 0), 0u);
    EXPECT_NE(weather.GetLightning()->GetBoltA(), nullptr);
}

// Overlapping storms add up and the sum is capped: two of 128 make 256 / 255, which must come out
// as 1 and not 1.004. A total of a quarter or less counts as no storm, so 63 / 255 = 0.247 gives
// 0.
TEST_F(WeatherManagerFixture, StormIntensityNearTheEye)
{
    const struct {
        const char* name;
        std::vector<WeatherStorm> storms;
        float eyeOffset;
        float intensity;
    } cases[] = {
        {"at the centre", {Storm(4096, 4096, 255, 255)}, 0.0f, 1.0f},
        {"1875 units away", {Storm(4096, 4096, 255, 255)}, 1875.0f, 0.705f},
        {"radius 0", {Storm(4096, 4096, 255, 0)}, 0.0f, 0.0f},
        {"two of 128", {Storm(4096, 4096, 128, 255), Storm(4096, 4096, 128, 255)}, 0.0f, 1.0f},
        {"no more than a quarter", {Storm(4096, 4096, 63, 255)}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each row starts without storms or a last eye position, so its first
        // Update evaluates and nothing carries over from the row before.
        WeatherManager fresh(&world, &host, &timer);
        fresh.Initialize();
        WeatherMessage message;
        for (const WeatherStorm& s : c.storms)
            message.AddStorm(s);
        fresh.OnWeatherMessage(message);
        // v runs against the world's y: overview y 4096 is world y 8192 - 4096.
        fresh.Update({4096.0f + c.eyeOffset, 4096.0f, 0.0f}, 0.0f);
        EXPECT_NEAR(fresh.GetIntensity(), c.intensity, 0.001f);
    }
}

// Each row must switch on exactly one kind of precipitation and start its loop once. The sandstorm
// name stops before the end of its number because the sample is picked at random.
TEST_F(WeatherManagerFixture, TheZonesEnvironmentChoosesThePrecipitationAndItsSound)
{
    const struct {
        int32_t environment;
        bool rain, snow, dust;
        const char* sound;
    } cases[] = {{2, true, false, false, "rain_hardest.wav"},
                 {3, false, true, false, "snow_heavy.wav"},
                 {0, false, false, true, "sandstorm_0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        host.environments[1] = c.environment;
        // The host outlives the managers, so without this the count of 1 below would include
        // sounds from earlier rows.
        host.plays.clear();
        WeatherManager fresh(&world, &host, &timer);
        fresh.Initialize();
        WeatherMessage message;
        message.AddStorm(Storm(4096, 4096, 255, 255));
        fresh.OnWeatherMessage(message);
        fresh.Update({4096, 4096, 0}, 0.0f);
        EXPECT_EQ(fresh.IsRainActive(), c.rain);
        EXPECT_EQ(fresh.IsSnowActive(), c.snow);
        EXPECT_EQ(fresh.IsDustActive(), c.dust);
        EXPECT_EQ(host.Count(c.sound), 1);
        // The casts to the common base give the branches of the conditional one type, which it
        // needs to compile.
        PrecipitationEmitter* running = c.rain   ? static_cast<PrecipitationEmitter*>(fresh.GetRainEmitter())
                                        : c.snow ? static_cast<PrecipitationEmitter*>(fresh.GetSnowEmitter())
                                                 : static_cast<PrecipitationEmitter*>(fresh.GetDustEmitter());
        EXPECT_NE(running->GetState(), PrecipitationEmitter::kOff);
        // Lightning follows rain alone.
        EXPECT_EQ(fresh.IsLightningEnabled(), c.rain);
    }
}

// An evaluation is due after a jump of 1000 units or once 2.5 s of frame time have built up. The
// clock stays at 0 throughout, so only the distance and dt can be the cause.
TEST_F(WeatherManagerFixture, ACameraJumpOfAThousandUnitsEvaluatesAtOnceAndLessWaits)
{
    Send({Storm(4096, 4096, 255, 255)});
    At(0, {4096, 4096, 0});
    ASSERT_FLOAT_EQ(weather.GetIntensity(), 1.0f);
    At(0, {4096 + 999, 4096, 0}, 0.1f); // 1875 away would give 0.705; nothing is evaluated yet
    EXPECT_FLOAT_EQ(weather.GetIntensity(), 1.0f);
    // 1000 units on from the last frame and 1999 from the storm's centre. That is a little past
    // the 1875 units which give 0.705, hence a value between 0.5 and 0.7.
    At(0, {4096 + 1999, 4096, 0}, 0.1f);
    EXPECT_LT(weather.GetIntensity(), 0.7f);
    EXPECT_GT(weather.GetIntensity(), 0.5f);
    const float jumped = weather.GetIntensity();
    // Back by 999 only: the 2.5 s timer decides.
    At(0, {4096 + 1000, 4096, 0}, 2.0f);
    // Compared exactly: 2.0 s is short of the timer, so the stored value must not have been
    // touched. The next 0.5 s completes the 2.5 s, and the nearer eye then gives a higher
    // intensity.
    EXPECT_EQ(weather.GetIntensity(), jumped);
    At(0, {4096 + 1000, 4096, 0}, 0.5f);
    EXPECT_GT(weather.GetIntensity(), jumped);
}

// Walks through the three shelter states and their ambience levels: indoors without a view 0,
// indoors with a view 0.35, outdoors 1. The precipitation is hidden only in the first.
TEST_F(WeatherManagerFixture, ShelterHidesPrecipitationAndFadesTheAmbience)
{
    Send({Storm(4096, 4096, 255, 255)});
    At(0, {4096, 4096, 0});
    WeatherSoundBank& sounds = *weather.GetSounds();
    ASSERT_FLOAT_EQ(sounds.GetMasterVolume(), 1.0f);

    weather.SetPlayerIndoors(true); // no view outside
    // The setter only notes the new state; the following Update starts the fades, so they count
    // from the clock of that Update. The 500 ms up to the next step are enough to reach silence.
    At(100, {4096, 4096, 0}, 0.01f);
    EXPECT_FALSE(weather.IsPrecipitationVisible());
    EXPECT_TRUE(weather.GetRainEmitter()->IsFadeRunning());
    At(600, {4096, 4096, 0}, 0.5f);
    EXPECT_FLOAT_EQ(sounds.GetMasterVolume(), 0.0f);
    EXPECT_FLOAT_EQ(weather.GetRainEmitter()->GetFadeMultiplier(), 0.0f);

    weather.SetOutdoorsVisible(true); // a window
    At(700, {4096, 4096, 0}, 0.01f);
    EXPECT_TRUE(weather.IsPrecipitationVisible());
    At(1200, {4096, 4096, 0}, 0.5f);
    EXPECT_FLOAT_EQ(sounds.GetMasterVolume(), 0.35f);

    // The way back to full volume takes 1000 ms from the Update at 1700. At 2200 it is half done:
    // 0.35 + 0.5 x (1 - 0.35) = 0.675. Had the setter started it at 1200, it would be finished by
    // then.
    weather.SetPlayerIndoors(false);
    At(1700, {4096, 4096, 0}, 0.01f);
    At(2200, {4096, 4096, 0}, 0.01f);
    EXPECT_NEAR(sounds.GetMasterVolume(), 0.675f, 0.001f); // half of its 1000 ms
    At(2700, {4096, 4096, 0}, 0.01f);
    EXPECT_FLOAT_EQ(sounds.GetMasterVolume(), 1.0f);
}

// The message empties the storm lists at once, but the intensity and what hangs on it change only
// at the next evaluation, and the sounds fade out after that.
TEST_F(WeatherManagerFixture, AMessageWithoutStormsClearsEveryZoneAndFadesOverTenSeconds)
{
    Send({Storm(4096, 4096, 255, 255)});
    At(0, {4096, 4096, 0});
    ASSERT_FALSE(weather.GetSounds()->GetVoices().empty());
    ASSERT_EQ(weather.GetZoneStorms(2).size(), 1u);

    Send({});
    for (int32_t zone = 1; zone <= 16; ++zone)
        EXPECT_TRUE(weather.GetZoneStorms(zone).empty());
    // The zone is the same as before, so the message alone brings no evaluation and the 2.5 s of
    // frame time must run out. The clock stays at 0, which puts the end of the ten-second fade at
    // exactly 10000.
    At(0, {4096, 4096, 0}, 2.5f);
    EXPECT_FALSE(weather.IsLightningEnabled());
    EXPECT_FALSE(weather.IsRainActive());
    EXPECT_EQ(weather.GetPrecipitationShade(), 200);
    EXPECT_EQ(weather.GetClouds()->GetDome()->GetStormCount(), 0);
    At(5000, {4096, 4096, 0});
    EXPECT_FALSE(weather.GetSounds()->GetVoices().empty()); // still fading
    At(10000, {4096, 4096, 0});
    EXPECT_TRUE(weather.GetSounds()->GetVoices().empty());
}

TEST_F(WeatherManagerFixture, EveryZoneButTheOrbitalStationsGetsEveryStorm)
{
    Send({Storm(8192 + 2048, 6144, 200, 40)});
    const std::vector<ZoneStorm>& second = weather.GetZoneStorms(2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FLOAT_EQ(second[0].u, 0.25f);
    EXPECT_FLOAT_EQ(second[0].v, 0.75f);
    EXPECT_EQ(second[0].intensity, 200);
    EXPECT_EQ(second[0].radius, 40);
    EXPECT_FLOAT_EQ(weather.GetZoneStorms(1)[0].u, 1.25f);
    for (int32_t station : {14, 15, 16})
        EXPECT_TRUE(weather.GetZoneStorms(station).empty()) << station;
    EXPECT_EQ(weather.GetZoneStorms(13).size(), 1u);
}

// The expected numbers lie on straight lines over the intensity I: interval 20000 - 10000 x I,
// strike chance 2500 - 1500 x I, close chance 1000 - 650 x I. With I = 0.2504 that gives 17496,
// 2124 and 837. A strong storm thus checks more often, but a single check is less likely to
// strike.
TEST_F(WeatherManagerFixture, LightningTimingAndChancesFollowTheIntensity)
{
    struct Case {
        uint8_t intensity;
        float eyeOffset;
        int32_t interval, strike, close;
    };
    // I = 1 at the centre; just over 0.25 at 2416 units (S' = 0.0448).
    for (const Case& c : {Case{255, 0.0f, 10000, 1000, 350}, Case{255, 2416.0f, 17496, 2124, 837}}) {
        SCOPED_TRACE(c.interval);
        host.plays.clear();
        platform::SRand(11);
        WeatherManager fresh(&world, &host, &timer);
        fresh.Initialize();
        WeatherMessage message;
        message.AddStorm(Storm(4096, 4096, c.intensity, 255));
        fresh.OnWeatherMessage(message);
        timer.SetMilliseconds(0);
        fresh.Update({4096 + c.eyeOffset, 4096, 0}, 0.0f);
        ASSERT_TRUE(fresh.IsLightningEnabled()) << fresh.GetIntensity();
        EXPECT_NEAR(fresh.GetLightningInterval(), c.interval, 10);
        EXPECT_NEAR(fresh.GetStrikeChance(), c.strike, 2);
        EXPECT_NEAR(fresh.GetCloseChance(), c.close, 1);

        // Step the clock to each check: it comes within one interval, and strikes and close strikes come at
        // their chances.
        const int checks = 4000;
        // Drops what the first Update played, so that the counts below cover the loop's checks
        // alone.
        host.plays.clear();
        // Eye and frame time do not change, so the intensity is never evaluated again and the
        // chances stay fixed for the whole sample. Setting the clock to the next check makes each
        // Update perform one.
        for (int i = 0; i < checks; ++i) {
            const uint32_t now = fresh.GetNextLightningCheck();
            timer.SetMilliseconds(now);
            fresh.Update({4096 + c.eyeOffset, 4096, 0}, 0.0f);
            ASSERT_LT(fresh.GetNextLightningCheck() - now, uint32_t(fresh.GetLightningInterval()));
        }
        const int distant = host.Count("lightning_distance"), close = host.Count("lightning_close");
        const double strikes = double(distant + close) / checks;
        // The second ratio is taken over the strikes, because close or distant is decided only
        // once a check has struck. At I = 1 about 0.122 x 4000 = 489 strikes remain, a much
        // smaller sample, hence the wider tolerance.
        EXPECT_NEAR(strikes, ChanceAtMost(10000, fresh.GetStrikeChance()), 0.02);
        EXPECT_NEAR(double(close) / (distant + close), ChanceAtMost(5000, fresh.GetCloseChance()), 0.04);
    }
}

// Outdoors the loop runs to the first close strike and counts the updates after which bolt A is
// running. One in total means the distant strikes before it showed no bolt. The limit of 3000
// checks ends the loop if no close strike comes.
TEST_F(WeatherManagerFixture, ACloseStrikeShowsABoltOutdoorsAndOnlyThunderIndoors)
{
    Send({Storm(4096, 4096, 255, 255)});
    At(0, {4096, 4096, 0});
    ASSERT_TRUE(weather.IsLightningEnabled());
    int boltsOutdoors = 0;
    for (int i = 0; i < 3000 && host.Count("lightning_close") == 0; ++i) {
        At(weather.GetNextLightningCheck(), {4096, 4096, 0});
        boltsOutdoors += weather.GetLightning()->GetBoltA()->IsRunning();
    }
    ASSERT_EQ(host.Count("lightning_close"), 1);
    EXPECT_EQ(boltsOutdoors, 1);
    // The position is an offset from the eye, not a place in the world: its length is 1 to 3
    // although the eye stands at 4096, and z above 0 keeps it over the horizon. The 1e-5 allows
    // for rounding in the length.
    const Vector3d bolt = weather.GetLightning()->GetBoltA()->GetPosition();
    const float length = bolt.Length();
    EXPECT_GE(length, 1.0f - 1e-5f);
    EXPECT_LE(length, 3.0f);
    EXPECT_GT(bolt.z, 0.0f);

    weather.SetPlayerIndoors(true);
    // Lets the outdoor bolt run out first; otherwise it could still be running at the first indoor
    // check and fail the assertion there.
    weather.GetLightning()->Update(5.0f);
    host.plays.clear();
    for (int i = 0; i < 3000 && host.Count("lightning_close") == 0; ++i) {
        At(weather.GetNextLightningCheck(), {4096, 4096, 0});
        ASSERT_FALSE(weather.GetLightning()->GetBoltA()->IsRunning());
    }
    EXPECT_EQ(host.Count("lightning_close"), 1);
}

// State 0 is above the liquid, 1 the shallow transition, 2 deep. At 1.5 under the surface the
// values are three quarters of the way to the deep ones: 500 - 0.75 x 400 = 200, 50 - 0.75 x 50 =
// 12.5, 0.5 - 0.75 x 0.4 = 0.2. At the level itself the state is already 1 but nothing has moved
// yet.
TEST_F(WeatherManagerFixture, LiquidFogUnderWaterAtTheSurfaceDeepAndInLava)
{
    struct Case {
        const char* name;
        float eyeZ;
        bool hit;
        float hitZ;
        int32_t surface;
        int32_t state;
        float fogEnd, fogStart, density;
        uint32_t sky, fog;
    };
    // Level 10, fog 500 from 50 at density 0.5, incoming colour white, no precipitation (shade 200): the fog
    // alpha is 56 but where the surface's transition thickens it.
    const Case cases[] = {
        {"above", 20, false, 0, -1, 0, 500, 50, 0.5f, 0x00FEFEFE, 0x38FEFEFE},
        {"1.5 under water", 8.5f, false, 0, -1, 1, 200, 12.5f, 0.2f, 0x00454B4F, 0xCD454B4F},
        {"at the level", 10, false, 0, -1, 1, 500, 50, 0.5f, 0x00FEFEFE, 0x38FEFEFE},
        {"deep", 7, false, 0, -1, 2, 100, 0, 0.1f, 0x00070F14, 0x38070F14},
        {"deep lava", 20, true, 25, 42, 2, 10, 0, 0.1f, 0x00FE4F00, 0x38FE4F00},
        {"water above the sea", 20, true, 21.5f, 7, 1, 200, 12.5f, 0.2f, 0x00454B4F, 0xCD454B4F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A ray hit takes the place of the level passed in. The last row has its eye 10 units
        // above the sea but 1.5 below the hit at 21.5, and expects the same numbers as the row 1.5
        // under the sea.
        world.liquidHit = c.hit;
        world.liquidHeight = c.hitZ;
        world.liquidSurface = c.surface;
        // UpdateLiquidFog reads these and writes its results back into them, so each row needs
        // fresh values or it would start from the previous row's fog.
        float end = 500, start = 50, density = 0.5f;
        uint32_t colour = 0xFFFFFFFF;
        weather.UpdateLiquidFog({0, 0, c.eyeZ}, end, start, density, colour, 10.0f);
        EXPECT_EQ(weather.GetLiquidState(), c.state);
        EXPECT_FLOAT_EQ(end, c.fogEnd);
        EXPECT_FLOAT_EQ(start, c.fogStart);
        EXPECT_FLOAT_EQ(density, c.density);
        EXPECT_EQ(colour, c.sky) << std::hex << colour;
        EXPECT_EQ(weather.GetSkyColour(), c.sky);
        EXPECT_EQ(weather.GetFogColour(), c.fog) << std::hex << weather.GetFogColour();
    }
    world.liquidHit = false;
    // Above the liquid the fog end would stay at 500; the host's limit cuts it to 300.
    host.maxYon = 300.0f;
    float end = 500, start = 50, density = 0.5f;
    uint32_t colour = 0xFFFFFFFF;
    weather.UpdateLiquidFog({0, 0, 20}, end, start, density, colour, 10.0f);
    EXPECT_EQ(end, 300.0f);
}

// The velocity is divided by the zone's size: 81.92 / 8192 = 0.01, and -40.96 / 8192 = -0.005,
// with the sign turned for the second axis. Zone 0 has a rectangle of size zero, so the drift must
// stay 0 instead of becoming infinite and spoiling the scroll from then on.
TEST_F(WeatherManagerFixture, CloudDriftComesFromTheZoneAndZoneZeroLeavesTheScrollFinite)
{
    WeatherCloud cloud;
    cloud.velocityX = 81.92f;
    cloud.velocityY = 40.96f;
    host.currentZone = 0;
    Send({Storm(4096, 4096, 255, 255)}, {cloud});
    EXPECT_EQ(weather.GetDrift()[0], 0.0f);
    EXPECT_EQ(weather.GetDrift()[1], 0.0f);
    At(0, {4096, 4096, 0}, 0.5f);
    CloudDome& dome = *weather.GetClouds()->GetDome();
    EXPECT_TRUE(std::isfinite(dome.GetScrollU()));
    EXPECT_TRUE(std::isfinite(dome.GetScrollV()));

    host.currentZone = 1;
    Send({Storm(4096, 4096, 255, 255)}, {cloud});
    // The zone is taken over while the message is handled; no Update has run since the host
    // changed it.
    EXPECT_EQ(weather.GetZone(), 1);
    EXPECT_FLOAT_EQ(weather.GetDrift()[0], 0.01f);
    EXPECT_FLOAT_EQ(weather.GetDrift()[1], -0.005f);
    At(0, {4096, 4096, 0}, 0.5f); // a zone change evaluates at once: the drift jumps
    EXPECT_FLOAT_EQ(weather.GetClouds()->GetDrift()[0], 0.01f);
    EXPECT_TRUE(std::isfinite(dome.GetScrollU()));
}

TEST_F(WeatherManagerFixture, TheSkyPassDrawsCloudsToAFarPlaneAndRestoresIt)
{
    Send({Storm(4096, 4096, 255, 255)});
    At(0, {4096, 4096, 0});
    weather.DrawSky({4096, 4096, 0}, 0.1f); // no dome yet: nothing
    EXPECT_TRUE(device.Draws().empty());

    // No texture of this name is filed in the fixture, and the pass is still expected to draw.
    weather.CreateSkyDome(InternedName("no_such_sky"));
    weather.DrawSky({4096, 4096, 0}, 0.1f);
    // Exactly two entries: the clouds are drawn with the far plane at 15000 and the old 3000 is
    // put back. The earlier call without a sky dome therefore left the projection alone.
    EXPECT_EQ(world.farPlanes, (std::vector<float>{15000.0f, 3000.0f}));
    EXPECT_EQ(device.Draws().size(), 3u); // the dome twice and the haze

    // The sky pass needs the cloud option. The block after this restores both options, so that
    // there the weather switch alone keeps the pass from drawing.
    host.options = WeatherManager::kParticleEffects;
    device.ClearDraws();
    weather.DrawSky({4096, 4096, 0}, 0.1f);
    EXPECT_TRUE(device.Draws().empty());

    host.options = 3;
    weather.SetWeatherEnabled(false);
    weather.DrawSky({4096, 4096, 0}, 0.1f);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(WeatherManagerFixture, ThePrecipitationPassDrawsAroundTheEye)
{
    Send({Storm(4096, 4096, 255, 255)});
    At(0, {4096, 4096, 0});
    At(0, {4096, 4096, 0}, 5.0f); // the ramp reaches its intensity
    weather.DrawPrecipitation({4096, 4096, 0}, 0.1f);
    platform::Matrix4 worldMatrix;
    device.GetTransform(platform::TransformId::World, worldMatrix);
    // Row 3 of the matrix holds the translation. Minus the eye's x means the particles are placed
    // in world coordinates and shifted so that the eye is the origin.
    EXPECT_EQ(worldMatrix.m[3][0], -4096.0f);
    EXPECT_FALSE(device.Draws().empty());

    host.options = WeatherManager::kCloudEffects; // rain is a particle effect
    device.ClearDraws();
    weather.DrawPrecipitation({4096, 4096, 0}, 0.1f);
    EXPECT_TRUE(device.Draws().empty());
}

// Default-pool resources must be gone before a device can be reset and have to be created again
// afterwards. Either half may be called twice: the second InvalidateDevice finds nothing to
// release, the second RestoreDevice nothing to create.
TEST_F(WeatherManagerFixture, EachResetHalfActsOnceSoNothingIsRebuiltTwiceOrLeaked)
{
    const size_t live = device.LiveResourceCount(platform::Pool::Default);
    ASSERT_GT(live, 0u);
    EXPECT_EQ(weather.InvalidateDevice(), 0);
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), 0u);
    EXPECT_EQ(weather.InvalidateDevice(), 0);
    EXPECT_EQ(weather.RestoreDevice(), 0);
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), live);
    // Empties the call log, which holds the creations of the first restore, so that a single
    // Create from the second one would show.
    device.ClearCalls();
    EXPECT_EQ(weather.RestoreDevice(), 0);
    EXPECT_TRUE(device.CallsStartingWith("Create").empty());
    EXPECT_EQ(device.LiveResourceCount(platform::Pool::Default), live);
}

} // namespace
