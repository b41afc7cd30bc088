// The engine's screen pipeline: screen-space polygons queued in one batch per material, drawn once per frame.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/BatchPipeline.h"
#include "game_engine/render/ScreenBlock.h"
#include "game_engine/render/ScreenPipeline.h"

#include <memory>
#include <unordered_map>

class EngineScreenPipeline final : public ScreenPipeline {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Screenpipeline;

    void Flush() override { m_batches.Flush(); }
    void AddPolygon(Material* material, const ScreenVertex* vertices, int count) override;

    // The material's batch, made on its first polygon; null before that.
    const PipelineBatch* FindBatch(Material* material) const;
    BatchPipeline<ScreenBlock>& Batches() { return m_batches; }

private:
    BatchPipeline<ScreenBlock> m_batches;
    // Batches never move once made: the active list points at them. Looked up only, never walked.
    std::unordered_map<Material*, std::unique_ptr<PipelineBatch>> m_byMaterial;
};
