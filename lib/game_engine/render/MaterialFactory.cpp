// The material factory: lookup, begin and end of definitions, releases, clones, variants and writing back.
#include "game_engine/render/MaterialFactory.h"

#include "game_engine/anim/AnimFactory.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/LightingPropertiesFactory.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialDeviceCache.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderStateFactory.h"
#include "game_engine/render/ShaderFactory.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureStageFactory.h"
#include "game_engine/render/VideoFactory.h"
#include "platform/sys/FileSystem.h"
#include "utils/LogSink.h"

#include <cstring>
#include <string_view>

namespace {

// Keeps the map from names to materials and owns the factories their textures, shaders, states and
// lighting come from. A lookup tries the map, then replays the name's section of the material
// list, then builds a material from the name alone. Building or replaying one material can define
// others, so the map may change in the middle of a call: slots are looked up again after such
// work, and loops that trigger it walk a collected copy. Releases cut the links to a record before
// its memory goes back to the pool.
MaterialFactory* g_factory = nullptr;

template <class T> void DeleteOwned(T*& object)
{
    if (MyMem* memory = MyMem::Get())
        memory->Delete(object);
    object = nullptr;
}

// "map" followed by exactly two characters: terrain materials that are never reported missing.
bool IsShortTerrainName(std::string_view text)
{
    return text.size() == 5 && text.substr(0, 3) == "map";
}

} // namespace

MaterialFactory* MaterialFactory::Get()
{
    return g_factory;
}

// Hands back the factory it replaces, so a caller can put that one back later.
MaterialFactory* MaterialFactory::Install(MaterialFactory* factory)
{
    MaterialFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}

MaterialFactory* MaterialFactory::Create()
{
    MyMem* memory = MyMem::Get();
    return memory ? memory->New<MaterialFactory>() : nullptr;
}

MaterialFactory::MaterialFactory()
{
    // Without a memory manager the member factories stay null, which is why the device methods
    // test them before use.
    if (MyMem* memory = MyMem::Get()) {
        m_videos = memory->New<VideoFactory>();
        m_textures = memory->New<TextureFactory>();
        m_shaders = memory->New<ShaderFactory>();
        m_textureStages = memory->New<TextureStageFactory>();
        m_renderStates = memory->New<RenderStateFactory>();
        m_lightings = memory->New<LightingPropertiesFactory>();
    }
    RegisterKeywords();
    // Installed last, so Get does not hand out this factory while its member factories are still
    // being made.
    Install(this);
}

// A bare factory makes no member factories and does not install itself; m_bare also keeps its
// destructor from resetting the shared device cache.
MaterialFactory::MaterialFactory(Bare) : m_bare(true)
{
}

MaterialFactory::~MaterialFactory()
{
    // Another factory may have been installed since; that one must stay.
    if (g_factory == this)
        g_factory = nullptr;
    if (m_bare)
        return;
    MyMem* memory = MyMem::Get();
    // Materials go before the factories below because they hold plain pointers to those factories'
    // objects. The whole map is going, so the links between materials need no cutting as in
    // ReturnMaterial.
    for (auto& [name, material] : m_materials)
        if (material && memory)
            memory->Return(material);
    m_materials.clear();
    m_current = nullptr;
    MaterialDeviceCache& cache = GetMaterialDeviceCache();
    // The cache still points at textures, stage records and lighting that are about to be deleted.
    cache.Reset();
    cache.ForgetLookups();
    DeleteOwned(m_lightings);
    DeleteOwned(m_renderStates);
    DeleteOwned(m_textureStages);
    DeleteOwned(m_shaders);
    DeleteOwned(m_videos);
    DeleteOwned(m_textures);
    m_list.reset();
}

AsciiDatabase* MaterialFactory::GetDatabase()
{
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("materials");
    return m_list.get();
}

bool MaterialFactory::HasListedSection(InternedName name)
{
    return GetDatabase()->HasSection(name);
}

void MaterialFactory::ReplaySection(InternedName name)
{
    AsciiDatabase* list = GetDatabase();
    if (!list->HasSection(name))
        return;
    // Begin inside the section moves m_current to the section's material. Restoring it lets an
    // outer definition that triggered the replay carry on with its own material.
    Material* const inProgress = m_current;
    list->ExecuteSection(name, nullptr);
    m_current = inProgress;
}

// The record is not in the map yet. Its constructor runs InitFromName, which can replay sections
// and so add other materials before this returns.
Material* MaterialFactory::NewMaterial(InternedName name)
{
    MyMem* memory = MyMem::Get();
    return memory ? memory->Take<Material>(name) : nullptr;
}

Material* MaterialFactory::FindMaterial(InternedName name) const
{
    const auto found = m_materials.find(name);
    return found != m_materials.end() ? found->second : nullptr;
}

Material* MaterialFactory::GetMaterial(InternedName name)
{
    auto found = m_materials.find(name);
    if (found != m_materials.end())
        return found->second;
    ReplaySection(name);
    // Replaying returns nothing; a section that defined the name has put it in the map through
    // Begin.
    found = m_materials.find(name);
    if (found != m_materials.end())
        return found->second;
    Material* material = NewMaterial(name);
    // The slot is taken after the build, not before, so that it shows what the build itself added.
    // With no memory manager a null is stored here, and later calls return it; this is why walks
    // over the map test for null.
    Material*& slot = m_materials[name];
    // Building the material replays other sections (its overlay base, its variants); should one of them
    // have defined this name, that definition stands.
    if (slot) {
        ReturnMaterial(material);
        return slot;
    }
    slot = material;
    if (m_traceNewMaterials)
        EngineLogPrintf(GetEngineLog(), "NEW MATERIAL: %s\n", name.Text());
    return material;
}

Material* MaterialFactory::FindListedMaterial(InternedName name)
{
    Material* material = FindMaterial(name);
    if (!material) {
        ReplaySection(name);
        material = FindMaterial(name);
    }
    // A material built from its name alone is in the map without kDefined, so it gives null here
    // although GetMaterial would return it.
    return material && (material->flags & Material::kDefined) ? material : nullptr;
}

void MaterialFactory::Begin(const char* text)
{
    const InternedName name(text);
    Material* material = FindMaterial(name);
    if (material) {
        m_current = material;
        // Redefining in place keeps the address, so pointers held by variants, second passes and
        // queued draws stay good.
        material->InitFromName();
    } else {
        material = NewMaterial(name);
        if (!material)
            return;
        Material*& slot = m_materials[name];
        // Building the material may have replayed a definition of the same name (through an overlay base);
        // the newer record stands.
        if (slot)
            ReturnMaterial(slot);
        slot = material;
        // Set after the build, since replays during it use m_current for their own materials.
        m_current = material;
    }
    // Raised last, because on both paths InitFromName has just put the material back to its
    // name-derived defaults.
    material->flags |= Material::kDefined;
}

// Takes a record out of use and gives it back to the pool. It does not touch the map entry, so
// callers must erase or overwrite that themselves. Each call walks the whole map to cut variant
// and second-pass links.
void MaterialFactory::ReturnMaterial(Material* material)
{
    if (!material)
        return;
    if (m_current == material)
        m_current = nullptr;
    // Nothing may keep pointing at the record once it is back in the pool.
    for (auto& [name, other] : m_materials)
        if (other) {
            if (other->variant == material)
                other->variant = nullptr;
            if (other->secondMaterial == material)
                other->secondMaterial = nullptr;
        }
    // The render core must drop its references while the record still exists.
    if (RenderCore* core = RenderCore::Get())
        core->ForgetMaterial(material);
    if (MyMem* memory = MyMem::Get())
        memory->Return(material);
}

Material* MaterialFactory::CreateMaterialFromTexture(InternedName name, Texture* texture)
{
    Material* material = GetMaterial(name);
    // A material already in the map under this name is changed too, for all its users; stages 1 to
    // 3 keep what they had.
    if (material)
        material->stages[0].SetTexture(name, texture);
    return material;
}

bool MaterialFactory::ReleaseMaterial(Material* material)
{
    if (!material)
        return true;
    const auto found = m_materials.find(material->name);
    // A clone carries its source's name without being in the map. Comparing the pointer keeps the
    // release of a clone from erasing the source's entry.
    if (found != m_materials.end() && found->second == material)
        m_materials.erase(found);
    ReturnMaterial(material);
    return true;
}

bool MaterialFactory::ReleaseMaterialByName(InternedName name)
{
    const auto found = m_materials.find(name);
    if (found == m_materials.end())
        return false;
    Material* material = found->second;
    m_materials.erase(found);
    ReturnMaterial(material);
    return true;
}

Material* MaterialFactory::CloneMaterial(InternedName name, CgBinding* userData)
{
    Material* source = GetMaterial(name);
    if (!source)
        return nullptr;
    // The clone stays out of the map, so lookups keep finding the source, and neither the
    // destructor nor ReleaseMaterialByName reaches it; its holder gives it back through
    // ReleaseMaterial.
    Material* clone = NewMaterial(name);
    if (!clone)
        return nullptr;
    clone->CopyFrom(*source);
    // Must follow CopyFrom, which clears the user data.
    clone->userData = userData;
    return clone;
}

void MaterialFactory::ResetDeviceCache()
{
    if (m_shaders)
        m_shaders->ReleaseDeviceObjects();
    if (m_textures)
        m_textures->ReleaseDeviceTextures();
    GetMaterialDeviceCache().Reset();
}

void MaterialFactory::InvalidateDeviceCache()
{
    if (m_textures)
        m_textures->RestoreDeviceTextures();
    GetMaterialDeviceCache().Invalidate();
}

void MaterialFactory::PrepareResources()
{
    if (AnimFactory* animations = AnimFactory::Get())
        animations->CreateMaterials();
}

void MaterialFactory::ReselectVariants()
{
    const MeshRender* queue = MeshRender::Get();
    const int32_t hardwareClass = queue ? queue->hardwareClass : 0;
    // The same classes as IsBasicClass in the binding code; the two lists must change together.
    // Without a queue the class counts as 0, which is basic.
    const bool basic = hardwareClass == 0 || hardwareClass == 3 || hardwareClass == 6;
    // Material::Apply walks this many stages: class 3 gives 2, class 1 gives 4.
    GetMaterialDeviceCache().stagesInUse = basic ? 2 : 4;
    // Choosing a variant may build materials into the map: walk a copy.
    std::vector<Material*> materials;
    materials.reserve(m_materials.size());
    for (const auto& [name, material] : m_materials)
        if (material)
            materials.push_back(material);
    for (Material* material : materials)
        material->SelectVariant();
}

std::vector<InternedName> MaterialFactory::GetTextureNames(InternedName name)
{
    std::vector<InternedName> names;
    const Material* material = GetMaterial(name);
    if (!material)
        return names;
    for (const MaterialStage& stage : material->stages)
        if (stage.kind != MaterialStage::kNone)
            names.push_back(stage.name);
    // The tile rate decides this, not kHasDetail. The default rate is 1, so the name is added
    // unless a definition set the rate to 0.
    if (material->tileRate != 0.0f)
        names.push_back(material->detailName);
    return names;
}

void MaterialFactory::FindMaterialsWithPrefix(const char* prefix, std::vector<InternedName>& names)
{
    GetDatabase()->FindSectionsWithPrefix(prefix, names);
}

void MaterialFactory::ReportMissingTextures()
{
    for (const auto& [name, material] : m_materials) {
        // "map07" has five characters and is skipped; "map012" has six and is checked.
        if (!material || IsShortTerrainName(name.Text()))
            continue;
        for (const MaterialStage& stage : material->stages)
            if (!stage.TextureExists()) {
                EngineLogPrintf(GetEngineLog(), "MISSING TEXTURES: %s\n", name.Text());
                // One report per material is enough, however many stages lack their file.
                break;
            }
    }
    // Turned on after the walk; from then on GetMaterial logs each material it has to build from
    // its name alone.
    m_traceNewMaterials = true;
}

bool MaterialFactory::SaveMaterials()
{
    std::string text;
    for (const auto& [name, material] : m_materials) {
        if (!material)
            continue;
        // Dissassemble appends, so the whole list gathers in one string and is written in a single
        // call.
        material->Dissassemble(text);
        text += '\n';
    }
    if (!platform::WriteFileReplacing("materials.lst", text.data(), text.size())) {
        LogWrite(LOG_ERROR, "MaterialFactory", "SaveMaterials", "can't write materials.lst");
        return false;
    }
    return true;
}

// An overlay takes over its base's definition when it is built, so once the base has been
// redefined its overlays have to be built again.
void MaterialFactory::RebuildOverlays(const Material* finished)
{
    // A finished overlay is not treated as a base, so nothing is rebuilt for it.
    if (!finished || (finished->flags & Material::kOverlay))
        return;
    const std::string_view base = finished->name.Text();
    // Redefining may build materials into the map: collect first.
    std::vector<Material*> overlays;
    for (const auto& [name, material] : m_materials) {
        if (!material || material == finished || !(material->flags & Material::kOverlay))
            continue;
        const std::string_view text = name.Text();
        // For the base "rock", "rock+moss" is longer (9 against 4) and starts with the same 4
        // characters, so it is collected.
        if (text.size() > base.size() && text.substr(0, base.size()) == base)
            overlays.push_back(material);
    }
    for (Material* material : overlays)
        material->InitFromName();
}
