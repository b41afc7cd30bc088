// The weather overlay's quads rebuilt for one draw over a 1024 x 768 map: 8 cloud tiles of 512 pixels (most
// of them across an edge) and 400 storm quads (200 discs and 200 turned arrows, a quarter of them across an
// edge), beside a plain Sutherland-Hodgman clipper doing the same work: each quad turned about its pivot,
// placed, clipped against the four sides with its texture coordinates carried along.
#include "vlclient/map/WeatherOverlay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kLeft = 0.0f, kTop = 0.0f, kRight = 1024.0f, kBottom = 768.0f;

std::vector<std::unique_ptr<WeatherQuad>> OverlayQuads()
{
    std::vector<std::unique_ptr<WeatherQuad>> quads;
    // Two rows of four tiles starting left of and above the map, as a cloud anchor inside it leaves them.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            auto tile = std::make_unique<WeatherQuad>();
            tile->x = -300.0f + 512.0f * float(column);
            tile->y = -200.0f + 512.0f * float(row);
            tile->width = tile->height = 512.0f;
            quads.push_back(std::move(tile));
        }
    for (int i = 0; i < 200; ++i) {
        // Every fourth storm sits on an edge of the map.
        const bool onEdge = i % 4 == 0;
        const float px = onEdge ? float(i % 3 == 0 ? 5 : 1019) : 40.0f + float((i * 37) % 940);
        const float py = onEdge ? 20.0f + float((i * 13) % 700) : 30.0f + float((i * 53) % 700);
        const float size = 24.0f + float(i % 48);
        auto disc = std::make_unique<WeatherQuad>();
        disc->x = px - size / 2.0f;
        disc->y = py - size / 2.0f;
        disc->width = disc->height = size;
        quads.push_back(std::move(disc));
        auto arrow = std::make_unique<WeatherQuad>();
        arrow->x = px;
        arrow->y = py;
        arrow->width = arrow->height = size / 2.0f;
        arrow->angle = 0.1f + 0.03f * float(i);
        quads.push_back(std::move(arrow));
    }
    return quads;
}

void BM_WeatherQuadRebuild(benchmark::State& state)
{
    std::vector<std::unique_ptr<WeatherQuad>> quads = OverlayQuads();
    for (auto _ : state) {
        for (const auto& quad : quads) {
            quad->dirty = true;
            quad->Rebuild(kLeft, kTop, kRight, kBottom);
        }
        benchmark::DoNotOptimize(quads.front()->vertices[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(quads.size()));
}
BENCHMARK(BM_WeatherQuadRebuild);

// ---- The reference ----

struct ClipVertex {
    float x, y, u, v;
};

// One side of the rectangle: the vertices on its inner side kept, each crossing edge cut where it meets it.
template <class Inside, class Cut>
int ClipSide(const ClipVertex* in, int count, ClipVertex* out, Inside inside, Cut cut)
{
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % count];
        const bool aIn = inside(a), bIn = inside(b);
        if (aIn)
            out[written++] = a;
        if (aIn != bIn)
            out[written++] = cut(a, b);
    }
    return written;
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
}

// The quad turned, placed and clipped; the number of vertices left (0 to 8).
int ClipQuad(const WeatherQuad& quad, ClipVertex* polygon)
{
    ClipVertex first[8] = {{0.0f, 0.0f, quad.texLeft, quad.texTop},
                           {quad.width, 0.0f, quad.texRight, quad.texTop},
                           {quad.width, quad.height, quad.texRight, quad.texBottom},
                           {0.0f, quad.height, quad.texLeft, quad.texBottom}};
    const float c = std::cos(quad.angle), s = std::sin(quad.angle);
    for (int i = 0; i < 4; ++i) {
        ClipVertex& p = first[i];
        const float dx = p.x - quad.pivotX, dy = p.y - quad.pivotY;
        if (quad.angle != 0.0f) {
            p.x = quad.pivotX + dx * c - dy * s;
            p.y = quad.pivotY + dx * s + dy * c;
        }
        p.x += quad.x;
        p.y += quad.y;
    }
    ClipVertex second[8];
    int count = ClipSide(first, 4, second, [](const ClipVertex& p) { return p.x >= kLeft; },
                         [](const ClipVertex& a, const ClipVertex& b) {
                             return Lerp(a, b, (kLeft - a.x) / (b.x - a.x));
                         });
    count = ClipSide(second, count, first, [](const ClipVertex& p) { return p.x <= kRight; },
                     [](const ClipVertex& a, const ClipVertex& b) {
                         return Lerp(a, b, (kRight - a.x) / (b.x - a.x));
                     });
    count = ClipSide(first, count, second, [](const ClipVertex& p) { return p.y >= kTop; },
                     [](const ClipVertex& a, const ClipVertex& b) {
                         return Lerp(a, b, (kTop - a.y) / (b.y - a.y));
                     });
    return ClipSide(second, count, polygon, [](const ClipVertex& p) { return p.y <= kBottom; },
                    [](const ClipVertex& a, const ClipVertex& b) {
                        return Lerp(a, b, (kBottom - a.y) / (b.y - a.y));
                    });
}

void BM_SutherlandHodgmanQuads(benchmark::State& state)
{
    std::vector<std::unique_ptr<WeatherQuad>> quads = OverlayQuads();
    std::vector<ClipVertex> polygons(quads.size() * 8);
    std::vector<int> counts(quads.size());
    for (auto _ : state) {
        for (size_t i = 0; i < quads.size(); ++i)
            counts[i] = ClipQuad(*quads[i], &polygons[i * 8]);
        benchmark::DoNotOptimize(polygons.data());
        benchmark::DoNotOptimize(counts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(quads.size()));
}
BENCHMARK(BM_SutherlandHodgmanQuads);

} // namespace
