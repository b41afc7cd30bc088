// The game controller's handlers of world-server messages: an unknown guid or a wrong kind logs the handler's
// text and changes nothing; the generic object state and the ping.
#include "GameControllerFixture.h"

#include "messages/CombatReportMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/WeaponMessages.h"

#include <gmock/gmock.h>

#include <functional>

using testing::ElementsAre;

namespace gametest {
namespace {

// Builds a message of the type from its packed bytes, as the world client would hand it over.
template <class M, class... Args> std::unique_ptr<M> Received(Args&&... args)
{
    M sent(std::forward<Args>(args)...);
    sent.Pack();
    auto message = std::make_unique<M>();
    EXPECT_TRUE(message->UnpackFrom(sent.GetBytes(), sent.GetByteLength()));
    return message;
}

TEST_F(GameControllerTest, HandlersOfUnknownOrWrongObjectsLogTheirTextsAndChangeNothing)
{
    MakeGame();
    GameObject* crate = Objects().Create("crate", 3);
    // Messages about guid 9 are made from an object that is gone before they arrive.
    GameObject* gone = Objects().Create("crate", 9);
    auto dryFireGone = Received<WeaponDryFireMessage>(*gone);
    auto jammedGone = Received<WeaponJammedMessage>(*gone);
    auto dryFireCrate = Received<WeaponDryFireMessage>(*crate);
    Objects().DestroyGameObject(gone, true);
    Objects().Update(0.0f);
    const struct {
        const char* handler;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"dry fire", [&] { game->OnReceive(*dryFireGone); },
         "Received weapon dry fire message for object 9 that doesn't exist"},
        {"dry fire, wrong kind", [&] { game->OnReceive(*dryFireCrate); },
         "Received weapon dry fire message for object 3 which is not a weapon, it is of class crate"},
        {"jammed", [&] { game->OnReceive(*jammedGone); },
         "Received weapon jammed message for object 9 that doesn't exist"},
        {"fire mode", [&] { game->ChangeFireMode(*Received<ChangeFireModeMessage>(uint16_t{9}, 1)); },
         "Object with Guid 9 does not exist"},
        {"fire mode, wrong kind",
         [&] { game->ChangeFireMode(*Received<ChangeFireModeMessage>(uint16_t{3}, 1)); },
         "Object with Guid 3 is not a weapon, it is of class 'crate'"},
        {"object delete", [&] { game->OnReceive(*Received<ObjectDeleteMessage>(uint16_t{9}, false)); },
         "Could not locate object to be destroyed: 9"},
        {"attach child", [&] { game->AttachObjects(3, 9, 0); }, "Child object with Guid 9 does not exist"},
        {"attach parent", [&] { game->AttachObjects(9, 3, 0); }, "Parent object with Guid 9 does not exist"},
    };
    for (const auto& c : cases) {
        log.Clear();
        journal.clear();
        c.call();
        EXPECT_TRUE(log.Contains(c.text)) << c.handler;
        EXPECT_TRUE(journal.empty()) << c.handler;
        EXPECT_TRUE(game->GetPendingRemovals().empty()) << c.handler;
    }
    EXPECT_EQ(Objects().GetObject(3)->mParent, nullptr);
}

TEST_F(GameControllerTest, GenericObjectStatePostsSixteenOrSeventeen)
{
    MakeGame();
    GameObject* crate = Objects().Create("crate", 3);
    crate->mFlags |= GameObject::kFlagEventsHeld; // posted events stay in the queue for the test to read
    for (uint32_t state : {16u, 0u, 17u, 99u}) {
        game->OnReceive(*Received<GenericObjectStateMessage>(uint16_t{3}, state));
        EXPECT_TRUE(crate->HasQueuedEvent(state == 16 ? 16 : 17)) << state;
        crate->RemoveQueuedEvents(16);
        crate->RemoveQueuedEvents(17);
    }
    log.Clear();
    game->OnReceive(*Received<GenericObjectStateMessage>(uint16_t{9}, 16u)); // no object: silent
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameControllerTest, PingShowsTheRoundTripNegativeIncluded)
{
    RecordingHud hud(journal);
    parts.hud = &hud;
    MakeGame();
    game->OnPing(120, 120);
    game->OnPing(static_cast<uint32_t>(-15), static_cast<uint32_t>(-15));
    EXPECT_THAT(journal, ElementsAre("hud ping 120 ms", "hud ping -15 ms"));
}

} // namespace
} // namespace gametest
