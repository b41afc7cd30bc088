// The event pump: SDL events to window messages, the sinks that see every event, typed text as units,
// the quit request and the quit signals.
#include "platform/window/EventPump.h"
#include "platform/window/VideoSession.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = platform::WindowEvent::Kind;

// Keeps only the type of each event, in the order the pump hands them over, so a test can check
// both how many events a sink saw and which came at a given position.
struct RecordingSink : platform::SdlEventSink {
    std::vector<Uint32> types;
    void OnSdlEvent(const SDL_Event& event) override { types.push_back(event.type); }
};

// The pump is a plain member, so it is built before SetUp starts the session and destroyed before
// the session is. The session sits behind a pointer so that a test can end it and start another.
struct EventPumpTest : ::testing::Test {
    std::unique_ptr<platform::VideoSession> session;
    platform::EventPump pump;

    void SetUp() override
    {
        std::string error;
        session = platform::VideoSession::Start(platform::VideoSession::Kind::Events, error);
        ASSERT_TRUE(session) << error;
        // The tests compare the first message they poll with the first event they push, so
        // anything queued while the session started has to go. The posted quit is cleared for the
        // same reason, and again in TearDown so that a failed test leaves none behind.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        platform::CancelPostedQuit();
    }
    void TearDown() override { platform::CancelPostedQuit(); }

    // Zeroes the event before filling it, so fields the test does not set hold no stray values.
    // SDL copies the event into its queue, which lets the local go out of scope at once. The id
    // need not belong to a real window.
    static void PushWindowEvent(Uint8 event, Uint32 windowId)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = windowId;
        SDL_PushEvent(&e);
    }
};

TEST_F(EventPumpTest, WindowEventsBecomeTheirMessagesAndEverySdlEventReachesTheSinksFirst)
{
    const struct {
        Uint8 sdl;
        Kind kind;
    } cases[] = {
        {SDL_WINDOWEVENT_CLOSE, Kind::CloseRequested},
        {SDL_WINDOWEVENT_MINIMIZED, Kind::Minimised},
        {SDL_WINDOWEVENT_HIDDEN, Kind::Minimised},
        {SDL_WINDOWEVENT_RESTORED, Kind::Restored},
        {SDL_WINDOWEVENT_SHOWN, Kind::Restored},
        {SDL_WINDOWEVENT_MAXIMIZED, Kind::Restored},
        {SDL_WINDOWEVENT_FOCUS_GAINED, Kind::FocusGained},
        {SDL_WINDOWEVENT_FOCUS_LOST, Kind::FocusLost},
        {SDL_WINDOWEVENT_SIZE_CHANGED, Kind::SizeMoveEnded},
        {SDL_WINDOWEVENT_MOVED, Kind::SizeMoveEnded},
        {SDL_WINDOWEVENT_EXPOSED, Kind::Exposed},
        {SDL_WINDOWEVENT_ENTER, Kind::Other},
    };
    RecordingSink first, second;
    pump.AddSink(&first);
    pump.AddSink(&second);
    pump.AddSink(&first); // once only
    // Everything is queued before the first Poll, so the checks below also prove that messages
    // come out in the order the events went in.
    for (const auto& c : cases)
        PushWindowEvent(c.sdl, 7);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = 7;
    motion.motion.x = 12;
    motion.motion.y = 34;
    SDL_PushEvent(&motion);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    platform::WindowEvent event;
    for (const auto& c : cases) {
        ASSERT_TRUE(pump.Poll(event));
        EXPECT_EQ(event.kind, c.kind) << int(c.sdl);
        EXPECT_EQ(event.windowId, 7u);
    }
    ASSERT_TRUE(pump.Poll(event));
    EXPECT_EQ(event.kind, Kind::Other) << "keys are the input devices' own";
    ASSERT_TRUE(pump.Poll(event));
    EXPECT_EQ(event.kind, Kind::MouseMoved);
    EXPECT_EQ(event.x, 12);
    EXPECT_EQ(event.y, 34);
    ASSERT_TRUE(pump.Poll(event));
    EXPECT_EQ(event.kind, Kind::CloseRequested) << "SDL's quit asks the whole program to close";
    // Id 0 stands for no particular window, which tells this request from the close of window 7 in
    // the first case.
    EXPECT_EQ(event.windowId, 0u);
    EXPECT_FALSE(pump.Poll(event)) << "nothing is waiting";

    // Twelve window events plus the key, the motion and the quit make 15. Had the repeated AddSink
    // registered the first sink twice, it would hold 30.
    const size_t total = std::size(cases) + 3;
    EXPECT_EQ(first.types.size(), total);
    EXPECT_EQ(second.types.size(), total);
    // Index 12 is the event straight after the twelve window events. The key gave only an Other
    // message, yet the sinks still received it in full order.
    EXPECT_EQ(first.types[std::size(cases)], Uint32(SDL_KEYDOWN));
    pump.RemoveSink(&first);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED, 7);
    ASSERT_TRUE(pump.Poll(event));
    // The removed sink stays at 15 while the other goes on to 16.
    EXPECT_EQ(first.types.size(), total);
    EXPECT_EQ(second.types.size(), total + 1);
}

TEST_F(EventPumpTest, TypedTextGivesOneCharacterPerUnitInOrder)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = 3;
    // Seven bytes give four units: "a" gives one, C3 A9 gives U+00E9, and the last four bytes
    // encode U+1F600, which lies above U+FFFF and so splits into D83D and DE00.
    std::strcpy(text.text.text, "a\xC3\xA9\xF0\x9F\x98\x80");
    SDL_PushEvent(&text);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED, 3);

    std::u16string units;
    platform::WindowEvent event;
    // The message that ends the loop has already been taken from the pump, so the check after it
    // reads the same event instead of polling again.
    while (pump.Poll(event) && event.kind == Kind::Character) {
        EXPECT_EQ(event.windowId, 3u);
        units.push_back(event.character);
    }
    EXPECT_EQ(units, u"a\u00E9\xD83D\xDE00");
    EXPECT_EQ(event.kind, Kind::Exposed) << "the next event follows the text's units";
}

TEST_F(EventPumpTest, AQuitRequestEndsAWaitOnceWithTheFirstCode)
{
    platform::PostQuit(3);
    // The second request does not replace the first: the wait below must report 3, not 5.
    platform::PostQuit(5);
    EXPECT_TRUE(platform::IsQuitPosted());
    platform::WindowEvent event;
    ASSERT_TRUE(pump.Wait(event));
    EXPECT_EQ(event.kind, Kind::Quit);
    EXPECT_EQ(event.code, 3);
    EXPECT_FALSE(platform::IsQuitPosted());
    EXPECT_FALSE(pump.Poll(event)) << "the quit is taken once, and its wake-up events are not messages";
}

TEST_F(EventPumpTest, InterruptAndTerminateSignalsAskTheProgramToClose)
{
    // A shell starts a background job with SIGINT ignored, and a session keeps a signal the process was started
    // ignoring, as programs should; this asks for what a program started from a terminal gets, whatever started
    // the test, and gives the process its dispositions back afterwards.
    struct sigaction startedWith[2] {};
    // A null new action only reads the current disposition, so nothing changes yet.
    sigaction(SIGINT, nullptr, &startedWith[0]);
    sigaction(SIGTERM, nullptr, &startedWith[1]);
    session.reset();
    // The defaults must be in place before the new session starts, because its start is when it
    // decides whether to install its handlers.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::string error;
    session = platform::VideoSession::Start(platform::VideoSession::Kind::Events, error);
    ASSERT_TRUE(session) << error;
    // Restoring in a destructor covers the early returns that a failed ASSERT makes in the loop
    // below, as well as the normal end.
    struct RestoreDispositions {
        const struct sigaction* startedWith;
        ~RestoreDispositions()
        {
            sigaction(SIGINT, &startedWith[0], nullptr);
            sigaction(SIGTERM, &startedWith[1], nullptr);
        }
    } restore{startedWith};

    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        // This has to be an ASSERT before the raise: under the default action the signal would end
        // the whole test process.
        ASSERT_NE(current.sa_handler, SIG_DFL) << "the session installs a handler, so the signal cannot kill";
        platform::WindowEvent event;
        // Empties the queue so that the next Poll can only show what the signal caused.
        while (pump.Poll(event)) {
        }
        // raise returns after the handler has run, so the request must be there for the very next
        // Poll, without waiting.
        std::raise(signal);
        ASSERT_TRUE(pump.Poll(event)) << signal;
        EXPECT_EQ(event.kind, Kind::CloseRequested);
        EXPECT_EQ(event.windowId, 0u);
    }
}

// Uses no fixture, because the fixture would start a session. Wait must return false here instead
// of blocking for an event that cannot come.
TEST(EventPumpWithoutSessionTest, NothingCanBeTakenOrWaitedFor)
{
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "no session is held";
    platform::EventPump pump;
    platform::WindowEvent event;
    EXPECT_FALSE(pump.Wait(event));
}

} // namespace
