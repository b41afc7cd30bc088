// The shadow packages and coarse tables of "shadows.lst", and the projected shadows queued and drawn each
// frame after the decals.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <map>
#include <memory>

class Material;
class MeshSequence;
class Shadow;
class ShadowPackage;
class Texture;

// The one shadow manager registers itself here while it lives. Its operations are virtual so that tests can
// stand in for it.
class ShadowFactory : public EngineCommandHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Shadowfactory;
    static constexpr const char* kListName = "shadows.lst";
    static constexpr int32_t kQueueSize = 256;
    static constexpr int32_t kRenderToTextureMode = 4;
    static constexpr int32_t kSharedTextureFormat = 25;

    enum Keyword : int {
        kBegin,
        kEnd,
        kMaterial,
        kScale,
        kTerrain,
        kObjects,
        kOutside,
        kRange,
        kBound,
        kOriented,
        kOffsetRotation,
        kRenderToTexture,
        kCoarse,
        kAllCoarse,
        kNoCoarse,
    };

    ShadowFactory();
    ~ShadowFactory() override;

    bool Execute(int id, int argc, const char* const* argv) override;
    // Runs "shadows.lst" with this manager as the only permitted handler; false when the list was not read.
    bool LoadList();

    // The manager's step after the scene has ended on the device: the silhouettes go into the shared
    // texture.
    virtual void OnEndScene() { RenderSilhouettes(); }

    // The list's coarse tables, keyed by mesh-system name. The companion drawn or tested in the system's
    // place in coarse queries: from the "coarse" table, else from the "all_coarse" table (all set then);
    // false when neither names one.
    virtual bool FindCoarseCompanion(InternedName system, InternedName& companion, bool& all) const;
    // True when the "no_coarse" table names the system.
    virtual bool IsNoCoarse(InternedName system) const;

    // A shadow for the sequence when the list defines one for its mesh, else null.
    virtual Shadow* CreateShadow(MeshSequence* sequence);
    // Takes the shadow out of both queues and frees it.
    virtual void ReleaseShadow(Shadow* shadow);
    // Queues the shadow for this frame's draw; a full queue skips it.
    void QueueShadow(Shadow* shadow);
    // Draws the queued shadows and empties the queue; false when none was drawn.
    bool RenderShadows();
    // Draws the casters of the queued silhouettes into the shared texture and empties that queue.
    void RenderSilhouettes();

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetShadowMode(int32_t mode) { m_mode = mode; }
    int32_t GetShadowMode() const { return m_mode; }

    ShadowPackage* GetPackage(InternedName name) const;
    int32_t GetQueuedCount() const { return m_queued; }
    int32_t GetSilhouetteCount() const { return m_silhouettes; }
    // The one render target every render-to-texture shadow projects; null until first needed.
    static Texture* GetSharedTexture();

    // The registered manager, or null.
    static ShadowFactory* Get();
    // Registers a manager (null removes it); returns the previous one.
    static ShadowFactory* Install(ShadowFactory* factory);
    // Builds the engine's manager through the memory manager and registers it; engine start-up calls it once.
    static ShadowFactory* Create();

private:
    void RegisterKeywords();

    std::map<InternedName, std::unique_ptr<ShadowPackage>> m_packages;
    ShadowPackage* m_current = nullptr;
    int32_t m_queued = 0;
    Shadow* m_queue[kQueueSize] = {};
    int32_t m_silhouettes = 0;
    Shadow* m_silhouetteQueue[kQueueSize] = {};
    std::map<InternedName, InternedName> m_coarse;
    std::map<InternedName, InternedName> m_allCoarse;
    std::map<InternedName, InternedName> m_noCoarse;
    bool m_enabled = true;
    int32_t m_mode = 1;
    Material* m_blackShadow = nullptr;
    bool m_keywordsRegistered = false;
};
