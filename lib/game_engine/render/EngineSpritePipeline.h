// The engine's sprite pipeline: camera-space quads of user-owned batches, drawn once per frame.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/BatchPipeline.h"
#include "game_engine/render/SpriteBlock.h"
#include "game_engine/render/SpritePipeline.h"

class EngineSpritePipeline final : public SpritePipeline {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Spritepipeline;

    void Flush() override { m_batches.Flush(); }
    void AddQuad(PipelineBatch& batch, const SpriteVertex* quad) override
    {
        m_batches.AddPolygon(batch, quad, 4);
    }

    BatchPipeline<SpriteBlock>& Batches() { return m_batches; }

private:
    BatchPipeline<SpriteBlock> m_batches;
};
