// The latitude-longitude generator.
#include "vlengine/SphereShape.h"

#include "vlengine/PlanarTexCoords.h"

#include <algorithm>
#include <cmath>

bool SphereShape::Build(const SphereShapeParams& params, ShapeMesh& out) const
{
    constexpr float kPi = 3.14159265358979f;
    out.Clear();
    const float r = params.radius >= 0.0f ? std::min(params.radius, 1e30f) : 0.0f;
    const int n = std::clamp(params.segments, 1, 200);
    const bool dome = params.dome != 0;
    const bool closed = dome ? params.closedBase != 0 : true; // a sphere always has its bottom pole
    const bool band = params.band != 0;
    // A band never starts above the pole nor holds a negative number of rings.
    const int firstRing = std::max(params.firstRing, 0);
    const int ringCount = std::max(params.ringCount, 0);

    const float thetaMax = dome ? kPi / 2.0f : kPi;
    const float step = 2.0f * kPi / float(n);
    const int rings = dome ? int(std::lround(thetaMax / step)) + 1 : n / 2 - 1;

    int64_t vertices, triangles;
    if (!band) {
        vertices = int64_t(n) * rings + 2;
        triangles = 2 * int64_t(n) * rings;
    } else {
        vertices = int64_t(ringCount + 1) * n + 2;
        triangles = 2 * int64_t(n) * ringCount + (firstRing != 0 ? n : 0);
    }
    if (dome && !params.closedBase) {
        vertices -= 1;
        triangles -= n;
    }
    if (!out.Allocate(vertices, triangles))
        return false;

    ShapeVertex* v = out.vertices.get();
    v[0].z = r;
    // Rings written: all of them, or the band's (ring 0 of a band is the pole, already vertex 0).
    const int firstWritten = band ? std::max(firstRing, 1) : 1;
    const int lastWritten = band ? firstRing + ringCount : rings;
    uint32_t write = 1;
    for (int k = firstWritten; k <= lastWritten && write + uint32_t(n) <= out.vertexCount; ++k) {
        const float theta = dome && k == rings ? thetaMax : float(k) * step;
        for (int s = 0; s < n; ++s) {
            const float phi = kPi / 2.0f + float(s) * step;
            ShapeVertex& p = v[write++];
            p.x = r * std::sin(theta) * std::cos(phi);
            p.y = r * std::sin(theta) * std::sin(phi);
            p.z = r * std::cos(theta);
        }
    }
    // The closing vertex is the last one: the bottom pole of a sphere, the base centre of a closed dome.
    if (closed)
        v[out.vertexCount - 1].z = dome ? r * std::cos(thetaMax) : -r;

    uint16_t* index = out.indices.get();
    uint32_t next = 0;
    const auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        if (next + 3 > out.indexCount)
            return;
        index[next++] = uint16_t(a);
        index[next++] = uint16_t(b);
        index[next++] = uint16_t(c);
    };
    if (!(band && firstRing != 0))
        for (int m = 1; m <= n; ++m)
            triangle(0, uint32_t(m), m == n ? 1u : uint32_t(m + 1));

    // Index of segment s of ring m as written.
    const auto at = [&](int m, int s) { return uint32_t(1 + (m - firstWritten) * n + (s % n)); };
    const int firstQuad = band ? firstWritten : 1;
    const int lastQuad = band ? firstRing + ringCount - 1 : rings - 1;
    for (int m = firstQuad; m <= lastQuad; ++m)
        for (int s = 0; s < n; ++s) {
            triangle(at(m, s), at(m + 1, s), at(m + 1, s + 1));
            triangle(at(m, s), at(m + 1, s + 1), at(m, s + 1));
        }

    if (closed && lastWritten >= firstWritten) {
        const uint32_t last = out.vertexCount - 1u;
        const uint32_t w = at(lastWritten, 0);
        for (int s = 0; s < n; ++s)
            triangle(last, s == n - 1 ? w : w + uint32_t(s) + 1, w + uint32_t(s));
    }

    if (params.generateTexCoords && params.texCoords)
        params.texCoords->Generate(out);
    return true;
}
