// Texture coordinates projected onto the XY plane of a generated mesh.
#pragma once

struct ShapeMesh;

// Spreads u over the mesh's x range and v over its (negated) y range, scaled and offset.
class PlanarTexCoords {
public:
    virtual ~PlanarTexCoords() = default;

    // Writes u, v of every vertex an index references.
    virtual void Generate(ShapeMesh& mesh);
    void SetMapping(float scaleU, float scaleV, float offsetU, float offsetV);

    float scaleU = 1.0f, scaleV = 1.0f;
    float offsetU = 0.0f, offsetV = 0.0f;
};
