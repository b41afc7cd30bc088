// The splash test's ray fan, its ray results and the report of the exposed objects.
#include "vlclient/objects/SplashHitTester.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_engine/core/Matrix.h"
#include "game_objects/definitions/ProjectileProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Projectile.h"
#include "game_objects/model/Vehicle.h"
#include "physics/PhysicsFactory.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSplashPointRaise = 0.1f;
constexpr float kSplashFeetHeight = 0.1f;
constexpr float kSplashHeadCrouched = 1.1f;
constexpr float kSplashHeadStanding = 1.7f;
constexpr float kSplashSideHeavy = 0.5f;
constexpr float kSplashSideOther = 0.25f;
constexpr int32_t kSplashDeploying = 2;
constexpr int32_t kSplashDeployed = 3;

// The box of a vehicle's class as the ray queries see it: its deployed body while deploying or deployed.
bool SplashSplashVehicleBox(ClientGameObject& vehicle, Vehicle& generic, Vector3d& minimum, Vector3d& maximum)
{
    PhysicsFactory* physics = ClientObjectHost::Get().GetPhysicsFactory();
    if (physics == nullptr)
        return false;
    std::string name = vehicle.GetPhysicsTemplateName().Text();
    const int32_t deploy = generic.GetDeployState();
    if (deploy == kSplashDeploying || deploy == kSplashDeployed)
        name += "_deployed";
    minimum = maximum = Vector3d{};
    float extent = 0.0f;
    physics->GetRaytraceBoundForModel(name.c_str(), minimum, maximum, extent);
    return !(minimum.x == maximum.x && minimum.y == maximum.y && minimum.z == maximum.z);
}

// The box offset turned by the vehicle's angles (row vectors of the angles' matrix).
Vector3d SplashSplashTurnOffset(const Vector3d& v, const EulerAngles16& orientation)
{
    Matrix m;
    MatrixFromAngles16(m, orientation);
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

} // namespace

// One ray of a test: its test, its target with the place of the target's record in the projectile's hit list,
// and the part it tests. It is its own receiver, so that every ray of a detonation can be out at once; the
// test owns it, so the test outlives every result it can still receive.
class SplashHitTester::TraceRequest final : public CollisionSweepReceiver {
public:
    TraceRequest(SplashHitTester& tester, PendingTest& test, uint16_t targetGuid, size_t record,
                 uint32_t part)
        : m_tester(tester), test(test), targetGuid(targetGuid), record(record), part(part)
    {
    }

    void OnSweepResult(bool hit, const ContactRecord& result) override
    {
        done = true;
        m_tester.OnTraceResult(*this, hit, result);
    }
    bool AcceptsObject(uint16_t guid) override { return m_tester.BlocksRay(guid, *this); }

    SplashHitTester& m_tester;
    PendingTest& test;
    const uint16_t targetGuid;
    const size_t record;
    const uint32_t part;
    bool done = false;
};

struct SplashHitTester::PendingTest {
    // Off the pending list: its rays still out were withdrawn.
    bool retired = false;
    Projectile* projectile = nullptr;
    uint16_t guid = 0;
    CollisionWorld* world = nullptr;
    // The object hit directly, by guid: it may go before the rays come back.
    uint16_t directHitGuid = 0;
    uint16_t rayFilter = 0;
    Vector3d point;
    bool occludedByAvatars = false;
    int32_t queued = 0;
    int32_t completed = 0;
    // Where the record of the candidate whose rays are being queued will sit in the hit list.
    size_t nextRecord = 0;
    std::vector<std::unique_ptr<TraceRequest>> requests;
};

SplashHitTester::SplashHitTester() = default;

SplashHitTester::~SplashHitTester()
{
    m_retired.clear();
    while (!m_pending.empty())
        Retire(*m_pending.back());
    m_retired.clear();
}

void SplashHitTester::Test(Projectile* projectile, const Vector3d& point, GameObject* directHit)
{
    m_retired.clear();
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    if (projectile == nullptr || manager == nullptr)
        return;

    auto test = std::make_unique<PendingTest>();
    test->projectile = projectile;
    test->guid = projectile->GetGuid();
    test->world = projectile->mCollisionWorld;
    test->point = point + Vector3d{0.0f, 0.0f, kSplashPointRaise};
    test->directHitGuid = directHit != nullptr ? directHit->GetGuid() : 0;
    const ProjectileProperties& properties = projectile->GetProjectileProperties();
    test->occludedByAvatars = properties.HasProjectileFlag(ProjectileProperties::kFlagSplashOccludedByAvatar);
    projectile->mSplashList.clear();

    const bool avatarHit = directHit != nullptr && directHit->IsKindOf(kGameObjectTypeAvatar);
    // Rays pass through the soldier hit directly.
    test->rayFilter = avatarHit ? directHit->GetGuid() : 0;
    std::vector<ClientGameObject*> candidates;
    manager->FindObjectsInRange(test->point, properties.damage_radius, kCandidateTypeMask, candidates);

    for (ClientGameObject* candidate : candidates) {
        GameObject* generic = candidate->GetGameObject();
        if (generic == nullptr || generic == directHit ||
            (candidate->GetClientFlags() & ClientGameObject::kFlagDeconstructing) != 0)
            continue;
        if (avatarHit) {
            // Whoever stands behind the soldier hit, as seen from the explosion, is sheltered by him.
            const Vector3d& at = directHit->mPosition;
            const Vector3d u{test->point.x - at.x, test->point.y - at.y, 0.0f};
            const Vector3d w{generic->mPosition.x - at.x, generic->mPosition.y - at.y, 0.0f};
            if (u.x * w.x + u.y * w.y < 0.0f)
                continue;
        }
        // The candidate's record goes at the end of the list once a ray of it is out.
        test->nextRecord = projectile->mSplashList.size();
        if (QueueRays(*test, *candidate, *generic) > 0) {
            SplashEntry record;
            record.guid = generic->GetGuid();
            record.position = generic->GetPosition();
            projectile->mSplashList.push_back(record);
        }
    }

    if (candidates.empty()) {
        RemoveDetonatedProjectile(*projectile);
        return;
    }
    m_pending.push_back(std::move(test));
    if (m_pending.back()->completed == m_pending.back()->queued)
        Finish(*m_pending.back());
}

int32_t SplashHitTester::QueueRays(PendingTest& test, ClientGameObject& candidate, GameObject& generic)
{
    const uint16_t guid = generic.GetGuid();
    const auto cast = [&](uint32_t part, const Vector3d& to) { return QueueRay(test, guid, part, to); };
    const Vector3d& at = generic.mPosition;
    int32_t queued = 0;
    if (generic.IsKindOf(kGameObjectTypeAvatar)) {
        auto& avatar = static_cast<Avatar&>(generic);
        if ((avatar.mAvatarFlags & Avatar::kAvatarReleased) != 0)
            return 0;
        const float head = avatar.IsCrouching() ? kSplashHeadCrouched : kSplashHeadStanding;
        const float side = avatar.GetArmorType() == Avatar::kArmorHeavy ? kSplashSideHeavy : kSplashSideOther;
        const Vector3d d = test.point - at;
        const float length = d.Length();
        // An explosion right at the soldier puts the side points on him.
        const float scale = length > 0.0f ? side / length : 0.0f;
        const float middle = (kSplashFeetHeight + head) * 0.5f;
        queued += cast(kPartUpper, at + Vector3d{0.0f, 0.0f, head});
        queued += cast(kPartLower, at + Vector3d{0.0f, 0.0f, kSplashFeetHeight});
        queued += cast(kPartFirstSide, at + Vector3d{-d.y * scale, d.x * scale, middle});
        queued += cast(kPartSecondSide, at + Vector3d{d.y * scale, -d.x * scale, middle});
    } else if (generic.IsKindOf(kGameObjectTypeVehicle)) {
        auto& vehicle = static_cast<Vehicle&>(generic);
        Vector3d minimum;
        Vector3d maximum;
        if (!SplashSplashVehicleBox(candidate, vehicle, minimum, maximum))
            return 0;
        const Vector3d centre = (minimum + maximum).Scaled(0.5f);
        const Vector3d size = maximum - minimum;
        const float halfDiagonal = size.Length() * 0.5f;
        const struct {
            uint32_t part;
            Vector3d offset;
        } points[] = {
            {kPartUpper, {halfDiagonal, 0.0f, 0.0f}},      {kPartLower, {-halfDiagonal, 0.0f, 0.0f}},
            {kPartFirstSide, {0.0f, size.y * 0.5f, 0.0f}}, {kPartSecondSide, {0.0f, -size.y * 0.5f, 0.0f}},
            {kPartFifth, {0.0f, 0.0f, size.z * 0.5f}},
        };
        for (const auto& point : points)
            queued +=
                cast(point.part, at + SplashSplashTurnOffset(centre + point.offset, generic.mOrientation));
    } else if (generic.IsKindOf(kGameObjectTypeMapObject) ||
               generic.IsKindOf(kGameObjectTypeMotionAlarmSensor) ||
               generic.IsKindOf(kGameObjectTypeHeMine) || generic.IsKindOf(kGameObjectTypeBoomer)) {
        queued += cast(kPartUpper, generic.GetSphereCenter());
    }
    return queued;
}

bool SplashHitTester::QueueRay(PendingTest& test, uint16_t targetGuid, uint32_t part, const Vector3d& to)
{
    if (test.world == nullptr)
        return false;
    auto request = std::make_unique<TraceRequest>(*this, test, targetGuid, test.nextRecord, part);
    if (!test.world->StartCollisionSweep(test.point, to, request.get(), test.rayFilter,
                                         CollisionWorld::kGroupLocal, kRayFlags))
        return false;
    ++test.queued;
    test.requests.push_back(std::move(request));
    return true;
}

bool SplashHitTester::BlocksRay(uint16_t objectGuid, const TraceRequest& request)
{
    if (objectGuid == request.targetGuid)
        return true;
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    GameObject* object = manager != nullptr ? manager->GetObject(objectGuid) : nullptr;
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return true;
    return !request.test.retired && request.test.occludedByAvatars;
}

void SplashHitTester::OnTraceResult(TraceRequest& request, bool hit, const ContactRecord& record)
{
    // A retired test's rays were withdrawn, so the request's own test is still pending here.
    m_retired.clear();
    PendingTest& test = request.test;
    if (test.retired)
        return;
    Projectile* projectile = Resolve(test);
    if (projectile == nullptr) {
        // The projectile went before its rays came back: nothing is left to report.
        Retire(test);
        return;
    }
    if (!hit || record.hitGuid == request.targetGuid) {
        std::vector<SplashEntry>& list = projectile->mSplashList;
        if (request.record < list.size() && list[request.record].guid == request.targetGuid) {
            list[request.record].value |= request.part;
        } else {
            // Someone else changed the list: the record is found by its guid.
            for (SplashEntry& entry : list) {
                if (entry.guid == request.targetGuid)
                    entry.value |= request.part;
            }
        }
    }
    if (++test.completed >= test.queued)
        Finish(test);
}

void SplashHitTester::Finish(PendingTest& test)
{
    Projectile* projectile = Resolve(test);
    if (projectile != nullptr) {
        auto& list = projectile->mSplashList;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const SplashEntry& entry) { return entry.value == 0; }),
                   list.end());
        ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
        GameObject* direct =
            manager != nullptr && test.directHitGuid != 0 ? manager->GetObject(test.directHitGuid) : nullptr;
        if (VlComm* comm = ClientObjectHost::Get().GetComm())
            comm->SendSplashHit(direct, *projectile, MessageVector{test.point.x, test.point.y, test.point.z});
        RemoveDetonatedProjectile(*projectile);
    }
    Retire(test);
}

Projectile* SplashHitTester::Resolve(const PendingTest& test) const
{
    ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
    if (manager == nullptr)
        return nullptr;
    GameObject* object = manager->GetObject(test.guid);
    if (object != test.projectile || (object->mFlags & GameObject::kFlagDeleted) != 0)
        return nullptr;
    return test.projectile;
}

void SplashHitTester::Retire(PendingTest& test)
{
    test.retired = true;
    for (const auto& request : test.requests) {
        if (!request->done && test.world != nullptr)
            test.world->CancelCollisionSweep(request.get());
    }
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&](const auto& pending) { return pending.get() == &test; });
    if (found == m_pending.end())
        return;
    m_retired.push_back(std::move(*found));
    m_pending.erase(found);
}

void RemoveDetonatedProjectile(Projectile& projectile)
{
    projectile.mProjectileFlags |= Projectile::kFinished | Projectile::kDetonated;
    if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
        manager->RemoveObject(&projectile, true);
}
