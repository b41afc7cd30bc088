// Planar texture coordinates over the XY extent of a mesh.
#include "vlengine/PlanarTexCoords.h"

#include "vlengine/ShapeMesh.h"

void PlanarTexCoords::SetMapping(float newScaleU, float newScaleV, float newOffsetU, float newOffsetV)
{
    scaleU = newScaleU;
    scaleV = newScaleV;
    offsetU = newOffsetU;
    offsetV = newOffsetV;
}

void PlanarTexCoords::Generate(ShapeMesh& mesh)
{
    float xMin, xMax, yMin, yMax;
    mesh.GetAxisRange(0, xMin, xMax);
    mesh.GetAxisRange(1, yMin, yMax);
    const float su = xMax - xMin != 0.0f ? scaleU / (xMax - xMin) : 0.0f;
    const float sv = yMax - yMin != 0.0f ? scaleV / (yMax - yMin) : 0.0f;
    if (!mesh.indices || !mesh.vertices)
        return;
    for (uint32_t i = 0; i < mesh.indexCount; ++i) {
        const uint16_t index = mesh.indices[i];
        if (index >= mesh.vertexCount)
            continue;
        ShapeVertex& v = mesh.vertices[index];
        // v runs over the negated y measured from the smallest y: 0 at the largest y of a centred mesh.
        v.u = (v.x - xMin) * su + offsetU;
        v.v = (-v.y - yMin) * sv + offsetV;
    }
}
