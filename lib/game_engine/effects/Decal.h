// One decal: the triangles near its hits, textured by a projection and clipped to one texture cell, and how
// it fades, animates and expires as it is drawn.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AABB.h"
#include "game_engine/mesh/TriangleClipVolume.h"
#include "game_engine/mesh/VertexPool.h"
#include "game_engine/render/CgBinding.h"
#include "game_engine/spatial/GeometryCallback.h"

#include <cstdint>
#include <vector>

class DecalMaterial;
class DecalPackage;
class Material;
class MeshSequence;

// Geometry arrives through OnModelTriangle while a splat gathers; the shader values it answers are its
// colour (bind type 8) and its texture rectangle (13).
class Decal final : public GeometryCallback, public CgBinding {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Decal;
    static constexpr int kMaxPieces = 16;
    static constexpr int32_t kWorldQueryFlags = 0x10C2B;
    static constexpr int32_t kWorldQueryLimit = 512;
    static constexpr float kUnseenSeconds = 10.0f;
    // The states decals draw with: blended with a depth bias and the texture factor; no depth writes, fog
    // or alpha test.
    static constexpr uint32_t kRenderSetMask = 0x400C;
    static constexpr uint32_t kRenderClearMask = 0x1012;

    enum Flags : uint32_t {
        kRemove = 0x1,     // goes at the next draw
        kLevelMoves = 0x2, // the fade level moves towards its target
        kAnimated = 0x4,   // plays its texture's frames from the placement on
        kFrozen = 0x8,     // stopped on the last frame
    };
    static constexpr int32_t kColourBind = 8;
    static constexpr int32_t kRectangleBind = 13;

    // The geometry of one source of triangles: the transform it came with and the mesh instance that
    // replaced it, with the vertices welded and the indices into them.
    struct Piece {
        const Matrix* source = nullptr;
        const MeshSequence* instance = nullptr;
        Matrix combined;
        UnlitVertexPool vertices;
        std::vector<uint16_t> indices;
        int32_t triangleCount = 0;
        int32_t indexCount = 0;
        int32_t vertexCount = 0;

        // The transform its vertices are drawn with; null for the identity.
        const Matrix* Transform() const { return instance ? &combined : source; }
    };

    // Picks the texture and the animation, then adds the first splat.
    Decal(DecalPackage* package, DecalMaterial* material, const Vector3d& point, const Vector3d& normal,
          MeshSequence* sequence);
    ~Decal() override = default;

    // One more mark at the point: stronger, a new orientation and size, and the geometry around it added to
    // the pieces.
    void AddSplat(const Vector3d& point, const Vector3d& normal);
    // Weakens the decal; at 0 it fades out and goes.
    void ReduceStrength(float amount);
    // Draws the decal for the frame; false when it is to be removed.
    bool Draw(float frameTime, bool setShaderColour);
    void MarkForRemoval() { flags |= kRemove; }
    // Records the triangle, index and vertex counts of every piece; each gather ends with it.
    void FinishPieces();

    void OnModelTriangle(Material* material, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                         const Matrix* transform, MeshSequence* instance) override;

    bool CanBind(int32_t bindType) override { return bindType == kColourBind || bindType == kRectangleBind; }
    const float* GetVertexValue(int32_t bindType, Material* material, CustomMaterial* context,
                                uint32_t& floats) override;
    bool CanBindPixel(int32_t) override { return false; }
    const void* GetPixelValue(int32_t, void*, void*, uint32_t& floats) override
    {
        floats = 0;
        return nullptr;
    }

    DecalPackage* GetPackage() const { return m_package; }
    DecalMaterial* GetMaterial() const { return m_material; }
    MeshSequence* GetSequence() const { return m_sequence; }
    Material* GetTexture() const { return m_texture; }
    const Vector3d& GetCentre() const { return m_centre; }
    // The centre in the attached sequence's space (the world's for a world decal).
    const Vector3d& GetLocalCentre() const { return m_localCentre; }
    const Vector3d& GetNormal() const { return m_normal; }
    float GetStrength() const { return m_strength; }
    float GetLevel() const { return m_currentLevel; }
    float GetTimeUnseen() const { return m_timeUnseen; }
    const float* GetColour() const { return m_colour; }
    const float* GetRectangle() const { return m_rectangle; }
    const AABB& GetBounds() const { return m_bounds; }
    const std::vector<Vector3d>& GetSplats() const { return m_splats; }
    int GetPieceCount() const { return m_pieceCount; }
    const Piece& GetPiece(int i) const { return m_pieces[i]; }
    uint32_t GetFlags() const { return flags; }

    uint32_t flags = 0;

private:
    Piece* PieceFor(const Matrix* transform, MeshSequence* instance);
    void AddTriangle(Piece& piece, const UnlitVertex corners[3]);
    // The frame's material and texture rectangle of an animated texture; false when the decal ends.
    bool Animate(Material*& drawn);

    float m_timeUnseen = 0.0f;
    DecalMaterial* m_material;
    int m_currentPiece = -1;
    int m_pieceCount = 0;
    Piece m_pieces[kMaxPieces];
    Material* m_texture = nullptr;
    Vector3d m_centre;
    Vector3d m_localCentre;
    Vector3d m_normal;
    Vector3d m_axisU;
    Vector3d m_axisV;
    float m_distanceSquared = 1.0e9f;
    float m_reciprocalHeight = 1.0f;
    // The atlas cell of the current splat: its corner and its size in texture space.
    float m_cellOffsetU = 0.0f;
    float m_cellOffsetV = 0.0f;
    float m_cellSize = 1.0f;
    float m_reciprocalWidth = 1.0f;
    AABB m_bounds;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_rectangle[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // offset u, offset v, scale u, scale v
    Matrix m_textureMatrix;
    float m_strength = 100.0f;
    float m_targetLevel = 1.0f;
    float m_currentLevel = 1.0f;
    float m_frameRate = 0.0f;
    float m_startTime = 0.0f;
    int32_t m_frameCount = 0;
    DecalPackage* m_package;
    MeshSequence* m_sequence;
    std::vector<Vector3d> m_splats;
    // The cell of the triangle being added and the clipping scratch, kept to spare allocations.
    TriangleClipVolume m_clip;
    std::vector<ClipPolygonVertex> m_polygon;
};
