// The camera-facing quad: its buffers, state blocks and draw.
#include "vlengine/BillboardSprite.h"

#include <cstring>

using namespace platform;

namespace {
// Owns the buffers and state blocks of one quad and draws it from a position and the two axes it
// is given. RestoreDevice builds these objects, DrawQuad refills both buffers at each draw, and
// InvalidateDevice gives everything back before the device goes or is replaced. The texture has
// its own reference and outlives a lost device, but the state blocks record it, so it has to be
// set before they are built.
template <class T> void ReleaseResource(T*& resource)
{
    if (resource != nullptr)
        resource->Release();
    resource = nullptr;
}
} // namespace

BillboardSprite::~BillboardSprite()
{
    // The qualified name states which version runs: inside a destructor a virtual call would not
    // reach a derived class anyway. InvalidateDevice leaves the texture alone, so its reference is
    // dropped separately.
    BillboardSprite::InvalidateDevice();
    ReleaseResource(m_texture);
}

void BillboardSprite::SetTexture(Texture* texture)
{
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot free it in between.
    if (texture != nullptr)
        texture->AddRef();
    ReleaseResource(m_texture);
    m_texture = texture;
}

int BillboardSprite::RestoreDevice(Device* device)
{
    if (device == nullptr)
        return 1;
    // The old objects go while m_device still names the device that made them, since the state
    // blocks are deleted through it.
    BillboardSprite::InvalidateDevice();
    m_device = device;
    // Room for four vertices of 20 bytes, 80 in all, and six 16-bit indices, 12 bytes.
    if (device->CreateVertexBuffer(4 * kVertexStride, kUsageWriteOnly | kUsageDynamic, kVertexFormat,
                                   Pool::Default, &m_vertexBuffer) < 0 ||
        device->CreateIndexBuffer(12, kUsageWriteOnly | kUsageDynamic, Format::Index16, Pool::Default,
                                  &m_indexBuffer) < 0) {
        ReleaseResource(m_vertexBuffer);
        return kGfxFail;
    }
    // Both blocks record the same list of states. The list in m_savedBlock decides what DrawQuad
    // captures and puts back, so a state added for the sprite alone would leak into later drawing.
    for (StateBlockHandle* block : {&m_savedBlock, &m_spriteBlock}) {
        device->BeginStateBlock();
        device->SetTexture(0, m_texture);
        device->SetRenderState(RenderStateId::CullMode, kCullNone);
        for (uint32_t stage = 0; stage < 4; ++stage)
            device->SetTextureStageState(stage, StageStateId::TextureTransformFlags, kTexTransformDisable);
        device->SetTextureStageState(0, StageStateId::TexCoordIndex, 0);
        device->SetTextureStageState(0, StageStateId::MagFilter, kFilterLinear);
        device->SetTextureStageState(0, StageStateId::MinFilter, kFilterLinear);
        device->SetTextureStageState(0, StageStateId::AddressU, kAddressClamp);
        device->SetTextureStageState(0, StageStateId::AddressV, kAddressClamp);
        device->SetTextureStageState(0, StageStateId::ColorOp, kOpModulate);
        device->SetTextureStageState(0, StageStateId::ColorArg1, kArgTexture);
        device->SetTextureStageState(0, StageStateId::ColorArg2, kArgCurrent);
        device->SetTextureStageState(0, StageStateId::AlphaOp, kOpSelectArg1);
        device->SetTextureStageState(0, StageStateId::AlphaArg1, kArgTexture);
        for (uint32_t stage = 1; stage < 4; ++stage) {
            device->SetTextureStageState(stage, StageStateId::ColorOp, kOpDisable);
            device->SetTextureStageState(stage, StageStateId::AlphaOp, kOpDisable);
        }
        // Depth writes are off so that the quad's transparent parts do not hide what is drawn
        // behind it later.
        device->SetRenderState(RenderStateId::ZWriteEnable, 0);
        device->SetRenderState(RenderStateId::AlphaBlendEnable, 1);
        device->SetRenderState(RenderStateId::SrcBlend, kBlendSrcAlpha);
        device->SetRenderState(RenderStateId::DestBlend, kBlendInvSrcAlpha);
        device->SetRenderState(RenderStateId::Ambient, 0xFFFFFFFFu);
        device->SetRenderState(RenderStateId::Lighting, 0);
        device->SetVertexFormat(kVertexFormat);
        device->SetRenderState(RenderStateId::FogEnable, 0);
        device->EndStateBlock(block);
    }
    return 0;
}

int BillboardSprite::InvalidateDevice()
{
    ReleaseResource(m_vertexBuffer);
    ReleaseResource(m_indexBuffer);
    if (m_device != nullptr) {
        if (m_savedBlock != 0)
            m_device->DeleteStateBlock(m_savedBlock);
        if (m_spriteBlock != 0)
            m_device->DeleteStateBlock(m_spriteBlock);
    }
    m_savedBlock = m_spriteBlock = 0;
    // The device is forgotten last, because deleting the blocks needs it.
    m_device = nullptr;
    return 0;
}

int BillboardSprite::DrawQuad(Device& device, const Vector3d& up, const Vector3d& right)
{
    // Without buffers there is nothing to draw, which counts as success.
    if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr)
        return 0;
    device.SetTransform(TransformId::World, Matrix4{});
    // The caller's states must be captured before the sprite's are applied, or the final restore
    // would bring back the sprite's own.
    device.CaptureStateBlock(m_savedBlock);
    device.ApplyStateBlock(m_spriteBlock);
    device.SetStreamSource(0, m_vertexBuffer, kVertexStride);
    device.SetIndices(m_indexBuffer, 0);
    int result = 0;
    void* data = nullptr;
    if ((result = m_vertexBuffer->Lock(0, 4 * kVertexStride, &data, kLockDiscard)) >= 0) {
        // The corners lie left, up, right and down of the centre, so the quad stands on a point.
        // With a half size of 1 each is 0.707 away, and the sides are about 0.707 x 1.414 = 1
        // long.
        const float h = m_halfSize * 0.707f;
        const Vector3d r = right.Scaled(h), u = up.Scaled(h), p = m_position;
        const Vector3d corners[4] = {p - r, p + u, p + r, p - u};
        static constexpr float kUv[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
        float vertices[4][5];
        for (int k = 0; k < 4; ++k) {
            vertices[k][0] = corners[k].x;
            vertices[k][1] = corners[k].y;
            vertices[k][2] = corners[k].z;
            vertices[k][3] = kUv[k][0];
            vertices[k][4] = kUv[k][1];
        }
        std::memcpy(data, vertices, sizeof vertices);
        m_vertexBuffer->Unlock();
        if ((result = m_indexBuffer->Lock(0, 12, &data, kLockDiscard)) >= 0) {
            // The two triangles share the left-right diagonal: left, right, top and then right,
            // left, bottom.
            static constexpr uint16_t kIndices[6] = {0, 2, 1, 2, 0, 3};
            std::memcpy(data, kIndices, sizeof kIndices);
            m_indexBuffer->Unlock();
            result = device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2);
        }
    }
    // The states are put back even when a lock or the draw failed.
    device.ApplyStateBlock(m_savedBlock);
    return result < 0 ? result : 0;
}
