// The dynamic lights placed in the world, and each frame's choice of the seven nearest for the device.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/ObjectPool.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/render/DynamicLight.h"
#include "game_engine/render/ViewTint.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;
class TimeOfDay;

// Records come from two fixed pools: 16 timed lights and 4,096 persistent ones. Every frame the timed lights
// in use and the lights posted for the frame are aged and the seven nearest the camera go to device light
// slots 1 to 7 (slot 0 is the global light); persistent lights take part only while they are posted. Made
// once by the engine; it also owns the time of day. It has no keywords.
class DynamicLightFactory : public EngineCommandHandler, public EngineSingleton<DynamicLightFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Dynamiclightfactory;
    static constexpr int32_t kTimedLights = 16;
    static constexpr int32_t kPersistentLights = 4096;
    static constexpr int kMaxPosted = 128;
    static constexpr int kMaxSelected = 7;

    DynamicLightFactory();
    ~DynamicLightFactory() override;

    bool Execute(int, int, const char* const*) override { return false; }

    // A persistent light of the named light at the position; null when the light is unknown or the pool is
    // empty.
    DynamicLight* CreateDynamicLight(InternedName lightName, const Vector3d& position);
    // The same for a light given by its handle; null for a handle that is not a live light's.
    DynamicLight* CreateDynamicLightFromHandle(const EngineHandle* lightHandle, const Vector3d& position);
    // A light that lives for lifetime seconds; false for a bad handle or an empty pool.
    bool CreateTimedLight(const EngineHandle* lightHandle, const Vector3d& position, float lifetime);
    // A persistent light, or a timed one without a fade, goes back to its pool at once; a timed light with a
    // fade time stays for that many more seconds. A record already back in its pool is left alone.
    void ReleaseDynamicLight(DynamicLight* light, float fadeTime);
    // Adds a light to this frame's candidates; beyond 128 a post is dropped. Timed lights are candidates
    // without being posted.
    void PostDynamicLight(DynamicLight* light);
    // Once a frame: ages the lights by dt seconds, retires the timed ones whose time is up and sends the
    // seven nearest the camera; the posted list is emptied.
    void Update(float dt);
    // Empties the four lists when the world is left: every timed and persistent light goes back to its pool
    // (their handles stop answering), and nothing stays posted or sent.
    void Clear();

    TimeOfDay* GetTimeOfDay() const { return m_timeOfDay; }
    // The view's global colour record: the renderer tints every light it sends by it, from the next frame.
    const ViewTint& GetViewTint() const { return m_viewTint; }
    void SetViewTint(const ViewTint& tint) { m_viewTint = tint; }
    void ResetViewTint() { m_viewTint = ViewTint{}; }
    // The lights the last update sent, in slot order from slot 1.
    int GetSentCount() const { return m_sentCount; }
    DynamicLight* GetSent(int index) const
    {
        return index >= 0 && index < m_sentCount ? m_selected[index] : nullptr;
    }
    int GetPostedCount() const { return m_postedCount; }
    int32_t GetTimedInUse() const { return m_timed.GetInUse(); }
    int32_t GetPersistentInUse() const { return m_persistent.GetInUse(); }

private:
    DynamicLight* Place(ObjectPool<DynamicLight>& pool, Light* light, const Vector3d& position,
                        float lifetime, bool persistent);
    void Retire(DynamicLight* light);
    void Consider(DynamicLight* light, float dt);

    int m_sentCount = 0;
    int m_postedCount = 0;
    DynamicLight* m_posted[kMaxPosted] = {};
    ObjectPool<DynamicLight> m_timed;
    ObjectPool<DynamicLight> m_persistent;
    int m_selectedCount = 0;
    DynamicLight* m_selected[kMaxSelected] = {};
    float m_distances[kMaxSelected] = {};
    float m_largest = -1.0f;
    int m_largestIndex = 0;
    Vector3d m_camera;
    ViewTint m_viewTint;
    TimeOfDay* m_timeOfDay = nullptr;
};
