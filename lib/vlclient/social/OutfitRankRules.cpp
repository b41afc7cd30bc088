// The rank rules of outfits.
#include "vlclient/social/OutfitRankRules.h"

// Decides who may do what in an outfit from ranks and character ids alone, holding no state, so
// equal arguments give equal answers. The later rules build on the leader and officer tests; the
// officer range includes the leader's rank, so an action open to officers is open to the leader
// too.
bool IsLeaderRank(int32_t rank)
{
    return rank == kOutfitLeaderRank;
}

bool IsOfficerRank(int32_t rank)
{
    return rank >= kOutfitLowestOfficerRank && rank <= kOutfitLeaderRank;
}

bool CanInviteToOutfit(int32_t /*actorId*/, int32_t actorRank)
{
    return IsOfficerRank(actorRank);
}

bool CanKickMember(int32_t actorId, int32_t actorRank, int32_t targetId, int32_t targetRank)
{
    if (targetId == 0)
        return false;
    if (IsLeaderRank(actorRank))
        return targetId != actorId;
    // Ranks 4 to 7 are shielded from an officer, itself excepted: rank 5 may kick rank 3, but
    // neither a 4 nor another 5.
    if (IsOfficerRank(actorRank))
        return targetId == actorId || targetRank < kOutfitLowestOfficerRank || targetRank > kOutfitLeaderRank;
    return targetId == actorId;
}

bool CanLeaveOutfit(int32_t actorId, int32_t actorRank)
{
    return actorId != 0 && !IsLeaderRank(actorRank);
}

bool CanSetRank(int32_t actorId, int32_t actorRank, int32_t targetId, int32_t targetRank, int32_t newRank)
{
    if (targetId == 0 || targetId == actorId)
        return false;
    // An officer raises others only to below its own rank: rank 5 may raise a 2 to 4, not to 5. An
    // unchanged rank is refused for everyone.
    if (newRank > targetRank)
        return IsLeaderRank(actorRank) || (IsOfficerRank(actorRank) && newRank < actorRank);
    if (newRank < targetRank)
        return IsLeaderRank(actorRank);
    return false;
}

bool CanSetOutfitDecal(int32_t /*actorId*/, int32_t actorRank, uint32_t outfitPoints)
{
    return IsLeaderRank(actorRank) && outfitPoints >= kOutfitDecalPoints;
}

bool CanEditOutfitTitles(int32_t /*actorId*/, int32_t actorRank)
{
    return IsLeaderRank(actorRank);
}

bool CanEditOutfitMessage(int32_t /*actorId*/, int32_t actorRank)
{
    return IsLeaderRank(actorRank);
}
