// The rank rules of outfits: what a member of one rank may do to another. Ranks are 0 to 7: 7 the leader,
// 4 to 6 officers, 0 to 3 plain members. Every comparison is signed.
#pragma once

#include <cstdint>

inline constexpr int32_t kOutfitLeaderRank = 7;
inline constexpr int32_t kOutfitLowestOfficerRank = 4;
// The points an outfit needs before its leader may choose a decal.
inline constexpr uint32_t kOutfitDecalPoints = 1000000;

bool IsLeaderRank(int32_t rank);
bool IsOfficerRank(int32_t rank);
bool CanInviteToOutfit(int32_t actorId, int32_t actorRank);
// Kicking oneself is leaving.
bool CanKickMember(int32_t actorId, int32_t actorRank, int32_t targetId, int32_t targetRank);
// The leader cannot leave, nor a player without a character id.
bool CanLeaveOutfit(int32_t actorId, int32_t actorRank);
bool CanSetRank(int32_t actorId, int32_t actorRank, int32_t targetId, int32_t targetRank, int32_t newRank);
bool CanSetOutfitDecal(int32_t actorId, int32_t actorRank, uint32_t outfitPoints);
bool CanEditOutfitTitles(int32_t actorId, int32_t actorRank);
bool CanEditOutfitMessage(int32_t actorId, int32_t actorRank);
