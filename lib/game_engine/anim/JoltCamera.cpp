// The camera-jolt source and the playing of its tracks.
#include "game_engine/anim/JoltCamera.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationClock.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/anim/BoneKey.h"
#include "game_engine/core/Matrix.h"

#include <algorithm>
#include <cmath>

// Plays the tracks of one animation as camera jolts. The constructor caches the duration and track
// names, StartJolt finds a track by name and creates the running instance, and UpdateJolt samples
// it each frame until it ends. The source owns that instance through m_current, and EndJolt is the
// one place that deletes it. A null m_animation marks a source that can start nothing.
JoltCamera::JoltCamera(InternedName animationName) : m_sourceName(animationName)
{
    AnimationFactory* animations = AnimationFactory::Get();
    m_animation = animations ? animations->GetAnimation(animationName) : nullptr;
    if (!m_animation)
        return;
    m_animation->EnsureLoaded();
    m_duration = m_animation->GetDuration();
    m_keyInterval = m_animation->GetDt();
    m_trackCount = m_animation->GetTrackCount();
    if (m_trackCount <= 0) {
        m_animation = nullptr;
        return;
    }
    m_names.reserve(static_cast<size_t>(m_trackCount) + 1);
    for (int32_t i = 0; i < m_trackCount; ++i)
        m_names.push_back(m_animation->GetTrackName(i));
    // The closing empty name is not counted in m_trackCount, so the search in StartJolt never
    // reaches it.
    m_names.emplace_back("");
}

JoltCamera::~JoltCamera()
{
    EndJolt();
}

void JoltCamera::EndJolt()
{
    delete m_current;
    m_current = nullptr;
}

const InternedName* JoltCamera::GetJoltNames(int32_t& count) const
{
    // The count is left unwritten here, so callers have to test the pointer first.
    if (m_names.empty())
        return nullptr;
    count = m_trackCount;
    return m_names.data();
}

bool JoltCamera::StartJolt(InternedName key, const Vector3d& point, float range, float strength, float speed,
                           const Vector3d& camera)
{
    if (!m_animation)
        return false;
    m_animation->SetFrameStamp(AnimationFrameNumber());
    int32_t track = -1;
    // When two tracks share a name, the first one is played.
    for (int32_t i = 0; i < m_trackCount; ++i)
        if (m_names[static_cast<size_t>(i)] == key) {
            track = i;
            break;
        }
    if (track < 0)
        return false;
    EndJolt();
    // A track the animation names "null" is one it does not have.
    if (m_names[static_cast<size_t>(track)] == InternedName("null"))
        return false;
    const float distance = std::sqrt(camera.DistanceSquared(point));
    // Written as a negation so that a NaN distance or range is refused too. A range of 0 or less
    // cannot pass either, which keeps the division below away from zero.
    if (!(distance < range))
        return false;
    m_current = new JoltInstance;
    m_current->sourcePoint = point;
    m_current->range = range;
    // At distance 25 of range 100, a strength of 2 becomes 1.5.
    m_current->strength = (1.0f - distance / range) * strength;
    m_current->speed = speed;
    m_current->keyInterval = m_keyInterval;
    m_current->duration = m_duration;
    m_current->track = track;
    m_current->animation = m_animation;
    return true;
}

bool JoltCamera::UpdateJolt(float dt, Vector3d& offset, int32_t angles[3])
{
    JoltInstance* jolt = m_current;
    if (!jolt)
        return false;
    if (jolt->time > jolt->duration) {
        EndJolt();
        return false;
    }
    jolt->animation->SetFrameStamp(AnimationFrameNumber());
    BoneKey key;
    jolt->animation->SampleTrack(jolt->track, jolt->time, false, key);

    const auto still = [](float value) { return std::fabs(value) <= kStillTolerance; };
    const Quaternion& q = key.rotation;
    // Only w near 1 counts as no rotation; the equal rotation with w near -1 does not.
    if (still(key.position.x) && still(key.position.y) && still(key.position.z) && still(q.x) && still(q.y) &&
        still(q.z) && still(q.w - 1.0f)) {
        // The first three still frames are still handed out; the fourth ends the jolt.
        if (++jolt->stillFrames >= kStillFramesToEnd) {
            EndJolt();
            return false;
        }
    } else {
        jolt->stillFrames = 0;
    }

    Matrix rotation;
    rotation.SetRotationFromQuaternion(q);
    int32_t turned[3];
    rotation.GetAngles(turned[0], turned[1], turned[2]);
    offset = key.position;
    if (jolt->strength != 1.0f) {
        offset = {key.position.x * jolt->strength, key.position.y * jolt->strength,
                  key.position.z * jolt->strength};
        // Strengths come from effect definitions: bounded, so that the product stays within 64 bits.
        const double bounded = std::clamp(static_cast<double>(jolt->strength) * 256.0, -2.0e9, 2.0e9);
        // Angles are scaled in 256ths: strength 1.5 gives 384 and turns an angle of 100 into 150,
        // with fractions cut towards zero. llround has no defined result for NaN, so that case
        // becomes 0.
        const int64_t scale = std::isnan(bounded) ? 0 : std::llround(bounded);
        for (int32_t& angle : turned)
            angle = static_cast<int32_t>(static_cast<int64_t>(angle) * scale / 256);
    }
    angles[0] = turned[0];
    angles[1] = turned[1];
    angles[2] = turned[2];
    // Time moves on after sampling, so this call's dt first shows in the next frame.
    jolt->time += dt * jolt->speed;
    return true;
}
