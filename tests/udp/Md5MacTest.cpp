// MD5-MAC against the published vectors, fed whole and in pieces.
#include "udp/Md5Mac.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Two characters make one byte, read in base 16: "0aff" gives {0x0a, 0xff}. An odd last digit is
// dropped, and std::stoi throws where it finds no digit; the pattern in LoadVectors lets only
// whole pairs of hex digits through.
std::vector<uint8_t> FromHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Key and tag hold 16 bytes each, as LoadVectors takes exactly 32 digits for both; the tests index
// and copy them on that basis.
struct Vector {
    std::vector<uint8_t> key;
    std::string message;
    std::vector<uint8_t> tag;
};

std::vector<Vector> LoadVectors()
{
    std::ifstream file(testkit::FixturesDir() + "/udp/md5mac.txt");
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote. The message group is greedy and the whole line must match, so a message
    // may itself contain quotes.
    const std::regex line(R"re(^([0-9a-f]{32}) "(.*)" ([0-9a-f]{32})$)re");
    std::vector<Vector> vectors;
    std::string text;
    while (std::getline(file, text)) {
        std::smatch match;
        // Lines of another form are passed over silently, and a file that can't be opened gives an
        // empty list. That is why each test asserts on the list before using it.
        if (std::regex_match(text, match, line))
            vectors.push_back({FromHex(match[1]), match[2], FromHex(match[3])});
    }
    return vectors;
}

TEST(Md5Mac, PublishedVectorsWholeAndInPieces)
{
    const std::vector<Vector> vectors = LoadVectors();
    ASSERT_EQ(vectors.size(), 7u);
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.message);
        const auto* data = reinterpret_cast<const uint8_t*>(v.message.data());
        Md5Mac mac(v.key.data());
        uint8_t tag[Md5Mac::kTagBytes];
        mac.Update(data, v.message.size());
        mac.Final(tag);
        EXPECT_EQ(std::vector<uint8_t>(tag, tag + 16), v.tag);

        // The same object again (Final starts anew), fed in uneven pieces across block boundaries.
        for (size_t at = 0; at < v.message.size(); at += 7)
            mac.Update(data + at, std::min<size_t>(7, v.message.size() - at));
        // A message of 80 bytes goes in as eleven pieces of 7 and one of 3; the tenth covers bytes
        // 63 to 69, across the 64-byte block edge. For an empty message the loop feeds nothing and
        // Verify works on no data.
        EXPECT_TRUE(mac.Verify(v.tag.data()));
    }
}

TEST(Md5Mac, VerifyRefusesAnyChangedByte)
{
    const std::vector<Vector> vectors = LoadVectors();
    ASSERT_FALSE(vectors.empty());
    const Vector& v = vectors.back();
    Md5Mac mac(v.key.data());
    for (size_t i = 0; i < v.tag.size(); ++i) {
        std::vector<uint8_t> tag = v.tag;
        // One flipped bit per pass, at each position in turn, so a comparison that skipped a byte
        // would fail at that index.
        tag[i] ^= 0x01;
        mac.Update(reinterpret_cast<const uint8_t*>(v.message.data()), v.message.size());
        EXPECT_FALSE(mac.Verify(tag.data())) << i;
    }
    std::vector<uint8_t> key = v.key;
    key[15] ^= 0x80;
    Md5Mac other(key.data());
    other.Update(reinterpret_cast<const uint8_t*>(v.message.data()), v.message.size());
    EXPECT_FALSE(other.Verify(v.tag.data()));
}

TEST(Md5Mac, TagsOfManyMessagesAtOnceAreTheirTagsOneByOne)
{
    // Counts that leave lanes over and use the plain way for one or two; lengths around the padding's
    // one-or-two-block boundary (55, 56, 64) and across several blocks, all different within a pass.
    const std::vector<Vector> vectors = LoadVectors();
    ASSERT_FALSE(vectors.empty());
    Md5Mac mac(vectors.back().key.data());
    const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 200, 1400, 3, 700, 56, 9, 1000, 64};
    std::vector<std::vector<uint8_t>> messages;
    for (size_t i = 0; i < std::size(lengths); ++i) {
        messages.emplace_back(lengths[i]);
        // The content depends on the message's index too, so the two messages of 56 bytes differ
        // (they start with 62 and 147) and tags written to each other's places would show.
        for (size_t b = 0; b < lengths[i]; ++b)
            messages.back()[b] = uint8_t(i * 31 + b * 7);
    }
    for (int count : {1, 2, 3, 8, 9, 17}) {
        SCOPED_TRACE(count);
        std::vector<const uint8_t*> data;
        std::vector<size_t> sizes;
        // Allocated in full before the pointers are taken: into points at the inner buffers, which
        // must not be resized until TagMany has written them.
        std::vector<std::vector<uint8_t>> tags(static_cast<size_t>(count),
                                               std::vector<uint8_t>(Md5Mac::kTagBytes));
        std::vector<uint8_t*> into;
        for (int i = 0; i < count; ++i) {
            data.push_back(messages[size_t(i)].data());
            sizes.push_back(messages[size_t(i)].size());
            into.push_back(tags[size_t(i)].data());
        }
        const uint8_t running[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        mac.Update(running, 5); // a message half fed stays as it is
        mac.TagMany(data.data(), sizes.data(), into.data(), count);
        mac.Update(running + 5, 5);
        uint8_t resumed[Md5Mac::kTagBytes], whole[Md5Mac::kTagBytes];
        mac.Final(resumed);
        mac.Update(running, 10);
        mac.Final(whole);
        EXPECT_EQ(std::memcmp(resumed, whole, Md5Mac::kTagBytes), 0);
        // The same object and key tag each message alone, as the reference for the tags made
        // together.
        for (int i = 0; i < count; ++i) {
            uint8_t expected[Md5Mac::kTagBytes];
            mac.Update(data[size_t(i)], sizes[size_t(i)]);
            mac.Final(expected);
            EXPECT_EQ(tags[size_t(i)], std::vector<uint8_t>(expected, expected + Md5Mac::kTagBytes)) << i;
        }
    }
}

} // namespace
