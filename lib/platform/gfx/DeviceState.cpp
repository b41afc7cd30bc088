// Defaults of device state and the recording, capture and replay of state blocks.
#include "platform/gfx/DeviceState.h"

#include "platform/gfx/Device.h"

namespace platform {

// Supplies the values a fresh device starts with, keeps a device's current state, and records
// state blocks. The two default functions take raw indices so that DeviceState::Reset can fill its
// tables by looping over them; states not listed default to 0. StateBlockRecord holds only the
// entries that were recorded: Apply sends them to a device, and Capture overwrites their values
// with the device's current ones without adding or dropping entries. It owns a reference to each
// texture it holds.
uint32_t DefaultRenderState(uint32_t state)
{
    switch (static_cast<RenderStateId>(state)) {
    case RenderStateId::ZEnable:
        return 1;
    case RenderStateId::FillMode:
        return kFillSolid;
    case RenderStateId::ShadeMode:
        return kShadeGouraud;
    case RenderStateId::ZWriteEnable:
        return 1;
    case RenderStateId::SrcBlend:
        return kBlendOne;
    case RenderStateId::DestBlend:
        return kBlendZero;
    case RenderStateId::CullMode:
        return kCullCounterClockwise;
    case RenderStateId::ZFunc:
        return kCmpLessEqual;
    case RenderStateId::AlphaFunc:
        return kCmpAlways;
    case RenderStateId::FogEnd:
    case RenderStateId::FogDensity:
        // States are stored as 32-bit integers, so a float travels as its bit pattern: 1.0 is
        // 0x3F800000, not the integer 1.
        return FloatBits(1.0f);
    case RenderStateId::TextureFactor:
        return 0xFFFFFFFFu;
    case RenderStateId::Lighting:
    case RenderStateId::ColorVertex:
    case RenderStateId::LocalViewer:
        return 1;
    case RenderStateId::DiffuseMaterialSource:
        return kMaterialSourceColor1;
    case RenderStateId::SpecularMaterialSource:
        return kMaterialSourceColor2;
    case RenderStateId::ColorWriteEnable:
        return 0xF;
    default:
        return 0;
    }
}

// The stage matters for only three states. Stage 0 modulates colour and takes alpha from its first
// argument, while later stages start disabled; each stage reads the coordinate set of its own
// number, so stage 2 defaults to set 2.
uint32_t DefaultStageState(uint32_t stage, uint32_t state)
{
    switch (static_cast<StageStateId>(state)) {
    case StageStateId::ColorOp:
        return stage == 0 ? kOpModulate : kOpDisable;
    case StageStateId::AlphaOp:
        return stage == 0 ? kOpSelectArg1 : kOpDisable;
    case StageStateId::ColorArg1:
    case StageStateId::AlphaArg1:
        return kArgTexture;
    case StageStateId::ColorArg2:
    case StageStateId::AlphaArg2:
    case StageStateId::ColorArg0:
    case StageStateId::AlphaArg0:
    case StageStateId::ResultArg:
        return kArgCurrent;
    case StageStateId::TexCoordIndex:
        return stage;
    case StageStateId::AddressU:
    case StageStateId::AddressV:
    case StageStateId::AddressW:
        return kAddressWrap;
    case StageStateId::MagFilter:
    case StageStateId::MinFilter:
        return kFilterPoint;
    case StageStateId::MaxAnisotropy:
        return 1;
    default:
        return 0;
    }
}

void DeviceState::Reset()
{
    for (uint32_t s = 0; s < kRenderStateCount; ++s)
        renderStates[s] = DefaultRenderState(s);
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
        for (uint32_t s = 0; s < kStageStateCount; ++s)
            stageStates[stage][s] = DefaultStageState(stage, s);
    view = projection = world = Matrix4{};
    for (Matrix4& m : texture)
        m = Matrix4{};
    viewport = Viewport{};
    material = Material{};
    lights.clear();
    fvf = 0;
}

// Shares the lookup of the const overload. Removing const is legitimate because this object was
// not const to begin with.
Matrix4* DeviceState::Transform(TransformId which)
{
    return const_cast<Matrix4*>(static_cast<const DeviceState*>(this)->Transform(which));
}

// Null stands for an identifier that has no matrix here, so callers must test the result before
// using it.
const Matrix4* DeviceState::Transform(TransformId which) const
{
    const uint32_t id = static_cast<uint32_t>(which);
    if (which == TransformId::View)
        return &view;
    if (which == TransformId::Projection)
        return &projection;
    if (which == TransformId::World)
        return &world;
    // Texture0 to Texture7 must stay consecutive, since the distance from Texture0 is the array
    // index: Texture3 gives texture[3].
    if (id >= static_cast<uint32_t>(TransformId::Texture0) &&
        id <= static_cast<uint32_t>(TransformId::Texture7))
        return &texture[id - static_cast<uint32_t>(TransformId::Texture0)];
    return nullptr;
}

// Gives back the references taken in SetTexture. A null entry is a recorded "no texture" and holds
// none.
StateBlockRecord::~StateBlockRecord()
{
    for (auto& [stage, texture] : textures)
        if (texture)
            texture->Release();
}

// The new texture gains its reference before the old one loses its own. When both are the same
// object and this record holds the last reference, the other order would destroy it before it is
// stored again.
void StateBlockRecord::SetTexture(uint32_t stage, BaseTexture* texture)
{
    if (texture)
        texture->AddRef();
    auto it = textures.find(stage);
    if (it != textures.end()) {
        if (it->second)
            it->second->Release();
        it->second = texture;
    } else {
        // A null is stored too, so that replaying the block unbinds the stage instead of leaving
        // it alone.
        textures[stage] = texture;
    }
}

// Touches only what was recorded and leaves the rest of the device's state as it is. Results are
// ignored, so one refused value does not stop those after it.
void StateBlockRecord::Apply(Device& device) const
{
    for (const auto& [state, value] : renderStates)
        device.SetRenderState(static_cast<RenderStateId>(state), value);
    for (const auto& [index, light] : lights)
        device.SetLight(index, light);
    for (const auto& [index, enable] : lightEnables)
        device.LightEnable(index, enable);
    if (material)
        device.SetMaterial(*material);
    for (const auto& [which, matrix] : transforms)
        device.SetTransform(static_cast<TransformId>(which), matrix);
    if (viewport)
        device.SetViewport(*viewport);
    // This asks whether a format was recorded, not whether it is nonzero; a recorded 0 is sent as
    // well.
    if (fvf)
        device.SetVertexFormat(*fvf);
    // The key is the pair of stage and state, in that order.
    for (const auto& [key, value] : stageStates)
        device.SetTextureStageState(key.first, static_cast<StageStateId>(key.second), value);
    for (const auto& [stage, texture] : textures)
        device.SetTexture(stage, texture);
}

// The recorded entries decide what is read: a block with two render states still has exactly those
// two afterwards, with new values written in place through the references.
void StateBlockRecord::Capture(const Device& device)
{
    for (auto& [state, value] : renderStates)
        device.GetRenderState(static_cast<RenderStateId>(state), value);
    for (auto& [index, light] : lights)
        device.GetLight(index, light);
    for (auto& [index, enable] : lightEnables)
        device.GetLightEnable(index, enable);
    if (material)
        device.GetMaterial(*material);
    for (auto& [which, matrix] : transforms)
        device.GetTransform(static_cast<TransformId>(which), matrix);
    if (viewport)
        device.GetViewport(*viewport);
    if (fvf)
        *fvf = device.GetVertexFormat();
    for (auto& [key, value] : stageStates)
        device.GetTextureStageState(key.first, static_cast<StageStateId>(key.second), value);
    // GetTexture adds no reference, so storing its pointer directly would leave the record
    // releasing one it never took. SetTexture balances the count, and because the stage already
    // has an entry it inserts nothing into the map being walked.
    for (auto& [stage, texture] : textures)
        SetTexture(stage, device.GetTexture(stage));
}

} // namespace platform
