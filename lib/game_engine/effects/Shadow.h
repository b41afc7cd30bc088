// A projected shadow that follows one mesh sequence: the triangles beneath it and the projection of its
// texture onto them, rebuilt as the sequence moves.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Quaternion.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/CgBinding.h"
#include "game_engine/render/MaterialStage.h"
#include "game_engine/spatial/GeometryCallback.h"

#include <cstdint>
#include <vector>

class Material;
class MeshSequence;
class ShadowPackage;

// Made by the shadow factory for a sequence whose mesh the shadow list names; released through it. The shader
// values it answers are its projection matrix (bind type 47) and its colour (8).
class Shadow : public GeometryCallback, public CgBinding {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Shadow;
    static constexpr int kMaxPieces = 16;
    static constexpr int32_t kGatherLimit = 256;
    static constexpr int32_t kTerrainQueryFlags = 0xC21;
    static constexpr int32_t kObjectsQueryFlags = 0xC02;
    static constexpr float kFieldOfView = 1.22f;
    static constexpr float kNear = 0.1f;
    static constexpr float kFar = 600.0f;
    static constexpr int32_t kColourBind = 8;
    static constexpr int32_t kProjectionBind = 47;

    struct Piece {
        const Matrix* source = nullptr;
        const MeshSequence* instance = nullptr;
        Matrix combined;
        RawVertexPool vertices;
        std::vector<uint16_t> indices;
        int32_t triangleCount = 0;
        int32_t indexCount = 0;
        int32_t vertexCount = 0;

        const Matrix* Transform() const { return instance ? &combined : source; }
    };

    // Copies what it needs of the package and makes its own copy of the package's material.
    Shadow(MeshSequence* sequence, ShadowPackage* package);
    ~Shadow() override;

    // Places the shadow for the frame and queues it: the time step, the sequence's position and root
    // rotation, and the eye. Geometry is gathered again only once the object has moved past the bound range.
    virtual void Update(float t, const Vector3d& position, const Quaternion& rootRotation,
                        const Vector3d& eye);
    // Draws the pieces with the shadow's material, the shared texture in it when given.
    void Draw(bool useSharedTexture);
    // Records the triangle, index and vertex counts of every piece; each gather ends with it.
    void FinishPieces();

    void OnModelTriangle(Material* material, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                         const Matrix* transform, MeshSequence* instance) override;

    bool CanBind(int32_t bindType) override { return bindType == kColourBind || bindType == kProjectionBind; }
    const float* GetVertexValue(int32_t bindType, Material* material, CustomMaterial* context,
                                uint32_t& floats) override;
    bool CanBindPixel(int32_t) override { return false; }
    const void* GetPixelValue(int32_t, void*, void*, uint32_t& floats) override
    {
        floats = 0;
        return nullptr;
    }

    uint32_t GetFlags() const { return m_flags; }
    MeshSequence* GetSequence() const { return m_sequence; }
    ShadowPackage* GetPackage() const { return m_package; }
    Material* GetMaterial() const { return m_material; }
    // The view x projection x placement of the last update, transposed.
    const Matrix& GetProjection() const { return m_projection; }
    const float* GetColour() const { return m_colour; }
    const Vector3d& GetGatherPosition() const { return m_gatherPosition; }
    int GetPieceCount() const { return m_pieceCount; }
    const Piece& GetPiece(int i) const { return m_pieces[i]; }

protected:
    // For stand-ins in tests: no package, no geometry.
    Shadow() = default;

private:
    void DropPieces();

    uint32_t m_flags = 0;
    MeshSequence* m_sequence = nullptr;
    int m_currentPiece = -1;
    int m_pieceCount = 0;
    Piece m_pieces[kMaxPieces];
    Vector3d m_gatherPosition{1.0e9f, 1.0e9f, 1.0e9f};
    ShadowPackage* m_package = nullptr;
    Material* m_material = nullptr;
    MaterialStage
        m_ownStage; // the material's first stage as cloned, put back when the shared texture is not used
    bool m_usingShared = false;
    Matrix m_projection{};
    float m_reciprocalRange = 0.0f;
    float m_rangeSquared = 0.0f;
    int32_t m_offsetRotation = 0;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
