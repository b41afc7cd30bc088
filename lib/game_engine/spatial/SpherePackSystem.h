// The sphere-pack system: listeners, range searches and messages between objects that own sphere packs.
#pragma once

class SearchMessenger;
class SpherePack;

// One system in the process, made by the program's start-up through the engine and destroyed at shutdown.
//
// Placeholder until the system lands: what the sphere-pack factory and the world reset ask of it. It holds no
// listener records (none can be set yet), so releasing one and resetting have nothing to drop; the rebuild
// timer is kept.
class SpherePackSystem {
public:
    // The timer's value at construction and after every sphere-pack creation: the next update rebuilds.
    static constexpr float kRebuildNow = 10.0f;

    SpherePackSystem() = default;
    virtual ~SpherePackSystem() = default;
    SpherePackSystem(const SpherePackSystem&) = delete;
    SpherePackSystem& operator=(const SpherePackSystem&) = delete;

    // The system, or null outside its life.
    static SpherePackSystem* Get() { return s_system; }
    static void Set(SpherePackSystem* system) { s_system = system; }

    // Releases a sphere pack's listener record (null: nothing to do) and tells the other listeners that the
    // sphere pack is gone; true.
    virtual bool ReleaseSpherePackListener(SearchMessenger* record, SpherePack* spherePack)
    {
        (void)record;
        (void)spherePack;
        return true;
    }
    // Drops every listener, search and queued message; the rebuild timer stays as it is.
    virtual void Reset() {}

    // Seconds of frame time since the listeners' tree was last rebuilt.
    void SetRebuildTimer(float seconds) { m_rebuildTimer = seconds; }
    float GetRebuildTimer() const { return m_rebuildTimer; }

private:
    static inline SpherePackSystem* s_system = nullptr;
    float m_rebuildTimer = kRebuildNow;
};
