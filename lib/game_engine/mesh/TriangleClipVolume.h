// Clipping of a textured triangle against a box, or against a rectangle of texture space.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/ClipBox.h"

#include <cstdint>
#include <vector>

// A triangle corner: position, a second vector carried along (decals put their normal there) and the
// texture coordinates.
struct ClipTriangleVertex {
    Vector3d position;
    Vector3d second;
    float u = 0.0f;
    float v = 0.0f;
};

// A corner of the clipped polygon, with its outcode.
struct ClipPolygonVertex {
    int32_t outcode = 0;
    Vector3d position;
    Vector3d second;
    float u = 0.0f;
    float v = 0.0f;
};

// In texture-space mode the box's first pair of bounds limits v and the second pair u (outcode bits 1, 2 for
// v and 4, 8 for u); the third pair is unused. Otherwise the position is clipped against the whole box.
struct TriangleClipVolume {
    uint8_t textureSpace = 0;
    ClipBox box;

    // ClipBox::kInside: wholly inside, nothing written; kRejected: wholly outside or nothing of three
    // corners left; kClipped: the polygon is in output. Output is emptied first.
    int ClipTriangleToVolume(const ClipTriangleVertex& a, const ClipTriangleVertex& b,
                             const ClipTriangleVertex& c, std::vector<ClipPolygonVertex>& output) const;

    int32_t Outcode(const Vector3d& position, float u, float v) const;
};
