// Tests of the engine's start-up order, resource stage, device and frame members and shutdown, on a whole
// engine with a recording host and device.
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/AudioServices.h"
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/mesh/UberMesh.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/spatial/FastPhysics.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/SpherePackSystem.h"

#include "RenderFakes.h"
#include "platform/gfx/RecordingDevice.h"
#include "testkit/TempDir.h"
#include "testkit/TestEngine.h"
#include "utils/ChunkReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace renderfakes;
using ::testing::ElementsAre;

// Counts matches from left to right and resumes one character after each hit, so overlapping
// matches count too: "aa" is found twice in "aaa". No match gives 0.
size_t CountOf(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// The kinds of the start-up singletons, in start-up order.
const std::vector<MyMemKind> kStartUpKinds = {
    MyMemKind::Log,
    MyMemKind::Mythunk,
    MyMemKind::Meshrender,
    MyMemKind::Screenpipeline,
    MyMemKind::Spritepipeline,
    MyMemKind::Vertexbuffermanager,
    MyMemKind::Commandparser,
    MyMemKind::Timedeventfactory,
    MyMemKind::Rendercore,
    MyMemKind::Materialfactory,
    MyMemKind::Effectfactory,
    MyMemKind::Dynamiclightfactory,
    MyMemKind::Lightfactory,
    MyMemKind::Attachmentrulefactory,
    MyMemKind::Universe,
    MyMemKind::Bonetemplatefactory,
    MyMemKind::Raytracefactory,
    MyMemKind::Gammacontrol,
    MyMemKind::Shadowfactory,
    MyMemKind::Decalfactory,
    MyMemKind::Meshsequencefactory,
    MyMemKind::Wavepackagefactory,
    MyMemKind::AnimationFactory,
    MyMemKind::Ubermesh,
    MyMemKind::Performancemonitor,
};

// The singleton kinds of an allocation log, in order; the blocks the singletons allocate for themselves
// (pools, records) are left out.
std::vector<MyMemKind> SingletonKinds(const std::vector<MyMemKind>& log)
{
    // The set is used for look-up alone; the result keeps the log's order and any repeats. A
    // singleton built twice or out of turn therefore makes the comparison with the expected list
    // fail.
    const std::set<MyMemKind> singletons(kStartUpKinds.begin(), kStartUpKinds.end());
    std::vector<MyMemKind> kinds;
    std::copy_if(log.begin(), log.end(), std::back_inserter(kinds),
                 [&](MyMemKind kind) { return singletons.count(kind) != 0; });
    return kinds;
}

// Runs the whole start-up twice, once with an uber mesh name and once with null. Each engine is
// destroyed at the end of its pass, so the second pass also shows that start-up works again after
// a shutdown.
TEST(Engine3dStartUpTest, BuildsEverySingletonInOrderAndTheUberMeshOnlyWhenNamed)
{
    // The cast gives both list elements the type const char*; a bare nullptr has its own type, and
    // the loop's list type could not be deduced.
    for (const char* uberName : {"uber", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(uberName ? uberName : "no uber mesh");
        std::vector<MyMemKind> log;
        // The log is attached before the engine exists, because the singletons are allocated while
        // it is being constructed. It is detached straight after, so that later allocations stay
        // out of it and no pointer to this local vector remains.
        MyMem::SetAllocationLog(&log);
        testkit::TestEngine engine(uberName);
        MyMem::SetAllocationLog(nullptr);

        // Without a name the Ubermesh entry alone drops out; the other kinds must keep their
        // relative order.
        std::vector<MyMemKind> expected = kStartUpKinds;
        if (!uberName)
            expected.erase(std::find(expected.begin(), expected.end(), MyMemKind::Ubermesh));
        EXPECT_EQ(SingletonKinds(log), expected);

        EXPECT_EQ(Engine3d::Get(), engine.engine.get());
        EXPECT_EQ(GetEngineHost(), &engine.host);
        if (uberName) {
            ASSERT_NE(UberMesh::GetGlobal(), nullptr);
            // The name went in as "uber" and must compare equal to "UBER".
            EXPECT_EQ(UberMesh::GetGlobal()->name, InternedName("UBER"));
        } else {
            EXPECT_EQ(UberMesh::GetGlobal(), nullptr);
        }
        // The values handed on: the ray queues, the physics grid, the angle tables.
        ASSERT_NE(RaytraceFactory::Get(), nullptr);
        EXPECT_THAT(RaytraceFactory::Get()->GetConfiguration(), ElementsAre(64, 256, 256, 32, 32, 8));
        ASSERT_NE(FastPhysics::GetGlobal(), nullptr);
        EXPECT_EQ(FastPhysics::GetGlobal()->GetGridDimension(), 32);
        // A sine of 1 at index 4096 puts a quarter turn there, so a full turn spans 16384 steps.
        // One step is then 2 * pi / 16384 = 0.000383495 radians, which the next line checks.
        EXPECT_FLOAT_EQ(EngineSinTable::sine[4096], 1.0f);
        EXPECT_FLOAT_EQ(EngineSinTable::radians[1], 0.00038349521f);
        // The keyword families registered with the parser made before them: the monitor's keywords work.
        EXPECT_TRUE(EngineCommandParser::Get()->ExecuteLines("pf_threshold 20"));
        EXPECT_EQ(PerformanceMonitor::Get()->GetLogThreshold(), 20.0f);
    }
    // The last engine went out of scope with the loop body, so the global pointers must be null
    // again by now.
    EXPECT_EQ(Engine3d::Get(), nullptr);
    EXPECT_EQ(MyMem::Get(), nullptr);
    EXPECT_EQ(FastPhysics::GetGlobal(), nullptr);
}

// Covers both ways the global world can differ from the usual one: creation that fails, and a
// world that was installed before the engine starts.
TEST(Engine3dStartUpTest, PhysicsWorldSetUpThatFailsLeavesNoWorldAndAnExistingWorldIsKept)
{
    // One step above the largest accepted power must be refused with null.
    EXPECT_EQ(FastPhysics::Create(false, FastPhysics::kMaxGridPower + 1), nullptr);
    EXPECT_EQ(FastPhysics::Create(true, 5), nullptr) << "no collision zone can be had for a world zone";
    EXPECT_EQ(FastPhysics::GetGlobal(), nullptr);

    FastPhysics* existing = FastPhysics::Create(false, 3);
    ASSERT_NE(existing, nullptr);
    FastPhysics::SetGlobal(existing);
    {
        // The inner scope destroys the engine before the checks below it, which is what shows that
        // shutdown leaves a world made elsewhere alone.
        testkit::TestEngine engine;
        EXPECT_EQ(FastPhysics::GetGlobal(), existing);
    }
    EXPECT_EQ(FastPhysics::GetGlobal(), existing) << "the engine releases only the world it made";
    // The test made this world and so has to release it. Releasing it must also clear the global
    // pointer, since nothing here calls SetGlobal with null.
    existing->Release();
    EXPECT_EQ(FastPhysics::GetGlobal(), nullptr);
}

// A keyword family outside the lists' own factories: a restricted replay must never reach it.
class ProbeHandler final : public EngineCommandHandler {
public:
    ProbeHandler() { AddToken("probe", 1); }
    bool Execute(int, int, const char* const*) override
    {
        // Counting the calls lets the test tell a line that was kept from this handler from one
        // that reached it.
        ++calls;
        return true;
    }
    int calls = 0;
};

// The application and the read hook write to one journal, so a single comparison proves both the
// order of the lists and that OnStartup comes after the last of them.
TEST(Engine3dStartUpTest, InitResourcesReplaysTheThreeListsEachRestrictedThenStartsTheApplication)
{
    testkit::TestEngine engine;
    Journal journal;
    FakeRenderApp application(journal);
    engine->SetRenderApp(&application);

    ProbeHandler probe;
    // Every file holds a line for the probe, so a replay that was not restricted would raise its
    // count. "materials" is present as well, but the hook has no expected handler for it, so
    // reading it during InitResources would fail the test.
    for (const char* list : {"addendum.lst", "shadows.lst", "decals.lst", "materials"})
        engine.host.files[list] = "probe\n";
    EngineCommandParser* parser = EngineCommandParser::Get();
    // The hook runs at the moment a file is read, when the first slot must already hold that
    // list's factory and the second must be empty. Checking after InitResources would be too late,
    // as the slots have been put back by then.
    engine.host.onRead = [&](const std::string& name) {
        const EngineCommandHandler* expected = nullptr;
        if (name == "addendum.lst")
            expected = AddendumFactory::Get();
        else if (name == "shadows.lst")
            expected = ShadowFactory::Get();
        else if (name == "decals.lst")
            expected = DecalFactory::Get();
        journal.push_back("read " + name);
        EXPECT_NE(expected, nullptr) << name;
        EXPECT_EQ(parser->GetSecureHandler1(), expected) << name;
        EXPECT_EQ(parser->GetSecureHandler2(), nullptr) << name;
    };
    // The slots are put back as they were, not merely cleared.
    parser->SetSecureHandlers(&probe, nullptr);

    // InitResources also returns false when there is no application, so the result alone proves
    // little; the "OnStartup 0" entry shows that the callback was really called.
    application.startupResult = false;
    EXPECT_FALSE(engine->InitResources()) << "the start-up callback's result";
    EXPECT_THAT(journal,
                ElementsAre("read addendum.lst", "read shadows.lst", "read decals.lst", "OnStartup 0"));
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(parser->GetSecureHandler1(), &probe);
    EXPECT_EQ(parser->GetSecureHandler2(), nullptr);
    // Empties the slots so that the replay below is unrestricted; with the probe still in one, its
    // call would not show that.
    parser->SetSecureHandlers(nullptr, nullptr);
    // The hook expects a factory in the first slot and would report a failure on the unrestricted
    // read that follows.
    engine.host.onRead = nullptr;

    // Outside a restricted replay the same line reaches its handler.
    EXPECT_TRUE(parser->ExecuteFile("decals.lst"));
    EXPECT_EQ(probe.calls, 1);
}

TEST(Engine3dStartUpTest, WithoutAnApplicationInitResourcesAndEndFrameReturnFalseAndShutdownDoesNothing)
{
    testkit::TestEngine engine;
    EXPECT_FALSE(engine->InitResources());
    // The counter is static and may already have advanced, so the test compares against a starting
    // value. One EndFrame without an application and two with one make frame + 3.
    const int32_t frame = RenderCounters::frame;
    EXPECT_FALSE(engine->EndFrame());
    EXPECT_EQ(RenderCounters::frame, frame + 1) << "the frame is counted all the same";
    engine->NotifyAppShutdown();

    Journal journal;
    FakeRenderApp application(journal);
    engine->SetRenderApp(&application);
    // EndFrame must pass on the callback's result, so both values are tried; the frame is counted
    // in either case.
    application.frameResult = false;
    EXPECT_FALSE(engine->EndFrame());
    application.frameResult = true;
    EXPECT_TRUE(engine->EndFrame());
    engine->NotifyAppShutdown();
    EXPECT_THAT(journal, ElementsAre("OnFrame", "OnFrame", "OnShutdown"));
    EXPECT_EQ(RenderCounters::frame, frame + 3);
}

TEST(Engine3dStartUpTest, TheSpherePackSystemIsMadeOnceAndDestroyedAtShutdown)
{
    testkit::TestEngine engine;
    EXPECT_EQ(SpherePackSystem::Get(), nullptr) << "the program's start-up makes it, not the engine's";
    engine->CreateSpherePackSystem();
    SpherePackSystem* system = SpherePackSystem::Get();
    ASSERT_NE(system, nullptr);
    engine->CreateSpherePackSystem();
    EXPECT_EQ(SpherePackSystem::Get(), system) << "a second call keeps the one there is";
    engine->DestroySpherePackSystem();
    EXPECT_EQ(SpherePackSystem::Get(), nullptr);
    // A second destroy finds no system and must do nothing.
    engine->DestroySpherePackSystem();
    // Made again and left in place on purpose, so that the engine's own shutdown has one to
    // release.
    engine->CreateSpherePackSystem();
    EXPECT_NE(SpherePackSystem::Get(), nullptr) << "released with the engine's singletons";
}

TEST(Engine3dFrameTest, FrameTimesAddUpToTheEngineClock)
{
    testkit::TestEngine engine;
    // Three steps of 0.016 s add up to 0.048 s, or 48 ms. The sum is compared with a tolerance
    // because adding floats rounds.
    for (int i = 0; i < 3; ++i)
        engine->SetFrameTime(0.016f);
    EXPECT_FLOAT_EQ(engine->GetFrameTime(), 0.016f) << "the last value, not the sum";
    EXPECT_NEAR(RenderCore::Get()->GetEngineTime(), 0.048f, 1e-6f);
    EXPECT_EQ(RenderCore::Get()->GetEngineTimeMs(), 48);

    engine->SetFrameRate(59.5f);
    EXPECT_EQ(engine->GetFrameRate(), 59.5f);
}

// EndFrame runs three times without an application, and its false result is ignored. The frame
// number must reach 3 while each configuration line appears in the log once.
TEST(Engine3dFrameTest, OnlyTheFirstEndFrameConfiguresThePerformanceLog)
{
    testkit::TestEngine engine;
    for (int i = 0; i < 3; ++i)
        engine->EndFrame();
    EXPECT_EQ(PerformanceMonitor::Get()->GetFrameNumber(), 3);
    EXPECT_EQ(PerformanceMonitor::Get()->GetLogThreshold(), 15.0f);

    // Resets just the inner engine; the surrounding test object keeps its directory, so the closed
    // log can still be read.
    engine.engine.reset(); // releases the monitor, which closes its log
    EXPECT_EQ(PerformanceMonitor::Get(), nullptr);
    const std::string log = testkit::ReadWholeFile(engine.directory.File("vl_performance_data.txt"));
    EXPECT_EQ(CountOf(log, "PerformanceMonitor::SetLogThreshold(15)\n"), 1u) << log;
    EXPECT_EQ(CountOf(log, "PerformanceMonitor::SetLogDelay(1000)\n"), 1u) << log;
}

class FakeMeshSequenceFactory final : public MeshSequenceFactory {
public:
    // Install returns the factory that was current, and the destructor puts it back. An instance
    // must therefore be created after the engine and destroyed before it, or it would save or
    // restore the wrong pointer.
    explicit FakeMeshSequenceFactory(Journal& journal) : m_journal(journal) { m_previous = Install(this); }
    ~FakeMeshSequenceFactory() override { Install(m_previous); }
    void FlushReleased() override { m_journal.push_back("FlushReleased"); }

private:
    Journal& m_journal;
    MeshSequenceFactory* m_previous;
};

class FakeTextureFactory final : public TextureFactory {
public:
    // Same swap and restore as in the mesh sequence fake, with the same demand on the order of
    // creation and destruction.
    explicit FakeTextureFactory(Journal& journal) : m_journal(journal) { m_previous = Install(this); }
    ~FakeTextureFactory() override { Install(m_previous); }
    void Update() override { m_journal.push_back("TextureUpdate"); }

private:
    Journal& m_journal;
    TextureFactory* m_previous;
};

class FakeAudioServices final : public AudioServices {
public:
    void* PlaySound2D(const char*, int) override { return nullptr; }
    uint32_t PlaySound3D(const char*, int, const Vector3d&, const Vector3d&, float, int, int) override
    {
        return 0;
    }
};

TEST(Engine3dFrameTest, DeviceSceneAndResetMembersReachTheRendererAndTheSceneEndSteps)
{
    // Locals are destroyed in reverse order: the devices and the engine are declared first and so
    // outlive the fakes, which put the engine's factories back while it still exists.
    platform::RecordingDevice device;
    platform::RecordingDevice resetDevice;
    testkit::TestEngine engine;
    Journal journal;
    FakeMeshRender queue(journal);
    FakeShadowFactory shadows(journal);
    FakeMeshSequenceFactory sequences(journal);
    FakeTextureFactory textures(journal);

    int window = 0;
    engine->SetWindowHandle(&window);
    engine->SetScreenWidth(800.0f);
    engine->SetScreenHeight(600.0f);
    EXPECT_EQ(engine->GetWindowHandle(), &window);
    EXPECT_EQ(engine->GetScreenWidth(), 800.0f);
    EXPECT_EQ(engine->GetScreenHeight(), 600.0f);
    FakeAudioServices audio;
    engine->SetAudioServices(&audio);
    EXPECT_EQ(AudioServices::Get(), &audio);

    engine->SetDevice(&device);
    EXPECT_EQ(engine->GetDevice(), &device);
    // Drops whatever SetDevice recorded, so that the one Clear expected below comes from
    // BeginScene.
    device.ClearCalls();
    EXPECT_TRUE(engine->BeginScene());
    EXPECT_TRUE(device.InScene());
    EXPECT_THAT(device.CallsStartingWith("Clear"), ElementsAre("Clear(3, 0xff6574d5, 1, 0)"));

    // A reset in the middle of a scene: the scene ends on the old device and reopens on the new one.
    EXPECT_EQ(engine->ReleaseDeviceResources(), 0);
    EXPECT_FALSE(device.InScene());
    EXPECT_EQ(engine->RestoreDevice(&resetDevice), 0);
    EXPECT_EQ(engine->GetDevice(), &resetDevice);
    EXPECT_TRUE(resetDevice.InScene());

    EXPECT_TRUE(engine->EndScene());
    EXPECT_FALSE(resetDevice.InScene());
    // The scene was begun once, interrupted by a reset and ended once, and each step appears a
    // single time in this order. Ending the scene for the reset must not add a second round.
    EXPECT_THAT(journal, ElementsAre("Flush", "FlushSorted", "Shadows", "FlushReleased", "TextureUpdate"));
    engine->SetDevice(nullptr);
}

} // namespace

TEST(Engine3dStartUpTest, ChunkFilesAreReadThroughTheHostWhileTheEngineRuns)
{
    {
        testkit::TestEngine engine;
        engine.host.files["list.adb"] = "chunk bytes";
        ChunkReader found(InternedName("list.adb"), false);
        // "chunk bytes" is 11 characters long, so the size shows that the reader got the host's
        // text; a name the host lacks gives size 0.
        EXPECT_EQ(found.Size(), 11u);
        ChunkReader missing(InternedName("other.adb"), false);
        EXPECT_EQ(missing.Size(), 0u);
    }
    // Without an engine the readers have no source again.
    EXPECT_EQ(ChunkReader::SetFileSource(nullptr), nullptr);

    // A source installed before the engine starts is left in place.
    struct OneFile : ChunkFileSource {
        // Answers every name with one zero byte, so a size of 1 identifies this source.
        std::unique_ptr<uint8_t[]> ReadFile(InternedName, uint32_t& length) override
        {
            length = 1;
            return std::make_unique<uint8_t[]>(1);
        }
    } own;
    ChunkReader::SetFileSource(&own);
    {
        testkit::TestEngine engine;
        ChunkReader reader(InternedName("anything"), false);
        EXPECT_EQ(reader.Size(), 1u);
    }
    // The call returns the source it replaces. Getting this one back shows that the engine's
    // shutdown did not remove it, and clearing it leaves no pointer to a local object behind.
    EXPECT_EQ(ChunkReader::SetFileSource(nullptr), &own);
}
