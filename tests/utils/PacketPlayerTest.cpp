// The input dispatcher and recorder: per-frame dispatch, the records it writes, playback with the recorded
// time, and recordings that end early or are damaged.
#include "RecordingFiles.h"

#include "testkit/TempDir.h"
#include "utils/PacketPlayer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace recordingtest;

namespace {

// The records of a recording file, read by the file's layout: type, time, four values, payload.
struct FileRecord {
    int32_t type;
    uint32_t time;
    std::vector<int32_t> values;
    std::string payload;
};

// Walks the bytes from the front: a 24-byte header of six 32-bit fields, then, for types 8 and 9
// alone, as many payload bytes as the second value says. It shares no code with the player, so a
// change of the layout on the writing side shows up here as a failed test.
std::vector<FileRecord> ReadRecords(const std::string& bytes)
{
    // Builds a little-endian number from its highest byte down, so the bytes 40, 0, 0, 0 give 40.
    // The cast to uint8_t matters where char is signed: without it a byte of 0x80 or more would
    // spread ones over the upper bits.
    const auto field = [&bytes](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(bytes[at + size_t(i)]);
        return value;
    };
    std::vector<FileRecord> records;
    size_t at = 0;
    while (at + 24 <= bytes.size()) {
        FileRecord record{int32_t(field(at)), field(at + 4), {}, {}};
        for (size_t i = 0; i < 4; ++i)
            record.values.push_back(int32_t(field(at + 8 + 4 * i)));
        at += 24;
        if (record.type == 8 || record.type == 9) {
            // substr shortens a length that reaches past the end, and the position moves by what
            // was really taken. A test that depends on the length therefore checks the payload
            // size itself.
            record.payload = bytes.substr(at, size_t(record.values[1]));
            at += record.payload.size();
        }
        records.push_back(record);
    }
    // The loop stops when fewer than 24 bytes are left, so a torn header at the end shows here as
    // a difference.
    EXPECT_EQ(at, bytes.size());
    return records;
}

class PacketPlayerTest : public ::testing::Test {
protected:
    // Reads the file from disk, so the tests call Stop() first to have the closing frame record in
    // it.
    std::vector<FileRecord> Recorded() { return ReadRecords(dir.Read("rec")); }

    // Plays the recording at path frame by frame; the handler logs, the times are the timer's per frame.
    std::vector<uint32_t> Play(const std::string& path, LoggingHandler& handler)
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(player.StartPlayback(path));
        std::vector<uint32_t> times;
        // The limit of 100 frames keeps a playback that fails to end from hanging the test run.
        for (int frame = 0; frame < 100 && player.IsPlaying(); ++frame) {
            player.AdvancePlayback();
            // AdvancePlayback() can itself end the playback. Leaving here keeps that last step out
            // of the times, which then hold one entry for each frame really played.
            if (!player.IsPlaying())
                break;
            times.push_back(Timer::Instance()->GetMilliseconds());
            player.ProcessFrame(handler);
            // Packets are not part of ProcessFrame(); each type is asked for by its own call.
            // Input thus comes first in the handler's log, then world packets, then login packets,
            // and the expected call lists depend on that order.
            player.DispatchRecordedEvents(RecordedEvent::kWorldPacket, handler);
            player.DispatchRecordedEvents(RecordedEvent::kLoginPacket, handler);
        }
        return times;
    }

    // Members are destroyed in reverse order, so the player goes before the directory that holds
    // its files and before the fixture.
    RecordingFixture fixture;
    testkit::TempDir dir;
    PacketPlayer player;
    LoggingHandler handler;
};

} // namespace

TEST_F(PacketPlayerTest, FiveMouseStatesOfAFrameReachTheHandlerAndTheFileAsOne)
{
    ASSERT_TRUE(player.StartRecording(dir.File("rec")));
    fixture.Advance(40);
    // Column by column the five states add up to 3, 15, 0 and 120. The third column goes up by 1
    // and down by 1 again, so a merged state that kept only the last value would give -1 and fail.
    const MouseState states[] = {{1, 1, 0, 0}, {0, 2, 1, 0}, {2, 3, 0, 120}, {0, 4, 0, 0}, {0, 5, -1, 0}};
    for (const MouseState& state : states)
        MouseStateQueue::Instance().Push(state);
    player.ProcessFrame(handler);
    player.ProcessFrame(handler); // an empty queue: no mouse call
    player.Stop();

    EXPECT_EQ(handler.calls, std::vector<std::string>{"40 mouse 3 15 0 120"});
    const auto records = Recorded();
    ASSERT_EQ(records.size(), 5u); // start, frame, mouse, frame, closing frame
    EXPECT_EQ(records[2].type, 1);
    EXPECT_EQ(records[2].time, 40u);
    EXPECT_EQ(records[2].values, (std::vector<int32_t>{3, 15, 0, 120}));
    EXPECT_TRUE(MouseStateQueue::Instance().IsEmpty());
}

TEST_F(PacketPlayerTest, KeyDownsGiveKeyDownThenKeyInputAndTwoRecordsEach)
{
    ASSERT_TRUE(player.StartRecording(dir.File("rec")));
    KeyEventQueue::Instance().Push({30, 0, KeyEvent::kDown, 0});
    // The repeat shows only in the key input, whose last number is 1; the key down before it still
    // ends in 0. Merging the two calls would lose that difference.
    KeyEventQueue::Instance().Push({30, 0, KeyEvent::kDown, 1}); // an auto-repeat
    KeyEventQueue::Instance().Push({0, 'a', KeyEvent::kDown, 0});
    KeyEventQueue::Instance().Push({30, 0, KeyEvent::kUp, 0});
    player.ProcessFrame(handler);
    player.Stop();

    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"0 down 30 0 0", "0 input 30 0 0", "0 down 30 0 0", "0 input 30 0 1",
                                        "0 down 0 97 0", "0 input 0 97 0", "0 up 30 0"}));
    std::vector<std::pair<int32_t, std::vector<int32_t>>> keys;
    for (const FileRecord& record : Recorded()) {
        // Leaves out the frame records, type 7, so that the list holds key records alone: 5 for
        // down, 6 for input and 4 for up. An up gives a single record.
        if (record.type >= 4 && record.type <= 6)
            keys.emplace_back(record.type, record.values);
    }
    EXPECT_EQ(keys, (std::vector<std::pair<int32_t, std::vector<int32_t>>>{
                        {5, {30, 0, 0, 0}},
                        {6, {30, 0, 0, 0}},
                        {5, {30, 0, 0, 0}},
                        {6, {30, 0, 1, 0}},
                        {5, {0, 97, 0, 0}},
                        {6, {0, 97, 0, 0}},
                        {4, {30, 0, 0, 0}},
                    }));
}

TEST_F(PacketPlayerTest, FrameRecordsCarryTheModifiersHeldAtTheFrameStart)
{
    std::vector<int> asked;
    // The first hook answers whether a key is held. Refusing only 0x12 leaves two of the three
    // modifiers, which is the mask 5 expected in the records below.
    player.SetHooks({[&asked](int key) {
                         asked.push_back(key);
                         return key != 0x12; // Shift and Control, not Alt
                     },
                     {},
                     {}});
    ASSERT_TRUE(player.StartRecording(dir.File("rec")));
    player.ProcessFrame(handler);
    player.Stop();
    EXPECT_EQ(player.GetModifierMask(), PacketPlayer::kShift | PacketPlayer::kControl);
    for (const FileRecord& record : Recorded()) {
        // No input was pushed, so every record must be a frame record, the ones written by
        // starting and stopping included.
        EXPECT_EQ(record.type, 7);
        EXPECT_EQ(record.values[0], 5);
    }
    // The order of the questions is fixed too: 0x10, 0x12, 0x11. Only the first three are
    // compared, so later ones may follow.
    EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 3), (std::vector<int>{0x10, 0x12, 0x11}));
}

TEST_F(PacketPlayerTest, WithoutAFileInputIsOnlyDispatched)
{
    KeyEventQueue::Instance().Push({1, 0, KeyEvent::kUp, 0});
    player.ProcessFrame(handler);
    EXPECT_EQ(handler.calls, std::vector<std::string>{"0 up 1 0"});
    // With no file open, writing and reading report false instead of failing harder, while the
    // dispatch above has worked as usual.
    EXPECT_FALSE(player.WriteEvent(RecordedEvent::kReservedEvent, 1, 0, 0, 0));
    const uint8_t byte = 1;
    EXPECT_FALSE(player.RecordPacket(RecordedEvent::kWorldPacket, &byte, 1));
    EXPECT_FALSE(player.ReadNextFrame());
    EXPECT_FALSE(player.StartPlayback(dir.File("missing")));
}

TEST_F(PacketPlayerTest, PacketsThatNoRecordingCanHoldAreRefused)
{
    ASSERT_TRUE(player.StartRecording(dir.File("rec")));
    // One byte more than the largest packet of 65535. The buffer really has 65536 bytes, so the
    // refusal below comes from the limit and the accepted call stays inside the buffer.
    const std::vector<uint8_t> big(65536, 7);
    EXPECT_FALSE(player.RecordPacket(RecordedEvent::kWorldPacket, big.data(), 0));
    EXPECT_FALSE(player.RecordPacket(RecordedEvent::kWorldPacket, big.data(), 65536));
    EXPECT_FALSE(player.RecordPacket(RecordedEvent::kWorldPacket, nullptr, 4));
    EXPECT_FALSE(player.RecordPacket(RecordedEvent::kKeyUp, big.data(), 4));
    EXPECT_FALSE(
        player.WriteEvent(RecordedEvent::kWorldPacket, 0, 4, 0, 0)); // a packet record needs its bytes
    EXPECT_TRUE(player.RecordPacket(RecordedEvent::kLoginPacket, big.data(), 65535));
    player.Stop();
    const auto records = Recorded();
    // Start frame, the one accepted packet and the closing frame: a refused call leaves nothing in
    // the file, not even a header.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].payload.size(), 65535u);

    // The file holds what the servers sent: only its owner may read it.
    struct stat info {};
    ASSERT_EQ(stat(dir.File("rec").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
    // owner and nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PacketPlayerTest, PlaybackGivesTheRecordedCallsAtTheRecordedTimes)
{
    LoggingHandler live;
    RecordSession(fixture, player, dir.File("rec"), live);

    fixture.Advance(5000); // the live clock has moved on; playback sets it back
    std::vector<int32_t> filtered;
    player.SetHooks({{}, [&filtered](int32_t character) { filtered.push_back(character); }, {}});
    ASSERT_TRUE(player.StartPlayback(dir.File("rec")));
    // Live input during playback: keys only reach the engine's key filter, the rest is dropped.
    KeyEventQueue::Instance().Push({0, '|', KeyEvent::kDown, 0});
    // The down and the up together give a single call of the key filter, as the expected list with
    // one '|' shows.
    KeyEventQueue::Instance().Push({0, '|', KeyEvent::kUp, 0});
    MouseStateQueue::Instance().Push({1, 9, 9, 0});
    JoystickEventQueue::Instance().Push({0, JoystickEvent::kButtons, {1, 0, 0}});
    // Nothing is written while playing; received messages are taken as recorded.
    const uint8_t byte = 1;
    // The two calls answer differently during playback: RecordPacket() reports success though it
    // writes nothing, so a caller does not take it for a failed recording, while WriteEvent()
    // reports false.
    EXPECT_TRUE(player.RecordPacket(RecordedEvent::kWorldPacket, &byte, 1));
    EXPECT_FALSE(player.WriteEvent(RecordedEvent::kReservedEvent, 1, 0, 0, 0));

    // Taken before the playback, to be compared afterwards: playing must leave the recording byte
    // for byte as it was.
    const std::string recorded = dir.Read("rec");
    const std::vector<uint32_t> times = Play(dir.File("rec"), handler);
    EXPECT_EQ(handler.calls, live.calls);
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 16, 33, 48}));
    EXPECT_EQ(filtered, std::vector<int32_t>{'|'});
    EXPECT_TRUE(MouseStateQueue::Instance().IsEmpty());
    EXPECT_TRUE(JoystickEventQueue::Instance().IsEmpty());
    EXPECT_EQ(dir.Read("rec"), recorded);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.GetFrameEvents().empty());

    // The timer goes on from the last recorded time.
    fixture.Advance(2);
    EXPECT_EQ(Timer::Instance()->GetMilliseconds(), 50u);
}

TEST_F(PacketPlayerTest, ADamagedOrOutOfOrderRecordEndsPlaybackBeforeItsFrame)
{
    // A sound frame at time 10, then the start of a frame at 20 whose key 31 is intact. Each case
    // damages what follows. Key 31 must still not arrive, so a frame has to be read and checked as
    // a whole before any of it is dispatched.
    const std::string good = Record(7, 10, 0) + Record(4, 10, 30, 0) + Packet(8, 10, "first");
    const std::string next = Record(7, 20, 0) + Record(4, 20, 31, 0);
    const struct {
        const char* name;
        std::string tail;
    } cases[] = {
        {"cut header", next + Record(4, 20, 32).substr(0, 13)},
        {"cut payload", next + Packet(8, 20, "second").substr(0, 27)},
        {"zero-length packet", next + Record(8, 20, 0, 0)},
        {"negative length", next + Record(9, 20, 0, -1) + std::string(8, 'x')},
        {"length beyond the file", next + Record(8, 20, 0, 100) + std::string(99, 'x')},
        {"longer than any message", next + Record(8, 20, 0, 65536) + std::string(65536, 'x')},
        {"time out of order", next + Record(4, 21, 32, 0)},
    };
    for (const auto& c : cases) {
        // The sound frame at 30 after the damage must not play either: the reader gives up at the
        // first bad record and does not look for the next good one. In the "cut header" case 11
        // bytes of that frame fill up the 13 that were left, and everything after is out of step.
        const std::string path = dir.Write(c.name, good + c.tail + Record(7, 30, 0) + Record(4, 30, 33, 0));
        handler.calls.clear();
        const std::vector<uint32_t> times = Play(path, handler);
        EXPECT_EQ(times, std::vector<uint32_t>{10}) << c.name;
        EXPECT_EQ(handler.calls, (std::vector<std::string>{"10 up 30 0", "10 pair first"})) << c.name;
        EXPECT_FALSE(player.IsPlaying()) << c.name;
        // After the end no packet of the last good frame may be handed out a second time, so the
        // count stays at two.
        player.DispatchRecordedEvents(RecordedEvent::kWorldPacket, handler);
        EXPECT_EQ(handler.calls.size(), 2u) << c.name;
    }
}

TEST_F(PacketPlayerTest, FramesWithoutEventsAndUnknownTypesPlay)
{
    // Frame 5 has no events, and type 42 in frame 6 is passed over without ending the playback.
    // The joystick record packs two numbers into its first value: -3 * 65536 + 4 is -196604, whose
    // upper 16 bits read -3 and whose lower 16 bits read 4.
    ASSERT_TRUE(player.StartPlayback(
        dir.Write("rec", Record(7, 5, 2) + Record(7, 6, 1) + Record(42, 6, 1) + Record(3, 6, -9) +
                             Record(2, 6, -3 * 65536 + 4, 1, 2, 3) + Record(7, 7, 0))));
    player.AdvancePlayback();
    EXPECT_EQ(player.GetFrameTime(), 5u);
    EXPECT_EQ(player.GetModifierMask(), 2u);
    player.ProcessFrame(handler);
    player.AdvancePlayback();
    EXPECT_EQ(player.GetModifierMask(), 1u);
    player.ProcessFrame(handler);
    // The frame record at 7 has nothing after it. It closes the frame before it and is not played
    // as one of its own.
    player.AdvancePlayback();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"6 reserved -9", "6 joystick -3 4 1 2 3"}));

    // A recording that starts with anything but a frame record plays nothing.
    EXPECT_TRUE(Play(dir.Write("bad", Record(4, 1, 30, 0) + Record(7, 1, 0)), handler).empty());
}
