// Tests of the effect system: ef_ sections compiled from the "effects" list as the engine replays them,
// instances built from them in the pools and blocks, the per-frame update with its sounds, and the point
// trail's sampling.
#include "game_engine/effects/EffectFactory.h"

#include "game_engine/core/AudioServices.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectCollisionSet.h"
#include "game_engine/effects/EffectKeyword.h"
#include "game_engine/effects/Effector.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/RenderCore.h"
#include "platform/sys/Rand.h"
#include "utils/RandomFloat01.h"
#include "utils/RangeValue.h"

#include "AnimationFakes.h"
#include "KeywordListFiles.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// P and R are the operand sizes behind the expected code lengths and offsets below. An instruction
// is one opcode byte followed by packed operands, so three ranges take 1 + 3 * R bytes and the
// third range starts at 1 + 2 * R.
constexpr int P = sizeof(void*);
constexpr int R = sizeof(RangeValue);

// Decal packages by name; counts the marks placed.
class FakeDecals final : public DecalFactory {
public:
    DecalPackage* GetPackage(InternedName name) override
    {
        // The returned pointer is only a non-null token made from this object; the fake never
        // reads through it. Names other than "scorch" give null, which is how the keyword table
        // gets a decal line that is rejected.
        return std::strcmp(name.Text(), "scorch") == 0 ? reinterpret_cast<DecalPackage*>(this) : nullptr;
    }
    bool PlaceDecal(DecalPackage*, RaytraceTask*, const Vector3d&, const int32_t[3]) override
    {
        ++placed;
        return true;
    }
    int placed = 0;
};

// Records what it is asked to play.
class FakeAudio final : public AudioServices {
public:
    void* PlaySound2D(const char* sound, int loops) override
    {
        // The request is flattened to text so a test can compare order and arguments in one step.
        // The null result means no playing sound is handed back.
        played.push_back("2d " + std::string(sound) + " " + std::to_string(loops));
        return nullptr;
    }
    uint32_t PlaySound3D(const char* sound, int loops, const Vector3d& position, const Vector3d& velocity,
                         float distance, int volume, int priority) override
    {
        // Field order is name, loops, x, speed, distance, volume, priority. Floats are cut to
        // integers, so a test should use whole numbers: a sound at x = 10 at rest with distance 20
        // reads "... 10 v0 20 ...".
        played.push_back("3d " + std::string(sound) + " " + std::to_string(loops) + " " +
                         std::to_string(int(position.x)) + " v" + std::to_string(int(velocity.Length())) +
                         " " + std::to_string(int(distance)) + " " + std::to_string(volume) + " " +
                         std::to_string(priority));
        return 1;
    }
    std::vector<std::string> played;
};

// Each test writes an effect list with Load or Single, looks definitions up with Find, starts
// instances with Start, then reads the compiled bytes with Operand or the built instruction words
// with Words. Looking a definition up is what compiles it, so tests that count definitions or
// instances depend on when Find is first called.
class EffectFactoryTest : public ::testing::Test {
protected:
    EffectFactoryTest()
    {
        // Both random sources and the platform generator are put back to a fixed start, so results
        // do not depend on which tests ran earlier in the process.
        ResetSeedSequence();
        ResetRandom();
        platform::SRand(1);
        // The light list holds just "lamp", which is why "ef_light lamp" compiles in the keyword
        // table and "ef_light nolamp" writes nothing.
        files.Compile("light3d", "lc_begin", "lc_begin lamp\nlc_end\n");
    }
    // A test may install a fake that lives on its own stack, and that fake is gone by now.
    // Clearing the pointer here, before the members are destroyed, keeps the effect system's
    // teardown from reaching it.
    ~EffectFactoryTest() override { AudioServices::Set(nullptr); }

    // Compiles the text as the effect list and starts a new effect system over it.
    EffectFactory& Load(const std::string& text)
    {
        files.Compile("effects", "ef_begin", text);
        // The old system is destroyed before the new one is constructed; the assignment alone
        // would build the second while the first still existed. Finish with definitions and
        // instances of one Load before calling it again.
        effects.reset();
        effects = std::make_unique<EffectFactory>();
        return *effects;
    }
    // The mode filters by whether the definition ends or loops; the default kAny accepts both. A
    // null result means either an unknown name or a definition of the wrong kind.
    Effector* Find(const char* name, int mode = EffectFactory::kAny)
    {
        return effects->FindEffector(InternedName(name), mode, nullptr);
    }
    // The definition "t" of the lines.
    Effector& Single(const std::string& lines)
    {
        Load("ef_begin t\n" + lines + "\nef_end\n");
        Effector* definition = Find("t");
        // The failure is recorded but does not stop the test, so a table-driven test goes on to
        // its next line. The placeholder gives the caller a valid reference to read meanwhile, and
        // is made at most once per fixture.
        EXPECT_NE(definition, nullptr) << lines;
        if (!definition && !none)
            none = std::make_unique<Effector>(InternedName("none"));
        return definition ? *definition : *none;
    }
    Effect* Start(Effector* definition, const Vector3d& at = {}, RaytraceTask* surface = nullptr)
    {
        const int32_t zero[3] = {0, 0, 0};
        // Starts with no orientation, no parent, bone 0 and no spooling. When the definition emits
        // several instances only one pointer comes back, so tests read the live count to see how
        // many were made.
        return effects->ExecuteEffector(definition, at, zero, nullptr, 0, surface, false);
    }
    static std::vector<uint32_t> Words(const Effect& instance)
    {
        // Instance instructions are whole 32-bit words, unlike the byte-packed definition code, so
        // the length divides evenly by 4. The copy stays valid after the instance is released.
        std::vector<uint32_t> words(static_cast<size_t>(instance.GetOpLength()) / 4);
        std::memcpy(words.data(), instance.GetOps(), words.size() * 4);
        return words;
    }
    // Gives the float's bit pattern, so float operands can sit in the same word list as ids and
    // colours and are compared exactly. An integer argument is converted first: Bits(9) is the
    // pattern of 9.0f.
    static uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    template <class T> static T Operand(const Effector& definition, int offset)
    {
        T value;
        // Operands follow a one-byte opcode and are usually unaligned, so they are copied out
        // instead of read through a cast pointer. The offset counts from the start of the
        // definition's code, and T must match the operand's type.
        std::memcpy(&value, definition.code + offset, sizeof(T));
        return value;
    }

    testkit::CapturingLogSink log;
    // Member order matters: destruction runs backwards, so the effect system goes first and the
    // decals, lights, render core, parser and memory it may use are still there while it shuts
    // down.
    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EngineLog engineLog{"engine3d.txt"};
    EngineCommandParser parser;
    testkit::KeywordListFiles files;
    RenderCore core;
    LightFactory lights;
    FakeDecals decals;
    std::unique_ptr<EffectFactory> effects;
    std::unique_ptr<Effector> none; // stands in for a definition that failed to compile
};

TEST_F(EffectFactoryTest, EveryKeywordCompilesItsInstructionOrSetting)
{
    // One script line and what it must leave behind. "set" lists flags that must be on, "cleared"
    // flags that must be off; other flags are not checked, and a zero mask checks nothing.
    struct Case {
        const char* line;
        int bytes; // instruction bytes, 0 when the line writes no code
        uint32_t set = 0;
        uint32_t cleared = 0;
    };
    const uint32_t expiring = Effector::kExpiring;
    // Despite its name this is the kInfinite bit. It stands in the "cleared" column, for lines
    // that give the effect an end and so must take the looping flag away.
    const uint32_t finite = Effector::kInfinite;
    const uint32_t event = Effector::kEventDriven;
    // Lines with 0 bytes are of two kinds: settings kept as flags or fields of the definition, and
    // lines rejected for a wrong argument count or an unknown name. Name lists cost 2 + n * P, one
    // byte more than the opcode and pointers, so their first pointer is at offset 2. Gravity takes
    // one or three numbers but not two.
    const Case cases[] = {
        {"ef_centered", 1},
        {"ef_random_frame", 1},
        {"ef_world_space", 0, Effector::kWorldSpace},
        {"ef_world_only", 0, Effector::kWorldOnly},
        {"ef_expire_anim_complete", 1, expiring, finite},
        {"ef_explicit_framerate 10", 1 + R},
        {"ef_size 1:0.5", 1 + R},
        {"ef_size_change 1", 1 + R},
        {"ef_angle 90", 1 + R},
        {"ef_angle_change 90", 1 + R},
        {"ef_material a b", 2 + 2 * P},
        {"ef_audio boom", 2 + P},
        {"ef_color ff", 1 + 16},
        {"ef_lifespan 2", 1 + R, Effector::kLifespan, finite},
        {"ef_timescale 1", 1 + R},
        {"ef_mesh rock", 2 + P},
        {"ef_force 3", 1 + R},
        {"ef_forcevector 0 0 1", 1 + 3 * R},
        {"ef_spin 1 2 3", 1 + 3 * R, event},
        {"ef_point_pair 1 2 3", 1 + 3 * R},
        {"ef_point_width 1", 1 + R},
        {"ef_point_pair_change 1 2 3", 1 + 3 * R},
        {"ef_point_width_change 1", 1 + R},
        {"ef_light lamp 0.5", 1 + P + R},
        {"ef_light nolamp 0.5", 0},
        {"ef_gravity -9.8", 1 + 3 * R},
        {"ef_gravity 1 2 3", 1 + 3 * R},
        {"ef_gravity 1 2", 0},
        {"ef_collision", 1, Effector::kCollision},
        {"ef_collision_death", 1, expiring, finite},
        {"ef_bounce_death", 1, expiring, finite},
        {"ef_fadeoutend 1", 1 + R},
        {"ef_fade_in 1", 1 + R},
        {"ef_effect a b c", 2 + 3 * P},
        {"ef_startdelay 1", 1 + R},
        {"ef_offset_pos 1 2 3", 1 + 3 * R},
        {"ef_emitter spark 0.1", 1 + P + R},
        {"ef_hit_effect a", 2 + P},
        {"ef_expire_effect a", 2 + P},
        {"ef_every_other 3", 0, Effector::kEveryOther},
        {"ef_faccel 1", 1 + R},
        {"ef_color_ramp1 ff 1", 1 + 4 + R},
        {"ef_color_ramp8 ff 1", 1 + 4 + R},
        {"ef_always_emit", 1},
        {"ef_flicker", 1},
        {"ef_joltcamera shake 1 2 3", 1 + P + 3 * R},
        {"ef_audio_distance 10", 1 + R},
        {"ef_audio_volume 100", 1 + R},
        {"ef_audio_priority 3", 1 + 4},
        {"ef_emit_count 4", 0, Effector::kEmitCount},
        {"ef_wave_package waves", 2 + P},
        {"ef_emitter_immediate spark 0.1", 1 + P + R},
        {"ef_orient_to_velocity_vector", 1},
        {"ef_point_pair2 1 2 3", 1 + 3 * R},
        {"ef_point_pair_change2 1 2 3", 1 + 3 * R},
        {"ef_offset_orientation 1 2 3", 0, Effector::kOrientationOffset},
        {"ef_wind 1 2 3", 1 + 3 * R},
        {"ef_fade_headon", 1},
        {"ef_fade_side", 1},
        {"ef_initial_height 1", 1 + R},
        {"ef_height_change 1", 1 + R},
        {"ef_initial_width 1", 1 + R},
        {"ef_width_change 1", 1 + R},
        {"ef_point_pair1 1 2 3", 1 + 3 * R},
        {"ef_point_pair_change1 1 2 3", 1 + 3 * R},
        {"ef_initial_orientation 1 2 3", 1 + 3 * R},
        {"ef_orientation_change 1 2 3", 1 + 3 * R},
        {"ef_initial_scale 1 2 3", 1 + 3 * R},
        {"ef_scale_change 1 2 3", 1 + 3 * R},
        {"ef_squish 1", 1 + R},
        {"ef_squash 1", 1 + R},
        {"ef_attached_light lamp", 1 + P + R},
        {"ef_layer", 1},
        {"ef_layer_offset 1 2 3", 1 + 3 * R},
        {"ef_one_shot", 1, expiring, finite},
        {"ef_align_world", 1},
        {"ef_random_alpha 128", 1 + R},
        {"ef_friction 0.5", 1 + R},
        {"ef_radius 0.5", 1 + R},
        {"ef_restitution 0.5", 1 + R},
        {"ef_point_trail 8 0.5 1", 1 + 4 + 2 * R + 4},
        {"ef_point_trail 8 0.5", 0},
        {"ef_point_trail_width_change 1", 1 + R},
        {"ef_point_trail_rollv 1", 1 + R},
        {"ef_point_trail_rolldv 1", 1 + R},
        {"ef_color_ramp_loop", 1},
        {"ef_color_ramp_ping_pong", 1},
        {"ef_color_ramp_fixup", 1},
        {"ef_point_trail_decay_time 1", 1 + R},
        {"ef_spin_up 2", 1 + R, event},
        {"ef_spin_down 2", 1 + R, event},
        {"ef_effect_on glow 1 2 object", 1 + P + 2 * R + 4, event},
        {"ef_effect_off glow 1 2 room", 1 + P + 2 * R + 4, event},
        {"ef_toggle_effect glow 1 2 building", 1 + P + 2 * R + 4, event},
        {"ef_change_light glow 1 2 object", 1 + P + 2 * R + 4, event},
        {"ef_effect_on glow 1 2 tree", 0},
        {"ef_set_swap_package pack 1 other object", 1 + 2 * P + R + 4, event},
        {"ef_remove_swap_package 1 pack object", 1 + 2 * P + R + 4, event},
        {"ef_decal scorch", 0, Effector::kDecal},
        {"ef_decal unknown", 0},
        {"ef_fade_distance 10 20", 0, Effector::kFadeDistance},
        {"ef_gravity_well 1", 1 + R},
        {"ef_gravity_well_offset 1 2 3", 1 + 3 * R},
        {"ef_trigger_animation run 1 2 object", 1 + P + 2 * R + 4, event},
        {"ef_stop_animation run 1 2 object", 1 + P + 2 * R + 4, event},
        {"ef_size 1 2", 0},
        {"ef_centered extra", 0},
    };
    for (const Case& c : cases) {
        const Effector& definition = Single(c.line);
        // The extra byte is the EF_END marker, present even if the line was rejected: "ef_centered
        // extra" leaves a length of 1, and "ef_centered" a length of 2.
        EXPECT_EQ(definition.codeLength, c.bytes + 1) << c.line;
        EXPECT_EQ(definition.code[definition.codeLength - 1], EF_END) << c.line;
        if (c.bytes > 0) {
            // Takes the text up to the first space, or the whole line if there is none, to look up
            // the opcode by keyword. That ties the byte written to the keyword table without
            // repeating ids here.
            const std::string keyword(c.line, std::strcspn(c.line, " "));
            bool found = false;
            for (int i = 0; i < kEffectKeywordCount; ++i)
                if (keyword == kEffectKeywordNames[i].keyword) {
                    EXPECT_EQ(definition.code[0], kEffectKeywordNames[i].id) << c.line;
                    found = true;
                }
            // Without this check, a misspelt keyword in the table above would skip the opcode
            // comparison unnoticed.
            EXPECT_TRUE(found) << c.line;
        }
        EXPECT_EQ(definition.flags & c.set, c.set) << c.line;
        EXPECT_EQ(definition.flags & c.cleared, 0u) << c.line;
        EXPECT_EQ(definition.flags & Effector::kNamesUnresolved, 0u) << "the trial build resolved the names";
        EXPECT_EQ(effects->GetOpenDefinition(), nullptr);
    }
}

TEST_F(EffectFactoryTest, KeywordValues)
{
    // An ef_color instruction has four 32-bit colours at offsets 1, 5, 9 and 13. Missing ones are
    // filled in: one colour is used four times, with two the third repeats the first, and the
    // fourth repeats the second.
    const auto colours = [&](const char* line) {
        const Effector& d = Single(line);
        return std::vector<uint32_t>{Operand<uint32_t>(d, 1), Operand<uint32_t>(d, 5),
                                     Operand<uint32_t>(d, 9), Operand<uint32_t>(d, 13)};
    };
    EXPECT_EQ(colours("ef_color ff0000ff"),
              (std::vector<uint32_t>{0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff}));
    EXPECT_EQ(colours("ef_color 11 22"), (std::vector<uint32_t>{0x11, 0x22, 0x11, 0x22}));
    EXPECT_EQ(colours("ef_color 11 22 33"), (std::vector<uint32_t>{0x11, 0x22, 0x33, 0x22}));
    EXPECT_EQ(colours("ef_color FF00aA11 1234567890")[0], 0xff00aa11u);
    EXPECT_EQ(colours("ef_color FF00aA11 1234567890")[1], 0x34567890u) << "the last eight digits count";
    EXPECT_EQ(colours("ef_color 0x12ab")[0], 0u) << "no prefix is known: the x stops the colour";

    struct Trail {
        const char* line;
        int32_t count;
        int32_t mode;
    };
    // The count is held to 4..255: 2 becomes 4 and 300 becomes 255, while -1 also goes to the
    // upper limit, not the lower. Plane names match in any letter case, and an unknown name falls
    // back to mode 0 without rejecting the line.
    const Trail trails[] = {
        {"ef_point_trail 2 1 1", 4, 0},
        {"ef_point_trail 300 1 1", 255, 0},
        {"ef_point_trail -1 1 1", 255, 0},
        {"ef_point_trail 20 1 1 PlaneXZ", 20, 2},
        {"ef_point_trail 20 1 1 sideways", 20, 0},
        {"ef_point_trail 20 1 1 planez", 20, 4},
    };
    for (const Trail& t : trails) {
        const Effector& d = Single(t.line);
        EXPECT_EQ(Operand<int32_t>(d, 1), t.count) << t.line;
        // The mode follows the opcode, the 4-byte count and two ranges: 1 + 4 + 2 * R.
        EXPECT_EQ(Operand<int32_t>(d, 5 + 2 * R), t.mode) << t.line;
    }

    // The target word is compared without regard to case and stored as a number after the name and
    // two ranges; "room" is 10 and "building", below, is 11.
    EXPECT_EQ(Operand<int32_t>(Single("ef_effect_on glow 1 2 ROOM"), 1 + P + 2 * R), 10);
    // The layout is pointer, range, pointer, target, the same size as for ef_set_swap_package. The
    // word NULL compiles to a null pointer, and the pointer slot this keyword has no argument for
    // is null too.
    const Effector& swap = Single("ef_remove_swap_package 1 NULL building");
    EXPECT_EQ(Operand<void*>(swap, 1), nullptr);
    EXPECT_EQ(Operand<void*>(swap, 1 + P + R), nullptr);
    EXPECT_EQ(Operand<int32_t>(swap, 1 + 2 * P + R), 11);

    // The far distance must lie beyond the near one: 100 is below 500, so it becomes 500 + 1 =
    // 501, and the stored square is 501 * 501 = 251001. The next case shows the outer limits, 1
    // for near and 1024 for far.
    const Effector& far = Single("ef_fade_distance 500 100");
    EXPECT_EQ(far.fadeNear, 500.0f);
    EXPECT_EQ(far.fadeFar, 501.0f);
    EXPECT_EQ(far.fadeFarSquared, 251001.0f);
    const Effector& clamped = Single("ef_fade_distance 0 5000");
    EXPECT_EQ(clamped.fadeNear, 1.0f);
    EXPECT_EQ(clamped.fadeFar, 1024.0f);

    // A single number is the z component, with x and y zero.
    const Effector& gravity = Single("ef_gravity -9.8");
    EXPECT_EQ(Operand<RangeValue>(gravity, 1).Base(), 0.0f);
    EXPECT_EQ(Operand<RangeValue>(gravity, 1 + R).Base(), 0.0f);
    EXPECT_FLOAT_EQ(Operand<RangeValue>(gravity, 1 + 2 * R).Base(), -9.8f);

    EXPECT_EQ(Operand<int32_t>(Single("ef_audio_priority -7xyz"), 1), -7);
    EXPECT_EQ(Single("ef_lifespan 2.5").lifespan, 2.5f);
}

TEST_F(EffectFactoryTest, EmitCountWarningCloakAndReopening)
{
    // The emit count is dropped, with a warning, when a later sound line is compiled. The check
    // belongs to the sound line: in the reverse order, tested below, the count stays.
    const Effector& sound = Single("ef_emit_count 3\nef_audio boom");
    EXPECT_EQ(sound.flags & Effector::kEmitCount, 0u);
    EXPECT_TRUE(log.Contains("Warning!!! EFFECT: t has an EmitCount of 3.000!!"));
    EXPECT_EQ(Single("ef_emit_count 3\nef_wave_package w").flags & Effector::kEmitCount, 0u);
    EXPECT_NE(Single("ef_audio boom\nef_emit_count 3").flags & Effector::kEmitCount, 0u);

    // Only the exact spelling cloaks. Interned names keep the first spelling the process saw, so the other
    // spelling cannot be tried in the same process.
    Load("ef_begin AMS_cloak\nef_end\n");
    EXPECT_EQ(Find("AMS_cloak")->flags & Effector::kCloak, 0u);

    Effector& first = Single("ef_emit_count 3\nef_lifespan 1");
    EngineHandle* handle = first.GetHandle();
    // Opening a section under an existing name reuses the same object and handle, so pointers held
    // elsewhere stay good. Only the contents start over: flags are reset, code is written from the
    // first byte, and the redefinition count goes up so instances can tell they are outdated.
    parser.ExecuteLines("ef_begin t\nef_size 2\nef_end\n");
    EXPECT_EQ(Find("t"), &first);
    EXPECT_EQ(first.GetHandle(), handle);
    EXPECT_EQ(handle->object, &first);
    EXPECT_EQ(first.redefinitionCount, 1);
    EXPECT_EQ(first.flags & (Effector::kEmitCount | Effector::kLifespan), 0u)
        << "the old settings no longer apply";
    EXPECT_TRUE(first.IsInfinite());
    EXPECT_EQ(first.code[0], EF_SIZE);

    // A line outside any section is ignored.
    parser.ExecuteLines("ef_size 5\nef_end\n");
    // One ef_size instruction plus the end marker. The section was closed above, so the stray line
    // had no definition to append to.
    EXPECT_EQ(first.codeLength, 1 + R + 1);
}

TEST_F(EffectFactoryTest, AFullCodeBufferDropsLinesButKeepsItsEnd)
{
    std::string lines;
    for (int i = 0; i < 120; ++i)
        lines += "ef_size 1\n"; // 37 bytes each: 110 fit in 4095
    lines += "ef_centered\nef_size 2\n";
    const Effector& d = Single(lines);
    // 110 lines fill 110 * 37 = 4070 bytes, and another would reach 4107. The one-byte ef_centered
    // still fits at 4071, the last ef_size does not, and the end marker makes 4072. A line is thus
    // dropped whole, never cut short.
    EXPECT_EQ(d.codeLength, 110 * (1 + R) + 1 + 1) << "the shorter line after the dropped ones still fits";
    EXPECT_EQ(d.code[d.codeLength - 2], EF_CENTERED);
    EXPECT_EQ(d.code[d.codeLength - 1], EF_END);
    EXPECT_LE(d.codeLength, Effector::kCodeCapacity - 1);
}

TEST_F(EffectFactoryTest, NestedAndSelfNamingDefinitionsCompileOnce)
{
    // The definitions name each other and themselves. Resolving those names must find the
    // definition already being compiled; opening it again would raise its redefinition count or
    // recurse.
    Load("ef_begin parent\nef_effect child parent\nef_emitter child 1\nef_end\n"
         "ef_begin child\nef_lifespan 1\nef_effect parent child\nef_end\n"
         "ef_begin self\nef_lifespan 1\nef_effect self\nef_end\n");
    Effector* parent = Find("parent");
    ASSERT_NE(parent, nullptr);
    // "self" is in the list too but is not counted, since nothing has looked it up yet.
    EXPECT_EQ(effects->GetDefinitionCount(), 2u) << "the child was compiled by the parent's trial build";
    Effector* child = Find("child");
    EXPECT_EQ(child->redefinitionCount, 0);
    EXPECT_EQ(parent->redefinitionCount, 0);
    EXPECT_EQ(effects->GetOpenDefinition(), nullptr);
    // The parent's list resolved to the finite child and, the parent being infinite, to null.
    EXPECT_EQ(Operand<Effector*>(*parent, 2), child);
    EXPECT_EQ(Operand<Effector*>(*parent, 2 + P), nullptr);

    Effector* self = Find("self");
    ASSERT_NE(self, nullptr);
    // The lifespan instruction takes 1 + R bytes, then two bytes precede the first pointer. Having
    // a lifespan, "self" is finite and so may appear in its own effect list, unlike "parent".
    EXPECT_EQ(Operand<Effector*>(*self, 1 + R + 2), self);
    EXPECT_EQ(self->redefinitionCount, 0);
    EXPECT_EQ(Find("missing"), nullptr);
    // A definition that exists but is of the wrong kind gives null, just as a missing name does.
    EXPECT_EQ(Find("parent", EffectFactory::kFiniteOnly), nullptr);
    EXPECT_EQ(Find("child", EffectFactory::kInfiniteOnly), nullptr);
    EXPECT_EQ(Find("child", EffectFactory::kFiniteOnScreen), child);
}

TEST_F(EffectFactoryTest, RandomRangeCasesOfTheEffectValues)
{
    RangeValue noSpread;
    // The text reads base:spread<low:high>. The limits 6..7 exclude the base 5, yet 5 comes back,
    // because with a spread of 0 the value returns before any clamping.
    noSpread.Parse("5:0<6:7>");
    EXPECT_EQ(noSpread.Evaluate(), 5.0f) << "no spread means no clamp";
    RangeValue uniform;
    // The spread is the full width, half on each side: 10:4 gives 8 to 12. The second range has
    // the same base and spread, but its limits cut results to 9..11.
    uniform.Parse("!10:4");
    RangeValue clamped;
    clamped.Parse("10:4<9:11>");
    for (int i = 0; i < 200; ++i) {
        const float u = uniform.Evaluate();
        EXPECT_TRUE(u >= 8.0f && u <= 12.0f) << u;
        const float c = clamped.Evaluate();
        EXPECT_TRUE(c >= 9.0f && c <= 11.0f) << c;
    }
    std::string text;
    uniform.Format(text);
    EXPECT_EQ(text, "!10.000:4.000");
    // After all the draws above, the reset must bring back the start of the sequence, so its first
    // value is known exactly.
    ResetRandom();
    EXPECT_EQ(RandomFloat01(), 38.0f / 32767.0f);
}

TEST_F(EffectFactoryTest, CreationCountsEveryOtherAndEmitCount)
{
    // An every-other value of 0 refuses each creation here and 1 refuses none. Emit counts of 0 or
    // below create nothing, and 2000 is cut to 1024, which gives the final total of 20 + 1024.
    Load("ef_begin never\nef_every_other 0\nef_end\nef_begin always\nef_every_other 1\nef_end\n"
         "ef_begin many\nef_emit_count 2000\nef_end\nef_begin none\nef_emit_count 0\nef_end\n"
         "ef_begin negative\nef_emit_count -3\nef_end\n");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Start(Find("never")), nullptr);
        EXPECT_NE(Start(Find("always")), nullptr);
    }
    EXPECT_EQ(effects->GetLiveEffectCount(), 20);
    EXPECT_EQ(Start(Find("none")), nullptr);
    EXPECT_EQ(Start(Find("negative")), nullptr);
    EXPECT_NE(Start(Find("many")), nullptr);
    EXPECT_EQ(effects->GetLiveEffectCount(), 20 + 1024);
}

TEST_F(EffectFactoryTest, OnlyTheFirstInstanceOfACreationPlacesADecal)
{
    Load("ef_begin mark\nef_decal scorch\nef_emit_count 3\nef_end\n");
    RaytraceTask hit;
    hit.hitFlag = true;
    ASSERT_NE(Start(Find("mark"), {}, &hit), nullptr);
    // The emit count makes three instances from one call, but the surface is marked once.
    EXPECT_EQ(effects->GetLiveEffectCount(), 3);
    EXPECT_EQ(decals.placed, 1);
    hit.hitFlag = false;
    Start(Find("mark"), {}, &hit);
    EXPECT_EQ(decals.placed, 1) << "a surface that was not hit takes no mark";
}

TEST_F(EffectFactoryTest, OversizedOpStreamsAreNeverInstantiated)
{
    std::string big;
    for (int i = 0; i < 90; ++i)
        big += "ef_material m" + std::to_string(i) + "\n"; // 12 op bytes each
    std::string huge;
    // Each line costs only 2 + P bytes of code, so 180 of them fit the code buffer. The instance
    // instructions do not: 180 * 12 = 2160 bytes exceed the 2048 of the trial build.
    for (int i = 0; i < 180; ++i)
        huge += "ef_material m\n";
    Load("ef_begin big\n" + big + "ef_end\nef_begin huge\n" + huge + "ef_end\n");
    Effector* d = Find("big");
    // 90 instructions of 12 bytes and a 4-byte end marker make 1084. That passes the trial build
    // but suits no instance size, so the definition exists and each attempt to start it fails.
    EXPECT_EQ(d->opLength, 90 * 12 + 4);
    EXPECT_EQ(d->sizeClass, Effector::kUnbuildableClass);
    // Drops messages from compiling, so the count below covers only the two failed starts.
    log.Clear();
    EXPECT_EQ(Start(d), nullptr);
    EXPECT_EQ(Start(d), nullptr);
    int reports = 0;
    for (const auto& line : log.Lines())
        reports += line.text.find("Failed to allocate an effect!") != std::string::npos;
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(effects->GetPool(2).GetInUse(), 0) << "the reference went back";

    EXPECT_EQ(Find("huge")->sizeClass, Effector::kUnbuildableClass);
    EXPECT_LE(Find("huge")->opLength, Effector::kTrialOpCapacity);
    EXPECT_TRUE(log.Contains("needs more than 2048 bytes"));
}

TEST_F(EffectFactoryTest, ClassZeroPurgeAndPoolFallback)
{
    Load("ef_begin debris\nef_collision\nef_lifespan 5\nef_end\nef_begin rock\nef_collision\nef_end\n"
         "ef_begin smoke\nef_emit_count 1000\nef_end\n");
    Effector* debris = Find("debris");
    ASSERT_EQ(debris->poolClass, 0);
    // The looping rock shares the pool with the debris, so it counts toward the purge limit
    // although the purge spares it.
    Effect* infinite = Start(Find("rock"));
    std::vector<Effect*> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(Start(debris));
    // The 100th debris found 100 instances in use, the rock and 99 debris, and that did not
    // trigger a purge; the next one finds 101 and does. The purge marks instances as expired
    // without releasing them, so the kept pointers can still be read.
    for (Effect* e : made)
        EXPECT_EQ(e->flags & Effect::kExpired, 0u);
    Effect* next = Start(debris); // 101 in use before it: a purge
    for (Effect* e : made)
        EXPECT_NE(e->flags & Effect::kExpired, 0u);
    EXPECT_EQ(infinite->flags & Effect::kExpired, 0u) << "looping effects are not purged";
    EXPECT_EQ(next->flags & Effect::kExpired, 0u);
    // The pool is still over the limit here, so only the time since the last purge holds a second
    // one back. Advancing by 0.2 s below lifts that.
    Effect* within = Start(debris);
    EXPECT_EQ(next->flags & Effect::kExpired, 0u) << "no second purge within 0.1 s";
    core.SetFrameTime(0.2f);
    Start(debris);
    EXPECT_NE(within->flags & Effect::kExpired, 0u);
    // The collision set stops at 64 entries although 104 colliding instances were created;
    // creation itself does not fail when the set is full.
    EXPECT_EQ(effects->GetCollisionSet()->GetCount(), 64);

    Effector* smoke = Find("smoke");
    ASSERT_EQ(smoke->poolClass, 2);
    effects->ReleaseAll();
    EXPECT_EQ(effects->GetCollisionSet()->GetCount(), 0);
    Start(smoke);
    Start(smoke);
    // Two starts ask for 2000 instances but get 200 + 1000 + 200 = 1400. Once its own pool is
    // full, an effect spills over into the others, so one busy effect can use up all three.
    EXPECT_EQ(effects->GetRunningEffectCount(2), 200);
    EXPECT_EQ(effects->GetRunningEffectCount(1), 1000);
    EXPECT_EQ(effects->GetRunningEffectCount(0), 200);
    EXPECT_EQ(Start(smoke), nullptr) << "every pool of the chain is empty";
}

TEST_F(EffectFactoryTest, SpoolingFadesAndZones)
{
    Load("ef_begin loop\nef_end\nef_begin burst\nef_lifespan 1\nef_end\n");
    const int32_t zero[3] = {0, 0, 0};
    // The "true" asks for spooling, which only a looping effect gets. A finite one is created
    // normally and takes nothing from the spool pool.
    Effect* burst = effects->CreateEffect(InternedName("burst"), {}, zero, nullptr, 0, nullptr, true,
                                          EffectFactory::kAny);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->flags & Effect::kSpooled, 0u) << "a finite creation is not spooled";
    EXPECT_EQ(effects->GetPool(EffectFactory::kSpoolPool).GetInUse(), 0);

    Effect* loop =
        effects->CreateEffect(InternedName("loop"), {}, zero, nullptr, 0, nullptr, true, EffectFactory::kAny);
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(loop->flags & Effect::kSpooled, 0u);
    EXPECT_EQ(effects->GetPool(EffectFactory::kSpoolPool).GetInUse(), 1);
    loop->TerminateEffectDeSpool({1, 2, 3}, zero);
    EXPECT_NE(loop->flags & Effect::kExpired, 0u) << "no position was ever recorded";

    Effect* path =
        effects->CreateEffect(InternedName("loop"), {}, zero, nullptr, 0, nullptr, true, EffectFactory::kAny);
    // The recorded point and the end point passed next form a path that is walked by elapsed time.
    // After 0.04 s and 0.06 s it is still waiting; at 0.08 s it ends, standing on the last point
    // and expired.
    path->AddSpoolPosition({5, 0, 0}, zero);
    path->TerminateEffectDeSpool({9, 0, 0}, zero);
    EXPECT_EQ(path->StepSpool(0.04f), Effect::SpoolStep::kWaiting);
    EXPECT_EQ(path->StepSpool(0.02f), Effect::SpoolStep::kWaiting);
    EXPECT_EQ(path->StepSpool(0.02f), Effect::SpoolStep::kEnded);
    EXPECT_EQ(path->localPosition.x, 9.0f);
    EXPECT_NE(path->flags & Effect::kExpired, 0u);
    effects->ReleaseSpooled(path);
    // The one left is the first loop: expired, but not yet released. Expiry alone does not free a
    // pool slot.
    EXPECT_EQ(effects->GetPool(EffectFactory::kSpoolPool).GetInUse(), 1);

    burst->alpha = 100;
    // A zero duration acts at once through the hidden flag and leaves alpha alone, so fading back
    // in restores 100. With a duration the rate is 255 / 2 = 127.5 per second, from the full range
    // and not from the current alpha.
    burst->FadeOut(0.0f);
    EXPECT_NE(burst->flags & Effect::kHidden, 0u);
    burst->FadeIn(0.0f);
    EXPECT_EQ(burst->flags & Effect::kHidden, 0u);
    EXPECT_EQ(burst->alpha, 100);
    burst->FadeOut(2.0f);
    EXPECT_NE(burst->flags & Effect::kFadingOut, 0u);
    EXPECT_EQ(burst->fadeRate, 127.5f);

    Effector* finite = Find("burst");
    // The viewer starts in the first zone, where finite effects must lie strictly inside the same
    // zone. From x = 50, outside both zones, the rule turns round: open ground is allowed, and
    // points inside either zone are refused.
    effects->AddZone(1, {0, 0, 0}, 10);
    effects->AddZone(2, {100, 0, 0}, 10);
    effects->SetViewerPosition({1, 0, 0});
    EXPECT_EQ(Start(finite, {50, 0, 0}), nullptr) << "outside the viewer's zone";
    EXPECT_EQ(Start(finite, {10, 0, 0}), nullptr) << "on the zone's edge is not inside";
    EXPECT_NE(Start(finite, {5, 0, 0}), nullptr);
    EXPECT_NE(Start(Find("loop"), {50, 0, 0}), nullptr) << "looping effects are placed anyway";
    effects->SetViewerPosition({50, 0, 0});
    EXPECT_NE(Start(finite, {50, 0, 0}), nullptr);
    EXPECT_EQ(Start(finite, {5, 0, 0}), nullptr);
    EXPECT_EQ(Start(finite, {100, 0, 0}), nullptr);
    EXPECT_TRUE(effects->IsCulledByZone({101, 0, 0}));
    effects->ClearZones();
    EXPECT_FALSE(effects->IsCulledByZone({101, 0, 0}));
}

TEST_F(EffectFactoryTest, OpStreams)
{
    // Three cases: a looping ramp, a ping-pong ramp with value conversions, and an infinite
    // definition whose lines mostly become instance fields instead of instructions.
    Load("ef_begin ramp\nef_color 11223344\nef_color_ramp_loop\nef_color_ramp1 ff0000 1\n"
         "ef_color_ramp2 00ff00 2\nef_color_ramp_fixup\nef_effect nothing\nef_end\n"
         "ef_begin pong\nef_color_ramp_ping_pong\nef_color_ramp1 ff 1\nef_color_ramp2 ee "
         "2\nef_color_ramp_fixup\n"
         "ef_lifespan 1\nef_fadeoutend 0.5\nef_angle 90\nef_random_alpha 300\nef_spin_up 4\nef_end\n"
         "ef_begin kept\nef_fadeoutend 0.5\nef_startdelay 2\nef_audio_volume 99.6\nef_point_trail 9 0.01 "
         "2\nef_end\n");
    Effect* ramp = Start(Find("ramp"));
    ASSERT_NE(ramp, nullptr);
    // The word after 92 is the whole cycle time, 1 + 2 + 2 = 5, although it stands before the
    // steps it sums; the last 2 is the added closing step. After 31 the null pointer fills two
    // words, so the list assumes 8-byte pointers.
    std::vector<uint32_t> expected = {13,         0x11223344, 92,       Bits(5.0f), 41, 0xff0000,
                                      Bits(1.0f), 42,         0x00ff00, Bits(2.0f), 49, 0x11223344,
                                      Bits(2.0f), 94,         31,       0,          0,  40};
    EXPECT_EQ(Words(*ramp), expected) << "a looping ramp closes with a step back to the start colour; an "
                                         "unknown effect stays as a null entry";

    Effect* pong = Start(Find("pong"));
    // Ping-pong adds no closing step, so the total is 1 + 2 = 3. 90 degrees become 4096, a quarter
    // of 16384; alpha 300 is held to 255 and moved into the top byte; a spin-up of 4 is stored as
    // 1 / 4. The lifespan writes no instruction and is read from the instance below.
    expected = {93, Bits(3.0f), 41, 0xff,          Bits(1.0f), 42,          0xee, Bits(2.0f),  94,
                29, Bits(0.5f), 9,  Bits(4096.0f), 84,         0xff000000u, 96,   Bits(0.25f), 40};
    EXPECT_EQ(Words(*pong), expected);
    EXPECT_EQ(pong->lifespan, 1.0f);

    Effect* kept = Start(Find("kept"));
    // The trail spacing 0.01 is raised to 0.03. Start delay and volume appear only as instance
    // fields, and the volume 99.6 is rounded to 100.
    expected = {88, 9, Bits(0.03f), Bits(2.0f), 0, 40};
    EXPECT_EQ(Words(*kept), expected) << "an infinite definition drops its end fade";
    EXPECT_EQ(kept->flags & (Effect::kStartDelayPending | Effect::kHasPointTrail | Effect::kInfinite),
              Effect::kStartDelayPending | Effect::kHasPointTrail | Effect::kInfinite);
    EXPECT_EQ(kept->startDelay, 2.0f);
    EXPECT_EQ(kept->audioVolume, 100);

    // Code that a compiler never writes stops the build with its end marker.
    Effector* damaged = Find("kept");
    damaged->code[0] = EF_EMIT_COUNT;
    log.Clear();
    Effect* cut = Start(damaged);
    EXPECT_EQ(Words(*cut), std::vector<uint32_t>{40});
    EXPECT_TRUE(log.Contains("Bad Effect OPCODE"));
}

TEST_F(EffectFactoryTest, UpdatesReleaseFinishedInstancesAndPlayTheirSounds)
{
    Load("ef_begin spark\nef_lifespan 0.2\nef_end\n");
    FakeAudio audio;
    AudioServices::Set(&audio);
    // Doubled time turns an update of 0.1 s into 0.2 s, exactly the spark's lifespan.
    effects->SetTimeScale(2.0f);
    Effect* spark = Start(Find("spark"));
    EngineHandle* handle = spark->GetHandle();
    Start(Find("spark"));
    EXPECT_EQ(effects->GetLiveEffectCount(), 2);

    EffectSoundRequest positional;
    positional.name = InternedName("near");
    positional.positional = 1;
    positional.position = {10, 0, 0};
    positional.distance = 20;
    positional.volume = 90;
    positional.priority = 2;
    // A copy that differs in name and position: it lies at 20, exactly its distance from the
    // listener, where the first lies at 10.
    EffectSoundRequest edge = positional;
    edge.name = InternedName("edge");
    edge.position = {20, 0, 0};
    EffectSoundRequest plain;
    plain.name = InternedName("click");
    effects->QueueSound(plain);
    effects->QueueSound(positional);
    effects->QueueSound(edge);

    effects->UpdateAll({0, 0, 0}, 0.1f);
    EXPECT_EQ(spark->age, 0.2f) << "scaled time: the lifespan is reached and the instance runs once more";
    EXPECT_EQ(audio.played, (std::vector<std::string>{"2d click 1", "3d near 1 10 v0 20 90 2"}))
        << "a positional sound plays only strictly within its distance";
    // The queue is emptied whether or not a sound was near enough to play.
    EXPECT_EQ(effects->GetQueuedSoundCount(), 0u);

    effects->UpdateAll({0, 0, 0}, 0.1f); // both finish
    EXPECT_EQ(effects->GetLiveEffectCount(), 0);
    // Release clears the handle, so a holder can see that the instance is gone. That holds only
    // until the slot is used again, as shown next.
    EXPECT_EQ(handle->object, nullptr);
    // The storage is reused by the next instance, which the kept handle then reaches.
    Effect* again = Start(Find("spark"));
    EXPECT_EQ(again, spark);
    EXPECT_EQ(handle->object, again);

    // Pausing and disabling both stop instances from ageing, but only disabling is shown to refuse
    // new ones. The pause flag is taken off first so the second check rests on SetEnabled alone.
    core.passFlags |= RenderCore::kEffectsPaused;
    effects->UpdateAll({0, 0, 0}, 0.1f);
    EXPECT_EQ(again->age, 0.0f);
    core.passFlags &= ~RenderCore::kEffectsPaused;
    effects->SetEnabled(false);
    EXPECT_EQ(Start(Find("spark")), nullptr);
    effects->UpdateAll({0, 0, 0}, 0.1f);
    EXPECT_EQ(again->age, 0.0f);
}

TEST_F(EffectFactoryTest, TargetsParentsWorldSpaceAndFadeDistance)
{
    Load("ef_begin beam\nef_point_pair 1 2 3\nef_point_pair1 4 5 6\nef_point_pair2 7 8 9\nef_emit_count 5\n"
         "ef_lifespan 1\nef_end\n"
         "ef_begin glued\nef_lifespan 1\nef_end\nef_begin dropped\nef_world_space\nef_lifespan 1\nef_end\n"
         "ef_begin faded\nef_lifespan 1\nef_fade_distance 10 20\nef_end\n");
    const int32_t zero[3] = {0, 0, 0};
    // The target replaces the operands of ef_point_pair and ef_point_pair1, while ef_point_pair2
    // keeps its 7 8 9. The plain start below shows that the definition itself was not changed.
    Effect* beam = effects->CreateEffectWithTarget(InternedName("beam"), {}, {9, 9, 9}, zero, nullptr, 0,
                                                   nullptr, false, EffectFactory::kAny);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(effects->GetLiveEffectCount(), 1) << "a two-point effect is made once, whatever its emit count";
    std::vector<uint32_t> expected = {20,      Bits(9), Bits(9), Bits(9), 71,      Bits(9), Bits(9),
                                      Bits(9), 61,      Bits(7), Bits(8), Bits(9), 40};
    EXPECT_EQ(Words(*beam), expected);
    Effect* plain = Start(Find("beam"));
    EXPECT_EQ(Words(*plain)[1], Bits(1));

    animfakes::FakeMeshSequence sequence({InternedName("root")});
    Matrix bone;
    bone.SetIdentity();
    // Moves the bone 10 along x, so a parent-relative offset of 1 and its world position 11 can be
    // told apart.
    bone.m[3][0] = 10.0f;
    sequence.boneMatrices.push_back(bone);
    Effect* glued = effects->ExecuteEffector(Find("glued"), {1, 0, 0}, zero, &sequence, 0, nullptr, false);
    EXPECT_EQ(glued->parent, &sequence);
    EXPECT_EQ(glued->localPosition.x, 1.0f);
    Effect* dropped =
        effects->ExecuteEffector(Find("dropped"), {1, 0, 0}, zero, &sequence, 0, nullptr, false);
    EXPECT_EQ(dropped->parent, nullptr) << "placed at the parent's point once and left free";
    EXPECT_EQ(dropped->localPosition.x, 11.0f);
    const int live = effects->GetLiveEffectCount();
    effects->ReleaseByParent(&sequence);
    // Only the glued instance goes. The dropped one was started from the same parent but keeps no
    // link to it.
    EXPECT_EQ(effects->GetLiveEffectCount(), live - 1);
    EXPECT_EQ(glued->GetHandle()->object, nullptr);

    // Puts the camera at the origin, so an effect's x is its distance: 21 is past the far limit of
    // 20 and is not created, while 19 lies between 10 and 20 and is created with distance fading
    // on.
    core.SetCamera(0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(Start(Find("faded"), {21, 0, 0}), nullptr) << "beyond the fade distance";
    Effect* near = Start(Find("faded"), {19, 0, 0});
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->fadeFar, 20.0f);
    EXPECT_NE(near->state & Effect::kDistanceFade, 0u);
}

TEST_F(EffectFactoryTest, ReprogrammingImmediateDrawingAndLoadTimePlacement)
{
    Load("ef_begin loop\nef_size 1\nef_end\nef_begin child\nef_lifespan 1\nef_end\n"
         "ef_begin host\nef_execute child 1 2 3\nef_end\n");
    Effect* loop = Start(Find("loop"));
    // While the definition is unchanged the same instance comes back. After a redefinition its
    // seen revision no longer matches, so it is expired and a new one is built, and callers must
    // go on with the returned pointer.
    EXPECT_EQ(effects->GetReprogrammedEffect(loop), loop);
    parser.ExecuteLines("ef_begin loop\nef_size 2\nef_end\n");
    Effect* replacement = effects->GetReprogrammedEffect(loop);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, loop);
    EXPECT_NE(loop->flags & Effect::kExpired, 0u);
    EXPECT_EQ(replacement->seenRevision, 1);
    EXPECT_EQ(Words(*replacement)[1], Bits(2));
    EXPECT_EQ(effects->GetReprogrammedEffect(replacement), replacement);

    const int depth = core.GetStackDepth();
    // The instance is switched off beforehand to show that immediate drawing still updates it and
    // then restores the off state, the matrix stack depth and the pass flags.
    replacement->state |= Effect::kOff;
    Effect::ExecuteRenderImmediate(replacement, 0.1f);
    EXPECT_FLOAT_EQ(replacement->age, 0.1f) << "the instance is switched on for the update";
    EXPECT_NE(replacement->state & Effect::kOff, 0u);
    EXPECT_EQ(core.GetStackDepth(), depth);
    EXPECT_EQ(core.passFlags & (RenderCore::kDrawingEffects | RenderCore::kImmediateEffects), 0u);

    // Taken before the first lookup of "host", since that lookup replays its section and
    // ef_execute acts at that moment, not when a host instance starts.
    const int live = effects->GetLiveEffectCount();
    ASSERT_NE(Find("host"), nullptr);
    EXPECT_EQ(effects->GetLiveEffectCount(), live + 1)
        << "ef_execute placed the child while the list replayed";
}

TEST(PointTrailSampling, JumpsAndPauses)
{
    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // The trail is never handed this object, yet it depends on its frame time, as the 0.6 s pause
    // below shows.
    RenderCore core;
    PointTrail trail(16, 1.0f, 2.0f, PointTrail::kFaceCamera);
    EXPECT_TRUE(trail.AddPoint({0, 0, 0}, 0.01f));
    EXPECT_EQ(trail.count, 1);
    EXPECT_FALSE(trail.AddPoint({0.5f, 0, 0}, 0.01f)) << "within a spacing of the last fixed point";
    EXPECT_EQ(trail.count, 1);

    // The jump is filled from the last fixed point at 0: points at 1 to 64, then 100 itself, 65 in
    // all. With room for 16, index 0 is 100, index 1 is 64 and index 15 is 64 - 14 = 50.
    EXPECT_TRUE(trail.AddPoint({100, 0, 0}, 0.01f));
    EXPECT_EQ(trail.count, 16) << "65 appended, the newest 16 kept";
    EXPECT_NE(trail.flags & PointTrail::kRingFull, 0);
    EXPECT_EQ(trail.PointAt(0).x, 100.0f);
    EXPECT_EQ(trail.PointAt(1).x, 64.0f) << "64 steps of one spacing, then the point itself";
    EXPECT_EQ(trail.PointAt(15).x, 50.0f);
    // Three calls of 0.01 s have added up, including the one that returned false, and the sum is
    // scaled by the trail's third argument, 2.
    EXPECT_FLOAT_EQ(trail.PointAt(0).s, 0.03f * 2.0f);

    // The newest point rides with the emitter until it has moved a full spacing.
    EXPECT_FALSE(trail.AddPoint({100.5f, 0, 0}, 0.01f));
    EXPECT_EQ(trail.PointAt(0).x, 100.5f);
    // The spacing is measured from the fixed point at 100, not from the carried point: 101.2 is
    // 1.2 away from the first but only 0.7 from the second. The carried point then stays where it
    // was, at 100.5.
    EXPECT_TRUE(trail.AddPoint({101.2f, 0, 0}, 0.01f));
    EXPECT_EQ(trail.PointAt(0).x, 101.2f);
    EXPECT_EQ(trail.PointAt(1).x, 100.5f);

    core.SetFrameTime(0.6f);
    EXPECT_TRUE(trail.AddPoint({200, 0, 0}, 0.01f));
    EXPECT_EQ(trail.count, 1) << "a pause of 0.6 s starts a new trail";
    EXPECT_EQ(trail.flags & PointTrail::kRingFull, 0);
    // The accumulated time restarts with the trail: 0.01 * 2.
    EXPECT_FLOAT_EQ(trail.PointAt(0).s, 0.02f);
}

} // namespace
