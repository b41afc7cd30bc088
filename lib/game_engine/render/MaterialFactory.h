// The owner of all materials: the "mat_" keywords, lookup with replay of the list "materials", building from
// names, variants, clones, writing back, and the factories materials draw on.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AsciiDatabase;
class CgBinding;
class LightingPropertiesFactory;
class Material;
class RenderStateFactory;
class ShaderFactory;
class Texture;
class TextureFactory;
class TextureStageFactory;
class VideoFactory;

// One factory registers itself while it lives. A name not yet known is replayed from the list; a name the
// list does not define still yields a material built from the name. Lookups that replay a section keep the
// definition in progress, so a definition that looks up its overlay base or its variant goes on filling the
// same material. Materials come from the memory manager's material pool.
//
// The registry's own operations (GetMaterial and the four device and resource steps) are virtual so that
// tests can stand in a factory built with Bare, which makes no subordinate factories and registers no
// keywords.
class MaterialFactory : public EngineCommandHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Materialfactory;

    enum Keyword {
        kVersion = 0,
        kBegin,
        kEnd,
        kSelect,
        kState,
        kStage1, // ..kStage4
        kAnim1 = kStage1 + 4,
        kNone1 = kAnim1 + 4,
        kVideo1 = kNone1 + 4,
        kTexture1 = kVideo1 + 4,
        kAlphaBlend = kTexture1 + 4,
        kSortAlpha,
        kSortKey,
        kTileRate,
        kDetail,
        kLighting,
        kVertexShader,
        kPixelShader,
        kSurface,
        kDynamesh,
        kNoDownsample,
        kPipeline,
        kAnimOffset,
        kUIndex,
        kVIndex,
        kGlobalLight,
        kExplicitLight,
        kVertexFormat,
        kDetailStage,
        kExplicitSort,
        kKeywordCount
    };

    // Creates the video, texture, shader, texture-stage, render-state and lighting-properties factories,
    // registers the "mat_" keywords and registers itself.
    MaterialFactory();
    // Returns every material to the pool and destroys the factories it made.
    ~MaterialFactory() override;

    // The registered factory, or null.
    static MaterialFactory* Get();
    // Registers a factory (null removes it); returns the previous one.
    static MaterialFactory* Install(MaterialFactory* factory);
    // Builds the engine's factory through the memory manager and registers it; engine start-up calls it once.
    static MaterialFactory* Create();

    // Lookup with replay and building from the name; null only when the pool is exhausted.
    virtual Material* GetMaterial(InternedName name);
    // Device cache of material binding: every entry to none after the subordinate factories dropped their
    // device objects (the device is released), or to "unknown" (a device is set or restored).
    virtual void ResetDeviceCache();
    virtual void InvalidateDeviceCache();
    // Engine start-up's resource step: texture animations make their frame materials.
    virtual void PrepareResources();
    // After the hardware class changed: the stages binding uses, and every material's variant.
    virtual void ReselectVariants();

    // Map lookup only.
    Material* FindMaterial(InternedName name) const;
    // Map lookup, then a replay of the list's section; the result only when it was defined by a list or a
    // begin command.
    Material* FindListedMaterial(InternedName name);
    // True when the list has a section of that name (the list is opened on first use).
    bool HasListedSection(InternedName name);
    bool Execute(int id, int argc, const char* const* argv) override;

    Material* CreateMaterialFromTexture(InternedName name, Texture* texture);
    // Returns a material that is not in the map (a clone) to the pool. A material that is its name's map
    // entry also leaves the map. True.
    bool ReleaseMaterial(Material* material);
    // Removes the map entry and returns the material to the pool; false when the name is unknown.
    bool ReleaseMaterialByName(InternedName name);
    // A copy of the named material, outside the map, owned by user data; null when the source can't be had.
    Material* CloneMaterial(InternedName name, CgBinding* userData);
    // The names of the set stages, then the detail name when there is a tile rate.
    std::vector<InternedName> GetTextureNames(InternedName name);
    void FindMaterialsWithPrefix(const char* prefix, std::vector<InternedName>& names);
    // Hands every material with a missing stage file to the engine trace; then new materials are traced.
    void ReportMissingTextures();
    // Writes "materials.lst" in the working directory (through a temporary file and a rename); false when it
    // can't be written.
    bool SaveMaterials();
    // Redefines every overlay built on the finished material (the renderer's assembling switch is on).
    void RebuildOverlays(const Material* finished);
    // The list "materials", opened on first use.
    AsciiDatabase* GetDatabase();

    Material* GetCurrentMaterial() const { return m_current; }
    double GetVersion() const { return m_version; }
    const std::map<InternedName, Material*>& GetMaterials() const { return m_materials; }

protected:
    struct Bare {};
    explicit MaterialFactory(Bare);

private:
    void RegisterKeywords();
    // Replays a section of the list for the name, keeping the definition in progress.
    void ReplaySection(InternedName name);
    Material* NewMaterial(InternedName name);
    void ReturnMaterial(Material* material);
    void Begin(const char* name);

    Material* m_current = nullptr;
    std::map<InternedName, Material*> m_materials;
    double m_version = 0.0;
    bool m_traceNewMaterials = false;
    bool m_bare = false;
    std::unique_ptr<AsciiDatabase> m_list;
    VideoFactory* m_videos = nullptr;
    TextureFactory* m_textures = nullptr;
    ShaderFactory* m_shaders = nullptr;
    TextureStageFactory* m_textureStages = nullptr;
    RenderStateFactory* m_renderStates = nullptr;
    LightingPropertiesFactory* m_lightings = nullptr;
};
