// The avatar on a building path: where the travel starts either way, the end after 15 s, a path the map
// lacks, and the trigger kinds that only answer.
#include "support/ClientAvatarFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using testkit::ClientAvatarFixture;
using testkit::OpenClientAvatar;

class ClientAvatarPathTravelTest : public testing::Test, public ClientAvatarFixture {
protected:
    ClientAvatarPathTravelTest() { host.buildingPaths = {{{0, 0, 0}, {10, 0, 0}, {10, 10, 2}}}; }
    OpenClientAvatar& Player()
    {
        OpenClientAvatar& avatar = Make();
        avatar.SetClientFlags(ClientGameObject::kFlagPlayer, true);
        return avatar;
    }
    bool Saw(const std::string& line) const { return std::find(journal.begin(), journal.end(), line) != journal.end(); }
    static std::string Text(const Vector3d& v)
    {
        char text[96];
        std::snprintf(text, sizeof text, "%g,%g,%g", v.x, v.y, v.z);
        return text;
    }
};

// Forwards from the first point heading for the second; backwards from the last heading for the one before.
TEST_F(ClientAvatarPathTravelTest, TheTravelStartsAtTheEndItRunsFrom)
{
    struct Case {
        bool backwards;
        const char* begin;
        const char* at;
        int32_t yaw;
    };
    for (const Case& c : {Case{false, "path travel 0 forward", "0,0,0", 0},
                          Case{true, "path travel 0 backward", "10,10,2", 12288}}) {
        OpenClientAvatar& avatar = Player();
        Avatar& generic = AvatarOf(avatar);
        generic.mPathIndex = 0;
        avatar.m_pathBackwards = c.backwards;
        avatar.UpdatePathTravel(0.1f);
        EXPECT_TRUE(Saw(c.begin)) << c.begin;
        EXPECT_EQ(Text(generic.mPosition), c.at);
        EXPECT_EQ(generic.mOrientation.z, c.yaw);
        Drop(avatar);
    }
}

// Unfinished after 15 s the travel ends with the soldier on the last point; the path is then the previous one.
TEST_F(ClientAvatarPathTravelTest, APathUnfinishedAfterFifteenSecondsEndsOnItsLastPoint)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    generic.mPathIndex = 0;
    avatar.UpdatePathTravel(0.0f);
    for (int second = 0; second < 14; ++second)
        avatar.UpdatePathTravel(1.0f);
    EXPECT_EQ(generic.mPathIndex, 0) << "14 s on the way";
    EXPECT_TRUE(Saw("path advance 175 0.500000"));
    avatar.UpdatePathTravel(1.0f);
    EXPECT_EQ(generic.mPathIndex, -1);
    EXPECT_EQ(generic.mPreviousPathIndex, 0);
    EXPECT_EQ(Text(generic.mPosition), "10,10,2");
    EXPECT_FALSE(avatar.HasStateFlag(AvatarFlags::kStateOnBuildingPath));
    Drop(avatar);
}

// A path number the map does not have (as a server may send) ends the travel at once; the previous path stays.
TEST_F(ClientAvatarPathTravelTest, APathTheMapLacksEndsTheTravelAtOnce)
{
    OpenClientAvatar& avatar = Player();
    Avatar& generic = AvatarOf(avatar);
    generic.mPreviousPathIndex = 0;
    generic.mPathIndex = 7;
    generic.mPosition = {1, 2, 3};
    avatar.UpdatePathTravel(0.1f);
    EXPECT_EQ(generic.mPathIndex, -1);
    EXPECT_EQ(generic.mPreviousPathIndex, 0);
    EXPECT_EQ(Text(generic.mPosition), "1,2,3");
}

// Kinds 6 and 7 only answer false; a soldier already on a path, or another player's, holds every contact.
TEST_F(ClientAvatarPathTravelTest, TriggerKindsThatOnlyAnswer)
{
    OpenClientAvatar& avatar = Player();
    EXPECT_FALSE(avatar.StartPathTravel({}, 6));
    EXPECT_FALSE(avatar.StartPathTravel({}, 7));
    AvatarOf(avatar).mPathIndex = 0;
    EXPECT_TRUE(avatar.StartPathTravel({}, 6));
    AvatarOf(avatar).mPathIndex = -1;
    avatar.SetClientFlags(ClientGameObject::kFlagPlayer, false);
    EXPECT_TRUE(avatar.StartPathTravel({}, 7));
}

} // namespace
