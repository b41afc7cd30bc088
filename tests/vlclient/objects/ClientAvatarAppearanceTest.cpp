// A soldier's appearance built on the recording engine by soldiers the client object manager makes: the body
// model of the armour or the empire's coffin, the head with its skin and face hung on the body (or the log
// line of a missing one), the command-rank pieces, the NC heavy armour's invisible shield, skins by battle
// rank with their fallbacks, the decal, the animation system, and weapons hung on their holsters.
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/FakeTimerClock.h"
#include "utils/Timer.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include "support/DefinitionsFixture.h"
#include "support/FakeClientAvatarHost.h"
#include "support/FakeClientObjectHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Short names for the case tables below, where the empire is the first column of many rows.
constexpr int32_t TR = GameObject::kEmpireTR;
constexpr int32_t NC = GameObject::kEmpireNC;
constexpr int32_t VS = GameObject::kEmpireVS;

// A client avatar whose appearance fields the test reads.
class LookedAtAvatar : public ClientAvatar {
public:
    using ClientAvatar::ClientAvatar;
    using ClientAvatar::m_animationSystem;
    using ClientAvatar::m_armourPieceMeshes;
    using ClientAvatar::m_armsTemplate;
    using ClientAvatar::m_bipBone;
    using ClientAvatar::m_bipHeight;
    using ClientAvatar::m_decalName;
    using ClientAvatar::m_headBoneIndex;
    using ClientAvatar::m_headEffectPackage;
    using ClientAvatar::m_headMesh;
    using ClientAvatar::m_leftToeBone;
    using ClientAvatar::m_rightToeBone;
    using ClientAvatar::m_shieldAlpha;
    using ClientAvatar::m_shieldMesh;
};

// Each test gets a fresh fixture: a manager over its own definitions, with a host whose engine
// writes its calls into a journal. A test changes the soldier through the game-side Avatar, then
// reads the journal or the fields that LookedAtAvatar opens. What the engine has or lacks is set
// through lists such as missingMeshes, swapPackages and decalPackages, and a list that matters
// while the soldier is being built must be filled before Soldier() is called.
class ClientAvatarAppearanceTest : public testing::Test {
protected:
    ClientAvatarAppearanceTest()
    {
        Timer::Destroy(); // a timer an earlier test left reads its own clock, not this one
        // The Timer is handed the address of a fixture member, so the destructor has to take it
        // back before that member dies.
        Timer::SetInstanceClock(&clock);
        host.offlineTraining = true;
        definitions.Define("soldier").Set("type", "avatar");
        // The names follow the pattern the bodies are looked up by: empire, then m or f for the
        // sex, then the armour, so an NC female in standard issue is "ncfsi". The heavy armours
        // carry no sex letter.
        const std::pair<const char*, const char*> armours[] = {
            {"trmlite", "lite_armor"},
            {"ncmlite", "lite_armor"},
            {"trmmed", "med_armor"},
            {"vsfmed", "med_armor"},
            {"ncfsi", "standard_issue_armor"},
            {"ncmsth", "stealth_armor"},
            {"trhev", "heavy"},
            {"nchev", "heavy"},
            {"vshev", "heavy"},
            {"nchev_antiaircraft", "heavy"},
        };
        // A Set called on the fixture by itself, as in the two branches below, adds to the record
        // the last Define opened. It must therefore stay after this name's Define and before the
        // next one.
        for (const auto& [name, type] : armours) {
            definitions.Define(name)
                .Set("armortype", type)
                .Set("inventory_x_dim", "9")
                .Set("inventory_y_dim", "6");
            // The medium armour hums and glows.
            if (std::string(name) == "trmmed")
                definitions.Set("sound_ambient", "med_hum.wav 0.3 12")
                    .Set("armor_effects", "med_glow med_vents")
                    .Set("helmet_effects", "visor_glow")
                    .Set("water_underwaterlifespan", "25");
            // The name is wrapped in a std::string because == between two plain character pointers
            // would compare addresses, not text.
            if (std::string(name) == "nchev_antiaircraft")
                definitions.Set("weaponloadoutid", "3");
        }
        // std::pair turns each literal into a const char*, so all five pairs have one type and can
        // stand in one braced list although the names differ in length. The weapon test needs
        // these loadout records: its soldiers start with loadout 1, and the TR and NC rows move on
        // to loadout 2.
        for (const auto& [name, loadout] :
             {std::pair{"trhev_antipersonnel", "1"}, std::pair{"trhev_antivehicle", "2"},
              std::pair{"nchev_antipersonnel", "1"}, std::pair{"nchev_antivehicle", "2"},
              std::pair{"vshev_antipersonnel", "1"}})
            definitions.Define(name)
                .Set("armortype", "heavy")
                .Set("weaponloadoutid", loadout)
                .Set("inventory_x_dim", "9")
                .Set("inventory_y_dim", "6");
        // The TR's heavy weapons are a pair, one for each hand.
        definitions.Define("trhev_pounder")
            .Set("type", "heavy_weapon")
            .Set("meshsequence", "pounder_left pounder_right");
        // These two name no mesh sequence of their own, unlike the TR's pair above, and the weapon
        // test expects one mesh in one hand from each.
        definitions.Define("nchev_falcon").Set("type", "heavy_weapon");
        definitions.Define("vshev_quasar").Set("type", "heavy_weapon");
        // The holster test's items: three weapons that differ in their animation type, and one
        // item that is no weapon at all.
        definitions.Define("beamer").Set("type", "weapon").Set("animationtype", "pistol");
        definitions.Define("lasher").Set("type", "weapon").Set("animationtype", "rifle");
        definitions.Define("blade").Set("type", "weapon").Set("animationtype", "base");
        definitions.Define("kit").Set("type", "medkit");

        // The manager comes last, once the definitions it is given have been filled. The host
        // keeps only a raw pointer to it; the fixture owns it.
        manager = std::make_unique<ClientGameObjectManager>();
        host.manager = manager.get();
        manager->SetDefinitionSets(&definitions.Database(), &global.Database());
        // With this maker the manager builds a LookedAtAvatar for each soldier. Soldier() casts to
        // that class without a check, so the maker must be in place before the first soldier is
        // made.
        manager->SetClientClassMaker("ClientAvatar",
                                     [](GameObject* generic, ClientGameObjectProperties* record) {
                                         return new LookedAtAvatar(generic, record);
                                     });
        // An EXPECT, because GoogleTest's fatal ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(manager->Initialize());
        // Bone indices by name. The second test expects to find these same numbers in the avatar's
        // fields: 1 for the body's root bone, 2 and 3 for the toes, 7 for the head.
        engine.bones = {{"Bip01", 1}, {"Bip01_R_Toe0", 2}, {"Bip01_L_Toe0", 3}, {"bip01_head", 7}};
    }
    // The order matters: the manager goes while the timer, the host and the definitions still
    // stand, then the timer goes, and only then is the clock withdrawn. The clock is a member, so
    // it is destroyed after this body has run.
    ~ClientAvatarAppearanceTest() override
    {
        manager.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // A soldier of the empire, armour and sex made by the manager; putting the armour on builds his
    // appearance again (head, then body); the journal starts after it.
    LookedAtAvatar& Soldier(int32_t empire, int32_t armour, int32_t sex, uint32_t face = 0,
                            int32_t subtype = 0)
    {
        // The counter is raised before use, so soldiers are numbered from 1 in each test. Objects
        // the tests make themselves use 500, 600 or 900 and up, which keeps the two ranges apart.
        GameObject* generic = manager->CreateGameObject(InternedName("soldier"), ++m_guid, 0);
        EXPECT_NE(generic, nullptr);
        Avatar& avatar = static_cast<Avatar&>(*generic);
        avatar.SetEmpire(empire);
        avatar.SetSex(sex);
        avatar.SetFace(face);
        // This comes after empire, sex and face because it is the step that builds the appearance,
        // and the build reads all three.
        avatar.SetArmorType(armour, subtype);
        auto& client = static_cast<LookedAtAvatar&>(*generic->mClientObject);
        // Clearing here drops the calls of the first build, so what a test finds in the journal
        // comes from its own steps.
        journal.clear();
        return client;
    }
    static Avatar& AvatarOf(ClientAvatar& client) { return *client.GetAvatar(); }
    // The head goes first, as when armour is put on. It is hung on the body that is still there,
    // and building the new body then moves it over, which the second test follows call by call.
    static void Rebuild(ClientAvatar& client)
    {
        client.InitializeHeadMeshSequence();
        client.InitializeMeshSequence();
    }
    // The recording engine names a mesh's second and later sequences "seq:<mesh>#<n>"; the test reads every
    // sequence by its mesh alone.
    static std::string Plain(std::string text)
    {
        // Each pass cuts one mark out: in "seq:trmlite#2 bip01_head" the end runs past the digits
        // and "#2" is erased. The search goes on from the same position, since the rest of the
        // text has moved up to it. The cast to unsigned char is there because isdigit is undefined
        // for negative values.
        for (size_t mark = text.find('#'); mark != std::string::npos; mark = text.find('#', mark)) {
            size_t end = mark + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            text.erase(mark, end - mark);
        }
        return text;
    }
    std::string Name(EngineHandle* handle) const { return Plain(engine.NameOf(handle)); }
    // The whole line must match, arguments included; a call given with only some of its arguments
    // is not found.
    bool Saw(const std::string& call) const
    {
        for (const std::string& line : journal)
            if (Plain(line) == "engine " + call)
                return true;
        return false;
    }
    // The journal's calls of that name, without the "engine" word and the name.
    std::vector<std::string> Calls(const std::string& call) const
    {
        std::vector<std::string> found;
        // The cut is the 7 characters of "engine ", the call's name and one space: for
        // AttachSequence that is 8 + 14 = 22 characters, leaving the arguments. The space at the
        // end of the prefix keeps a longer call name with the same beginning from matching.
        for (const std::string& line : journal)
            if (line.rfind("engine " + call + " ", 0) == 0)
                found.push_back(Plain(line.substr(8 + call.size())));
        return found;
    }

    testkit::FakeTimerClock clock;
    testkit::FakeClientObjectHost host;
    testkit::FakeClientAvatarHost avatarHost;
    // These two references bind to parts of the host, so the host has to be declared above them.
    testkit::FakeEngine3d& engine = host.engine;
    std::vector<std::string>& journal = host.journal;
    testkit::DefinitionsFixture definitions;
    // No test defines anything here; it serves as the second, empty definition set the manager is
    // given.
    testkit::DefinitionsFixture global;
    // Declared after the host and the definitions, so that even without the destructor's reset it
    // would be destroyed before them.
    std::unique_ptr<ClientGameObjectManager> manager;

private:
    uint16_t m_guid = 0;
};

TEST_F(ClientAvatarAppearanceTest, TheBodyIsTheArmoursModelOrTheEmpiresCoffin)
{
    struct Case {
        int32_t empire;
        int32_t armour;
        int32_t sex;
        int32_t subtype;
        bool coffin;
        const char* body;
    };
    // The rows cover the parts of a body's name. The heavy armour ignores the sex, so a VS woman
    // wears "vshev", and a loadout other than 0 adds its suffix, as in "nchev_antiaircraft". Once
    // the soldier is released, only the empire counts: armour and sex no longer show in the name.
    const Case cases[] = {
        {NC, Avatar::kArmorLite, Avatar::kSexMale, 0, false, "ncmlite"},
        {VS, Avatar::kArmorMedium, Avatar::kSexFemale, 0, false, "vsfmed"},
        {NC, Avatar::kArmorStandardIssue, Avatar::kSexFemale, 0, false, "ncfsi"},
        {NC, Avatar::kArmorHeavy, Avatar::kSexMale, Avatar::kArmorSubtypeAntiAircraft, false,
         "nchev_antiaircraft"},
        {VS, Avatar::kArmorHeavy, Avatar::kSexFemale, 0, false, "vshev"},
        {TR, Avatar::kArmorLite, Avatar::kSexMale, 0, true, "coffin_tr"},
        {NC, Avatar::kArmorLite, Avatar::kSexMale, 0, true, "coffin_nc"},
        {VS, Avatar::kArmorMedium, Avatar::kSexFemale, 0, true, "coffin_vs"},
    };
    for (const Case& c : cases) {
        LookedAtAvatar& soldier = Soldier(c.empire, c.armour, c.sex, 0, c.subtype);
        AvatarOf(soldier).SetReleased(c.coffin);
        const std::vector<InternedName> names = soldier.GetMeshSequenceNames();
        // An ASSERT, since the next line reads the first name and would run off an empty list.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_STREQ(names[0].Text(), c.body) << c.empire << " " << c.armour << " coffin " << c.coffin;
    }

    // A coffin of no known empire is the TR's; a soldier with no armour record keeps the class's model.
    LookedAtAvatar& stray = Soldier(TR, Avatar::kArmorLite, Avatar::kSexMale);
    AvatarOf(stray).mEmpire = GameObject::kEmpireNone;
    AvatarOf(stray).SetReleased(true);
    EXPECT_STREQ(stray.GetMeshSequenceNames().at(0).Text(), "coffin_tr");
    // This soldier skips Soldier(), so no armour is ever put on him. With no armour record to name
    // a body, the name falls back to "soldier", the definition he was made from.
    GameObject* fresh = manager->CreateGameObject(InternedName("soldier"), 900, 0);
    ASSERT_EQ(static_cast<Avatar*>(fresh)->GetAvatarArmor(), nullptr);
    EXPECT_STREQ(fresh->mClientObject->GetMeshSequenceNames().at(0).Text(), "soldier");
}

TEST_F(ClientAvatarAppearanceTest, ANewBodyGetsItsHeadBonesAndAnimationSystem)
{
    // The height expected below is the root bone's z less the right toe's: 1.1 - 0.1 = 1.0.
    engine.bonePositions = {{1, {0.0f, 0.0f, 1.1f}}, {2, {0.0f, 0.3f, 0.1f}}};
    // Only the head has a skin package, and it is the first one tried, so the head's calls below
    // show a single SetSwapPackage. Both lists must be set before the soldier is made, because his
    // fields are read straight after the first build.
    engine.swapPackages = {"trlite_m_head_a swap01"};
    LookedAtAvatar& soldier = Soldier(TR, Avatar::kArmorLite, Avatar::kSexMale, 0x02);

    EXPECT_EQ(Name(soldier.GetMeshSequence(0)), "seq:trmlite");
    EXPECT_EQ(Name(soldier.m_headMesh), "seq:trlite_m_head_a");
    EXPECT_EQ(Name(soldier.m_headEffectPackage), "pkg:trlite_m_head_a");
    EXPECT_EQ(soldier.m_bipBone, 1);
    EXPECT_EQ(soldier.m_rightToeBone, 2);
    EXPECT_EQ(soldier.m_leftToeBone, 3);
    EXPECT_FLOAT_EQ(soldier.m_bipHeight, 1.0f);
    EXPECT_EQ(soldier.m_headBoneIndex, 7);
    // The animation system is not named after the soldier's own empire: a TR man uses "ncmlite",
    // and the VS woman in medium armour of the next test uses "ncflite". In these two cases it
    // follows the sex.
    EXPECT_EQ(Name(soldier.m_animationSystem), "anim:ncmlite");
    EXPECT_EQ(Name(soldier.m_armsTemplate), "template:just_arms");
    EXPECT_EQ(soldier.m_shieldMesh, nullptr);
    EXPECT_TRUE(soldier.m_armourPieceMeshes.empty());

    // Made again, the head is made with its skin and face, hung on the body and given its effects, and
    // hung on the new body; the old body's animation system goes before that body, the new one is heard.
    Rebuild(soldier);
    // Collects each call that mentions the head, in order, without the 7 characters of "engine ".
    // The head is attached twice: first to the old body while the head is being built, then, after
    // a detach and a reset of its root, to the new one. Both bodies read "seq:trmlite" because
    // Plain drops their numbers. Face 2 shows as "maleheadc", where face 0 in the skin test gives
    // "maleheada".
    std::vector<std::string> head;
    for (const std::string& line : journal)
        if (line.find("trlite_m_head_a") != std::string::npos)
            head.push_back(Plain(line.substr(7)));
    EXPECT_THAT(
        head,
        ElementsAre("ReleaseEffectPackage pkg:trlite_m_head_a", "ReleaseMeshSequence seq:trlite_m_head_a",
                    "CreateMeshSequence trlite_m_head_a", "RemoveMaterial seq:trlite_m_head_a all",
                    "SetSwapPackage seq:trlite_m_head_a swap01",
                    "SwapMaterial seq:trlite_m_head_a maleheada maleheadc",
                    "ResetRootNodeTransform seq:trlite_m_head_a",
                    "AttachSequence seq:trlite_m_head_a seq:trmlite bip01_head head",
                    "CreateEffectPackage seq:trlite_m_head_a trlite_m_head_a",
                    "DetachSequence seq:trlite_m_head_a", "ResetRootNodeTransform seq:trlite_m_head_a",
                    "AttachSequence seq:trlite_m_head_a seq:trmlite bip01_head head"));
    EXPECT_THAT(Calls("ReleaseAnimationSystem"), ElementsAre("anim:ncmlite"));
    // Gives the position of the first matching line, or the journal's size when there is none. An
    // animation system that was never released would thus get the highest value and fail the "less
    // than" below.
    const auto at = [&](const std::string& call) {
        for (size_t i = 0; i < journal.size(); ++i)
            if (Plain(journal[i]) == "engine " + call)
                return i;
        return journal.size();
    };
    EXPECT_LT(at("ReleaseAnimationSystem anim:ncmlite"), at("ReleaseMeshSequence seq:trmlite"))
        << "nothing stays bound to a body that goes";
    EXPECT_THAT(Calls("CreateAnimationSystem"), ElementsAre("seq:trmlite ncmlite"));
    EXPECT_THAT(Calls("RegisterAudioCallback"), ElementsAre("anim:ncmlite"));
    // The sphere pack lets go of the old body and takes the new one.
    const std::vector<std::string> bound = Calls("SetSpherePackMeshSequence");
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].substr(bound[0].find(' ') + 1), "null");
    EXPECT_EQ(bound[1].substr(bound[1].find(' ') + 1), "seq:trmlite");
}

TEST_F(ClientAvatarAppearanceTest, AMissingHeadIsLoggedAndTheSoldierGoesWithoutOne)
{
    // The missing mesh and the log sink both come before Soldier(), because the failed load and
    // its log line happen while the armour is being put on. The VS medium armour's head has a name
    // of its own form, "vsfmedh", not one like "trlite_m_head_a".
    engine.missingMeshes = {"vsfmedh"};
    testkit::CapturingLogSink log;
    LookedAtAvatar& soldier = Soldier(VS, Avatar::kArmorMedium, Avatar::kSexFemale);
    const std::string expected = "Could not initialize head mesh sequence 'vsfmedh' for avatar " +
                                 std::to_string(soldier.GetGameObject()->GetGuid());
    // Other lines may be logged as well; one line must match in text, category, source and level
    // together.
    bool logged = false;
    for (const testkit::LoggedLine& line : log.Lines())
        logged = logged || (line.text == expected && line.category == "ClientAvatar" &&
                            line.source == "InitializeHeadMeshSequence" && line.level == LOG_ERROR);
    EXPECT_TRUE(logged) << expected;
    EXPECT_EQ(soldier.m_headMesh, nullptr);
    EXPECT_EQ(soldier.m_headEffectPackage, nullptr);
    // The lost head does not stop the build: body and animation system are still made.
    EXPECT_EQ(Name(soldier.GetMeshSequence(0)), "seq:vsfmed");
    EXPECT_EQ(Name(soldier.m_animationSystem), "anim:ncflite");
}

TEST_F(ClientAvatarAppearanceTest, SkinsFollowTheBattleRankAndFallBackToLowerPackages)
{
    struct Case {
        uint32_t rank;
        std::vector<std::string> packages; // what the body has
        std::vector<std::string> tried;
    };
    // The rank picks where the search starts: swap01 at 6, swap02 at 7, swap03 at 14 and 25. From
    // there it goes down one package at a time and stops at the first the mesh has. At rank 14
    // with swap02 and swap01 present, swap03 is refused, swap02 is taken and swap01 is never
    // tried. With none present it ends after swap00.
    const Case cases[] = {
        {6, {"swap01"}, {"swap01"}},
        {7, {"swap02"}, {"swap02"}},
        {14, {"swap03"}, {"swap03"}},
        {14, {"swap02", "swap01"}, {"swap03", "swap02"}},
        {25, {"swap01"}, {"swap03", "swap02", "swap01"}},
        {14, {}, {"swap03", "swap02", "swap01", "swap00"}},
    };
    LookedAtAvatar& soldier = Soldier(TR, Avatar::kArmorLite, Avatar::kSexMale);
    for (const Case& c : cases) {
        AvatarOf(soldier).SetBattleRank(c.rank);
        // Body and head are given the same packages, so both must show the same list of tries. The
        // journal is cleared after the rank is set, which leaves only the calls of ApplySkins to
        // be counted.
        engine.swapPackages.clear();
        for (const std::string& package : c.packages) {
            engine.swapPackages.push_back("trmlite " + package);
            engine.swapPackages.push_back("trlite_m_head_a " + package);
        }
        journal.clear();
        soldier.ApplySkins();
        std::vector<std::string> body;
        std::vector<std::string> head;
        // Sorts each try by the mesh it was made on and keeps the package name after the space.
        // The head's name begins "seq:trlite", so it cannot be taken for the body's "seq:trmlite".
        for (const std::string& call : Calls("SetSwapPackage"))
            (call.rfind("seq:trmlite", 0) == 0 ? body : head).push_back(call.substr(call.find(' ') + 1));
        EXPECT_EQ(body, c.tried) << "rank " << c.rank;
        EXPECT_EQ(head, c.tried) << "rank " << c.rank;
    }
    // The head's overrides are cleared before its skin, and its face is put back after.
    EXPECT_EQ(Plain(journal.front()), "engine SetSwapPackage seq:trmlite swap03");
    EXPECT_THAT(Calls("RemoveMaterial"), ElementsAre("seq:trlite_m_head_a all"));
    EXPECT_THAT(Calls("SwapMaterial"), ElementsAre("seq:trlite_m_head_a maleheada maleheada"))
        << "no decal is swapped in while the soldier has none";
}

TEST_F(ClientAvatarAppearanceTest, TheDecalIsSwappedInAndShownOrHidden)
{
    LookedAtAvatar& soldier = Soldier(NC, Avatar::kArmorLite, Avatar::kSexMale);
    // The name is written straight into the field, so this test covers only what ApplySkins does
    // with it; the next test covers how the name is found.
    soldier.m_decalName = InternedName("oi_decal03_nc");
    soldier.ApplySkins();
    EXPECT_TRUE(Saw("SwapMaterial seq:ncmlite decal oi_decal03_nc"));
    EXPECT_TRUE(Saw("ShowMaterial seq:ncmlite decal"));
    EXPECT_FALSE(Saw("HideMaterial seq:ncmlite decal"));

    // The journal has to be emptied, or the ShowMaterial of the first half would fail the last
    // check.
    journal.clear();
    soldier.m_decalName = InternedName("");
    soldier.ApplySkins();
    EXPECT_TRUE(Saw("HideMaterial seq:ncmlite decal"));
    EXPECT_TRUE(Calls("ShowMaterial").empty());
}

TEST_F(ClientAvatarAppearanceTest, TheDecalIsTheEmpiresFormElseItsPlainFormAsTheEngineKnowsThem)
{
    struct Case {
        std::vector<std::string> known;
        int32_t decal;
        std::vector<std::string> lookups;
        const char* name;
    };
    // The number is written with at least two digits, so 5 becomes "05" and 12 stays "12". The
    // form with the soldier's own empire is asked for first, and the plain one only if that is
    // unknown. In the third row the engine knows just the TR's form: the NC soldier asks for his
    // own, then the plain one, and ends with no decal.
    const Case cases[] = {
        {{"oi_decal05_nc", "oi_decal05"}, 5, {"oi_decal05_nc"}, "oi_decal05_nc"},
        {{"oi_decal05"}, 5, {"oi_decal05_nc", "oi_decal05"}, "oi_decal05"},
        {{"oi_decal05_tr"}, 5, {"oi_decal05_nc", "oi_decal05"}, ""},
        {{"oi_decal12_nc"}, 12, {"oi_decal12_nc"}, "oi_decal12_nc"},
    };
    for (const Case& c : cases) {
        // Each row takes a new soldier, so no decal is carried over from the row before, and the
        // lookups in the journal are those of SetOutfitDecal alone.
        LookedAtAvatar& soldier = Soldier(NC, Avatar::kArmorLite, Avatar::kSexMale);
        engine.decalPackages = c.known;
        // The server's outfit decal arrives on the avatar.
        AvatarOf(soldier).SetOutfitDecal(c.decal);
        EXPECT_EQ(Calls("HasDecalPackage"), c.lookups) << c.decal << " " << c.name;
        EXPECT_STREQ(soldier.m_decalName.Text(), c.name);
        EXPECT_TRUE(Saw(c.name[0] != '\0' ? std::string("SwapMaterial seq:ncmlite decal ") + c.name
                                          : std::string("HideMaterial seq:ncmlite decal")))
            << c.name;
        EXPECT_EQ(soldier.GetOutfitDecalName(), soldier.m_decalName);
    }

    // Back to no decal: nothing to look up, and the body's decal goes.
    LookedAtAvatar& soldier = Soldier(NC, Avatar::kArmorLite, Avatar::kSexMale);
    engine.decalPackages = {"oi_decal05_nc"};
    AvatarOf(soldier).SetOutfitDecal(5);
    // The lookup for decal 5 is dropped here, so the empty list below speaks for decal 0 only.
    journal.clear();
    AvatarOf(soldier).SetOutfitDecal(0);
    EXPECT_TRUE(Calls("HasDecalPackage").empty());
    EXPECT_STREQ(soldier.m_decalName.Text(), "");
    EXPECT_TRUE(Saw("HideMaterial seq:ncmlite decal"));
}

TEST_F(ClientAvatarAppearanceTest, AHeavyArmourHoldsItsWeaponInItsEmpiresHandsAndTakesItsLoadout)
{
    struct Case {
        int32_t empire;
        const char* weapon;
        std::vector<std::string> hands; // parent and child bone of each mesh
        int32_t loadout;
    };
    // The TR's two meshes go left hand first, then right, in the order of the weapon's mesh
    // sequence. Each soldier starts with the anti-personnel loadout: the pounder and the falcon
    // switch him to anti-vehicle, while the quasar leaves him as he was.
    const Case cases[] = {
        {TR,
         "trhev_pounder",
         {"hp_hand_left hp_handleft", "hp_hand_right hp_handright"},
         Avatar::kArmorSubtypeAntiVehicle},
        {NC, "nchev_falcon", {"hp_hand hp_hand"}, Avatar::kArmorSubtypeAntiVehicle},
        {VS, "vshev_quasar", {"hp_hand hp_hand"}, Avatar::kArmorSubtypeAntiPersonnel},
    };
    uint16_t guid = 600;
    for (const Case& c : cases) {
        LookedAtAvatar& soldier =
            Soldier(c.empire, Avatar::kArmorHeavy, Avatar::kSexMale, 0, Avatar::kArmorSubtypeAntiPersonnel);
        GameObject* weapon = manager->CreateGameObject(InternedName(c.weapon), ++guid, 0);
        ASSERT_NE(weapon, nullptr);
        ClientGameObject* client = weapon->mClientObject;
        weapon->mParent = soldier.GetGameObject();
        // The weapon starts out barred from drawing, so the flag checks below show that attaching
        // it lifts the bar and turns drawing on.
        client->SetClientFlags(ClientGameObject::kFlagNeverDraw, true);
        journal.clear();
        soldier.AttachHeavyArmorWeapon(client);
        // The weapon's meshes (the new loadout also hangs the rebuilt head and shield again).
        std::vector<std::string> hands;
        // An entry reads child, parent, parent bone, child bone. Entries whose child is the head
        // or the shield are skipped; for the others the two nested finds step over the first two
        // words, so "hp_hand_left hp_handleft" is what remains for the TR's first mesh. The shield
        // is null except for the NC, hence the check before its name is used.
        for (const std::string& attached : Calls("AttachSequence"))
            if (attached.rfind(Name(soldier.m_headMesh) + " ", 0) != 0 &&
                (soldier.m_shieldMesh == nullptr || attached.rfind(Name(soldier.m_shieldMesh) + " ", 0) != 0))
                hands.push_back(attached.substr(attached.find(' ', attached.find(' ') + 1) + 1));
        EXPECT_EQ(hands, c.hands) << c.weapon;
        EXPECT_EQ(AvatarOf(soldier).GetArmorSubtype(), c.loadout) << c.weapon;
        EXPECT_EQ(client->GetClientFlags() & ClientGameObject::kFlagNeverDraw, 0u) << c.weapon;
        EXPECT_NE(client->GetClientFlags() & ClientGameObject::kFlagDraw, 0u) << c.weapon;
        // The parent was set by hand, so it is taken off by hand too.
        weapon->mParent = nullptr;
    }

    // Light armour has no weapon arms: the item hangs by its holster rules alone.
    LookedAtAvatar& lite = Soldier(TR, Avatar::kArmorLite, Avatar::kSexMale);
    GameObject* weapon = manager->CreateGameObject(InternedName("trhev_pounder"), ++guid, 0);
    weapon->mParent = lite.GetGameObject();
    journal.clear();
    lite.AttachHeavyArmorWeapon(weapon->mClientObject);
    EXPECT_TRUE(Calls("AttachSequence").empty());
    EXPECT_EQ(AvatarOf(lite).GetArmorType(), Avatar::kArmorLite);
    weapon->mParent = nullptr;
}

TEST_F(ClientAvatarAppearanceTest, CommandRankPiecesHangOnTheirBones)
{
    struct Case {
        int32_t armour;
        uint32_t rank;
        std::vector<std::string> attached;
    };
    // Pieces add up with the rank: both shin pads and the left forearm at 3, then the right
    // forearm and the backplate by 5. The lite and medium armours wear the same pieces on the same
    // bones, and the heavy armour wears none at any rank tried here.
    const Case cases[] = {
        {Avatar::kArmorLite, 0, {}},
        {Avatar::kArmorLite,
         3,
         {"seq:trm_left_shinpad seq:trmlite bip01_l_calf hp_l_calf",
          "seq:trm_right_shinpad seq:trmlite bip01_r_calf hp_r_calf",
          "seq:trm_left_forearm seq:trmlite bip01_l_forearm hp_l_forearm"}},
        {Avatar::kArmorMedium,
         5,
         {"seq:trm_left_shinpad seq:trmmed bip01_l_calf hp_l_calf",
          "seq:trm_right_shinpad seq:trmmed bip01_r_calf hp_r_calf",
          "seq:trm_left_forearm seq:trmmed bip01_l_forearm hp_l_forearm",
          "seq:trm_right_forearm seq:trmmed bip01_r_forearm hp_r_forearm",
          "seq:trm_backplate seq:trmmed bip01_spine1 hp_spine_a"}},
        {Avatar::kArmorHeavy, 5, {}},
    };
    for (const Case& c : cases) {
        LookedAtAvatar& soldier = Soldier(TR, c.armour, Avatar::kSexMale);
        AvatarOf(soldier).SetCommandRank(c.rank);
        // Cleared after the rank is set, so only the pieces hung by the direct AddArmourPieces
        // call are compared.
        journal.clear();
        soldier.AddArmourPieces();
        std::vector<std::string> attached;
        for (const std::string& call : Calls("AttachSequence"))
            attached.push_back(call);
        EXPECT_EQ(attached, c.attached) << "armour " << c.armour << " rank " << c.rank;
        EXPECT_EQ(soldier.m_armourPieceMeshes.size(), c.attached.size());
    }

    // Stealth armour wears none at rank 5; a piece the data lacks is left out; the pieces are made again
    // only after the old ones went.
    LookedAtAvatar& stealthy = Soldier(NC, Avatar::kArmorStealth, Avatar::kSexMale);
    AvatarOf(stealthy).SetCommandRank(5);
    stealthy.AddArmourPieces();
    EXPECT_TRUE(stealthy.m_armourPieceMeshes.empty());

    // Rank 2 calls for the two shin pads. With the right one missing from the engine, one piece is
    // left in the list.
    engine.missingMeshes = {"ncm_right_shinpad"};
    LookedAtAvatar& soldier = Soldier(NC, Avatar::kArmorLite, Avatar::kSexMale);
    AvatarOf(soldier).SetCommandRank(2);
    soldier.AddArmourPieces();
    ASSERT_EQ(soldier.m_armourPieceMeshes.size(), 1u);
    journal.clear();
    // A second call must not pile pieces up: the left shin pad is released before anything else is
    // done, and the count stays at 1 instead of growing to 2.
    soldier.AddArmourPieces();
    EXPECT_EQ(Plain(journal.front()), "engine ReleaseMeshSequence seq:ncm_left_shinpad");
    EXPECT_EQ(soldier.m_armourPieceMeshes.size(), 1u);
}

TEST_F(ClientAvatarAppearanceTest, OnlyTheNcHeavyArmourGetsItsShieldAndItStartsInvisible)
{
    LookedAtAvatar& nc = Soldier(NC, Avatar::kArmorHeavy, Avatar::kSexMale);
    ASSERT_EQ(Name(nc.m_shieldMesh), "seq:nchev_shield");
    EXPECT_EQ(nc.m_shieldAlpha, 0);
    // Soldier() has cleared the calls that made the first shield, so the build is run once more to
    // get its release, attachment and alpha into the journal.
    Rebuild(nc);
    EXPECT_TRUE(Saw("ReleaseMeshSequence seq:nchev_shield")) << "the old shield goes first";
    EXPECT_EQ(Name(nc.m_shieldMesh), "seq:nchev_shield");
    EXPECT_TRUE(Saw("ResetRootNodeTransform seq:nchev_shield"));
    EXPECT_TRUE(Saw("AttachSequence seq:nchev_shield seq:nchev bip01_footsteps nchev_shield"));
    EXPECT_TRUE(Saw("SetAlpha seq:nchev_shield 0 0 0 0"));

    for (int32_t empire : {TR, VS}) {
        LookedAtAvatar& other = Soldier(empire, Avatar::kArmorHeavy, Avatar::kSexMale);
        EXPECT_EQ(other.m_shieldMesh, nullptr) << empire;
    }
}

TEST_F(ClientAvatarAppearanceTest, ANewArmourStartsItsEffectsItsHumAndItsBreath)
{
    LookedAtAvatar& soldier = Soldier(TR, Avatar::kArmorLite, Avatar::kSexMale);
    EXPECT_FALSE(soldier.HasEffectFlag(AvatarFlags::kEffectArmourLoop)) << "the lite armour names no hum";
    // The same soldier changes from lite to medium, so the effects, the hum and the breath below
    // come from the "trmmed" record the fixture filled in.
    AvatarOf(soldier).SetArmorType(Avatar::kArmorMedium, 0);
    // Drops the 4 characters of "pkg:", leaving the name to build the expected keys from. Each
    // word of armor_effects becomes a key on the body's package, while helmet_effects goes to the
    // head's package.
    const std::string body = Name(soldier.GetEffectPackage(0)).substr(4);
    EXPECT_THAT(Calls("FadeInKey"),
                ElementsAre("pkg:" + body + " med_glow 0.2", "pkg:" + body + " med_vents 0.2",
                            "pkg:trmed_m_head_a visor_glow 0.2"));
    EXPECT_TRUE(soldier.HasEffectFlag(AvatarFlags::kEffectArmourLoop));
    // The breath is the record's underwater lifespan, 25, which a float holds exactly, so a plain
    // equality will do.
    EXPECT_EQ(soldier.GetBreathValue(), 25.0f);
}

TEST_F(ClientAvatarAppearanceTest, ACoffinHasNoHead)
{
    LookedAtAvatar& soldier = Soldier(VS, Avatar::kArmorLite, Avatar::kSexFemale);
    // Makes sure there is a head to lose; otherwise the null check further down would prove
    // nothing.
    ASSERT_EQ(Name(soldier.m_headMesh), "seq:vslite_f_head_a");
    AvatarOf(soldier).SetReleased(true);
    EXPECT_TRUE(Saw("ReleaseEffectPackage pkg:vslite_f_head_a"));
    EXPECT_TRUE(Saw("ReleaseMeshSequence seq:vslite_f_head_a"));
    EXPECT_EQ(soldier.m_headMesh, nullptr);
    EXPECT_EQ(Name(soldier.GetMeshSequence(0)), "seq:coffin_vs");
    // The coffin is the one mesh made, so the head was not built again and then thrown away.
    EXPECT_THAT(Calls("CreateMeshSequence"), ElementsAre("coffin_vs"));
}

TEST_F(ClientAvatarAppearanceTest, WeaponsHangOnTheArmoursHolsterBones)
{
    LookedAtAvatar& soldier = Soldier(TR, Avatar::kArmorLite, Avatar::kSexMale);
    struct Case {
        const char* item;
        int32_t slot;
        const char* attached; // "" when nothing hangs
    };
    // The slot decides the side, as the pistol shows: slot 0 is the right hip and slot 1 the left.
    // The rifle in slot 2 goes to the right shoulder.
    const Case cases[] = {
        {"beamer", 0, "seq:beamer seq:trmlite hp_hip_right hp_hip_right"},
        {"beamer", 1, "seq:beamer seq:trmlite hp_hip_left hp_hip_left"},
        {"lasher", 2, "seq:lasher seq:trmlite hp_shoulder_right hp_shoulder_right"},
        {"blade", 4, ""},  // the knife's holster is "none": no bones of its own
        {"kit", 1, ""},    // not a weapon
        {"lasher", 7, ""}, // not a holster: no bones of its own
    };
    uint16_t guid = 500;
    for (const Case& c : cases) {
        GameObject* item = manager->CreateGameObject(InternedName(c.item), ++guid, 0);
        ASSERT_NE(item, nullptr);
        item->mParent = soldier.GetGameObject();
        // Drops whatever making the item wrote to the journal, so only the attaching is judged.
        journal.clear();
        soldier.OnChildAttached(item->mClientObject, c.slot);
        const std::vector<std::string> attached = Calls("AttachSequence");
        if (c.attached[0] == '\0')
            EXPECT_TRUE(attached.empty()) << c.item << " in " << c.slot;
        else
            EXPECT_THAT(attached, ElementsAre(c.attached)) << c.item << " in " << c.slot;
        // Every held item leaves the world's drawing.
        EXPECT_EQ(item->mClientObject->GetSpherePack(), nullptr) << c.item;
        item->mParent = nullptr;
    }
}

} // namespace
