// The engine's sprite pipeline and its batch per material.
#include "game_engine/render/EngineSpritePipeline.h"

// Queues each quad given by material in a batch made on that material's first quad.
void EngineSpritePipeline::AddQuad(Material* material, const SpriteVertex* quad)
{
    std::unique_ptr<PipelineBatch>& batch = m_byMaterial[material];
    if (!batch) {
        batch = std::make_unique<PipelineBatch>();
        batch->material = material;
    }
    // A quad is passed on as one four-vertex polygon, as in the overload taking a batch.
    m_batches.AddPolygon(*batch, quad, 4);
}

const PipelineBatch* EngineSpritePipeline::FindBatch(Material* material) const
{
    const auto found = m_byMaterial.find(material);
    return found == m_byMaterial.end() ? nullptr : found->second.get();
}
