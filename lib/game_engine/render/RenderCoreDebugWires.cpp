// The renderer's debug wire triangles: the fixed pool they are queued in and their drawing as line lists.
#include "game_engine/render/RenderCore.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "platform/gfx/Device.h"

// Queues coloured triangles in a fixed pool and draws their edges as lines until their lifetimes
// run out. AddWireTri fills one pool entry, and RenderDebugWire walks the entries in use, ages
// them and copies three edges of each into m_wireLines. DrawWireLines sends that buffer to the
// device each time it fills and once more after the walk. The pool is set up by the first
// AddWireTri that finds a memory manager; a triangle added before that, or when no entry can be
// acquired, is dropped silently.
void RenderCore::AddWireTri(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, uint32_t colour,
                            float lifetime)
{
    if (!m_wiresReady) {
        if (!MyMem::Get())
            return;
        m_wires.Init(kWireCapacity);
        m_wiresReady = true;
    }
    WireTriangle* wire = m_wires.Acquire();
    if (!wire)
        return;
    wire->p0 = p0;
    wire->p1 = p1;
    wire->p2 = p2;
    // The top byte is forced to full alpha, so 0x00FF0000 is stored as 0xFFFF0000.
    wire->colour = colour | 0xFF000000;
    wire->lifetime = lifetime;
}

void RenderCore::DrawWireLines(int lines)
{
    // Zero lines is a normal case: the last flush has nothing left when the walk ended on an
    // exactly full batch.
    if (!m_device || lines == 0)
        return;
    m_device->SetVertexFormat(SpriteVertex::kFvf);
    m_device->DrawPrimitiveUP(platform::PrimitiveType::LineList, static_cast<uint32_t>(lines), m_wireLines,
                              sizeof(SpriteVertex));
}

void RenderCore::RenderDebugWire(float frameTime)
{
    const int32_t count = m_wires.GetInUse();
    if (count == 0)
        return;

    if (!m_debugMaterial)
        if (MaterialFactory* materials = MaterialFactory::Get())
            m_debugMaterial = materials->GetMaterial(InternedName("debug"));
    if (m_device) {
        if (m_debugMaterial)
            m_debugMaterial->Apply(m_device, nullptr);
        m_device->SetTextureStageState(0, platform::StageStateId::AlphaOp, platform::kOpModulate);
        m_device->SetTextureStageState(0, platform::StageStateId::AlphaArg1, platform::kArgTexture);
        m_device->SetTextureStageState(0, platform::StageStateId::AlphaArg2, platform::kArgDiffuse);
    }
    BindMaterial(m_debugMaterial, nullptr);
    SetWorldTransform(nullptr);
    // Both branches push one state, which the PopRenderState at the end takes off; the early
    // return above comes before the push.
    if (renderFlags & kDepthTestedWires)
        PushRenderState(RS_ZENABLE | RS_ZWRITE | RS_CULLNONE, RS_LIGHTING | RS_CULLCW | RS_CULLCCW,
                        0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);
    else
        PushRenderState(RS_CULLNONE, RS_ZENABLE | RS_ZWRITE | RS_LIGHTING | RS_CULLCW | RS_CULLCCW,
                        0xFFFFFFFF, 1024.0f, 0, 0.1f, 0.9f, 0xFFFFFFFF, 0, 5, 6);

    // Corners stay in world coordinates: the identity world matrix takes the camera origin off on the device.
    int written = 0;
    m_wires.BeginWalk();
    for (int32_t i = 0; i < count; ++i) {
        WireTriangle* wire = m_wires.GetNext();
        if (!wire)
            break;
        // Release waits until the corners are copied, so a wire with lifetime 0 is still drawn
        // once: 0 - 0.016 is negative, but its lines are already written.
        wire->lifetime -= frameTime;
        const Vector3d corners[3] = {wire->p0, wire->p1, wire->p2};
        SpriteVertex* out = &m_wireLines[written * 6];
        for (int edge = 0; edge < 3; ++edge) {
            const Vector3d& a = corners[edge];
            const Vector3d& b = corners[(edge + 1) % 3];
            out[edge * 2] = {a.x, a.y, a.z, wire->colour, 0.0f, 0.0f};
            out[edge * 2 + 1] = {b.x, b.y, b.z, wire->colour, 0.0f, 0.0f};
        }
        if (wire->lifetime < 0.0f)
            m_wires.Release(wire);
        if (++written == kWireTrianglesPerDraw) {
            DrawWireLines(written * 3);
            written = 0;
        }
    }
    DrawWireLines(written * 3);
    PopRenderState();
}
