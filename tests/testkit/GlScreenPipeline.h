// Stand-ins for the engine's screen batches in tests that read pixels back from the OpenGL device: a
// material factory that knows only the interface's plain "ui_null", and a screen pipeline that draws the
// fans it is handed untextured, in their vertex colours blended by their alpha over what is there.
#pragma once

#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenVertex.h"
#include "platform/gfx/Device.h"

#include <cstdint>
#include <vector>

namespace testkit {

// Knows one material, the interface's plain "ui_null"; installed while it lives.
class UiNullMaterials final : public MaterialFactory {
public:
    UiNullMaterials() : MaterialFactory(Bare{}), m_previous(Install(this)) {}
    ~UiNullMaterials() override { Install(m_previous); }
    Material* GetMaterial(InternedName name) override
    {
        return name == InternedName("ui_null") ? &m_plain : nullptr;
    }
    void InvalidateDeviceCache() override {}
    void ResetDeviceCache() override {}
    void PrepareResources() override {}
    void ReselectVariants() override {}

private:
    Material m_plain;
    MaterialFactory* m_previous;
};

// Keeps the fans it is handed and draws them as one indexed triangle list when flushed; installed while it
// lives. Counts the polygons and the flushes that drew something.
class GlScreenPipeline final : public ScreenPipeline {
public:
    explicit GlScreenPipeline(platform::Device& device) : m_device(device), m_previous(Install(this)) {}
    ~GlScreenPipeline() override { Install(m_previous); }

    void AddPolygon(Material*, const ScreenVertex* polygon, int count) override
    {
        const auto first = static_cast<uint16_t>(m_vertices.size());
        m_vertices.insert(m_vertices.end(), polygon, polygon + count);
        for (int i = 2; i < count; ++i)
            m_indices.insert(m_indices.end(),
                             {first, static_cast<uint16_t>(first + i - 1), static_cast<uint16_t>(first + i)});
        ++polygons;
    }
    void Flush() override
    {
        if (m_indices.empty())
            return;
        using platform::RenderStateId;
        using platform::StageStateId;
        m_device.SetTexture(0, nullptr);
        m_device.SetTextureStageState(0, StageStateId::ColorOp, platform::kOpSelectArg1);
        m_device.SetTextureStageState(0, StageStateId::ColorArg1, platform::kArgDiffuse);
        m_device.SetTextureStageState(0, StageStateId::AlphaOp, platform::kOpSelectArg1);
        m_device.SetTextureStageState(0, StageStateId::AlphaArg1, platform::kArgDiffuse);
        m_device.SetRenderState(RenderStateId::ZEnable, 0);
        m_device.SetRenderState(RenderStateId::CullMode, platform::kCullNone);
        m_device.SetRenderState(RenderStateId::AlphaBlendEnable, 1);
        m_device.SetRenderState(RenderStateId::SrcBlend, platform::kBlendSrcAlpha);
        m_device.SetRenderState(RenderStateId::DestBlend, platform::kBlendInvSrcAlpha);
        m_device.SetVertexFormat(ScreenVertex::kFvf);
        m_device.DrawIndexedPrimitiveUP(platform::PrimitiveType::TriangleList, 0,
                                        static_cast<uint32_t>(m_vertices.size()),
                                        static_cast<uint32_t>(m_indices.size() / 3), m_indices.data(),
                                        platform::Format::Index16, m_vertices.data(), sizeof(ScreenVertex));
        m_vertices.clear();
        m_indices.clear();
        ++flushes;
    }

    int polygons = 0;
    int flushes = 0;

private:
    platform::Device& m_device;
    ScreenPipeline* m_previous;
    std::vector<ScreenVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

} // namespace testkit
