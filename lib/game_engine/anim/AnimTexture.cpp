// Frames of texture animations.
#include "game_engine/anim/AnimTexture.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureFactory.h"

// Holds one frame: a texture found by name, the transform to its cell and a material made on
// request. Init sets the first two, and CreateMaterial uses the name from Init, so it comes after.
// The destructor gives the material back.
AnimTexture::AnimTexture() : textureName("null")
{
    transform.SetIdentity();
}

AnimTexture::~AnimTexture()
{
    ReleaseMaterial();
}

void AnimTexture::Init(int32_t index, InternedName name, float scaleU, float scaleV, float offsetU,
                       float offsetV)
{
    textureIndex = index;
    textureName = name;
    transform.SetIdentity();
    transform.m[0][0] = scaleU;
    transform.m[1][1] = scaleV;
    transform.m[2][0] = offsetU;
    transform.m[2][1] = offsetV;
    // Scaling on either axis is enough; with both at 1 there is a single cell at offset 0.
    usesTransform = !(scaleU == 1.0f && scaleV == 1.0f);
    TextureFactory* textures = TextureFactory::Get();
    texture = textures ? textures->GetTexture(name) : nullptr;
}

Material* AnimTexture::CreateMaterial(const Material* templ)
{
    if (material || !templ)
        return material;
    if (MyMem* memory = MyMem::Get())
        material = memory->Take<Material>(textureName, *templ);
    return material;
}

void AnimTexture::ReleaseMaterial()
{
    if (!material)
        return;
    // The renderer forgets the material before its memory goes back, or it could keep a stale
    // pointer.
    if (RenderCore* core = RenderCore::Get())
        core->ForgetMaterial(material);
    if (MyMem* memory = MyMem::Get())
        memory->Return(material);
    // Makes a second release harmless and lets CreateMaterial make a new one.
    material = nullptr;
}

const Matrix* AnimTexture::GetTransform(Material** materialOut) const
{
    if (materialOut)
        *materialOut = material;
    return usesTransform ? &transform : nullptr;
}
