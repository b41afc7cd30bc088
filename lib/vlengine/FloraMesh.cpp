// Flora mesh capture and instance baking.
#include "vlengine/FloraMesh.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "utils/SinCosTables.h"
#include "vlengine/TerrainSurfaces.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Collects the triangles of a named mesh and bakes placed copies of them into a vertex array owned
// by the caller. Capture hands the mesh to the engine as a callback, and OnMeshTriangle appends
// each accepted corner to two parallel arrays, positions and normals. EmitInstance reads those
// arrays without changing them, takes its colour from the terrain cell under the instance and
// multiplies it by the shared tint. TiltToEulerAngles supplies the rotation that lays the instance
// on the slope.
int32_t DetailFloraTint::red = 255;
int32_t DetailFloraTint::green = 255;
int32_t DetailFloraTint::blue = 255;

namespace {

// Angle units per radian.
constexpr double kUnitsPerRadian = 16384.0 / (2.0 * 3.14159265358979323846);

// The leading part of both captured vertex formats.
struct CapturedCorner {
    // The field order must match the start of the engine's vertices, since the corners are copied
    // over it byte by byte.
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

int32_t RoundUnits(double radians)
{
    // A quarter turn, pi / 2, gives 4096. Negative angles stay negative, so a result must be
    // masked before it indexes the sine tables.
    return int32_t(std::lround(radians * kUnitsPerRadian));
}

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFFu;
}

} // namespace

// Works out the yaw relative to the slope's heading, projects it onto the tilted plane and splits
// the tilt between two angles. Facing along the heading of a 30 degree slope puts all 30 degrees
// in angles[1]; facing 90 degrees away from it puts them in angles[0]. On flat ground only the yaw
// is left.
void TiltToEulerAngles(int32_t angles[3], int32_t yaw)
{
    const float* sine = SinCosTables::sine;
    const float* cosine = SinCosTables::cosine;
    const int32_t mask = SinCosTables::kMask;
    // Pitch and heading are read out first because the same array receives the results.
    const int32_t pitch = angles[1] & mask;
    const int32_t heading = angles[2];
    const int32_t d = (yaw - heading) & mask;
    const int32_t turned = RoundUnits(std::atan2(double(sine[d]), double(cosine[d]) * cosine[pitch])) & mask;
    // The clamp keeps a product of rounded table values inside the range that asin accepts.
    angles[0] = RoundUnits(std::asin(std::clamp(double(sine[turned]) * sine[pitch], -1.0, 1.0)));
    angles[1] = RoundUnits(std::asin(std::clamp(double(cosine[turned]) * sine[pitch], -1.0, 1.0)));
    angles[2] = turned + heading;
}

bool FloraMesh::Capture(WorldEngine* engine, InternedName name)
{
    // The name is set before the lookup, so a mesh that was not found still carries it. The arrays
    // are not cleared here: a second capture would add to the first.
    m_name = name;
    EngineHandle* system = engine != nullptr ? engine->LocateMeshSystem(name) : nullptr;
    if (system == nullptr)
        return false;
    engine->PerformCallbacks(system, *this);
    return true;
}

void FloraMesh::OnMeshTriangle(int32_t vertexFormat, const char* const*, EngineHandle*, const void* v0,
                               const void* v1, const void* v2)
{
    const void* corners[3];
    if (vertexFormat == kFatFormat) {
        corners[0] = v0, corners[1] = v1, corners[2] = v2;
    } else if (vertexFormat == kUnlitFormat) {
        // Reversing the corners turns the winding round, so both formats are stored with one
        // winding.
        corners[0] = v2, corners[1] = v1, corners[2] = v0;
    } else {
        return;
    }
    // Tested before anything is stored, so a triangle is kept whole or not at all and the arrays
    // stay in groups of three.
    if (v0 == nullptr || v1 == nullptr || v2 == nullptr)
        return;
    for (const void* corner : corners) {
        CapturedCorner c;
        std::memcpy(&c, corner, sizeof(c));
        // White is neutral: EmitInstance multiplies this colour into the lit result.
        m_vertices.push_back({c.x, c.y, c.z, 0xFFFFFFFFu, c.u, c.v});
        m_normals.push_back({c.nx, c.ny, c.nz});
    }
}

bool FloraMesh::EmitInstance(const Vector3d& position, const Vector3d& groundNormal, float horizontalScale,
                             float verticalScale, std::vector<FloraVertex>& out, float bounds[6],
                             uint32_t maxVertices, int32_t yaw, int32_t lighting) const
{
    int32_t kind = 0;
    const uint8_t* cell = TerrainSurfaces::Instance().SurfaceAt(int32_t(std::lround(position.x)),
                                                                int32_t(std::lround(position.y)), kind);
    // True tells the caller to carry on with other instances. This comes before the room check, so
    // an unsuitable cell does not report a full array.
    if (cell == nullptr || kind != 0)
        return true;
    if (uint64_t(m_vertices.size()) + out.size() > maxVertices)
        return false;

    // Bytes 2 and 3 of the cell hold a colour of five bits a channel, low byte first. Shifting
    // each channel left by 3 widens it to 0..248.
    const uint32_t word = uint32_t(cell[2]) | uint32_t(cell[3]) << 8;
    uint32_t rgb[3] = {((word >> 10) & 31u) << 3, ((word >> 5) & 31u) << 3, (word & 31u) << 3};
    if (lighting == 2)
        rgb[0] = rgb[1] = rgb[2] = std::max({rgb[0], rgb[1], rgb[2]});
    const int32_t tint[3] = {DetailFloraTint::red, DetailFloraTint::green, DetailFloraTint::blue};
    uint32_t tinted[3];
    for (int i = 0; i < 3; ++i)
        tinted[i] = uint32_t((int64_t(rgb[i]) * tint[i]) >> 8);

    uint32_t low = 0xFF000000u;  // lighting 0, below the mesh's own height 0.15
    uint32_t high = 0xFF000000u; // lighting 0, above it
    uint32_t lit[3] = {0, 0, 0}; // the other lightings
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        low |= (tinted[i] >> 1) << shift;
        // A tinted channel of 40 gives 20 in the low colour and 80 in the high one; the cap stops
        // a bright channel from spilling into the next.
        high |= std::min(255u, 4u * (tinted[i] >> 1)) << shift;
        lit[i] = std::min(255u, 2u * tinted[i]);
    }

    // Expects a unit normal. A normal straight up gives pitch 0 and heading 0; the first angle is
    // only a placeholder until the call below fills it.
    int32_t angles[3] = {0, RoundUnits(std::acos(std::clamp(double(groundNormal.z), -1.0, 1.0))),
                         RoundUnits(std::atan2(double(groundNormal.y), double(groundNormal.x))) &
                             SinCosTables::kMask};
    TiltToEulerAngles(angles, yaw);
    Matrix rotation;
    MatrixFromAngles16(rotation, EulerAngles16{angles[0], angles[1], angles[2]});
    // Rotation then scale along the world axes: M = R diag(h, h, v).
    const float scale[3] = {horizontalScale, horizontalScale, verticalScale};
    float m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = rotation.m[i][j] * scale[j];
    // Multiplies a row vector by m, so the scales act after the rotation: verticalScale stretches
    // along world z even when the instance leans.
    const auto times = [&m](float x, float y, float z) {
        return Vector3d{x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
                        x * m[0][2] + y * m[1][2] + z * m[2][2]};
    };

    out.reserve(out.size() + m_vertices.size());
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        const FloraVertex& v = m_vertices[i];
        Vector3d p = times(v.x, v.y, v.z);
        uint32_t colour;
        if (lighting == 0) {
            colour = v.z <= 0.15f ? low : high;
        } else {
            const Vector3d& n = m_normals[i];
            const Vector3d turned = times(n.x, n.y, n.z);
            const float light = turned.x + turned.z;
            // Light comes from +x and from above, and 96 is the floor for faces turned away. With
            // lit 80 and a white vertex, light 1 gives k = 351 and a channel of 109, while light 0
            // gives 29.
            const int64_t k = (light > 0.0f ? int64_t(std::lround(light * 255.0f)) : 0) + 96;
            colour = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const int64_t value = (int64_t(Channel(v.colour, shift)) * k * lit[c]) >> 16;
                colour |= uint32_t(std::clamp<int64_t>(value, 0, 255)) << shift;
            }
        }
        p = p + position;
        // Only widens, so the caller must pass bounds that already hold a box or an inverted one.
        bounds[0] = std::min(bounds[0], p.x);
        bounds[1] = std::min(bounds[1], p.y);
        bounds[2] = std::min(bounds[2], p.z);
        bounds[3] = std::max(bounds[3], p.x);
        bounds[4] = std::max(bounds[4], p.y);
        bounds[5] = std::max(bounds[5], p.z);
        out.push_back({p.x, p.y, p.z, colour, v.u, v.v});
    }
    return true;
}
