// What binding a material hands the renderer.
#include "game_engine/render/Material.h"

RenderState* Material::Apply(platform::Device*, CustomMaterial*)
{
    return renderState;
}

bool Material::GetMaterialSize(int32_t stage, int32_t& width, int32_t& height) const
{
    width = stage == 0 ? textureWidth : 0;
    height = stage == 0 ? textureHeight : 0;
    return true;
}
