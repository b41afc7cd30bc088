// The names a soldier's appearance is built from: its coffin, head, command-rank armour pieces, skin
// packages, animation package and face texture, by empire, armour, sex, head value and rank.
#pragma once

#include "utils/InternedName.h"

#include <array>
#include <cstdint>
#include <string>

// The coffin model of the empire: "coffin_nc", "coffin_vs", and "coffin_tr" for every other empire.
InternedName CoffinMeshName(int32_t empire);

// The separate head's mesh name for the empire, armour type, sex and head value (the head mesh is chosen by
// bits 4-7). Standard issue has no empire letters; the VS medium, heavy and stealth heads and the NC stealth
// head carry no head letter; armour types without a row of their own are named as light armour.
std::string AvatarHeadMeshName(int32_t empire, int32_t armorType, int32_t sex, uint32_t headValue);

// The face texture of the sex and head value (bits 0-3): "maleheada", "femaleheadc" and the like; and the
// head's material that the face texture takes the place of.
std::string AvatarFaceTextureName(int32_t sex, uint32_t headValue);
const char* AvatarFaceMaterialName(int32_t sex);

// The highest skin package the battle rank wears (1 up to rank 6, 2 up to 13, 3 from 14), and the name of the
// package of a number ("swap02").
int32_t AvatarSkinNumber(uint32_t battleRank);
std::string AvatarSkinPackageName(int32_t number);

// The body's animation package: heavy armour by empire ("nchev", "vshev", else "trhev"), every other armour
// by sex ("ncflite" for a female soldier, else "ncmlite").
InternedName AvatarAnimationPackage(int32_t empire, int32_t armorType, int32_t sex);

// A command-rank armour piece: the rank it is worn from, its name after the empire and sex prefix, and the
// body bone and the piece's own hardpoint it hangs by.
struct AvatarArmourPiece {
    uint32_t fromRank;
    const char* name;
    const char* bodyBone;
    const char* hardpoint;
};
const std::array<AvatarArmourPiece, 5>& AvatarArmourPieces();
// Whether the armour type wears the pieces (light, medium and standard issue).
bool AvatarArmourWearsPieces(int32_t armorType);
// The mesh name of a piece: empire letters, "m_" or "f_" by sex, then the piece ("trm_left_shinpad").
std::string AvatarArmourPieceMeshName(int32_t empire, int32_t sex, const AvatarArmourPiece& piece);
