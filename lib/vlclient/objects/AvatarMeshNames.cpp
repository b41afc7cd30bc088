// The names of a soldier's coffin, head, armour pieces, skins, animation package and face.
#include "vlclient/objects/AvatarMeshNames.h"

#include "game_objects/model/Avatar.h"

#include <cstdio>

namespace {

// The empire letters; an empire outside the three is drawn as the first.
const char* EmpireLetters(int32_t empire)
{
    switch (empire) {
    case GameObject::kEmpireNC:
        return "nc";
    case GameObject::kEmpireVS:
        return "vs";
    default:
        return "tr";
    }
}

bool IsMale(int32_t sex)
{
    return sex == Avatar::kSexMale;
}

// Bits 4 to 7 choose the head mesh and bits 0 to 3 the face texture, so one head value carries two
// independent letters from "a" to "p". A value of 0x23 gives head letter "c" here and face letter
// "d" in FaceLetter.
char HeadLetter(uint32_t headValue)
{
    return static_cast<char>('a' + ((headValue >> 4) & 0xF));
}

char FaceLetter(uint32_t headValue)
{
    return static_cast<char>('a' + (headValue & 0xF));
}

} // namespace

InternedName CoffinMeshName(int32_t empire)
{
    // The interned names are built once, on the first call, and copied out on later calls.
    static const InternedName nc("coffin_nc");
    static const InternedName vs("coffin_vs");
    static const InternedName tr("coffin_tr");
    if (empire == GameObject::kEmpireNC)
        return nc;
    if (empire == GameObject::kEmpireVS)
        return vs;
    return tr;
}

std::string AvatarHeadMeshName(int32_t empire, int32_t armorType, int32_t sex, uint32_t headValue)
{
    const std::string head = std::string("_head_") + HeadLetter(headValue);
    // Standard issue is answered before any empire letters are looked up: a male soldier with head
    // value 0x10 gets "male_head_b" in every empire.
    if (armorType == Avatar::kArmorStandardIssue)
        return (IsMale(sex) ? "male" : "female") + head;

    const std::string letters = EmpireLetters(empire);
    const char* const sexPart = IsMale(sex) ? "_m" : "_f";
    const char* const sexLetter = IsMale(sex) ? "m" : "f";
    const bool vs = empire == GameObject::kEmpireVS;
    // The rows whose name carries the sex letter and "h" in place of the separate head letter.
    switch (armorType) {
    case Avatar::kArmorMedium:
        // A VS male gets "vsmmedh" whatever his head value, while a TR female with head value 0x10
        // gets "trmed_f_head_b".
        return vs ? letters + sexLetter + "medh" : letters + "med" + sexPart + head;
    case Avatar::kArmorHeavy:
        // The VS heavy name has neither a sex letter nor a head letter, so both sexes share
        // "vshevh".
        return vs ? letters + "hevh" : letters + "hev" + sexPart + head;
    case Avatar::kArmorStealth:
        if (empire == GameObject::kEmpireNC || vs)
            return letters + sexLetter + "sthh";
        return letters + "sth" + sexPart + head;
    default:
        return letters + "lite" + sexPart + head;
    }
}

std::string AvatarFaceTextureName(int32_t sex, uint32_t headValue)
{
    return std::string(IsMale(sex) ? "male" : "female") + "head" + FaceLetter(headValue);
}

const char* AvatarFaceMaterialName(int32_t sex)
{
    return IsMale(sex) ? "maleheada" : "femaleheada";
}

int32_t AvatarSkinNumber(uint32_t battleRank)
{
    // The thresholds are tested from the highest down, so rank 13 fails this test and gets 2 from
    // the next one. With the order reversed, rank 14 would stop at 2.
    if (battleRank >= 14)
        return 3;
    if (battleRank >= 7)
        return 2;
    return 1;
}

std::string AvatarSkinPackageName(int32_t number)
{
    // Sixteen bytes hold "swap", the longest 32-bit number with its sign (11 characters) and the
    // closing zero. The format pads to at least two digits, so 2 becomes "swap02" and 123 stays
    // "swap123".
    char name[16];
    std::snprintf(name, sizeof name, "swap%02d", number);
    return name;
}

InternedName AvatarAnimationPackage(int32_t empire, int32_t armorType, int32_t sex)
{
    static const InternedName ncHeavy("nchev");
    static const InternedName vsHeavy("vshev");
    static const InternedName trHeavy("trhev");
    static const InternedName female("ncflite");
    static const InternedName male("ncmlite");
    if (armorType == Avatar::kArmorHeavy) {
        if (empire == GameObject::kEmpireNC)
            return ncHeavy;
        return empire == GameObject::kEmpireVS ? vsHeavy : trHeavy;
    }
    // A sex value that is neither constant takes the male package here, whereas the head, face and
    // armour piece names treat it as female through IsMale.
    return sex == Avatar::kSexFemale ? female : male;
}

const std::array<AvatarArmourPiece, 5>& AvatarArmourPieces()
{
    static const std::array<AvatarArmourPiece, 5> pieces{{
        {1, "left_shinpad", "bip01_l_calf", "hp_l_calf"},
        {2, "right_shinpad", "bip01_r_calf", "hp_r_calf"},
        {3, "left_forearm", "bip01_l_forearm", "hp_l_forearm"},
        {4, "right_forearm", "bip01_r_forearm", "hp_r_forearm"},
        {5, "backplate", "bip01_spine1", "hp_spine_a"},
    }};
    return pieces;
}

bool AvatarArmourWearsPieces(int32_t armorType)
{
    return armorType == Avatar::kArmorLite || armorType == Avatar::kArmorMedium ||
           armorType == Avatar::kArmorStandardIssue;
}

std::string AvatarArmourPieceMeshName(int32_t empire, int32_t sex, const AvatarArmourPiece& piece)
{
    // The first part must be a std::string, because two plain character pointers cannot be added.
    // The backplate of an NC female becomes "ncf_backplate".
    return std::string(EmpireLetters(empire)) + (IsMale(sex) ? "m_" : "f_") + piece.name;
}
