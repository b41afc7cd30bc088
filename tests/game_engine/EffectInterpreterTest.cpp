// Tests of the effect interpreter: small ef_ definitions compiled from the "effects" list, built and run
// update by update, with every layer's render item recorded as the layer renderer gets it; the lifecycle
// edges (lifespan, trail decay, start delay, off), events, emitters, ramps, the gravity well, fades, and the
// layers as the renderer gets them.
#include "game_engine/anim/Anim.h"
#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/anim/JoltCamera.h"
#include "game_engine/core/AudioServices.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectFrameContext.h"
#include "game_engine/effects/EffectRenderItem.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/effects/WavePackageFactory.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/EngineScreenPipeline.h"
#include "game_engine/render/EngineSpritePipeline.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/RenderCore.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Rand.h"
#include "utils/RangeValue.h"

#include "KeywordListFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A texture animation of a fixed number of frames.
struct FramesAnim : Anim {
    // The two instances differ only in their frame count, so a row that expects an index modulo 4
    // or modulo 3 depends on count alone.
    FramesAnim(const char* name, int32_t count) : Anim(InternedName(name)) { Setup(count, 1, 1, 30, false); }
};

// Materials by name: "flare" plain, "anim4" animated with four frames, "video3" a video of three frames.
class FakeMaterials final : public MaterialFactory {
public:
    // The body runs after four, three and owned are built, so the stages can be given the
    // addresses of the two animations. Since owned is declared last, the materials are destroyed
    // before the animations they point to.
    FakeMaterials()
    {
        Material& anim = Make("anim4");
        anim.flags |= Material::kAnimStage1;
        anim.stages[0].SetAnimation(&four);
        Material& video = Make("video3");
        video.flags |= Material::kVideoStage1;
        video.stages[0].SetAnimation(&three);
        Make("flare");
    }
    // A name that was not made in the constructor gives null. The map keeps ownership, and the
    // returned pointer holds until Make is called again for the same name.
    Material* GetMaterial(InternedName name) override
    {
        const auto found = owned.find(name.Text());
        return found == owned.end() ? nullptr : found->second.get();
    }
    // Making a name a second time replaces the material in its slot and destroys the first one, so
    // a pointer taken earlier for that name must not be used afterwards.
    Material& Make(const char* name)
    {
        auto& slot = owned[name];
        slot = std::make_unique<Material>();
        slot->name = InternedName(name);
        return *slot;
    }
    FramesAnim four{"frames", 4};
    FramesAnim three{"movie", 3};
    std::map<std::string, std::unique_ptr<Material>> owned;
};

// Knows one mesh, "crate", which is an empty system. The tests look at the matrix and the override
// that a mesh layer asks for, so the crate needs no geometry.
class FakeMeshes final : public MeshFactory {
public:
    // newlyLoaded is written before the lookup, so the caller gets a defined value for an unknown
    // name too, where the result is null.
    MeshSystem* GetMeshSystem(InternedName name, bool& newlyLoaded) override
    {
        newlyLoaded = false;
        return name == InternedName("crate") ? &crate : nullptr;
    }
    MeshSystem crate;
};

// The mesh queue, keeping the matrices and overrides it hands out.
class RecordingMeshQueue final : public MeshRender {
public:
    // Installing in the initialiser of m_previous is in order because that member is declared
    // last: the counters, the matrix and the override are already built when the object becomes
    // the current queue. The destructor puts the earlier queue back.
    RecordingMeshQueue() : m_previous(Install(this)) {}
    ~RecordingMeshQueue() override { Install(m_previous); }
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    void Queue(MeshSection*, const Matrix*, Material*, CustomMaterial*) override {}
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    // Every call hands out the same matrix, so a test reads the values written for the latest
    // mesh. The counter tells how many were asked for, and it runs on for the life of the fixture.
    Matrix* NextMatrix() override
    {
        ++matrices;
        return &matrix;
    }
    // Works like NextMatrix, with one shared override that keeps its contents between draws. A
    // test must check the counter before it reads the override, or it may see the values of an
    // earlier layer.
    CustomMaterial* NextCustomMaterial() override
    {
        ++overrides;
        return &override;
    }
    int matrices = 0;
    int overrides = 0;
    Matrix matrix{};
    CustomMaterial override;

private:
    MeshRender* m_previous;
};

// A jolt source of one track, "boom", that pushes along x for a second.
class ShakeAnimation final : public Animation {
public:
    ShakeAnimation() : Animation(InternedName("camerashake")) {}
    void EnsureLoaded() override {}
    float GetDuration() const override { return 1.0f; }
    int32_t GetTrackCount() const override { return 1; }
    InternedName GetTrackName(int32_t track) const override
    {
        return InternedName(track == 0 ? "boom" : "null");
    }
    // The track number and the time are ignored, so the push is constant over the whole second.
    // Only the position is written; the rest of the key stays as the caller passed it.
    void SampleTrack(int32_t, float, bool, BoneKey& key) override { key.position = {1, 0, 0}; }
};

// Serves the one animation name that the opcode test passes to SetJoltCameraSource; other names
// give null.
class ShakeAnimations final : public AnimationFactory {
public:
    Animation* GetAnimation(InternedName name) override
    {
        return name == InternedName("camerashake") ? &shake : nullptr;
    }
    ShakeAnimation shake;
};

// Plays nothing and returns null or 0 as the handle. The audio rows count the sounds queued in the
// effect factory, so they need a service to be present but no result from it.
class SilentAudio final : public AudioServices {
public:
    void* PlaySound2D(const char*, int) override { return nullptr; }
    uint32_t PlaySound3D(const char*, int, const Vector3d&, const Vector3d&, float, int, int) override
    {
        return 0;
    }
};

// Keeps a copy of each event in the order of arrival. The fixture has one receiver for all
// instances a test starts, so tests that loop over cases clear the list before each case.
class RecordingReceiver final : public ScriptEventReceiver {
public:
    void TriggerScriptEvent(const EffectScriptEvent& event) override { events.push_back(event); }
    std::vector<EffectScriptEvent> events;
};

// A layer as the layer renderer got it, with the values behind the item's pointers.
struct Drawn {
    int layer = 0;
    uint32_t flags = 0;
    Material* material = nullptr;
    MeshSystem* mesh = nullptr;
    int32_t frame = -1;
    uint32_t colour = 0;
    float sizeX = 0.0f, sizeY = 0.0f;
    // The -1 stands for an item whose size or width pointer was null, which keeps it apart from a
    // real value of 0.
    float size = -1.0f, width = -1.0f, angle = 0.0f;
    Vector3d pair, pair2, offset, orientation, scale, motion;
};

// A null pointer becomes the zero vector, so a zero result alone does not tell whether the value
// was given. The rows that care check the item's flag as well.
Vector3d VectorOf(const float* values)
{
    return values ? Vector3d{values[0], values[1], values[2]} : Vector3d{};
}

// Stands between the interpreter and the real layer renderer: it copies what the item holds, then
// lets the base class draw it, so a test can compare the arguments with the resulting vertices or
// matrices.
class RecordingEffects final : public EffectFactory {
public:
    void RenderLayer(Effect& instance, EffectRenderItem& item, const Matrix* bone,
                     EffectFrameContext& context, EffectLayerState& layer, float frameTime) override
    {
        Drawn d;
        // The index comes from pointer subtraction, so the layer state must be an element of this
        // instance's own layers array.
        d.layer = static_cast<int>(&layer - instance.layers);
        d.flags = item.flags;
        d.material = item.material;
        d.mesh = item.mesh;
        d.frame = item.frameIndex;
        d.colour = item.colour;
        d.sizeX = item.sizeX;
        d.sizeY = item.sizeY;
        // The item points at values that later updates change in place, such as a size moved by
        // ef_size_change. They are copied here so that the record keeps the value of this moment.
        if (item.size)
            d.size = *item.size;
        if (item.width)
            d.width = *item.width;
        if (item.angle)
            d.angle = *item.angle;
        d.pair = VectorOf(item.pointPair);
        d.pair2 = VectorOf(item.pointPair2);
        d.offset = VectorOf(item.layerOffset);
        d.orientation = VectorOf(item.orientation);
        d.scale = VectorOf(item.scale);
        d.motion = item.motionDirection;
        drawn.push_back(d);
        // The record is made before the base class decides whether to draw, so a layer that is
        // culled or dead can be in drawn and still leave no vertices in the batches.
        EffectFactory::RenderLayer(instance, item, bone, context, layer, frameTime);
    }
    std::vector<Drawn> drawn;
};

// Builds a small engine around a recording device, with the camera at the origin, and runs one
// definition named "t" at a time. Start compiles and creates the instance, Run updates it, and the
// tests then read drawn, the sprite and screen batches, the mesh queue or the event receiver.
class EffectInterpreterTest : public ::testing::Test {
public:
    EffectInterpreterTest()
    {
        EngineSinTable::Build();
        platform::SRand(1);
        // The lamp and the thud must be compiled before a test starts an effect that refers to
        // them, as the ef_light, ef_attached_light and ef_wave_package rows do.
        files.Compile("light3d", "lc_begin", "lc_begin lamp\nlc_end\n");
        files.Compile("waves", "wav_begin", "wav_begin thud\nwav_file thud1\nwav_end\n");
        core.SetDevice(&device);
        core.SetScreenWidth(640.0f);
        core.SetScreenHeight(480.0f);
        core.SetViewport(0, 0, 639, 479);
        core.SetProjection(1.0f, 0.75f, 1.0f, 1000.0f);
        // The camera stands at the origin and looks along positive z with y up. The default start
        // point of 0, 0, 10 is therefore straight ahead at a distance of 10, and a negative z is
        // behind the camera.
        core.SetCamera(0, 0, 0, 0, 0, 1, 0, 1, 0);
        previousSprites = SpritePipeline::Install(&sprites);
        previousScreen = ScreenPipeline::Install(&screen);
    }
    ~EffectInterpreterTest() override
    {
        // The opcode test sets an audio service that is a local of its own body. The pointer is
        // cleared here, before the members and with them the effect factory are destroyed.
        AudioServices::Set(nullptr);
        SpritePipeline::Install(previousSprites);
        ScreenPipeline::Install(previousScreen);
    }

    // The vertices queued for a material in the sprite batches (world quads) or the screen batches.
    std::vector<SpriteVertex> SpriteVertices(const char* material)
    {
        // A batch that does not exist or has no buffer yet counts as empty. Otherwise the vertices
        // are those queued since the last flush, copied out, with vertexEnd pointing one past the
        // last.
        const PipelineBatch* batch = sprites.FindBatch(Mat(material));
        if (!batch || !batch->vertexStart)
            return {};
        const auto* first = reinterpret_cast<const SpriteVertex*>(batch->vertexStart);
        return {first, reinterpret_cast<const SpriteVertex*>(batch->vertexEnd)};
    }
    std::vector<ScreenVertex> ScreenVertices(const char* material)
    {
        // The same reading for sprites that face the screen. Vertices add up over updates until
        // screen.Flush(), which is why tests that loop over cases flush at the end of each one.
        const PipelineBatch* batch = screen.FindBatch(Mat(material));
        if (!batch || !batch->vertexStart)
            return {};
        const auto* first = reinterpret_cast<const ScreenVertex*>(batch->vertexStart);
        return {first, reinterpret_cast<const ScreenVertex*>(batch->vertexEnd)};
    }
    Material* Mat(const char* name) { return materials.GetMaterial(InternedName(name)); }

    // Compiles "t" from the lines (and any further sections) and starts one instance of it at the point.
    Effect* Start(const std::string& lines, const std::string& more = "", const Vector3d& at = {0, 0, 10})
    {
        // The list is compiled before the new factory is made, and the text in more follows the
        // closing ef_end of "t", so it must hold complete sections of its own.
        files.Compile("effects", "ef_begin", "ef_begin t\n" + lines + "\nef_end\n" + more);
        // The old factory goes before the new one is built, so two never exist together. Every
        // Effect pointer from an earlier Start is dead from here on; a test must finish with one
        // instance before it starts the next.
        effects.reset();
        effects = std::make_unique<RecordingEffects>();
        Effector* definition = effects->FindEffector(InternedName("t"), EffectFactory::kAny, nullptr);
        EXPECT_NE(definition, nullptr) << lines;
        if (!definition)
            return nullptr;
        const int32_t zero[3] = {0, 0, 0};
        Effect* instance = effects->ExecuteEffector(definition, at, zero, nullptr, 0, nullptr, false);
        // The receiver is attached after the instance has been created, so what it hears comes
        // from the updates that follow.
        if (instance)
            instance->eventReceiver = &receiver;
        return instance;
    }
    // Runs updates of dt; the layers recorded are those of the last one. The last update's result.
    bool Run(Effect& instance, int updates, float dt)
    {
        // With no updates asked for, the result is true. The loop does not stop when an update
        // returns false, so a test that looks for the end of an instance runs its updates in small
        // groups.
        bool alive = true;
        for (int i = 0; i < updates; ++i) {
            // Cleared before each update and not once before the loop, so an update that reaches
            // no layer leaves the list empty.
            effects->drawn.clear();
            alive = instance.Update({0, 0, 0}, dt);
        }
        return alive;
    }

    testkit::CapturingLogSink log;
    // Members are built in the order of declaration and destroyed in reverse. The memory and the
    // log therefore outlive all that is declared below them, and effects, the last member, is
    // destroyed while the factories, the core and the queues still exist.
    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 16, 0, 0}};
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    platform::RecordingDevice device;
    RenderCore core;
    LightFactory lights;
    DynamicLightFactory dynamicLights;
    FakeMaterials materials;
    FakeMeshes meshes;
    RecordingMeshQueue meshQueue;
    WavePackageFactory waves;
    RecordingReceiver receiver;
    EngineSpritePipeline sprites;
    EngineScreenPipeline screen;
    SpritePipeline* previousSprites = nullptr;
    ScreenPipeline* previousScreen = nullptr;
    std::unique_ptr<RecordingEffects> effects;
};

// The engine's angles count 16384 units to a full turn, so 90 degrees are 4096 units.
constexpr float kUnitsPerDegree = 16384.0f / 360.0f;

// One line of the opcode table: the definition's lines without the closing ef_layer, the number
// and length of the updates, and the check, which gets the first layer drawn in the last update.
struct Row {
    const char* name;
    std::string lines;
    int updates;
    float dt;
    std::function<void(EffectInterpreterTest&, Effect&, const Drawn&)> check;
    // Sets the instance up before its updates, for what the instance's body would report.
    std::function<void(Effect&)> prepare = nullptr;
};

// Each row starts a fresh instance, runs it and checks the place where its opcode should leave a
// trace. Most values that change with time run for two updates or more, so that a change applied
// once can be told from one applied each update.
TEST_F(EffectInterpreterTest, EveryOpcodeActsOnTheRenderItemLayerStateOrInstance)
{
    ShakeAnimations animations;
    // The source must be in place before the camera jolt row runs, as that row reads the current
    // jolt back from it. The animation factory above stays alive for the whole test.
    ASSERT_TRUE(core.SetJoltCameraSource(InternedName("camerashake")));
    SilentAudio audio;
    AudioServices::Set(&audio);
    // The random results are predicted by drawing from the same seed that the loop sets before
    // each row. This holds as long as the opcode's draw is the first one after the seed, with none
    // made by Start.
    platform::SRand(7);
    const int frameDraw = platform::Rand() % 4;
    platform::SRand(7);
    // The generator is seeded again because this is also meant to be a first draw. It lies in 0 to
    // 31, so the flicker row expects a factor of 223 to 254 out of 256.
    const int flickerDraw = platform::Rand() % 32;

    using T = EffectInterpreterTest;
    const float turn = 90.0f * kUnitsPerDegree;
    const std::vector<Row> rows = {
        {"centered", "ef_centered", 1, 0.1f,
         [](T&, Effect&, const Drawn& d) { EXPECT_TRUE(d.flags & EffectRenderItem::kCentered); }},
        {"random frame", "ef_material anim4\nef_random_frame", 2, 0.1f,
         [&](T&, Effect& e, const Drawn& d) {
             // After two updates the frame is still that of the first draw: it is chosen once and
             // then kept in the layer state.
             EXPECT_EQ(d.frame, frameDraw);
             EXPECT_EQ(e.layers[0].frameIndex, frameDraw);
         }},
        {"explicit frame rate", "ef_lifespan 10\nef_material anim4\nef_explicit_framerate 8", 5, 0.125f,
         [](T&, Effect& e, const Drawn& d) {
             EXPECT_EQ(d.frame, 1) << "round(0.625 x 8) modulo 4";
             EXPECT_EQ(e.layers[0].frameCount, 4);
             EXPECT_FLOAT_EQ(e.layers[0].frameRate, 8.0f);
         }},
        {"explicit frame rate on a video", "ef_lifespan 10\nef_material video3\nef_explicit_framerate 4", 1,
         0.5f, [](T&, Effect&, const Drawn& d) { EXPECT_EQ(d.frame, 2); }},
        {"size", "ef_size 2.5", 1, 0.1f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kSize);
             EXPECT_FLOAT_EQ(d.size, 2.5f);
         }},
        {"initial height and its change", "ef_initial_height 1\nef_height_change -2", 2, 0.125f,
         [](T&, Effect& e, const Drawn& d) {
             // 1 - 2 x 0.125 x 2 updates = 0.5. The change of the second update already shows in
             // the layer drawn by it, because the change stands before ef_layer in the definition.
             EXPECT_FLOAT_EQ(d.size, 0.5f);
             EXPECT_FALSE(e.layers[0].flags & EffectLayerState::kDead);
         }},
        {"size shrinking below zero", "ef_size 1\nef_size_change -4", 2, 0.25f,
         [](T&, Effect& e, const Drawn&) { EXPECT_TRUE(e.layers[0].flags & EffectLayerState::kDead); }},
        {"angle and its change", "ef_angle 90\nef_angle_change 90", 2, 0.5f,
         [&](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kAngle);
             // 90 + 90 x 0.5 x 2 updates = 180 degrees, which is 8192 units.
             EXPECT_FLOAT_EQ(d.angle, turn * 2.0f);
         }},
        {"material", "ef_material anim4", 1, 0.1f,
         [&](T& t, Effect& e, const Drawn& d) {
             EXPECT_EQ(d.material, t.materials.GetMaterial(InternedName("anim4")));
             EXPECT_TRUE(d.flags & EffectRenderItem::kMaterial);
             // A material alone records how many frames it has but selects none, so the item keeps
             // -1.
             EXPECT_EQ(d.frame, -1);
             EXPECT_EQ(e.layers[0].frameCount, 4);
         }},
        {"audio", "ef_audio pop\nef_audio_distance 40", 3, 0.1f,
         [](T& t, Effect&, const Drawn&) {
             EXPECT_EQ(t.effects->GetQueuedSoundCount(), 1u) << "first run only";
         }},
        {"colour", "ef_color 80112233", 1, 0.1f,
         [](T&, Effect&, const Drawn& d) { EXPECT_EQ(d.colour, 0x80112233u); }},
        {"mesh", "ef_mesh crate", 1, 0.1f,
         [](T& t, Effect&, const Drawn& d) {
             EXPECT_EQ(d.mesh, &t.meshes.crate);
             EXPECT_TRUE(d.flags & EffectRenderItem::kMesh);
         }},
        {"force vector", "ef_force 2\nef_forcevector 0 3 0", 2, 0.25f,
         [](T&, Effect& e, const Drawn&) {
             // The vector 0 3 0 is reduced to unit length, and the force alone sets the speed: 2 x
             // 0.25 x 2 updates = 1 unit along y.
             EXPECT_FLOAT_EQ(e.forceDirection.y, 1.0f);
             EXPECT_FLOAT_EQ(e.localPosition.y, 1.0f);
         }},
        {"spin", "ef_spin 90 0 -90", 1, 0.5f,
         [&](T& t, Effect&, const Drawn&) {
             ASSERT_EQ(t.receiver.events.size(), 1u);
             const EffectScriptEvent& event = t.receiver.events[0];
             EXPECT_EQ(event.code, EffectScriptEvent::kSpin);
             EXPECT_STREQ(event.name, "t");
             // The event carries the turn of this update and not the rate: 90 degrees a second for
             // 0.5 s is 45 degrees, or 2048 units.
             EXPECT_FLOAT_EQ(event.values[0], turn * 0.5f);
             EXPECT_FLOAT_EQ(event.values[2], -turn * 0.5f);
         }},
        {"point pair and its change", "ef_point_pair 1 2 3\nef_point_pair_change 2 0 0", 2, 0.5f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kPointPair);
             // 1 + 2 x 0.5 x 2 updates = 3 in x, while z keeps its first value because its change
             // is 0.
             EXPECT_FLOAT_EQ(d.pair.x, 3.0f);
             EXPECT_FLOAT_EQ(d.pair.z, 3.0f);
         }},
        {"first point pair and its change", "ef_point_pair1 1 2 3\nef_point_pair_change1 0 -2 0", 1, 0.5f,
         [](T&, Effect&, const Drawn& d) { EXPECT_FLOAT_EQ(d.pair.y, 1.0f); }},
        {"width and its change", "ef_point_width 1\nef_point_width_change -1", 2, 0.25f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kWidth);
             EXPECT_FLOAT_EQ(d.width, 0.5f);
         }},
        {"initial width shrinking below zero", "ef_initial_width 0.1\nef_width_change -1", 1, 0.25f,
         [](T&, Effect& e, const Drawn&) { EXPECT_TRUE(e.layers[0].flags & EffectLayerState::kDead); }},
        {"light", "ef_light lamp 0.5", 2, 0.1f,
         [](T& t, Effect&, const Drawn&) { EXPECT_EQ(t.dynamicLights.GetTimedInUse(), 1); }},
        {"gravity", "ef_gravity 0 0 -8", 2, 0.5f,
         [](T&, Effect& e, const Drawn&) {
             // The velocity changes before the position does. The first update gives -4 and moves
             // by -4 x 0.5 = -2, the second gives -8 and moves by -8 x 0.5 = -4.
             EXPECT_FLOAT_EQ(e.velocity.z, -8.0f);
             EXPECT_FLOAT_EQ(e.localPosition.z, 10.0f - 2.0f - 4.0f);
         }},
        {"fade out at the end", "ef_lifespan 1\nef_fadeoutend 0.5", 3, 0.25f,
         [](T&, Effect& e, const Drawn& d) {
             // The fade begins 0.5 s before the end of the lifespan and runs through 256 steps in
             // that time, hence 512 a second. After three updates the age is 0.75 and 0.25 s are
             // left, which gives 128 and a drawn alpha of 127.
             EXPECT_FLOAT_EQ(e.layers[0].fadeStart, 0.5f);
             EXPECT_FLOAT_EQ(e.layers[0].fadeRate, 512.0f);
             EXPECT_EQ(d.colour >> 24, 255u * 128u / 256u) << "round(512 x 0.25)";
         }},
        {"fade in", "ef_fade_in 1", 2, 0.25f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_EQ(d.colour >> 24, 255u * 128u / 256u) << "round(0.5 x 255)";
         }},
        {"child effect", "ef_effect spark", 3, 0.1f,
         [](T& t, Effect&, const Drawn&) { EXPECT_EQ(t.effects->GetLiveEffectCount(), 2) << "one child"; }},
        {"offset", "ef_offset_pos 1 2 3", 2, 0.1f,
         [](T&, Effect& e, const Drawn&) {
             // Two updates have run, yet the offset was added once. It moves the start position
             // along with the current one, so z is 10 + 3 = 13 in both.
             EXPECT_FLOAT_EQ(e.localPosition.x, 1.0f);
             EXPECT_FLOAT_EQ(e.localPosition.z, 13.0f);
             EXPECT_FLOAT_EQ(e.startPosition.z, 13.0f);
         }},
        {"emitter", "ef_emitter spark 0.1", 1, 1.0f,
         [](T& t, Effect&, const Drawn&) {
             // The count includes the emitter itself, so 2 means one child, although a full second
             // holds ten times the interval of 0.1.
             EXPECT_EQ(t.effects->GetLiveEffectCount(), 2) << "one child a frame";
         }},
        {"immediate emitter", "ef_emitter_immediate spark 5", 1, 0.0f,
         [](T& t, Effect&, const Drawn&) { EXPECT_EQ(t.effects->GetLiveEffectCount(), 2); }},
        {"hit effect", "ef_hit_effect spark", 3, 0.1f,
         [](T& t, Effect& e, const Drawn&) {
             EXPECT_EQ(t.effects->GetLiveEffectCount(), 2) << "one child for one contact";
             // The opcode clears the pending bit when it makes the child, so the two later updates
             // make none.
             EXPECT_EQ(e.events & Effect::kHitPending, 0u);
         },
         [](Effect& e) { e.events |= Effect::kHitPending; }},
        {"expire effect", "ef_expire_effect spark\nef_lifespan 0.1", 2, 0.1f,
         [](T& t, Effect&, const Drawn&) {
             EXPECT_EQ(t.effects->GetLiveEffectCount(), 1) << "stepped over";
         }},
        {"force acceleration", "ef_force 1\nef_faccel 2", 2, 0.25f,
         [](T&, Effect& e, const Drawn&) { EXPECT_FLOAT_EQ(e.force, 2.0f); }},
        {"colour ramp", "ef_color ff000000\nef_color_ramp1 ffffffff 1", 2, 0.25f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_EQ(d.colour, 0xFF808080u) << "each channel moved by 0.5";
         }},
        {"flicker", "ef_flicker", 1, 0.1f,
         [&](T&, Effect&, const Drawn& d) { EXPECT_EQ(d.colour >> 24, 255u * (223u + flickerDraw) / 256u); }},
        {"camera jolt", "ef_joltcamera boom 50 1 2", 1, 0.1f,
         [](T& t, Effect&, const Drawn&) {
             const JoltInstance* jolt = t.core.GetJoltCameraSource()->GetCurrent();
             ASSERT_NE(jolt, nullptr);
             EXPECT_FLOAT_EQ(jolt->range, 50.0f);
             // The strength of 1 given in the definition falls with distance inside the range of
             // 50: 1 x (1 - 10 / 50) = 0.8.
             EXPECT_FLOAT_EQ(jolt->strength, 0.8f) << "10 units from the camera";
             EXPECT_FLOAT_EQ(jolt->speed, 2.0f);
         }},
        {"wave package", "ef_wave_package thud", 2, 0.1f,
         [](T& t, Effect&, const Drawn&) { EXPECT_EQ(t.effects->GetQueuedSoundCount(), 1u); }},
        {"orient to velocity", "ef_wind 4 0 0\nef_orient_to_velocity_vector", 2, 0.25f,
         [](T&, Effect& e, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kOrientToMotion);
             // A wind of 4 units a second moves the instance by 4 x 0.25 = 1 in one update.
             EXPECT_FLOAT_EQ(d.motion.x, 1.0f);
             EXPECT_FLOAT_EQ(e.motion.x, 1.0f) << "the displacement of one update";
         }},
        {"second point pair and its change", "ef_point_pair2 1 2 3\nef_point_pair_change2 0 0 2", 2, 0.5f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kPointPair2);
             EXPECT_FLOAT_EQ(d.pair2.z, 5.0f);
         }},
        {"fades", "ef_fade_headon\nef_fade_side", 1, 0.1f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kFadeHeadOn);
             EXPECT_TRUE(d.flags & EffectRenderItem::kFadeSide);
         }},
        {"orientation and its change", "ef_initial_orientation 90 0 0\nef_orientation_change 0 90 0", 2, 0.5f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kOrientation);
             // The layer's orientation is in radians, unlike ef_angle, which is kept in engine
             // units. Both axes arrive at 90 degrees, x from its initial value and y from 90 x 0.5
             // x 2 updates.
             EXPECT_NEAR(d.orientation.x, 1.5707964f, 1e-5f);
             EXPECT_NEAR(d.orientation.y, 1.5707964f, 1e-5f);
         }},
        {"scale and its change", "ef_initial_scale 1 1 1\nef_scale_change 0 2 0", 2, 0.25f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kScale);
             EXPECT_FLOAT_EQ(d.scale.y, 2.0f);
         }},
        {"squish and squash", "ef_squish 0.5\nef_squash 3", 1, 0.1f,
         [](T&, Effect&, const Drawn& d) {
             // ef_squish sets the x factor and ef_squash the y factor, each with a flag of its
             // own.
             EXPECT_FLOAT_EQ(d.sizeX, 0.5f);
             EXPECT_FLOAT_EQ(d.sizeY, 3.0f);
             EXPECT_TRUE(d.flags & EffectRenderItem::kSizeX);
             EXPECT_TRUE(d.flags & EffectRenderItem::kSizeY);
         }},
        {"attached light", "ef_attached_light lamp", 2, 0.1f,
         [](T& t, Effect& e, const Drawn&) {
             // An attached light is held as a persistent one and marks the instance as its owner,
             // whereas ef_light takes a timed one.
             EXPECT_EQ(t.dynamicLights.GetPersistentInUse(), 1);
             EXPECT_NE(e.flags & Effect::kOwnsLight, 0u);
             EXPECT_EQ(t.dynamicLights.GetPostedCount(), 1) << "posted from the second update";
         }},
        {"layer offset, align to world and random alpha",
         "ef_layer_offset 1 2 3\nef_align_world\nef_random_alpha 16", 1, 0.1f,
         [](T&, Effect&, const Drawn& d) {
             EXPECT_TRUE(d.flags & EffectRenderItem::kLayerOffset);
             EXPECT_TRUE(d.flags & EffectRenderItem::kAlignWorld);
             EXPECT_FLOAT_EQ(d.offset.y, 2.0f);
             // The argument 16 becomes the alpha, 0x10, over the white that a layer has when no
             // ef_color is given.
             EXPECT_EQ(d.colour, 0x10FFFFFFu);
         }},
        {"point trail",
         "ef_point_trail 12 0.5 2 planexz\nef_point_trail_width_change 0.1\n"
         "ef_point_trail_rollv 3\nef_point_trail_rolldv 4",
         2, 0.1f,
         [](T&, Effect& e, const Drawn&) {
             const PointTrail* trail = e.layers[0].pointTrail;
             ASSERT_NE(trail, nullptr);
             EXPECT_EQ(trail->capacity, 12);
             EXPECT_FLOAT_EQ(trail->spacing, 0.5f);
             EXPECT_FLOAT_EQ(trail->widthChange, 0.1f);
             EXPECT_FLOAT_EQ(trail->scrollSpeed, 3.0f);
             EXPECT_FLOAT_EQ(trail->scrollChange, 4.0f);
             EXPECT_NE(e.flags & Effect::kHasPointTrail, 0u);
         }},
        {"ramp fix-up", "ef_lifespan 4\nef_color 00000000\nef_color_ramp_fixup\nef_color_ramp1 ffffffff 1", 1,
         0.1f,
         [](T&, Effect&, const Drawn& d) {
             // The age is 0.1, at which a ramp of one second would be a tenth of the way. With the
             // fix-up the time used is the lifespan of 4, past the end of the ramp, so the colour
             // is already full white.
             EXPECT_EQ(d.colour, 0xFFFFFFFFu) << "evaluated at the lifespan";
         }},
        {"spin up and down", "ef_spin_up 4\nef_spin_down 0.5", 1, 0.5f,
         [](T& t, Effect&, const Drawn&) {
             ASSERT_EQ(t.receiver.events.size(), 2u);
             EXPECT_EQ(t.receiver.events[0].code, EffectScriptEvent::kSpinUp);
             // Both events carry the part of their spin time that this update covers: 0.5 / 4 =
             // 0.125 for spinning up and 0.5 / 0.5 = 1 for spinning down.
             EXPECT_FLOAT_EQ(t.receiver.events[0].values[0], 0.125f);
             EXPECT_EQ(t.receiver.events[1].code, EffectScriptEvent::kSpinDown);
             EXPECT_FLOAT_EQ(t.receiver.events[1].values[0], 1.0f);
         }},
        {"gravity well offset", "ef_gravity_well 1\nef_gravity_well_offset 0 0 5", 1, 0.1f,
         [](T&, Effect& e, const Drawn&) {
             EXPECT_NE(e.state & Effect::kGravityWell, 0u);
             // The offset is counted from the instance, which starts at z 10, so the well lies at
             // 15.
             EXPECT_FLOAT_EQ(e.wellPoint.z, 15.0f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The receiver outlives the rows, and the spin rows count its events exactly, so those of
        // the row before must go.
        receiver.events.clear();
        // The seed is set before Start so that both the creation and the updates of each row begin
        // from the state the predicted draws assume.
        platform::SRand(7);
        Effect* instance =
            Start(row.lines + "\nef_layer", "ef_begin spark\nef_lifespan 5\nef_always_emit\nef_end\n");
        // The child "spark" is compiled with every row. It lives for 5 seconds, longer than any
        // row runs, so a child that was made is still there to be counted.
        ASSERT_NE(instance, nullptr);
        if (row.prepare)
            row.prepare(*instance);
        Run(*instance, row.updates, row.dt);
        ASSERT_FALSE(effects->drawn.empty());
        // Every definition ends in ef_layer, so the first entry is layer 0 even in rows whose
        // opcode draws nothing itself.
        row.check(*this, *instance, effects->drawn.front());
    }
}

TEST_F(EffectInterpreterTest, LifespanTrailDecayStartDelayAndOff)
{
    // The ages are 1 and then 2.5. Passing the lifespan of 2 sets the expired flag but the update
    // still returns true; the next one returns false.
    Effect* brief = Start("ef_lifespan 2");
    EXPECT_TRUE(Run(*brief, 1, 1.0f));
    EXPECT_TRUE(Run(*brief, 1, 1.5f)) << "the update passing the lifespan still runs";
    EXPECT_NE(brief->flags & Effect::kExpired, 0u);
    EXPECT_FALSE(Run(*brief, 1, 0.1f));

    // Two updates of 0.125 bring the age exactly to the lifespan of 0.25, and that is enough to
    // expire it. The decay time then keeps the instance updating after its expiry.
    Effect* trail = Start("ef_lifespan 0.25\nef_point_trail 8 0.5 1 camera\nef_point_trail_decay_time 0.5\n"
                          "ef_material flare\nef_point_width 1\nef_layer");
    EXPECT_TRUE(Run(*trail, 2, 0.125f));
    ASSERT_NE(trail->flags & Effect::kExpired, 0u);
    int alive = 0;
    // The bound of 20 ends the loop if the decay never finishes. Four updates returning true cover
    // 4 x 0.125 = 0.5 s, and the fifth returns false.
    while (alive < 20 && trail->Update({0, 0, 0}, 0.125f))
        ++alive;
    EXPECT_EQ(alive, 4) << "0.5 s of decay in steps of 0.125";
    EXPECT_NE(trail->flags & Effect::kTrailDecayStarted, 0u);

    Effect* delayed = Start("ef_startdelay 1\nef_material flare\nef_size 1\nef_layer");
    EXPECT_TRUE(Run(*delayed, 3, 0.25f));
    EXPECT_TRUE(effects->drawn.empty()) << "nothing runs during the delay";
    EXPECT_FLOAT_EQ(delayed->age, 0.75f);
    // The age would be 0.75 + 0.5 = 1.25. What goes beyond the delay of 1 is dropped and the age
    // becomes 0, but the layer is drawn in this same update.
    Run(*delayed, 1, 0.5f);
    EXPECT_FLOAT_EQ(delayed->age, 0.0f) << "the age starts again once the delay is over";
    EXPECT_EQ(effects->drawn.size(), 1u);

    Effect* off = Start("ef_material flare\nef_layer");
    // An instance that is off stays alive and its age stands still, so its lifespan does not run
    // down.
    off->state |= Effect::kOff;
    EXPECT_TRUE(Run(*off, 3, 1.0f));
    EXPECT_EQ(off->age, 0.0f);

    Effect* scaled = Start("ef_timescale 2\nef_lifespan 1");
    EXPECT_TRUE(Run(*scaled, 1, 0.5f));
    // The time scale multiplies the update: 0.5 x 2 = 1, which reaches the lifespan in one step.
    EXPECT_FLOAT_EQ(scaled->age, 1.0f);
}

TEST_F(EffectInterpreterTest, ExplicitFrameRateNeedsAnAnimatedMaterialAndCanEndTheInstance)
{
    // A material with a single picture and a layer with no material both end the instance in its
    // first update, long before the lifespan of 10.
    Effect* flat = Start("ef_lifespan 10\nef_material flare\nef_explicit_framerate 4\nef_layer");
    EXPECT_FALSE(Run(*flat, 1, 0.1f));
    Effect* bare = Start("ef_lifespan 10\nef_explicit_framerate 4\nef_layer");
    EXPECT_FALSE(Run(*bare, 1, 0.1f));

    // No lifespan is given here; it is set from the animation as 4 frames / 8 a second = 0.5. The
    // four updates reach that age and return true, and the fifth returns false with the instance
    // hidden.
    Effect* once = Start("ef_expire_anim_complete\nef_material anim4\nef_explicit_framerate 8\nef_layer");
    EXPECT_TRUE(Run(*once, 4, 0.125f));
    EXPECT_FLOAT_EQ(once->lifespan, 0.5f) << "four frames at eight a second";
    EXPECT_FALSE(Run(*once, 1, 0.125f));
    EXPECT_NE(once->flags & Effect::kHidden, 0u);
}

TEST_F(EffectInterpreterTest, EventsFireOnceForTheirKindsAtTheirTime)
{
    // A null second name marks the events that carry a value instead. The swap package lines name
    // a part, "hull", in that place and have no value to check.
    const struct {
        std::string line;
        int32_t code;
        const char* name;
        const char* second;
    } cases[] = {
        {"ef_effect_on glow 0.5 2 room", EffectScriptEvent::kEffectOn, "glow", nullptr},
        {"ef_effect_off glow 0.5 2 object", EffectScriptEvent::kEffectOff, "glow", nullptr},
        {"ef_toggle_effect glow 0.5 2 building", EffectScriptEvent::kToggleEffect, "glow", nullptr},
        {"ef_change_light lamp 0.5 2 room", EffectScriptEvent::kChangeLight, "lamp", nullptr},
        {"ef_trigger_animation open 0.5 2 room", EffectScriptEvent::kTriggerAnimation, "open", nullptr},
        {"ef_stop_animation open 0.5 2 room", EffectScriptEvent::kStopAnimation, "open", nullptr},
        {"ef_set_swap_package rusty 0.5 hull object", EffectScriptEvent::kSetSwapPackage, "rusty", "hull"},
        {"ef_remove_swap_package 0.5 hull object", EffectScriptEvent::kRemoveSwapPackage, "null", "hull"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        receiver.events.clear();
        Effect* instance = Start(c.line);
        ASSERT_NE(instance, nullptr);
        // The age is 0.25, short of the event time of 0.5. The three updates after it go on to
        // 1.0, so the event has its time behind it more than once and must still arrive a single
        // time.
        Run(*instance, 1, 0.25f);
        EXPECT_TRUE(receiver.events.empty()) << "before its time";
        Run(*instance, 3, 0.25f);
        ASSERT_EQ(receiver.events.size(), 1u);
        const EffectScriptEvent& event = receiver.events[0];
        EXPECT_EQ(event.code, c.code);
        EXPECT_STREQ(event.name, c.name);
        EXPECT_EQ(event.definition, instance->definition);
        // The list words room, object and building stand for kinds in this range, and the opcode
        // acts on these kinds alone.
        EXPECT_GE(event.kind, 9);
        EXPECT_LE(event.kind, 11);
        if (c.second)
            EXPECT_STREQ(event.secondName, c.second);
        else
            EXPECT_FLOAT_EQ(event.values[0], 2.0f);
    }

    // Kinds outside 9..11, and a kind already fired (14), never fire; without a receiver an event is spent.
    // The list words give only 9 to 11; other kinds are written into the op stream itself, after the
    // opcode, the name and the two values.
    const int32_t kindOffset = 4 + static_cast<int32_t>(sizeof(void*)) + 8;
    for (const int32_t kind : {14, 8, 12, 0}) {
        receiver.events.clear();
        Effect* instance = Start("ef_effect_on glow 0 1 room");
        // With 8-byte pointers the kind lies at 4 + 8 + 8 = 20, so the stream must hold at least
        // 24 bytes for the write below to stay inside it.
        ASSERT_GE(instance->GetOpLength(), kindOffset + 4);
        std::memcpy(instance->GetOpBuffer() + kindOffset, &kind, sizeof(kind));
        Run(*instance, 3, 0.25f);
        EXPECT_TRUE(receiver.events.empty()) << kind;
    }
    // The event time is 0, so the first update already meets it with no receiver attached. The
    // receiver put back afterwards must hear nothing, which shows that the event was used up and
    // not kept waiting.
    Effect* unheard = Start("ef_effect_on glow 0 1 room");
    unheard->eventReceiver = nullptr;
    Run(*unheard, 1, 0.25f);
    unheard->eventReceiver = &receiver;
    receiver.events.clear();
    Run(*unheard, 2, 0.25f);
    EXPECT_TRUE(receiver.events.empty());
}

TEST_F(EffectInterpreterTest, EmittersMakeAtMostOneChildAnUpdateAndRunWhileZoneCulled)
{
    const std::string child = "ef_begin spark\nef_lifespan 100\nef_always_emit\nef_end\n";
    Effect* emitter = Start("ef_emitter spark 0.1\nef_always_emit", child);
    // The next time is set from the age plus the interval, 1.0 + 0.1 = 1.1, and the nine intervals
    // missed within the update are not made up.
    Run(*emitter, 1, 1.0f);
    EXPECT_EQ(effects->GetLiveEffectCount(), 2);
    Run(*emitter, 1, 0.05f);
    EXPECT_EQ(effects->GetLiveEffectCount(), 2) << "next time 1.1 not passed";
    Run(*emitter, 1, 0.1f);
    // The age is now 1.15, past the next time of 1.1, so a second child joins the first one and
    // the emitter.
    EXPECT_EQ(effects->GetLiveEffectCount(), 3);

    // Off screen (behind the camera) nothing is emitted unless always-emit is set.
    Effect* hidden = Start("ef_emitter spark 0.1", child, {0, 0, -10});
    Run(*hidden, 3, 0.5f);
    EXPECT_EQ(effects->GetLiveEffectCount(), 1);

    // A lasting instance culled by its zone draws nothing, but its emitter runs: its next time moves on
    // (the child itself meets the zone test of its own creation).
    Effect* culled =
        Start("ef_emitter spark 0.1\nef_always_emit\nef_material flare\nef_size 1\nef_layer", child);
    // Without a lifespan the instance lasts for ever, which the zone test below depends on.
    ASSERT_NE(culled->flags & Effect::kInfinite, 0u);
    ASSERT_TRUE(effects->AddZone(1, {100, 0, 0}, 5.0f));
    // The viewer stands inside the zone at x 100 while the instance, at 0, 0, 10, lies outside its
    // radius of 5. That is what culls the instance.
    effects->SetViewerPosition({100, 0, 0});
    // The emitter is the first operation in the stream: its opcode of 4 bytes, a pointer and the
    // range of its interval come before the next time.
    const int32_t nextOffset = 4 + static_cast<int32_t>(sizeof(void*) + sizeof(RangeValue));
    float next = 0.0f;
    std::memcpy(&next, culled->GetOps() + nextOffset, sizeof(next));
    EXPECT_FLOAT_EQ(next, 0.1f);
    Run(*culled, 1, 0.5f);
    EXPECT_NE(culled->state & Effect::kZoneCulled, 0u);
    std::memcpy(&next, culled->GetOps() + nextOffset, sizeof(next));
    // The culled update has moved the time on: age 0.5 + interval 0.1 = 0.6.
    EXPECT_FLOAT_EQ(next, 0.6f);
    EXPECT_EQ(effects->drawn.size(), 1u) << "the layer renderer is reached and finds it culled";
    EXPECT_TRUE(ScreenVertices("flare").empty());
}

// A ramp of 2 s that goes there and back repeats every 4 s. Age 3 is on the way back at 4 - 3 = 1,
// age 5 is 1 into the second round, and age 4.5 is 0.5 into it. The grey is that time / 2 of full
// white, so 1 gives 0x80 and 0.5 gives 0x40.
TEST_F(EffectInterpreterTest, ColourRampTimesLoopAndPingPong)
{
    // The ramp runs from black to white over 2 s, so the drawn grey tells the ramp time.
    const struct {
        const char* group;
        float age;
        uint32_t grey; // channel after moving by ramp time / 2
    } cases[] = {
        {"ef_color_ramp_ping_pong", 3.0f, 0x80}, // time 1
        {"ef_color_ramp_ping_pong", 5.0f, 0x80}, // time 1
        {"ef_color_ramp_ping_pong", 4.5f, 0x40}, // time 0.5
        {"ef_color_ramp_loop", 4.5f, 0x40},      // 4.5 modulo 4 (the loop adds its way back)
    };
    for (const auto& c : cases) {
        Effect* instance =
            Start(std::string("ef_color ff000000\n") + c.group +
                  "\nef_color_ramp1 ffffffff 2\nef_color_ramp_fixup\nef_material flare\nef_layer");
        ASSERT_NE(instance, nullptr);
        // One update covers the whole age, so the ramp time has to be worked out from the age and
        // not gathered over several updates.
        Run(*instance, 1, c.age);
        ASSERT_EQ(effects->drawn.size(), 1u);
        // The ramp goes from black to white, so the three colour channels are equal and the lowest
        // one is enough.
        EXPECT_EQ(effects->drawn[0].colour & 0xFF, c.grey) << c.group << " " << c.age;
    }
}

TEST_F(EffectInterpreterTest, AGravityWellPullsItsInstanceInAndExpiresIt)
{
    Effect* falling = Start("ef_lifespan 100\nef_gravity_well 10\nef_gravity_well_offset 10 0 0");
    // An update of no time sets the well point but does not move the instance, so the fall that is
    // timed below starts from rest at the full distance of 10.
    Run(*falling, 1, 0.0f);
    ASSERT_FLOAT_EQ(falling->wellPoint.x, 10.0f);
    float elapsed = 0.0f;
    bool alive = true;
    // The limit of 3 s is about twice the expected time and ends the loop if the instance never
    // reaches the well.
    while (elapsed < 3.0f && !(falling->flags & Effect::kExpired)) {
        alive = Run(*falling, 1, 0.01f);
        elapsed += 0.01f;
    }
    // Solving for t gives the square root of 2, about 1.414 s. The tolerance of 0.02 allows for
    // two steps of 0.01.
    EXPECT_NEAR(elapsed, std::sqrt(2.0f), 0.02f) << "10 = 10 t^2 / 2";
    // The instance ends exactly on the well point, though a step of 0.01 would not land there by
    // itself.
    EXPECT_FLOAT_EQ(falling->localPosition.x, 10.0f);
    EXPECT_TRUE(alive) << "the update that expired it";
    EXPECT_FALSE(Run(*falling, 1, 0.01f));
}

TEST_F(EffectInterpreterTest, AngleChangeMovesAnEarlierLayersAngleAndLayersPastTheEighthDoNothing)
{
    // The second layer has an angle change but no angle of its own, so the change acts on the
    // value that the first layer's ef_angle holds in the op stream.
    Effect* two =
        Start("ef_material flare\nef_angle 10\nef_layer\nef_material flare\nef_angle_change 100\nef_layer");
    Run(*two, 1, 0.5f);
    Run(*two, 1, 0.5f);
    ASSERT_EQ(effects->drawn.size(), 2u);
    EXPECT_FLOAT_EQ(effects->drawn[0].angle, (10.0f + 50.0f) * kUnitsPerDegree)
        << "moved in the first update, drawn in the second before its change";
    EXPECT_FALSE(effects->drawn[1].flags & EffectRenderItem::kAngle);

    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine += "ef_material flare\nef_size 1\nef_layer\n";
    // The trail and the size change come after the ninth ef_layer, beyond the eight layer states
    // an instance has. Neither may touch the states in range.
    nine += "ef_point_trail 4 0.5 1 camera\nef_size_change -100\n";
    Effect* many = Start(nine);
    Run(*many, 2, 0.1f);
    EXPECT_EQ(effects->drawn.size(), 8u);
    for (const EffectLayerState& layer : many->layers)
        EXPECT_EQ(layer.pointTrail, nullptr);
    // A change of -100 over 0.1 s would take a size of 1 far below zero and kill the last layer if
    // it were applied to it.
    EXPECT_FALSE(many->layers[7].flags & EffectLayerState::kDead);
}

TEST_F(EffectInterpreterTest, ADeadLayerStaysDead)
{
    Effect* shrinking =
        Start("ef_material flare\nef_size 1\nef_point_width 0.2\nef_point_width_change -1\nef_layer");
    // The width is 0.2 - 0.1 = 0.1 here and so one quad is drawn. The next update takes it to
    // -0.1, which marks the layer dead.
    Run(*shrinking, 1, 0.1f);
    EXPECT_EQ(ScreenVertices("flare").size(), 4u);
    Run(*shrinking, 1, 0.2f);
    EXPECT_NE(shrinking->layers[0].flags & EffectLayerState::kDead, 0u);
    EXPECT_EQ(ScreenVertices("flare").size(), 4u) << "nothing more once the width fell below 0";
    *reinterpret_cast<float*>(shrinking->GetOpBuffer() + 4 + static_cast<int32_t>(sizeof(void*)) + 8 + 4) =
        5.0f;
    // The width in the op stream has just been set to 5, past the material operation, the 8 bytes
    // of the size operation and the width's own opcode. It stays positive through these updates,
    // so only the dead flag can keep the layer from drawing.
    Run(*shrinking, 3, 0.01f);
    EXPECT_EQ(ScreenVertices("flare").size(), 4u) << "also in later frames";
}

// With the camera looking along z, the turn about y gives a dot of sin(degrees). The fade factor
// is (0.95 - dot) x 512, held within 0 to 256, so it is nothing at 0.95 and full from 0.45 down.
// At 60 degrees 255 x 43 / 256 gives an alpha of 42.
TEST_F(EffectInterpreterTest, SpritesFadeHeadOnAndTakeSizeAndWidthAsLengthAndWidth)
{
    // The sprite's x axis turned about y so that it makes |dot| with the line of sight; 0x80 alpha drawn.
    const struct {
        float degrees;
        size_t vertices;
        uint32_t alpha;
    } fades[] = {
        {71.8051f, 0u, 0u},   // |dot| 0.95: k = 0
        {60.0f, 4u, 42u},     // |dot| 0.866: k = round(0.084 x 512) = 43
        {26.7437f, 4u, 255u}, // |dot| 0.45: k = 256, full alpha
        {0.0f, 4u, 255u},
    };
    for (const auto& c : fades) {
        Effect* sprite = Start("ef_material flare\nef_size 1\nef_color ffffffff\nef_fade_headon\n"
                               "ef_initial_orientation 0 " +
                               std::to_string(c.degrees) + " 0\nef_layer");
        Run(*sprite, 1, 0.1f);
        const std::vector<ScreenVertex> quad = ScreenVertices("flare");
        // A factor of 0 queues no quad at all, instead of one with an alpha of 0.
        ASSERT_EQ(quad.size(), c.vertices) << c.degrees;
        if (!quad.empty()) {
            EXPECT_EQ(quad[0].colour >> 24, c.alpha) << c.degrees;
        }
        screen.Flush();
    }

    // What the builders draw for the predicted arguments is what the layer drew.
    const struct {
        // When just one of size and width is given it serves for both sides, as the second and
        // third cases show.
        const char* lines;
        float width, length;
    } sizes[] = {{"ef_size 2\nef_point_width 0.5", 0.5f, 2.0f},
                 {"ef_size 2", 2.0f, 2.0f},
                 {"ef_point_width 3", 3.0f, 3.0f}};
    for (const auto& c : sizes) {
        Effect* sprite =
            Start(std::string("ef_material flare\n") + c.lines + "\nef_color ff336699\nef_layer");
        Run(*sprite, 1, 0.1f);
        const std::vector<ScreenVertex> drawn = ScreenVertices("flare");
        ASSERT_FALSE(drawn.empty()) << c.lines;
        // The prediction is drawn with another material so that its vertices land in a batch of
        // their own and do not mix with those of the layer.
        ASSERT_TRUE(core.DrawScreenSprite(Mat("anim4"), -1, {0, 0, 10}, c.width, c.length, 1.0f, 1.0f, 0,
                                          0xff336699, false));
        const std::vector<ScreenVertex> predicted = ScreenVertices("anim4");
        ASSERT_EQ(drawn.size(), predicted.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_FLOAT_EQ(drawn[i].x, predicted[i].x) << c.lines;
            EXPECT_FLOAT_EQ(drawn[i].y, predicted[i].y) << c.lines;
            EXPECT_EQ(drawn[i].colour, predicted[i].colour) << c.lines;
        }
        // Both batches are emptied, or the next case would compare its quad together with this
        // one.
        screen.Flush();
    }
}

TEST_F(EffectInterpreterTest, MeshLayersTakeAnOverrideForTheirColour)
{
    // Opaque white needs no override. An opaque grey sets the texture factor alone, and one with
    // an alpha below 255 sets the blending as well.
    const struct {
        const char* colour;
        bool overridden;
        bool blended;
    } cases[] = {{"ff808080", true, false}, {"80808080", true, true}, {"ffffffff", false, false}};
    for (const auto& c : cases) {
        Effect* mesh =
            Start(std::string("ef_mesh crate\nef_color ") + c.colour + "\nef_initial_scale 2 2 2\nef_layer");
        // The counters run on over the cases, so each case compares with the values from just
        // before its update.
        const int matrices = meshQueue.matrices;
        const int overrides = meshQueue.overrides;
        Run(*mesh, 1, 0.1f);
        EXPECT_EQ(meshQueue.matrices, matrices + 1) << c.colour;
        // The scale stands on the diagonal of the matrix and the position in its last row.
        EXPECT_FLOAT_EQ(meshQueue.matrix.m[0][0], 2.0f);
        EXPECT_FLOAT_EQ(meshQueue.matrix.m[3][2], 10.0f) << "placed at the instance";
        EXPECT_EQ(meshQueue.overrides, overrides + (c.overridden ? 1 : 0)) << c.colour;
        // The queue still holds the override of the case before, so it must not be read when this
        // layer asked for none.
        if (!c.overridden)
            continue;
        ASSERT_NE(meshQueue.override.color, nullptr);
        EXPECT_EQ(meshQueue.override.color->tFactor, std::stoul(c.colour, nullptr, 16)) << c.colour;
        EXPECT_NE(meshQueue.override.setMask & RS_TFACTOR, 0u);
        EXPECT_EQ((meshQueue.override.setMask & RS_ALPHA) != 0, c.blended) << c.colour;
    }
}

TEST_F(EffectInterpreterTest, TrailDecayDrawsTrailsButNoMeshes)
{
    // The wind carries the instance 40 x 0.1 = 4 units in the first update, several times the
    // trail's spacing of 0.5, so the trail has points to draw when the decay begins.
    Effect* rocket = Start("ef_lifespan 0.1\nef_wind 0 40 0\nef_point_trail 16 0.5 1 facing\n"
                           "ef_point_trail_decay_time 1\nef_material flare\nef_point_width 0.5\nef_layer\n"
                           "ef_mesh crate\nef_layer");
    Run(*rocket, 1, 0.1f);
    ASSERT_NE(rocket->flags & Effect::kExpired, 0u);
    const int matrices = meshQueue.matrices;
    // Empties the batches of what the first update drew, so that vertices found later were queued
    // during the decay. Trails go to the world sprite batches, not to the screen ones.
    sprites.Flush();
    Run(*rocket, 2, 0.25f);
    EXPECT_NE(rocket->flags & Effect::kTrailDecayStarted, 0u);
    EXPECT_EQ(meshQueue.matrices, matrices) << "no meshes during the decay";
    EXPECT_FALSE(SpriteVertices("flare").empty()) << "the trail still draws";
    ASSERT_NE(rocket->layers[0].pointTrail, nullptr);
    // Two updates of 0.25 use up half of the decay time of 1 s, so 0.5 x 256 = 128 is left.
    EXPECT_EQ(rocket->layers[0].pointTrail->fade, 128) << "round(0.5 s left x 1 / s x 256)";
}

TEST_F(EffectInterpreterTest, FadesAndDistanceScaleTheDrawnAlpha)
{
    // Fading out over a second of engine time: half way the alpha is 128 of 256; then hidden.
    Effect* fading = Start("ef_material flare\nef_size 1\nef_layer");
    fading->FadeOut(1.0f);
    // The fade-out runs on the core's frame time, not on the time passed to Update, so the test
    // sets both and gives them different values.
    core.SetFrameTime(0.5f);
    Run(*fading, 1, 0.1f);
    std::vector<ScreenVertex> quad = ScreenVertices("flare");
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[0].colour >> 24, 255u * 128u / 256u);
    screen.Flush();
    // The fade time is now 0.5 + 0.6 = 1.1, past its length of 1. The instance is then hidden and
    // marked as finished, and nothing more is queued.
    core.SetFrameTime(0.6f);
    Run(*fading, 1, 0.1f);
    EXPECT_NE(fading->flags & Effect::kHidden, 0u);
    EXPECT_NE(fading->state & Effect::kFadeFinished, 0u);
    EXPECT_TRUE(ScreenVertices("flare").empty());

    // Distance fade from 5 to 15 units: at 10 the fraction is a half; beyond 15 the alpha is 0.
    const struct {
        // The fraction is (15 - distance) / (15 - 5), which is 0.5 at 10. At 4, nearer than the
        // start of the fade, the factor is 255 of 256, so a full alpha is drawn as 254.
        Vector3d at;
        uint32_t alpha;
    } cases[] = {{{0, 0, 10}, 255u * 128u / 256u}, {{0, 0, 4}, 255u * 255u / 256u}, {{0, 0, 20}, 0u}};
    for (const auto& c : cases) {
        Effect* far = Start("ef_fade_distance 5 15\nef_material flare\nef_size 1\nef_layer", "", c.at);
        ASSERT_NE(far, nullptr);
        Run(*far, 1, 0.1f);
        quad = ScreenVertices("flare");
        // Unlike the head-on fade, a distance fade down to 0 still queues its quad, with an alpha
        // of 0.
        ASSERT_EQ(quad.size(), 4u) << c.at.z;
        EXPECT_EQ(quad[0].colour >> 24, c.alpha) << c.at.z;
        screen.Flush();
    }
}

} // namespace
