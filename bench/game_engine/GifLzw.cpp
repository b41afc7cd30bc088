// GIF LZW coding of a 1024 x 1024 picture of 8-bit indices, encode and decode, beside giflib coding the same
// picture in the same run. Throughput counts picture bytes (one per pixel).
#include "game_engine/render/GifLzw.h"
#include "game_engine/render/GifImageReader.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times LZW coding of one generated picture in both directions, with giflib doing the same work
// for comparison. The picture and the GIF file made from it are built once, on first use, and
// shared by the benchmarks. The encoders start from the same pixels, and both decoders read the
// file that GifLzwEncoder produced. After its loop each decoder's last result is compared with the
// picture, so a wrong decode is reported as an error instead of a time.
constexpr int kSide = 1024;

// Flat blocks, gradients and a sprinkle of noise, as textures have.
const std::vector<uint8_t>& Picture()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> out(size_t(kSide) * kSide);
        std::mt19937 noise(11);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // The gradient rises by one every 4 pixels across and every 8 down, and wraps past
                // 255: the last pixel has 255 + 127 = 382, stored as 126.
                uint8_t value = static_cast<uint8_t>((x / 4 + y / 8) & 0xFF);
                // Every third 64-pixel block along a row or column is flat instead. Block column 3
                // in block row 0 gets 200 + 3 = 203.
                if ((x / 64 + y / 64) % 3 == 0)
                    value = static_cast<uint8_t>(200 + (x / 64) % 8);
                // About one pixel in 16 is replaced by the low byte of a second draw. The
                // generator has a fixed seed, so the picture is the same in every run.
                if (noise() % 16 == 0)
                    value = static_cast<uint8_t>(noise());
                out[size_t(y) * kSide + x] = value;
            }
        return out;
    }();
    return pixels;
}

// A whole GIF file of the picture as our writer lays it out: header, grey palette, image descriptor, codes.
const std::vector<uint8_t>& PictureGif()
{
    static const std::vector<uint8_t> file = [] {
        // The sides are written low byte first: 1024 becomes 0, 4. The braces reject a constant
        // that does not fit a byte, so a side of 65536 or more would not compile.
        std::vector<uint8_t> out = {'G',        'I',          'F',        '8', '7', 'a', kSide & 0xFF,
                                    kSide >> 8, kSide & 0xFF, kSide >> 8, 247, 0,   0};
        // Three equal bytes make one grey entry: bytes 15, 16 and 17 are all 5.
        for (int i = 0; i < 768; ++i)
            out.push_back(static_cast<uint8_t>(i / 3));
        const uint8_t descriptor[] = {',',          0,          0, 0, 0, kSide & 0xFF, kSide >> 8,
                                      kSide & 0xFF, kSide >> 8, 0, 8};
        out.insert(out.end(), descriptor, descriptor + sizeof(descriptor));
        GifLzwEncoder().Encode(Picture().data(), Picture().size(), out);
        // The zero byte closes the chain of data blocks, and ';' ends the file.
        out.push_back(0);
        out.push_back(';');
        return out;
    }();
    return file;
}

void BM_GifLzwEncode(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = Picture();
    auto encoder = std::make_unique<GifLzwEncoder>();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Encode adds to the end of out, as PictureGif relies on, so the last iteration's codes
        // must go first. The vector keeps its capacity.
        out.clear();
        encoder->Encode(pixels.data(), pixels.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
    state.counters["coded_bytes"] = double(out.size());
}
BENCHMARK(BM_GifLzwEncode)->Unit(benchmark::kMillisecond);

// Output callback for giflib. UserData is the pointer given to EGifOpen, here the vector, and
// returning the full length tells giflib that everything was written.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

void BM_GiflibEncode(benchmark::State& state)
{
    // A copy, because EGifPutLine takes a pointer to non-const pixels and the shared picture is
    // const.
    std::vector<uint8_t> pixels = Picture();
    std::vector<uint8_t> out;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = GifColorType{uint8_t(i), uint8_t(i), uint8_t(i)};
    // The map is built once, used by every iteration and freed after the loop.
    ColorMapObject* map = GifMakeMapObject(256, colours);
    for (auto _ : state) {
        out.clear();
        int error = 0;
        GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
        EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
        EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
        // The whole picture goes in as one line of 1,048,576 pixels, since giflib counts pixels
        // over the image and not by row.
        if (EGifPutLine(gif, pixels.data(), int(pixels.size())) != GIF_OK)
            state.SkipWithError("giflib could not encode");
        // Closing writes the end of the file and frees the handle, so it belongs to the timed
        // work.
        EGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(out.data());
    }
    GifFreeMapObject(map);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
    // This size includes the header and the 768-byte palette, while the count in BM_GifLzwEncode
    // covers the codes alone.
    state.counters["coded_bytes"] = double(out.size());
}
BENCHMARK(BM_GiflibEncode)->Unit(benchmark::kMillisecond);

void BM_GifLzwDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PictureGif();
    std::vector<uint8_t> pixels(size_t(kSide) * kSide);
    for (auto _ : state) {
        int32_t width = 0, height = 0;
        if (!ReadGifImage(ImageBytes{file.data(), file.size(), "bench"}, pixels.data(), nullptr, width,
                          height))
            state.SkipWithError("could not decode");
        benchmark::DoNotOptimize(pixels.data());
    }
    if (pixels != Picture())
        state.SkipWithError("decoded picture differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_GifLzwDecode)->Unit(benchmark::kMillisecond);

// A read cursor over bytes it does not own. The position never passes the end of the data, so the
// subtraction in ReadFromMemory cannot wrap.
struct MemoryRead {
    const std::vector<uint8_t>* data;
    size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* source = static_cast<MemoryRead*>(gif->UserData);
    // A request beyond the end is cut short: with 100 bytes left, asking for 256 copies 100, and
    // the next call returns 0.
    const size_t take = std::min(size_t(length), source->data->size() - source->position);
    std::memcpy(buffer, source->data->data() + source->position, take);
    source->position += take;
    return int(take);
}

void BM_GiflibDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& file = PictureGif();
    std::vector<uint8_t> pixels(size_t(kSide) * kSide);
    for (auto _ : state) {
        // A new cursor starts each iteration at the first byte. It must live until DGifCloseFile,
        // because giflib reads through its address.
        MemoryRead source{&file};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        // The order matters: the handle is checked before it is used, and giflib needs the record
        // type and then the image descriptor before it can deliver pixels.
        if (gif == nullptr || DGifGetRecordType(gif, &record) != GIF_OK || record != IMAGE_DESC_RECORD_TYPE ||
            DGifGetImageDesc(gif) != GIF_OK || DGifGetLine(gif, pixels.data(), int(pixels.size())) != GIF_OK)
            state.SkipWithError("giflib could not decode");
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(pixels.data());
    }
    if (pixels != Picture())
        state.SkipWithError("giflib's picture differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}
BENCHMARK(BM_GiflibDecode)->Unit(benchmark::kMillisecond);

} // namespace
