// The flash's fade curve, device objects and full-screen draw.
#include "vlengine/LightningFlash.h"

#include <cmath>
#include <cstring>

using namespace platform;

// Fades a white quad over the whole viewport by way of a two-key curve. A trigger reshapes the
// curve for its duration, updates sample it into the current opacity, and rendering turns that
// opacity into vertex alpha. The drawing needs a dynamic vertex buffer and two state blocks, which
// must be created by restoring the device first and are dropped when it is invalidated. The timer
// runs without them, so a flash can start and end unseen.
LightningFlash::LightningFlash()
{
    m_fade.Allocate(2);
    m_fade.AddKey(0, 0.0f, true, 0.0f, 0.0f, 0.0f);
    m_fade.AddKey(1, 1.0f, true, 0.0f, 0.0f, 0.0f);
}

LightningFlash::~LightningFlash()
{
    InvalidateDevice();
}

void LightningFlash::Trigger(float duration)
{
    if (m_running)
        return;
    m_running = 1;
    m_elapsed = 0.0f;
    m_duration = duration;
    if (m_fade.GetCount() >= 2) {
        // The curve's time runs at 100 per unit of duration, the same factor Update applies when
        // it samples. A duration of 0.5 puts the second key at 50, and an elapsed 0.25 is then
        // looked up at 25.
        m_fade.Key(0).value = 1.0f;
        m_fade.Key(1).time = int32_t(std::lround(duration * 100.0f));
        m_fade.Key(1).value = 0.0f;
    }
    m_value = m_fade.Evaluate(0.0f); // a flash starts opaque, also before its first update
}

void LightningFlash::Update(float dt)
{
    if (!m_running)
        return;
    m_elapsed += dt;
    // The ending update leaves the value at its last sample, which no longer shows because Render
    // stops on the cleared running state.
    if (m_elapsed >= m_duration)
        m_running = 0;
    else
        m_value = m_fade.Evaluate(m_elapsed * 100.0f);
}

int LightningFlash::Render(Device* device)
{
    if (!m_running)
        return 0;
    if (device == nullptr)
        return 1;
    if (m_vertexBuffer == nullptr)
        return 0;
    // Both blocks record the same states, so this capture takes in each state that the flash block
    // is about to change.
    device->CaptureStateBlock(m_savedBlock);
    device->ApplyStateBlock(m_flashBlock);
    void* data = nullptr;
    int result = m_vertexBuffer->Lock(0, 0, &data, kLockDiscard);
    if (result >= 0) {
        Viewport viewport;
        device->GetViewport(viewport);
        // The quad runs from -0.5 to size - 0.5, so a width of 800 spans -0.5 to 799.5, exactly
        // 800 pixels.
        const float w = float(viewport.width) - 0.5f, h = float(viewport.height) - 0.5f;
        // Clamping comes before the shift so that alpha fits its byte; a value of 0.5 gives 127.5,
        // rounded to 128, and the colour 0x80FFFFFF.
        const float alpha = std::round(std::fmin(std::fmax(m_value, 0.0f), 1.0f) * 255.0f);
        const uint32_t colour = uint32_t(alpha) << 24 | 0x00FFFFFFu;
        const float corners[6][2] = {{-0.5f, -0.5f}, {w, -0.5f}, {w, h}, {-0.5f, -0.5f}, {w, h}, {-0.5f, h}};
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
        } vertices[6];
        static_assert(sizeof(Vertex) == kVertexStride);
        for (int k = 0; k < 6; ++k)
            vertices[k] = {corners[k][0], corners[k][1], 0.9f, 1.0f, colour};
        std::memcpy(data, vertices, sizeof vertices);
        m_vertexBuffer->Unlock();
        device->SetStreamSource(0, m_vertexBuffer, kVertexStride);
        result = device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2);
    }
    // This also runs after a failed lock, since the flash states are already applied by then.
    device->ApplyStateBlock(m_savedBlock);
    return result < 0 ? result : 0;
}

int LightningFlash::RestoreDevice(Device* device)
{
    if (device == nullptr)
        return 1;
    // The old objects must go while m_device still points at the device that made them.
    InvalidateDevice();
    m_device = device;
    if (device->CreateVertexBuffer(6 * kVertexStride, kUsageWriteOnly | kUsageDynamic, kVertexFormat,
                                   Pool::Default, &m_vertexBuffer) < 0)
        return 1;
    // The saved block is recorded with the flash values only to fix which states it holds; Render
    // overwrites them with the current ones by capturing.
    for (StateBlockHandle* block : {&m_savedBlock, &m_flashBlock}) {
        device->BeginStateBlock();
        device->SetTexture(0, nullptr);
        device->SetRenderState(RenderStateId::CullMode, kCullNone);
        for (uint32_t stage = 0; stage < 4; ++stage)
            device->SetTextureStageState(stage, StageStateId::TextureTransformFlags, kTexTransformDisable);
        device->SetTextureStageState(0, StageStateId::TexCoordIndex, 0);
        // No texture is bound, so the stage passes the vertex colour on; alpha is modulated like colour so
        // that the vertex alpha carries the fade.
        device->SetTextureStageState(0, StageStateId::ColorOp, kOpModulate);
        device->SetTextureStageState(0, StageStateId::ColorArg1, kArgTexture);
        device->SetTextureStageState(0, StageStateId::ColorArg2, kArgCurrent);
        device->SetTextureStageState(0, StageStateId::AlphaOp, kOpModulate);
        device->SetTextureStageState(0, StageStateId::AlphaArg1, kArgTexture);
        device->SetTextureStageState(0, StageStateId::AlphaArg2, kArgCurrent);
        for (uint32_t stage = 1; stage < 4; ++stage) {
            device->SetTextureStageState(stage, StageStateId::ColorOp, kOpDisable);
            device->SetTextureStageState(stage, StageStateId::AlphaOp, kOpDisable);
        }
        device->SetRenderState(RenderStateId::AlphaBlendEnable, 1);
        device->SetRenderState(RenderStateId::FogEnable, 0);
        device->SetRenderState(RenderStateId::SrcBlend, kBlendSrcAlpha);
        device->SetRenderState(RenderStateId::DestBlend, kBlendInvSrcAlpha);
        device->SetRenderState(RenderStateId::Ambient, 0xFFFFFFFFu);
        device->SetRenderState(RenderStateId::Lighting, 0);
        device->SetVertexFormat(kVertexFormat);
        device->EndStateBlock(block);
    }
    return 0;
}

int LightningFlash::InvalidateDevice()
{
    if (m_vertexBuffer != nullptr)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
    if (m_device != nullptr) {
        if (m_savedBlock != 0)
            m_device->DeleteStateBlock(m_savedBlock);
        if (m_flashBlock != 0)
            m_device->DeleteStateBlock(m_flashBlock);
    }
    // The zeroed handles and null buffer make a repeated call, such as the destructor's, release
    // nothing twice.
    m_savedBlock = m_flashBlock = 0;
    return 0;
}
