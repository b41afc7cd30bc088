// Projected-shadow geometry gathering, the projection of its texture and its draw.
#include "game_engine/effects/Shadow.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/effects/ShadowFactory.h"
#include "game_engine/effects/ShadowPackage.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/spatial/Universe.h"

#include <cmath>
#include <cstring>

// Collects the triangles around a mesh sequence into pieces and builds the matrix that lays the
// shadow texture over them. Update drives it: when the object has moved far enough, the universe
// hands triangles back through OnModelTriangle and FinishPieces counts them, then the matrix and
// the fade are worked out and the shadow queues itself. The factory later calls Draw, which issues
// one indexed draw for each filled piece. Pieces outlive the frame, while the matrix and fade are
// renewed by each update that gets as far as queueing.
Shadow::Shadow(MeshSequence* sequence, ShadowPackage* package)
    : m_flags(package->flags), m_sequence(sequence), m_package(package),
      m_reciprocalRange(package->range != 0.0f ? 1.0f / package->range : 0.0f),
      m_rangeSquared(package->range * package->range), m_offsetRotation(package->offsetRotation)
{
    if (MaterialFactory* materials = MaterialFactory::Get())
        m_material = materials->CloneMaterial(package->materialName, this);
    if (m_material) {
        m_material->SetStageTextureStage(0, "shadow");
        // Copied only after the stage has been set to the "shadow" texture, because Draw restores
        // exactly this state when it stops using the shared texture.
        m_ownStage = m_material->stages[0];
    }
}

Shadow::~Shadow()
{
    if (m_material)
        if (MaterialFactory* materials = MaterialFactory::Get())
            materials->ReleaseMaterial(m_material);
    m_material = nullptr;
}

// Only the first m_pieceCount pieces can hold anything, so only they are emptied. With
// m_currentPiece back at -1, the next triangle has to open a new piece.
void Shadow::DropPieces()
{
    for (int i = 0; i < m_pieceCount; ++i) {
        m_pieces[i].indices.clear();
        m_pieces[i].vertices.Reset();
        m_pieces[i].triangleCount = m_pieces[i].indexCount = m_pieces[i].vertexCount = 0;
    }
    m_pieceCount = 0;
    m_currentPiece = -1;
}

void Shadow::FinishPieces()
{
    for (int i = 0; i < m_pieceCount; ++i) {
        Piece& piece = m_pieces[i];
        piece.indexCount = static_cast<int32_t>(piece.indices.size());
        piece.triangleCount = piece.indexCount / 3;
        piece.vertexCount = piece.vertices.GetStagedCount();
    }
}

void Shadow::Update(float t, const Vector3d& position, const Quaternion& rootRotation, const Vector3d& eye)
{
    (void)t;
    ShadowFactory* factory = ShadowFactory::Get();
    if (!m_package || !factory || !factory->IsEnabled() || factory->GetShadowMode() == 0)
        return;
    // Squared and without height, so it compares directly with m_rangeSquared: a range of 100 lets
    // through values up to 10000.
    const float horizontal = position.DistanceSquaredXY(eye);
    if (horizontal > m_rangeSquared)
        return;

    // The gather position starts at 1e9 on each axis, so the first update near the world's origin
    // gathers. With the default bound of 0.25 the object must then move more than half a unit
    // horizontally; a purely vertical move keeps the old triangles.
    if (position.DistanceSquaredXY(m_gatherPosition) > m_package->boundRangeSquared) {
        m_gatherPosition = position;
        DropPieces();
        if (Universe* universe = Universe::Get()) {
            // Both queries feed the same piece list, so terrain and objects share the piece limit,
            // and terrain comes first.
            if (m_flags & ShadowPackage::kTerrain)
                universe->GatherGeometry(*this, position, m_package->terrainBox.minimum,
                                         m_package->terrainBox.maximum, kTerrainQueryFlags, kGatherLimit);
            if (m_flags & ShadowPackage::kObjects)
                universe->GatherGeometry(*this, position, m_package->objectsBox.minimum,
                                         m_package->objectsBox.maximum, kObjectsQueryFlags, kGatherLimit);
        }
        FinishPieces();
    }
    if (m_pieceCount == 0)
        return;

    // The light above the object looks down at it.
    const Vector3d light = position + m_package->lightOffset;
    Matrix view;
    view.SetIdentity();
    // With a light scale of zero the light sits on the object and there is no direction to look
    // along, so the view stays the identity.
    if ((light - position).Length() >= 1e-6f)
        view.LookAt(light, position, {0.0f, 0.0f, 1.0f});
    Matrix projection;
    projection.SetIdentity();
    RenderCore::BuildPerspective(projection, kFieldOfView, -1.0f, kNear, kFar);

    Matrix placement;
    placement.SetIdentity();
    if (m_flags & ShadowPackage::kOriented) {
        int32_t angle = m_offsetRotation;
        // A shadow showing the shared silhouette gets only the fixed offset; the others also
        // follow the heading.
        if (!((m_flags & ShadowPackage::kRenderToTexture) && factory->GetShadowMode() == 4)) {
            Matrix turned;
            turned.SetRotationFromQuaternion(rootRotation);
            int32_t ax = 0, ay = 0, heading = 0;
            turned.GetAngles(ax, ay, heading);
            // Angles run 16384 to a turn, so 4096 is a quarter turn. The mask below wraps negative
            // results: heading 5000 with offset 0 gives -904, which becomes 15480.
            angle = 4096 - heading + m_offsetRotation;
        }
        placement.SetRotationFromAngleValues(0, 0, static_cast<EngineAngle>(angle & 0x3FFF));
    }
    // Row 3 is the translation, so after the divide by w the point the light looks at, at 0 in x
    // and y, lands at 0.5, the middle of the texture.
    placement.m[3][0] = placement.m[3][1] = placement.m[3][2] = 0.5f;

    Matrix viewProjection;
    Matrix combined;
    Matrix::Multiply(view, projection, viewProjection);
    Matrix::Multiply(viewProjection, placement, combined);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_projection.m[r][c] = combined.m[c][r];

    // Fades linearly with distance: at range 100, a distance of 25 gives 0.75 and a distance of
    // 100 gives 0. A zero range has a reciprocal of 0, so it gives 1.
    m_colour[3] = 1.0f - std::sqrt(horizontal) * m_reciprocalRange;
    factory->QueueShadow(this);
}

// Called once for each triangle during a gather. A run of triangles with the same transform and
// instance shares a piece; only the current piece is compared, so coming back to an earlier pair
// opens another one.
void Shadow::OnModelTriangle(Material* material, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                             const Matrix* transform, MeshSequence* instance)
{
    if (material && (material->flags & Material::kSeeThrough))
        return;
    ++offeredCount;
    // Once the last piece is opened, every further triangle is refused, so at most fifteen pieces
    // hold triangles.
    if (m_pieceCount >= kMaxPieces)
        return;
    if ((m_flags & ShadowPackage::kOutside) && !(material && (material->flags & Material::kGlobalLight)))
        return;
    if (m_currentPiece < 0 || m_pieces[m_currentPiece].source != transform ||
        m_pieces[m_currentPiece].instance != instance) {
        Piece& piece = m_pieces[m_pieceCount];
        m_currentPiece = m_pieceCount++;
        // Without an instance, Draw reads the matrix through this pointer, so it must stay alive
        // until the pieces are dropped. With an instance, the product below is a snapshot taken at
        // the gather.
        piece.source = transform;
        piece.instance = instance;
        piece.combined.SetIdentity();
        if (instance) {
            const Matrix* own = instance->GetSkinMatrix(0);
            Matrix first;
            first.SetIdentity();
            if (own)
                first = *own;
            if (transform)
                Matrix::Multiply(first, *transform, piece.combined);
            else
                piece.combined = first;
        }
        piece.indices.clear();
        piece.vertices.Reset();
        if (m_pieceCount == kMaxPieces)
            return; // the sixteenth piece takes no triangle
    }
    Piece& piece = m_pieces[m_currentPiece];
    uint16_t indices[3];
    const Vector3d* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const int32_t index =
            piece.vertices.AddVertex(RawVertex{corners[i]->x, corners[i]->y, corners[i]->z});
        // A negative index means the pool took no vertex. Leaving before the insert keeps the
        // indices in whole triples; corners already added are simply not referenced.
        if (index < 0)
            return;
        indices[i] = static_cast<uint16_t>(index);
    }
    piece.indices.insert(piece.indices.end(), indices, indices + 3);
}

const float* Shadow::GetVertexValue(int32_t bindType, Material*, CustomMaterial*, uint32_t& floats)
{
    if (bindType == kProjectionBind) {
        floats = 16;
        return &m_projection.m[0][0];
    }
    if (bindType == kColourBind) {
        floats = 4;
        return m_colour;
    }
    floats = 0;
    return nullptr;
}

void Shadow::Draw(bool useSharedTexture)
{
    RenderCore* core = RenderCore::Get();
    if (!core || !m_material)
        return;
    Texture* shared = useSharedTexture ? ShadowFactory::GetSharedTexture() : nullptr;
    // The stage is touched only when the choice differs from the last draw, and m_usingShared
    // records which texture is in place.
    if (shared && !m_usingShared) {
        m_material->stages[0].SetTexture(shared->name, shared);
        m_usingShared = true;
    } else if (!shared && m_usingShared) {
        m_material->stages[0] = m_ownStage;
        m_usingShared = false;
    }
    m_material->userData = this;
    for (int i = 0; i < m_pieceCount; ++i) {
        const Piece& piece = m_pieces[i];
        // Skips pieces without triangles, such as the sixteenth, so that Vertex(0) below has a
        // vertex to point at.
        if (piece.indexCount == 0 || piece.vertexCount == 0)
            continue;
        core->SetWorldTransform(piece.Transform());
        auto& vertices = const_cast<RawVertexPool&>(piece.vertices);
        static_assert(sizeof(RawVertex) == sizeof(Vector3d), "raw vertices are bare positions");
        core->DrawIndexedUser(m_material, nullptr, 0, uint32_t(piece.indexCount), piece.indices.data(),
                              uint32_t(piece.vertexCount),
                              reinterpret_cast<const Vector3d*>(vertices.Vertex(0)));
    }
}
