// What binding a material hands the renderer.
#include "game_engine/render/Material.h"

RenderState* Material::Apply(platform::Device*, CustomMaterial*)
{
    return renderState;
}
