// Tests of the addendum: its keywords read from "addendum.lst", aliases and nudges, placed effects through
// the effect factory, and saves that load back into equal packages.
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks AddendumFactory through both of its entrances: text lines run by the engine's command
// parser, and direct calls such as AddEffectInstance, SetOutline and AddBone. The recording host
// hands Load its text from memory, while Save writes a real file into a temporary folder. Placed
// effects go to FakeEffects, whose journal of starts and ends the tests compare. A test that
// places effects destroys the factory before its local FakeEffects goes out of scope. Flat turns
// points into one list of floats, so that a whole outline is compared at once.
std::vector<float> Flat(const std::vector<Vector3d>& points)
{
    std::vector<float> values;
    for (const Vector3d& p : points)
        values.insert(values.end(), {p.x, p.y, p.z});
    return values;
}

// Definitions are the names given; the effects it starts are storage of its own, numbered from 1 in the
// journal, which notes every start and end. Registers itself as the engine's effect factory while it lives.
class FakeEffects final : public EffectFactory {
public:
    Effector* FindEffector(InternedName name) override
    {
        // The returned Effector is really the interned name's text under a cast. It is only cast
        // back to text here and must never be used as a real Effector. A name missing from
        // versions gives null, which is how a test makes an effect unknown.
        const auto found = versions.find(name.Text());
        return found != versions.end() ? reinterpret_cast<Effector*>(const_cast<char*>(name.Text()))
                                       : nullptr;
    }
    int32_t GetEffectorVersion(const Effector* effector) override
    {
        // The operator[] would add a missing name with version 0, but a pointer from FindEffector
        // names an entry that was there when it was looked up.
        return versions[reinterpret_cast<const char*>(effector)];
    }
    Effect* ExecuteEffector(Effector* effector, const Vector3d& at, const int32_t rotation[3]) override
    {
        // Positions are written with %g and rotations in hex, so 11.0f reads "11" and 0x100 reads
        // "100" in the journal.
        char line[128];
        std::snprintf(line, sizeof(line), "start %s %g %g %g %X %X %X",
                      reinterpret_cast<const char*>(effector), at.x, at.y, at.z, rotation[0], rotation[1],
                      rotation[2]);
        journal.push_back(line);
        // A deque keeps its elements in place when it grows at the end, so the pointers handed out
        // stay valid and TerminateEffect can find an effect by its address.
        Effect& made = m_started.emplace_back();
        made.handle = EngineHandle{&made, EHT_EFFECT};
        return &made;
    }
    void TerminateEffect(Effect* effect) override
    {
        // Nothing is removed from m_started, so an effect's number stays its place in the order of
        // starts. An address that is not found adds no line.
        for (size_t i = 0; i < m_started.size(); ++i)
            if (&m_started[i] == effect)
                journal.push_back("end " + std::to_string(i + 1));
    }

    std::map<std::string, int32_t> versions;
    std::vector<std::string> journal;

private:
    std::deque<Effect> m_started;
};

// Owns a keyword that is not the addendum's. Its counter shows whether the parser let "rsc_begin"
// through, both during a load and after it.
class OtherHandler : public EngineCommandHandler {
public:
    OtherHandler() { AddToken("rsc_begin", 0); }
    bool Execute(int, int, const char* const*) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

// Members are destroyed in reverse order, so the factory goes before the parser, the host and the
// log. It is held by pointer so that a test can destroy or replace it earlier. A failed
// ASSERT_TRUE in Load leaves only Load, and the test itself runs on.
class AddendumFactoryTest : public ::testing::Test {
protected:
    void Load(const std::string& text)
    {
        host.files["addendum.lst"] = text;
        ASSERT_TRUE(addendum->Load());
    }

    testkit::CapturingLogSink log;
    testkit::RecordingEngineHost host;
    EngineCommandParser parser;
    std::unique_ptr<AddendumFactory> addendum = std::make_unique<AddendumFactory>();
    testkit::TempDir dir;
};

// One text mixes good lines with lines that must be dropped, so the expectations check both what
// is stored and what is left out.
TEST_F(AddendumFactoryTest, LinesFillPackagesAliasesAndNudges)
{
    OtherHandler other;
    Load("# comment\n"
         "addendum_embedded_effect early 1 2 3 0 0 0\n"
         "addendum_package Tank\n"
         "addendum_embedded_effect smoke 1.5 -2 0.25 4000 0 ff\n"
         "addendum_embedded_effect short 1 2 3 0 0\n"
         "addendum_bone light_bone hull 0 1 2 12z 0x10 a\n"
         "addendum_bone_reprogram turret 1 2 3 0 0 0.7071 0.7071\n"
         "addendum_outline 3 2.5\n"
         "addendum_outline_point 1 0 0\naddendum_outline_point 0 1 0\naddendum_outline_point 0 0 1\n"
         "addendum_outline_point 9 9 9\n"
         "addendum_package buggy\n"
         "addendum_outline 2 1\naddendum_outline_point 5 5 5\n"
         "addendum_outline 0 7\naddendum_outline -1 7\naddendum_outline 70000 7\n"
         "alias old_tank tank\nalias old_tank tank2\n"
         "nudge rock 0 1.5\nnudge rock 3 1.5\nnudge rock 3 9\nnudge rock -2 1\n"
         "rsc_begin not_ours\n");
    EXPECT_EQ(other.calls, 0) << "only the addendum's keywords run";
    EXPECT_TRUE(log.Contains("Outline of 70000 points for buggy refused"));

    const AddendumPackage* tank = addendum->GetPackage(InternedName("tank"));
    ASSERT_NE(tank, nullptr);
    // Only smoke remains: "early" comes before any package line, and "short" has five numbers
    // where six are needed.
    ASSERT_EQ(tank->embeddedEffects.size(), 1u);
    const auto& smoke = tank->embeddedEffects[0];
    EXPECT_EQ(smoke.effect, InternedName("smoke"));
    EXPECT_EQ(smoke.y, -2.0f);
    // The three rotation values are read as hex, so 4000 becomes 0x4000 and ff becomes 0xFF.
    EXPECT_EQ(smoke.a, 0x4000);
    EXPECT_EQ(smoke.c, 0xFF);
    ASSERT_EQ(tank->bones.size(), 1u);
    EXPECT_EQ(tank->bones[0].parent, InternedName("hull"));
    // Reading stops at the first character that is not a hex digit: "12z" gives 0x12, and "0x10"
    // gives 0 because it stops at the x.
    EXPECT_EQ(tank->bones[0].a, 0x12);
    EXPECT_EQ(tank->bones[0].b, 0);
    EXPECT_EQ(tank->bones[0].c, 0xA);
    ASSERT_EQ(tank->boneReprograms.size(), 1u);
    EXPECT_EQ(tank->boneReprograms[0].qw, 0.7071f);
    EXPECT_EQ(tank->outlineCount, 3);
    EXPECT_EQ(tank->outlineHeight, 2.5f);
    // The outline was declared with 3 points, so the fourth, 9 9 9, is ignored.
    EXPECT_EQ(Flat(tank->outlinePoints), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    const AddendumPackage* buggy = addendum->GetPackage(InternedName("buggy"));
    ASSERT_NE(buggy, nullptr);
    // Two points were declared and one was given, so the second stays at zero. The later counts 0,
    // -1 and 70000 change neither the points nor the height, which stays 1 and does not become 7.
    EXPECT_EQ(Flat(buggy->outlinePoints), (std::vector<float>{5, 5, 5, 0, 0, 0}))
        << "the count 0 left it in place";
    EXPECT_EQ(buggy->outlineHeight, 1.0f);
    EXPECT_EQ(addendum->Packages().size(), 2u) << "nothing before the first package";

    InternedName replacement;
    EXPECT_TRUE(addendum->GetAlias(InternedName("old_tank"), replacement));
    // A repeated alias replaces the earlier one, and the lookup goes one way: "tank" itself has no
    // alias.
    EXPECT_EQ(replacement, InternedName("tank2"));
    EXPECT_FALSE(addendum->GetAlias(InternedName("tank"), replacement));
    // Four nudge lines leave two entries. A lookup for 0 finds nothing, and for 3 it returns 1.5
    // and not the later 9.
    EXPECT_EQ(addendum->Nudges().size(), 2u);
    float nudge = 0.0f;
    EXPECT_TRUE(addendum->GetNudge(InternedName("ROCK"), 3, nudge));
    EXPECT_EQ(nudge, 1.5f) << "the first one";
    EXPECT_FALSE(addendum->GetNudge(InternedName("rock"), 0, nudge));

    // While loading, only the addendum's keywords may run. Afterwards the same "rsc_begin" must
    // reach its own handler again, which takes the counter from 0 to 1.
    EXPECT_EQ(parser.GetSecureHandler1(), nullptr) << "the restriction ends with the load";
    parser.ExecuteText("rsc_begin after");
    EXPECT_EQ(other.calls, 1);
}

// Follows placed effects through the journal: started when added, restarted when the definition's
// version changes, and ended with the factory.
TEST_F(AddendumFactoryTest, PlacedEffectsRunRestartAndEnd)
{
    FakeEffects effects;
    effects.versions["smoke"] = 1;
    const int32_t rotation[3] = {0x100, 0x200, 0x300};
    addendum->AddEffectInstance(InternedName("tank"), InternedName("smoke"), {1, 2, 3}, rotation,
                                {10, 20, 30});
    addendum->AddEffectInstance(InternedName("tank"), InternedName("unknown"), {0, 0, 0}, rotation,
                                {0, 0, 0});
    // The two vectors are added to give the start position: 1+10, 2+20, 3+30. "unknown" has no
    // version entry, so it starts nothing.
    EXPECT_EQ(effects.journal, (std::vector<std::string>{"start smoke 11 22 33 100 200 300"}));
    EXPECT_EQ(addendum->PlacedEffects().size(), 2u) << "kept without a running effect";

    addendum->Update(0);
    EXPECT_EQ(effects.journal.size(), 1u);
    // A changed version makes the next Update end effect 1 and start it again at the same place.
    // The Update after that sees the same version and adds no line.
    effects.versions["smoke"] = 2;
    addendum->Update(0);
    addendum->Update(0);
    EXPECT_EQ(effects.journal, (std::vector<std::string>{"start smoke 11 22 33 100 200 300", "end 1",
                                                         "start smoke 11 22 33 100 200 300"}));
    // The factory belongs to the fixture and would outlive the local effects, so it is destroyed
    // here while there is still a journal to write to.
    addendum.reset();
    EXPECT_EQ(effects.journal.back(), "end 2") << "the factory ends the effects it placed";
}

// Saves twice, loads the saved text into a new factory and compares the packages. The input has
// more digits than the file keeps, so the rounding is checked too.
TEST_F(AddendumFactoryTest, ASaveLoadsBackIntoEqualPackagesAndSavesAgainTheSame)
{
    FakeEffects effects;
    effects.versions["spark"] = 1;
    Load("addendum_package tank\n"
         "addendum_embedded_effect smoke 1.23456 -2 0.00004 4000 0 ff\n"
         "addendum_bone light_bone hull 0.5 1 2 FFFF 1 2\n"
         "addendum_bone_reprogram turret 1 2 3 0 0 0.70710678 0.70710678\n"
         "addendum_outline 2 2.5\naddendum_outline_point 1 0 0\naddendum_outline_point -1 0 0\n"
         "alias old_tank tank\n"
         "nudge rock 3 1.5\n");
    const int32_t rotation[3] = {1, 2, 3};
    // Only the first vector is saved, as 0.5 0 0; the 9 9 9 moves the running effect but does not
    // reach the file.
    addendum->AddEffectInstance(InternedName("tank"), InternedName("spark"), {0.5f, 0, 0}, rotation,
                                {9, 9, 9});
    addendum->AddEffectInstance(InternedName("crate"), InternedName("spark"), {0, 0, 1}, rotation, {0, 0, 0});

    const std::string path = dir.File("addendum.lst");
    ASSERT_TRUE(addendum->Save(path.c_str()));
    const std::string first = dir.Read("addendum.lst");
    ASSERT_TRUE(addendum->Save(path.c_str()));
    EXPECT_EQ(dir.Read("addendum.lst"), first) << "each placed effect is merged once";
    // These are smoke from the text and spark from the placed effect. A third entry would mean
    // that the second save had added spark again.
    EXPECT_EQ(addendum->GetPackage(InternedName("tank"))->embeddedEffects.size(), 2u);

    EXPECT_EQ(first.substr(0, 76), std::string(75, '#') + "\n");
    EXPECT_NE(first.find("### The Addendum Data Resource                                           ##\n"
                         "### Contains additions, deletions, or edits to existing crunched assets. ##\n" +
                         std::string(75, '#') + "\n\n"),
              std::string::npos);
    // Floats are written with four decimals, so 1.23456 becomes 1.2346 and 0.00004 becomes 0.0000.
    // Rotation values are written as four upper-case hex digits, so ff becomes 00FF.
    EXPECT_NE(first.find(std::string(85, '#') + "\n#####ADDENDUM PACKAGE FOR DATA ASSET 'tank'\n" +
                         std::string(85, '#') +
                         "\naddendum_package tank\n"
                         "addendum_embedded_effect smoke 1.2346 -2.0000 0.0000 4000 0000 00FF\n"
                         "addendum_embedded_effect spark 0.5000 0.0000 0.0000 0001 0002 0003\n"
                         "addendum_bone light_bone hull 0.5000 1.0000 2.0000 FFFF 0001 0002\n"
                         "addendum_bone_reprogram turret 1.0000 2.0000 3.0000    0.0000 "
                         "0.0000 0.7071 0.7071\n"
                         "addendum_outline 2 2.5000\n"
                         "addendum_outline_point 1.0000 0.0000 0.0000\n"
                         "addendum_outline_point -1.0000 0.0000 0.0000\n" +
                         std::string(85, '#') + "\n\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("alias old_tank tank\n"), std::string::npos);
    EXPECT_EQ(first.find("nudge"), std::string::npos) << "nudges are not written";

    // Packages are compared by their written text, because the floats read back are the rounded
    // ones: 1.23456 in the first factory is 1.2346 in the second.
    const auto packages = [](const AddendumFactory& factory) {
        std::map<std::string, std::string> texts;
        for (const auto& [name, package] : factory.Packages()) {
            std::string text;
            package->Write(text);
            texts[name.Text()] = text;
        }
        return texts;
    };
    const auto before = packages(*addendum);
    // Ends the placed effects while FakeEffects still lives. The new factory then knows spark only
    // as a line of the saved text.
    addendum.reset();
    addendum = std::make_unique<AddendumFactory>();
    Load(first);
    EXPECT_EQ(packages(*addendum), before);
    const AddendumPackage* tank = addendum->GetPackage(InternedName("tank"));
    EXPECT_NEAR(tank->embeddedEffects[0].x, 1.2346f, 1e-6f);
    // The largest four-digit value must come back as 65535 and not turn into -1.
    EXPECT_EQ(tank->bones[0].a, 0xFFFF);
    InternedName replacement;
    EXPECT_TRUE(addendum->GetAlias(InternedName("old_tank"), replacement));
}

// No text is loaded here: SetOutline has to create the package "wall" itself, and AddBone then
// adds to the same package.
TEST_F(AddendumFactoryTest, OutlinesAndBonesSetThroughTheEngineInterface)
{
    const Vector3d points[2] = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_TRUE(addendum->SetOutline(InternedName("wall"), 2, points, 3.0f));
    int32_t count = 0;
    float height = 0.0f;
    const Vector3d* outline = addendum->GetOutline(InternedName("wall"), count, height);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(height, 3.0f);
    EXPECT_EQ(outline[1].z, 6.0f);
    EXPECT_EQ(addendum->GetOutline(InternedName("fence"), count, height), nullptr);
    // The array holds only two points, so both bad counts must be refused before any point is
    // read. The earlier outline of 2 points stays in place.
    EXPECT_FALSE(addendum->SetOutline(InternedName("wall"), 65537, points, 3.0f));
    EXPECT_FALSE(addendum->SetOutline(InternedName("wall"), -1, points, 3.0f));
    EXPECT_EQ(addendum->GetPackage(InternedName("wall"))->outlineCount, 2);

    const int32_t rotation[3] = {4, 5, 6};
    addendum->AddBone(InternedName("wall"), InternedName("flag"), InternedName("pole"), {0, 0, 9}, rotation);
    ASSERT_EQ(addendum->GetPackage(InternedName("wall"))->bones.size(), 1u);
    // The rotation array fills a, b and c in order, so c holds its third value, 6.
    EXPECT_EQ(addendum->GetPackage(InternedName("wall"))->bones[0].c, 6);
}

} // namespace
