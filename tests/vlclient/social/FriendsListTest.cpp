// The friends list as the player meets it: replies packed by the message library and handed to the world
// client's receive dispatcher, lines in the shipped HUD's chat window, the rows of the shipped
// "/DataSources.FriendsList", and the requests as the server reads them.
#include "../hud/HUDHarness.h"

#include "messages/FriendsResponseMessage.h"
#include "messages/SocialCommandMessages.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/net/LoopbackServer.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/social/FriendsList.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using hudtest::Narrow;
using testing::ElementsAre;
using testing::IsEmpty;
using Reply = FriendsResponseMessage;

// The list over the test's world client.
class TestFriends final : public FriendsList {
public:
    // Not owned. SetUp points it at the fixture's capturing client, which is where the list's
    // requests end up.
    VlComm* comm = nullptr;

protected:
    VlComm* GetComm() override { return comm; }
};

// Key tails for the string table built in SetUp. A text that repeats its own key lets an expected
// line show which key was chosen.
const char* const kKeys[] = {
    "NoList_UnknownError",
    "NoAdd_AvatarNotFound",
    "NoAdd_OnIgnoreList",
    "NoAdd_AvatarIsFriend",
    "NoAdd_UnknownError",
    "NoRemove_RequestingAvatarNotFound",
    "NoRemove_AvatarNotFound",
    "NoRemove_AvatarIsNotFriend",
    "NoRemove_UnknownError",
    "NoUpdate_UnknownError",
    "Friend_Added",
    "Friend_Removed",
    "Update_Online",
    "Update_Offline",
};

// Joins the list to both of its ends: replies come in through comm as framed bytes, while results
// are read from the HUD's journal, the data source rows and the requests comm captured.
class FriendsListTest : public hudtest::HUDHarness {
protected:
    void SetUp() override
    {
        // Each text is its key's tail and the name: "Friend_Added Alice".
        for (const char* key : kKeys)
            table += std::string("@FriendsList_") + key + "=" + key + " %s\n";
        HUDHarness::SetUp();
        // The cast is unchecked and relies on the type id given to the lookup. The lookup comes
        // after the base SetUp because it needs the loaded ui.
        source =
            static_cast<UIDataSource*>(ui->FindObject(FriendsList::kDataSourcePath, UIDataSource::TypeId));
        // Stops the test here if the markup has no such data source, since Rows would otherwise go
        // through a null pointer.
        ASSERT_NE(source, nullptr);
        friends.comm = &comm;
        friends.SetDataSource(source);
        WorldMessageTargets targets;
        targets.friends = &friends;
        // From here on comm hands friends replies to this list. Only the friends target is filled
        // in.
        comm.SetTargets(targets);
    }

    void Receive(GameMessage& message)
    {
        // The message goes through real framing and unpacking instead of a direct call to the
        // list, so a field lost in packing would also fail these tests.
        const std::vector<uint8_t> framed = testkit::LoopbackServer::Frame({&message});
        comm.OnReceive(framed.data(), static_cast<int>(framed.size()));
    }
    // With the defaults a list reply is a whole list in one part. This method hides the alias of
    // the same name, so the body below spells out FriendsResponseMessage; Reply::kAddFriend still
    // finds the alias, since lookup before "::" ignores functions.
    void Reply(int32_t action, int32_t code, std::vector<std::pair<std::u16string, bool>> entries = {},
               bool first = true, bool last = true)
    {
        FriendsResponseMessage reply;
        reply.SetAction(action);
        reply.SetErrorCode(code);
        reply.SetClearList(first);
        reply.SetListComplete(last);
        for (const auto& [name, online] : entries)
            reply.AddFriend(name, online);
        Receive(reply);
    }
    // The requests sent, as "action name".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < comm.sent.size(); ++i) {
            // A message that does not unpack as a friends request becomes "?", so it shows up as a
            // mismatch instead of being skipped. A request for the whole list has action 0 and no
            // name, which reads "0 " with the space.
            auto request = comm.Unpacked<FriendsRequestMessage>(i);
            out.push_back(request ? std::to_string(request->GetAction()) + " " + Narrow(request->GetName())
                                  : "?");
        }
        return out;
    }
    std::vector<std::string> Rows(const char* property = "Internationalize") const
    {
        std::vector<std::string> values;
        for (UIData* row : source->GetItems()) {
            // Declared inside the loop so that a row without the property cannot show the previous
            // row's value.
            UIString value;
            row->GetProperty(property, value);
            values.push_back(Narrow(value));
        }
        return values;
    }
    // Forgets lines and requests but keeps the friends and rows, so a test can prepare a list and
    // then look only at what the next step causes.
    void Clear()
    {
        journal.clear();
        comm.sent.clear();
    }

    testkit::CapturingVlComm comm;
    TestFriends friends;
    UIDataSource* source = nullptr;
};

// Every action with every code: the line printed and whether the whole list is asked for again. The list
// holds Alice beforehand; each reply names her.
TEST_F(FriendsListTest, RepliesByActionAndCode)
{
    // The same code means different things by action: 4 is "already a friend" for an add but an
    // unknown error for a remove. Failed adds and removes ask for the list again, failed list and
    // update replies do not. A list failure is expected as the bare key, and an update failure
    // keeps its "%s" even with an entry present.
    const struct {
        int32_t action;
        int32_t code;
        const char* line;
        bool resync;
    } rows[] = {
        {Reply::kFriendsList, 1, "chat @FriendsList_NoList_UnknownError", false},
        {Reply::kFriendsList, 7, "chat @FriendsList_NoList_UnknownError", false},
        {Reply::kAddFriend, 0, "chat Friend_Added Alice", false},
        {Reply::kAddFriend, 1, "chat NoAdd_UnknownError Alice", true},
        {Reply::kAddFriend, 2, "chat NoAdd_AvatarNotFound Alice", true},
        {Reply::kAddFriend, 3, "chat NoAdd_OnIgnoreList Alice", true},
        {Reply::kAddFriend, 4, "chat NoAdd_AvatarIsFriend Alice", true},
        {Reply::kAddFriend, 5, "chat NoAdd_UnknownError Alice", true},
        {Reply::kAddFriend, 6, "chat NoAdd_UnknownError Alice", true},
        {Reply::kAddFriend, 7, "chat NoAdd_UnknownError Alice", true},
        {Reply::kRemoveFriend, 0, "chat Friend_Removed Alice", false},
        {Reply::kRemoveFriend, 1, "chat NoRemove_RequestingAvatarNotFound Alice", true},
        {Reply::kRemoveFriend, 2, "chat NoRemove_AvatarNotFound Alice", true},
        {Reply::kRemoveFriend, 3, "chat NoRemove_UnknownError Alice", true},
        {Reply::kRemoveFriend, 4, "chat NoRemove_UnknownError Alice", true},
        {Reply::kRemoveFriend, 5, "chat NoRemove_AvatarIsNotFriend Alice", true},
        {Reply::kRemoveFriend, 6, "chat NoRemove_UnknownError Alice", true},
        {Reply::kRemoveFriend, 7, "chat NoRemove_UnknownError Alice", true},
        {Reply::kUpdateFriend, 0, "chat Update_Online Alice", false},
        {Reply::kUpdateFriend, 3, "chat NoUpdate_UnknownError %s", false},
    };
    for (const auto& row : rows) {
        // Each row starts from Alice alone and offline, since the row before may have added,
        // removed or changed her.
        Reply(Reply::kFriendsList, 0, {{u"Alice", false}});
        Clear();
        // The entry says online, which is why the successful update expects Update_Online.
        Reply(row.action, row.code, {{u"Alice", true}});
        EXPECT_THAT(journal, ElementsAre(row.line)) << row.action << " " << row.code;
        EXPECT_EQ(Requests(), row.resync ? std::vector<std::string>{"0 "} : std::vector<std::string>{})
            << row.action << " " << row.code;
    }
    // An error without an entry prints its text without the name.
    Clear();
    Reply(Reply::kAddFriend, 2);
    EXPECT_THAT(journal, ElementsAre("chat NoAdd_AvatarNotFound %s"));
    EXPECT_THAT(Requests(), ElementsAre("0 "));
}

TEST_F(FriendsListTest, AListInThreePartsClearsAtTheFirstAndShowsOnceAtTheLast)
{
    Reply(Reply::kFriendsList, 0, {{u"Old", true}});
    ASSERT_THAT(Rows(), ElementsAre("Old"));
    int added = 0;
    // Counts notifications with code 1 and ignores other codes. A local struct cannot use the
    // test's variables, so the counter is passed in by reference.
    struct Counter final : UINotification {
        int& added;
        explicit Counter(int& count) : added(count) {}
        void Notify(UINotificationServer*, UIBaseObject*, int code) override { added += code == 1; }
    } counter(added);
    source->UINotificationServer::Attach(&counter);

    Reply(Reply::kFriendsList, 0, {{u"Bob", false}}, true, false);
    // The first part has already replaced Old in the entries, while the rows still show Old until
    // the last part.
    EXPECT_EQ(friends.GetEntries().size(), 1u);
    Reply(Reply::kFriendsList, 0, {{u"Cid", true}}, false, false);
    EXPECT_THAT(Rows(), ElementsAre("Old"));
    Reply(Reply::kFriendsList, 0, {{u"Dee", false}}, false, true);
    EXPECT_THAT(Rows(), ElementsAre("Cid", "Bob", "Dee"));
    // One notification for each row of a single rebuild. Rebuilding after every part would have
    // given 1 + 2 + 3 = 6.
    EXPECT_EQ(added, 3);
    // A part with neither flag appends without touching the rows.
    Reply(Reply::kFriendsList, 0, {{u"Eve", true}}, false, false);
    EXPECT_EQ(friends.GetEntries().size(), 4u);
    EXPECT_THAT(Rows(), ElementsAre("Cid", "Bob", "Dee"));
    // An empty complete list empties the rows.
    Reply(Reply::kFriendsList, 0, {}, true, true);
    EXPECT_THAT(Rows(), IsEmpty());
    // Detached before counter leaves scope, as the source would otherwise keep a pointer to a dead
    // object.
    source->UINotificationServer::Detach(&counter);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(FriendsListTest, RowsGoOnlineFirstThenByCodeUnit)
{
    Reply(Reply::kFriendsList, 0, {{u"Alan", false}, {u"abe", true}, {u"Al", false}, {u"Zed", true}});
    // Within each group names compare by code unit: "Z" (0x5A) comes before "a" (0x61), and "Al"
    // before "Alan" because it is a prefix.
    EXPECT_THAT(Rows(), ElementsAre("Zed", "abe", "Al", "Alan"));
    EXPECT_THAT(Rows("IsOnline"), ElementsAre("true", "true", "false", "false"));
    EXPECT_THAT(Rows("IsNotOnline"), ElementsAre("false", "false", "true", "true"));
    // A friend coming online moves up; a duplicate add is kept.
    Reply(Reply::kUpdateFriend, 0, {{u"Alan", true}});
    Reply(Reply::kAddFriend, 0, {{u"Zed", true}});
    EXPECT_THAT(Rows(), ElementsAre("Alan", "Zed", "Zed", "abe", "Al"));
}

TEST_F(FriendsListTest, RemovingMatchesAnyCaseAndSendsTheListsSpelling)
{
    Reply(Reply::kFriendsList, 0, {{u"Alice", true}});
    Clear();
    friends.RemoveFriend(u"alice");
    EXPECT_THAT(Requests(), ElementsAre("2 Alice"));
    EXPECT_THAT(journal, IsEmpty());
    Clear();
    friends.RemoveFriend(u"bob");
    EXPECT_THAT(Requests(), IsEmpty());
    // A name that is not in the list is refused locally, with the spelling the player typed and no
    // request.
    EXPECT_THAT(journal, ElementsAre("chat NoRemove_AvatarIsNotFriend bob"));
    // Adding is not checked here: the name goes as given, empty or listed.
    Clear();
    friends.AddFriend(u"alice ");
    friends.RequestList();
    EXPECT_THAT(Requests(), ElementsAre("1 alice ", "0 "));
    EXPECT_TRUE(comm.sent[0].reliable);
}

TEST_F(FriendsListTest, AReplyNamingAFriendInAnotherCaseAsksForTheListSilently)
{
    Reply(Reply::kFriendsList, 0, {{u"Alice", true}});
    for (int32_t action : {Reply::kRemoveFriend, Reply::kUpdateFriend}) {
        Clear();
        // Replies match by exact case, unlike RemoveFriend. The entry says offline, so the row
        // still reading "true" proves that the update was not applied to Alice.
        Reply(action, 0, {{u"alice", false}});
        EXPECT_THAT(journal, IsEmpty()) << action;
        EXPECT_THAT(Requests(), ElementsAre("0 ")) << action;
        EXPECT_THAT(Rows("IsOnline"), ElementsAre("true")) << action;
    }
}

TEST_F(FriendsListTest, KeepsAThousandFriendsAndLogsTheRest)
{
    testkit::CapturingLogSink log;
    // 101 parts of ten names make 1010, ten more than the thousand to be kept.
    for (int part = 0; part < 101; ++part) {
        // Action and error code stay at the message's defaults, so the test depends on these
        // standing for a successful list.
        FriendsResponseMessage reply;
        reply.SetClearList(part == 0);
        reply.SetListComplete(part == 100);
        // The second letter counts within a part and the third counts parts, so the names differ:
        // part 0 starts with "FaA", part 1 with "FaB".
        for (int i = 0; i < 10; ++i)
            reply.AddFriend(u"F" + std::u16string(1, char16_t(u'a' + i)) +
                                std::u16string(1, char16_t(u'A' + part)),
                            false);
        Receive(reply);
    }
    EXPECT_EQ(friends.GetEntries().size(), FriendsList::kMaxFriends);
    // The rows are filled only by the last part, and they stop at the same limit as the entries.
    EXPECT_EQ(source->GetItems().size(), FriendsList::kMaxFriends);
    EXPECT_TRUE(log.Contains("dropped"));
}

} // namespace
