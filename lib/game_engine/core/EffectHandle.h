// A kept reference to a running effect: its engine handle and the generation of the effect's pool slot.
#pragma once

#include "game_engine/core/EngineHandle.h"

#include <cstddef>
#include <cstdint>

// Effects live in pool slots that later effects reuse. Each effect built in a slot counts a new generation
// there, so a reference kept past its effect's end is told apart from the slot's next effect: the engine's
// effect members answer it as gone (false, 0 or null) and never reach the effect that took the slot.
// A null reference compares equal to nullptr.
class EffectHandle {
public:
    constexpr EffectHandle() = default;
    constexpr EffectHandle(std::nullptr_t) {}
    constexpr EffectHandle(EngineHandle* handle, uint32_t generation) : m_handle(handle), m_generation(generation)
    {
    }

    constexpr explicit operator bool() const { return m_handle != nullptr; }
    constexpr EngineHandle* GetEngineHandle() const { return m_handle; }
    constexpr uint32_t GetGeneration() const { return m_generation; }

    friend constexpr bool operator==(const EffectHandle&, const EffectHandle&) = default;

private:
    EngineHandle* m_handle = nullptr;
    uint32_t m_generation = 0;
};
