// Two secure sessions talking directly: the handshake, record format, tampering, the replay window, key
// refresh, the sequence reset and handshake resends.
#include "udp/WtlsSession.h"
#include "udp/RecordWindow.h"

#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Base time in milliseconds for calls that need a clock. The tests depend on distances from it,
// such as 2000 against 2001 ms, and not on the value itself.
constexpr uint64_t kStart = 50'000;

// What one DecodeRecord call gave back. With reply set, out is a record that has to be carried to
// the other session. Without it, out is the opened payload, which is empty for a notice.
struct Decoded {
    int result = -1;
    Bytes out;
    bool reply = false;
};

Decoded Decode(WtlsSession& session, const Bytes& record, uint64_t now = kStart)
{
    Decoded decoded;
    decoded.out.resize(2048);
    // The length goes in as the room available and comes back as the bytes written, so it is set
    // from the buffer first and the buffer is cut to it afterwards.
    int length = int(decoded.out.size());
    decoded.result = session.DecodeRecord(now, record.data(), int(record.size()), decoded.out.data(), length);
    decoded.out.resize(size_t(length));
    // Asked directly after the decode, before another call on the session can change what the
    // answer refers to.
    decoded.reply = session.OutputIsReply();
    return decoded;
}

// Encodes payload as the session's next application record. Each successful call uses up one
// sequence number, so the tests number records by counting calls, including the one made in
// Establish.
Bytes Wrap(WtlsSession& session, const Bytes& payload)
{
    Bytes record(2048);
    int length = int(record.size());
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
    // void.
    EXPECT_EQ(session.WrapApplicationData(payload.data(), int(payload.size()), record.data(), length),
              WtlsSession::ResultAccepted);
    record.resize(size_t(length));
    return record;
}

Bytes Hello(WtlsSession& client)
{
    Bytes record(256);
    int length = int(record.size());
    EXPECT_EQ(client.StartClient(record.data(), length), WtlsSession::ResultAccepted);
    record.resize(size_t(length));
    return record;
}

// Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17 and so on. As 7 is odd, the pattern
// repeats only after 256 bytes. Blocks swapped or shifted within a short payload therefore show up
// in a comparison.
Bytes Payload(size_t length, uint8_t seed = 1)
{
    Bytes payload(length);
    for (size_t i = 0; i < length; ++i)
        payload[i] = uint8_t(seed + i * 7);
    return payload;
}

// A client and a server session; Handshake runs the four flights between them, letting a test change
// each record (0 hello, 1 server flight, 2 client flight, 3 server finished) on its way.
struct SessionPair {
    // Only the server is given the exponent; the client has to learn it through the handshake.
    // Zero means no refresh. Both sessions exist by the time this body runs, although they are
    // declared further down.
    explicit SessionPair(uint16_t refreshExponent = 0) { EXPECT_TRUE(server.SetKeyRefresh(refreshExponent)); }

    // The flights in order; stops at the first result that is not a reply, which it returns.
    int Handshake(const std::function<void(int, Bytes&)>& change = nullptr)
    {
        Bytes record = Hello(client);
        flights.clear();
        for (int stage = 0; stage < 4; ++stage) {
            if (change)
                change(stage, record);
            // Stored after the change, so flights holds what was delivered. When a handshake
            // fails, its size is the failing stage plus one.
            flights.push_back(record);
            // Stages 0 and 2 travel to the server, 1 and 3 to the client.
            WtlsSession& receiver = stage % 2 == 0 ? server : client;
            const Decoded decoded = Decode(receiver, record);
            // A good run also leaves here: at stage 3 the client reports ResultClientEstablished,
            // which is not ResultAccepted. A record accepted without an answer ends the run too,
            // since there is nothing left to carry.
            if (decoded.result != WtlsSession::ResultAccepted || !decoded.reply)
                return decoded.result;
            record = decoded.out;
        }
        // Reached only if even the fourth record is answered by another one, which does not happen
        // when the handshake completes.
        return -1;
    }
    // The handshake and the client's first record, which completes the server's side.
    void Establish()
    {
        // A failing ASSERT returns from Establish alone; the calling test goes on and is marked as
        // failed.
        ASSERT_EQ(Handshake(), WtlsSession::ResultClientEstablished);
        // This uses up the client's number 0, so the next record a test wraps for the client is
        // number 1. The server has sent no application record at this point.
        const Decoded first = Decode(server, Wrap(client, {9}));
        ASSERT_EQ(first.result, WtlsSession::ResultServerEstablished);
        ASSERT_EQ(first.out, Bytes{9});
    }

    WtlsSession client{WtlsSession::RoleClient};
    WtlsSession server{WtlsSession::RoleServer};
    std::vector<Bytes> flights;
};

TEST(WtlsSession, HandshakeFlightsAndTheFirstRecords)
{
    SessionPair pair;
    EXPECT_EQ(pair.Handshake(), WtlsSession::ResultClientEstablished);
    ASSERT_EQ(pair.flights.size(), 4u);
    // Plain handshake records: header 0x32 (handshake, sequence number), sequence, message.
    const std::vector<size_t> messageBytes = {70, 46, 33, 14};
    // Each side numbers its own plain records from 0: the client sends flights 0 and 2, the server
    // flights 1 and 3.
    const std::vector<uint16_t> sequences = {0, 0, 1, 1};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Bytes& record = pair.flights[i];
        // Fatal on a mismatch, because the checks below index into these records at fixed offsets.
        // With the 3 header bytes the records are 73, 49, 36 and 17 bytes long.
        ASSERT_EQ(record.size(), 3 + messageBytes[i]);
        EXPECT_EQ(record[0], 0x32);
        // The sequence number is stored low byte first.
        EXPECT_EQ(record[1] | record[2] << 8, sequences[i]);
    }
    const Bytes& hello = pair.flights[0];
    // Byte 3 is the message type and byte 4 the version; MalformedHandshakesFail changes exactly
    // these two.
    EXPECT_EQ(Bytes(hello.begin() + 3, hello.begin() + 5), (Bytes{1, 1}));
    // Two-byte lengths are low byte first. Bytes 29 and 30 hold 16, the modulus length, so the
    // modulus fills 31 to 46. The generator's length follows at 47 and its bytes at 49 to 64,
    // which leaves the 8 bytes compared next: 65 + 8 = 73.
    EXPECT_EQ(Bytes(hello.begin() + 21, hello.begin() + 30), (Bytes{0, 1, 0, 2, 255, 36, 0, 0, 16}));
    EXPECT_EQ(Bytes(hello.end() - 8, hello.end()), (Bytes{0, 0, 1, 3, 7, 0, 0, 0}));
    const Bytes& flight = pair.flights[1];
    EXPECT_EQ(flight[3], 2);
    // Byte 23 selects the bulk cipher, 3 being RC5. Bytes 30 and 31 give the public value's
    // length, 16, so the value fills 32 to 47.
    EXPECT_EQ(Bytes(flight.begin() + 21, flight.begin() + 32), (Bytes{0, 1, 3, 7, 0, 0, 0, 12, 0, 16, 0}));
    // Byte 48, directly after the public value, is the hello-done mark. A malformed case removes
    // it and expects the handshake to fail.
    EXPECT_EQ(flight.back(), 14);
    EXPECT_EQ(Bytes(pair.flights[3].begin() + 3, pair.flights[3].begin() + 5), (Bytes{1, 20}));

    EXPECT_EQ(pair.client.State(), WtlsSession::StateEstablished);
    // The server has sent its finished message but has had no application data yet, so the two
    // sides are in different states here.
    EXPECT_EQ(pair.server.State(), WtlsSession::StateServerFinished);
    // The client's first record is enciphered and numbered 0; only application data completes the server.
    const Bytes first = Wrap(pair.client, Payload(20));
    // The high half of the byte is the content type, 4 for application data against 3 for
    // handshake. In the low half, 4 marks an enciphered body and 2 a sequence number; 0x32 above
    // has the 2 without the 4.
    EXPECT_EQ(first[0], 0x46);
    EXPECT_EQ(first[1] | first[2] << 8, 0);
    // Opening this record both delivers its payload and moves the server to StateEstablished. The
    // result differs from ResultAccepted this one time, so a caller must treat it as data as well.
    const Decoded opened = Decode(pair.server, first);
    EXPECT_EQ(opened.result, WtlsSession::ResultServerEstablished);
    EXPECT_EQ(opened.out, Payload(20));
    EXPECT_EQ(pair.server.State(), WtlsSession::StateEstablished);

    const Decoded back = Decode(pair.client, Wrap(pair.server, Payload(300, 5)));
    EXPECT_EQ(back.result, WtlsSession::ResultAccepted);
    EXPECT_EQ(back.out, Payload(300, 5));
}

TEST(WtlsSession, NoApplicationDataBeforeTheHandshake)
{
    SessionPair pair;
    Bytes record(256);
    int length = int(record.size());
    // Input and output are the same buffer, and the call must fail on the state of the session
    // before the sizes matter.
    EXPECT_EQ(pair.client.WrapApplicationData(record.data(), 4, record.data(), length),
              WtlsSession::ResultProtocolError);
    EXPECT_FALSE(pair.server.SetKeyRefresh(3) && pair.client.SetKeyRefresh(3)) << "the client has no say";
}

TEST(WtlsSession, RecordSizesFollowThePaddingRule)
{
    SessionPair pair;
    pair.Establish();
    // header 3 + alignment 1 + payload + tag 16 + k + 1, in whole blocks.
    const std::vector<std::pair<size_t, size_t>> cases = {{0, 28}, {7, 28}, {8, 36}, {100, 124}, {467, 492}};
    // The blocks are 8 bytes and hold payload, tag, k fill bytes and the count byte. Payload 7
    // gives 7 + 16 + 0 + 1 = 24, and 28 with the 4 bytes in front. Payload 8 no longer fits, so k
    // becomes 7: 8 + 16 + 7 + 1 = 32, and 36 in all.
    for (const auto& [payload, recordBytes] : cases) {
        SCOPED_TRACE(payload);
        const Bytes record = Wrap(pair.client, Payload(payload));
        EXPECT_EQ(record.size(), recordBytes);
        EXPECT_EQ(record[3], 0) << "alignment";
        const Decoded decoded = Decode(pair.server, record);
        EXPECT_EQ(decoded.result, WtlsSession::ResultAccepted);
        EXPECT_EQ(decoded.out, Payload(payload));
    }
    // By the padding rule a record grows by at most 3 + 1 + 16 + 7 + 1 = 28 bytes, so a buffer of
    // payload plus Overhead() holds any record.
    EXPECT_EQ(pair.client.Overhead(), 29);

    Bytes small(10);
    int length = int(small.size());
    // Even an empty payload makes a record of 28 bytes, so 10 cannot be enough.
    EXPECT_EQ(pair.client.WrapApplicationData(small.data(), 4, small.data(), length),
              WtlsSession::ResultNoRoom);
    Bytes out(10);
    int outLength = int(out.size());
    const Bytes record = Wrap(pair.client, Payload(40));
    // Here the record is good but its 40 bytes of payload do not fit in 10. The caller gets a
    // result of its own for this, distinct from a refusal.
    EXPECT_EQ(pair.server.DecodeRecord(kStart, record.data(), int(record.size()), out.data(), outLength),
              WtlsSession::ResultNoRoom);
}

TEST(WtlsSession, DamagedOrForgedRecordsAreRefused)
{
    SessionPair pair;
    pair.Establish();
    const Bytes good = Wrap(pair.client, Payload(24, 3));
    // The tag covers the payload and itself: 24 + 16 bytes in the first five blocks. The last block holds
    // only fill and its count, which the tag does not cover, so damage there is caught only by chance.
    ASSERT_EQ(good.size(), 4u + 48u);
    // Changing one enciphered byte garbles its whole block once deciphered, so every position
    // tried here disturbs payload or tag. The good record is not delivered itself, which means the
    // refusals cannot come from the replay check.
    for (size_t i = 4; i < 4 + 40; ++i) {
        Bytes bad = good;
        bad[i] ^= 0x10;
        EXPECT_EQ(Decode(pair.server, bad).result, WtlsSession::ResultRefused) << i;
    }

    // Blocks are enciphered one by one, so a forger can splice them: the second block of this payload ends
    // in 0xFF, and placed last it claims 255 fill bytes.
    Bytes payload = Payload(24, 3);
    // Byte 15 is the last of the second block, which covers payload bytes 8 to 15. The count of
    // fill bytes is read from the last byte of the last block, so this block can pose as the final
    // one.
    payload[15] = 0xFF;
    const Bytes source = Wrap(pair.client, payload);
    // Block n is at bytes 4 + 8n to 11 + 8n of the record, after the header and the alignment
    // byte. There are six: three of payload, two of tag and one of fill.
    const auto block = [&](int index) {
        return Bytes(source.begin() + 4 + 8 * index, source.begin() + 12 + 8 * index);
    };
    Bytes spliced(source.begin(), source.begin() + 4);
    // The body is 24 bytes while its last byte claims 255 fill bytes. The count must be checked
    // against the body before it is subtracted, or the payload length would become negative.
    for (int index : {0, 1, 1})
        for (uint8_t byte : block(index))
            spliced.push_back(byte);
    EXPECT_EQ(Decode(pair.server, spliced).result, WtlsSession::ResultRefused) << "too many fill bytes";
    Bytes swapped(source.begin(), source.begin() + 4);
    // Size and fill stay correct here; only the first two payload blocks trade places, so the tag
    // is what has to catch it.
    for (int index : {1, 0, 2, 3, 4, 5})
        for (uint8_t byte : block(index))
            swapped.push_back(byte);
    EXPECT_EQ(Decode(pair.server, swapped).result, WtlsSession::ResultRefused) << "blocks reordered";

    // The first byte decides most of these. Its high half is the content type, and in the low half
    // 4 means enciphered, 2 a sequence number present and 1 a length present. So 0x44 lacks the
    // number, 0x42 is not enciphered, and 0x47 is followed by a length that the record is too
    // short for.
    const std::vector<Bytes> malformed = {
        {},
        {0x46, 0},                   // no room for the sequence number
        {0x44, 0, 0, 0},             // no sequence number
        {0x06, 9, 0, 0},             // content type 0
        {0x56, 9, 0, 0},             // content type 5
        {0x42, 9, 0, 1, 2, 3},       // plain once established
        {0x47, 9, 0, 0xFF, 0x00, 0}, // a length beyond the record
        {0x46, 9, 0, 0, 1, 2, 3, 4}, // an enciphered body of 4 bytes
    };
    for (const Bytes& record : malformed)
        EXPECT_EQ(Decode(pair.server, record).result, WtlsSession::ResultRefused) << record.size();
    // None of the refused records may have moved the window or the keys, or this next regular
    // record would fail.
    EXPECT_EQ(Decode(pair.server, Wrap(pair.client, Payload(5))).out, Payload(5)) << "still in step";
}

TEST(WtlsSession, EveryNumberIsTakenOnceWithinEightThousandOfTheHighest)
{
    SessionPair pair;
    pair.Establish(); // record 0
    // An empty entry stands for record 0, which Establish used, so that an index into records is
    // also the sequence number.
    std::vector<Bytes> records = {Bytes()};
    for (int i = 1; i <= RecordWindow::kSpan + 100; ++i)
        records.push_back(Wrap(pair.client, Payload(4, uint8_t(i))));
    EXPECT_EQ(Decode(pair.server, records[100]).result, WtlsSession::ResultAccepted);
    EXPECT_EQ(pair.server.HighestReceived(), 100);

    // A forged record with a high number fails authentication and leaves the window where it was.
    Bytes forged = Wrap(pair.client, Payload(4));
    // Low byte first, this makes the number 0xFFF0, or 65520. The window may be updated only after
    // the tag is verified; otherwise one forged record could move it and shut out the genuine
    // ones.
    forged[1] = 0xF0;
    forged[2] = 0xFF;
    // Payload and tag take 4 + 16 = 20 bytes, so the last block still holds 4 tag bytes. Changing
    // the final byte garbles those as well.
    forged.back() ^= 1;
    EXPECT_EQ(Decode(pair.server, forged).result, WtlsSession::ResultRefused);
    EXPECT_EQ(pair.server.HighestReceived(), 100);

    // Late records are taken once each, however late within the window; a second copy is a replay.
    for (const int late : {68, 1, 99}) {
        SCOPED_TRACE(late);
        EXPECT_EQ(Decode(pair.server, records[size_t(late)]).out, Payload(4, uint8_t(late)));
        EXPECT_EQ(Decode(pair.server, records[size_t(late)]).result, WtlsSession::ResultRefused);
    }
    EXPECT_EQ(Decode(pair.server, records[100]).result, WtlsSession::ResultRefused) << "the highest again";

    // A record the whole span below the highest is too old; one just inside it is still taken.
    const int highest = RecordWindow::kSpan + 100;
    // Moves the highest number from 100 to kSpan + 100 in one step, so the lower edge of the
    // window moves up with it.
    EXPECT_EQ(Decode(pair.server, records[size_t(highest)]).result, WtlsSession::ResultAccepted);
    EXPECT_EQ(Decode(pair.server, records[size_t(highest - RecordWindow::kSpan)]).result,
              WtlsSession::ResultRefused);
    // This is record 101, which was not delivered before and lies kSpan - 1 below the highest: the
    // last number the window still covers.
    EXPECT_EQ(Decode(pair.server, records[size_t(highest - RecordWindow::kSpan + 1)]).out,
              Payload(4, uint8_t(highest - RecordWindow::kSpan + 1)));
    EXPECT_EQ(Decode(pair.server, records[68]).result, WtlsSession::ResultRefused) << "taken long ago";
}

TEST(WtlsSession, KeysAreRefreshedEveryPeriodOnBothSides)
{
    for (const uint16_t exponent : {0, 10}) {
        SCOPED_TRACE(exponent);
        SessionPair pair(exponent);
        pair.Establish();
        // The period is two to the power of the exponent, so 10 gives 1024, while exponent 0 turns
        // refreshing off and is reported as 0.
        const uint16_t period = exponent ? 1024 : 0;
        EXPECT_EQ(pair.client.KeyRefreshPeriod(), period);
        EXPECT_EQ(pair.server.KeyRefreshPeriod(), period);
        for (int sequence = 1; sequence <= 1100; ++sequence) {
            // Both records are made before either is opened, so the two directions must keep their
            // counts and keys apart.
            const Bytes up = Wrap(pair.client, Payload(12, uint8_t(sequence)));
            const Bytes down = Wrap(pair.server, Payload(12, uint8_t(sequence)));
            ASSERT_EQ(Decode(pair.server, up).out, Payload(12, uint8_t(sequence))) << sequence;
            ASSERT_EQ(Decode(pair.client, down).out, Payload(12, uint8_t(sequence))) << sequence;
            // The refresh value is the number at which the current period started. Record 1024
            // still goes out with the old keys and 1025 is the first with new ones, so the value
            // changes from 0 to 1024 at 1025.
            const uint16_t expected = exponent && sequence >= 1025 ? 1024 : 0;
            ASSERT_EQ(pair.client.LastSendRefresh(), expected) << sequence;
            ASSERT_EQ(pair.server.LastReceiveRefresh(), expected) << sequence;
        }
    }
}

TEST(WtlsSession, RecordsSealedTogetherAreReadAsRecordsEncodedOneByOne)
{
    // As a connection sends a burst: records begun, sealed eight at a time and before any with new keys.
    for (const uint16_t exponent : {0, 2}) {
        SCOPED_TRACE(exponent);
        SessionPair pair(exponent);
        pair.Establish();
        std::vector<Bytes> payloads, records;
        std::vector<size_t> unsealed;
        // Seals whatever has been begun so far, in place. The pointers are collected afresh on
        // each call from stored indexes, because records keeps growing and its elements may move.
        const auto seal = [&] {
            std::vector<uint8_t*> begun;
            std::vector<int> lengths;
            for (size_t i : unsealed) {
                begun.push_back(records[i].data());
                lengths.push_back(int(records[i].size()));
            }
            pair.client.SealRecords(begun.data(), lengths.data(), int(begun.size()));
            unsealed.clear();
        };
        for (int i = 0; i < 40; ++i) {
            // The sizes run 0, 37, 74 up to 1369 and then start again at 6, so records of quite
            // different lengths, an empty one included, are sealed together.
            payloads.push_back(Payload(size_t(i * 37 % 1400), uint8_t(i)));
            // This has to come before BeginRecord. Once a record with new keys is begun, the ones
            // still unsealed would be sealed with keys their receiver does not expect for their
            // numbers. With exponent 2 the batches are therefore 4 records long and not 8.
            if (pair.client.NextRecordRekeys() || unsealed.size() == 8)
                seal();
            Bytes record(2048);
            const int length = pair.client.BeginRecord(payloads.back().data(), int(payloads.back().size()),
                                                       record.data(), int(record.size()));
            ASSERT_GT(length, 0);
            record.resize(size_t(length));
            records.push_back(record);
            unsealed.push_back(records.size() - 1);
        }
        // The loop seals only when a further record is about to begin, so the last batch is still
        // open here.
        seal();
        for (size_t i = 0; i < records.size(); ++i) {
            const Decoded decoded = Decode(pair.server, records[i]);
            ASSERT_EQ(decoded.result, WtlsSession::ResultAccepted) << i;
            EXPECT_EQ(decoded.out, payloads[i]) << i;
        }
        // Establish used number 0, so these are records 1 to 40. New keys start at 5, 9 and so on
        // up to 37, whose period start is 36.
        EXPECT_EQ(pair.server.LastReceiveRefresh(), exponent ? 36 : 0) << "keyed anew every fourth record";
    }
}

TEST(WtlsSession, RecordAfterAPeriodIsKeyedForThePeriodStart)
{
    // Record 1025 is the first with new keys: a receiver that never saw 1..1024 still reads it.
    SessionPair pair(10);
    pair.Establish();
    std::vector<Bytes> records = {Bytes()};
    for (int i = 1; i <= 1025; ++i)
        records.push_back(Wrap(pair.client, Payload(8, uint8_t(i))));
    // The keys follow from the period start carried in the number, 1024, and not from the records
    // in between. That is why the server can open 1025 having received nothing since record 0.
    EXPECT_EQ(pair.client.LastSendRefresh(), 1024);
    const Decoded last = Decode(pair.server, records[1025]);
    EXPECT_EQ(last.result, WtlsSession::ResultAccepted);
    EXPECT_EQ(last.out, Payload(8, uint8_t(1025)));
    EXPECT_EQ(pair.server.LastReceiveRefresh(), 1024);
    // The receiver must keep the previous period's keys for late records. Number 1000 is 25 below
    // the highest and belongs to the period that began at 0.
    EXPECT_EQ(Decode(pair.server, records[1000]).out, Payload(8, uint8_t(1000)))
        << "a late record keyed before the refresh is still read";
    // Opening an older record must not set the receiver back to the old period.
    EXPECT_EQ(pair.server.LastReceiveRefresh(), 1024);
}

TEST(WtlsSession, SequenceResetRestartsBothDirections)
{
    for (const uint16_t exponent : {0, 10}) {
        SCOPED_TRACE(exponent);
        SessionPair pair(exponent);
        pair.Establish();
        // Raises the highest number the client has received, so that the server's later restart at
        // 0 stands out as a step back.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(Decode(pair.client, Wrap(pair.server, Payload(4))).result, WtlsSession::ResultAccepted);
        // Tick sends a notice only when the count is above the limit, so the loop stops at the
        // first count past it.
        while (pair.client.SendCounter() <= WtlsSession::kSequenceResetAbove)
            ASSERT_EQ(Decode(pair.server, Wrap(pair.client, Payload(4))).result, WtlsSession::ResultAccepted);

        Bytes notice(256);
        int length = int(notice.size());
        ASSERT_EQ(pair.client.Tick(kStart, notice.data(), length), WtlsSession::ResultAccepted);
        ASSERT_GT(length, 0);
        notice.resize(size_t(length));
        EXPECT_EQ(notice[0], 0x16) << "a sequence-reset notice, enciphered";
        Bytes again(256);
        // The room has to be set again before each Tick, because the previous call left the length
        // it wrote there.
        length = int(again.size());
        // Exactly 2000 ms after the first notice is still too early; the next may go out at 2001.
        pair.client.Tick(kStart + 2000, again.data(), length);
        EXPECT_EQ(length, 0) << "at most one notice in 2000 ms";
        length = int(again.size());
        pair.client.Tick(kStart + 2001, again.data(), length);
        EXPECT_GT(length, 0);

        const Decoded received = Decode(pair.server, notice);
        EXPECT_EQ(received.result, WtlsSession::ResultAccepted);
        EXPECT_TRUE(received.out.empty());
        // The notice makes the receiver restart its own sending count. ResetExpected then stays
        // set on the server until the client's new run starts, so that low numbers from the client
        // are not taken for replays.
        EXPECT_EQ(pair.server.SendCounter(), 0);
        EXPECT_TRUE(pair.server.ResetExpected());

        // The server's record 0 looks too old to the client, which then restarts its own count too.
        EXPECT_EQ(Decode(pair.client, Wrap(pair.server, Payload(4, 1))).out, Payload(4, 1));
        // The server's record 0 serves as the answer to the notice. The client restarts its count
        // only now, so whatever it sent in the meantime still carries old numbers.
        EXPECT_EQ(pair.client.SendCounter(), 0);
        EXPECT_FALSE(pair.client.ResetExpected());
        EXPECT_EQ(Decode(pair.server, Wrap(pair.client, Payload(4, 2))).out, Payload(4, 2))
            << "the client's record 0, with the keys it had";
        // 1100 further records each way take both counts past 1024, so with exponent 10 the key
        // refresh is also tried in the new run.
        for (int i = 0; i < 1100; ++i) {
            ASSERT_EQ(Decode(pair.server, Wrap(pair.client, Payload(4, 3))).result,
                      WtlsSession::ResultAccepted);
            ASSERT_EQ(Decode(pair.client, Wrap(pair.server, Payload(4, 4))).result,
                      WtlsSession::ResultAccepted);
        }
    }
}

namespace {

// Two established sessions and the records between them, by name: a test sends named records and delivers
// them in whatever order it likes, as a link that reorders and repeats datagrams would. The first delivery of
// a record must be taken (its payload is its name), every later one refused as a replay.
class NamedRecords {
public:
    // Holds a reference, so the pair must outlive this object.
    NamedRecords(SessionPair& pair, const std::string& name) : m_pair(pair), m_name(name) {}

    // "c:x" the client sends x; "s:x" the server does; "c!x" the client's Tick, 2001 ms after the last, sends
    // the notice x; ">x" x arrives at its receiver.
    void Run(const std::string& script)
    {
        std::istringstream steps(script);
        for (std::string step; steps >> step;) {
            // In a sending step the first character picks the side, the second tells a record from
            // a notice, and the rest is the name. So "c!cn" stores a client notice under "cn",
            // which ">cn" later delivers.
            if (step[0] == '>')
                Deliver(step.substr(1));
            else
                Send(step[0] == 'c' ? m_pair.client : m_pair.server, step[1] == '!', step.substr(2));
        }
    }
    // count records from one side: all are lost but those from the last few up, which arrive in order.
    void CountUp(WtlsSession& from, int count, int arriving)
    {
        WtlsSession& to = &from == &m_pair.client ? m_pair.server : m_pair.client;
        for (int i = 0; i < count; ++i) {
            const Bytes record = Wrap(from, Payload(4, uint8_t(i)));
            // Lost records are still wrapped, since that is what advances the sender's count. The
            // receiver then sees the number jump to the first that arrives.
            if (i >= count - arriving) {
                ASSERT_EQ(Decode(to, record).result, WtlsSession::ResultAccepted) << m_name << ": " << i;
            }
        }
    }
    // Records both ways, each arriving at once: all are taken.
    void Exchange(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The two directions use different payload lengths, so a record opened by the wrong
            // side could not match by accident.
            const Bytes up = Payload(6, uint8_t(i)), down = Payload(7, uint8_t(i));
            EXPECT_EQ(Decode(m_pair.server, Wrap(m_pair.client, up)).out, up) << m_name << ": up " << i;
            EXPECT_EQ(Decode(m_pair.client, Wrap(m_pair.server, down)).out, down) << m_name << ": down " << i;
        }
    }

private:
    // One record in transit. For a notice the payload stays empty, so Deliver expects no output
    // from it.
    struct Named {
        WtlsSession* to = nullptr;
        Bytes record;
        Bytes payload;
        int deliveries = 0;
    };

    void Send(WtlsSession& from, bool notice, const std::string& name)
    {
        // Sending under a name already in use would overwrite the record but keep its delivery
        // count, and its first arrival would be judged a replay. Each script therefore sends a
        // name once.
        Named& named = m_records[name];
        named.to = &from == &m_pair.client ? &m_pair.server : &m_pair.client;
        if (!notice) {
            named.payload.assign(name.begin(), name.end());
            named.record = Wrap(from, named.payload);
            return;
        }
        // One step past the 2000 ms limit, so two notices from the same side in one script are
        // both sent.
        m_now += 2001;
        named.record.resize(256);
        int length = int(named.record.size());
        EXPECT_EQ(from.Tick(m_now, named.record.data(), length), WtlsSession::ResultAccepted);
        named.record.resize(size_t(length));
        EXPECT_GT(length, 0) << m_name << ": " << name << " is no notice";
    }
    void Deliver(const std::string& name)
    {
        const auto found = m_records.find(name);
        ASSERT_NE(found, m_records.end()) << m_name << ": " << name << " was never sent";
        Named& named = found->second;
        const Decoded decoded = Decode(*named.to, named.record, m_now);
        // The count goes up whether or not the checks pass, so a first delivery that fails does
        // not change what is expected of the next.
        if (named.deliveries++ == 0) {
            EXPECT_EQ(decoded.result, WtlsSession::ResultAccepted) << m_name << ": " << name;
            EXPECT_EQ(decoded.out, named.payload) << m_name << ": " << name;
        } else {
            EXPECT_EQ(decoded.result, WtlsSession::ResultRefused) << m_name << ": " << name << " again";
        }
    }

    SessionPair& m_pair;
    std::string m_name;
    std::map<std::string, Named> m_records;
    // Shared by both sessions and moved forward only by notices.
    uint64_t m_now = kStart;
};

} // namespace

TEST(WtlsSession, RecordNumbersRestartInAnyOrderOfArrival)
{
    // c1.. are the client's records, s1.. the server's; cn and sn notices. The client's count is near 32768
    // in every case; the server's is too where the notices cross, and small where the client's notice
    // restarts it.
    struct Case {
        const char* name;
        int serverCount;
        uint16_t refreshExponent;
        const char* script;
    };
    // In the first case c1 takes the client's count above the limit, which allows cn. The server
    // restarts when cn arrives, so s1 is its new record 0, and s1 in turn restarts the client. c2
    // was sent before that and still belongs to the old run; c3 is the first of the new one.
    const std::vector<Case> cases = {
        {"in order", 500, 0, "c:c1 c!cn c:c2 >c1 >cn >c2 s:s1 >s1 c:c3 >c3 s:s2 >s2"},
        {"records sent before the restart arrive after the new ones", 500, 0,
         "c:c1 c!cn c:c2 >cn s:s1 >s1 c:c3 c:c4 >c3 >c2 >c4 >c1"},
        {"the same with new keys every 8 records", 500, 3,
         "c:c1 c!cn c:c2 >cn s:s1 >s1 c:c3 c:c4 >c3 >c2 >c4 >c1"},
        {"the server's old records arrive after its new ones", 500, 0,
         "s:s1 s:s2 c:c1 c!cn >c1 >cn s:s3 s:s4 >s3 >s1 >s4 >s2 c:c2 >c2"},
        {"the notice arrives after records sent after it", 500, 0,
         "c:c1 c!cn c:c2 c:c3 >c3 >c1 >c2 >cn s:s1 >s1 c:c4 >c4"},
        {"everything arrives twice", 500, 0,
         "s:s1 c:c1 c!cn c:c2 >cn >c1 >cn s:s2 >s2 >s1 >s2 c:c3 >c3 >c2 >s1 >c3 >c1 >cn >c2"},
        {"a notice repeated before the new run reaches the client", 500, 0,
         "c:c1 c!cn >cn s:s1 c!cm >cm >c1 >s1 c:c2 >c2 s:s2 >s2"},
        {"a quiet server: one record before the notice", 1, 0, "c:c1 c!cn >c1 >cn s:s1 >s1 c:c2 >c2"},
        {"the notices cross", 32768, 0,
         "c:c1 c!cn s:s1 s!sn c:c2 s:s2 >sn >cn c:c3 s:s3 >c3 >s3 >c1 >s1 >c2 >s2"},
        {"the notices cross, one new run arriving before the other notice", 32768, 0,
         "c:c1 c!cn s:s1 s!sn >cn s:s2 >s2 c:c2 >sn c:c3 >c2 >c3 >c1 >s1 >s2"},
        {"the notices cross with new keys every 8 records", 32768, 3,
         "c:c1 c!cn s:s1 s!sn c:c2 s:s2 >sn >cn c:c3 s:s3 >s3 >c3 >s1 >c1 >s2 >c2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionPair pair(c.refreshExponent);
        pair.Establish();
        NamedRecords records(pair, c.name);
        // Together with record 0 from Establish this uses the numbers up to 32767. The count then
        // equals the limit without being above it, so a script has to send c1 before cn.
        records.CountUp(pair.client, WtlsSession::kSequenceResetAbove - 1, 10); // its next record is 32768
        // With 500 or 1 records all of them arrive; of 32768 the last 1000 do. Either way the
        // client's window ends at the server's latest number before the script starts.
        records.CountUp(pair.server, c.serverCount, std::min(c.serverCount, 1000));
        records.Run(c.script);
        EXPECT_LT(pair.client.SendCounter(), 10) << "the client's count restarted";
        EXPECT_LT(pair.server.SendCounter(), 10) << "the server's count restarted";
        // Shows that both directions still agree after the script. With exponent 3, 40 records
        // also cross several key changes in the new run.
        records.Exchange(40);
    }
}

TEST(WtlsSession, ACountThatRunsPast65535WithoutARestartGoesOnAtZero)
{
    // No notice gets through, so the client's count wraps by itself; the last numbers before the wrap and
    // the first after it arrive mixed, each once.
    SessionPair pair;
    pair.Establish(); // record 0
    // Tick is not called here, so no notice is produced. Of these records only 65501 to 65529 are
    // delivered, which puts the window just below the wrap.
    for (int i = 1; i < 65530; ++i) {
        const Bytes record = Wrap(pair.client, Payload(4));
        if (i > 65500) {
            ASSERT_EQ(Decode(pair.server, record).result, WtlsSession::ResultAccepted) << i;
        }
    }
    std::vector<Bytes> around;
    for (int i = 0; i < 9; ++i) // numbers 65530 to 65535, then 0 to 2
        around.push_back(Wrap(pair.client, Payload(4, uint8_t(i))));
    // Index 6 is number 0, so the wrapped number arrives before 65530 to 65535. Those must then
    // count as slightly late and not as far ahead.
    for (const int i : {6, 0, 7, 1, 2, 8, 3, 4, 5})
        EXPECT_EQ(Decode(pair.server, around[size_t(i)]).out, Payload(4, uint8_t(i))) << i;
    for (const int i : {7, 0})
        EXPECT_EQ(Decode(pair.server, around[size_t(i)]).result, WtlsSession::ResultRefused) << i << " again";
    // Numbers are compared around the wrap: 2 counts as higher than 65535, and the late old
    // numbers did not move the highest back.
    EXPECT_EQ(pair.server.HighestReceived(), 2);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(Decode(pair.server, Wrap(pair.client, Payload(5, uint8_t(i)))).out, Payload(5, uint8_t(i)));
}

TEST(WtlsSession, MalformedHandshakesFail)
{
    // One fault and the flight it is applied to, counted as in SessionPair::Handshake. The other
    // flights pass unchanged.
    struct Case {
        const char* name;
        int stage;
        std::function<void(Bytes&)> change;
    };
    // Offsets are into the record: 3 bytes of header come before each message.
    const std::vector<Case> cases = {
        {"hello of another type", 0, [](Bytes& r) { r[3] = 9; }},
        {"hello of version 2", 0, [](Bytes& r) { r[4] = 2; }},
        {"modulus of 15 bytes", 0, [](Bytes& r) { r[29] = 15; }},
        {"generator of 17 bytes", 0, [](Bytes& r) { r[47] = 17; }},
        {"truncated hello", 0, [](Bytes& r) { r.resize(60); }},
        {"modulus of zero", 0, [](Bytes& r) { std::fill(r.begin() + 31, r.begin() + 47, 0); }},
        {"bulk cipher not RC5", 1, [](Bytes& r) { r[23] = 4; }},
        {"public value of 17 bytes", 1, [](Bytes& r) { r[30] = 17; }},
        {"no hello done", 1, [](Bytes& r) { r.pop_back(); }},
        {"server flight as application data", 1, [](Bytes& r) { r[0] = 0x42; }},
        {"client verify byte flipped", 2, [](Bytes& r) { r[28] ^= 1; }},
        {"no cipher change from the client", 2, [](Bytes& r) { r[22] = 0; }},
        {"client public value changed", 2, [](Bytes& r) { r[10] ^= 1; }},
        {"server verify byte flipped", 3, [](Bytes& r) { r[8] ^= 1; }},
        {"short server finished", 3, [](Bytes& r) { r.resize(12); }},
        {"plain record marked enciphered", 1, [](Bytes& r) { r[0] |= 4; }},
    };
    testkit::CapturingLogSink log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionPair pair;
        const int result = pair.Handshake([&](int stage, Bytes& record) {
            if (stage == c.stage)
                c.change(record);
        });
        // Either failure will do, since some faults are found in the message itself and others
        // when the record is read.
        EXPECT_TRUE(result == WtlsSession::ResultProtocolError || result == WtlsSession::ResultRefused)
            << result;
        // The receiver of the changed record must be the one to stop. A larger size would mean the
        // fault was answered and noticed later, or not at all.
        EXPECT_EQ(int(pair.flights.size()), c.stage + 1) << "fails on that record";
        EXPECT_NE(pair.client.State(), WtlsSession::StateEstablished);
    }
}

TEST(WtlsSession, HelloResendsEveryTwoSecondsAndFailsAtTheFifthDueTime)
{
    WtlsSession client(WtlsSession::RoleClient);
    const Bytes hello = Hello(client);
    Bytes out(256);
    std::vector<uint64_t> resentAt;
    int result = WtlsSession::ResultAccepted;
    // StartClient is given no time, so the first Tick, at kStart, sets the start for the resends.
    // Steps of 500 ms land exactly on the due times, and the 20 seconds merely bound the loop if
    // no failure comes.
    for (uint64_t now = kStart; now <= kStart + 20'000 && result == WtlsSession::ResultAccepted; now += 500) {
        int length = int(out.size());
        result = client.Tick(now, out.data(), length);
        if (length > 0) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + length), hello);
            resentAt.push_back(now - kStart);
        }
    }
    EXPECT_EQ(resentAt, (std::vector<uint64_t>{2000, 4000, 6000, 8000}));
    // At 10'000 ms, the fifth due time, the client gives up instead of sending a fifth copy.
    EXPECT_EQ(result, WtlsSession::ResultProtocolError);

    WtlsSession server(WtlsSession::RoleServer);
    int length = int(out.size());
    EXPECT_EQ(server.Tick(kStart + 10'000, out.data(), length), WtlsSession::ResultAccepted);
    EXPECT_EQ(length, 0) << "the server never resends on its own";
}

TEST(WtlsSession, LostFlightsAreRepeatedAndRepeatsAreHarmless)
{
    SessionPair pair;
    const Bytes hello = Hello(pair.client);
    const Decoded flight = Decode(pair.server, hello);
    ASSERT_TRUE(flight.reply);
    // The flight is lost; the repeated hello is answered with the same flight.
    const Decoded flightAgain = Decode(pair.server, hello);
    EXPECT_TRUE(flightAgain.reply);
    // The repeat must match byte for byte. The client may act on either copy, and new values in
    // the second would leave the two sides with different keys.
    EXPECT_EQ(flightAgain.out, flight.out);

    const Decoded clientFlight = Decode(pair.client, flight.out);
    ASSERT_TRUE(clientFlight.reply);
    // The client has already answered this flight. A second answer here could differ from the one
    // the server works with.
    const Decoded duplicate = Decode(pair.client, flightAgain.out);
    EXPECT_EQ(duplicate.result, WtlsSession::ResultAccepted) << "a copy of the flight is passed by";
    EXPECT_FALSE(duplicate.reply);

    const Decoded finished = Decode(pair.server, clientFlight.out);
    ASSERT_TRUE(finished.reply);
    // The finished message is lost; the client's repeated flight gets it again.
    const Decoded finishedAgain = Decode(pair.server, clientFlight.out);
    EXPECT_TRUE(finishedAgain.reply);
    // As with the server flight, the same bytes are sent again and the server's state does not
    // advance twice.
    EXPECT_EQ(finishedAgain.out, finished.out);
    EXPECT_EQ(Decode(pair.client, finishedAgain.out).result, WtlsSession::ResultClientEstablished);
    EXPECT_EQ(Decode(pair.server, Wrap(pair.client, {1, 2})).result, WtlsSession::ResultServerEstablished)
        << "record 0 still passes after the repeated flight";
}

TEST(WtlsSession, PseudoRandomFunctionRepeatsOneBlockKeyedByTheFirstSixteenBytes)
{
    Bytes secret = Payload(20);
    const Bytes seed = Payload(40, 9);
    Bytes out(40);
    ASSERT_TRUE(
        WtlsSession::ExpandSecret(secret.data(), 20, "master secret", seed.data(), 40, out.data(), 40));
    // The output is one 16-byte block written over and over: 40 bytes are two full copies and the
    // first 8 bytes of a third.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), Bytes(out.begin() + 16, out.begin() + 32));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), Bytes(out.begin() + 32, out.end()));

    Bytes block(16);
    std::string input = "master secret";
    // The block's input is the label directly followed by the seed, with no separator or length:
    // 13 + 40 = 53 bytes.
    input.append(seed.begin(), seed.end());
    ASSERT_TRUE(WtlsSession::Prf(secret.data(), 16, reinterpret_cast<const uint8_t*>(input.data()),
                                 int(input.size()), block.data()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), block);

    // Byte 17 lies past the 16 that form the key, so changing it must leave the output as it was.
    secret[17] ^= 0xFF;
    Bytes other(40);
    WtlsSession::ExpandSecret(secret.data(), 20, "master secret", seed.data(), 40, other.data(), 40);
    EXPECT_EQ(other, out) << "bytes beyond 16 are no part of the key";
    Bytes padded(16, 0);
    // Ten secret bytes and six zeros, the same key the call with length 10 should build for
    // itself.
    std::copy(secret.begin(), secret.begin() + 10, padded.begin());
    WtlsSession::ExpandSecret(secret.data(), 10, "master secret", seed.data(), 40, other.data(), 40);
    WtlsSession::ExpandSecret(padded.data(), 16, "master secret", seed.data(), 40, out.data(), 40);
    EXPECT_EQ(other, out) << "a short secret is padded with zeros";

    const Bytes longSeed(243, 1);
    // The limit applies to label and seed together: 13 + 243 = 256 bytes is the most accepted, and
    // a seed length of 244 makes 257.
    EXPECT_TRUE(
        WtlsSession::ExpandSecret(secret.data(), 20, "master secret", longSeed.data(), 243, out.data(), 12));
    EXPECT_FALSE(
        WtlsSession::ExpandSecret(secret.data(), 20, "master secret", longSeed.data(), 244, out.data(), 12))
        << "more than 256 bytes of input";
}

} // namespace
