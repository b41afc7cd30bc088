// The stripifier: strip order, candidate strips, one-sided fix-ups, joining, and the 16-bit entry.
#include "game_engine/mesh/TriangleStripifier.h"

#include "game_engine/mesh/RadixIndexSorter.h"

#include <algorithm>
#include <numeric>

namespace {

// Covers an indexed triangle mesh with strips, grown greedily over the links between neighbouring
// faces. Compute settles the start order and calls BuildBestStrip for each triangle still
// untagged; that method makes three attempts through WalkStrip and appends the longest to the
// index and length buffers. The buffers are then flattened into vectors, which JoinStrips can read
// back and merge into one strip. The tags are the state these steps share: a tagged triangle
// already belongs to a strip and stops a walk.
constexpr uint32_t kBufferCapacity = 4096;

} // namespace

bool TriangleStripifier::Init(const StripifierOptions& options)
{
    // Built in a local and moved to the member only when both steps succeed, because Compute takes
    // a null member as the sign of a failed Init.
    auto adjacency = std::make_unique<FaceAdjacency>();
    if (!adjacency->Init(options.faceCount, options.indices32, options.indices16) ||
        !adjacency->BuildLinks(options.oneSided))
        return false;
    m_adjacency = std::move(adjacency);
    m_wordOutput = options.wordOutput;
    m_oneSided = options.oneSided;
    m_leastConnectedFirst = options.leastConnectedFirst;
    m_joinStrips = options.joinStrips;
    return true;
}

template <class T> void TriangleStripifier::FlattenInto(WriteBuffer& buffer, std::vector<T>& values)
{
    values.assign(buffer.GetSize() / sizeof(T), 0);
    if (!values.empty())
        buffer.Flatten(reinterpret_cast<uint8_t*>(values.data()));
}

void TriangleStripifier::AppendIndex(WriteBuffer& buffer, uint32_t index) const
{
    // Word output needs indices that fit in 16 bits, as the cast keeps just the low half.
    if (m_wordOutput)
        buffer.Store(static_cast<uint16_t>(index));
    else
        buffer.Store(index);
}

bool TriangleStripifier::Compute(StripifierResult& result)
{
    if (!m_adjacency)
        return false;
    const uint32_t faceCount = m_adjacency->GetFaceCount();
    m_lengthBuffer = std::make_unique<WriteBuffer>(kBufferCapacity);
    m_indexBuffer = std::make_unique<WriteBuffer>(kBufferCapacity);
    m_tags.assign(faceCount, 0);
    for (Candidate* candidate : {&m_candidate, &m_best}) {
        // A strip over n triangles takes n + 2 indices, and BuildBestStrip may put one more in
        // front.
        candidate->strip = std::make_unique_for_overwrite<uint32_t[]>(size_t(faceCount) + 5);
        candidate->triangles = std::make_unique_for_overwrite<uint32_t[]>(size_t(faceCount) + 2);
    }

    const auto order = std::make_unique_for_overwrite<uint32_t[]>(faceCount);
    if (m_leastConnectedFirst) {
        const auto connections = std::make_unique_for_overwrite<uint32_t[]>(faceCount);
        for (uint32_t t = 0; t < faceCount; ++t) {
            const AdjacentFace& face = m_adjacency->Face(t);
            connections[t] = uint32_t(face.links[0] != AdjacentFace::kNoLink) +
                             uint32_t(face.links[1] != AdjacentFace::kNoLink) +
                             uint32_t(face.links[2] != AdjacentFace::kNoLink);
        }
        RadixIndexSorter sorter;
        // The ranks serve as triangle numbers and are copied out, since the sorter that hands them
        // over goes away at the end of this block.
        const uint32_t* ranks = sorter.Sort(connections.get(), faceCount, true).GetRanks();
        std::copy(ranks, ranks + faceCount, order.get());
    } else {
        std::iota(order.get(), order.get() + faceCount, 0u);
    }

    m_stripCount = 0;
    uint32_t done = 0;
    uint32_t position = 0;
    while (done < faceCount) {
        // The tags of a finished strip stay set, so position can move forward without going back,
        // and the search over all strips is a single pass.
        while (position < faceCount && m_tags[order[position]])
            ++position;
        if (position == faceCount)
            break;
        done += BuildBestStrip(order[position]);
        ++m_stripCount;
    }
    m_tags.clear();
    m_tags.shrink_to_fit();

    // JoinStrips reads the vectors and not the buffers, so flattening has to come first.
    FlattenInto(*m_lengthBuffer, m_lengths);
    if (m_wordOutput)
        FlattenInto(*m_indexBuffer, m_indices16);
    else
        FlattenInto(*m_indexBuffer, m_indices32);
    result.stripCount = m_stripCount;
    result.stripLengths = m_lengths.data();
    result.stripIndices = m_wordOutput ? static_cast<const void*>(m_indices16.data()) : m_indices32.data();
    if (m_joinStrips)
        return JoinStrips(result);
    return true;
}

uint32_t TriangleStripifier::WalkStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip,
                                       uint32_t* triangles, uint8_t* tags) const
{
    strip[0] = oldest;
    strip[1] = middle;
    uint32_t length = 2;
    for (;;) {
        const AdjacentFace& face = m_adjacency->Face(triangle);
        // Oldest, middle and newest slide along the strip, and the walk leaves across (middle,
        // newest). With triangles (0,1,2) and (2,1,3), starting at oldest 0 and middle 1, it
        // writes 0 1 2, crosses edge (1,2) and adds 3: four indices for two triangles.
        const uint32_t newest = face.OppositeVertex(oldest, middle);
        if (newest == AdjacentFace::kNoLink)
            break; // not reached through consistent links; guards the output all the same
        strip[length++] = newest;
        // The first triangle is stored when length has just become 3, so it lands in slot 0.
        triangles[length - 3] = triangle;
        tags[triangle] = 1;
        const uint8_t edge = face.FindEdge(middle, newest);
        const uint32_t link = edge == AdjacentFace::kNoEdge ? AdjacentFace::kNoLink : face.links[edge];
        if (link == AdjacentFace::kNoLink)
            break;
        const uint32_t next = link & AdjacentFace::kTriangleMask;
        if (tags[next])
            break;
        oldest = middle;
        middle = newest;
        triangle = next;
    }
    return length;
}

uint32_t TriangleStripifier::BuildBestStrip(uint32_t triangle)
{
    const AdjacentFace& face = m_adjacency->Face(triangle);
    const uint32_t edges[3][2] = {{face.vertices[0], face.vertices[1]},
                                  {face.vertices[0], face.vertices[2]},
                                  {face.vertices[1], face.vertices[2]}};
    uint8_t* tags = m_tags.data();
    m_best.length = 0;
    for (int c = 0; c < 3; ++c) {
        Candidate& candidate = m_candidate;
        uint32_t* strip = candidate.strip.get();
        uint32_t* triangles = candidate.triangles.get();
        // Forward from the edge, turned round, then on from the start triangle's other side.
        const uint32_t length = WalkStrip(triangle, edges[c][0], edges[c][1], strip, triangles, tags);
        // Candidate 1 starts on the edge from vertex 0 to vertex 2, against the face's own order,
        // while the other two run with it. The extra 1 flips the parity that the one-sided test
        // below reads, so firstLength is not a plain length there.
        candidate.firstLength = length + (c == 1 ? 1 : 0);
        std::reverse(strip, strip + length);
        std::reverse(triangles, triangles + (length - 2));
        // After the reversal the start triangle holds the last three indices. The second walk
        // begins on that triangle again and overwrites them with the same corners before it goes
        // on.
        const uint32_t extra = WalkStrip(triangle, strip[length - 3], strip[length - 2], strip + length - 3,
                                         triangles + length - 3, tags);
        // The three indices of the start triangle were counted by both walks: 5 from the first and
        // 4 from the second make 6 indices, or 4 triangles.
        candidate.length = length + extra - 3;
        // The candidate's tags are taken back instead of working on a copy of all of them: every triangle
        // it walked was untagged before.
        for (uint32_t k = 0; k + 2 < candidate.length; ++k)
            tags[triangles[k]] = 0;
        // Swapping exchanges the arrays themselves, and the next attempt overwrites the loser's.
        // Later candidates must be strictly longer to win.
        if (candidate.length > m_best.length)
            std::swap(m_candidate, m_best);
    }

    const uint32_t covered = m_best.length - 2;
    for (uint32_t k = 0; k < covered; ++k)
        tags[m_best.triangles[k]] = 1;

    uint32_t* strip = m_best.strip.get();
    uint32_t length = m_best.length;
    // An odd firstLength means that the start triangle would be read with the wrong winding, and
    // with it the rest of the strip.
    if (m_oneSided && (m_best.firstLength & 1)) {
        if (length <= 4) {
            // For one or two triangles, exchanging the middle indices is enough: a b c d becomes a
            // c b d, the same two triangles with their winding turned over.
            std::swap(strip[1], strip[2]);
        } else {
            // Reversing an odd number of indices turns every winding over. With an even number the
            // reversal and the shifted positions cancel out, so the first index is repeated to
            // move the strip by one place: a b c d e f becomes f f e d c b a.
            std::reverse(strip, strip + length);
            if ((length - m_best.firstLength) & 1) {
                std::copy_backward(strip, strip + length, strip + length + 1);
                ++length;
            }
        }
    }
    for (uint32_t k = 0; k < length; ++k)
        AppendIndex(*m_indexBuffer, strip[k]);
    // This length includes a repeated index, as JoinStrips adds up the lengths to find where each
    // strip starts.
    m_lengthBuffer->Store(length);
    return covered;
}

uint32_t TriangleStripifier::IndexAt(uint32_t position) const
{
    return m_wordOutput ? m_indices16[position] : m_indices32[position];
}

bool TriangleStripifier::JoinStrips(StripifierResult& result)
{
    m_joinedBuffer = std::make_unique<WriteBuffer>(kBufferCapacity);
    m_joinedLength = 0;
    uint32_t start = 0;
    for (uint32_t k = 0; k < m_stripCount; ++k) {
        const uint32_t stripEnd = start + m_lengths[k];
        uint32_t first = start;
        if (k > 0) {
            const uint32_t last = IndexAt(start - 1);
            const uint32_t firstIndex = IndexAt(start);
            // Repeating the last index and the next first one makes triangles without area that
            // bridge the gap. Joining 0 1 2 and 5 6 7 one-sided gives 0 1 2 2 5, then one more 5
            // to reach an even position, then 5 6 7.
            AppendIndex(*m_joinedBuffer, last);
            AppendIndex(*m_joinedBuffer, firstIndex);
            m_joinedLength += 2;
            if (m_oneSided && (m_joinedLength & 1)) {
                // A strip that already opens with a repeated index can lose one copy instead of
                // gaining another; either way the rest moves by one place.
                if (firstIndex == IndexAt(start + 1)) {
                    --m_lengths[k];
                    ++first;
                } else {
                    AppendIndex(*m_joinedBuffer, firstIndex);
                    ++m_joinedLength;
                }
            }
        }
        for (uint32_t p = first; p < stripEnd; ++p)
            AppendIndex(*m_joinedBuffer, IndexAt(p));
        m_joinedLength += stripEnd - first;
        start = stripEnd;
    }
    if (m_wordOutput)
        FlattenInto(*m_joinedBuffer, m_joined16);
    else
        FlattenInto(*m_joinedBuffer, m_joined32);
    result.stripCount = 1;
    result.stripLengths = &m_joinedLength;
    result.stripIndices = m_wordOutput ? static_cast<const void*>(m_joined16.data()) : m_joined32.data();
    return true;
}

void BuildTriangleStrip(std::span<const uint16_t> indices, std::vector<uint16_t>& strip)
{
    // The adjacency widens the 16-bit indices as it reads them.
    StripifierOptions options;
    // Clamping before the cast keeps a huge list from wrapping round to a small face count.
    options.faceCount =
        static_cast<uint32_t>(std::min<size_t>(indices.size() / 3, FaceAdjacency::kMaxFaces + 1));
    options.indices16 = indices.data();
    options.wordOutput = true;
    options.oneSided = true;
    options.leastConnectedFirst = true;
    options.joinStrips = true;
    TriangleStripifier stripifier;
    // The result can be ignored here because Compute returns false when Init left no adjacency.
    stripifier.Init(options);
    StripifierResult result;
    if (!stripifier.Compute(result))
        return;
    const auto* joined = static_cast<const uint16_t*>(result.stripIndices);
    // The indices belong to the local stripifier, so they are copied out before it is destroyed.
    strip.insert(strip.end(), joined, joined + result.stripLengths[0]);
}
