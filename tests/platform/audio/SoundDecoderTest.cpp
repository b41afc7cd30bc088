// Decoding of WAV and MP3 images made by independent tools, and refusal of other or damaged data.
#include "platform/audio/SoundDecoder.h"
#include "testkit/SourceTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name)
{
    std::ifstream in(testkit::FixturesDir() + "/audio/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A header word in little-endian order.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit mono PCM WAV whose header claims dataBytes, followed by actualBytes of data.
std::string WavHeader(uint32_t dataBytes, uint32_t actualBytes, uint16_t channels = 1)
{
    std::string out = "RIFF";
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, channels, 2);
    Put(out, 22050, 4);
    Put(out, 22050 * 2 * channels, 4);
    Put(out, 2 * channels, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    out.append(actualBytes, '\x20');
    return out;
}

TEST(SoundDecoder, DecodesTheFixtures)
{
    const struct {
        const char* file;
        int32_t rate;
        int32_t channels;
        std::size_t minFrames;
        std::size_t maxFrames;
    } cases[] = {
        {"sine440_mono16.wav", 22050, 1, 5512, 5512},
        {"sine_stereo8.wav", 11025, 2, 1103, 1103},
        {"sine660_mono.mp3", 22050, 1, 5512, 5512 + 2 * 1152}, // the encoder pads a frame or two
    };
    for (const auto& c : cases) {
        const std::string image = Fixture(c.file);
        ASSERT_FALSE(image.empty()) << c.file;
        platform::DecodedSound sound;
        std::string error;
        ASSERT_TRUE(platform::DecodeSound(image.data(), image.size(), sound, error))
            << c.file << ": " << error;
        EXPECT_EQ(sound.rate, c.rate) << c.file;
        EXPECT_EQ(sound.channels, c.channels) << c.file;
        EXPECT_GE(sound.Frames(), c.minFrames) << c.file;
        EXPECT_LE(sound.Frames(), c.maxFrames) << c.file;
        int16_t peak = 0;
        for (int16_t s : sound.samples)
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        EXPECT_GT(peak, 8000) << c.file; // the tones are at half volume
    }
}

TEST(SoundDecoder, RefusesOtherFormatsAndDamagedImages)
{
    const std::string wav = Fixture("sine440_mono16.wav");
    // A Sun audio file: a format the library reads, but not a WAV or MP3.
    std::string au = ".snd";
    for (uint32_t word : {24u, 200u, 3u, 8000u, 1u})
        for (int i = 3; i >= 0; --i)
            au.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    au.append(200, '\x10');

    const struct {
        const char* what;
        std::string image;
    } cases[] = {
        {"empty", ""},
        {"text", "this is not a sound file at all, not even close"},
        {"header only", wav.substr(0, 44)},
        {"cut header", wav.substr(0, 30)},
        {"other format", au},
        {"six channels", WavHeader(1200, 1200, 6)},
    };
    for (const auto& c : cases) {
        platform::DecodedSound sound;
        std::string error;
        EXPECT_FALSE(platform::DecodeSound(c.image.data(), c.image.size(), sound, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(sound.samples.empty()) << c.what;
    }
}

TEST(SoundDecoder, TakesOnlyTheDataThatIsThere)
{
    // The header claims a gigabyte; 100 frames follow.
    const std::string image = WavHeader(1u << 30, 200);
    platform::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(platform::DecodeSound(image.data(), image.size(), sound, error)) << error;
    EXPECT_EQ(sound.Frames(), 100u);
}

} // namespace
