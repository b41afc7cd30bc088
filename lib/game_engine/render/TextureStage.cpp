// Applying texture-stage records to the device and animating their texture coordinates.
#include "game_engine/render/TextureStage.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderCore.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxTypes.h"

#include <cmath>
#include <cstring>

namespace {

using platform::StageStateId;

// Texture matrices go to stages 0 to 3 only.
constexpr uint32_t kTransformStages = 4;

// Sends one state of a stage when there is no previous record or its value differs.
class StageSender {
public:
    // The previous record may be null; then both Send overloads pass every value on.
    StageSender(platform::Device* device, uint32_t stage, const TextureStage* previous)
        : m_device(device), m_stage(stage), m_previous(previous)
    {
    }

    // The member pointer picks the same field in both records, so one function serves all the
    // integer states.
    void Send(StageStateId id, uint32_t TextureStage::*field, const TextureStage& record) const
    {
        if (!m_previous || m_previous->*field != record.*field)
            Set(id, record.*field);
    }
    // Values are compared as floats but sent as their bit pattern, since the device call takes a
    // 32-bit integer.
    void Send(StageStateId id, float TextureStage::*field, const TextureStage& record) const
    {
        if (!m_previous || m_previous->*field != record.*field)
            Set(id, platform::FloatBits(record.*field));
    }
    // Sends without comparing. Apply uses it directly for alpha values that don't come from a
    // record, where the previous record says nothing useful.
    void Set(StageStateId id, uint32_t value) const
    {
        if (m_device)
            m_device->SetTextureStageState(m_stage, id, value);
    }

private:
    platform::Device* m_device;
    uint32_t m_stage;
    const TextureStage* m_previous;
};

// Index of the first entry for the material, or -1. The count is capped at kMaxEntries so that a
// larger one can't lead past the arrays.
int FindEntry(Material* const* materials, int32_t count, const Material* material)
{
    for (int i = 0; i < count && i < CustomUV::kMaxEntries; ++i)
        if (materials[i] == material)
            return i;
    return -1;
}

} // namespace

// Starting from identity makes the result usable before any computation, for instance when Compute
// is called with frame -1, which equals the initial lastFrame.
TexGen::TexGen()
{
    result.SetIdentity();
    fixedMatrix.SetIdentity();
}

const Matrix* TexGen::Compute(int32_t frame)
{
    // Nothing moves here, so neither the frame nor the result is touched, and the matrix goes out
    // without the third-row change made at the end.
    if ((genFlags & kFixedMatrix) && !(genFlags & (kScroll | kRotate)))
        return &fixedMatrix;
    // The record is shared, so a second material in the same frame must not add the frame time
    // again.
    if (frame == lastFrame)
        return &result;
    lastFrame = frame;
    const RenderCore* core = RenderCore::Get();
    // Without a renderer no time passes and the animation stands still.
    const float t = core ? core->GetFrameTime() : 0.0f;

    float u = 0.0f;
    float v = 0.0f;
    if (genFlags & kScroll) {
        // Offsets build up over frames: speedU 0.5 with a frame of 0.02 seconds adds 0.01.
        offsetU += t * speedU;
        offsetV += t * speedV;
        u = offsetU;
        v = offsetV;
    }

    Matrix m;
    m.SetIdentity();
    if (genFlags & kRotate) {
        angle += t * rotateRate;
        // Rotation about the centre: move the centre to the origin, rotate, move it back.
        Matrix toOrigin;
        // Translations sit in the fourth row, as for row vectors. With centre (0.5, 0.5) and a
        // quarter turn, (1, 0.5) moves to (0.5, 0), turns to (0, 0.5) and ends at (0.5, 1).
        toOrigin.SetIdentity();
        toOrigin.m[3][0] = -centerU;
        toOrigin.m[3][1] = -centerV;
        Matrix rotation;
        rotation.SetIdentity();
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        rotation.m[0][0] = c;
        rotation.m[0][1] = s;
        rotation.m[1][0] = -s;
        rotation.m[1][1] = c;
        // The move back shares the rotation's matrix, as its fourth row is applied after the turn.
        rotation.m[3][0] = centerU;
        rotation.m[3][1] = centerV;
        Matrix::Multiply(toOrigin, rotation, m);
        // Scrolling is multiplied in after the rotation, so its direction stays along the texture
        // axes and doesn't turn with the angle.
        if (genFlags & kScroll) {
            Matrix scroll;
            scroll.SetIdentity();
            scroll.m[3][0] = u;
            scroll.m[3][1] = v;
            Matrix::Multiply(m, scroll, m);
        }
    } else {
        m.m[3][0] = u;
        m.m[3][1] = v;
        m.m[3][2] = 0.0f;
    }
    // Reached with a fixed matrix only when it is combined with scroll or rotation; it then
    // applies after both.
    if (genFlags & kFixedMatrix)
        Matrix::Multiply(m, fixedMatrix, m);

    // A two-component coordinate goes in as (u, v, 1): the third row carries the offset for it.
    result = m;
    // With an offset of (0.25, 0) the third row becomes (0.25, 0, 1), so (u, v, 1) yields u +
    // 0.25.
    result.m[2][0] = m.m[3][0];
    result.m[2][1] = m.m[3][1];
    result.m[2][2] = 1.0f;
    return &result;
}

void TextureStage::Reset()
{
    // The animation must be freed before the assignment, which overwrites texGen with the fresh
    // record's null pointer and would lose it.
    ReleaseTexGen();
    *this = TextureStage(name);
}

TexGen* TextureStage::EnsureTexGen()
{
    if (!texGen)
        if (MyMem* memory = MyMem::Get())
            texGen = memory->New<TexGen>();
    return texGen;
}

void TextureStage::ReleaseTexGen()
{
    if (texGen)
        if (MyMem* memory = MyMem::Get())
            memory->Delete(texGen);
    // Clearing the pointer makes a repeated call harmless, such as Reset followed later by the
    // destructor.
    texGen = nullptr;
}

// Sends the plain states as differences from the previous record, then computes and sends the
// texture matrix. A false result means this record doesn't describe what the device holds, so it
// can't serve as the previous one for the next call.
bool TextureStage::Apply(platform::Device* device, uint32_t stage, const TextureStage* previous,
                         Material* material, CustomMaterial* custom, int alphaMode)
{
    const StageSender sender(device, stage, previous);
    sender.Send(StageStateId::ColorOp, &TextureStage::colorOp, *this);
    sender.Send(StageStateId::ColorArg1, &TextureStage::colorArg1, *this);
    sender.Send(StageStateId::ColorArg2, &TextureStage::colorArg2, *this);

    bool exact = true;
    if (alphaMode == 0) {
        sender.Send(StageStateId::AlphaOp, &TextureStage::alphaOp, *this);
        sender.Send(StageStateId::AlphaArg1, &TextureStage::alphaArg1, *this);
        sender.Send(StageStateId::AlphaArg2, &TextureStage::alphaArg2, *this);
    } else if (alphaMode == 2) {
        // The override is sent unconditionally because the previous record's alpha fields don't
        // tell whether the device already has it.
        sender.Set(StageStateId::AlphaOp, platform::kOpModulate);
        sender.Set(StageStateId::AlphaArg1, platform::kArgTFactor);
        sender.Set(StageStateId::AlphaArg2, platform::kArgCurrent);
        exact = false;
    } else {
        // Selecting argument 1 ignores the second argument, so none is sent.
        sender.Set(StageStateId::AlphaOp, platform::kOpSelectArg1);
        sender.Set(StageStateId::AlphaArg1, platform::kArgTFactor);
        exact = false;
    }

    sender.Send(StageStateId::BumpEnvMat00, &TextureStage::bumpEnvMat00, *this);
    sender.Send(StageStateId::BumpEnvMat01, &TextureStage::bumpEnvMat01, *this);
    sender.Send(StageStateId::BumpEnvMat10, &TextureStage::bumpEnvMat10, *this);
    sender.Send(StageStateId::BumpEnvMat11, &TextureStage::bumpEnvMat11, *this);
    sender.Send(StageStateId::TexCoordIndex, &TextureStage::texCoordIndex, *this);
    sender.Send(StageStateId::AddressU, &TextureStage::addressU, *this);
    sender.Send(StageStateId::AddressV, &TextureStage::addressV, *this);
    sender.Send(StageStateId::AddressW, &TextureStage::addressW, *this);
    sender.Send(StageStateId::BorderColor, &TextureStage::borderColor, *this);
    sender.Send(StageStateId::MagFilter, &TextureStage::magFilter, *this);
    sender.Send(StageStateId::MinFilter, &TextureStage::minFilter, *this);
    sender.Send(StageStateId::MipFilter, &TextureStage::mipFilter, *this);
    sender.Send(StageStateId::MipMapLodBias, &TextureStage::mipMapLodBias, *this);
    sender.Send(StageStateId::MaxMipLevel, &TextureStage::maxMipLevel, *this);
    sender.Send(StageStateId::MaxAnisotropy, &TextureStage::maxAnisotropy, *this);
    sender.Send(StageStateId::BumpEnvLScale, &TextureStage::bumpEnvLScale, *this);
    sender.Send(StageStateId::BumpEnvLOffset, &TextureStage::bumpEnvLOffset, *this);
    sender.Send(StageStateId::TextureTransformFlags, &TextureStage::textureTransformFlags, *this);
    sender.Send(StageStateId::ColorArg0, &TextureStage::colorArg0, *this);
    sender.Send(StageStateId::AlphaArg0, &TextureStage::alphaArg0, *this);
    sender.Send(StageStateId::ResultArg, &TextureStage::resultArg, *this);

    // Without an animation the device's texture matrix for this stage is left as it was.
    if (!texGen)
        return exact;

    // The instance's own scroll and rotation of this material replace the record's for this computation;
    // what they accumulate goes back to the instance.
    CustomUV* overrides = nullptr;
    int scroll = -1;
    int rotate = -1;
    if (custom && (custom->options & (CustomMaterial::kScroll | CustomMaterial::kRotate)))
        overrides = custom->EnsureUV();
    // The override's state is loaded into the shared animation, so Compute runs unchanged for this
    // material.
    if (overrides && (custom->options & CustomMaterial::kScroll)) {
        scroll = FindEntry(overrides->scrollMaterial, overrides->scrollCount, material);
        if (scroll >= 0) {
            texGen->offsetU = overrides->scrollOffsetU[scroll];
            texGen->offsetV = overrides->scrollOffsetV[scroll];
            texGen->speedU = overrides->scrollSpeedU[scroll];
            texGen->speedV = overrides->scrollSpeedV[scroll];
            // Another material may already have had this record computed in this frame; without
            // the reset Compute would return that material's matrix.
            texGen->lastFrame = -1;
        }
        // Cleared even when the material has no entry in the list.
        exact = false;
    }
    if (overrides && (custom->options & CustomMaterial::kRotate)) {
        rotate = FindEntry(overrides->rotateMaterial, overrides->rotateCount, material);
        if (rotate >= 0) {
            texGen->angle = overrides->rotateAngle[rotate];
            texGen->rotateRate = overrides->rotateRate[rotate];
            texGen->lastFrame = -1;
        }
    }

    const Matrix* matrix = texGen->Compute(RenderCounters::frame);
    // Saved after Compute has advanced the offsets, so the instance goes on from here in the next
    // frame.
    if (scroll >= 0) {
        overrides->scrollOffsetU[scroll] = texGen->offsetU;
        overrides->scrollOffsetV[scroll] = texGen->offsetV;
    }
    if (rotate >= 0)
        overrides->rotateAngle[rotate] = texGen->angle;

    if (device && stage < kTransformStages) {
        platform::Matrix4 transform;
        // A raw copy: the engine matrix and the device matrix must keep the same element order and
        // float layout.
        std::memcpy(transform.m, matrix->m, sizeof(transform.m));
        // Relies on the transform ids of the texture stages following one another from Texture0.
        device->SetTransform(static_cast<platform::TransformId>(
                                 static_cast<uint32_t>(platform::TransformId::Texture0) + stage),
                             transform);
    }
    return exact;
}
