// The engine's material members: lookup and release, names, sizes, descriptions, surface types, forced
// textures and the material lists.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "utils/AsciiCase.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// Four stages and the detail texture.
constexpr int32_t kMaterialTextureRoom = Material::kStageCount + 1;

// The shared results the members hand out, each replaced by the next call of its member; kept per engine.
struct MaterialResults {
    // Ties the results to one engine; Results drops them all when the generation has moved on.
    uint32_t generation = 0;
    InternedName materialName{"null"};
    std::string description;
    InternedName textures[kMaterialTextureRoom];
    std::vector<EngineHandle*> materials;
    std::vector<InternedName> names;
};

MaterialResults& Results()
{
    static MaterialResults results;
    // Handles and names gathered under an earlier engine must not be handed out under a new one,
    // so the whole set is replaced by a fresh one.
    if (results.generation != Engine3d::GetGeneration()) {
        results = MaterialResults();
        // The fresh set starts at generation 0, so it has to be stamped, or each later call would
        // throw the results away again.
        results.generation = Engine3d::GetGeneration();
    }
    return results;
}

bool IsStage(int32_t stage)
{
    // Stages run from 0 to kStageCount - 1. The extra place for the detail texture in
    // kMaterialTextureRoom is not a stage here.
    return stage >= 0 && stage < Material::kStageCount;
}

} // namespace

EngineHandle* Engine3d::LocateMaterial(InternedName name)
{
    MaterialFactory* factory = MaterialFactory::Get();
    Material* material = factory ? factory->GetMaterial(name) : nullptr;
    // A null handle means either no factory or no material for the name.
    return material ? material->GetHandle() : nullptr;
}

bool Engine3d::ReleaseMaterial(EngineHandle* handle)
{
    Material* material = CheckHandle<Material>(handle, "ReleaseMaterial");
    MaterialFactory* factory = MaterialFactory::Get();
    if (!material || !factory)
        return false;
    factory->ReleaseMaterial(material);
    return true;
}

bool Engine3d::ReleaseNamedMaterial(InternedName name)
{
    MaterialFactory* factory = MaterialFactory::Get();
    // Works by name, without a handle; the factory's own answer tells whether the release took
    // place.
    return factory && factory->ReleaseMaterialByName(name);
}

InternedName Engine3d::GetMaterialName(EngineHandle* handle)
{
    MaterialResults& results = Results();
    // A refused handle leaves the kept name alone, so the result is then the last name found, or
    // "null" if there was none yet.
    if (const Material* material = CheckHandle<Material>(handle, "GetMaterialName"))
        results.materialName = material->name;
    return results.materialName;
}

bool Engine3d::GetMaterialSize(EngineHandle* handle, int32_t stage, int32_t& width, int32_t& height)
{
    const Material* material = CheckHandle<Material>(handle, "GetMaterialSize");
    // On this path width and height are not written, so they may be read only after a true result.
    if (!material || !IsStage(stage))
        return false;
    return material->GetMaterialSize(stage, width, height);
}

const char* Engine3d::Dissassemble(EngineHandle* handle)
{
    std::string& description = Results().description;
    // Cleared before the check, so a refused handle gives an empty text and not the previous one.
    // The returned pointer leads into this shared string and lasts until the next call.
    description.clear();
    if (Material* material = CheckHandle<Material>(handle, "Dissassemble"))
        material->Dissassemble(description);
    return description.c_str();
}

EngineHandle* Engine3d::CreateMaterialFromTexture(InternedName name, EngineHandle* textureHandle)
{
    Texture* texture = CheckHandle<Texture>(textureHandle, "CreateMaterialFromTexture");
    MaterialFactory* factory = MaterialFactory::Get();
    if (!texture || !factory)
        return nullptr;
    // The material is made around a texture that already has a handle; nothing is loaded by name
    // here.
    Material* material = factory->CreateMaterialFromTexture(name, texture);
    return material ? material->GetHandle() : nullptr;
}

uint32_t Engine3d::GetSurfaceType(EngineHandle* handle)
{
    const Material* material = CheckHandle<Material>(handle, "GetSurfaceType");
    return material ? static_cast<uint32_t>(material->GetSurfaceType()) : 0;
}

void Engine3d::SetSurfaceType(EngineHandle* handle, uint32_t surfaceType)
{
    if (Material* material = CheckHandle<Material>(handle, "SetSurfaceType"))
        material->surfaceType = static_cast<int32_t>(surfaceType);
}

bool Engine3d::ForceTexture(EngineHandle* handle, int32_t stage, InternedName textureName)
{
    Material* material = CheckHandle<Material>(handle, "ForceTexture");
    if (!material || !IsStage(stage))
        return false;
    // The material takes the texture's text, not the interned name. True means the stage was in
    // range and the request was passed on.
    material->ForceTexture(stage, textureName.Text());
    return true;
}

int32_t Engine3d::GetSurfaceTypeByName(const char* name)
{
    // The leading :: picks the free function. Without it the member would call itself without end.
    return ::GetSurfaceTypeByName(name);
}

const char* Engine3d::GetSurfaceTypeName(int32_t surfaceType)
{
    // The :: is needed here for the same reason as in GetSurfaceTypeByName.
    return ::GetSurfaceTypeName(surfaceType);
}

const InternedName* Engine3d::GetMaterialTextures(InternedName materialName, int32_t& count)
{
    InternedName* textures = Results().textures;
    // The result is never null, not even without a factory, so the count tells how much of it to
    // read. Entries past the count may be left from an earlier call.
    count = 0;
    MaterialFactory* factory = MaterialFactory::Get();
    if (!factory)
        return textures;
    // Names beyond the room of the shared array are dropped: with room for five, a sixth name is
    // not stored and the count stays at 5.
    for (InternedName textureName : factory->GetTextureNames(materialName))
        if (count < kMaterialTextureRoom)
            textures[count++] = textureName;
    return textures;
}

EngineHandle* const* Engine3d::FindMaterials(const char* pattern, int32_t& count)
{
    MaterialFactory* factory = MaterialFactory::Get();
    if (!factory)
        return nullptr;
    // A null pattern acts as an empty prefix, which matches each material held.
    const std::string_view prefix = pattern ? pattern : "";
    std::vector<EngineHandle*> found;
    for (const auto& [name, material] : factory->GetMaterials()) {
        const std::string_view text = name.Text();
        // Entries without a material are skipped. The comparison ignores ASCII case: the prefix
        // "Sky" finds "skybox", while the name "sk" is too short to match.
        if (material && text.size() >= prefix.size() &&
            AsciiEqualsNoCase(text.substr(0, prefix.size()), prefix))
            found.push_back(material->GetHandle());
    }
    // With no match the count is not written and the shared list keeps its earlier contents, so
    // the caller must test the pointer first.
    if (found.empty())
        return nullptr;
    std::vector<EngineHandle*>& materials = Results().materials;
    // The search fills a local list that replaces the shared one only now. The pointer returned
    // stays good until the next successful search.
    materials = std::move(found);
    count = static_cast<int32_t>(materials.size());
    return materials.data();
}

int32_t Engine3d::FindMaterialNames(const char* prefix, const InternedName*& names)
{
    std::vector<InternedName>& found = Results().names;
    // Unlike FindMaterials, this clears the shared list first, so a search without a match returns
    // 0. The pointer handed out then must not be read.
    found.clear();
    if (MaterialFactory* factory = MaterialFactory::Get())
        factory->FindMaterialsWithPrefix(prefix, found);
    names = found.data();
    return static_cast<int32_t>(found.size());
}

void Engine3d::VerifyMaterials()
{
    if (MaterialFactory* factory = MaterialFactory::Get())
        factory->ReportMissingTextures();
}

bool Engine3d::ReleaseMapTextures(InternedName materialName, InternedName textureName)
{
    if (MaterialFactory* factory = MaterialFactory::Get()) {
        // Both names are released as materials before the texture is deleted, and those two
        // results are ignored. Only the deletion of the texture decides what is returned.
        factory->ReleaseMaterialByName(materialName);
        factory->ReleaseMaterialByName(textureName);
    }
    TextureFactory* textures = TextureFactory::Get();
    return textures && textures->DeleteTexture(textureName.Text());
}
