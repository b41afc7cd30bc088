// Runs arbitrary bytes as the physics script through the phys_ commands of a fresh physics factory, then
// again as typed lines with the physics trace on, and places and moves the fixed models of every barrier and
// deploy template the script made.
#include "game_engine/core/EulerAngles16.h"
#include "physics/PhysicsFactory_C.h"
#include "physics/PhysicsTrace.h"
#include "platform/physkit/PhysDiagnostics.h"
#include "platform/physkit/PhysUniverse.h"
#include "utils/CommandParser.h"
#include "utils/DebugFlags.h"
#include "utils/FileSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Serves the fuzz input as "physics.lst"; "physics_barrier.lst" is missing.
class InputSource final : public FileSource {
public:
    bool ReadWholeFile(InternedName name, std::string& contents) override
    {
        if (!(name == InternedName(PhysicsFactory_C::kScript)))
            return false;
        contents = input;
        return true;
    }
    std::string input;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CommandParser parser;
    static InputSource source;
    static const bool quiet = [] {
        platform::SetPhysDiagnosticHandler([](const char*) {});
        SetPhysicsTraceSink([](const char*) {});
        return true;
    }();
    (void)quiet;
    parser.SetFileSource(&source);
    source.input.assign(reinterpret_cast<const char*>(data), size);

    DebugFlags::Set(0); // no debug file
    PhysicsFactory_C factory({nullptr, &parser, nullptr});
    DebugFlags::Set(DebugFlags::kPhysicsTrace);
    parser.ExecuteLine(source.input);
    DebugFlags::Set(0);

    const Vector3d at{1.0f, 2.0f, 3.0f};
    const EulerAngles16 angles{100, -2000, 40000};
    for (const char* name :
         {"avatar_barrier", "vehicle_barrier", "warpgate_barrier", "pad_landing_barrier"}) {
        StaticModelRecord* box = factory.CreateFixedPhysics(name, at, angles, 1);
        StaticModelRecord* sphere = factory.CreateFixedPhysics(name, at, 2.0f, 2);
        factory.MoveFixedPhysics(box, at, angles, name, true);
        factory.ReleaseFixedPhysics(box, false);
        factory.ReleaseFixedPhysics(sphere, false);
    }
    for (const char* name : {"dropship_fixed", "ams_fixed"}) {
        std::vector<StaticModelRecord*> records;
        factory.CreateFixedPhysics(name, at, angles, nullptr, records);
        for (StaticModelRecord* record : records)
            factory.MoveFixedPhysics(record, at, angles, name, false);
        for (StaticModelRecord* record : records)
            factory.ReleaseFixedPhysics(record, true);
    }
    factory.Universe().Step(1.0f / 60.0f);
    return 0;
}
