// The look of a placed object being taken down: effects along its footprint outline, its mesh fading out, and
// a five-second sinking motion. Outlines come from a circle, from the engine's outline cache, or from the
// mesh's own triangles (then cached by mesh name).
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <vector>

struct EngineHandle;
class WorldEngine;

class DeconstructionEffects final : public GeometryCallback {
public:
    // The vertex format whose triangles make the outline.
    static constexpr int32_t kOutlineFormat = 2;
    // Points of the outline closer than this (squared) merge.
    static constexpr float kMergeDistanceSquared = 0.0025f;
    static constexpr float kSinkSeconds = 5.0f;

    // With useCircle, count points on a circle of the radius around the position and the given height;
    // otherwise the mesh's outline of count sectors (cached or walked). Effects start at every outline point
    // when the effector exists. angles are 16384 units a turn.
    DeconstructionEffects(WorldEngine* engine, InternedName meshName, InternedName effectorName,
                          EngineHandle* meshSequence, const Vector3d& position, const int32_t angles[3],
                          bool useCircle, float radius, int32_t count, float height);
    // Restores the mesh's alpha, cancels its surface effects and ends every effect.
    ~DeconstructionEffects() override;

    void OnMeshTriangle(int32_t vertexFormat, const char* const* meshName, EngineHandle* material,
                        const void* v0, const void* v1, const void* v2) override;
    // Adds each corner of a triangle of the outline format unless a point within the merge distance is held.
    void AddTriangle(int32_t vertexFormat, const Vector3d corners[3]);

    // Advances the sinking by dt: false (and the starting position) from five seconds on, else the position
    // lowered by elapsed * (height + 1) / 5.
    bool Sink(float dt, Vector3d& out);

    const std::vector<Vector3d>& Outline() const { return m_outline; }
    float Height() const { return m_height; }
    size_t EffectCount() const { return m_effects.size(); }

private:
    void OutlineFromMesh(int32_t count);
    // Turns the points by the angles and moves them by the position, into the outline.
    void PlacePoints(const std::vector<Vector3d>& points);

    WorldEngine* m_engine;
    InternedName m_meshName;
    InternedName m_effectorName;
    EngineHandle* m_meshSequence;
    Vector3d m_position;
    int32_t m_angles[3];
    std::vector<Vector3d> m_outline;
    float m_height = 0.0f;
    float m_elapsed = 0.0f;
    std::vector<EffectHandle> m_effects;
};
