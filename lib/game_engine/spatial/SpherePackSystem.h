// The sphere-pack system: listeners, range searches and messages between objects that own sphere packs.
#pragma once

// One system in the process, made by the program's start-up through the engine and destroyed at shutdown;
// listeners, searches and messages come with the system itself.
class SpherePackSystem {
public:
    SpherePackSystem() = default;
    SpherePackSystem(const SpherePackSystem&) = delete;
    SpherePackSystem& operator=(const SpherePackSystem&) = delete;

    // The system, or null outside its life.
    static SpherePackSystem* Get() { return s_system; }
    static void Set(SpherePackSystem* system) { s_system = system; }

private:
    static inline SpherePackSystem* s_system = nullptr;
};
