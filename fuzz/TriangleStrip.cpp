// Fuzzes the triangle stripifier: the first byte picks the options of a general run, the rest is a list of
// 16-bit little-endian indices. Both the 16-bit entry and the general run must keep every triangle of the
// list whenever they make strips: read with alternating winding and without degenerate triangles, the
// strips hold the list's non-degenerate triangles, each with its winding when one-sided (as sets of three
// indices otherwise).
#include "game_engine/mesh/TriangleStripifier.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Triangle = std::array<uint32_t, 3>;

// Keeps the run time of one input bounded.
constexpr size_t kMaxIndices = 3 * 20000;

void Keep(Triangle t, bool unordered, std::vector<Triangle>& out)
{
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
        return;
    if (unordered)
        std::sort(t.begin(), t.end());
    else
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.push_back(t);
}

std::vector<Triangle> ListTriangles(const std::vector<uint32_t>& list, bool unordered)
{
    std::vector<Triangle> triangles;
    for (size_t k = 0; k + 2 < list.size(); k += 3)
        Keep({list[k], list[k + 1], list[k + 2]}, unordered, triangles);
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

template <class Index>
void AppendStrip(const Index* strip, uint32_t length, bool unordered, std::vector<Triangle>& out)
{
    for (uint32_t k = 0; k + 2 < length; ++k)
        Keep(k % 2 == 0 ? Triangle{strip[k], strip[k + 1], strip[k + 2]}
                        : Triangle{strip[k + 1], strip[k], strip[k + 2]},
             unordered, out);
}

void Check(std::vector<Triangle> read, const std::vector<uint32_t>& list, bool unordered)
{
    std::sort(read.begin(), read.end());
    if (read != ListTriangles(list, unordered))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    std::vector<uint16_t> narrow;
    for (size_t at = 1; at + 1 < size && narrow.size() < kMaxIndices; at += 2)
        narrow.push_back(static_cast<uint16_t>(data[at] | (data[at + 1] << 8)));
    const std::vector<uint32_t> list(narrow.begin(), narrow.end());
    const size_t whole = list.size() / 3 * 3;
    const std::vector<uint32_t> triangles(list.begin(), list.begin() + whole);

    std::vector<uint16_t> strip = {0xABCD};
    BuildTriangleStrip(narrow, strip);
    if (strip.empty() || strip[0] != 0xABCD)
        __builtin_trap(); // the output is appended to, never replaced
    if (strip.size() > 1) {
        std::vector<Triangle> read;
        AppendStrip(strip.data() + 1, static_cast<uint32_t>(strip.size() - 1), false, read);
        Check(read, triangles, false);
    } else if (!triangles.empty()) {
        // No strip: only a list in which some edge has three triangles may give none.
        StripifierOptions options;
        options.faceCount = static_cast<uint32_t>(triangles.size() / 3);
        options.indices32 = triangles.data();
        FaceAdjacency adjacency;
        if (adjacency.Init(options.faceCount, triangles.data(), nullptr) && adjacency.BuildLinks(false))
            __builtin_trap();
    }

    StripifierOptions options;
    options.faceCount = static_cast<uint32_t>(triangles.size() / 3);
    options.indices32 = triangles.data();
    options.wordOutput = flags & 1;
    options.oneSided = flags & 2;
    options.leastConnectedFirst = flags & 4;
    options.joinStrips = flags & 8;
    TriangleStripifier stripifier;
    stripifier.Init(options);
    StripifierResult result;
    if (!stripifier.Compute(result))
        return 0;
    std::vector<Triangle> read;
    size_t at = 0;
    for (uint32_t s = 0; s < result.stripCount; ++s) {
        const uint32_t length = result.stripLengths[s];
        if (options.wordOutput)
            AppendStrip(static_cast<const uint16_t*>(result.stripIndices) + at, length, !options.oneSided,
                        read);
        else
            AppendStrip(static_cast<const uint32_t*>(result.stripIndices) + at, length, !options.oneSided,
                        read);
        at += length;
    }
    Check(read, triangles, !options.oneSided);
    return 0;
}
