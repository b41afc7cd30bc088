// The engine's screen pipeline and its batch per material.
#include "game_engine/render/EngineScreenPipeline.h"

// Files each polygon under its material in a batch made on first use.
void EngineScreenPipeline::AddPolygon(Material* material, const ScreenVertex* vertices, int count)
{
    // A new material gets an empty slot here, so the null test below marks its first polygon.
    std::unique_ptr<PipelineBatch>& batch = m_byMaterial[material];
    if (!batch) {
        batch = std::make_unique<PipelineBatch>();
        batch->material = material;
    }
    m_batches.AddPolygon(*batch, vertices, count);
}

const PipelineBatch* EngineScreenPipeline::FindBatch(Material* material) const
{
    const auto found = m_byMaterial.find(material);
    return found == m_byMaterial.end() ? nullptr : found->second.get();
}
