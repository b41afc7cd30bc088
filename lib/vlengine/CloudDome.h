// The cloud dome: a geodesic dome whose vertices turn opaque over the zone's storm cells, two scrolling
// cloud textures drawn over each other, and a haze band at the horizon.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "platform/gfx/Device.h"
#include "vlengine/ShapeMesh.h"
#include "vlengine/ZoneStorm.h"

#include <cstdint>
#include <vector>

// The dome's copy of a storm cell, in the zone's 8192 x 8192 square.
struct CloudStorm {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;    // world units
    float intensity = 0.0f; // 0..1
    bool operator==(const CloudStorm&) const = default;
};

class CloudDome {
public:
    static constexpr float kMeshRadius = 200.0f;
    // Dome vertices are spread this much further out when they are laid over the storms.
    static constexpr float kCoverageSpread = 2.8f;
    // A storm's coverage falls from 1 to 0 over this many units past its radius.
    static constexpr float kCoverageFade = 600.0f;
    // The eye may move this far (on either axis) before the coverage is recomputed.
    static constexpr float kCoverageMove = 20.0f;

    CloudDome();
    ~CloudDome();
    CloudDome(const CloudDome&) = delete;
    CloudDome& operator=(const CloudDome&) = delete;

    // Builds the dome (mesh A) and the haze band (mesh B); 1 when a generator fails, else 0.
    int BuildShapes();
    // The dome holds a reference to each texture it is given.
    void SetPartlyTexture(platform::Texture* texture);
    void SetFullTexture(platform::Texture* texture);
    bool HasTextures() const { return m_partlyTexture != nullptr && m_fullTexture != nullptr; }

    void SetStorms(int32_t count, const CloudStorm* records);
    // Converts each cell to the zone square: its radius gains 200 units, so even radius 0 covers a disc.
    void SetStormsFromList(const std::vector<ZoneStorm>& list);
    void SetDrift(const float (&drift)[2], float scale);

    // Scrolls the textures with the wind and the camera's movement, and takes the sky colour into the
    // vertices (their alpha is kept).
    int Update(float dt, const Vector3d& cameraMove, uint32_t colour);
    // 0 when drawn (or nothing to draw), 1 on a creation failure.
    int RestoreDevice(platform::Device* device);
    int InvalidateDevice();
    // 0, or the first failed device result. Nothing is drawn without storms or without recorded states.
    int Render(platform::Device& device, const Vector3d& eye);
    // The haze alpha of mesh B: opaque at the horizon, clear at the band's top.
    void ShadeHaze();

    // For tests and the benchmark: the coverage pass alone, writing mesh A's vertex alpha.
    void ComputeCoverage(const Vector3d& eye);
    const ShapeMesh& GetDomeMesh() const { return m_meshA; }
    const ShapeMesh& GetHazeMesh() const { return m_meshB; }
    int32_t GetStormCount() const { return int32_t(m_storms.size()); }
    const CloudStorm* GetStorms() const { return m_storms.data(); }
    float GetScrollU() const { return m_scrollU; }
    float GetScrollV() const { return m_scrollV; }
    const platform::Matrix4& GetTextureMatrix() const { return m_textureMatrix; }
    bool IsCoverageDirty() const { return m_coverageDirty; }

private:
    int UploadVertices(platform::VertexBuffer* buffer, const ShapeMesh& mesh);
    void RecordStateBlocks(platform::Device& device);

    platform::Device* m_device = nullptr;
    platform::VertexBuffer* m_vertexBufferA = nullptr;
    platform::IndexBuffer* m_indexBufferA = nullptr;
    platform::VertexBuffer* m_vertexBufferB = nullptr;
    platform::IndexBuffer* m_indexBufferB = nullptr;
    platform::Texture* m_partlyTexture = nullptr;
    platform::Texture* m_fullTexture = nullptr;
    float m_driftSpeed = 0.00625f;
    float m_scrollU = 0.0f;
    float m_scrollV = 0.0f;
    std::vector<CloudStorm> m_storms;
    float m_lastEye[3] = {0.0f, 0.0f, 0.0f};
    platform::StateBlockHandle m_stateFull = 0;
    platform::StateBlockHandle m_statePartly = 0;
    platform::StateBlockHandle m_stateHaze = 0;
    platform::StateBlockHandle m_stateSaved = 0;
    ShapeMesh m_meshA;
    ShapeMesh m_meshB;
    uint32_t m_lastColour = 0;
    bool m_verticesDirty = true;
    bool m_coverageDirty = true;
    float m_driftX = 0.0f;
    float m_driftY = 1.0f;
    float m_driftScale = 1.0f;
    platform::Matrix4 m_textureMatrix;
};
