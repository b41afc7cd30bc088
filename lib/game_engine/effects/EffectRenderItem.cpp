// Drawing one effect layer: the choice of primitive and what the renderer is given.
#include "game_engine/effects/EffectRenderItem.h"

#include "game_engine/core/Matrix.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFrameContext.h"
#include "game_engine/effects/EffectLayerState.h"
#include "game_engine/effects/EffectRound.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/PointTrail.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"

#include <cmath>

namespace {

// Turns one effect layer into renderer calls. Draw first works out the layer's point and frame,
// then may fade the colour by the viewing angle. The material part picks one primitive, in the
// order point trail, motion beam, two-point shape, then single quad or sprite. The mesh part
// follows independently, so a layer can draw both, and it shares the point and the faded colour.
// The flags say which value pointers count, and a pointer is checked along with its flag before it
// is read.
constexpr float kTwoPi = 6.28318530718f;
// Texture-factor blending of a translucent mesh layer: source alpha over the inverse source alpha.
constexpr int32_t kBlendSourceAlpha = 5;
constexpr int32_t kBlendInverseSourceAlpha = 6;

Vector3d VectorAt(const float* values)
{
    return values ? Vector3d{values[0], values[1], values[2]} : Vector3d{};
}

// The matrix with its translation cleared.
Matrix WithoutTranslation(const Matrix& matrix)
{
    // Needed where a turn is combined with a frame: the place is supplied separately as a point,
    // so a translation left in would count twice.
    Matrix out = matrix;
    out.m[3][0] = out.m[3][1] = out.m[3][2] = 0.0f;
    return out;
}

// Gives a per-frame override record the layer's colour, as texture factor, blended when translucent. The
// record's colour block is kept from frame to frame, so that drawing allocates nothing once it exists.
void PrepareOverride(CustomMaterial& override, uint32_t colour)
{
    // The colour block is taken out while ReleaseOverrides runs and put back afterwards, so
    // dropping the uv or hide overrides doesn't cost a new allocation.
    if (override.uv || override.hide) {
        CustomColor* kept = override.color;
        override.color = nullptr;
        override.ReleaseOverrides();
        override.color = kept;
    }
    override.RemoveSwaps(nullptr);
    override.options = 0;
    override.setMask = 0;
    override.clearMask = 0;
    CustomColor* record = override.EnsureColor();
    if (!record)
        return;
    *record = CustomColor{};
    record->tFactor = colour;
    override.setMask = RS_TFACTOR;
    // The top byte is the alpha: 0x80FFFFFF has 128 and gets the blend states, while 0xFF808080
    // has 255 and only sets the texture factor.
    if ((colour >> 24) < 255) {
        record->srcBlend = kBlendSourceAlpha;
        record->destBlend = kBlendInverseSourceAlpha;
        override.setMask |= RS_ALPHA | RS_SOURCEBLEND | RS_DESTBLEND | RS_FORCE_ALPHA_TFACTOR;
    }
}

} // namespace

void EffectRenderItem::Draw(const Matrix* transform, const Vector3d& origin, EffectFrameContext& context,
                            const Matrix* rotation, EffectLayerState& layer, float frameTime,
                            uint32_t instanceFlags)
{
    if ((layer.flags & EffectLayerState::kDead) || !(flags & (kMaterial | kMesh)))
        return;
    RenderCore* core = RenderCore::Get();

    Vector3d point = origin;
    if ((flags & kLayerOffset) && layerOffset) {
        Vector3d turned = VectorAt(layerOffset);
        // The offset is turned as a direction, without the transform's translation, since the
        // origin already gives the place.
        if (transform)
            transform->TransformNormal(VectorAt(layerOffset), turned);
        point = point + turned;
    }

    if ((flags & kMaterial) && material && core) {
        // E: the transform, else the rotation; the orientation turns it.
        Matrix oriented;
        const Matrix* frame = transform ? transform : rotation;
        if ((flags & kOrientation) && orientation) {
            Matrix turn;
            turn.SetRotationFromRadians(orientation[0], orientation[1], orientation[2]);
            if (frame)
                Matrix::Multiply(turn, WithoutTranslation(*frame), oriented);
            else
                oriented = turn;
            frame = &oriented;
        }

        if (flags & (kFadeHeadOn | kFadeSide)) {
            Vector3d axis = (flags & kFadeHeadOn) ? Vector3d{1.0f, 0.0f, 0.0f} : Vector3d{0.0f, 1.0f, 0.0f};
            if (frame) {
                Vector3d turned;
                frame->TransformNormal(axis, turned);
                axis = turned;
            }
            // Fades the layer as its axis lines up with the view. A facing of 0.5 gives k = 230,
            // and an alpha of 255 becomes 255 * 230 / 256 = 229. At 0.45 or less k reaches 256 and
            // the colour is left alone; at 0.95 or more k is below 1 and Draw ends, mesh included.
            const int32_t k =
                EffectRoundToInt((0.95f - std::fabs(core->FacingToCamera(point, axis))) * 512.0f);
            if (k < 1)
                return;
            if (k < 255)
                colour = (colour & 0x00FFFFFFu) | ((((colour >> 24) * static_cast<uint32_t>(k)) / 256) << 24);
        }

        const bool hasSize = (flags & kSize) && size;
        const bool hasWidth = (flags & kWidth) && width;
        if (layer.pointTrail && hasWidth) {
            PointTrail& trail = *layer.pointTrail;
            // Each Draw adds a point to the trail, which lives in the layer state and so builds up
            // over successive calls.
            trail.AddPoint(point, frameTime);
            trail.width = *width;
            trail.colour = colour;
            core->RenderPointTrail(material, frameIndex, trail);
        } else if (flags & kOrientToMotion) {
            if (hasSize || hasWidth) {
                Vector3d direction = motionDirection;
                direction.NormalizeOrOnes();
                // A missing width or size borrows the other value, so a lone size of 4 gives a
                // beam 4 long and 4 across.
                const float across = hasWidth ? *width : *size;
                const float length = hasSize ? *size : *width;
                // The beam reaches back from the point against the motion: at (10, 0, 0), moving
                // along +x with length 4, the tail is (6, 0, 0).
                const Vector3d tail{point.x - length * direction.x, point.y - length * direction.y,
                                    point.z - length * direction.z};
                core->DrawBeam(material, frameIndex, point, tail, across, sizeX, colour);
            }
        } else if (flags & (kPointPair | kPointPair2)) {
            if (hasWidth) {
                // An end whose flag is not set stays at zero, which is the layer's point once the
                // frame and point are applied.
                const Vector3d first = (flags & kPointPair2) ? VectorAt(pointPair2) : Vector3d{};
                const Vector3d second = (flags & kPointPair) ? VectorAt(pointPair) : Vector3d{};
                if (flags & kAlignWorld)
                    core->DrawRibbonQuad(material, frameIndex, first, second, *width, colour, frame, point);
                else
                    core->DrawBeamTransformed(material, frameIndex, first, second, *width, sizeX, colour,
                                              frame, point);
            }
        } else if (hasSize || hasWidth) {
            const float length = hasSize ? *size : *width;
            const float across = hasWidth ? *width : *size;
            if (flags & kAlignWorld) {
                // Centred on the point along the frame's x axis: a length of 6 runs from -3 to 3.
                core->DrawRibbonQuad(material, frameIndex, {-length * 0.5f, 0.0f, 0.0f},
                                     {length * 0.5f, 0.0f, 0.0f}, across, colour, frame, point);
            } else {
                const int32_t turn = (flags & kAngle) && angle ? EffectRoundToInt(*angle) : 0;
                core->DrawScreenSprite(material, frameIndex, point, across, length, sizeX, sizeY, turn,
                                       colour, (flags & kCentered) != 0);
            }
        }
    }

    if ((flags & kMesh) && mesh && !(instanceFlags & Effect::kTrailDecayStarted)) {
        MeshRender* queue = MeshRender::Get();
        Matrix* matrix = queue ? queue->NextMatrix() : nullptr;
        if (!matrix)
            return;
        if (transform)
            *matrix = *transform;
        else
            matrix->SetIdentity();
        if ((flags & kOrientation) && orientation) {
            Matrix turn;
            turn.SetRotationFromRadians(orientation[0], orientation[1], orientation[2]);
            if (transform)
                Matrix::Multiply(turn, WithoutTranslation(*transform), *matrix);
            else
                *matrix = turn;
        } else if (flags & kOrientToMotion) {
            Vector3d d = motionDirection;
            d.NormalizeOrOnes();
            // The clamp matters because rounding can leave d.z just past 1, where asin gives NaN.
            // A full turn is 16384 units, so straight up gives 4096.
            const int32_t pitch =
                EffectRoundToInt(std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.z))) * 16384.0f / kTwoPi);
            // The mask wraps negative angles into 0 to 16383: a direction along -y gives -4096,
            // which becomes 12288.
            const int32_t yaw = EffectRoundToInt(std::atan2(d.y, d.x) * 16384.0f / kTwoPi) & 0x3FFF;
            matrix->SetRotationFromAngleValues(0, -pitch, yaw);
        }
        if ((flags & kScale) && scale) {
            Matrix stretch;
            stretch.SetIdentity();
            stretch.m[0][0] = scale[0];
            stretch.m[1][1] = scale[1];
            stretch.m[2][2] = scale[2];
            // The stretch is the first factor, so it acts along the mesh's own axes before the
            // rotation.
            Matrix::Multiply(stretch, *matrix, *matrix);
        }
        // Written last, so the layer's point replaces the translation copied from the transform
        // and takes in the layer offset.
        matrix->m[3][0] = point.x;
        matrix->m[3][1] = point.y;
        matrix->m[3][2] = point.z;

        CustomMaterial* override = nullptr;
        // Opaque white would change nothing, so the mesh then draws with its own materials and no
        // override record is used up.
        if (colour != 0xFFFFFFFFu) {
            override = queue->NextCustomMaterial();
            if (override)
                PrepareOverride(*override, colour);
        }
        mesh->Render(context.camera, matrix, nullptr, override, 0, nullptr);
    }
}
