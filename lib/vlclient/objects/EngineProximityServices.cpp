// Proximity registration's calls, each passed to the engine when one runs; without it every call fails.
#include "vlclient/objects/EngineProximityServices.h"

#include "game_engine/core/Engine3d.h"

// Hands each proximity call to the running engine, adapting the arguments where the two interfaces
// differ. The object has no state of its own: each method asks for the engine again, so a call
// made before the engine exists fails without affecting later ones. The tests are chained with &&,
// so the engine member runs only after the null checks before it have passed.
EngineProximityServices& EngineProximityServices::Instance()
{
    static EngineProximityServices services;
    return services;
}

// The overload for an existing sphere pack: a null pack is refused here and does not reach the
// engine.
bool EngineProximityServices::SetSpherePackListener(EngineHandle* spherePack, SpherePackListener* listener,
                                                    uint32_t first, uint32_t second, uint32_t typeFlags)
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr && spherePack != nullptr &&
           engine->SetSpherePackListener(spherePack, listener, first, second, typeFlags);
}

bool EngineProximityServices::SetSpherePackListener(SpherePackListener* listener, int32_t mode,
                                                    uint32_t typeFilter, int32_t group,
                                                    EngineHandle* ownerPack)
{
    // Unlike the other overload, a null owner pack does not stop the call; it is passed on as it
    // is. Mode and group change from signed to unsigned, so -1 would arrive as 4294967295.
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr &&
           engine->SetSpherePackListener(listener, static_cast<uint32_t>(mode), typeFilter,
                                         static_cast<uint32_t>(group), ownerPack);
}

void EngineProximityServices::ReleaseSpherePackListener(SpherePackListener* listener)
{
    // There is no result to return, so without an engine the call simply does nothing.
    if (Engine3d* engine = Engine3d::Get())
        engine->ReleaseSpherePackListener(listener, nullptr);
}

bool EngineProximityServices::SetListenerRangeSearch(SpherePackListener* listener, int32_t kind, float radius,
                                                     int32_t mode, const Vector3d* offset)
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr &&
           engine->SetListenerRangeSearch(listener, static_cast<uint32_t>(kind), radius, mode, offset);
}

bool EngineProximityServices::SpherePackSendMessage(EngineHandle* spherePack, int32_t kind, int32_t value)
{
    Engine3d* engine = Engine3d::Get();
    // The engine member takes an array of words: the value goes into the first and the language
    // sets the rest to zero. A value of 7 gives 7, 0, 0 and so on. The array lives only until this
    // method returns.
    const int32_t words[Engine3d::kSpherePackWordCount] = {value};
    return engine != nullptr && spherePack != nullptr &&
           engine->SpherePackSendMessage(spherePack, kind, words);
}

bool EngineProximityServices::BeginRaytrace(SpherePackListener* listener, EngineHandle* target,
                                            const Vector3d& startOffset, const Vector3d& endOffset,
                                            int32_t priority, int32_t traceFlags)
{
    Engine3d* engine = Engine3d::Get();
    // The engine takes the offsets by pointer; as they come from references here, neither is null.
    return engine != nullptr &&
           engine->BeginRaytrace(listener, target, &startOffset, &endOffset, priority, traceFlags);
}

bool EngineProximityServices::EndRaytrace(SpherePackListener* listener)
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr && engine->CancelRaytrace(listener);
}

bool EngineProximityServices::SetSpherePackTimer(SpherePackListener* listener, int32_t id, float seconds)
{
    Engine3d* engine = Engine3d::Get();
    return engine != nullptr && engine->SetSpherePackTimer(listener, id, seconds);
}

const SpherePackContext* EngineProximityServices::GetSpherePackFromGuid(int32_t id)
{
    Engine3d* engine = Engine3d::Get();
    // Null also stands for having no engine, so callers must test the result before using it.
    return engine != nullptr ? engine->GetSpherePackFromGuid(id) : nullptr;
}
