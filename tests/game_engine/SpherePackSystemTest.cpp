// The sphere-pack system over a real universe, sphere-pack factory and ray queues: listeners and global
// listeners, range searches and their budgets, the message queues, line of sight, timers, releases (also
// from inside a delivery) and the reset.
#include "game_engine/spatial/SpherePackSystem.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/SpherePackListener.h"
#include "game_engine/spatial/Universe.h"
#include "platform/sys/Rand.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/RecordingEngineHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// One message as a listener heard it: its kind, the guid of its context (0 without one) and word 0.
struct Heard {
    // Kinds as the tests below expect them: 0 a sphere pack came into range, 1 it left, 2 one in
    // the results was released, 3 line of sight is clear, 4 it is blocked or its target is gone, 5
    // a wanted sphere pack appeared, 6 one was released, 8 a timer ran out. The tests' own
    // messages use 1000 and up.
    int32_t kind;
    int32_t about;
    // Usually names who or what the message concerns: the guid that left, was released or blocked
    // the view, or the id of the timer. This matters where the context is gone.
    int32_t word;
    bool operator==(const Heard&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print a Heard in failure
// messages.
void PrintTo(const Heard& heard, std::ostream* out)
{
    *out << "{" << heard.kind << ", " << heard.about << ", " << heard.word << "}";
}

class Ear final : public SpherePackListener {
public:
    void OnSpherePackMessage(int32_t kind, const SpherePackContext* context,
                             const int32_t (&words)[kWordCount]) override
    {
        // The context may be null, for example when the sphere pack has been released; 0 then
        // stands in for its guid.
        heard.push_back({kind, context ? context->guid : 0, words[0]});
        lastWords.assign(std::begin(words), std::end(words));
        // Runs after the message has been recorded, so a callback that releases this very listener
        // does not lose the entry for the message that triggered it.
        if (onMessage)
            onMessage(kind);
    }
    // What was heard since the last call.
    std::vector<Heard> Take()
    {
        std::vector<Heard> taken;
        // Swapping with an empty vector both returns the messages and clears the record, so each
        // check sees just what came since the previous one.
        taken.swap(heard);
        return taken;
    }
    std::vector<Heard> heard;
    std::vector<int32_t> lastWords;
    std::function<void(int32_t kind)> onMessage;
};

// For messages whose words do not matter to the test.
constexpr int32_t kWords[SpherePackListener::kWordCount] = {};

class SpherePackSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        SpherePackFactory::ResetAutomaticGuids();
        // A fixed seed, so that the platform's random numbers repeat from run to run.
        platform::SRand(1);
        // The factory is handed over through the universe; with no factory there, the system's
        // tree is rebuilt empty.
        universe.SetStructures(packs->GetHandle(), nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Detached before the deletion, so that the universe does not keep the handle of a factory
        // that no longer exists.
        universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
        memory.Delete(packs);
    }

    SpherePack* Pack(int32_t guid, const Vector3d& position, float radius = 1.0f)
    {
        return packs->CreateSpherePack(position, radius, nullptr, guid, "pack");
    }
    // A sphere pack whose listener is the ear.
    SpherePack* Listening(int32_t guid, const Vector3d& position, Ear& ear, uint32_t flags, uint32_t mask,
                          uint32_t typeFlags)
    {
        SpherePack* pack = Pack(guid, position);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(system.SetSpherePackListener(pack, &ear, flags, mask, typeFlags));
        return pack;
    }
    // A listener that lives as long as the fixture: the factory's deletion in TearDown still releases the
    // records that name it, as a game object's listener outlives its sphere packs.
    Ear& NewEar() { return ears.emplace_back(); }
    // One frame: the renderer's clock advances and the system updates.
    void Frame(float seconds = 0.0f)
    {
        // The clock is set before the update so that timers checked during the update are measured
        // against the new time.
        renderer.SetFrameTime(seconds);
        system.Update(seconds);
    }
    // Frames enough to deliver everything queued now.
    void Drain()
    {
        // Checks both queues, since a delivery may post new messages. It would not end for a
        // listener that answers every message with another.
        while (system.GetQueuedCount() > 0 || system.GetDeferredCount() > 0)
            Frame();
    }

    testkit::RecordingEngineHost host;
    MyMem memory{64 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    RenderCore renderer;
    Universe universe;
    // Allocated from memory, so memory has to be declared earlier. TearDown deletes it while the
    // system is still alive, which lets the releases reach the system.
    SpherePackFactory* packs = memory.New<SpherePackFactory>();
    RaytraceFactory rays{64, 256, 256, 32, 32, 8};
    SpherePackSystem system;
    // A deque, because emplace_back leaves references to earlier elements valid. In a vector the
    // ears could move while records and tests still hold their addresses.
    std::deque<Ear> ears;
};

// Both a and b are 10 units from the owner, well inside the radius of 30, and share the wanted bit
// 0x2. Each search is compared with the previous results, so the listener hears of differences and
// not of everything found.
TEST_F(SpherePackSystemTest, ATrackingSearchReportsWhoEntersAndWhoLeaves)
{
    Ear& ear = NewEar();
    SpherePack* owner = Listening(1, {100, 100, 0}, ear, SearchMessenger::kReportRange, 0, 0x1);
    Ear& other = NewEar();
    SpherePack* a = Listening(2, {110, 100, 0}, other, 0, 0, 0x2);
    SpherePack* b = Listening(3, {90, 100, 0}, other, 0, 0, 0x2);
    Listening(4, {100, 110, 0}, other, 0, 0, 0x4); // not of a wanted type
    ASSERT_TRUE(system.SetSpherePackRangeSearch(owner, 0x2, 30.0f, 3));

    Frame(); // the tree is built and the search runs
    // The test allows a second frame for what the search has posted to be delivered before it
    // looks.
    Frame();
    EXPECT_THAT(ear.Take(), UnorderedElementsAre(Heard{0, 2, 0}, Heard{0, 3, 0}));
    Frame();
    Frame();
    EXPECT_THAT(ear.Take(), IsEmpty()) << "a sphere pack that stays is not announced again";

    a->SetPosition({500, 100, 0});
    // Moving a sphere pack does not rebuild the tree, and searches read the tree. Letting a full
    // second pass makes the new position count.
    Frame(1.0f); // rebuilt with a gone
    Frame();
    // The sphere pack still exists, so the message carries its context as well as its guid in word
    // 0.
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{1, 2, 2}));
    int32_t count = 0;
    const SpherePackContext* found = system.GetInRange(owner, 0, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0].guid, 3);

    // Nothing found any more: what was found leaves.
    b->SetPosition({500, 300, 0});
    Frame(1.0f);
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{1, 3, 3}));
    // After an empty search the pointer merely has to be the same on each call; the count is what
    // tells that there is nothing to read.
    EXPECT_EQ(system.GetInRange(owner, 0, count), system.GetInRange(owner, 0, count));
    EXPECT_EQ(count, 0);
}

// Covers the time between a release and the next run of the search. The result entry stays in
// place with a null handle, so a reader of GetInRange has to check the handle before using it.
TEST_F(SpherePackSystemTest, AReleasedSphereInTheResultsIsReportedGoneOnce)
{
    Ear& ear = NewEar();
    SpherePack* owner = Listening(1, {100, 100, 0}, ear, SearchMessenger::kReportRange, 0, 0x1);
    Ear& other = NewEar();
    SpherePack* a = Listening(2, {110, 100, 0}, other, 0, 0, 0x2);
    ASSERT_TRUE(system.SetSpherePackRangeSearch(owner, 0x2, 30.0f, 1));
    Frame();
    Frame();
    ASSERT_THAT(ear.Take(), ElementsAre(Heard{0, 2, 0}));

    packs->ReleaseSpherePack(a);
    int32_t count = 0;
    const SpherePackContext* results = system.GetInRange(owner, 0, count);
    ASSERT_EQ(count, 1) << "kept until the search runs again, without its handle";
    EXPECT_EQ(results[0].handle, nullptr);
    // The search finds nothing now; the released one is not reported as leaving.
    for (int i = 0; i < 4; ++i)
        Frame();
    // Message 2 has no context, because the sphere pack is gone, and gives the guid in word 0.
    // Running four frames shows that neither a second message 2 nor a message 1 follows.
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{2, 0, 2}));

    // A new sphere pack under the released one's guid is a newcomer.
    Listening(2, {105, 100, 0}, other, 0, 0, 0x2);
    // The old entry with guid 2 must not count as the same sphere pack, or the newcomer would go
    // unannounced.
    Frame();
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{0, 2, 0}));
}

TEST_F(SpherePackSystemTest, GlobalListenersHearOfAppearancesAndReleases)
{
    Ear& quiet = NewEar();
    Listening(1, {10, 10, 0}, quiet, 0, 0, 0x2);
    Listening(2, {20, 10, 0}, quiet, 0, 0, 0x4);
    Ear& first = NewEar();
    // No sphere pack is given, so the ear gets a record of its own. Its mask 0x2 shares a bit with
    // guid 1 but not with guid 2, whose type flags are 0x4.
    ASSERT_TRUE(system.SetSpherePackListener(nullptr, &first, SearchMessenger::kGlobal, 0x2, 0));
    Drain();
    EXPECT_THAT(first.Take(), ElementsAre(Heard{5, 1, 0}));

    // A second global listener: every global listener hears again of every sphere pack it wants.
    Ear& second = NewEar();
    ASSERT_TRUE(system.SetSpherePackListener(nullptr, &second, SearchMessenger::kGlobal, 0x6, 0));
    Drain();
    // The repeat covers what the listener wants: first still hears of guid 1 alone, while the mask
    // 0x6 brings both to second.
    EXPECT_THAT(first.Take(), ElementsAre(Heard{5, 1, 0}));
    EXPECT_THAT(second.Take(), UnorderedElementsAre(Heard{5, 1, 0}, Heard{5, 2, 0}));
    EXPECT_EQ(system.GetGlobalCount(), 2);

    // Created once both listeners are registered, and its flags 0x6 share a bit with either mask,
    // so each hears of it exactly once.
    SpherePack* c = Listening(3, {30, 10, 0}, quiet, 0, 0, 0x6);
    Drain();
    EXPECT_THAT(first.Take(), ElementsAre(Heard{5, 3, 0}));
    EXPECT_THAT(second.Take(), ElementsAre(Heard{5, 3, 0}));

    packs->ReleaseSpherePack(c);
    Drain();
    // A release leaves no context to send, so the guid travels in word 0.
    EXPECT_THAT(first.Take(), ElementsAre(Heard{6, 0, 3}));
    EXPECT_THAT(second.Take(), ElementsAre(Heard{6, 0, 3}));

    // Dropping the flag gives the registration back; the listener hears no more.
    ASSERT_TRUE(system.SetSpherePackListener(nullptr, &first, 0, 0x2, 0));
    EXPECT_EQ(system.GetGlobalCount(), 1);
    // Guids 1 and 2 and the two global listeners make four. A new record for first instead of a
    // reused one would make it five.
    EXPECT_EQ(system.GetListenerCount(), 4) << "the listener's own record was set again";
    Listening(4, {40, 10, 0}, quiet, 0, 0, 0x2);
    Drain();
    EXPECT_THAT(first.Take(), IsEmpty());
    EXPECT_THAT(second.Take(), ElementsAre(Heard{5, 4, 0}));
}

// Ten searches of one type compete, and the test counts how many have results after each frame.
// All owners stand within 9 units of each other and want type 0x1, so a search that has run has
// found something, and a count of 0 means that it has not had its turn.
TEST_F(SpherePackSystemTest, EachSearchTypeRunsWithinItsBudget)
{
    const struct {
        int32_t searchType;
        int32_t budget;
    } cases[] = {{1, 2}, {2, 4}, {3, 8}};
    for (const auto& c : cases) {
        // Ends the previous type's searches and makes the walk start afresh, which the expectation
        // for the first frame depends on.
        system.Reset();
        Ear& ear = NewEar();
        std::vector<SpherePack*> owners;
        for (int32_t i = 0; i < 10; ++i) {
            owners.push_back(Listening(100 * c.searchType + i, {200.0f + i, 200, 0}, ear, 0, 0, 0x1));
            ASSERT_TRUE(system.SetSpherePackRangeSearch(owners.back(), 0x1, 50.0f, c.searchType));
        }
        const auto ran = [&] {
            std::vector<int32_t> guids;
            for (SpherePack* owner : owners) {
                int32_t count = 0;
                system.GetInRange(owner, 0, count);
                if (count > 0)
                    guids.push_back(owner->guid);
            }
            return guids;
        };
        Frame(); // a fresh walk starts at the newest search and ends the turn with it
        EXPECT_THAT(ran(), ElementsAre(100 * c.searchType + 9)) << "type " << c.searchType;
        Frame();
        // One search ran in the first frame and a full budget in the second: 3, 5 and 9 for the
        // three types. All are below ten, so the budget sets the number and not a shortage of
        // searches.
        EXPECT_EQ(ran().size(), static_cast<size_t>(1 + c.budget)) << "type " << c.searchType;
        // Released so that the next type's searches cannot find the sphere packs of this round.
        for (SpherePack* owner : owners)
            packs->ReleaseSpherePack(owner);
    }
}

TEST_F(SpherePackSystemTest, SettingAndEndingSearches)
{
    Ear& ear = NewEar();
    SpherePack* owner = Listening(1, {100, 100, 0}, ear, 0, 0, 0x1);
    SpherePack* bare = Pack(2, {0, 0, 0});
    // A search belongs to a listener record, so a sphere pack without one cannot have a search.
    EXPECT_FALSE(system.SetSpherePackRangeSearch(bare, 0x1, 10.0f, 1)) << "no listener";
    // The search types are 1 to 3; the values just outside on both sides are refused.
    EXPECT_FALSE(system.SetSpherePackRangeSearch(owner, 0x1, 10.0f, 4));
    EXPECT_FALSE(system.SetSpherePackRangeSearch(owner, 0x1, 10.0f, 0));

    ASSERT_TRUE(system.SetSpherePackRangeSearch(owner, 0x1, 10.0f, 2));
    ASSERT_TRUE(system.SetSpherePackRangeSearch(owner, 0x1, 10.0f, 1)) << "replaces the search";
    // A record holds one search at a time, so asking for type 1 takes the type 2 search away.
    EXPECT_EQ(system.GetSearchCount(2), 0);
    EXPECT_EQ(system.GetSearchCount(1), 1);
    // With mask 0 the type is not checked, which is why 7 is accepted here.
    EXPECT_TRUE(system.SetSpherePackRangeSearch(owner, 0, 10.0f, 7)) << "mask 0 only ends the search";
    EXPECT_EQ(system.GetSearchCount(1), 0);
    // Starts at 5 to show that the call writes 0 even when it returns null.
    int32_t count = 5;
    EXPECT_EQ(system.GetInRange(owner, 0, count), nullptr);
    EXPECT_EQ(count, 0);

    // 256 searches of a type; the next is refused.
    std::vector<SpherePack*> owners;
    for (int32_t i = 0; i < SpherePackSystem::kSearchCapacity; ++i) {
        owners.push_back(Listening(10 + i, {0, 0, 0}, ear, 0, 0, 0x1));
        ASSERT_TRUE(system.SetSpherePackRangeSearch(owners.back(), 0x1, 1.0f, 3));
    }
    // The owner's own search was ended above, so this is a new entry and finds the list for type 3
    // full. The next line succeeds because each type has a list of its own.
    EXPECT_FALSE(system.SetSpherePackRangeSearch(owner, 0x1, 1.0f, 3));
    EXPECT_TRUE(system.SetSpherePackRangeSearch(owner, 0x1, 1.0f, 2));
}

TEST_F(SpherePackSystemTest, GetInRangeWithAMaskPacksTheMatches)
{
    Ear& ear = NewEar();
    SpherePack* owner = Listening(1, {100, 100, 0}, ear, 0, 0, 0x1);
    const uint32_t types[] = {0x2, 0x4, 0x2, 0x8, 0x6};
    for (int32_t i = 0; i < 5; ++i)
        Listening(10 + i, {101.0f + i, 100, 0}, ear, 0, 0, types[i]);
    // The mask 0xE covers 0x2, 0x4 and 0x8 but not 0x1, so the owner stays out of its own results
    // and five remain.
    ASSERT_TRUE(system.SetSpherePackRangeSearch(owner, 0xE, 30.0f, 1));
    Frame();
    int32_t all = 0;
    const SpherePackContext* results = system.GetInRange(owner, 0, all);
    ASSERT_EQ(all, 5);
    // The expected guids are collected in the order of the search's own array, because the packed
    // copy has to keep that order and the test assumes no particular one. Flags 0x4 and 0x6 match,
    // which makes two.
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < all; ++i)
        if (results[i].listenerTypeFlags & 0x4)
            expected.push_back(results[i].guid);

    int32_t count = 0;
    const SpherePackContext* packed = system.GetInRange(owner, 0x4, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(packed[0].guid, expected[0]);
    EXPECT_EQ(packed[1].guid, expected[1]);
    EXPECT_NE(packed, results) << "a copy, not the search's own array";
    EXPECT_EQ(system.GetInRange(owner, 0x10, count), nullptr);
    EXPECT_EQ(count, 0);

    // The immediate query: every type with mask 0, in x and y only with the planar flag.
    SpherePackContext out[8];
    // The five sphere packs at x = 101 to 105 are at most 2 away, and the owner at x = 100 is
    // exactly 3 away and counts too, giving 6.
    EXPECT_EQ(system.QueryRange({103, 100, 0}, 3.0f, 0, 0, out, 8), 6);
    // Just guid 13, at x = 104, has the type 0x8.
    EXPECT_EQ(system.QueryRange({103, 100, 0}, 3.0f, 0x8, 0, out, 8), 1);
    EXPECT_EQ(system.QueryRange({103, 100, 400}, 3.0f, 0x8, 0, out, 8), 0);
    // The height difference of 400 is ignored with the planar flag; the same query without it
    // finds nothing.
    EXPECT_EQ(system.QueryRange({103, 100, 400}, 3.0f, 0x8, Tree2D::kPlanar, out, 8), 1);
    // Six match, but the output has room for two, and the return value is what was written.
    EXPECT_EQ(system.QueryRange({103, 100, 0}, 3.0f, 0, 0, out, 2), 2);
}

TEST_F(SpherePackSystemTest, DeferredMessagesComeFirstAndTheQueueGivesThirtyTwoPerUpdate)
{
    Ear& ear = NewEar();
    // Global with mask 0x2, so that the later release of the sender, whose type is 0x2, produces a
    // message 6 for this receiver.
    SpherePack* receiver = Listening(1, {10, 10, 0}, ear, SearchMessenger::kGlobal, 0x2, 0x1);
    SpherePack* sender = Listening(2, {20, 10, 0}, ear, 0, 0, 0x2);
    // Clears away the announcement of the sender, which would otherwise stand among the messages
    // counted below.
    Drain();
    ear.Take();
    for (int32_t i = 0; i < 40; ++i) {
        int32_t words[SpherePackListener::kWordCount] = {};
        words[0] = i;
        // A value in a later word shows that the whole array travels with the message and not just
        // word 0.
        words[9] = 900 + i;
        ASSERT_TRUE(system.SpherePackSendMessage(i % 2 ? sender : nullptr, receiver, 1000, words));
    }
    packs->ReleaseSpherePack(sender); // message 6, deferred; queued messages lose the sender's context
    Frame();
    std::vector<Heard> heard = ear.Take();
    // The deferred message 6 is not counted against the 32: 1 + 32 = 33. The 8 left over arrive in
    // the next update, the last of them with word 0 = 39 and word 9 = 939.
    ASSERT_EQ(heard.size(), 33u);
    EXPECT_EQ(heard[0], (Heard{6, 0, 2}));
    // Every second message had a sender; its context is dropped with the release, but the message
    // itself is still delivered.
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(heard[1 + i], (Heard{1000, 0, i}));
    Frame();
    heard = ear.Take();
    ASSERT_EQ(heard.size(), 8u);
    EXPECT_EQ(heard[7], (Heard{1000, 0, 39}));
    EXPECT_EQ(ear.lastWords[9], 939);

    // With a sender that stays, its context comes along; without a listener there is no one to send to.
    SpherePack* stays = Listening(3, {30, 10, 0}, ear, 0, 0, 0x4);
    SpherePack* deaf = Pack(4, {40, 10, 0});
    EXPECT_TRUE(system.SpherePackSendMessage(stays, receiver, 1001, kWords));
    EXPECT_FALSE(system.SpherePackSendMessage(stays, deaf, 1001, kWords));
    Frame();
    // The sender's type 0x4 lies outside the receiver's mask 0x2, so no announcement of guid 3
    // gets in between.
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{1001, 3, 0}));
}

// The ear keeps quiet about refusals, so they show up in two places: the return value of the send
// and one log line with the number refused, written at the next update.
TEST_F(SpherePackSystemTest, AFullQueueRefusesInsteadOfOverwriting)
{
    testkit::CapturingLogSink log;
    Ear& ear = NewEar();
    SpherePack* receiver = Listening(1, {10, 10, 0}, ear, 0, 0, 0x1);
    int32_t accepted = 0;
    for (int32_t i = 0; i < SpherePackSystem::kQueueCapacity + 5; ++i) {
        int32_t words[SpherePackListener::kWordCount] = {i};
        // Adds the bool result, so accepted counts the sends that were taken.
        accepted += system.SpherePackSendMessage(nullptr, receiver, 1000, words);
    }
    EXPECT_EQ(accepted, SpherePackSystem::kQueueCapacity);
    EXPECT_EQ(system.GetQueuedCount(), SpherePackSystem::kQueueCapacity);
    Frame();
    std::vector<Heard> heard = ear.Take();
    ASSERT_EQ(heard.size(), 32u);
    // Word 0 numbers the messages, so a 0 in front proves that the five extra ones did not push
    // out the oldest.
    EXPECT_EQ(heard[0], (Heard{1000, 0, 0})) << "the oldest message is still there";
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "message queue full: 5 messages refused");
    Frame();
    ear.Take();
    EXPECT_EQ(log.Lines().size(), 1u) << "one line per update that refused any";
    EXPECT_TRUE(system.SpherePackSendMessage(nullptr, receiver, 1000, kWords)) << "room again";

    // The deferred queue keeps its cap the same way.
    for (int32_t i = 0; i < SpherePackSystem::kQueueCapacity + 3; ++i)
        system.PostDeferred(receiver->listener, 6, nullptr, i);
    // Three posts above the capacity were refused. PostDeferred is called without looking at a
    // result, so the log line checked below is the evidence.
    EXPECT_EQ(system.GetDeferredCount(), SpherePackSystem::kQueueCapacity);
    Frame();
    // The deferred queue is emptied completely in a single update, whatever its length, and the
    // ordinary queue adds its 32 on top.
    EXPECT_EQ(ear.Take().size(), static_cast<size_t>(SpherePackSystem::kQueueCapacity) + 32);
    EXPECT_TRUE(log.Contains("deferred message queue full: 3 messages refused"));
}

TEST_F(SpherePackSystemTest, TimersReportAfterTheirDelay)
{
    Ear& ear = NewEar();
    SpherePack* pack = Listening(1, {10, 10, 0}, ear, SearchMessenger::kReportTimers, 0, 0x1);
    SearchMessenger* record = system.GetRecord(pack);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->SetTimer(0, 1.0f)) << "id 0 marks a free slot";
    ASSERT_TRUE(record->SetTimer(7, 1.0f));
    // The clock stands at 0, so the expiry moves from 1.0 to 3.0. The silence at 2.0 further down
    // shows that the first expiry no longer counts.
    ASSERT_TRUE(record->SetTimer(7, 3.0f)) << "set again: the same slot, a later expiry";
    EXPECT_EQ(record->timers[0].id, 7);
    EXPECT_EQ(record->timers[1].id, 0);
    Frame(2.0f);
    Frame();
    EXPECT_THAT(ear.Take(), IsEmpty());
    // Without a search, expired timers are checked by the update.
    Frame(1.5f);
    // The clock has reached 3.5, past the expiry at 3.0.
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{8, 0, 7}));
    // With no timer left running, the record's pending flag is cleared as well.
    EXPECT_EQ(record->state & SearchMessenger::kTimersPending, 0u);

    // 32 pending timers fill the slots; an expired one gives its slot up, reported first.
    for (int32_t id = 1; id <= SearchMessenger::kTimerCount; ++id)
        ASSERT_TRUE(record->SetTimer(id, id == 5 ? 0.5f : 10.0f));
    // All 32 slots are taken and none has expired yet, so there is nothing to give up.
    EXPECT_FALSE(record->SetTimer(33, 1.0f));
    // Moves the clock without an update: the timer with id 5 is now past its 0.5 seconds but has
    // not been reported.
    renderer.SetFrameTime(1.0f); // the clock moves on between updates
    EXPECT_TRUE(record->SetTimer(33, 1.0f));
    // Ids 1 to 32 filled the slots in order, so id 5 was in slot 4, which the new timer takes
    // over. The message for id 5 is posted and not lost with its slot.
    EXPECT_EQ(record->timers[4].id, 33);
    record->CancelTimer(33);
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{8, 0, 5}));

    // A listener with a search hears of its timers at its search's turn.
    Ear& searching = NewEar();
    SpherePack* owner = Listening(2, {20, 10, 0}, searching, SearchMessenger::kReportTimers, 0, 0x1);
    // The listener lacks kReportRange, so what this search finds is not announced and the timer is
    // the one message to expect.
    ASSERT_TRUE(system.SetSpherePackRangeSearch(owner, 0x1, 5.0f, 1));
    ASSERT_TRUE(system.GetRecord(owner)->SetTimer(9, 0.25f));
    Frame(0.5f);
    Frame();
    EXPECT_THAT(searching.Take(), ElementsAre(Heard{8, 0, 9}));
}

// Timer ids may be guids: when a tracked sphere pack leaves the range, the timer whose id equals
// its guid is cancelled with it. Timer 99 belongs to no sphere pack found and runs on.
TEST_F(SpherePackSystemTest, ATrackedSphereThatLeavesCancelsItsTimer)
{
    Ear& ear = NewEar();
    SpherePack* owner = Listening(1, {100, 100, 0}, ear,
                                  SearchMessenger::kReportRange | SearchMessenger::kReportTimers, 0, 0x1);
    Ear& other = NewEar();
    SpherePack* a = Listening(2, {110, 100, 0}, other, 0, 0, 0x2);
    ASSERT_TRUE(system.SetSpherePackRangeSearch(owner, 0x2, 30.0f, 1));
    Frame();
    SearchMessenger* record = system.GetRecord(owner);
    ASSERT_TRUE(record->SetTimer(2, 5.0f)); // keyed by the found sphere pack's guid
    ASSERT_TRUE(record->SetTimer(99, 5.0f));
    a->SetPosition({900, 100, 0});
    Frame(1.0f);
    // The clock is now at 11, past both expiries at 5. Timer 2 would report here too had it not
    // been cancelled when a left at 1.
    Frame(10.0f);
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{0, 2, 0}, Heard{1, 2, 2}, Heard{8, 0, 99}));
}

// The ray passes through both objects in turn: Process traces what is pending, and the update
// delivers the result and queues the ray again. A result therefore arrives for every round until
// the ray is cancelled, changed or not.
TEST_F(SpherePackSystemTest, LineOfSightReportsAndGoesAgainUntilCancelled)
{
    Ear& ear = NewEar();
    SpherePack* looker = Listening(1, {100, 100, 10}, ear, 0, 0, 0x1);
    SpherePack* target = Pack(2, {200, 100, 10}, 2.0f);
    SearchMessenger* record = system.GetRecord(looker);
    const Vector3d up{0, 0, 1};
    ASSERT_TRUE(
        system.BeginRaytrace(record, target, &up, nullptr, RaytraceFactory::kNormal, kRaytraceSpherePacks));
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kNormal), 1);
    rays.Process();
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kNormal), 0) << "traced once in the pass";
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{3, 2, 2}));
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kNormal), 1) << "queued again by the update";

    // Stands halfway between the looker at x = 100 and the target at x = 200. In message 4 the
    // context is still the target, guid 2, while word 0 names what is in the way, guid 3.
    SpherePack* wall = Pack(3, {150, 100, 10}, 5.0f);
    rays.Process();
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{4, 2, 3}));
    rays.Process();
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{4, 2, 3}));
    packs->ReleaseSpherePack(wall);

    EXPECT_TRUE(record->CancelRaytrace());
    // The second call finds no ray and says so, which makes a repeated cancel harmless.
    EXPECT_FALSE(record->CancelRaytrace());
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kNormal), 0);

    // A released target stops the ray with message 4 and its guid.
    ASSERT_TRUE(
        system.BeginRaytrace(record, target, nullptr, nullptr, RaytraceFactory::kHigh, kRaytraceSpherePacks));
    packs->ReleaseSpherePack(target);
    EXPECT_EQ(rays.GetPending(RaytraceFactory::kHigh), 0);
    // The record must let go of the pointer at the release, as the target no longer exists
    // afterwards.
    EXPECT_EQ(record->raytraceTarget, nullptr);
    Frame();
    // No context this time, since the target itself is gone; its guid is left in word 0.
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{4, 0, 2}));
    // A ray needs a target, and in the next line the queue number has to be one that exists; 5 is
    // refused.
    EXPECT_FALSE(system.BeginRaytrace(record, nullptr, nullptr, nullptr, 1, kRaytraceSpherePacks));
    EXPECT_FALSE(system.BeginRaytrace(record, looker, nullptr, nullptr, 5, kRaytraceSpherePacks));
}

TEST_F(SpherePackSystemTest, AListenerWithoutSpherePackFollowsItsPositionSource)
{
    Ear& ear = NewEar();
    SpherePack* source = Pack(1, {100, 100, 0});
    // The last argument gives the record a place to search from, though it has no sphere pack of
    // its own.
    ASSERT_TRUE(system.SetSpherePackListener(nullptr, &ear, SearchMessenger::kReportRange, 0, 0, source));
    // Without a sphere pack the record is looked up by the listener.
    SearchMessenger* record = system.GetRecord(&ear);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->spherePack, nullptr);
    Ear& other = NewEar();
    Listening(2, {110, 100, 0}, other, 0, 0, 0x2);
    Listening(3, {300, 100, 0}, other, 0, 0, 0x2);
    // A null centre makes the search follow the position source. Guid 2 is 10 away from it and
    // guid 3 is 200 away, with a radius of 20.
    ASSERT_TRUE(system.SetListenerRangeSearch(record, 0x2, 20.0f, 1, nullptr));
    Frame();
    Frame();
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{0, 2, 0}));

    // The source goes away: the search stays where the source last was.
    source->SetPosition({290, 100, 0});
    // The source's final position must be taken over during the release. From x = 290, guid 3 is
    // 10 away and guid 2 is 180 away, so they swap roles.
    packs->ReleaseSpherePack(source);
    EXPECT_EQ(record->positionSource, nullptr);
    Frame();
    Frame();
    // Arrivals are delivered before departures.
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{0, 3, 0}, Heard{1, 2, 2}));

    // A search at a fixed centre.
    ASSERT_TRUE(system.SetListenerRangeSearch(record, 0x2, 20.0f, 1, &Vector3d{}.Set(110, 100, 0)));
    Frame();
    Frame();
    // Guid 3 was in the results of the replaced search, but no message 1 is sent for it.
    EXPECT_THAT(ear.Take(), ElementsAre(Heard{0, 2, 0})) << "a new search starts with no results";
}

// Giving a sphere pack another listener reuses its record, so everything tied to the old listener
// has to be stopped first: the search, the queued ray and the timer. Otherwise the new listener
// would get reports it did not ask for.
TEST_F(SpherePackSystemTest, SettingAListenerAgainEndsWhatItWasDoing)
{
    Ear& ear = NewEar();
    SpherePack* pack = Listening(1, {100, 100, 10}, ear, SearchMessenger::kGlobal, 0x1, 0x1);
    SpherePack* target = Pack(2, {200, 100, 10});
    SearchMessenger* record = system.GetRecord(pack);
    ASSERT_TRUE(system.SetSpherePackRangeSearch(pack, 0x1, 10.0f, 2));
    ASSERT_TRUE(system.BeginRaytrace(record, target, nullptr, nullptr, 1, kRaytraceSpherePacks));
    ASSERT_TRUE(record->SetTimer(4, 1.0f));

    Ear& next = NewEar();
    ASSERT_TRUE(system.SetSpherePackListener(pack, &next, SearchMessenger::kGlobal, 0x1, 0x8));
    EXPECT_EQ(system.GetRecord(pack), record) << "the record is set again";
    // The link between listener and record runs both ways, and the old listener's side has to be
    // cleared too.
    EXPECT_EQ(next.record, record);
    EXPECT_EQ(ear.record, nullptr);
    EXPECT_EQ(system.GetSearchCount(2), 0);
    EXPECT_EQ(rays.GetPending(1), 0);
    EXPECT_EQ(record->state, 0u);
    // Setting the record again must not register it as global a second time.
    EXPECT_EQ(system.GetGlobalCount(), 1) << "still global";
    EXPECT_EQ(system.GetListenerCount(), 1);

    ASSERT_TRUE(system.SetSpherePackListener(pack, &next, 0, 0x1, 0x8));
    EXPECT_EQ(system.GetGlobalCount(), 0);
    EXPECT_EQ(record->typeFlags, 0x8u);
}

TEST_F(SpherePackSystemTest, ReleasingAListenerClearsEveryLinkToIt)
{
    Ear& ear = NewEar();
    SpherePack* pack = Listening(1, {100, 100, 0}, ear, SearchMessenger::kReportRange, 0x1, 0x1);
    SearchMessenger* record = system.GetRecord(pack);
    ASSERT_TRUE(system.SetSpherePackRangeSearch(pack, 0x1, 10.0f, 2));
    // Lets the tree file the sphere pack, so that the query further down has something to forget.
    Frame();
    // Still waiting in the queue when its receiver is released.
    ASSERT_TRUE(system.SpherePackSendMessage(nullptr, pack, 1000, kWords));

    // The sphere pack argument is null, yet the record knows its own sphere pack and clears the
    // link there.
    EXPECT_TRUE(system.ReleaseSpherePackListener(record, nullptr));
    EXPECT_EQ(pack->listener, nullptr);
    EXPECT_EQ(ear.record, nullptr);
    EXPECT_EQ(system.GetListenerCount(), 0);
    EXPECT_EQ(system.GetSearchCount(2), 0);
    SpherePackContext out[4];
    // Checked without a frame in between, so the tree entry has to go at the release itself and
    // not at the next rebuild.
    EXPECT_EQ(system.QueryRange({100, 100, 0}, 10.0f, 0, 0, out, 4), 0) << "forgotten by the tree";
    Drain();
    EXPECT_THAT(ear.Take(), IsEmpty()) << "what was queued for it is dropped";
    EXPECT_TRUE(system.ReleaseSpherePackListener(record, pack)) << "a record released twice is ignored";
    EXPECT_TRUE(system.ReleaseSpherePackListener(nullptr, pack));
    // The factory now releases a sphere pack with no listener, which must neither count down again
    // nor raise an error.
    packs->ReleaseSpherePack(pack);
    EXPECT_EQ(system.GetListenerCount(), 0);
    EXPECT_TRUE(host.errors.empty());
}

// A listener may release itself or others, or set listeners, while a message is delivered to it.
TEST_F(SpherePackSystemTest, ReleasesFromInsideADeliveryDropWhatIsQueuedForTheReleased)
{
    Ear& first = NewEar();
    Ear& second = NewEar();
    Ear& third = NewEar();
    SpherePack* a = Listening(1, {10, 10, 0}, first, SearchMessenger::kGlobal, 0x2, 0x1);
    SpherePack* b = Listening(2, {20, 10, 0}, second, SearchMessenger::kGlobal, 0x2, 0x1);
    SpherePack* c = Listening(3, {30, 10, 0}, third, 0, 0, 0x1);
    Drain();
    // Queues nine messages in rounds: 1000 to a, b and c, then 1001, then 1002. Those for a and b
    // from the second position on are still waiting when the callback runs.
    for (int32_t i = 0; i < 3; ++i)
        for (SpherePack* to : {a, b, c})
            system.SpherePackSendMessage(nullptr, to, 1000 + i, kWords);
    Ear& late = NewEar();
    first.onMessage = [&](int32_t kind) {
        if (kind != 1000)
            return;
        // The ear itself belongs to the fixture and survives, so the callback that is running is
        // not destroyed by releasing its record.
        packs->ReleaseSpherePack(a); // itself, sphere pack and all
        system.ReleaseSpherePackListener(system.GetRecord(&second), nullptr);
        system.SetSpherePackListener(nullptr, &late, SearchMessenger::kGlobal, 0x1, 0);
    };
    Frame();
    EXPECT_THAT(first.Take(), ElementsAre(Heard{1000, 0, 0}));
    EXPECT_THAT(second.Take(), IsEmpty());
    // The listener that was not released gets all three, in order, although entries around its own
    // were dropped.
    EXPECT_THAT(third.Take(), ElementsAre(Heard{1000, 0, 0}, Heard{1001, 0, 0}, Heard{1002, 0, 0}));
    Drain();
    EXPECT_THAT(first.Take(), IsEmpty());
    EXPECT_THAT(second.Take(), IsEmpty());
    // The new global listener hears of guid 3 alone, since guids 1 and 2 were released before the
    // announcements went out.
    EXPECT_THAT(late.Take(), ElementsAre(Heard{5, 3, 0}));
    // Left are the record of c and that of late.
    EXPECT_EQ(system.GetListenerCount(), 2);

    // From a deferred delivery too: the newer global listener hears first, and releases the older one.
    Ear& fourth = NewEar();
    SpherePack* d = Listening(4, {40, 10, 0}, fourth, SearchMessenger::kGlobal, 0x1, 0x2);
    Drain();
    // Discards the announcements that registering another global listener has caused.
    fourth.Take();
    late.Take();
    fourth.onMessage = [&](int32_t kind) {
        if (kind != 6)
            return;
        // The message 6 for late is already posted at this point, and has to be dropped before its
        // turn comes.
        system.ReleaseSpherePackListener(system.GetRecord(&late), nullptr);
        packs->ReleaseSpherePack(d);
    };
    packs->ReleaseSpherePack(c);
    Frame();
    EXPECT_THAT(fourth.Take(), ElementsAre(Heard{6, 0, 3}));
    EXPECT_THAT(late.Take(), IsEmpty());
    Drain();
    EXPECT_THAT(fourth.Take(), IsEmpty());
    EXPECT_EQ(system.GetListenerCount(), 0);
}

TEST_F(SpherePackSystemTest, AResetDropsEverythingQueuedAndHeld)
{
    Ear& ear = NewEar();
    SpherePack* pack = Listening(1, {100, 100, 0}, ear, SearchMessenger::kGlobal | 1, 0x1, 0x1);
    SpherePack* target = Pack(2, {200, 100, 0});
    ASSERT_TRUE(system.SetSpherePackRangeSearch(pack, 0x1, 10.0f, 3));
    ASSERT_TRUE(
        system.BeginRaytrace(system.GetRecord(pack), target, nullptr, nullptr, 0, kRaytraceSpherePacks));
    Frame(0.25f);
    ear.Take();
    system.SpherePackSendMessage(nullptr, pack, 1000, kWords);
    system.PostDeferred(system.GetRecord(pack), 6, nullptr, 9);
    // Set just before the reset to a value it would not have by chance; the reset is expected to
    // leave the rebuild timer alone.
    system.SetRebuildTimer(0.5f);

    // The reset has to undo links held outside the system as well: the ray in the ray factory, and
    // the listener pointers of the sphere pack and the ear.
    system.Reset();
    EXPECT_EQ(system.GetQueuedCount(), 0);
    EXPECT_EQ(system.GetDeferredCount(), 0);
    EXPECT_EQ(system.GetListenerCount(), 0);
    EXPECT_EQ(system.GetGlobalCount(), 0);
    EXPECT_EQ(system.GetSearchCount(3), 0);
    EXPECT_EQ(rays.GetPending(0), 0);
    EXPECT_EQ(system.GetTree().GetCount(), 0);
    EXPECT_EQ(system.GetRebuildTimer(), 0.5f);
    // Nothing may surface in later updates either, such as a message that a ray or search had left
    // behind.
    Drain();
    EXPECT_THAT(ear.Take(), IsEmpty());

    // The sphere pack that outlived the reset has no listener any more, and can be given a new one.
    EXPECT_EQ(system.GetRecord(pack), nullptr);
    EXPECT_EQ(system.GetRecord(&ear), nullptr);
    EXPECT_FALSE(system.SetSpherePackRangeSearch(pack, 0x1, 10.0f, 3));
    Ear& fresh = NewEar();
    ASSERT_TRUE(system.SetSpherePackListener(pack, &fresh, 0, 0, 0x1));
    EXPECT_EQ(system.GetListenerCount(), 1);
    // The record handed out after the reset is released along with its sphere pack, so the count
    // returns to 0.
    packs->ReleaseSpherePack(pack);
    EXPECT_EQ(system.GetListenerCount(), 0);
}

TEST_F(SpherePackSystemTest, TheTreeIsRebuiltEverySecondAndAfterACreation)
{
    Ear& ear = NewEar();
    Listening(1, {100, 100, 0}, ear, 0, 0, 0x1);
    Pack(2, {100, 100, 0}); // no listener: not filed
    Frame();
    EXPECT_EQ(system.GetTree().GetCount(), 1);
    // A rebuild sets the timer back to 0, from where the next second is counted.
    EXPECT_EQ(system.GetRebuildTimer(), 0.0f);
    Listening(3, {100, 100, 0}, ear, 0, 0, 0x1);
    EXPECT_EQ(system.GetRebuildTimer(), SpherePackSystem::kRebuildNow);
    // A tenth of a second is enough, because the creation has asked for a rebuild at the next
    // update.
    Frame(0.1f);
    EXPECT_EQ(system.GetTree().GetCount(), 2);
    Listening(4, {100, 100, 0}, ear, 0, 0, 0x1);
    // Cancels the immediate rebuild that creating guid 4 has asked for, so that the regular
    // interval can be observed alone.
    system.SetRebuildTimer(0.0f);
    Frame(0.6f);
    EXPECT_EQ(system.GetTree().GetCount(), 2);
    // 0.6 + 0.4 reaches the full second, and guid 4 is filed.
    Frame(0.4f);
    EXPECT_EQ(system.GetTree().GetCount(), 3);

    // Without a factory the tree is empty.
    universe.SetStructures(nullptr, nullptr, nullptr, nullptr);
    Frame(1.0f);
    EXPECT_EQ(system.GetTree().GetCount(), 0);
}

// A record can be taken with neither sphere pack nor listener, and each such call uses up another
// one. Once the records are gone the call is refused, and the ear must not be left pointing at a
// record.
TEST_F(SpherePackSystemTest, ListenerRecordsRunOut)
{
    Ear& ear = NewEar();
    for (int32_t i = 0; i < SpherePackSystem::kListenerCapacity; ++i)
        ASSERT_TRUE(system.SetSpherePackListener(nullptr, nullptr, 0, 0, 0));
    EXPECT_FALSE(system.SetSpherePackListener(nullptr, &ear, 0, 0, 0));
    EXPECT_EQ(ear.record, nullptr);
}

} // namespace
