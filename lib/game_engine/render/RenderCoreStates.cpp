// The renderer's render-state blocks: the stack, application with differences, full application, and the
// state of a material binding.
#include "game_engine/render/RenderCore.h"

#include "game_engine/mesh/GeometryConstants.h"
#include "game_engine/render/Light.h"
#include "game_engine/render/Material.h"
#include "platform/gfx/Device.h"
#include "utils/LogSink.h"

#include <cmath>

using platform::RenderStateId;

namespace {

// What the material caches hold when nothing sent can be trusted; never dereferenced.
char g_invalidTag;
// The tag's address equals no real object and is not null. Null would not do as the invalid value,
// since a null override and a null block are ordinary values that a comparison could match.
Material* const kInvalidMaterial = reinterpret_cast<Material*>(&g_invalidTag);
CustomMaterial* const kInvalidOverride = reinterpret_cast<CustomMaterial*>(&g_invalidTag);
const RenderState* const kInvalidBlock = reinterpret_cast<const RenderState*>(&g_invalidTag);

// The flags every push starts from: depth test and write, depth bias, lighting, clockwise culling, texture
// factor, both blend factors and the alpha reference.
constexpr uint32_t kPushFlags = RS_ZENABLE | RS_ZWRITE | RS_ZBIAS | RS_LIGHTING | RS_CULLCW | RS_TFACTOR |
                                RS_SOURCEBLEND | RS_DESTBLEND | RS_ALPHAREF;
// Fails the build when a flag's value or the set of default flags moves.
static_assert(kPushFlags == 0x9C14B);

// The bits a push's clear mask can remove.
constexpr uint32_t kPushClearable = RS_ZENABLE | RS_ZWRITE | RS_ALPHA | RS_ZBIAS | RS_FOG | RS_WIRE |
                                    RS_LIGHTING | RS_CULL_MASK | RS_YON | RS_ALPHATEST | RS_ZFILL |
                                    RS_TFACTOR | RS_SOURCEBLEND | RS_DESTBLEND | RS_ALPHAREF |
                                    RS_LOCALVIEWER | RS_NORMALIZENORMALS;

// Bits of a material block whose presence makes it supply the alpha reference.
constexpr uint32_t kAlphaRefSources = RS_ZENABLE | RS_ZWRITE | RS_ALPHA | RS_FOG | RS_ALPHATEST;
static_assert(kAlphaRefSources == 0x1017);

uint32_t OnOff(uint32_t flags, uint32_t bit)
{
    return (flags & bit) ? 1u : 0u;
}

// The device cull mode of exactly one cull bit; 0 for any other combination.
uint32_t CullMode(uint32_t flags)
{
    // Blocks can arrive here with two cull bits or none. The callers then send nothing, and the
    // device keeps the cull mode it had.
    switch (flags & RS_CULL_MASK) {
    case RS_CULLNONE:
        return platform::kCullNone;
    case RS_CULLCW:
        return platform::kCullClockwise;
    case RS_CULLCCW:
        return platform::kCullCounterClockwise;
    default:
        return 0;
    }
}

} // namespace

// Without a device the value is dropped, though SetRenderState's records of what was sent still
// move on.
void RenderCore::SendRenderState(RenderStateId state, uint32_t value)
{
    if (m_device)
        m_device->SetRenderState(state, value);
}

// After this the next real material gets past BindMaterial's first test. The null block stands for
// the plain state of the stack, which a material without a block of its own leaves as it is.
void RenderCore::ForgetMaterialCaches()
{
    m_lastMaterial = nullptr;
    m_lastBlock = nullptr;
}

void RenderCore::ForgetMaterial(const Material* material)
{
    // The state it left stays on the device; only the record that would skip the next binding goes.
    if (material && material == m_lastMaterial) {
        // The tag and not null: a null block would match a next material that yields no block, and
        // with the same override BindMaterial would return with the old material's state still in
        // force.
        m_lastMaterial = kInvalidMaterial;
        m_lastBlock = kInvalidBlock;
    }
}

// With all three records on the tag, the next binding of a material passes both early returns
// whatever its override. The record of device state in m_current is untouched, so SetRenderState
// still sends differences; ApplyRenderState is the way to resend a block.
void RenderCore::InvalidateMaterialCaches()
{
    m_lastMaterial = kInvalidMaterial;
    m_lastOverride = kInvalidOverride;
    m_lastBlock = kInvalidBlock;
}

// Builds a complete block from fixed defaults instead of copying the entry below; fog and yon are
// what carries over. A value argument counts when its bit is in setMask. RenderPipelines, for
// example, ends with depth test, bias, alpha, no culling, texture factor, both blend factors and
// alpha reference, plus yon if the entry below had it.
void RenderCore::PushRenderState(uint32_t setMask, uint32_t clearMask, uint32_t tFactor, float yon,
                                 int32_t zBias, float fogStart, float fogEnd, uint32_t fogColor,
                                 int32_t alphaRef, int32_t srcBlend, int32_t destBlend)
{
    // The pushed block replaces what the last material set, so the same material must be bound
    // afresh on top of it.
    ForgetMaterialCaches();

    RenderState block;
    uint32_t flags = kPushFlags;
    // These values belong to flags that kPushFlags already holds. A push that names none of them
    // therefore resets the bias, factor, blending and reference instead of inheriting them.
    block.zBias = 0;
    block.alphaRef = 0;
    block.tFactor = 0xFFFFFFFF;
    block.srcBlend = 5;
    block.destBlend = 6;
    if (m_depth > 0) {
        const RenderState& top = m_stack[m_depth - 1];
        block.fogStart = top.fogStart;
        block.fogEnd = top.fogEnd;
        block.fogColor = top.fogColor;
        block.yon = top.yon;
        // The flags come along with the values, so fog continues under a new push until a clear
        // mask with RS_FOG stops it.
        flags |= top.flags & (RS_FOG | RS_YON);
    }

    // Only these bits of the set mask act, in this order; the later cull bit wins over an earlier one.
    if (setMask & RS_ZENABLE)
        flags |= RS_ZENABLE;
    if (setMask & RS_ZWRITE)
        flags |= RS_ZWRITE;
    if (setMask & RS_ALPHA)
        flags |= RS_ALPHA;
    if (setMask & RS_ZBIAS) {
        flags |= RS_ZBIAS;
        block.zBias = zBias;
    }
    if (setMask & RS_FOG) {
        flags |= RS_FOG;
        block.fogStart = fogStart;
        block.fogEnd = fogEnd;
        block.fogColor = fogColor;
    }
    if (setMask & RS_WIRE)
        flags |= RS_WIRE;
    if (setMask & RS_LIGHTING)
        flags |= RS_LIGHTING;
    for (uint32_t cull : {RS_CULLNONE, RS_CULLCW, RS_CULLCCW})
        if (setMask & cull)
            flags = (flags & ~RS_CULL_MASK) | cull;
    if (setMask & RS_YON) {
        flags |= RS_YON;
        block.yon = yon;
    }
    if (setMask & RS_ALPHATEST)
        flags |= RS_ALPHATEST;
    if (setMask & RS_ZFILL)
        flags |= RS_ZFILL;
    if (setMask & RS_TFACTOR) {
        flags |= RS_TFACTOR;
        block.tFactor = tFactor;
    }
    if (setMask & RS_SOURCEBLEND) {
        flags |= RS_SOURCEBLEND;
        block.srcBlend = srcBlend;
    }
    if (setMask & RS_DESTBLEND) {
        flags |= RS_DESTBLEND;
        block.destBlend = destBlend;
    }
    if (setMask & RS_ALPHAREF) {
        flags |= RS_ALPHAREF;
        block.alphaRef = alphaRef;
    }
    // These two have no value to carry, and no default either: a push that does not ask for them
    // turns them off.
    flags |= setMask & (RS_LOCALVIEWER | RS_NORMALIZENORMALS);

    // Clearing wins over setting.
    flags &= ~(clearMask & kPushClearable);
    block.flags = flags;

    SetRenderState(block);

    // Entries 0 to m_depth - 1 are recorded. BindMaterial takes the last of them as the base for
    // materials, which is why the block has to be stored and not just applied.
    if (m_depth < kStackDepth) {
        m_stack[m_depth++] = block;
        return;
    }
    // Past the stack the block is in force but not recorded; the pops that match these pushes re-apply the
    // deepest recorded entry, so pushes and pops stay paired.
    if (m_overflow++ == 0)
        LogWrite(LOG_ERROR, "RenderCore", "PushRenderState",
                 "render-state stack overflow: more than %d pushes", kStackDepth);
}

// Returns 1 when an entry was applied again and 0 when the stack was empty or has just become so.
// After pushes A and B, the first pop restores A and returns 1; the second returns 0 and A stays
// in force.
int RenderCore::PopRenderState()
{
    // Unrecorded pushes are undone before recorded ones. After two pushes past the stack, two pops
    // end here and the third is the first to remove an entry.
    if (m_overflow > 0) {
        --m_overflow;
        SetRenderState(m_stack[kStackDepth - 1]);
        return 1;
    }
    if (m_depth == 0)
        return 0;
    --m_depth;
    if (m_depth == 0)
        return 0; // the popped state stays in force
    SetRenderState(m_stack[m_depth - 1]);
    return 1;
}

// Sends the device the differences between m_current and the block. Blend factors, alpha reference
// and texture factor are compared with separate records of what was last sent, because a block may
// carry a value it does not send, and a distance fade sends a factor that differs from the
// block's.
void RenderCore::SetRenderState(const RenderState& block)
{
    const uint32_t before = m_current.flags;
    const uint32_t after = block.flags;
    const auto on = [after](uint32_t bit) { return (after & bit) != 0; };
    const auto turnedOn = [before, after](uint32_t bit) { return (after & bit) && !(before & bit); };
    const auto turnedOff = [before, after](uint32_t bit) { return !(after & bit) && (before & bit); };
    const auto changed = [before, after](uint32_t bit) { return ((before ^ after) & bit) != 0; };

    // The blend factors are sent whatever RS_ALPHA says.
    if (block.srcBlend != m_sentSrcBlend) {
        m_sentSrcBlend = block.srcBlend;
        SendRenderState(RenderStateId::SrcBlend, static_cast<uint32_t>(block.srcBlend));
    }
    if (block.destBlend != m_sentDestBlend) {
        m_sentDestBlend = block.destBlend;
        SendRenderState(RenderStateId::DestBlend, static_cast<uint32_t>(block.destBlend));
    }
    // renderFlags mirrors the depth test and depth write bits, and is changed together with the
    // device state.
    if (turnedOn(RS_ZENABLE)) {
        SendRenderState(RenderStateId::ZEnable, 1);
        renderFlags |= kDepthTestOn;
    } else if (turnedOff(RS_ZENABLE)) {
        SendRenderState(RenderStateId::ZEnable, 0);
        renderFlags &= ~kDepthTestOn;
    }
    if (turnedOn(RS_COLORVERTEX)) {
        SendRenderState(RenderStateId::ColorVertex, 1);
        SendRenderState(RenderStateId::DiffuseMaterialSource, platform::kMaterialSourceColor1);
    } else if (turnedOff(RS_COLORVERTEX)) {
        SendRenderState(RenderStateId::ColorVertex, 0);
    }
    if (changed(RS_LOCALVIEWER))
        SendRenderState(RenderStateId::LocalViewer, OnOff(after, RS_LOCALVIEWER));
    if (turnedOn(RS_ZWRITE)) {
        SendRenderState(RenderStateId::ZWriteEnable, 1);
        renderFlags |= kDepthWriteOn;
    } else if (turnedOff(RS_ZWRITE)) {
        SendRenderState(RenderStateId::ZWriteEnable, 0);
        renderFlags &= ~kDepthWriteOn;
    }
    // With RS_ZFILL a pixel passes whatever depth is stored; otherwise it must be as near or
    // nearer.
    if (changed(RS_ZFILL))
        SendRenderState(RenderStateId::ZFunc, on(RS_ZFILL) ? platform::kCmpAlways : platform::kCmpLessEqual);
    if (changed(RS_ALPHATEST))
        SendRenderState(RenderStateId::AlphaTestEnable, OnOff(after, RS_ALPHATEST));
    if (changed(RS_ALPHA))
        SendRenderState(RenderStateId::AlphaBlendEnable, OnOff(after, RS_ALPHA));
    // A bias stays on the device until replaced, so turning the flag off has to send 0. While the
    // flag stays on, a changed value is enough to send it.
    if (on(RS_ZBIAS) && (turnedOn(RS_ZBIAS) || block.zBias != m_current.zBias))
        SendRenderState(RenderStateId::ZBias, static_cast<uint32_t>(block.zBias));
    else if (turnedOff(RS_ZBIAS))
        SendRenderState(RenderStateId::ZBias, 0);
    if (changed(RS_WIRE))
        SendRenderState(RenderStateId::FillMode,
                        on(RS_WIRE) ? platform::kFillWireframe : platform::kFillSolid);
    // A block without RS_ALPHAREF leaves the old reference on the device, and m_sentAlphaRef goes
    // on naming it.
    if (on(RS_ALPHAREF) && block.alphaRef != m_sentAlphaRef) {
        m_sentAlphaRef = block.alphaRef;
        SendRenderState(RenderStateId::AlphaRef, static_cast<uint32_t>(block.alphaRef));
    }
    if (changed(RS_CULL_MASK))
        if (const uint32_t cull = CullMode(after))
            SendRenderState(RenderStateId::CullMode, cull);
    if (changed(RS_FOG))
        SendRenderState(RenderStateId::FogEnable, OnOff(after, RS_FOG));
    // Fog distances and colour travel only with RS_YON.
    if (on(RS_YON)) {
        // SetYon rebuilds the projection and the culling frustum as well, so a state block with
        // another yon also changes what the visibility tests accept. The comparison avoids that
        // work when the distance is the same.
        if (block.yon != m_far)
            SetYon(block.yon);
        if (on(RS_FOG))
            SendFogDistances(block);
    }
    if (on(RS_TFACTOR) && block.tFactor != m_sentTFactor) {
        m_sentTFactor = block.tFactor;
        SendRenderState(RenderStateId::TextureFactor, block.tFactor);
    }
    // The fade depends on the world matrix and the eye, which comparing blocks cannot reveal, so
    // it is worked out again at each call. The object's world transform has to be set first.
    if (on(RS_TFACTOR_DISTANCE))
        SendDistanceFade(block);
    if (changed(RS_LIGHTING))
        SendRenderState(RenderStateId::Lighting, OnOff(after, RS_LIGHTING));
    if (changed(RS_NORMALIZENORMALS))
        SendRenderState(RenderStateId::NormalizeNormals, OnOff(after, RS_NORMALIZENORMALS));

    // Stored before the override runs, since the override then edits m_current to match what it
    // forces on the device. The other way round, that edit would be lost and the next differences
    // would be taken from a wrong start.
    m_current = block;
    if (renderFlags & kWireframeOverride)
        ApplyWireframeOverride();
}

// The block's fog range is in fractions of yon: 0.1 and 0.9 at a yon of 1024 give distances of
// 102.4 and 921.6.
void RenderCore::SendFogDistances(const RenderState& block)
{
    const float start = block.fogStart * block.yon;
    const float end = block.fogEnd * block.yon;
    if (start == m_sentFogStart && end == m_sentFogEnd)
        return;
    m_sentFogStart = start;
    m_sentFogEnd = end;
    SendRenderState(RenderStateId::FogColor, block.fogColor);
    SendRenderState(RenderStateId::FogTableMode, platform::kFogLinear);
    SendRenderState(RenderStateId::FogVertexMode, platform::kFogNone);
    SendRenderState(RenderStateId::RangeFogEnable, 0);
    // Render states take a 32-bit integer, so the float crosses as its bit pattern and not as a
    // rounded number.
    SendRenderState(RenderStateId::FogStart, platform::FloatBits(start));
    SendRenderState(RenderStateId::FogEnd, platform::FloatBits(end));
}

// Lowers the alpha of the texture factor with distance: full up to fadeNear, falling to 0 at
// fadeFar and beyond.
void RenderCore::SendDistanceFade(const RenderState& block)
{
    // The distance from the camera to the origin of what is drawn.
    const Matrix& world = m_world ? *m_world : IdentityMatrix;
    // The translation is in row 3, the same row CameraMatrix moves by the eye.
    const Vector3d origin{world.m[3][0], world.m[3][1], world.m[3][2]};
    const float distance = (origin - m_eye).Length();
    uint32_t alpha = block.tFactor >> 24;
    // Testing the far limit first also protects the division below: a distance that gets there is
    // above fadeNear and not above fadeFar, so the divisor is positive.
    if (distance > block.fadeFar) {
        alpha = 0;
    } else if (distance > block.fadeNear) {
        // With fadeNear 100, fadeFar 200, distance 150 and alpha 255, v is 127.5 rounded to 128, k
        // is 127, and 255 * 127 >> 8 gives 126. The shift divides by 256, so just past fadeNear an
        // alpha of 255 already drops to 254.
        const long v = std::lround((distance - block.fadeNear) * 255.0f / (block.fadeFar - block.fadeNear));
        long k = 255 - v;
        if (k < 0 || k > 255)
            k = 255;
        alpha = (alpha * static_cast<uint32_t>(k)) >> 8;
    }
    // Records the faded factor, so a later block with RS_TFACTOR is compared with what the device
    // really holds.
    m_sentTFactor = (block.tFactor & 0x00FFFFFF) | alpha << 24;
    SendRenderState(RenderStateId::TextureFactor, m_sentTFactor);
}

// Forces plain wireframe over whatever block was just applied.
void RenderCore::ApplyWireframeOverride()
{
    SendRenderState(RenderStateId::FogEnable, 0);
    SendRenderState(RenderStateId::FillMode, platform::kFillWireframe);
    SendRenderState(RenderStateId::Lighting, 0);
    SendRenderState(RenderStateId::AlphaTestEnable, 0);
    SendRenderState(RenderStateId::AlphaBlendEnable, 0);
    // Records the forced states as the current ones. A next block with RS_ALPHA then counts as
    // turning it on and is sent, after which the override switches it off again. The stack entries
    // keep their own flags.
    m_current.flags = (m_current.flags & ~(RS_ALPHA | RS_FOG | RS_LIGHTING | RS_ALPHATEST)) | RS_WIRE;
}

// Sends the block's flags without comparing them with m_current, for when that record cannot be
// relied on. With no device it returns before any record changes.
void RenderCore::ApplyRenderState(const RenderState& block)
{
    if (!m_device)
        return;
    const uint32_t flags = block.flags;
    m_sentSrcBlend = block.srcBlend;
    m_sentDestBlend = block.destBlend;
    SendRenderState(RenderStateId::SrcBlend, static_cast<uint32_t>(block.srcBlend));
    SendRenderState(RenderStateId::DestBlend, static_cast<uint32_t>(block.destBlend));
    SendRenderState(RenderStateId::ZEnable, OnOff(flags, RS_ZENABLE));
    SendRenderState(RenderStateId::ColorVertex, OnOff(flags, RS_COLORVERTEX));
    if (flags & RS_COLORVERTEX)
        SendRenderState(RenderStateId::DiffuseMaterialSource, platform::kMaterialSourceColor1);
    SendRenderState(RenderStateId::LocalViewer, OnOff(flags, RS_LOCALVIEWER));
    SendRenderState(RenderStateId::ZWriteEnable, OnOff(flags, RS_ZWRITE));
    SendRenderState(RenderStateId::ZFunc,
                    (flags & RS_ZFILL) ? platform::kCmpAlways : platform::kCmpLessEqual);
    SendRenderState(RenderStateId::AlphaTestEnable, OnOff(flags, RS_ALPHATEST));
    SendRenderState(RenderStateId::AlphaBlendEnable, OnOff(flags, RS_ALPHA));
    SendRenderState(RenderStateId::ZBias, (flags & RS_ZBIAS) ? static_cast<uint32_t>(block.zBias) : 0);
    SendRenderState(RenderStateId::FillMode,
                    (flags & RS_WIRE) ? platform::kFillWireframe : platform::kFillSolid);
    // Without the flag both the device's reference and its record stay as they were.
    if (flags & RS_ALPHAREF) {
        m_sentAlphaRef = block.alphaRef;
        SendRenderState(RenderStateId::AlphaRef, static_cast<uint32_t>(block.alphaRef));
    }
    if (const uint32_t cull = CullMode(flags))
        SendRenderState(RenderStateId::CullMode, cull);
    SendRenderState(RenderStateId::FogEnable, OnOff(flags, RS_FOG));
    if (flags & RS_YON) {
        SetYon(block.yon);
        if (flags & RS_FOG)
            SendFogDistances(block);
    }
    if (flags & RS_TFACTOR) {
        m_sentTFactor = block.tFactor;
        SendRenderState(RenderStateId::TextureFactor, block.tFactor);
    }
    if (flags & RS_TFACTOR_DISTANCE)
        SendDistanceFade(block);
    SendRenderState(RenderStateId::Lighting, OnOff(flags, RS_LIGHTING));
    SendRenderState(RenderStateId::NormalizeNormals, OnOff(flags, RS_NORMALIZENORMALS));
    m_current = block;
}

// Chooses the light for slot 0, lets the override swap the material, applies the material, and
// builds a state block from three layers: the stack's top entry, the material's block, then the
// override. SetRenderState reduces the result to differences. A null material changes nothing, and
// repeating the last pair returns at once.
void RenderCore::BindMaterial(Material* material, CustomMaterial* override)
{
    if (!material || (material == m_lastMaterial && override == m_lastOverride))
        return;

    // The light: the material's own, else the draw light (interior) or the global light, chosen by the flags
    // of the variant that stands in for the material, or of the material itself.
    const Light* light = nullptr;
    if (material->flags & Material::kExplicitLight) {
        light = material->GetExplicitLight();
    } else {
        // The variant only decides which light is used; the material itself is still the one
        // applied.
        const Material* chooser = material->variant ? material->variant : material;
        const bool interior =
            !(chooser->flags & Material::kGlobalLight) || (override && (override->setMask & RS_INTERIOR));
        light = interior ? m_drawLight : m_globalLight;
    }
    // Slot 0 is filled again when another light is chosen. With no light at all, it keeps the
    // previous one.
    if (light && light != m_lastLight) {
        m_lastLight = light;
        ApplyLightSet(0, light, nullptr);
    }

    // Recorded before the swap, so a next call with the same arguments matches the first test even
    // if FindSwap puts another material in place.
    m_lastMaterial = material;
    if (override && (override->setMask & RS_SWAP))
        override->FindSwap(material, material);

    // Apply runs before the blocks are compared: two materials can share one block, and then its
    // work is all the change needed.
    const RenderState* materialBlock = material ? material->Apply(m_device, override) : nullptr;
    if (materialBlock == m_lastBlock && override == m_lastOverride)
        return;

    // The stack entry and not m_current, which still contains the previous material's changes;
    // building on it would let them leak into this one. With an empty stack m_current is the only
    // base there is.
    const RenderState& base = m_depth > 0 ? m_stack[m_depth - 1] : m_current;
    if (!materialBlock && !override) {
        SetRenderState(base);
    } else {
        RenderState built = base;
        built.name = RenderState::NullName();
        if (materialBlock) {
            const RenderState& m = *materialBlock;
            const uint32_t set = m.setMask;
            // Here setting wins over clearing, the reverse of a push and of the override below. A
            // material that sets RS_CULLNONE over a base with RS_CULLCW must also clear RS_CULLCW,
            // or two cull bits remain and no cull mode is sent.
            built.flags = (base.flags & ~m.clearMask) | set;
            built.zBias = (set & RS_ZBIAS) ? m.zBias : base.zBias;
            built.ambient = (set & RS_AMBIENT) ? m.ambient : base.ambient;
            // The reference reaches the device only if RS_ALPHAREF is in the final flags, which a
            // push supplies by default.
            built.alphaRef = (set & kAlphaRefSources) ? m.alphaRef : base.alphaRef;
            built.yon = (set & RS_YON) ? m.yon : base.yon;
            if (set & RS_FOG) {
                built.fogStart = m.fogStart;
                built.fogEnd = m.fogEnd;
                built.fogColor = m.fogColor;
            }
            // A distance fade brings its own factor, even when RS_TFACTOR is not set.
            if (set & RS_TFACTOR_DISTANCE) {
                built.tFactor = m.tFactor;
                built.fadeNear = m.fadeNear;
                built.fadeFar = m.fadeFar;
            } else {
                built.tFactor = (set & RS_TFACTOR) ? m.tFactor : base.tFactor;
            }
            // Taken without a flag, so a material's block must hold usable blend factors even if
            // it does not blend.
            built.srcBlend = m.srcBlend;
            built.destBlend = m.destBlend;
        }
        if (override) {
            const uint32_t set = override->setMask;
            const CustomColor* colour = override->color;
            // For an override, clearing wins: a bit in both masks ends up off.
            built.flags = (built.flags | set) & ~override->clearMask;
            // Without a colour record the set bits still act, using the fixed values here and not
            // those of the base or material.
            if (set & RS_TFACTOR)
                built.tFactor = colour ? colour->tFactor : 0xFFFFFFFF;
            if (set & RS_DESTBLEND)
                built.destBlend = colour ? colour->destBlend : 0;
            if (set & RS_SOURCEBLEND)
                built.srcBlend = colour ? colour->srcBlend : 0;
            if (set & RS_YON)
                built.yon = colour ? colour->yon : 1024.0f;
        }
        SetRenderState(built);
    }
    m_lastBlock = materialBlock;
    m_lastOverride = override;
}
