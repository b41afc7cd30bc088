// Proximity registration: the type flags by type, class and empire, and the manager and probes driven by
// sphere-pack messages over a recording fake of the engine's services.
#include "game_objects/model/Proximity.h"

#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/ProximityServices.h"
#include "utils/RandomFloat01.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// Makes a handle that is just a number and must not be dereferenced. Multiplying by 16 is undone
// by Id, so Pack(7) is logged as "7"; Pack(0) is null and is logged as "none".
EngineHandle* Pack(uintptr_t n)
{
    return reinterpret_cast<EngineHandle*>(n * 16);
}

// The handle is derived from the guid, so the pack numbers in the log are the guids the tests use.
SpherePackContext Record(int32_t guid, uint32_t flags)
{
    SpherePackContext record;
    record.handle = Pack(static_cast<uintptr_t>(guid));
    record.guid = guid;
    record.listenerTypeFlags = flags;
    return record;
}

// Records every call as a line of text; sphere packs are looked up in a table.
class FakeProximityServices : public ProximityServices {
public:
    // The fake installs itself as the current services and removes itself at the end. Tests
    // declare it before any manager or probe, so that those are destroyed first and their releases
    // are still recorded.
    FakeProximityServices() { Set(this); }
    ~FakeProximityServices() override { Set(nullptr); }

    bool SetSpherePackListener(EngineHandle* pack, SpherePackListener*, uint32_t first, uint32_t second,
                               uint32_t typeFlags) override
    {
        Log("pack " + Id(pack) + " " + std::to_string(first) + " " + std::to_string(second) + " " +
            Hex(typeFlags));
        // A null pack is logged like any other but refused, so a registration without a pack can
        // be seen to fail.
        return pack != nullptr;
    }
    bool SetSpherePackListener(SpherePackListener*, int32_t mode, uint32_t filter, int32_t group,
                               EngineHandle* owner) override
    {
        Log("listen " + std::to_string(mode) + " " + Hex(filter) + " " + std::to_string(group) + " " +
            Id(owner));
        return true;
    }
    void ReleaseSpherePackListener(SpherePackListener*) override { Log("release"); }
    bool SetListenerRangeSearch(SpherePackListener*, int32_t kind, float radius, int32_t mode,
                                const Vector3d* offset) override
    {
        // The radius is cut to a whole number, and of the offset just its presence is noted.
        Log("range " + std::to_string(kind) + " " + std::to_string(int(radius)) + " " + std::to_string(mode) +
            (offset != nullptr ? " offset" : ""));
        return true;
    }
    bool SpherePackSendMessage(EngineHandle* pack, int32_t kind, int32_t value) override
    {
        Log("send " + Id(pack) + " " + std::to_string(kind) + " " + std::to_string(value));
        return true;
    }
    bool BeginRaytrace(SpherePackListener*, EngineHandle* target, const Vector3d& start, const Vector3d& end,
                       int32_t priority, int32_t flags) override
    {
        // Of both points just the height is logged. std::to_string prints six decimals, hence
        // "4.000000 0.300000" in the expected lines.
        Log("ray " + Id(target) + " " + std::to_string(start.z) + " " + std::to_string(end.z) + " " +
            std::to_string(priority) + " " + std::to_string(flags));
        return true;
    }
    bool EndRaytrace(SpherePackListener*) override
    {
        Log("endray");
        return true;
    }
    bool SetSpherePackTimer(SpherePackListener*, int32_t id, float seconds) override
    {
        Log("recheck " + std::to_string(id));
        // The delay is random, so it is kept out of the text and collected here for a range check.
        delays.push_back(seconds);
        return true;
    }
    const SpherePackContext* GetSpherePackFromGuid(int32_t id) override
    {
        // Erasing an entry from the table stands for a pack that has left the world; the lookup
        // then gives null.
        const auto found = packs.find(id);
        return found != packs.end() ? &found->second : nullptr;
    }

    // Hands over the calls since the last Take and leaves the list empty, so each check covers
    // just the steps before it. The delays are not cleared.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::map<int32_t, SpherePackContext> packs;
    std::vector<std::string> calls;
    std::vector<float> delays;

private:
    void Log(const std::string& line) { calls.push_back(line); }
    static std::string Id(EngineHandle* pack)
    {
        return pack == nullptr ? "none" : std::to_string(reinterpret_cast<uintptr_t>(pack) / 16);
    }
    static std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", value);
        return text;
    }
};

void Deliver(SpherePackListener& listener, int32_t kind, const SpherePackContext* context, int32_t word = 0)
{
    // The listener expects a full set of words; those after the first are zero.
    const int32_t words[SpherePackListener::kWordCount] = {word};
    listener.OnSpherePackMessage(kind, context, words);
}

TEST(Proximity, TypeFlagsByTypeClassAndEmpire)
{
    const struct {
        int32_t type;
        const char* className;
        int32_t empire;
        bool extra;
        // The type, the class name and the empire each add bits: a manned turret of empire 1 gets
        // 0x2 + 0x8 + 0x8000 + 0x20 = 0x802a. Empires 0, 1 and 2 add 0x40, 0x20 and 0x80, while -1
        // and 3 add nothing. The empire bit alone is not given: the gun of empire 1 stays at 0,
        // but the generic object gets its bit once the extra flag adds 0x80000.
        uint32_t flags;
    } cases[] = {
        {kGameObjectTypeVehicle, "manned_turret", 1, false, 0x2 | 0x8 | 0x8000 | 0x20},
        {kGameObjectTypeVehicle, "SPITFIRE_TURRET", 2, false, 0x2 | 0x8 | 0x4000 | 0x80},
        {kGameObjectTypeVehicle, "ams", 0, false, 0x2 | 0x400000 | 0x40},
        {kGameObjectTypeAvatarBot, "bot", -1, false, 0x1},
        {kGameObjectTypeHoverVehicle, "skimmer", 3, false, 0x6},
        {kGameObjectTypeMedicalTerminal, "med", 0, false, 0x340010 | 0x40},
        {kGameObjectTypeMotionAlarmSensor, "sensor", 1, true, 0x2000 | 0x80000 | 0x20},
        {kGameObjectTypeDoor, "door", 2, false, 0x810 | 0x80},
        {6, "gun", 1, false, 0},
        {0, "generic", 0, false, 0},
        {0, "generic", 0, true, 0x80000 | 0x40},
    };
    FakeProximityServices services;
    SpherePackListener* const listener = nullptr;
    for (const auto& c : cases) {
        EXPECT_EQ(ProximityFlags(c.type, c.empire, N(c.className), c.extra), c.flags) << c.className;
        // Registration must succeed exactly when there are flags to register.
        EXPECT_EQ(RegisterProximity(Pack(7), c.type, c.empire, N(c.className), c.extra, listener),
                  c.flags != 0)
            << c.className;
    }
    const std::vector<std::string> registered = services.Take();
    ASSERT_EQ(registered.size(), 9u); // the two without flags register nothing
    EXPECT_EQ(registered[0], "pack 7 0 0 0x802a");
    EXPECT_FALSE(RegisterProximity(nullptr, kGameObjectTypeAvatar, 0, N("soldier"), false, listener));
}

TEST(Proximity, TheManagerKeepsOneProbePerTurretOrSensor)
{
    FakeProximityServices services;
    {
        ProximityManager manager;
        // The filter 0xe000 is 0x8000 + 0x4000 + 0x2000: the two turret bits and the motion
        // sensor's bit from the table above.
        EXPECT_EQ(services.Take(), (std::vector<std::string>{"listen 6 0xe000 512 none"}));

        const SpherePackContext turret = Record(20, 0x2 | 0x8 | 0x8000);
        const SpherePackContext sensor = Record(21, 0x2000);
        const SpherePackContext plain = Record(22, 0x2);
        Deliver(manager, 5, &turret);
        Deliver(manager, 5, &sensor);
        Deliver(manager, 5, &plain);
        // Turrets search 110 units around them and sensors 50. The probe's filter 0x3 lets through
        // soldiers, 0x1, and vehicles, 0x2.
        EXPECT_EQ(services.Take(), (std::vector<std::string>{"listen 9 0x3 256 20", "range 3 110 2",
                                                             "listen 9 0x3 256 21", "range 3 50 2"}));
        EXPECT_EQ(manager.GetProbeCount(), 3u);
        // The plain vehicle gets a probe that is counted but registers nothing, so it made no call
        // above and will need no release.
        EXPECT_FALSE(manager.GetProbe(22)->IsRegistered());

        // Message 6 names the pack by the guid in its first word. An unknown guid, 99, is ignored.
        Deliver(manager, 6, nullptr, 21);
        Deliver(manager, 6, nullptr, 99);
        EXPECT_EQ(services.Take(), (std::vector<std::string>{"release"}));
        EXPECT_EQ(manager.GetProbe(21), nullptr);
        // Message 9 drops the probes that are left, here the turret's and the plain one's.
        Deliver(manager, 9, nullptr);
        EXPECT_EQ(manager.GetProbeCount(), 0u);
        EXPECT_EQ(services.Take(),
                  (std::vector<std::string>{"release"})); // the turret's; the plain one had none
        // One probe is left in place for the destructor to free. Its registration is taken off the
        // log so that just the releases remain.
        Deliver(manager, 5, &turret);
        services.Take();
    }
    // Destruction frees the probes left and then its own registration.
    EXPECT_EQ(services.Take(), (std::vector<std::string>{"release", "release"}));
}

TEST(Proximity, AProbeFollowsOneCandidateAtATime)
{
    FakeProximityServices services;
    // Starts the random sequence afresh, so the re-check delays are the same on every run.
    ResetRandom();
    ProximityProbe probe(Record(20, 0x2 | 0x8 | 0x8000));
    // Drops the calls the probe made to register itself.
    services.Take();
    const SpherePackContext soldier = Record(30, 0x1);
    const SpherePackContext buggy = Record(31, 0x2);
    const SpherePackContext otherTurret = Record(32, 0x2 | 0x8 | 0x4000);
    const SpherePackContext self = Record(20, 0x2 | 0x8 | 0x8000);
    services.packs[30] = soldier;
    services.packs[31] = buggy;

    // Both records carry the vehicle bit 0x2 and so pass the probe's filter; the probe itself has
    // to turn them down.
    Deliver(probe, 0, &otherTurret); // turrets are never candidates: re-checked later
    Deliver(probe, 0, &self);
    EXPECT_EQ(services.Take(), (std::vector<std::string>{"recheck 32", "recheck 20"}));
    for (float delay : services.delays) {
        EXPECT_GE(delay, 0.4f);
        EXPECT_LE(delay, 0.9f);
    }

    Deliver(probe, 0, &soldier);
    EXPECT_EQ(probe.GetCandidateId(), 30);
    Deliver(probe, 0, &buggy); // busy: the buggy comes up again later
    // The soldier gets the ray. The buggy gets a timer under its own guid, by which it is found
    // again when the timer comes due.
    EXPECT_EQ(services.Take(), (std::vector<std::string>{"ray 30 4.000000 0.300000 1 7", "recheck 31"}));

    // A failure right after the ray starts ends the contact at once.
    Deliver(probe, 4, nullptr);
    // No success had come before, so one failure is enough. The turret is sent 1002 with the
    // candidate's guid, the ray ends, and the soldier is set for a re-check because his pack is
    // still in the table.
    EXPECT_EQ(services.Take(), (std::vector<std::string>{"send 20 1002 30", "endray", "recheck 30"}));
    EXPECT_EQ(probe.GetCandidate(), nullptr);

    // The re-check of the buggy comes due: after a success it takes four failures in a row.
    Deliver(probe, 8, nullptr, 31);
    Deliver(probe, 3, nullptr);
    EXPECT_EQ(services.Take(), (std::vector<std::string>{"ray 31 4.000000 0.300000 1 7", "send 20 1001 31"}));
    for (int i = 0; i < 3; ++i)
        Deliver(probe, 4, nullptr);
    // A success between the failures starts the count anew. Without that, the six failures around
    // it would already have ended the contact.
    Deliver(probe, 3, nullptr);
    for (int i = 0; i < 3; ++i)
        Deliver(probe, 4, nullptr);
    EXPECT_EQ(services.Take(), (std::vector<std::string>{"send 20 1001 31"}));
    // The fourth failure in a row ends the contact.
    Deliver(probe, 4, nullptr);
    EXPECT_EQ(services.Take(), (std::vector<std::string>{"send 20 1002 31", "endray", "recheck 31"}));

    // Leaving the range ends the contact; a pack that is gone is not re-checked; a due re-check of a pack
    // that is gone does nothing.
    Deliver(probe, 0, &soldier);
    services.packs.erase(30);
    // Guid 99 is not the candidate, so this message leaves the contact as it is; the next one
    // names 30 and ends it.
    Deliver(probe, 1, nullptr, 99);
    Deliver(probe, 2, nullptr, 30);
    Deliver(probe, 8, nullptr, 30);
    EXPECT_EQ(services.Take(),
              (std::vector<std::string>{"ray 30 4.000000 0.300000 1 7", "send 20 1002 30", "endray"}));
}

} // namespace
