// Materials: definition from the name, the end of a definition, variants, copies and queries.
#include "game_engine/render/Material.h"

#include "game_engine/anim/Anim.h"
#include "game_engine/anim/AnimFactory.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/LightFactory.h"
#include "game_engine/render/LightingPropertiesFactory.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/MeshRender.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/RenderStateFactory.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/render/TextureStage.h"
#include "game_engine/render/TextureStageFactory.h"
#include "game_engine/render/VideoFactory.h"
#include "utils/AsciiCase.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

// Sets up a material from its name: the fields are reset, the text is searched for terrain,
// interface and "base+overlay" forms, and textures, stages and states are fetched from their
// factories, with a hardware variant chosen last. Setters can then replace single parts, after
// which Finish derives the last active stage, the pipeline and the see-through flag from what was
// set. Light and vertex batch are fetched on first use. The sort key counter and the installed
// batch maker are shared by all materials.
constexpr int32_t kFirstAutomaticKey = 16;
constexpr int32_t kLastAutomaticKey = 255;
int32_t g_automaticKey = kFirstAutomaticKey;

DynamicBatchMaker* g_batchMaker = nullptr;

// Indexed by stage, and also the mark of an unused stage: Finish ends the active run at the first
// stage that still has one of these names.
const char* const kDisableNames[Material::kStageCount] = {"disable1", "disable2", "disable3", "disable4"};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "map" followed by two digits: a terrain name.
bool IsTerrainName(std::string_view text)
{
    // Only the first five characters count, so "map01" and "map01_x" both match.
    return text.size() >= 5 && text.substr(0, 3) == "map" && IsDigit(text[3]) && IsDigit(text[4]);
}

// "map" followed by six digits and nothing more: a terrain tile.
bool IsTerrainTileName(std::string_view text)
{
    // The length must be exact: "map010203" is a tile, "map01" and "map010203a" are not.
    if (text.size() != 9 || text.substr(0, 3) != "map")
        return false;
    for (size_t i = 3; i < 9; ++i)
        if (!IsDigit(text[i]))
            return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           AsciiEqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

TextureStage* FindTextureStage(const char* stageName)
{
    TextureStageFactory* stages = TextureStageFactory::Get();
    return stages ? stages->GetStage(InternedName(stageName)) : nullptr;
}

Texture* FindTexture(InternedName textureName)
{
    TextureFactory* textures = TextureFactory::Get();
    return textures ? textures->GetTexture(textureName) : nullptr;
}

// The named texture stage, or the stage's own "disableN" when the factory does not know the name.
TextureStage* StageOrDisabled(const char* stageName, int stage)
{
    TextureStage* record = FindTextureStage(stageName);
    // Can still be null, when there is no stage factory or it lacks the "disableN" record too.
    return record ? record : FindTextureStage(kDisableNames[stage]);
}

bool IsDisableName(InternedName stageName)
{
    for (const char* disable : kDisableNames)
        if (std::strcmp(stageName.Text(), disable) == 0)
            return true;
    return false;
}

// Surface types whose materials projected shadows skip.
bool IsSeeThroughSurface(int32_t type)
{
    // These are positions in kSurfaceNames, for example 9 glass, 17 tree and 45 nodraw, so
    // inserting a name in that table would shift their meaning.
    static constexpr int32_t kTypes[] = {3, 4, 6, 9, 17, 35, 36, 37, 38, 39, 45, 46};
    for (int32_t t : kTypes)
        if (t == type)
            return true;
    return false;
}

// The position of a name is its surface type number, used in both directions by the two lookups
// below. Entry 0 is also the answer for unknown names and numbers.
const char* const kSurfaceNames[48] = {"default",
                                       "terrain",
                                       "building",
                                       "terminal",
                                       "door",
                                       "grate",
                                       "panel",
                                       "floor",
                                       "wall",
                                       "glass",
                                       "bridge",
                                       "object",
                                       "effect",
                                       "shifter",
                                       "sky",
                                       "soldier",
                                       "vehicle",
                                       "tree",
                                       "leaves",
                                       "rock",
                                       "water",
                                       "ui",
                                       "detail",
                                       "duv",
                                       "cubemap",
                                       "groundcover",
                                       "warpgate",
                                       "weapon",
                                       "sign",
                                       "decal",
                                       "shadow",
                                       "bump",
                                       "metal",
                                       "concrete",
                                       "wheel",
                                       "no_decals",
                                       "generator",
                                       "landing_zone",
                                       "warpgate_dome",
                                       "shoreline",
                                       "dirt",
                                       "grass",
                                       "lava",
                                       "snow",
                                       "sand",
                                       "nodraw",
                                       "nodraw_nocollide",
                                       "nocollide"};

// Suffixes of hardware variants, tried in order, by hardware class.
const char* const kVariantSuffixes[9][5] = {
    {},
    {"_gf3"},
    {"_gf4", "_gf3"},
    {"_gf2"},
    {"_at3", "_gf3", "_at2"},
    {"_at4", "_gf4", "_at3", "_gf3", "_at2"},
    {"_gf2"},
    {"_ot3", "_gf3", "_ot2"},
    {"_ot4", "_gf4", "_ot3", "_gf3", "_ot2"},
};

// Names that end in one of these are variants themselves.
const char* const kVariantEndings[] = {"_gf3", "_gf4", "_at2", "_at3", "_at4", "_ot2", "_ot3", "_ot4"};

} // namespace

int32_t GetSurfaceTypeByName(const char* surfaceName)
{
    // Null and unknown names give type 0, so a caller cannot tell them from "default".
    if (!surfaceName)
        return 0;
    for (int32_t i = 0; i < int32_t(std::size(kSurfaceNames)); ++i)
        if (AsciiEqualsNoCase(surfaceName, kSurfaceNames[i]))
            return i;
    return 0;
}

const char* GetSurfaceTypeName(int32_t type)
{
    return type >= 0 && type < int32_t(std::size(kSurfaceNames)) ? kSurfaceNames[type] : "default";
}

DynamicBatchMaker* DynamicBatchMaker::Get()
{
    return g_batchMaker;
}

DynamicBatchMaker* DynamicBatchMaker::Install(DynamicBatchMaker* maker)
{
    // The previous maker is handed back so that the caller can restore or dispose of it; nothing
    // is released here.
    DynamicBatchMaker* previous = g_batchMaker;
    g_batchMaker = maker;
    return previous;
}

int32_t Material::TakeAutomaticSortKey()
{
    // Hands out 16 to 255 and then starts at 16 again, so keys repeat after 240 calls and are not
    // unique.
    const int32_t key = g_automaticKey;
    g_automaticKey = key >= kLastAutomaticKey ? kFirstAutomaticKey : key + 1;
    return key;
}

int32_t Material::PeekAutomaticSortKey()
{
    return g_automaticKey;
}

void Material::ResetAutomaticSortKey()
{
    g_automaticKey = kFirstAutomaticKey;
}

Material::Material() : name("null"), handle{this, EHT_MATERIAL}, detailName("null"), explicitLightName("null")
{
}

Material::Material(InternedName materialName)
    : name(materialName), handle{this, EHT_MATERIAL}, detailName("null"), explicitLightName("null")
{
    InitFromName();
}

Material::Material(InternedName materialName, const Material& templ)
    : name(materialName), handle{this, EHT_MATERIAL}, detailName("null"), explicitLightName("null")
{
    CopyFrom(templ);
    // CopyFrom has just taken the template's name, so the own name must be set after it.
    name = materialName;
    // Stage 0 gets a plain texture on the next line, so the animation flag copied for that stage
    // no longer applies. The rest, including the sort key and the variant, stays the template's.
    flags &= ~uint32_t(kAnimStage1);
    stages[0].SetTexture(materialName, FindTexture(materialName));
}

Material::~Material()
{
    // The batch came from a maker and goes back through the installed one, not through delete.
    if (dynamicBatch)
        if (DynamicBatchMaker* maker = DynamicBatchMaker::Get())
            maker->Release(dynamicBatch);
    dynamicBatch = nullptr;
    if (MyMem* memory = MyMem::Get())
        for (void*& block : ownedBlocks) {
            memory->Free(block);
            block = nullptr;
        }
}

void Material::InitFromName()
{
    detailStage = nullptr;
    userData = nullptr;
    secondMaterial = nullptr;
    explicitLight = nullptr;
    detailTexture = nullptr;
    variant = nullptr;
    vertexFormat = 2;
    animOffset = 0;
    flags = kNotDrawn;
    renderState = nullptr;
    vertexShader = nullptr;
    pixelShader = nullptr;
    lighting = nullptr;
    surfaceType = 0;
    pipeline = kOpaque;

    // A view into the name's text, not a copy: the name must not be reassigned while it is in use.
    const std::string_view text = name.Text();
    if (IsTerrainName(text))
        surfaceType = 1;
    // Uses up a key even when an overlay below replaces it with the listed base's key, so the keys
    // of later materials depend on how many were set up before.
    sortKey = TakeAutomaticSortKey();
    tileRate = 0.0f;
    if (LightingPropertiesFactory* lightings = LightingPropertiesFactory::Get())
        lighting = lightings->GetLightingProperties(InternedName("default_lighting"));

    // Each stage starts as its own "disableN", in name and in record. Stages that the code below
    // does not touch therefore count as unused.
    for (int i = 0; i < kStageCount; ++i) {
        stages[i].Clear();
        stages[i].name = InternedName(kDisableNames[i]);
        stages[i].textureStage = FindTextureStage(kDisableNames[i]);
    }

    // For "wall+map01" the overlay "map01" goes to stage 0 and the base "wall" to stage 1.
    const size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        flags |= kOverlay;
        const std::string base(text.substr(0, plus));
        std::string overlay(text.substr(plus + 1));
        // The variant suffix is cut off so that the plain texture is used: "map01_gf3" looks up
        // "map01".
        if (overlay.find("_gf3") != std::string::npos)
            overlay.resize(overlay.size() - 4);
        const InternedName overlayName(overlay.c_str());
        stages[0].SetTexture(overlayName, FindTexture(overlayName));
        // One digit after "map" is enough here, unlike in IsTerrainName. Terrain and "_ne"
        // overlays get the global light, other overlays do not.
        if (overlay.size() >= 4 && overlay.compare(0, 3, "map") == 0 && IsDigit(overlay[3])) {
            stages[0].textureStage = StageOrDisabled("stage0a", 0);
            flags |= kGlobalLight;
        } else if (EndsWithNoCase(overlay, "_ne")) {
            stages[0].textureStage = StageOrDisabled("stage0_outside", 0);
            flags |= kGlobalLight;
        } else {
            stages[0].textureStage = StageOrDisabled("stage0", 0);
            flags &= ~uint32_t(kGlobalLight);
        }
        const InternedName baseName(base.c_str());
        stages[1].SetTexture(baseName, FindTexture(baseName));
        stages[1].textureStage = StageOrDisabled("stage1", 1);

        MaterialFactory* factory = MaterialFactory::Get();
        const Material* listed = factory ? factory->FindListedMaterial(baseName) : nullptr;
        // A base with its own definition lends its surface, sort key, states, shaders and detail
        // to the combination; otherwise the defaults set above remain.
        if (listed && listed != this) {
            surfaceType = listed->surfaceType;
            sortKey = listed->sortKey;
            tileRate = listed->tileRate;
            renderState = listed->renderState;
            vertexShader = listed->vertexShader;
            pixelShader = listed->pixelShader;
            lighting = listed->lighting;
            detailName = listed->detailName;
            detailStage = listed->detailStage;
            // The overlay occupies stage 0, so the base's stages move up by one: its stage 0 lands
            // in stage 1, its stage 2 in stage 3, and its last stage is dropped.
            for (int i = 1; i < kStageCount; ++i) {
                const MaterialStage& from = listed->stages[i - 1];
                MaterialStage& to = stages[i];
                to.kind = from.kind;
                to.name = from.name;
                to.source = from.source;
                // Disabled and "default0" stage records are not taken over, so stage 1 keeps
                // "stage1" and the later ones their "disableN" record, while name and source are
                // still copied.
                if (from.textureStage && !IsDisableName(from.textureStage->name) &&
                    std::strcmp(from.textureStage->name.Text(), "default0") != 0)
                    to.textureStage = from.textureStage;
            }
            if (tileRate != 0.0f)
                flags |= kHasDetail;
        }
    } else {
        flags |= kGlobalLight;
        detailName = name;
        // Interface materials replace both the stage record and the render state.
        if (text.substr(0, 3) == "ui_") {
            stages[0].SetTexture(name, FindTexture(name));
            stages[0].textureStage = StageOrDisabled("user_interface", 0);
            if (RenderStateFactory* states = RenderStateFactory::Get())
                renderState = states->GetRenderState(InternedName("user_interface"));
        } else if (IsTerrainTileName(text)) {
            stages[0].SetTexture(name, FindTexture(name));
            stages[0].textureStage = StageOrDisabled("map_clamp", 0);
        } else if (text.find("_gf3") != std::string_view::npos) {
            // The material keeps its full name but shares the plain texture: "rock_gf3" uses
            // "rock".
            const InternedName stripped(std::string(text.substr(0, text.size() - 4)).c_str());
            stages[0].SetTexture(stripped, FindTexture(stripped));
            stages[0].textureStage = StageOrDisabled("default0", 0);
        } else {
            stages[0].SetTexture(name, FindTexture(name));
            stages[0].textureStage = StageOrDisabled("default0", 0);
        }
    }
    // A first value from the name alone; Finish works it out again from the stage names.
    lastActiveStage = (flags & kOverlay) ? 1 : 0;
    SelectVariant();
}

void Material::Finish()
{
    // With stages 0 and 1 in use and stage 2 still "disable3", the result is 1. A disabled stage 0
    // gives -1, and stages after the first disabled one do not count.
    lastActiveStage = kStageCount - 1;
    for (int i = 0; i < kStageCount; ++i)
        if (IsDisableName(stages[i].name)) {
            lastActiveStage = i - 1;
            break;
        }
    if (renderState) {
        // A render state that sets alpha moves the material to the sorted pipeline as well as
        // marking it see-through; one that sets alpha test adds the mark and leaves the pipeline
        // alone.
        if (renderState->setMask & RS_ALPHA) {
            pipeline = kAlphaSort;
            flags |= kSeeThrough;
        }
        if (renderState->setMask & RS_ALPHATEST)
            flags |= kSeeThrough;
    }
    if (IsSeeThroughSurface(surfaceType))
        flags |= kSeeThrough;
}

void Material::SelectVariant()
{
    variant = nullptr;
    const std::string_view text = name.Text();
    if (text.size() >= 4) {
        // A name that is already a variant gets none of its own: "rock_gf3" does not go on to look
        // for "rock_gf3_gf3".
        const std::string_view ending = text.substr(text.size() - 4);
        for (const char* known : kVariantEndings)
            if (AsciiEqualsNoCase(ending, known))
                return;
    }
    MaterialFactory* factory = MaterialFactory::Get();
    if (!factory)
        return;
    const MeshRender* queue = MeshRender::Get();
    // Without a mesh renderer the class is 0, whose row is empty, so no variant is chosen.
    const int32_t hardwareClass = queue ? queue->hardwareClass : 0;
    if (hardwareClass < 0 || hardwareClass >= int32_t(std::size(kVariantSuffixes)))
        return;
    // The order is the preference: class 2 tries "rock_gf4" before "rock_gf3". Shorter rows are
    // filled up with null pointers, which end the loop.
    for (const char* suffix : kVariantSuffixes[hardwareClass]) {
        if (!suffix)
            break;
        const InternedName variantName((std::string(text) + suffix).c_str());
        if (Material* found = factory->FindMaterial(variantName)) {
            variant = found;
            return;
        }
        // The list is asked first so that a material is requested only for a variant it defines.
        // The check against this keeps a material from becoming its own variant.
        if (factory->HasListedSection(variantName)) {
            Material* made = factory->GetMaterial(variantName);
            if (made && made != this) {
                variant = made;
                return;
            }
        }
    }
}

void Material::CopyFrom(const Material& other)
{
    // Copying onto itself would release the material's own batch and blocks below.
    if (&other == this)
        return;
    name = other.name;
    flags = other.flags;
    pipeline = other.pipeline;
    surfaceType = other.surfaceType;
    renderState = other.renderState;
    lighting = other.lighting;
    for (int i = 0; i < kStageCount; ++i)
        stages[i] = other.stages[i];
    lastActiveStage = other.lastActiveStage;
    sortKey = other.sortKey;
    tileRate = other.tileRate;
    vertexShader = other.vertexShader;
    pixelShader = other.pixelShader;
    detailName = other.detailName;
    detailTexture = other.detailTexture;
    variant = other.variant;
    secondMaterial = other.secondMaterial;
    explicitLightName = other.explicitLightName;
    explicitLight = other.explicitLight;
    vertexFormat = other.vertexFormat;
    // The handle must refer to this object, so it is rebuilt rather than copied.
    handle = EngineHandle{this, EHT_MATERIAL};
    // The old batch was created for this material before the copy. It is dropped here, and
    // GetDynamicBatch creates a new one on the next request.
    if (dynamicBatch)
        if (DynamicBatchMaker* maker = DynamicBatchMaker::Get())
            maker->Release(dynamicBatch);
    dynamicBatch = nullptr;
    userData = nullptr;
    detailStage = nullptr;
    // The blocks held so far are freed and the other material's are not taken over, since two
    // owners would free the same block twice.
    if (MyMem* memory = MyMem::Get())
        for (void*& block : ownedBlocks) {
            memory->Free(block);
            block = nullptr;
        }
}

Material* Material::GetStageAnimTransform(int32_t stage, int32_t frameIndex, float& s0, float& t0, float& s1,
                                          float& t1)
{
    // A bad stage or one without an animation returns this material and leaves the four
    // coordinates as the caller passed them.
    if (stage < 0 || stage >= kStageCount)
        return this;
    Anim* animation = stages[stage].GetAnimation();
    if (!animation)
        return this;
    return animation->TransformTexCoords(this, frameIndex, s0, t0, s1, t1);
}

bool Material::GetMaterialSize(int32_t stage, int32_t& width, int32_t& height) const
{
    // The result is true in every case, so a missing texture or a bad stage shows as a size of 0
    // by 0.
    width = 0;
    height = 0;
    if (stage < 0 || stage >= kStageCount)
        return true;
    if (Texture* texture = stages[stage].GetTextureSource())
        texture->GetSize(width, height);
    return true;
}

void Material::ForceTexture(int32_t stage, const char* textureName)
{
    if (stage < 0 || stage >= kStageCount || !textureName)
        return;
    const InternedName interned(textureName);
    // The stage takes the new name even when the lookup yields no texture.
    stages[stage].SetTexture(interned, FindTexture(interned));
}

Light* Material::GetExplicitLight()
{
    // Looked up on first use and then kept. A light that is not found leaves the pointer null, so
    // the next call tries again; the name "null" means that there is none.
    if (!explicitLight && !(explicitLightName == InternedName("null")))
        if (LightFactory* lights = LightFactory::Get())
            explicitLight = lights->GetLight(explicitLightName, false);
    return explicitLight;
}

int32_t Material::GetEffectivePipeline(const CustomMaterial* override)
{
    // The material's own alpha state is written back to the pipeline for later calls, whereas an
    // override's alpha affects just this result.
    if (pipeline == kOpaque && renderState && (renderState->setMask & RS_ALPHA))
        pipeline = kAlphaSort;
    if (override && (override->setMask & RS_ALPHA))
        return kAlphaSort;
    return pipeline;
}

DynamicMeshUnlitVertex* Material::GetDynamicBatch()
{
    // Stays null while no maker is installed, and creation is then tried again on the next call.
    if (!dynamicBatch)
        if (DynamicBatchMaker* maker = DynamicBatchMaker::Get())
            dynamicBatch = maker->Create(this);
    return dynamicBatch;
}

void Material::SetStageTextureStage(int32_t stage, const char* stageName)
{
    if (stage < 0 || stage >= kStageCount || !stageName)
        return;
    // An unknown name keeps the present record, unlike StageOrDisabled, which falls back to
    // "disableN".
    if (TextureStage* record = FindTextureStage(stageName))
        stages[stage].textureStage = record;
}

std::string Material::GetBaseName() const
{
    const std::string_view text = name.Text();
    const size_t plus = text.find('+');
    // "wall+map01" gives "wall". Without the overlay flag or a plus sign the whole name is
    // returned, here and in GetOverlayName alike.
    return std::string((flags & kOverlay) && plus != std::string_view::npos ? text.substr(0, plus) : text);
}

std::string Material::GetOverlayName() const
{
    const std::string_view text = name.Text();
    const size_t plus = text.find('+');
    return std::string((flags & kOverlay) && plus != std::string_view::npos ? text.substr(plus + 1) : text);
}

bool Material::TexturesExist() const
{
    const std::string_view text = name.Text();
    // A five-character name that starts with "map" counts as present without a look at its stages;
    // the last two characters are not tested for digits.
    if (text.size() == 5 && text.substr(0, 3) == "map")
        return true;
    // Goes through all stages, not just those up to lastActiveStage.
    for (const MaterialStage& stage : stages)
        if (!stage.TextureExists())
            return false;
    return true;
}

void Material::SetStageTexture(int32_t stage, const char* textureName)
{
    ForceTexture(stage, textureName);
}

void Material::SetStageAnimation(int32_t stage, const char* animationName)
{
    if (stage < 0 || stage >= kStageCount || !animationName)
        return;
    AnimFactory* animations = AnimFactory::Get();
    stages[stage].SetAnimation(animations ? animations->GetAnim(InternedName(animationName)) : nullptr);
    // The flag is set even when the animation was not found. The shift needs the stage flags to be
    // consecutive bits: stage 2 sets the bit two places above kAnimStage1.
    flags |= kAnimStage1 << stage;
}

void Material::SetStageVideo(int32_t stage, const char* videoName)
{
    if (stage < 0 || stage >= kStageCount || !videoName)
        return;
    VideoFactory* videos = VideoFactory::Get();
    stages[stage].SetVideo(videos ? videos->GetVideo(InternedName(videoName)) : nullptr);
    // Same scheme as for animations: one bit per stage, counted up from kVideoStage1, set whether
    // or not the video was found.
    flags |= kVideoStage1 << stage;
}

void Material::SetStageNone(int32_t stage)
{
    if (stage >= 0 && stage < kStageCount)
        stages[stage].SetNone();
}

void Material::SetRenderState(const char* stateName)
{
    RenderStateFactory* states = RenderStateFactory::Get();
    RenderState* block = states && stateName ? states->GetRenderState(InternedName(stateName)) : nullptr;
    // An unknown name leaves the present render state and pipeline as they are.
    if (!block)
        return;
    renderState = block;
    // The pipeline moves to sorting at once, without waiting for Finish; a state without alpha
    // does not move it back.
    if (block->setMask & RS_ALPHA)
        pipeline = kAlphaSort;
}

void Material::SetLighting(const char* lightingName)
{
    LightingPropertiesFactory* lightings = LightingPropertiesFactory::Get();
    LightingProperties* record =
        lightings && lightingName ? lightings->GetLightingProperties(InternedName(lightingName)) : nullptr;
    // As with render states, a name without a record keeps the lighting set before.
    if (record)
        lighting = record;
}

void Material::SetTileRate(float rate)
{
    tileRate = rate;
    if (rate > 0.0f)
        flags |= kHasDetail;
    // Rates come from data: anything outside a sane range finds no stage rather than overflowing.
    const long rounded = std::isfinite(rate) && std::fabs(rate) < 1e6f ? std::lround(rate) : -1;
    // A rate of 4.4 gives "map_detail4" and 2.5 gives "map_detail3", as lround rounds halves away
    // from zero; a rejected rate gives "map_detail-1".
    const std::string stageName = "map_detail" + std::to_string(rounded);
    // Assigned without a check, so a rate without a matching stage clears the earlier detail
    // stage.
    detailStage = FindTextureStage(stageName.c_str());
}
