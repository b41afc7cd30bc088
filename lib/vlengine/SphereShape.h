// The latitude-longitude generator: a sphere, a dome or a band of rings around the vertical axis.
#pragma once

#include "vlengine/ShapeGenerator.h"
#include "vlengine/ShapeMesh.h"

#include <cstdint>

class PlanarTexCoords;

struct SphereShapeParams {
    float radius = 1.0f;    // clamped to [0, 1e30]
    int32_t segments = 1;   // around the vertical axis, clamped to [1, 200]
    uint8_t dome = 0;       // upper hemisphere only
    uint8_t closedBase = 0; // with dome: a base centre vertex and a closing fan
    uint8_t generateTexCoords = 0;
    PlanarTexCoords* texCoords = nullptr; // not owned
    uint8_t band = 0;                     // keep only rings firstRing .. firstRing + ringCount
    int32_t firstRing = 0; // rings are numbered from 1 at the top; 0 starts the band at the pole
    int32_t ringCount = 0;
};

class SphereShape : public ShapeGenerator {
public:
    // Allocates and fills out; false only when a count does not fit 16 bits (nothing allocated) or memory
    // runs out.
    bool Build(const SphereShapeParams& params, ShapeMesh& out) const;
};
