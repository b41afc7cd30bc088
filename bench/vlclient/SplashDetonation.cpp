// The splash test of one detonation over 400 objects in reach (200 soldiers, 100 vehicles, 100 motion
// sensors and mines), its rays held by a fake queue and answered at once after the test, the report sent and
// the projectile removed; beside a brute-force loop that walks the same objects, casts the same rays into the
// same queue, ORs the answers into a plain list and sends the same report. Time per iteration is the time
// per detonation.
#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CollisionSweep.h"
#include "game_objects/model/Projectile.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "utils/SinCosTables.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/objects/SplashHitTester.h"
#include "vlclient/objects/support/ManagerFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSoldiers = 200;
constexpr int kVehicles = 100;
constexpr int kOthers = 100;
constexpr uint16_t kBombGuid = 1000;

// Rays held until the bench answers them, in the order they were cast.
class BenchHeldRays final : public CollisionWorld {
public:
    struct Ray {
        Vector3d to;
        CollisionSweepReceiver* receiver = nullptr;
    };

    bool StartCollisionSweep(const Vector3d&, const Vector3d& to, CollisionSweepReceiver* receiver, uint16_t,
                             int32_t, uint32_t) override
    {
        open.push_back({to, receiver});
        return true;
    }
    void CancelCollisionSweep(CollisionSweepReceiver* receiver) override
    {
        open.erase(
            std::remove_if(open.begin(), open.end(), [&](const Ray& r) { return r.receiver == receiver; }),
            open.end());
    }
    // Answers every open ray: every fourth one ends on the terrain, the others reach what they aimed at
    // (reported as a ray that hit nothing, which exposes the part as well).
    void AnswerAll()
    {
        answering.swap(open);
        for (size_t i = 0; i < answering.size(); ++i) {
            ContactRecord record;
            answering[i].receiver->OnSweepResult(i % 4 == 3, record);
        }
        answering.clear();
    }

    std::vector<Ray> open;
    std::vector<Ray> answering;
};

// The objects around the detonation point at the origin, all within the bomb's reach and listed by the
// sphere-pack query in a mixed order.
struct Scene : testkit::ManagerFixture {
    Scene()
    {
        BuildSinCosTables();
        definitions.Define("soldier").Set("type", "avatar");
        definitions.Define("tank").Set("type", "vehicle").Set("physics", "tank_body");
        definitions.Define("sensor").Set("type", "motion_alarm_sensor_dest");
        definitions.Define("mine").Set("type", "he_mine");
        definitions.Define("bomb")
            .Set("type", "projectile")
            .Set("damage_radius", "40")
            .Set("damage_type", "1");
        host.comm = &comm;
        host.engine.recording = false;
        host.physics.raytraceBounds["tank_body"] = {{-2.0f, -1.0f, 0.0f}, {2.0f, 1.0f, 2.0f}};
        wantsUpdate = false;
        Start();
        manager->SetClientClassMaker("ClientProjectile", ClientProjectile::Make);
        const int total = kSoldiers + kVehicles + kOthers;
        for (int i = 0; i < total; ++i) {
            const int kind = (i * 7) % total;
            const char* className = kind < kSoldiers               ? "soldier"
                                    : kind < kSoldiers + kVehicles ? "tank"
                                    : (kind & 1) != 0              ? "sensor"
                                                                   : "mine";
            GameObject* object = Create(className, static_cast<uint16_t>(i + 1));
            const float distance = 2.0f + 36.0f * static_cast<float>((i * 37) % total) / total;
            const float angle = 6.2831853f * static_cast<float>((i * 53) % total) / total;
            object->mPosition = {distance * std::cos(angle), distance * std::sin(angle), 0.0f};
            object->mOrientation = EulerAngles16{0, 0, (i * 611) & 0x3fff};
            if (object->IsKindOf(kGameObjectTypeAvatar) && i % 5 == 0)
                static_cast<Avatar*>(object)->mAvatarFlags |= Avatar::kAvatarCrouching;
            SpherePackContext found;
            found.userData = object->mClientObject;
            found.guid = object->GetGuid();
            engine.queryResults.push_back(found);
            objects.push_back(object);
        }
    }

    Projectile* MakeBomb()
    {
        auto* bomb = static_cast<Projectile*>(Create("bomb", kBombGuid));
        bomb->mCollisionWorld = &rays;
        return bomb;
    }
    // The bomb is gone from the manager and the report is read: the next detonation starts clean.
    void Clear()
    {
        manager->Update(0.0f);
        comm.sent.clear();
    }

    testkit::CapturingVlComm comm;
    BenchHeldRays rays;
    std::vector<GameObject*> objects;
};

void BM_SplashHitTest(benchmark::State& state)
{
    Scene scene;
    SplashHitTester tester;
    size_t reported = 0;
    for (auto _ : state) {
        tester.Test(scene.MakeBomb(), {0.0f, 0.0f, 0.0f}, nullptr);
        scene.rays.AnswerAll();
        reported = scene.comm.sent.size();
        scene.Clear();
    }
    state.counters["messages"] = static_cast<double>(reported);
}
BENCHMARK(BM_SplashHitTest)->Unit(benchmark::kMicrosecond);

// The reference's own receiver per ray: the record index and part it stands for.
class BruteRay final : public CollisionSweepReceiver {
public:
    BruteRay(std::vector<SplashEntry>& records, size_t record, uint32_t part)
        : m_records(records), m_record(record), m_part(part)
    {
    }
    void OnSweepResult(bool hit, const ContactRecord& record) override
    {
        if (!hit || record.hitGuid == m_records[m_record].guid)
            m_records[m_record].value |= m_part;
    }
    bool AcceptsObject(uint16_t) override { return true; }

private:
    std::vector<SplashEntry>& m_records;
    size_t m_record;
    uint32_t m_part;
};

Vector3d BruteTurned(const Vector3d& v, const EulerAngles16& orientation)
{
    Matrix m;
    MatrixFromAngles16(m, orientation);
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// The reference: every object checked by distance, its test points computed in place, one receiver per ray
// kept in a plain vector, the exposed records kept and sent, the bomb removed.
void BM_SplashBruteForce(benchmark::State& state)
{
    Scene scene;
    size_t reported = 0;
    std::vector<SplashEntry> records;
    std::vector<std::unique_ptr<BruteRay>> receivers;
    for (auto _ : state) {
        Projectile* bomb = scene.MakeBomb();
        const Vector3d point{0.0f, 0.0f, 0.1f};
        const float radius = bomb->GetProjectileProperties().damage_radius;
        records.clear();
        receivers.clear();
        const auto cast = [&](size_t record, uint32_t part, const Vector3d& to) {
            receivers.push_back(std::make_unique<BruteRay>(records, record, part));
            scene.rays.StartCollisionSweep(point, to, receivers.back().get(), 0, CollisionWorld::kGroupLocal,
                                           SplashHitTester::kRayFlags);
        };
        for (GameObject* object : scene.objects) {
            const Vector3d& at = object->mPosition;
            if (at.DistanceSquared(point) > radius * radius)
                continue;
            const size_t record = records.size();
            SplashEntry entry;
            entry.guid = object->GetGuid();
            entry.position = object->GetPosition();
            records.push_back(entry);
            if (object->IsKindOf(kGameObjectTypeAvatar)) {
                auto* avatar = static_cast<Avatar*>(object);
                const float head = avatar->IsCrouching() ? 1.1f : 1.7f;
                const Vector3d d = point - at;
                const float scale = 0.25f / d.Length();
                const float middle = (0.1f + head) * 0.5f;
                cast(record, SplashHitTester::kPartUpper, at + Vector3d{0.0f, 0.0f, head});
                cast(record, SplashHitTester::kPartLower, at + Vector3d{0.0f, 0.0f, 0.1f});
                cast(record, SplashHitTester::kPartFirstSide,
                     at + Vector3d{-d.y * scale, d.x * scale, middle});
                cast(record, SplashHitTester::kPartSecondSide,
                     at + Vector3d{d.y * scale, -d.x * scale, middle});
            } else if (object->IsKindOf(kGameObjectTypeVehicle)) {
                Vector3d minimum;
                Vector3d maximum;
                float extent = 0.0f;
                scene.host.physics.GetRaytraceBoundForModel("tank_body", minimum, maximum, extent);
                const Vector3d centre = (minimum + maximum).Scaled(0.5f);
                const Vector3d size = maximum - minimum;
                const float half = size.Length() * 0.5f;
                cast(record, SplashHitTester::kPartUpper,
                     at + BruteTurned(centre + Vector3d{half, 0.0f, 0.0f}, object->mOrientation));
                cast(record, SplashHitTester::kPartLower,
                     at + BruteTurned(centre + Vector3d{-half, 0.0f, 0.0f}, object->mOrientation));
                cast(record, SplashHitTester::kPartFirstSide,
                     at + BruteTurned(centre + Vector3d{0.0f, size.y * 0.5f, 0.0f}, object->mOrientation));
                cast(record, SplashHitTester::kPartSecondSide,
                     at + BruteTurned(centre + Vector3d{0.0f, -size.y * 0.5f, 0.0f}, object->mOrientation));
                cast(record, SplashHitTester::kPartFifth,
                     at + BruteTurned(centre + Vector3d{0.0f, 0.0f, size.z * 0.5f}, object->mOrientation));
            } else {
                cast(record, SplashHitTester::kPartUpper, object->GetSphereCenter());
            }
        }
        scene.rays.AnswerAll();
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [](const SplashEntry& entry) { return entry.value == 0; }),
                      records.end());
        bomb->mSplashList = records;
        scene.comm.SendSplashHit(nullptr, *bomb, MessageVector{point.x, point.y, point.z});
        RemoveDetonatedProjectile(*bomb);
        reported = scene.comm.sent.size();
        scene.Clear();
    }
    state.counters["messages"] = static_cast<double>(reported);
}
BENCHMARK(BM_SplashBruteForce)->Unit(benchmark::kMicrosecond);

} // namespace
