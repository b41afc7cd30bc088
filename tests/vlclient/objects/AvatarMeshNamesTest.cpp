// The names of a soldier's appearance: heads by empire, armour, sex and head bits; coffins; animation
// packages; skin numbers by battle rank; face textures; the command-rank pieces.
#include "vlclient/objects/AvatarMeshNames.h"

#include "game_objects/model/Avatar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins the names that a soldier's meshes, packages and textures are looked up by, as tables of
// inputs against literal strings. The functions are called directly with plain values, so there is
// no fixture and no engine, and the tests share only the constants below. Ordinary combinations
// stand beside the fallbacks for a missing empire, armour or sex. The naming pattern differs
// between empires and armours, so a row for one says nothing about another.
constexpr int32_t TR = GameObject::kEmpireTR;
constexpr int32_t NC = GameObject::kEmpireNC;
constexpr int32_t VS = GameObject::kEmpireVS;
constexpr int32_t kMale = Avatar::kSexMale;
constexpr int32_t kFemale = Avatar::kSexFemale;

TEST(AvatarMeshNamesTest, HeadNamesByEmpireArmourSexAndHeadBits)
{
    struct Case {
        int32_t empire;
        int32_t armor;
        int32_t sex;
        uint32_t head;
        const char* name;
    };
    // Where the name ends in a letter, the high four bits of the head value pick it: 0x25 gives 2
    // and so "c", 0xF0 gives 15 and so "p". Other rows, such as "vsfmedh" for 0x30, carry no
    // letter and ignore the head value.
    const Case cases[] = {
        {TR, Avatar::kArmorLite, kMale, 0x00, "trlite_m_head_a"},
        {NC, Avatar::kArmorLite, kFemale, 0x25, "nclite_f_head_c"}, // face bits do not choose the mesh
        {TR, Avatar::kArmorMedium, kFemale, 0x10, "trmed_f_head_b"},
        {NC, Avatar::kArmorMedium, kMale, 0x30, "ncmed_m_head_d"},
        {VS, Avatar::kArmorMedium, kFemale, 0x30, "vsfmedh"},
        {TR, Avatar::kArmorHeavy, kMale, 0x00, "trhev_m_head_a"},
        {NC, Avatar::kArmorHeavy, kFemale, 0x10, "nchev_f_head_b"},
        {VS, Avatar::kArmorHeavy, kMale, 0x10, "vshevh"},
        {TR, Avatar::kArmorStealth, kFemale, 0x20, "trsth_f_head_c"},
        {NC, Avatar::kArmorStealth, kMale, 0x20, "ncmsthh"},
        {VS, Avatar::kArmorStealth, kFemale, 0x20, "vsfsthh"},
        {TR, Avatar::kArmorStandardIssue, kMale, 0x00, "male_head_a"},
        {VS, Avatar::kArmorStandardIssue, kFemale, 0xF0, "female_head_p"},
        {NC, Avatar::kArmorNone, kMale, 0x00, "nclite_m_head_a"}, // no row of its own: as light armour
        {GameObject::kEmpireNone, Avatar::kArmorLite, kMale, 0x00, "trlite_m_head_a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvatarHeadMeshName(c.empire, c.armor, c.sex, c.head), c.name)
            << "empire " << c.empire << " armour " << c.armor << " sex " << c.sex << " head " << c.head;
}

TEST(AvatarMeshNamesTest, CoffinsAndAnimationPackagesByEmpire)
{
    EXPECT_STREQ(CoffinMeshName(TR).Text(), "coffin_tr");
    EXPECT_STREQ(CoffinMeshName(NC).Text(), "coffin_nc");
    EXPECT_STREQ(CoffinMeshName(VS).Text(), "coffin_vs");
    EXPECT_STREQ(CoffinMeshName(GameObject::kEmpireNone).Text(), "coffin_tr");

    struct Case {
        int32_t empire;
        int32_t armor;
        int32_t sex;
        const char* package;
    };
    // The heavy rows follow the empire, with TR for none. The other rows share the NC packages and
    // differ by sex alone, so a TR stealth soldier gets "ncmlite"; a sex of none counts as male.
    const Case cases[] = {
        {TR, Avatar::kArmorHeavy, kMale, "trhev"},
        {NC, Avatar::kArmorHeavy, kFemale, "nchev"},
        {VS, Avatar::kArmorHeavy, kMale, "vshev"},
        {GameObject::kEmpireNone, Avatar::kArmorHeavy, kMale, "trhev"},
        {VS, Avatar::kArmorLite, kFemale, "ncflite"},
        {TR, Avatar::kArmorStealth, kMale, "ncmlite"},
        {NC, Avatar::kArmorStandardIssue, Avatar::kSexNone, "ncmlite"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AvatarAnimationPackage(c.empire, c.armor, c.sex).Text(), c.package)
            << "empire " << c.empire << " armour " << c.armor;
}

TEST(AvatarMeshNamesTest, SkinNumbersAndFaces)
{
    // The pairs sit on both sides of each step: 6 is the last rank with number 1, 13 the last with
    // number 2, and from 14 on the number stays at 3.
    const std::pair<uint32_t, int32_t> ranks[] = {{0, 1}, {6, 1}, {7, 2}, {13, 2}, {14, 3}, {25, 3}};
    for (const auto& [rank, number] : ranks)
        EXPECT_EQ(AvatarSkinNumber(rank), number) << "rank " << rank;
    // The number is padded to two digits.
    EXPECT_EQ(AvatarSkinPackageName(0), "swap00");
    EXPECT_EQ(AvatarSkinPackageName(3), "swap03");

    // The low four bits of 0x32 are 2, hence "c"; the high bits, 3, would have given "d" for a
    // mesh.
    EXPECT_EQ(AvatarFaceTextureName(kMale, 0x32), "maleheadc"); // the low bits choose the face
    EXPECT_EQ(AvatarFaceTextureName(kFemale, 0x00), "femaleheada");
    // The material depends on sex alone and carries the same name as the texture of face 0.
    EXPECT_STREQ(AvatarFaceMaterialName(kMale), "maleheada");
    EXPECT_STREQ(AvatarFaceMaterialName(kFemale), "femaleheada");
}

TEST(AvatarMeshNamesTest, ArmourPiecesAreNamedByEmpireAndSexAndWornOnlyByLightArmours)
{
    // The checks below rely on the order of this list: the left shinpad is at index 0 and the
    // backplate at index 4.
    const auto& pieces = AvatarArmourPieces();
    EXPECT_EQ(AvatarArmourPieceMeshName(TR, kMale, pieces[0]), "trm_left_shinpad");
    EXPECT_EQ(AvatarArmourPieceMeshName(VS, kFemale, pieces[4]), "vsf_backplate");

    EXPECT_TRUE(AvatarArmourWearsPieces(Avatar::kArmorLite));
    EXPECT_TRUE(AvatarArmourWearsPieces(Avatar::kArmorMedium));
    EXPECT_TRUE(AvatarArmourWearsPieces(Avatar::kArmorStandardIssue));
    EXPECT_FALSE(AvatarArmourWearsPieces(Avatar::kArmorHeavy));
    EXPECT_FALSE(AvatarArmourWearsPieces(Avatar::kArmorStealth));
}

} // namespace
