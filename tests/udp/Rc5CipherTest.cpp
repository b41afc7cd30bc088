// RC5-32: a published vector, and block for block the same as Crypto++'s RC5 for the session's keys.
#include "udp/Rc5Cipher.h"

#include <crypto++/rc5.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using Bytes = std::vector<uint8_t>;

TEST(Rc5Cipher, PublishedVectorForTwelveRounds)
{
    // Rivest's first RC5-32/12/16 example: a key of zeros enciphers a block of zeros to this.
    const uint8_t key[16] = {};
    Rc5Cipher cipher;
    ASSERT_TRUE(cipher.SetKey(key, 16, 12));
    uint8_t block[8] = {};
    cipher.Encrypt(block, block, 8);
    EXPECT_EQ(Bytes(block, block + 8), (Bytes{0x21, 0xA5, 0xDB, 0xEE, 0x15, 0x4B, 0x8F, 0x6D}));
    cipher.Decrypt(block, block, 8);
    EXPECT_EQ(Bytes(block, block + 8), Bytes(8, 0));

    EXPECT_FALSE(cipher.SetKey(key, 16, 0));
    EXPECT_FALSE(cipher.SetKey(key, 256, 16));
}

TEST(Rc5Cipher, MatchesCryptoppBlockForBlockWithTheSessionsKeys)
{
    std::mt19937 random(3);
    for (int trial = 0; trial < 20; ++trial) {
        Bytes key(20);
        for (uint8_t& byte : key)
            byte = uint8_t(random());
        Rc5Cipher ours;
        ASSERT_TRUE(ours.SetKey(key.data(), 20, 16));
        CryptoPP::RC5::Encryption encryption;
        CryptoPP::RC5::Decryption decryption;
        encryption.SetKeyWithRounds(key.data(), 20, 16);
        decryption.SetKeyWithRounds(key.data(), 20, 16);
        // Lengths that fill the four- and sixteen-block groups exactly and leave blocks over.
        for (size_t blocks : {1, 3, 4, 5, 8, 11, 16, 23, 32, 175}) {
            SCOPED_TRACE(blocks);
            Bytes plain(blocks * 8);
            for (uint8_t& byte : plain)
                byte = uint8_t(random());
            Bytes expected = plain;
            for (size_t at = 0; at < expected.size(); at += 8)
                encryption.ProcessBlock(expected.data() + at);
            Bytes enciphered(plain.size());
            ours.Encrypt(plain.data(), enciphered.data(), plain.size());
            EXPECT_EQ(enciphered, expected);

            Bytes back = enciphered; // in place
            ours.Decrypt(back.data(), back.data(), back.size());
            EXPECT_EQ(back, plain);
            Bytes theirs = enciphered;
            for (size_t at = 0; at < theirs.size(); at += 8)
                decryption.ProcessBlock(theirs.data() + at);
            EXPECT_EQ(theirs, plain);
        }
    }
}
