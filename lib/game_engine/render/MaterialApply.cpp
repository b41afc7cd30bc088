// Binding a material for drawing: lighting, texture stages and textures through the shared device cache.
#include "game_engine/render/Material.h"

#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/LightingProperties.h"
#include "game_engine/render/MaterialDeviceCache.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureStage.h"
#include "game_engine/render/TextureStageFactory.h"
#include "platform/gfx/Device.h"

namespace {

// Longer variant chains than this are taken as a loop and end where they are.
constexpr int kMaxVariantChain = 16;

// Binds a material by comparing what it needs with the shared device cache and sending the
// differences. Apply first follows the variant chain to the material that stands in, then settles
// lighting, then walks the stages in use, binding each stage's record before its texture. A detail
// or fade role can replace the record and texture of stages 1 and 2. The render state is not sent
// here but returned to the caller.
enum class StageRole { kPlain, kDetail, kFade };

bool IsBasicClass(int32_t hardwareClass)
{
    return hardwareClass == 0 || hardwareClass == 3 || hardwareClass == 6;
}

TextureStage* DetailFade(MaterialDeviceCache& cache)
{
    // The flag goes up before the factory is asked, so a call made while there is no factory also
    // settles on null until ForgetLookups.
    if (!cache.detailFadeLooked) {
        cache.detailFadeLooked = true;
        if (TextureStageFactory* stages = TextureStageFactory::Get())
            cache.detailFade = stages->GetStage(InternedName("detail_fade"));
    }
    return cache.detailFade;
}

Texture* WarpGradient(MaterialDeviceCache& cache)
{
    if (!cache.warpGradientLooked) {
        cache.warpGradientLooked = true;
        TextureFactory* textures = TextureFactory::Get();
        if (textures && textures->TextureExists("warp_gradient"))
            cache.warpGradient = textures->GetTexture(InternedName("warp_gradient"));
    }
    return cache.warpGradient;
}

void ClearStage(platform::Device* device, uint32_t stage)
{
    // The render core clears the stage when this is its own device; another device has the null
    // texture set on it directly.
    RenderCore* core = RenderCore::Get();
    if (core && core->GetDevice() == device)
        core->ClearTextureStage(stage);
    else if (device)
        device->SetTexture(stage, nullptr);
}

} // namespace

RenderState* Material::Apply(platform::Device* device, CustomMaterial* override)
{
    Material* m = this;
    // From here on m, not this, is read and changed. A two-material loop A, B, A ends after 16
    // steps, back at A.
    for (int i = 0; i < kMaxVariantChain && m->variant && m->variant != m; ++i)
        m = m->variant;
    MaterialDeviceCache& cache = GetMaterialDeviceCache();

    if (override && (override->setMask & RS_LIGHT_MODULATION)) {
        if (m->lighting) {
            m->lighting->Apply(override);
            // The lighting just sent was altered by the override, so the entry is dropped and the
            // next material with a lighting record sends it again.
            cache.lighting = nullptr;
        }
    } else if (m->lighting != cache.lighting) {
        cache.lighting = m->lighting;
        if (m->lighting)
            m->lighting->Apply(nullptr);
    }

    const MeshRender* queue = MeshRender::Get();
    const bool detail = (m->flags & kHasDetail) && queue && queue->overlayActive;
    const bool basic = IsBasicClass(queue ? queue->hardwareClass : 0);
    // The count indexes both stages and the cache arrays, so it is held to 0..4.
    const int stageCount =
        cache.stagesInUse < 0 ? 0 : (cache.stagesInUse > kStageCount ? kStageCount : cache.stagesInUse);
    for (int i = 0; i < stageCount; ++i) {
        const MaterialStage& stage = m->stages[i];
        TextureStage* record = stage.textureStage;
        StageRole role = StageRole::kPlain;
        if (detail && i == 1) {
            role = StageRole::kDetail;
            if (m->detailStage)
                record = m->detailStage;
        } else if (detail && i == 2 && !basic) {
            role = StageRole::kFade;
            if (TextureStage* fade = DetailFade(cache))
                record = fade;
        }

        // An override can change what the same record sends, so a match with the cache does not
        // skip it. A null record leaves the stage and its entry alone.
        if (record && (record != cache.textureStages[i] || override)) {
            int alphaMode = 0;
            if (override && i == m->lastActiveStage && (override->setMask & RS_FORCE_ALPHA_TFACTOR))
                alphaMode = m->pipeline == kAlphaSort ? 2 : 1;
            const bool applied =
                record->Apply(device, uint32_t(i), cache.textureStages[i], m, override, alphaMode);
            // A refused record leaves null, so the next binding of this stage tries again.
            cache.textureStages[i] = applied ? record : nullptr;
        }

        Texture* texture = nullptr;
        if (role == StageRole::kDetail) {
            if (!m->detailTexture)
                if (TextureFactory* textures = TextureFactory::Get())
                    m->detailTexture = textures->GetTexture(m->detailName);
            texture = m->detailTexture;
        } else if (role == StageRole::kFade) {
            texture = WarpGradient(cache);
        } else {
            texture = stage.GetTexture(i, override, m->animOffset);
        }
        // After Invalidate the entry equals neither a texture nor null, so even an empty stage is
        // cleared on the device.
        if (texture != cache.textures[i]) {
            cache.textures[i] = texture;
            if (texture)
                texture->SetOnStage(device, uint32_t(i));
            else
                ClearStage(device, uint32_t(i));
        }
    }

    m->flags &= ~uint32_t(kNotDrawn);
    return m->renderState;
}
