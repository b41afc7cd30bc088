// The game controller's detection and spotting: the pass over the nearby objects that marks them detected
// and raises or lowers how well each is seen, the friendly and enemy tests, the view-ray test, the squad's
// spotting report and the server's detection reports.
#include "vlclient/game/VorlaneGame.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/definitions/GameProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/VehicleProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CarriedItems.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/InventoryObject.h"
#include "game_objects/model/game_object_events.h"
#include "messages/CombatReportMessages.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Client flags of the detection: the detected mark, a sight candidate, and its last line-of-sight result.
constexpr uint32_t kDetectedMark = 0x8000;
constexpr uint32_t kSightCandidate = 0x10000;
constexpr uint32_t kInLineOfSight = 0x20000;

// The ranges are squares, so they compare with HorizontalDistanceSquared without a root: 62500 is
// 250 units, 3600 is 60, 1600 is 40 and 40000 is 200. A new range must be squared as well.
constexpr float kScanRangeSquared = 62500.0f;
constexpr float kFriendlyNear = 3600.0f;
constexpr float kEnemyNear = 1600.0f;
constexpr float kFar = 40000.0f;
constexpr float kTargetingFar = 62500.0f;
// The level an object jumps to once it passes its threshold, and the least level at which an enemy
// goes into the squad's report.
constexpr float kFullLevel = 3.0f;
constexpr float kFriendlyThreshold = 0.1f;
constexpr float kEnemyThreshold = 0.25f;
// Added in proportion to the squared distance: an enemy's threshold is 0.25 up to the near range
// and approaches 2.0 at the far one, so a distant enemy must stay visible longer.
constexpr float kEnemyThresholdRise = 1.75f;
constexpr float kViewRayLength = 300.0f;
constexpr float kEyeHeight = 1.6f;
constexpr float kTargetCentreHeight = 0.8f;
constexpr float kCrouchFactor = 0.65f;
constexpr int32_t kLineOfSightFlags = 15;
constexpr float kReportPeriod = 1.0f;
// Longer than kReportPeriod, so the mark set by one spotting report is still running when the next
// one, a second later, renews it.
constexpr float kReportedDetectionSeconds = 2.0f;
constexpr int32_t kDeployed = 3;
constexpr int32_t kTargetingImplant = 1;
constexpr int32_t kFlightStateDetecting = 10;

bool IsAvatar(GameObject* object)
{
    return object->IsKindOf(kGameObjectTypeAvatar);
}

bool IsVehicleOrSensor(GameObject* object)
{
    return object->IsKindOf(kGameObjectTypeVehicle) || object->IsKindOf(kGameObjectTypeMotionAlarmSensor);
}

Vector3d PositionOf(GameObject* object)
{
    const MessageVector p = object->GetPosition();
    return {p.x, p.y, p.z};
}

float HorizontalDistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

// Applies the result of one test. The map entry, the observation of the object's deletion and the
// mark are set together and undone together; a change to one needs the same change to the others.
// A result that is neither new nor hidden changes only the level.
void VorlaneGame::SetDetection(ClientGameObject* object, const DetectionResult& result)
{
    GameObject* game = object->GetGameObject();
    const uint16_t guid = object->GetGuid();
    if (result.newlyDetected) {
        m_detected[guid] = object;
        Observe(game, kEventObjectDeleted);
        object->SetClientFlags(kDetectedMark, true);
    } else if (result.hidden) {
        // The object may be hidden on many passes in a row. Looking it up first means that
        // StopObserving runs once for the Observe made when it was entered, and not again on later
        // passes.
        const auto found = m_detected.find(guid);
        if (found != m_detected.end()) {
            m_detected.erase(found);
            StopObserving(game, kEventObjectDeleted);
            object->SetClientFlags(kDetectedMark, false);
        }
    }
    object->SetDetectionLevel(result.level);
}

// Undoes what TestEnemyDetection does when it lists a candidate: the list entry, the flags and the
// observation. Clearing the line-of-sight flag too keeps an old ray result from counting if the
// avatar comes back into range. An object that is not listed is left untouched.
void VorlaneGame::DropSightCandidate(ClientGameObject* object)
{
    const auto found = std::find(m_sightCandidates.begin(), m_sightCandidates.end(), object);
    if (found == m_sightCandidates.end())
        return;
    m_sightCandidates.erase(found);
    object->SetClientFlags(kSightCandidate | kInLineOfSight, false);
    StopObserving(object->GetGameObject(), kEventObjectDeleted);
}

void VorlaneGame::UpdateDetection(float seconds)
{
    GameObject* controlled = GameObjectOf(m_current);
    GameObject* player = GameObjectOf(m_player);
    if (controlled == nullptr || player == nullptr || m_objectManager == nullptr ||
        !player->IsKindOf(kGameObjectTypeAvatar))
        return;
    auto* avatar = static_cast<Avatar*>(player);

    // The spotting report of this pass, sent when it names at least one enemy.
    ObjectDetectedMessage report(*player, *player, 0);
    // Worked out before the timer moves, from the same sum the timer is about to reach. With 0.8
    // on the timer and a pass of 0.3 seconds the sum is 1.1: the report is due and 0.1 is carried
    // over, so the period does not drift.
    const bool reportDue = seconds + m_detectionReportTimer >= kReportPeriod;
    const bool inSquad = avatar->mSquadId != 0;
    const bool alive = avatar->mHealth > 0.0f;
    if (inSquad) {
        m_detectionReportTimer += seconds;
        if (m_detectionReportTimer >= kReportPeriod)
            m_detectionReportTimer -= kReportPeriod;
    } else {
        // Outside a squad the time does not build up, so a player who joins one starts a full
        // period from zero.
        m_detectionReportTimer = 0.0f;
    }

    // Gives this pass its single line-of-sight ray, which TestEnemyDetection spends on one
    // candidate.
    m_losTestDone = false;
    Vector3d eye;
    EulerAngles16 angles;
    m_current->GetEyePoint(eye, angles);
    Matrix rotation;
    MatrixFromAngles16(rotation, angles);
    // The first row of the rotation is the forward direction; scaled by 300 it reaches past the
    // 250 units of the scan. It is an offset from the eye, not an end point.
    const Vector3d viewRay{rotation.m[0][0] * kViewRayLength, rotation.m[0][1] * kViewRayLength,
                           rotation.m[0][2] * kViewRayLength};
    const int32_t viewerEmpire = controlled->mEmpire;
    ClientGameObject* controlledParent = m_current->GetParent();
    GameObject* topContainer = controlled->GetRootParent();

    // Candidates whose objects are gone leave the list before anything reads them.
    const std::list<GameObject*>& avatars = m_objectManager->GetObjectListOfType(kGameObjectTypeAvatar);
    // The candidate pointers are only compared with the client objects of the living avatars and
    // not followed, since a candidate may already be deleted. This has to run before the loop
    // below, which sets flags through them.
    std::erase_if(m_sightCandidates, [&avatars](ClientGameObject* candidate) {
        return std::none_of(avatars.begin(), avatars.end(),
                            [candidate](GameObject* object) { return object->mClientObject == candidate; });
    });

    std::vector<GameObjectTypeId> types = {kGameObjectTypeAvatar, kGameObjectTypeVehicle,
                                           kGameObjectTypeFlightVehicle, kGameObjectTypeHoverVehicle,
                                           kGameObjectTypeMotionAlarmSensor};
    if (m_offline)
        types.push_back(kGameObjectTypeAvatarBot);
    for (GameObjectTypeId type : types) {
        for (GameObject* object : m_objectManager->GetObjectListOfType(type)) {
            // The controlled object, its parent and the outermost object that contains it are
            // skipped, so that the player does not detect the vehicle he sits in.
            ClientGameObject* client = object->mClientObject;
            if (client == nullptr || client == m_current || client == controlledParent ||
                (object == topContainer && object != controlled))
                continue;
            // Height is left out: an aircraft straight above the eye has distance 0 here and
            // counts as near, however high it flies.
            const float distanceSquared = HorizontalDistanceSquared(PositionOf(object), eye);
            if (distanceSquared > kScanRangeSquared)
                continue;
            const bool enemy = object->mEmpire != viewerEmpire;
            DetectionResult result;
            // An object inside another is hidden whichever side it is on, which also takes it out
            // of m_detected when it boards something.
            if (object->mParent != nullptr)
                result.hidden = true;
            else if (enemy)
                result = TestEnemyDetection(client, seconds, distanceSquared, viewRay, eye);
            else
                result = TestFriendlyDetection(client, seconds, distanceSquared, viewRay, eye);
            SetDetection(client, result);

            // Uses the level from this pass's result, so an enemy that reaches the full level now
            // is reported at once. A dead player or one without a squad adds nothing, the report
            // stays empty and is not sent.
            if (reportDue && inSquad && alive && enemy && !result.hidden && result.level >= kFullLevel)
                report.AddDetected(*object);
        }
    }
    if (report.GetDetectedCount() > 0)
        if (VlComm* comm = m_parts.GetComm())
            comm->Send(report, true);
}

// Within 60 units a friend is listed even out of view, and being in view only raises its level.
// From 60 to 200 it stays listed only while in the view ray, and its level runs down. Otherwise it
// is hidden.
VorlaneGame::DetectionResult VorlaneGame::TestFriendlyDetection(ClientGameObject* object, float seconds,
                                                                float distanceSquared,
                                                                const Vector3d& viewRay,
                                                                const Vector3d& /*eye*/)
{
    DetectionResult result;
    GameObject* game = object->GetGameObject();
    if (!IsAvatar(game) && !IsVehicleOrSensor(game)) {
        result.hidden = true;
        return result;
    }
    const bool listed = m_detected.count(object->GetGuid()) != 0;
    const bool inView = IsInViewRay(object, viewRay, distanceSquared, true);
    if (distanceSquared < kFriendlyNear) {
        object->SetDetectionThreshold(kFriendlyThreshold);
        if (inView) {
            // The level counts seconds in view. At 0.08 a pass of 0.03 gives 0.11, which is over
            // the threshold of 0.1, so it jumps straight to 3.
            result.level = object->GetDetectionLevel() + seconds;
            if (result.level > kFriendlyThreshold)
                result.level = kFullLevel;
        } else {
            result.level = std::max(0.0f, object->GetDetectionLevel() - seconds);
        }
        result.newlyDetected = (object->GetClientFlags() & kDetectedMark) == 0 && !listed;
    } else if (distanceSquared < kFar && inView) {
        result.level = std::max(0.0f, object->GetDetectionLevel() - seconds);
        result.newlyDetected = !listed;
    } else {
        result.hidden = true;
    }
    return result;
}

// Decides first whether the enemy is visible, then turns that into a level. Vehicles and sensors
// are judged by nearness or the view ray; avatars need a traced line of sight, whose last result
// is kept in a client flag between their turns.
VorlaneGame::DetectionResult VorlaneGame::TestEnemyDetection(ClientGameObject* object, float seconds,
                                                             float distanceSquared, const Vector3d& viewRay,
                                                             const Vector3d& eye)
{
    DetectionResult result;
    GameObject* game = object->GetGameObject();
    const bool avatar = IsAvatar(game);
    const bool vehicleOrSensor = IsVehicleOrSensor(game);

    // Read once and kept as a square. While the properties are not there yet the flag stays false,
    // and the next call tries again.
    if (!m_identificationRangeRead && m_objectManager != nullptr) {
        if (const GameProperties* properties = m_objectManager->GetGameProperties()) {
            m_identificationRangeSquared =
                properties->enemy_identification_range * properties->enemy_identification_range;
            m_identificationRangeRead = true;
        }
    }

    // A cloak the server has not seen through, and a deployed vehicle that cloaks beyond its range.
    if (game->IsCloaking() && !game->IsDetected()) {
        result.hidden = true;
        return result;
    }
    if (game->IsKindOf(kGameObjectTypeVehicle)) {
        auto* vehicle = static_cast<Vehicle*>(game);
        const VehicleProperties* properties = vehicle->GetVehicleProperties();
        const float cloakRange = properties != nullptr ? properties->range_based_cloak_minimum : 0.0f;
        if (vehicle->GetDeployState() == kDeployed && distanceSquared >= cloakRange * cloakRange) {
            result.hidden = true;
            return result;
        }
    }

    bool visible = false;
    if (!avatar) {
        visible = distanceSquared <= kEnemyNear || IsInViewRay(object, viewRay, distanceSquared, false);
    } else if (distanceSquared > kFar) {
        DropSightCandidate(object);
    } else {
        if (std::find(m_sightCandidates.begin(), m_sightCandidates.end(), object) ==
            m_sightCandidates.end()) {
            // The new candidate starts without line of sight and must wait for its own ray. The
            // observation made here is the one DropSightCandidate ends.
            m_sightCandidates.push_back(object);
            object->SetClientFlags(kSightCandidate, true);
            object->SetClientFlags(kInLineOfSight, false);
            Observe(game, kEventObjectDeleted);
        }
        // The pass's one ray goes to the first candidate; within the identification range only while it
        // is in the view ray. A first candidate passed over that way still goes to the end of the list, so
        // that one soldier close by but out of view does not keep the ray from the others.
        if (!m_losTestDone && m_sightCandidates.front() == object) {
            if (distanceSquared > m_identificationRangeSquared ||
                IsInViewRay(object, viewRay, distanceSquared, false)) {
                Vector3d target = PositionOf(game);
                const bool crouching = static_cast<Avatar*>(game)->IsCrouching();
                // The ray aims at eye height: 1.6 above the position when standing, 1.6 * 0.65 =
                // 1.04 when crouching.
                target.z += crouching ? kEyeHeight * kCrouchFactor : kEyeHeight;
                GameObject* player = GameObjectOf(m_player);
                GameObject* container = player != nullptr ? player->GetRootParent() : nullptr;
                const int32_t ignoreGuid = container != nullptr ? container->GetGuid() : 0;
                const RaytraceTask* hit = m_parts.Raytrace(eye, target, ignoreGuid, kLineOfSightFlags);
                // The sight counts only when the ray hits the target itself; no hit, or a hit on
                // something in between, clears the flag.
                object->SetClientFlags(kInLineOfSight, hit != nullptr && hit->hitGuid == game->GetGuid());
                m_losTestDone = true;
            }
            // Moves the candidate from front to back: A, B, C becomes B, C, A. If A was passed
            // over, m_losTestDone is still false, so B can use the ray when the loop reaches it
            // later in this pass.
            m_sightCandidates.erase(m_sightCandidates.begin());
            m_sightCandidates.push_back(object);
        }
        visible = (object->GetClientFlags() & kInLineOfSight) != 0;
    }

    // With both left at zero no distance is below far, and the result keeps its defaults.
    float near = 0.0f, far = 0.0f;
    if (avatar || vehicleOrSensor) {
        near = kEnemyNear;
        far = kFar;
        int32_t slot = 0;
        auto* player = static_cast<Avatar*>(GameObjectOf(m_player));
        if (player != nullptr && player->IsKindOf(kGameObjectTypeAvatar) &&
            player->FindActiveImplant(kTargetingImplant, slot))
            far = kTargetingFar;
    }

    const bool unmarked =
        (object->GetClientFlags() & kDetectedMark) == 0 && m_detected.count(object->GetGuid()) == 0;
    if (distanceSquared < far) {
        // Enemy avatars do not enter m_detected here; they are held in m_sightCandidates, and
        // GetShownObjects joins the two.
        result.newlyDetected = !avatar && unmarked;
        if (distanceSquared < near)
            object->SetDetectionThreshold(kEnemyThreshold);
        if (visible) {
            // At a squared distance of 20800 the fraction is 19200 / 38400 = 0.5 and the threshold
            // 0.25 + 1.75 * 0.5 = 1.125. Seen from level 0 in passes of 0.1 seconds, the enemy
            // jumps to 3 on the twelfth. The targeting implant's larger far makes the fraction,
            // and so the wait, smaller.
            if (distanceSquared >= near)
                object->SetDetectionThreshold(kEnemyThreshold +
                                              kEnemyThresholdRise * (distanceSquared - near) / (far - near));
            result.level = std::min(kFullLevel, object->GetDetectionLevel() + seconds);
            if (result.level > object->GetDetectionThreshold())
                result.level = kFullLevel;
        } else {
            result.level = std::max(0.0f, object->GetDetectionLevel() - seconds);
        }
    } else if (vehicleOrSensor) {
        result.hidden = true;
    }
    return result;
}

bool VorlaneGame::IsInViewRay(ClientGameObject* object, const Vector3d& viewRay, float distanceSquared,
                              bool friendly)
{
    GameObject* target = object != nullptr ? object->GetGameObject() : nullptr;
    GameObject* controlled = GameObjectOf(m_current);
    if (target == nullptr || controlled == nullptr)
        return false;
    const float start = friendly ? kFriendlyNear : kEnemyNear;
    // The sphere grows with distance, so a far target needs less exact aim: for an enemy the
    // factor is 1 up to 40 units, 2.5 at a squared distance of 20800 and 4 at 200 units.
    const float widening =
        distanceSquared <= start ? 1.0f : 1.0f + 3.0f * (distanceSquared - start) / (kFar - start);
    const float radius = target->GetRadius() * widening;
    Vector3d centre = PositionOf(target);
    centre.z += kTargetCentreHeight;
    Vector3d eye = PositionOf(controlled);
    eye.z += kEyeHeight;

    const Vector3d toEye = eye - centre;
    // An eye inside the sphere counts as seeing the target whatever the direction, so this comes
    // before the test that rejects targets behind the viewer.
    if (Dot(toEye, toEye) <= radius * radius)
        return true;
    if (Dot(toEye, viewRay) > 0.0f)
        return false;
    // The point of the segment nearest the centre.
    const float length = Dot(viewRay, viewRay);
    // This is the squared length, and the divisor below; a zero ray has no direction and ends
    // here.
    if (length <= 0.0f)
        return false;
    const Vector3d toCentre = centre - eye;
    // Clamped to the segment: 0 is the eye and 1 the end of the ray, so a target beyond the end is
    // measured from that end.
    const float t = std::clamp(Dot(toCentre, viewRay) / length, 0.0f, 1.0f);
    const Vector3d nearest{eye.x + viewRay.x * t - centre.x, eye.y + viewRay.y * t - centre.y,
                           eye.z + viewRay.z * t - centre.z};
    return Dot(nearest, nearest) <= radius * radius;
}

// Appends to the caller's vector without clearing it.
void VorlaneGame::GetShownObjects(std::vector<ClientGameObject*>& objects) const
{
    for (const auto& [guid, object] : m_detected)
        objects.push_back(object);
    objects.insert(objects.end(), m_sightCandidates.begin(), m_sightCandidates.end());
}

// Acts on a report according to the kind of its detector. The order of the tests matters: a flight
// vehicle is a Vehicle too, so its branch must come before the general vehicle one.
void VorlaneGame::OnReceive(ObjectDetectedMessage& message)
{
    GameObject* detector = FindObject(message.GetDetectorGuid());
    if (detector == nullptr || detector->mClientObject == nullptr || detector->IsDestroyed())
        return;
    const uint16_t detectorGuid = detector->GetGuid();
    const size_t count = message.GetDetectedCount();
    const uint16_t region = detector->mClientObject->GetRegion();
    // The listed objects that exist with a client object, in the detector's region when asked.
    auto forEachListed = [&](bool sameRegion, auto&& apply) {
        for (size_t i = 0; i < count; ++i) {
            GameObject* object = FindObject(message.GetDetected(i));
            if (object == nullptr || object->mClientObject == nullptr)
                continue;
            if (sameRegion && object->mClientObject->GetRegion() != region)
                continue;
            apply(object);
        }
    };

    // A bot is an avatar too: it aims at the first object it detected.
    if (detector->IsKindOf(kGameObjectTypeAvatarBot)) {
        if (auto* bot = dynamic_cast<ClientAvatar*>(detector->mClientObject)) {
            // An empty report and a first guid of 0 both mean that there is no target, and clear
            // the bot's detection.
            const uint16_t first = count > 0 ? message.GetDetected(0) : 0;
            if (first != 0)
                bot->OnObjectDetected(first);
            else
                bot->ClearDetection();
        }
    } else if (detector->IsKindOf(kGameObjectTypeAvatar)) {
        forEachListed(
            false, [&](GameObject* object) { object->SetDetected(detectorGuid, kReportedDetectionSeconds); });
    } else if (detector->IsKindOf(kGameObjectTypeFlightVehicle)) {
        if (static_cast<FlightVehicle*>(detector)->GetFlightState() != kFlightStateDetecting || count == 0)
            return;
        const VehicleProperties* properties = static_cast<Vehicle*>(detector)->GetVehicleProperties();
        const float seconds = properties != nullptr ? properties->detect_duration : 0.0f;
        forEachListed(true, [&](GameObject* object) { object->SetDetected(detectorGuid, seconds); });
    } else if (detector->IsKindOf(kGameObjectTypeVehicle)) {
        const uint16_t first = message.GetDetected(0);
        if (count > 0 && first != 0)
            detector->StartAutoTargeting(first);
        else
            detector->StopAutoTargeting();
    } else if (detector->IsKindOf(kGameObjectTypeMotionAlarmSensor)) {
        const InventoryObjectProperties* properties =
            static_cast<InventoryObject*>(detector)->GetInventoryProperties();
        // The class's duration is in milliseconds; the detected state keeps whole seconds.
        const int32_t milliseconds = properties != nullptr ? properties->detection_duration : 0;
        // Rounds to the nearest second: 1400 gives 1 and 2500 gives 3. A negative duration is
        // raised to 0 first, since it would turn into a huge unsigned number.
        const auto seconds = static_cast<uint32_t>(std::lround(std::max(milliseconds, 0) / 1000.0));
        auto* sensor = static_cast<MotionAlarmSensor*>(detector);
        forEachListed(true, [&](GameObject* object) { sensor->SetDetectedTarget(seconds, object); });
    }
}
