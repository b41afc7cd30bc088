// Golden-table checks for message classes: constructor values -> bytes and bit length -> unpacked values ->
// dump lines. One table per message family; each row builds a message, and the check packs it, compares the
// bytes, unpacks them into a receiving object, checks its values and looks for whole lines in its dump.
//
//   testkit::ExpectGoldenTable<PingMessage>({
//       {"ping", [] { return std::make_unique<PingMessage>(3, 123456); }, "1A 03 00 00 00 40 E2 01 00", 72,
//        [](const PingMessage& m) { EXPECT_EQ(m.GetSendTime(), 123456u); },
//        {testkit::Field("binary: 1A 03 00 00 00 40 E2 01 00 ")}},
//   });
//
// Bytes that only a peer would send (over-long names, counts past a cap) are built with a MessageBitStream
// in the test and unpacked with UnpackFrom.
#pragma once

#include "messages/GameMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

// "B7 9A" or "b79a" -> bytes; blanks are ignored.
std::vector<uint8_t> Hex(std::string_view text);
// Bytes -> "B7 9A".
std::string ToHex(const uint8_t* bytes, size_t count);
inline std::string ToHex(const std::vector<uint8_t>& bytes)
{
    return ToHex(bytes.data(), bytes.size());
}
// A message's packed bytes as hex.
std::string HexOf(const GameMessage& message);
// The message's dump split at line ends (a last line without line end is kept).
std::vector<std::string> DumpLines(GameMessage& message);
// Eight blanks and the text: a field line of a class dump as the message families quote it.
std::string Field(std::string_view text);

template <class M> struct GoldenRow {
    GoldenRow(std::string name_, std::function<std::unique_ptr<M>()> make_, std::string bytes_, size_t bits_,
              std::function<void(const M&)> check_ = {}, std::vector<std::string> dump_ = {},
              std::optional<size_t> readBits_ = {})
        : name(std::move(name_)), make(std::move(make_)), bytes(std::move(bytes_)), bits(bits_),
          check(std::move(check_)), dump(std::move(dump_)), readBits(readBits_)
    {
    }

    std::string name;
    // Builds the message to send, with its constructor values (and setters).
    std::function<std::unique_ptr<M>()> make;
    // The expected packed bytes in hex; empty to check only the bit length.
    std::string bytes;
    // The expected bit length, type byte included.
    size_t bits = 0;
    // Checks the unpacked copy; may be empty.
    std::function<void(const M&)> check;
    // Whole lines, their leading blanks included, that the unpacked copy's dump must contain.
    std::vector<std::string> dump;
    // Bits that Unpack consumes when they differ from `bits`.
    std::optional<size_t> readBits;
};

template <class M> std::unique_ptr<M> MakeReceiver()
{
    return std::make_unique<M>();
}

// Runs one row; `receiver` builds the object that unpacks (by default M's default constructor).
template <class M>
void ExpectGolden(const GoldenRow<M>& row,
                  const std::function<std::unique_ptr<M>()>& receiver = MakeReceiver<M>)
{
    SCOPED_TRACE("golden row: " + row.name);
    std::unique_ptr<M> sent = row.make();
    sent->Pack();
    EXPECT_EQ(sent->GetBitLength(), row.bits);
    if (!row.bytes.empty()) {
        EXPECT_EQ(HexOf(*sent), ToHex(Hex(row.bytes)));
    }

    std::unique_ptr<M> received = receiver();
    received->UnpackFrom(sent->GetBytes(), sent->GetByteLength());
    ASSERT_TRUE(received->IsValid());
    EXPECT_EQ(received->GetStream().GetReadPosition(), row.readBits.value_or(row.bits))
        << "Unpack consumes what Pack wrote";
    if (row.check)
        row.check(*received);
    if (!row.dump.empty()) {
        const std::vector<std::string> lines = DumpLines(*received);
        for (const std::string& line : row.dump)
            EXPECT_THAT(lines, ::testing::Contains(line));
    }
}

template <class M>
void ExpectGoldenTable(const std::vector<GoldenRow<M>>& rows,
                       const std::function<std::unique_ptr<M>()>& receiver = MakeReceiver<M>)
{
    for (const GoldenRow<M>& row : rows)
        ExpectGolden(row, receiver);
}

// Packs the message, cuts `cut` bytes off its end and expects Unpack to throw BitStream::EBufferUnderflow.
template <class M>
void ExpectUnderflowWhenCut(M& sent, size_t cut = 1,
                            const std::function<std::unique_ptr<M>()>& receiver = MakeReceiver<M>)
{
    sent.Pack();
    ASSERT_GT(sent.GetByteLength(), cut);
    std::unique_ptr<M> received = receiver();
    EXPECT_THROW(received->UnpackFrom(sent.GetBytes(), sent.GetByteLength() - cut),
                 BitStream::EBufferUnderflow);
}

} // namespace testkit
