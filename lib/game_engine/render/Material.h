// A material: how a surface is drawn (four texture stages, a render-state block, lighting, shaders, a
// surface type, a pipeline and a sort key), defined from keyword lists or from its name alone.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/render/MaterialStage.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>

namespace platform {
class Device;
}
class CgBinding;
class CustomMaterial;
class DynamicMeshUnlitVertex;
class Light;
class LightingProperties;
class PixelShader;
struct RenderState;
class Texture;
struct TextureStage;
class VertexShader;
struct MeshRenderEntry;

// Materials are owned by the material factory and live in the memory manager's material pool; a material is
// redefined in place (same address and handle) whenever a definition names it again, and every definition
// starts from the name-derived defaults of InitFromName.
class Material {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Material;
    static constexpr int kStageCount = 4;

    enum Flags : uint32_t {
        kAnimStage1 = 0x2,   // stages 2..4: 0x4, 0x8, 0x10
        kDefined = 0x20,     // defined by the list or a begin command
        kVideoStage1 = 0x40, // stages 2..4: 0x80, 0x100, 0x200
        kNotDrawn = 0x400,   // set by a definition, cleared by the first binding
        kHasDetail = 0x800,
        kNoDownsample = 0x1000,
        kOverlay = 0x2000, // the name holds a '+'
        kHasAnimOffset = 0x4000,
        kUIndex = 0x8000,
        kVIndex = 0x10000,
        kGlobalLight = 0x20000,   // lit by the global light set, not the interior one
        kExplicitLight = 0x40000, // has a light of its own
        kSecondPass = 0x80000,    // drawn a second time with secondMaterial
        kVertexShader = 0x100000,
        kSeeThrough = 0x400000,   // projected shadows skip it
        kExplicitSort = 0x800000, // sorted by its sort key only
    };
    enum Pipeline : int32_t { kOpaque = 0, kAlphaSort = 1, kAlphaBlend = 2, kDynamesh = 3 };

    // A record outside a definition: name "null", tile rate 1, nothing else set.
    Material();
    // A material defined from its name (InitFromName).
    explicit Material(InternedName materialName);
    // A copy of the template under another name, its first stage the texture of that name.
    Material(InternedName materialName, const Material& templ);
    // Releases the deformed batch and the two owned blocks.
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    EngineHandle* GetHandle() { return &handle; }

    // (Re)defines the material from its name: plain texture names, "ui_" names, terrain tiles "mapNNNNNN",
    // overlays "base+overlay" (taking over a listed base's definition) and "_gf3" forms.
    void InitFromName();
    // The end of a definition: last active stage, alpha states raise the pipeline, see-through flag.
    void Finish();
    // Chooses the hardware variant for the renderer's hardware class; a variant name is never created here.
    void SelectVariant();
    // Copies another material's definition; the handle stays this material's and the per-record objects
    // (deformed batch, user data, detail stage, owned blocks) are cleared.
    void CopyFrom(const Material& other);

    // Binds lighting, texture stages and textures through the shared device cache and returns the render
    // state the renderer combines (null for none). Variants stand in to the end of their chain.
    RenderState* Apply(platform::Device* device, CustomMaterial* override);
    // For a stage with an animation: transforms the coordinates by the frame's transform and returns the
    // frame's material (see Anim::TransformTexCoords); any other stage returns this material unchanged.
    Material* GetStageAnimTransform(int32_t stage, int32_t frameIndex, float& s0, float& t0, float& s1,
                                    float& t1);

    // The size of a stage's texture (0 x 0 without one); true.
    bool GetMaterialSize(int32_t stage, int32_t& width, int32_t& height) const;
    // The stage becomes kind 0 with the texture factory's texture of that name.
    void ForceTexture(int32_t stage, const char* textureName);
    // Appends the material's keyword text, which compiles and replays into an equal material.
    void Dissassemble(std::string& text);
    // The explicit light, fetched by name on first use.
    Light* GetExplicitLight();
    // The deformed-vertex batch, made on first use through the registered maker; null without one.
    DynamicMeshUnlitVertex* GetDynamicBatch();
    // Sets a stage's texture-stage record when the texture-stage factory knows the name.
    void SetStageTextureStage(int32_t stage, const char* stageName);
    // For an overlay material the text before / after the first '+'; otherwise the whole name.
    std::string GetBaseName() const;
    std::string GetOverlayName() const;
    // Terrain tiles ("map" and two characters) always; otherwise every stage's file exists.
    bool TexturesExist() const;
    // The surface type number (0 unknown).
    int32_t GetSurfaceType() const { return surfaceType; }
    // The render class the material's sections are queued by under an override: an opaque material whose
    // block blends becomes sorted for good, and an override that blends sorts any material.
    int32_t GetEffectivePipeline(const CustomMaterial* override);

    // Setters of the keyword effects.
    void SetStageTexture(int32_t stage, const char* textureName);
    void SetStageAnimation(int32_t stage, const char* animationName);
    void SetStageVideo(int32_t stage, const char* videoName);
    void SetStageNone(int32_t stage);
    void SetRenderState(const char* stateName);
    void SetLighting(const char* lightingName);
    void SetDetail(const char* detailTextureName) { detailName = InternedName(detailTextureName); }
    void SetTileRate(float rate);
    void SetSortKey(int32_t key) { sortKey = key; }
    void SetPipeline(int32_t value) { pipeline = value; }

    // The process-wide automatic sort key: 16..255, advancing by one per use and wrapping after 255.
    static int32_t TakeAutomaticSortKey();
    static int32_t PeekAutomaticSortKey();
    static void ResetAutomaticSortKey();

    int32_t queueStamp = -1;
    MeshRenderEntry* queueHead = nullptr;
    InternedName name;
    uint32_t flags = 0;
    int32_t pipeline = kOpaque;
    int32_t surfaceType = 0;
    RenderState* renderState = nullptr;
    LightingProperties* lighting = nullptr;
    MaterialStage stages[kStageCount];
    EngineHandle handle;
    int32_t lastActiveStage = 0;
    int32_t sortKey = 0;
    int32_t animOffset = 0;
    float tileRate = 1.0f;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    InternedName detailName;
    Texture* detailTexture = nullptr;
    Material* variant = nullptr; // stands in for this material when it is drawn; null for none
    Material* secondMaterial = nullptr;
    // Set once an override's second material has been refused because this material's block blends.
    bool overridePassLatched = false;
    InternedName explicitLightName;
    Light* explicitLight = nullptr;
    DynamicMeshUnlitVertex* dynamicBatch = nullptr;
    int32_t vertexFormat = 2;
    // The owner of a cloned material (a projector), which answers the shader values a material supplies.
    CgBinding* userData = nullptr;
    TextureStage* detailStage = nullptr;
    void* ownedBlocks[2] = {};
};

// Makes and releases the deformed-vertex batches of materials; the draw paths register one.
class DynamicBatchMaker {
public:
    virtual ~DynamicBatchMaker() = default;
    virtual DynamicMeshUnlitVertex* Create(Material* material) = 0;
    virtual void Release(DynamicMeshUnlitVertex* batch) = 0;

    static DynamicBatchMaker* Get();
    static DynamicBatchMaker* Install(DynamicBatchMaker* maker);
};

// Surface types by name (case ignored; 0 "default" when none matches) and by number ("default" outside
// 0..47).
int32_t GetSurfaceTypeByName(const char* surfaceName);
const char* GetSurfaceTypeName(int32_t type);
