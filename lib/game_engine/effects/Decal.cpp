// Decal geometry gathering, texture projection and clipping, and the per-frame fading and drawing.
#include "game_engine/effects/Decal.h"

#include "game_engine/anim/Anim.h"
#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineSinTable.h"
#include "game_engine/effects/DecalMaterial.h"
#include "game_engine/effects/DecalPackage.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/Universe.h"
#include "platform/gfx/Device.h"
#include "platform/sys/Rand.h"

#include <algorithm>
#include <cmath>

namespace {

// A triangle is kept when the cosine between its normal and the decal's is at least 0.2, an angle
// of up to about 78 degrees, so a mark can bend round a corner but leaves out faces turned away
// from it.
constexpr float kMinimumFacing = 0.2f;
// The fade level's speed per unit of frame time: rising from 0 to 1 takes 0.5, falling from 1 to 0
// takes 1.
constexpr float kLevelUpRate = 2.0f;
constexpr float kLevelDownRate = 1.0f;

// (c1 - c0) x (c2 - c1), unit length; zero when shorter than 1e-6.
Vector3d TriangleNormal(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2)
{
    // The winding decides the side: (0,0,0), (1,0,0), (0,1,0) has the edges (1,0,0) and (-1,1,0)
    // and so gives (0,0,1). Swapping two corners flips the result.
    const Vector3d n = Cross(c1 - c0, c2 - c1);
    const float length = n.Length();
    return length < 1e-6f ? Vector3d{} : n.Scaled(1.0f / length);
}

// A null transform stands for the identity, as it does in Piece::Transform.
Vector3d ToWorld(const Matrix* transform, const Vector3d& p)
{
    if (!transform)
        return p;
    Vector3d out;
    transform->TransformPoint(p, out);
    return out;
}

uint8_t ColourByte(float value)
{
    // Clamping comes first, because a value outside 0 to 1 would wrap in the byte. Rounding is to
    // the nearest step: 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Decal::Decal(DecalPackage* package, DecalMaterial* material, const Vector3d& point, const Vector3d& normal,
             MeshSequence* sequence)
    : m_material(material), m_package(package), m_sequence(sequence)
{
    // The bounds have to be empty before the first splat, since AddTriangle only ever grows them.
    m_bounds.SetEmpty();
    m_textureMatrix.SetIdentity();
    m_centre = point;
    m_localCentre = sequence ? sequence->WorldToRoot(point) : point;
    // The texture is picked once for the decal's life, so later splats share it. An empty list
    // leaves it null.
    const size_t count = material->textures.size();
    if (count >= 2)
        m_texture = material->textures[size_t(platform::Rand()) % count];
    else if (count == 1)
        m_texture = material->textures[0];
    // Frames play only when the material asks for it and the chosen texture's first stage has an
    // animation with at least one frame; otherwise the decal stays still.
    if ((material->flags & DecalMaterial::kAnimated) && m_texture)
        if (Anim* animation = m_texture->stages[0].GetAnimation();
            animation && animation->GetFrameCount() > 0) {
            flags |= kAnimated;
            m_frameCount = animation->GetFrameCount();
            m_frameRate = material->frameRate.Evaluate();
            if (RenderCore* core = RenderCore::Get())
                m_startTime = core->GetEngineTime();
        }
    // This comes last because it gathers geometry at once, and the gathering calls back into this
    // object.
    AddSplat(point, normal);
}

void Decal::AddSplat(const Vector3d& point, const Vector3d& normal)
{
    // The strength starts at 100, so the first splat leaves it there and the level at 1. A decal
    // weakened to 30 rises to 80 and gets the target level 0.8.
    m_strength = std::min(m_strength + 50.0f, 100.0f);
    m_targetLevel = m_strength > 0.0f ? m_strength * 0.01f : 0.0f;
    if (m_targetLevel != m_currentLevel)
        flags |= kLevelMoves;

    // The mask keeps the random angle inside one turn of 16384 table entries; 4096 would be a
    // quarter turn.
    const int32_t angle =
        (m_material->flags & DecalMaterial::kRandomOrientation) ? (platform::Rand() & 0x3FFF) : 0;
    const float c = EngineSinTable::cosine[angle];
    const float s = EngineSinTable::sine[angle];
    // The rotation is about the texture's origin, and row 3 then moves the result by half a unit,
    // so the hit point lands in the middle of the mark whatever the angle.
    m_textureMatrix.SetIdentity();
    m_textureMatrix.m[0][0] = c;
    m_textureMatrix.m[0][1] = s;
    m_textureMatrix.m[1][0] = -s;
    m_textureMatrix.m[1][1] = c;
    m_textureMatrix.m[3][0] = 0.5f;
    m_textureMatrix.m[3][1] = 0.5f;

    // One atlas cell for the whole splat, so that its mark is one picture.
    m_cellOffsetU = m_cellOffsetV = 0.0f;
    m_cellSize = 1.0f;
    // The lowest bits choose the column and the next ones the row. With four cells, r = 2 gives
    // the corner (0, 0.5) and r = 3 gives (0.5, 0.5).
    if (m_material->flags & DecalMaterial::kFourCells) {
        const int r = platform::Rand();
        m_cellSize = 0.5f;
        m_cellOffsetU = float(r & 1) * 0.5f;
        m_cellOffsetV = float((r & 3) / 2) * 0.5f;
    } else if (m_material->flags & DecalMaterial::kSixteenCells) {
        // With sixteen cells, r = 6 gives column 2 and row 1, so the corner is (0.5, 0.25).
        const int r = platform::Rand();
        m_cellSize = 0.25f;
        m_cellOffsetU = float(r & 3) * 0.25f;
        m_cellOffsetV = float((r & 15) / 4) * 0.25f;
    }

    // The search for a piece starts at the first one again; -1 tells PieceFor that there is none
    // to try.
    m_currentPiece = m_pieceCount > 0 ? 0 : -1;
    // The centre, normal, axes and reciprocal sizes must all be set before the gathering below,
    // because OnModelTriangle projects each triangle with them.
    m_centre = point;
    m_localCentre = m_sequence ? m_sequence->WorldToRoot(point) : point;
    m_normal = normal;
    m_timeUnseen = 0.0f;
    // Splats are stored in the sequence's root space, so their distances to later hits still hold
    // after the sequence has moved.
    m_splats.push_back(m_sequence ? m_sequence->WorldToRoot(point) : point);

    // The world's up axis laid into the decal's plane, and the axis across it.
    m_axisU = (Vector3d{0.0f, 0.0f, 1.0f} - normal.Scaled(normal.z)).NormalizeOrOnes();
    // A wall with normal (1,0,0) gets U = (0,0,1) and V = (0,-1,0). On level ground nothing of the
    // up axis is left, and NormalizeOrOnes supplies (1,1,1) so that U and V do not vanish.
    m_axisV = Cross(normal, m_axisU);

    float width;
    float height;
    if (m_material->flags & DecalMaterial::kSizeGiven) {
        width = m_material->width.Evaluate();
        height = m_material->height.Evaluate();
    } else {
        width = height = m_material->size.Evaluate();
    }
    // A zero size gives a reciprocal of 0 in place of a division by zero.
    m_reciprocalWidth = width != 0.0f ? 1.0f / width : 0.0f;
    m_reciprocalHeight = height != 0.0f ? 1.0f / height : 0.0f;
    // The search box reaches the whole larger side in each direction, not half of it, which leaves
    // room for any rotation. For 8 by 4 it reaches 8, while the mark's corners lie about 4.5 from
    // its centre.
    const float half = std::max(width, height);

    // An attached decal takes triangles only from its own sequence, so the limit and the count are
    // set here; the world query is given its limit as an argument.
    if (m_sequence) {
        AABB offsets;
        offsets.minimum = {-half, -half, -half};
        offsets.maximum = {half, half, half};
        primitiveLimit = kWorldQueryLimit;
        offeredCount = 0;
        m_sequence->CollectDecalTriangles(*this, point, offsets);
    } else if (Universe* universe = Universe::Get()) {
        universe->GatherGeometry(*this, point, {-half, -half, -half}, {half, half, half}, kWorldQueryFlags,
                                 kWorldQueryLimit);
    }
    // The counts are needed by Draw, which skips a piece whose counts are still 0.
    FinishPieces();
}

Decal::Piece* Decal::PieceFor(const Matrix* transform, MeshSequence* instance)
{
    // Both pointers must agree, since one transform may arrive with different instances and each
    // pair is drawn with its own matrix.
    auto matches = [&](const Piece& piece) {
        return piece.source == transform && piece.instance == instance;
    };
    // Triangles of one source tend to arrive together, so the last piece used is tried before the
    // whole list.
    if (m_currentPiece >= 0 && matches(m_pieces[m_currentPiece]))
        return &m_pieces[m_currentPiece];
    for (int i = 0; i < m_pieceCount; ++i)
        if (matches(m_pieces[i])) {
            m_currentPiece = i;
            return &m_pieces[i];
        }
    if (m_pieceCount >= kMaxPieces)
        return nullptr;
    Piece& piece = m_pieces[m_pieceCount];
    m_currentPiece = m_pieceCount++;
    // Only the pointer is kept. Without an instance the piece is drawn through it, so the matrix
    // has to outlive the decal.
    piece.source = transform;
    piece.instance = instance;
    piece.combined.SetIdentity();
    if (instance) {
        // The instance's own placement goes first, then the model transform.
        const Matrix* own = instance->GetSkinMatrix(0);
        Matrix first;
        first.SetIdentity();
        if (own)
            first = *own;
        // The product is worked out once, when the piece is made, and later splats that match the
        // piece reuse it.
        if (transform)
            Matrix::Multiply(first, *transform, piece.combined);
        else
            piece.combined = first;
    }
    piece.indices.clear();
    piece.vertices.Reset();
    piece.triangleCount = piece.indexCount = piece.vertexCount = 0;
    return &piece;
}

void Decal::OnModelTriangle(Material* material, const Vector3d& a, const Vector3d& b, const Vector3d& c,
                            const Matrix* transform, MeshSequence* instance)
{
    (void)material;
    // Counted before any test, so triangles that are turned down count as well.
    ++offeredCount;
    if (m_pieceCount >= kMaxPieces)
        return;
    Piece* piece = PieceFor(transform, instance);
    if (!piece)
        return;

    const Matrix* toWorld = piece->Transform();
    const Vector3d world[3] = {ToWorld(toWorld, a), ToWorld(toWorld, b), ToWorld(toWorld, c)};
    // The comparison is made in world space because m_normal is a world direction. A triangle
    // without area has a zero normal, gives 0 and is dropped here too.
    if (Dot(TriangleNormal(world[0], world[1], world[2]), m_normal) < kMinimumFacing)
        return;

    const float offsetU = m_cellOffsetU;
    const float offsetV = m_cellOffsetV;
    const float cell = m_cellSize;

    // The stored positions and normals stay in the space the triangle came in, because Draw
    // applies the piece's transform; the world corners serve only the facing test and the
    // projection.
    const Vector3d modelNormal = TriangleNormal(a, b, c);
    const Vector3d* corners[3] = {&a, &b, &c};
    ClipTriangleVertex clipped[3];
    for (int i = 0; i < 3; ++i) {
        const Vector3d d = world[i] - m_centre;
        // With a width of 8, a corner 4 units along U gives s = 0.5, and without rotation sp = 1,
        // the edge of the mark. The hit point itself gives 0.5 and 0.5.
        const float s = Dot(d, m_axisU) * m_reciprocalWidth;
        const float t = Dot(d, m_axisV) * m_reciprocalHeight;
        const float sp = s * m_textureMatrix.m[0][0] + t * m_textureMatrix.m[1][0] + m_textureMatrix.m[3][0];
        const float tp = s * m_textureMatrix.m[0][1] + t * m_textureMatrix.m[1][1] + m_textureMatrix.m[3][1];
        clipped[i].position = *corners[i];
        clipped[i].second = modelNormal;
        // This squeezes the 0 to 1 square into the atlas cell: a cell of 0.25 at offset 0.5 puts
        // the mark's middle at 0.625.
        clipped[i].u = offsetU + cell * sp;
        clipped[i].v = offsetV + cell * tp;
    }

    m_clip.textureSpace = 1;
    // The box is the cell itself in u and v. Cutting there keeps neighbouring atlas pictures out
    // of the mark.
    m_clip.box = ClipBox({offsetU, offsetV, 0.0f}, {offsetU + cell, offsetV + cell, 0.0f});
    auto vertex = [](const Vector3d& p, const Vector3d& n, float u, float v) {
        return UnlitVertex{p.x, p.y, p.z, n.x, n.y, n.z, u, v};
    };
    const int result = m_clip.ClipTriangleToVolume(clipped[0], clipped[1], clipped[2], m_polygon);
    // A triangle wholly inside is used as it was; m_polygon is read only for the clipped result,
    // and any other result adds nothing.
    if (result == ClipBox::kInside) {
        const UnlitVertex triangle[3] = {
            vertex(clipped[0].position, clipped[0].second, clipped[0].u, clipped[0].v),
            vertex(clipped[1].position, clipped[1].second, clipped[1].u, clipped[1].v),
            vertex(clipped[2].position, clipped[2].second, clipped[2].u, clipped[2].v)};
        AddTriangle(*piece, triangle);
    } else if (result == ClipBox::kClipped) {
        // The cut polygon becomes a fan round its first corner: five corners give (0,1,2), (0,2,3)
        // and (0,3,4).
        for (size_t i = 2; i < m_polygon.size(); ++i) {
            const ClipPolygonVertex& p0 = m_polygon[0];
            const ClipPolygonVertex& p1 = m_polygon[i - 1];
            const ClipPolygonVertex& p2 = m_polygon[i];
            const UnlitVertex triangle[3] = {vertex(p0.position, p0.second, p0.u, p0.v),
                                             vertex(p1.position, p1.second, p1.u, p1.v),
                                             vertex(p2.position, p2.second, p2.u, p2.v)};
            AddTriangle(*piece, triangle);
        }
    }
}

void Decal::AddTriangle(Piece& piece, const UnlitVertex corners[3])
{
    const Matrix* toWorld = piece.Transform();
    uint16_t indices[3];
    for (int i = 0; i < 3; ++i) {
        // The pool welds equal vertices, so an index may refer to a corner that an earlier
        // triangle added.
        const int32_t index = piece.vertices.AddVertex(corners[i]);
        if (index < 0)
            return; // the piece is full: the triangle is dropped
        indices[i] = static_cast<uint16_t>(index);
    }
    // The bounds and the index list change only once all three corners have a place, so the list
    // always holds whole triangles.
    for (int i = 0; i < 3; ++i)
        m_bounds.Grow(ToWorld(toWorld, {corners[i].x, corners[i].y, corners[i].z}));
    piece.indices.insert(piece.indices.end(), indices, indices + 3);
}

void Decal::FinishPieces()
{
    for (int i = 0; i < m_pieceCount; ++i) {
        Piece& piece = m_pieces[i];
        // The counts cover everything gathered so far, not just the last splat, because pieces
        // keep their contents between splats.
        piece.indexCount = static_cast<int32_t>(piece.indices.size());
        piece.triangleCount = piece.indexCount / 3;
        piece.vertexCount = piece.vertices.GetStagedCount();
    }
}

void Decal::ReduceStrength(float amount)
{
    // From 100, an amount of 30 leaves 70 and the target level 0.7, which Draw then approaches
    // over 0.3 of frame time. Nothing is removed here, even at 0.
    m_strength = std::min(m_strength - amount, 100.0f);
    if (m_strength <= 0.0f) {
        m_strength = 0.0f;
        m_targetLevel = 0.0f;
    } else {
        m_targetLevel = m_strength * 0.01f;
    }
    if (m_targetLevel != m_currentLevel)
        flags |= kLevelMoves;
}

const float* Decal::GetVertexValue(int32_t bindType, Material*, CustomMaterial*, uint32_t& floats)
{
    // The pointers returned lead into this decal's own arrays, which Draw refreshes before it
    // submits any geometry.
    floats = 4;
    if (bindType == kColourBind)
        return m_colour;
    if (bindType == kRectangleBind)
        return m_rectangle;
    floats = 0;
    return nullptr;
}

bool Decal::Animate(Material*& drawn)
{
    Anim* animation = m_texture ? m_texture->stages[0].GetAnimation() : nullptr;
    // Without an animation the full rectangle set by Draw stays in force.
    if (!animation)
        return true;
    // The frame stays -1 for a decal that does not play, and its material is then not replaced
    // below.
    int32_t frame = -1;
    if (flags & kAnimated) {
        const int32_t last = std::max(m_frameCount - 1, 0);
        if (flags & kFrozen) {
            frame = last;
        } else {
            RenderCore* core = RenderCore::Get();
            const float now = core ? core->GetEngineTime() : m_startTime;
            // Frames are rounded to the nearest: 0.26 at a rate of 10 gives frame 3. An animation
            // of 8 frames therefore ends at 0.75, when 7.5 rounds to 8.
            frame = static_cast<int32_t>(std::lround((now - m_startTime) * m_frameRate));
            if (frame >= m_frameCount) {
                if (!(m_material->flags & DecalMaterial::kFreeze)) {
                    flags |= kRemove;
                    return false;
                }
                // Once set, this flag holds the last frame without looking at the clock again.
                flags |= kFrozen;
                frame = last;
            }
            frame = std::max(frame, 0);
        }
    }
    float s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
    Material* chosen = animation->TransformTexCoords(m_texture, frame, s0, t0, s1, t1);
    m_rectangle[0] = s0;
    m_rectangle[1] = t0;
    // Corners become an offset and a scale: s0 = 0.25 and s1 = 0.5 give offset 0.25 and scale
    // 0.25.
    m_rectangle[2] = s1 - s0;
    m_rectangle[3] = t1 - t0;
    if ((flags & kAnimated) && chosen) {
        if (chosen != m_texture) {
            // The frame's own material is changed, not a copy, so that each frame is drawn with
            // the same stage setting and vertex shader as the decal's texture.
            chosen->stages[0].textureStage = m_texture->stages[0].textureStage;
            chosen->vertexShader = m_texture->vertexShader;
        }
        drawn = chosen;
    }
    return true;
}

bool Decal::Draw(float frameTime, bool setShaderColour)
{
    if (flags & kRemove)
        return false;
    RenderCore* core = RenderCore::Get();
    const Vector3d eye = core ? core->GetCameraOrigin() : Vector3d{};
    const Vector3d& position = m_sequence ? m_sequence->GetPosition() : m_centre;
    const float distanceSquared = eye.DistanceSquared(position);
    // This return comes before the time is added, so an attached decal does not age while it is
    // out of range.
    if (distanceSquared > m_material->rangeSquared)
        return m_sequence != nullptr; // an attached decal waits, hidden; a world decal goes

    m_timeUnseen += frameTime;
    std::copy(m_material->colour, m_material->colour + 4, m_colour);
    float alpha = m_material->colour[3];
    m_rectangle[0] = m_rectangle[1] = 0.0f;
    m_rectangle[2] = m_rectangle[3] = 1.0f;

    Material* drawn = m_texture;
    if (!Animate(drawn))
        return false;

    if (m_material->flags & DecalMaterial::kFades) {
        // With this flag m_timeUnseen is never reset here and so measures the age since the last
        // splat: 1 of a fade time of 4 leaves an alpha factor of 0.75.
        if (m_material->fadeTime < m_timeUnseen)
            return false;
        alpha *= 1.0f - m_timeUnseen / m_material->fadeTime;
    } else {
        bool visible;
        if (m_sequence) {
            bool translucent = false;
            // An attached decal is hidden while its sequence is drawn translucent.
            visible = m_sequence->WasDrawnRecently(translucent) && !translucent;
        } else {
            const float box[6] = {m_bounds.minimum.x, m_bounds.minimum.y, m_bounds.minimum.z,
                                  m_bounds.maximum.x, m_bounds.maximum.y, m_bounds.maximum.z};
            visible = !core || core->FrustumTestBox(box) != 3;
        }
        if (!visible) {
            // An unseen world decal without a keeping flag lasts ten seconds; an attached one
            // stays as long as its sequence keeps it.
            const bool kept = (m_material->flags & (DecalMaterial::kKeep | DecalMaterial::kInfinite)) ||
                              m_sequence || m_timeUnseen <= kUnseenSeconds;
            return kept;
        }
        m_timeUnseen = 0.0f;
        if (distanceSquared >= 1.0f) {
            m_distanceSquared = distanceSquared;
            // Alpha falls in a straight line with distance: at 250 of a range of 1000 the factor
            // is 0.75.
            alpha *= 1.0f - std::clamp(std::sqrt(distanceSquared) * m_material->reciprocalRange, 0.0f, 1.0f);
        }
    }

    if (flags & kLevelMoves) {
        // The min and max stop exactly on the target, which makes the equality test below
        // reliable.
        if (m_currentLevel < m_targetLevel)
            m_currentLevel = std::min(m_currentLevel + kLevelUpRate * frameTime, m_targetLevel);
        else
            m_currentLevel = std::max(m_currentLevel - kLevelDownRate * frameTime, m_targetLevel);
        if (m_currentLevel == m_targetLevel) {
            flags &= ~kLevelMoves;
            // Only a level that has come to rest at 0 ends the decal, so a weakened one fades out
            // before it goes.
            if (m_targetLevel <= 0.0f)
                return false;
        }
    }
    alpha *= m_currentLevel;
    m_colour[3] = alpha;

    // Without a renderer the ageing and fading above have still taken place.
    if (!core)
        return true;
    // The colour goes in as the texture factor of a block of the decals' own states, which the material's
    // binding combines with.
    if (setShaderColour) {
        // The packed order is alpha, red, green, blue from the highest byte down.
        const uint32_t argb = uint32_t(ColourByte(alpha)) << 24 | uint32_t(ColourByte(m_colour[0])) << 16 |
                              uint32_t(ColourByte(m_colour[1])) << 8 | uint32_t(ColourByte(m_colour[2]));
        core->PushRenderState(kRenderSetMask, kRenderClearMask, argb, 1024.0f, 16, 0.1f, 0.9f, 0xFFFFFFFFu, 0,
                              5, 6);
        if (platform::Device* device = core->GetDevice()) {
            platform::Matrix4 transform;
            // The scale goes on the diagonal and the offset into the third row, matching the
            // layout of m_rectangle.
            transform.m[0][0] = m_rectangle[2];
            transform.m[1][1] = m_rectangle[3];
            transform.m[2][0] = m_rectangle[0];
            transform.m[2][1] = m_rectangle[1];
            device->SetTransform(platform::TransformId::Texture0, transform);
        }
    }
    // Decals can share a material, so the link to this one is set again right before its own draw.
    if (drawn)
        drawn->userData = this;
    for (int i = 0; i < m_pieceCount; ++i) {
        Piece& piece = m_pieces[i];
        if (piece.indexCount == 0 || piece.vertexCount == 0)
            continue;
        core->SetWorldTransform(piece.Transform());
        core->DrawIndexedUser(drawn, nullptr, 0, uint32_t(piece.indexCount), piece.indices.data(),
                              uint32_t(piece.vertexCount), piece.vertices.Vertex(0));
    }
    // This matches the push above; no path between the two returns.
    if (setShaderColour)
        core->PopRenderState();
    return true;
}
