// Creatures as the client object manager makes them: the young war dogs walk once and then keep at it, the
// avians rise and fly, the others wander from one random animation to the next, the dead play their deaths,
// a creature without its body or animations is not made, and contacts bring a creature down.
#include "vlclient/vehicles/ClientShifter.h"
#include "game_objects/model/GameObject.h"
#include "platform/sys/Rand.h"

#include "support/PlacedObjectFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// One fixed seed makes each creature's draws repeatable, so a test can replay them with a state of
// its own.
constexpr uint32_t kSeed = 1234;

// Scales one draw by the largest value plus one, giving a fraction from 0 towards 1. It advances
// the state it is given, so calls must follow the same order as the creature's own draws.
float Random01(uint32_t& state)
{
    return static_cast<float>(platform::NextRand(state)) / (static_cast<float>(platform::kRandMax) + 1.0f);
}

// The classes defined here share one type and differ only in name, so differences in behaviour
// between them come from the class name. Tests read what a creature played from the engine
// journal, and clear it first when only later animations matter.
class ClientShifterTest : public ::testing::Test, protected testkit::PlacedObjectFixture {
protected:
    ClientShifterTest()
    {
        for (const char* name : {"wardogadolescent", "avianinfant", "avianadult", "crawler", "ghost"})
            definitions.Define(name).Set("type", "shifter");
    }
    void SetUp() override { ASSERT_TRUE(Start()); }
    // The creature of the class, made with the process's random sequence at the seed.
    ClientShifter* Make(const char* className, uint16_t guid)
    {
        // Seeding comes right before creation, because the creature already draws random numbers
        // while it is being made.
        platform::SRand(kSeed);
        GameObject* generic = Create(className, guid);
        return ClientOf<ClientShifter>(generic);
    }
    std::vector<std::string> Animations(const char* className) const
    {
        std::vector<std::string> names;
        // The space after the class name keeps a longer name with the same beginning from
        // matching.
        const std::string prefix = std::string("engine TriggerAnimationByName anim:") + className + " ";
        for (const std::string& line : Lines(prefix))
            names.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
        return names;
    }
};

TEST_F(ClientShifterTest, AYoungWarDogWalksAtItsFirstActionThenDoesNothingElseUntil10000Seconds)
{
    ClientShifter* dog = Make("wardogadolescent", 5);
    ASSERT_NE(dog, nullptr) << "the manager makes the creature's own class";
    EXPECT_EQ(Animations("wardogadolescent"), std::vector<std::string>{"idle"});
    // The first action is due within the first second, so a single update of 1.0 is enough to
    // reach it.
    EXPECT_LT(dog->GetNextAction(), 1.0f);
    const Vector3d scale = dog->GetGameObject()->mScale;
    EXPECT_GE(scale.x, 0.8f);
    EXPECT_LT(scale.x, 1.2f);
    // One factor is used for both axes, so the creature keeps its proportions.
    EXPECT_EQ(scale.x, scale.z);

    journal.clear();
    dog->Update(1.0f);
    EXPECT_EQ(Animations("wardogadolescent"), std::vector<std::string>{"walk"});
    EXPECT_EQ(dog->GetNextAction(), ClientShifter::kLastingActivity);
    // These 9998 updates bring the elapsed time from 1 to 9999, one second short of the next
    // action. Whole seconds add up exactly in a float, so no rounding moves the limit.
    for (int second = 2; second < 10000; ++second)
        dog->Update(1.0f);
    EXPECT_EQ(Animations("wardogadolescent"), std::vector<std::string>{"walk"});
    dog->Update(1.0f); // 10000 s
    EXPECT_EQ(Animations("wardogadolescent"), (std::vector<std::string>{"walk", "walk"}));
}

TEST_F(ClientShifterTest, AviansRiseFourToEightAboveWhereTheyWereAndFly)
{
    struct Case {
        const char* className;
        std::vector<std::string> flights;
    };
    const Case cases[] = {{"avianinfant", {"fly"}}, {"avianadult", {"hover", "flying"}}};
    uint16_t guid = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        for (int round = 0; round < 6; ++round) {
            ClientShifter* bird = Make(c.className, guid++);
            ASSERT_NE(bird, nullptr);
            // Make has just set the common seed again, so the new seed must come after it or each
            // round would repeat the same flight. The rounds use 1234, 1251 and so on up to 1319.
            platform::SRand(kSeed + 17u * static_cast<uint32_t>(round));
            GameObject* generic = bird->GetGameObject();
            generic->SetPosition({1.0f, 2.0f, 10.0f});
            journal.clear();
            bird->Update(1.0f);
            const std::vector<std::string> played = Animations(c.className);
            ASSERT_EQ(played.size(), 1u);
            EXPECT_NE(std::find(c.flights.begin(), c.flights.end(), played[0]), c.flights.end()) << played[0];
            // From a height of 10, a rise of 4 to 8 ends between 14 and 18.
            EXPECT_GE(generic->mPosition.z, 14.0f);
            EXPECT_LT(generic->mPosition.z, 18.0f);
            EXPECT_EQ(bird->GetNextAction(), ClientShifter::kLastingActivity);
        }
    }
}

TEST_F(ClientShifterTest, OtherCreaturesPickFromTheFourteenAndActAgainTwoToSevenSecondsLater)
{
    static constexpr std::array<const char*, 14> kAll{
        "attack1", "attack2",     "death1",      "death2", "howl",  "idle", "pain1",
        "pain2",   "painmotion1", "painmotion2", "run",    "scent", "spit", "walk"};
    ClientShifter* crawler = Make("crawler", 5);
    ASSERT_NE(crawler, nullptr);
    // The sequence the creature draws from: its first action time and its scale, then per action the
    // animation and the wait.
    uint32_t state = kSeed;
    const float first = Random01(state);
    // The scale draw is thrown away but must be made; without it each later prediction would be
    // one draw behind.
    Random01(state);
    EXPECT_FLOAT_EQ(crawler->GetNextAction(), first);
    float elapsed = 0.0f;
    for (int action = 0; action < 20; ++action) {
        SCOPED_TRACE(action);
        const float due = crawler->GetNextAction();
        journal.clear();
        // The first update stops 0.05 before the due time and the second passes it by about 0.05,
        // so the action has to fall in the second.
        crawler->Update(due - elapsed - 0.05f);
        EXPECT_TRUE(Animations("crawler").empty()) << "not before its time";
        crawler->Update(0.1f);
        elapsed = crawler->GetElapsed();
        // The animation is drawn before the wait. Swapping these two lines would give each the
        // other's number.
        const std::string expected = kAll[static_cast<size_t>(platform::NextRand(state)) % kAll.size()];
        // A fraction of 0.5 gives a wait of 4.5 seconds.
        const float wait = 2.0f + 5.0f * Random01(state);
        EXPECT_EQ(Animations("crawler"), std::vector<std::string>{expected});
        // The wait counts from the time of the update that acted, not from the earlier due time.
        // The tolerance covers float rounding in the running total.
        EXPECT_NEAR(crawler->GetNextAction() - elapsed, wait, 1e-3f);
    }
}

TEST_F(ClientShifterTest, TheDeadPlayTheirDeathsAndACreatureWithoutBodyOrAnimationsIsNotMade)
{
    ClientShifter* crawler = Make("crawler", 5);
    ASSERT_NE(crawler, nullptr);
    journal.clear();
    crawler->GetGameObject()->RaiseEvent(kEventObjectDestroyed);
    // Both names are triggered, in this order.
    EXPECT_EQ(Animations("crawler"), (std::vector<std::string>{"dead1", "dead01"}));

    engine.missingPackages = {"ghost"};
    EXPECT_EQ(Create("ghost", 6), nullptr);
    // The package is restored before the mesh is taken away, so the second refusal can only come
    // from the mesh.
    engine.missingPackages.clear();
    engine.missingMeshes = {"ghost"};
    EXPECT_EQ(Create("ghost", 7), nullptr);
}

TEST_F(ClientShifterTest, AnUpwardContactLandsATimedCreature)
{
    ClientShifter* crawler = Make("crawler", 5);
    ASSERT_NE(crawler, nullptr);
    EXPECT_TRUE(crawler->HasPhysics());
    GameObject* generic = crawler->GetGameObject();
    generic->SetTimedFlag(true);
    // Each round starts by dropping the contacts of the one before, so its result depends on its
    // own contact alone.
    crawler->ResetContacts();
    EXPECT_FALSE(crawler->ProcessContactsAndLanding()) << "no contact";
    EXPECT_FALSE(crawler->HasLanded());

    // Contacts with other objects are no ground.
    crawler->ResetContacts();
    // The vector points straight up, as in the landing contact below, so direction cannot be why
    // this one is ignored.
    crawler->OnContactB({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(crawler->ProcessContactsAndLanding());
    EXPECT_FALSE(crawler->HasLanded());

    crawler->ResetContacts();
    const char* part = "body";
    crawler->OnContact(part, {0.0f, 0.0f, 50.0f}, {}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0);
    crawler->ProcessContactsAndLanding();
    EXPECT_TRUE(crawler->HasLanded());
}

} // namespace
