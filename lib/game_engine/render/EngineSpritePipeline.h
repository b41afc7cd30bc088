// The engine's sprite pipeline: camera-space quads of user-owned batches, drawn once per frame.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/BatchPipeline.h"
#include "game_engine/render/SpriteBlock.h"
#include "game_engine/render/SpritePipeline.h"

#include <memory>
#include <unordered_map>

class EngineSpritePipeline final : public SpritePipeline {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Spritepipeline;

    void Flush() override { m_batches.Flush(); }
    void AddQuad(PipelineBatch& batch, const SpriteVertex* quad) override
    {
        m_batches.AddPolygon(batch, quad, 4);
    }
    void AddQuad(Material* material, const SpriteVertex* quad) override;
    // The material's batch, made on its first quad; null before that.
    const PipelineBatch* FindBatch(Material* material) const;

    BatchPipeline<SpriteBlock>& Batches() { return m_batches; }

private:
    BatchPipeline<SpriteBlock> m_batches;
    // Batches never move once made: the active list points at them. Looked up only, never walked.
    std::unordered_map<Material*, std::unique_ptr<PipelineBatch>> m_byMaterial;
};
