// The dispatcher's cases with steps of their own, and the world client's trade and hacking handlers: packed
// messages through the receive path, the calls they make on the game, the HUD and the client objects, and
// the states they leave on real game objects.
#include "WorldClientFixture.h"

#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/TimeOfDay.h"
#include "game_objects/model/GOS_IsHacked.h"
#include "game_objects/model/GOS_IsHacking.h"
#include "game_objects/model/HackRules.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/FakeTimerClock.h"
#include "testkit/TestEngine.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vlcommtest {
namespace {

using CallList = std::vector<std::string>;

// Hack rules that answer what the test sets.
class FixedHackRules final : public HackRules {
public:
    // Neither answer looks at the objects passed in. The default action 3 is the one that shows up
    // as @HackAccessTerminalAction in the progress text.
    int32_t GetHackAction(GameObject*, GameObject*) override { return action; }
    bool IsHackableTarget(GameObject*) override { return hackable; }
    int32_t action = 3;
    bool hackable = true;
};

// A little world: an avatar (guid 5, the controlled object and the player's, holding a hacking tool), a
// plain object (6), another soldier (7), a cloaking crate (8) and a trade container (40); guid 99 names
// nothing.
class OwnStepsTest : public WorldClientFixture {
protected:
    OwnStepsTest()
    {
        // The order matters: a timer left from elsewhere is destroyed first, then the fake clock
        // is installed, and only then does Instance() create the timer that the tests read.
        Timer::Destroy();
        Timer::SetInstanceClock(&clock);
        Timer::Instance();
        definitions.Define("thing").Set("type", "generic");
        // Only the crate has a cloaking property. The plain thing lacks it, which is what the
        // refused stealth update relies on.
        definitions.Define("crate").Set("type", "generic").Set("cloak_isactive", "true");
        definitions.Define("trade_box").Set("type", "trade_container");
        definitions.Define("soldier").Set("type", "avatar");
        objects = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        avatarObject = objects->Create("thing", 5);
        thingObject = objects->Create("thing", 6);
        crateObject = objects->Create("crate", 8);
        objects->Create("trade_box", 40);
        // Like the trade container, this soldier gets no client object, so the game's map of
        // client objects has no entry for guid 7.
        otherSoldier = objects->Create("soldier", 7);
        // The avatar's game object is built from the generic "thing" definition. What makes it an
        // avatar to the dispatcher's cases is the kind given to its client object here; object 6
        // has the same definition but no kinds.
        avatar = Client("avatar", avatarObject, {kGameObjectTypeAvatar});
        thing = Client("thing", thingObject, {});
        crate = Client("crate", crateObject, {});
        // The tool has no game object and no guid. It is reached only through the avatar's
        // heldWeapon, and its one kind is what marks it as the hacking tool.
        tool = std::make_unique<RecordingClientObject>(targets.trace, "tool", nullptr,
                                                       std::set<int32_t>{kGameObjectTypeRek});
        avatar->heldWeapon = tool.get();
        // These are two separate notions in the game: the controlled one is a client object, the
        // player a game object. Here both stand for guid 5, and some tests change the controlled
        // one alone.
        targets.game.controlled = avatar;
        targets.game.player = avatarObject;
        // The rules are added to a copy of the standard targets. Setting targets.All() again
        // therefore takes them away, as the last test does.
        WorldMessageTargets all = targets.All();
        all.hackRules = &rules;
        comm.SetTargets(all);
        comm.connected = true;
    }
    ~OwnStepsTest() override
    {
        // The objects go first, while the timer still exists and the client objects they point to
        // are alive. The timer is destroyed next, and the clock is taken out last, before the
        // member behind it disappears.
        objects.reset();
        Timer::Destroy();
        Timer::SetInstanceClock(nullptr);
    }

    // Makes a recording client object and ties it to its game object both ways: the object points
    // to it, and the game finds it by guid. The label becomes the prefix of its recorded calls, as
    // in "avatar.SetStasis 1". The vector owns the client objects through pointers, so the
    // returned address stays valid when the vector grows.
    RecordingClientObject* Client(const std::string& label, GameObject* object, std::set<int32_t> kinds)
    {
        clients.push_back(
            std::make_unique<RecordingClientObject>(targets.trace, label, object, std::move(kinds)));
        object->mClientObject = clients.back().get();
        targets.game.objects[object->GetGuid()] = clients.back().get();
        return clients.back().get();
    }
    // One message alone in a payload; the calls it made.
    CallList Dispatch(GameMessage& message)
    {
        // Calls from earlier messages are dropped first, so the result belongs to this message
        // alone.
        Calls().clear();
        Receive(Record(Packed(message)));
        return Calls();
    }

    testkit::FakeTimerClock clock;
    // Declared before the objects, because the object manager is built on its database and must
    // not outlive it.
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> objects;
    std::vector<std::unique_ptr<RecordingClientObject>> clients;
    std::unique_ptr<RecordingClientObject> tool;
    FixedHackRules rules;
    GameObject* avatarObject = nullptr;
    GameObject* thingObject = nullptr;
    GameObject* crateObject = nullptr;
    GameObject* otherSoldier = nullptr;
    RecordingClientObject* avatar = nullptr;
    RecordingClientObject* thing = nullptr;
    RecordingClientObject* crate = nullptr;
};

// The bytes of a message with the avatar guid that follows its type byte replaced (senders that leave it 0).
Bytes WithGuid(Bytes bytes, uint16_t guid)
{
    // The guid is stored low byte first: 99 becomes 0x63 then 0x00. The message must have at least
    // three bytes, its type and the two replaced here.
    bytes[1] = static_cast<uint8_t>(guid & 0xFF);
    bytes[2] = static_cast<uint8_t>(guid >> 8);
    return bytes;
}

TEST_F(OwnStepsTest, CasesComputeTheirHandlersArguments)
{
    // Fixes the time that pings are measured against: a ping stamped 10000 has taken 10500 - 10000
    // = 500 ms.
    Timer::Instance()->SetMilliseconds(10500);
    PingMessage ping(0, 10000);
    // This stamp lies 256 ms before a 32-bit millisecond counter wraps to zero. The difference has
    // to be taken in unsigned arithmetic, which gives 10500 + 256 = 10756 and not a huge or
    // negative time.
    PingMessage pingBeforeTheWrap(0, 0xFFFFFF00u);

    // Each override message sets one value with its flag. The other pair must come out as 0,0, so
    // a speed of -12 reads 1,-12,0,0 and a turn of 0.5 reads 0,0,1,0.5.
    VehicleOverrideMessage backwards;
    backwards.SetHasSpeed(true);
    backwards.SetSpeed(-12);
    VehicleOverrideMessage turnOnly;
    turnOnly.SetHasTurn(true);
    turnOnly.SetTurn(0.5f);

    ChatMessage chat;
    chat.SetNarrowText("hello");

    DestroyDisplayParty killer{u"Ann", 7, 1, true};
    DestroyDisplayParty victim{u"Bob", 9, -1, false};
    // The two numbers between the parties end up in different places: 300 joins the killer's
    // entry, while 44 fills a middle entry that has no name.
    DestroyDisplayMessage kill(killer, 300, 44, victim);

    WeatherMessage weather;
    weather.AddCloud({1, 0.25f, 0.5f, 2.0f, -1.0f});
    weather.AddCloud({2, 0.75f, 0.125f, 0.0f, 3.0f});
    // The storm's last two values are bytes and reach the map divided by 256: 128 and 64 become
    // 0.5 and 0.25, and 255 becomes 0.996094, so 1 is never reached.
    weather.AddStorm({0.5f, 0.5f, 128, 64});
    weather.AddStorm({0.0f, 1.0f, 255, 0});

    struct Row {
        GameMessage* message;
        CallList calls;
    };
    // The weather row also fixes an order: old storms are cleared before new ones are added, and
    // the map is refreshed once, after everything is in place. The chat row shows one message
    // going to the HUD first and then to the game.
    const Row rows[] = {
        {&ping, {"game.OnPing 500,500"}},
        {&pingBeforeTheWrap, {"game.OnPing 10756,10756"}},
        {&backwards, {"game.OnVehicleOverride 1,-12,0,0"}},
        {&turnOnly, {"game.OnVehicleOverride 0,0,1,0.5"}},
        {&chat, {"hud.AddChatMessage 18", "game.OnReceive(ChatMessage) 18"}},
        {&kill, {"hud.ShowKillMessage {Ann,7,300,1,1}{,0,44,-1,0}{Bob,9,0,-1,0}"}},
        {&weather,
         {"weather.OnWeatherMessage 150", "map.ClearStorms", "map.SetCloudLocation 0.25,0.5",
          "map.SetCloudVelocity 2,-1", "map.SetCloudLocation 0.75,0.125", "map.SetCloudVelocity 0,3",
          "map.AddStorm 0.5,0.5,0.5,0.25,0", "map.AddStorm 0,1,0.996094,0,0", "map.RefreshMapStorms"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("type " + std::to_string(row.message->GetType()));
        // Lists are compared whole, so an additional call or a different order fails as well as a
        // missing call.
        EXPECT_EQ(Dispatch(*row.message), row.calls);
    }

    // Without the overhead map only the weather manager hears of the weather.
    targets.hud.hasMap = false;
    EXPECT_EQ(Dispatch(weather), CallList{"weather.OnWeatherMessage 150"});
}

TEST_F(OwnStepsTest, ObjectCasesActOnlyOnTheObjectsTheyName)
{
    Shortcut shortcut;
    shortcut.kind = 0;
    shortcut.name = "medkit";
    shortcut.label = "M";
    shortcut.text = "heal";
    CreateShortcutMessage shortcutMessage(shortcut, 3);
    // The message is packed without an avatar guid, so the same bytes serve three rows, each with
    // another guid written in.
    const Bytes shortcutBytes = Packed(shortcutMessage);

    // Category 4 from type 2, kind 3; category 0 from no type; category 7 is category 6 with its last bit
    // set.
    InventoryFavoritesMessage favorite4(5, 2, u"kit", 2, 3);
    // Favourites 4 and 0 differ in type and kind as well as in slot, so their rows show both
    // values coming back out of the single category number.
    InventoryFavoritesMessage favorite0(5, 1, u"kit", 5, 0);
    InventoryFavoritesMessage favorite6(5, 9, u"kit", 2, 2);
    InventoryFavoritesMessage favorite5(5, 9, u"kit", 2, 1);
    InventoryFavoritesMessage favorite4b(5, 9, u"kit", 2, 3);
    Bytes favorite7 = Packed(favorite6);
    // These two are packed only to find where the category's last bit sits. They match favourite 6
    // in everything but the kind, so all three packings have the same length and line up byte by
    // byte.
    const Bytes five = Packed(favorite5);
    const Bytes four = Packed(favorite4b);
    // Categories 5 and 4 are 101 and 100 in binary, so the exclusive or of their bytes leaves just
    // the last bit of the category. Setting that bit in category 6, which is 110, gives 111, or 7.
    // The constructor arguments used here do not yield that value, and the client is expected to
    // read it like category 0: type 5, kind 0.
    for (size_t i = 0; i < favorite7.size(); ++i)
        favorite7[i] |= static_cast<uint8_t>(five[i] ^ four[i]);

    struct Row {
        std::string name;
        Bytes message;
        CallList calls;
    };
    // Lets a row build its message in place. Inside the lambda the temporary has a name and can be
    // passed to Packed like an ordinary variable.
    const auto packed = [](GameMessage&& message) { return Packed(message); };
    // Many cases come in pairs, once for the avatar and once for object 6 or the unknown guid 99,
    // to show which of them need an avatar and which only an existing object. SetAttribute, for
    // instance, works on object 6 but not on 99. Of the two names in a first-time event only the
    // first is used. Training mode differs: sent for object 6, it falls to the controlled object.
    const std::vector<Row> rows = {
        {"shortcut", WithGuid(shortcutBytes, 5), {"avatar.SetShortcut 0,medkit,M,heal,3"}},
        {"shortcut, not an avatar", WithGuid(shortcutBytes, 6), {}},
        {"shortcut, no object", WithGuid(shortcutBytes, 99), {}},
        {"favourites 4", Packed(favorite4), {"avatar.SetFavorites 2,kit,,2,3"}},
        {"favourites 0", Packed(favorite0), {"avatar.SetFavorites 1,kit,,5,0"}},
        {"favourites 7", favorite7, {"avatar.SetFavorites 9,kit,,5,0"}},
        {"favourites, not an avatar", packed(InventoryFavoritesMessage(6, 2, u"kit", 2, 3)), {}},
        {"criteria",
         packed(AvatarSearchCriteriaMessage(5, {1, 2, 3, 4})),
         {"avatar.SetSearchCriteria 1,2,3,4"}},
        {"criteria, not an avatar", packed(AvatarSearchCriteriaMessage(6, {1, 2, 3, 4})), {}},
        {"search results", packed(AvatarSearchResponseMessage(5)), {"players.OnSearchResults 102"}},
        {"search results, not an avatar", packed(AvatarSearchResponseMessage(6)), {}},
        {"attribute", packed(SetAttributeMessage(6, 3, 77)), {"game.SetAttribute 6,3,77"}},
        {"attribute, no object", packed(SetAttributeMessage(99, 3, 77)), {}},
        {"text attribute",
         packed(SetStringAttributeMessage(5, 0, u"Wolves")),
         {"game.SetStringAttribute 5,0,Wolves"}},
        {"text attribute, no object", packed(SetStringAttributeMessage(99, 0, u"Wolves")), {}},
        {"first-time event queued",
         packed(AvatarFirstTimeEventMessage(5, {InternedName("a"), InternedName("b")}, 1)),
         {"avatar.QueueFirstTimeEvent 5,a"}},
        {"first-time event seen",
         packed(AvatarFirstTimeEventMessage(5, {InternedName("a"), InternedName("b")}, 2)),
         {"avatar.AddFirstTimeEvent a"}},
        {"first-time event, not an avatar", packed(AvatarFirstTimeEventMessage(6, InternedName("a"), 1)), {}},
        {"expelled from training",
         packed(TrainingZoneMessage(5, 4)),
         {"game.OnReceive(TrainingZoneMessage) 117"}},
        {"training mode of the avatar", packed(TrainingZoneMessage(5, 2)), {"avatar.SetTrainingMode 2"}},
        {"training mode of the controlled object",
         packed(TrainingZoneMessage(6, 1)),
         {"avatar.SetTrainingMode 1"}},
        {"stasis", packed(PlayerStasisMessage(5, true)), {"avatar.SetStasis 1"}},
        {"stasis of another object", packed(PlayerStasisMessage(6, true)), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Calls().clear();
        // The rows hold finished bytes, some of them altered after packing, so they are received
        // directly and not through Dispatch.
        Receive(Record(row.message));
        EXPECT_EQ(Calls(), row.calls);
    }
    // A message for a missing or unsuitable object is dropped silently in all these cases; none of
    // them counts as an error.
    EXPECT_TRUE(ErrorTexts().empty());

    // The controlled object must be an avatar to be put in stasis, and without a player pane the search
    // results go nowhere.
    targets.game.controlled = thing;
    // Object 6 is now the controlled object itself, so only its lack of the avatar kind can stop
    // the stasis. Dispatch needs a modifiable message, and the unique_ptr supplies one that lives
    // until the statement ends.
    EXPECT_EQ(Dispatch(*std::make_unique<PlayerStasisMessage>(6, true)), CallList{});
    // Training mode has no such check: with guid 99 unknown, it goes to the controlled object even
    // though that is a plain thing.
    EXPECT_EQ(Dispatch(*std::make_unique<TrainingZoneMessage>(99, 3)), CallList{"thing.SetTrainingMode 3"});
    targets.game.controlled = nullptr;
    // With neither a matching object nor a controlled one, there is nobody left to receive the
    // mode, and the message must pass without a call.
    EXPECT_EQ(Dispatch(*std::make_unique<TrainingZoneMessage>(99, 3)), CallList{});
    targets.hud.hasPlayerPane = false;
    EXPECT_EQ(Dispatch(*std::make_unique<AvatarSearchResponseMessage>(5)), CallList{});
}

TEST_F(OwnStepsTest, AFirstTimeEventMessageWithoutEventsIsLoggedAndIgnored)
{
    // The vector type is written out to choose the constructor that takes a list, since another
    // one takes a single name.
    AvatarFirstTimeEventMessage empty(5, std::vector<InternedName>{}, 1);
    EXPECT_EQ(Dispatch(empty), CallList{});
    EXPECT_EQ(ErrorTexts().size(), 1u);
}

TEST_F(OwnStepsTest, StealthChangesTheCloakAndOpacityAndABadRecordSparesTheNextOne)
{
    struct Row {
        uint16_t guid;
        int32_t state;
        CallList calls;
        bool cloaking;
    };
    // States 0 and 1 leave the crate cloaked and 2 and 3 leave it uncloaked. Only 1 and 2 also
    // change the opacity, to 0 and to 255; the other two set the cloak alone.
    const Row rows[] = {
        {8, 0, {}, true},
        {8, 1, {"crate.SetOpacity 0,0,2,1,1"}, true},
        {8, 2, {"crate.SetOpacity 255,0,0,1,1"}, false},
        {8, 3, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("state " + std::to_string(row.state));
        // Each row starts uncloaked, so a cloak found afterwards comes from this row's message and
        // not from the one before.
        crateObject->StopCloaking();
        StealthMessage stealth(row.guid, row.state);
        EXPECT_EQ(Dispatch(stealth), row.calls);
        EXPECT_EQ(crateObject->IsCloaking(), row.cloaking);
    }
    EXPECT_TRUE(ErrorTexts().empty());

    // An object that is gone or cannot cloak is logged; the payload's next record still runs.
    ChatMessage chat;
    // A harmless chat record whose two calls are easy to recognise. If they appear, the dispatcher
    // went on after the refused record.
    const Bytes next = Record(Packed(chat));
    struct Refused {
        uint16_t guid;
        std::string error;
    };
    const Refused refused[] = {
        {99, "The stealthed object no longer exists on the client."},
        {6, "The target object received stealth update and doesn't have stealth properties."},
    };
    for (const Refused& row : refused) {
        errors->Clear();
        Calls().clear();
        StealthMessage stealth(row.guid, 1);
        // Both records travel in one payload with the refused one first. Sent separately, they
        // would not show that a refusal ends only its own record.
        Receive(Join({Record(Packed(stealth)), next}));
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{row.error});
        EXPECT_EQ(Calls(), (CallList{"hud.AddChatMessage 18", "game.OnReceive(ChatMessage) 18"}));
    }
    EXPECT_FALSE(thingObject->IsCloaking());
}

TEST_F(OwnStepsTest, TimeOfDaySetsTheEnginesClockThenItsRate)
{
    // The engine is created before the message is received and lives to the end of the test,
    // because the time of day is reached through the global light factory.
    testkit::TestEngine engine;
    TimeOfDayMessage message(43200.0f, 20.0f);
    Receive(Record(Packed(message)));
    const TimeOfDay* timeOfDay = DynamicLightFactory::Get()->GetTimeOfDay();
    // Both readings must follow the new time. Exact comparison is fine here, since 43200 and 20
    // have exact float values and are set without arithmetic in the test.
    EXPECT_EQ(timeOfDay->GetTime(), 43200.0f);
    EXPECT_EQ(timeOfDay->GetClock(), 43200.0f);
    EXPECT_EQ(timeOfDay->GetTimeScale(), 20.0f);
}

// The answer the client sends: a trade message with only its action and error set.
Bytes TradeError(int32_t error)
{
    // All other fields keep their defaults. As the tests compare whole packed messages, an answer
    // that also filled in a container or a user would not match.
    TradeMessage answer;
    answer.SetAction(TradeMessage::kError);
    answer.SetError(error);
    return Packed(answer);
}

TEST_F(OwnStepsTest, TradeStepsOpenThePaneOrGoToItOrAreRefused)
{
    // Builds a trade message about container 40, addressed to the player unless told otherwise.
    // Item 12 is set whatever the action, so the rows differ only in action, sender and addressee.
    const auto trade = [](int32_t action, uint16_t from, uint16_t to = 5) {
        TradeMessage message;
        message.SetAction(action);
        message.SetContainer(40);
        message.SetFromUser(from);
        message.SetToUser(to);
        message.SetItem(12);
        return Packed(message);
    };
    struct Row {
        std::string name;
        bool paneOpen;
        Bytes message;
        CallList calls;
        std::vector<Bytes> sent;
    };
    // Whether a trade pane is open decides the outcome. An offer opens one if there is none and is
    // otherwise answered with error 1; later steps go to the open pane and are answered with error
    // 3 without one. Action 8 is passed on even from object 6, while the refused rows below show
    // that item steps from 6 are not.
    const std::vector<Row> rows = {
        {"offer", false, trade(1, 7), {"hud.OpenTrade 5,7,0", "trade.BindContainer 40"}, {}},
        {"offer during a trade", true, trade(1, 7), {}, {TradeError(1)}},
        {"step during a trade", true, trade(4, 7), {"trade.HandleTradeMessage 121"}, {}},
        {"the others step without an item", true, trade(8, 6), {"trade.HandleTradeMessage 121"}, {}},
        {"step without a trade", false, trade(4, 7), {}, {TradeError(3)}},
        {"cancel without a trade", false, trade(8, 7), {}, {TradeError(3)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        targets.hud.tradeOpen = row.paneOpen;
        // The soldier with guid 7 is the other party of the trade, so steps from 7 belong to it
        // and steps from anyone else are from outside.
        targets.hud.tradeOther = otherSoldier;
        comm.sent.clear();
        Calls().clear();
        Receive(Record(row.message));
        EXPECT_EQ(Calls(), row.calls);
        std::vector<Bytes> sent;
        for (const WatchedWorldClient::Sent& each : comm.sent) {
            sent.push_back(each.bytes);
            // Refusals must go out on the reliable path, since the other side is waiting for an
            // answer.
            EXPECT_TRUE(each.reliable);
        }
        EXPECT_EQ(sent, row.sent);
    }
    EXPECT_TRUE(ErrorTexts().empty());

    // Invitations from anything but another soldier, or to someone else, and items offered or a ready mark
    // from outside the trade, are logged and change nothing.
    struct Refused {
        std::string name;
        bool paneOpen;
        Bytes message;
    };
    // These are logged without any answer being sent. The offer from a plain object during a trade
    // shows that the sender is checked before the pane: the same offer from soldier 7 would be
    // answered with error 1. The player counts as an outsider too, both as the sender of an offer
    // and as the one withdrawing an item.
    const std::vector<Refused> refused = {
        {"from an object the client does not know", false, trade(1, 99)},
        {"from a plain object", false, trade(1, 6)},
        {"from the player", false, trade(1, 5)},
        {"to another soldier", false, trade(1, 7, 6)},
        {"from a plain object during a trade", true, trade(1, 6)},
        {"an item offered by a third", true, trade(4, 6)},
        {"an item withdrawn by the player", true, trade(5, 5)},
        {"ready from a third", true, trade(6, 99)},
    };
    for (const Refused& row : refused) {
        SCOPED_TRACE(row.name);
        targets.hud.tradeOpen = row.paneOpen;
        comm.sent.clear();
        Calls().clear();
        // The log is left to grow, and each row is measured against its length beforehand, so each
        // refusal must add exactly one entry. The local name hides the fixture's own errors
        // member.
        const size_t errors = ErrorTexts().size();
        Receive(Record(row.message));
        EXPECT_EQ(Calls(), CallList{});
        EXPECT_TRUE(comm.sent.empty());
        EXPECT_EQ(ErrorTexts().size(), errors + 1);
    }
}

TEST_F(OwnStepsTest, HackModesChangeTheHackersAndTheTargetsStates)
{
    const std::string text = "hud.SetProgressText @HackAccessTerminalAction";
    struct Row {
        int32_t mode;
        CallList calls;
        bool hacking;      // the avatar's hacking state afterwards
        uint16_t hackedBy; // the target's hacked state's hacker, 0 for none
    };
    // Each row starts with the avatar hacking and the crate hacked by 99, so 99 afterwards means
    // the crate was left alone. Modes 2 and 4 end the avatar's hacking and hide the bar. Modes 4
    // and 6 make the avatar the crate's hacker, and mode 7 removes the crate's hacked state
    // altogether.
    const Row rows[] = {
        {0, {text}, true, 99},
        {1, {text}, true, 99},
        {2, {text, "hud.ShowProgressBar 0,1"}, false, 99},
        {3, {text, "hud.SetProgress 1,42"}, true, 99},
        {4, {text, "hud.ShowProgressBar 0,1"}, false, 5},
        {5, {text}, true, 99},
        {6, {text}, true, 5},
        {7, {text}, true, 0},
        {8, {text}, true, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode));
        avatarObject->mStates.AddState(new GOS_IsHacking);
        // The previous row may have left another hacker behind: mode 4 leaves 5, yet mode 5
        // expects 99. The state added here therefore has to take the old one's place.
        crateObject->mStates.AddState(new GOS_IsHacked(crateObject, 99, 0, -1.0f));
        HackObjectMessage message(5, 8, 1, 40, 30.0f, row.mode);
        EXPECT_EQ(Dispatch(message), row.calls);
        EXPECT_EQ(avatarObject->mStates.IsPresent(kStateHacking), row.hacking);
        // The state is null after mode 7, so the comparison below turns a missing state into 0,
        // the value the row uses for no hacker.
        const auto* hacked = static_cast<GOS_IsHacked*>(crateObject->mStates.GetState(kStateHacked));
        EXPECT_EQ(hacked != nullptr ? hacked->GetHackerGuid() : 0, row.hackedBy);
        if (row.hackedBy == 5) {
            // Empire 1 and duration 30 come from the message, while the state put there before had
            // 0 and -1. Matching values show that the hacked state was filled from the message and
            // not merely given a new guid.
            EXPECT_EQ(hacked->GetHackingEmpire(), 1);
            EXPECT_EQ(hacked->GetDuration(), 30.0f);
            EXPECT_EQ(hacked->GetRelatedObject(), crateObject);
        }
    }

    // A start fills a new hacking state of the player's and relates it to the player and the target.
    HackObjectMessage start(5, 8, 1, 0, 0.0f, HackObjectMessage::kStart);
    Dispatch(start);
    const auto* hacking = static_cast<GOS_IsHacking*>(avatarObject->mStates.GetState(kStateHacking));
    // Stops the test here if the state is missing, since the lines below read through the pointer.
    ASSERT_NE(hacking, nullptr);
    EXPECT_EQ(hacking->hackerGuid, 5);
    EXPECT_EQ(hacking->targetGuid, 8);
    // The hacking state gets a duration of -1 although the message says 0, so this value is not
    // copied from the message.
    EXPECT_EQ(hacking->duration, -1);
    EXPECT_TRUE(hacking->HasRelatedObject(avatarObject));
    EXPECT_TRUE(hacking->HasRelatedObject(crateObject));

    // A target the rules do not let be hacked keeps its state; completing still ends the hack.
    rules.hackable = false;
    HackObjectMessage complete(5, 8, 1, 0, 30.0f, HackObjectMessage::kComplete);
    Dispatch(complete);
    // The 99 was put on the crate by the loop's last row, and the start message has not touched
    // it. The rules guard only the target's state; the hacker's own state is removed regardless.
    EXPECT_EQ(static_cast<GOS_IsHacked*>(crateObject->mStates.GetState(kStateHacked))->GetHackerGuid(), 99);
    EXPECT_FALSE(avatarObject->mStates.IsPresent(kStateHacking));
}

TEST_F(OwnStepsTest, HackProgressShowsOnlyForAnAvatarHackingWithItsTool)
{
    // The arrange step runs after the common setup and spoils one condition at a time, so each row
    // shows that this condition alone is enough to hide the bar.
    struct Row {
        std::string name;
        std::function<void()> arrange;
        uint16_t target;
        CallList calls;
    };
    const std::string text = "hud.SetProgressText @HackAccessTerminalAction";
    // With the target known, the text is set even when the bar is hidden, as the action can still
    // be named. With guid 99 there is no target to ask the rules about, so the bar is hidden and
    // no text is set. In the "another tool" row the held object is the plain thing, which lacks
    // the tool's kind.
    const std::vector<Row> rows = {
        {"hacking with the tool", [] {}, 8, {text, "hud.SetProgress 1,42"}},
        {"no hacking state",
         [this] { avatarObject->mStates.RemoveState(kStateHacking); },
         8,
         {text, "hud.ShowProgressBar 0,0"}},
        {"another tool", [this] { avatar->heldWeapon = thing; }, 8, {text, "hud.ShowProgressBar 0,0"}},
        {"nothing held", [this] { avatar->heldWeapon = nullptr; }, 8, {text, "hud.ShowProgressBar 0,0"}},
        {"no target", [] {}, 99, {"hud.ShowProgressBar 0,0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Earlier rows may have changed the weapon or removed the hacking state, so both are put
        // back before the row's own change.
        avatar->heldWeapon = tool.get();
        avatarObject->mStates.AddState(new GOS_IsHacking);
        row.arrange();
        HackObjectMessage progress(5, row.target, 1, 40, 30.0f, HackObjectMessage::kProgress);
        EXPECT_EQ(Dispatch(progress), row.calls);
    }

    // A hacker that is not an avatar shows nothing either; without rules no action is known.
    comm.SetTargets(targets.All());
    // The plain object gets a hacking state as well, so the absence of one cannot be the reason
    // that the bar stays hidden.
    thingObject->mStates.AddState(new GOS_IsHacking);
    HackObjectMessage byThing(6, 8, 1, 40, 30.0f, HackObjectMessage::kProgress);
    // Without rules the text falls back to @HackInvalidAction, though the target, crate 8, is
    // known. A missing set of rules thus still gives a text, unlike a missing target.
    EXPECT_EQ(Dispatch(byThing),
              (CallList{"hud.SetProgressText @HackInvalidAction", "hud.ShowProgressBar 0,0"}));
}

} // namespace
} // namespace vlcommtest
