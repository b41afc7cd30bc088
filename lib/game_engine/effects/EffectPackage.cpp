// Live effect packages: building slots, the index and key operations and the frame step.
#include "game_engine/effects/EffectPackage.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/effects/Effect.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/EffectRound.h"
#include "game_engine/effects/Effector.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <strings.h>

namespace {

// Engine angle units of a radian value, masked to one turn.
int32_t TurnUnits(float radians)
{
    // A full turn is 16384 units, so pi gives 8192. The mask also wraps negative angles into
    // range: -pi/2 gives -4096, which becomes 12288.
    return EffectRoundToInt(radians * 16384.0f / (2.0f * std::numbers::pi_v<float>)) & 0x3FFF;
}

// The parts of an effect bone's name after "ef_": the effector, the number and the end (0 for none).
struct MarkerName {
    std::string effector;
    int32_t number = 0;
    int32_t end = 0;
};

// Works from the back, so the effector's own name may contain underscores: "blue_fire_3_b" loses
// "_b" (end 2), then splits at the last underscore into "blue_fire" and 3.
MarkerName ParseMarker(const char* rest)
{
    MarkerName parsed;
    std::string text = rest;
    const size_t length = text.size();
    // Any single lower-case letter after an underscore counts as an end, so "fire_x" parses as end
    // 24, which AddEmbeddedEffect then turns down.
    if (length >= 2 && text[length - 2] == '_' && text[length - 1] >= 'a' && text[length - 1] <= 'z') {
        parsed.end = text[length - 1] - 'a' + 1;
        text.resize(length - 2);
    }
    const size_t cut = text.rfind('_');
    if (cut == std::string::npos) {
        // With no underscore left, the whole text is the effector, and the number is 0 unless the
        // text starts with digits.
        parsed.number = std::atoi(text.c_str());
        parsed.effector = text;
    } else {
        parsed.number = std::atoi(text.c_str() + cut + 1);
        parsed.effector = text.substr(0, cut);
    }
    return parsed;
}

} // namespace

// The sequence is held as a plain pointer and told about the package, so it must either outlive
// the package or call DetachSequence first.
EffectPackage::EffectPackage(InternedName packageName, int32_t packageId, MeshSequence* sequence,
                             ScriptEventReceiver* receiver)
    : m_name(packageName), m_id(packageId), m_sequence(sequence), m_eventReceiver(receiver)
{
    if (m_sequence)
        m_sequence->AddEffectPackage(this);
}

EffectPackage::~EffectPackage()
{
    if (m_sequence)
        m_sequence->RemoveEffectPackage(this);
    ClearSlots();
    m_handle = {nullptr, EHT_RELEASED};
}

void EffectPackage::ClearSlots()
{
    m_slots.clear();
}

// The returned reference stays good while the list grows, because the vector moves only the owning
// pointers and not the slots.
EffectPackageEffect& EffectPackage::NewSlot(InternedName key, InternedName effectorName, int32_t bone)
{
    auto slot = std::make_unique<EffectPackageEffect>();
    slot->key = key;
    slot->effectorName = effectorName;
    slot->boneIndex = bone;
    slot->eventReceiver = m_eventReceiver;
    return *m_slots.emplace_back(std::move(slot));
}

void EffectPackage::AddBoneSlot(InternedName key, InternedName effectorName, int32_t bone)
{
    // Built completely before it joins the list, as a failed lookup leaves it without an effector.
    auto slot = std::make_unique<EffectPackageEffect>();
    slot->key = key;
    slot->effectorName = effectorName;
    slot->boneIndex = bone;
    slot->eventReceiver = m_eventReceiver;
    // Parent and flag have to be in place before Bind, which makes the lasting instance from the
    // slot's fields.
    slot->parent = m_sequence;
    if (m_sequence)
        slot->flags |= EffectPackageEffect::kHasParent;
    slot->Bind();
    // Joins the list whether or not Bind found an effector, so a failed lookup still takes up an
    // index and does not shift the slots added after it.
    m_slots.push_back(std::move(slot));
}

void EffectPackage::AddPlacedSlot(InternedName key, InternedName effectorName, int32_t bone,
                                  const Vector3d& at, const int32_t placedAngles[3])
{
    auto slot = std::make_unique<EffectPackageEffect>();
    slot->key = key;
    slot->effectorName = effectorName;
    slot->boneIndex = bone;
    slot->eventReceiver = m_eventReceiver;
    // No parent and no kHasParent here, so the position and angles must be filled in before Bind
    // uses the slot.
    slot->position = at;
    for (int i = 0; i < 3; ++i)
        slot->angles[i] = placedAngles[i];
    slot->Bind();
    m_slots.push_back(std::move(slot));
}

bool EffectPackage::AddEmbeddedEffect(const char* markerName, const Vector3d& point,
                                      const Quaternion& rotation, const Matrix* transform)
{
    EffectFactory* effects = EffectFactory::Get();
    if (!effects || !markerName || strncasecmp(markerName, "ef_", 3) != 0)
        return false;
    const MarkerName parsed = ParseMarker(markerName + 3);
    // Ends past "b" name no point a slot can use.
    if (parsed.end > 2)
        return false;
    const InternedName effectorName(parsed.effector.c_str());
    Effector* effector = effects->FindEffector(effectorName, EffectFactory::kInfiniteOnly, nullptr);
    if (!effector)
        return false;

    EffectPackageEffect* slot = nullptr;
    // Number and effector name together identify a marker, so "ef_beam_1_a" and "ef_beam_1_b" meet
    // in one slot, while "ef_beam_2_a" gets its own.
    for (const auto& candidate : m_slots)
        if (candidate->markerNumber == parsed.number && candidate->effectorName == effectorName) {
            slot = candidate.get();
            break;
        }
    if (!slot) {
        slot = &NewSlot(effectorName, effectorName, 0);
        slot->markerNumber = parsed.number;
        slot->markerEnd = parsed.end;
    }
    // This path never calls Bind, so the effector, its flags and its revision are set by hand.
    slot->effector = effector;
    slot->effectorName = effectorName;
    slot->flags |= EffectPackageEffect::kInfinite | EffectPackageEffect::kEmbedded;
    slot->seenRevision = effects->GetEffectorVersion(effector);

    if (parsed.end == 0) {
        // The translation sits in the fourth row, so a single multiply carries both point and
        // rotation through the transform, and the slot's position and angles are read back from
        // the product.
        Matrix placed;
        placed.SetRotationFromQuaternion(rotation);
        placed.m[3][0] = point.x;
        placed.m[3][1] = point.y;
        placed.m[3][2] = point.z;
        if (transform)
            Matrix::Multiply(placed, *transform, placed);
        slot->position = {placed.m[3][0], placed.m[3][1], placed.m[3][2]};
        placed.GetAngles(slot->angles[0], slot->angles[1], slot->angles[2]);
        // An earlier instance must be let go before the pointer is overwritten, as happens when
        // the same marker is added again.
        slot->Release();
        slot->instance = slot->CreatePersistent(EffectFactory::kInfiniteOnly);
    } else {
        if (parsed.end == 1) {
            slot->endA = point;
            slot->flags |= EffectPackageEffect::kEndAKnown;
        } else {
            slot->endB = point;
            slot->flags |= EffectPackageEffect::kEndBKnown;
        }
        const uint32_t both = EffectPackageEffect::kEndAKnown | EffectPackageEffect::kEndBKnown;
        // One end alone answers true but makes no instance. Its point is kept as given, and the
        // transform is applied to both ends in the call that completes the pair.
        if ((slot->flags & both) != both)
            return true;
        if (transform) {
            Vector3d a, b;
            transform->TransformPoint(slot->endA, a);
            transform->TransformPoint(slot->endB, b);
            slot->endA = a;
            slot->endB = b;
        }
        // Turns the pair into a length and a direction from A to B. With A at the origin and B at
        // (3, 4, 5), horizontal is 5, angles[1] is -pi/4 or 14336 units, and angles[2] is atan2(4,
        // 3) or 2418 units. The position then holds that horizontal length on x, not a point in
        // the world.
        const Vector3d d = slot->endB - slot->endA;
        const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
        slot->position = {horizontal, 0.0f, 0.0f};
        slot->angles[0] = 0;
        slot->angles[1] = TurnUnits(std::atan2(slot->endA.z - slot->endB.z, horizontal));
        slot->angles[2] = TurnUnits(std::atan2(d.y, d.x));
        slot->flags |= EffectPackageEffect::kBetweenEnds;
        slot->Release();
        slot->instance = slot->CreatePersistent(EffectFactory::kAny);
    }
    // Markers start hidden; the package's owner fades them in.
    if (slot->instance)
        slot->instance->flags |= Effect::kHidden;
    // True means the marker was accepted; the slot's instance can still be null.
    return true;
}

EffectPackageEffect* EffectPackage::GetSlot(int32_t index) const
{
    return index >= 0 && size_t(index) < m_slots.size() ? m_slots[size_t(index)].get() : nullptr;
}

Effect* EffectPackage::InstanceAt(int32_t index) const
{
    const EffectPackageEffect* slot = GetSlot(index);
    return slot ? slot->instance : nullptr;
}

// Finds the first slot of a key; later slots sharing it are reached by their own index or by the
// key operations. The -1 for no match can go straight into the index operations, which ignore it.
int32_t EffectPackage::GetEffectIndex(InternedName key) const
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i]->key == key)
            return int32_t(i);
    return -1;
}

// This is the effector's name, which need not equal the key the slot was found by.
const char* EffectPackage::GetActualEffectName(int32_t index) const
{
    const EffectPackageEffect* slot = GetSlot(index);
    return slot ? slot->effectorName.Text() : nullptr;
}

int32_t EffectPackage::GetBoneIndex(int32_t index) const
{
    const EffectPackageEffect* slot = GetSlot(index);
    return slot ? slot->boneIndex : -1;
}

// Also false for a slot whose effector lookup failed.
bool EffectPackage::IsInfinite(int32_t index) const
{
    const EffectPackageEffect* slot = GetSlot(index);
    return slot && slot->effector && slot->effector->IsInfinite();
}

bool EffectPackage::ToggleEffect(int32_t index)
{
    EffectPackageEffect* slot = GetSlot(index);
    return slot && slot->Switch();
}

void EffectPackage::FadeIn(int32_t index, float seconds)
{
    if (EffectPackageEffect* slot = GetSlot(index))
        slot->FadeIn(seconds);
}

void EffectPackage::FadeOut(int32_t index, float seconds)
{
    if (EffectPackageEffect* slot = GetSlot(index))
        slot->FadeOut(seconds);
}

// Value and flag go on the current instance and the slot keeps no copy, so without an instance the
// call has no effect.
void EffectPackage::ChangeEmitter(int32_t index, float interval)
{
    if (Effect* instance = InstanceAt(index)) {
        instance->emitterIntervalOverride = interval;
        instance->flags |= Effect::kIntervalOverride;
    }
}

// Shares modulationColour with SetModulateColor. RenderLayer tests kRawColour first, so an
// instance carrying both flags has its colour replaced, not multiplied.
void EffectPackage::SetRawColor(int32_t index, uint32_t colour)
{
    if (Effect* instance = InstanceAt(index)) {
        instance->modulationColour = colour;
        instance->flags |= Effect::kRawColour;
    }
}

// Each byte is a factor where 128 leaves the layer's channel unchanged.
void EffectPackage::SetModulateColor(int32_t index, uint32_t colour)
{
    if (Effect* instance = InstanceAt(index)) {
        instance->modulationColour = colour;
        instance->flags |= Effect::kModulate;
    }
}

void EffectPackage::SetWorldPosition(int32_t index, const Vector3d& position)
{
    Effect* instance = InstanceAt(index);
    if (!instance)
        return;
    // Detached first, so that the local position written below is no longer relative to a parent.
    instance->SetParent(nullptr, 0);
    Vector3d turned;
    instance->rotation.TransformNormal(instance->offset, turned);
    // The offset follows the instance's rotation: unrotated, with position (10, 0, 0) and offset
    // (0, 0, 2), the target is (10, 0, 2), and coming from (9, 0, 2) the motion is (1, 0, 0).
    const Vector3d target = position + turned;
    const Vector3d previous = instance->localPosition;
    // An unchanged target leaves the motion and the stale mark as they were.
    if (target.x != previous.x || target.y != previous.y || target.z != previous.z) {
        instance->motion = target - previous;
        instance->localPosition = target;
        instance->state |= Effect::kPositionStale;
    }
}

void EffectPackage::SetWorldPositionAndOrientation(int32_t index, const Vector3d& position,
                                                   const int32_t newAngles[3])
{
    Effect* instance = InstanceAt(index);
    if (!instance)
        return;
    SetWorldPosition(index, position);
    instance->SetParent(nullptr, 0);
    instance->SetEffectOrientation(newAngles);
}

// Stops at the first slot of the key and passes on what Switch answers, so false can mean either
// no such slot or a Switch that returned false.
bool EffectPackage::TriggerEffect(InternedName key)
{
    for (const auto& slot : m_slots)
        if (slot->key == key)
            return slot->Switch();
    return false;
}

bool EffectPackage::FadeInKey(InternedName key, float seconds)
{
    bool matched = false;
    // There is no early exit, as several slots, say on different bones, may share a key and must
    // fade together.
    for (const auto& slot : m_slots)
        if (slot->key == key) {
            slot->FadeIn(seconds);
            matched = true;
        }
    return matched;
}

bool EffectPackage::ToggleKey(InternedName key, float seconds)
{
    bool matched = false;
    for (const auto& slot : m_slots)
        if (slot->key == key) {
            slot->Toggle(seconds);
            matched = true;
        }
    return matched;
}

bool EffectPackage::FadeOutKey(InternedName key, float seconds)
{
    bool matched = false;
    for (const auto& slot : m_slots)
        if (slot->key == key) {
            slot->FadeOut(seconds);
            matched = true;
        }
    return matched;
}

bool EffectPackage::SetIntervalScaleKey(InternedName key, float scale)
{
    bool matched = false;
    for (const auto& slot : m_slots)
        if (slot->key == key) {
            // Set before the instance is looked up, so the answer is true even when the slot has
            // nothing to scale.
            matched = true;
            if (Effect* instance = slot->InstanceOrOneShot()) {
                instance->state |= Effect::kIntervalScale;
                instance->intervalScale = scale;
            }
        }
    return matched;
}

void EffectPackage::FadeInAll(float seconds)
{
    for (const auto& slot : m_slots)
        slot->FadeIn(seconds);
}

void EffectPackage::FadeOutAll(float seconds)
{
    for (const auto& slot : m_slots)
        slot->FadeOut(seconds);
}

void EffectPackage::DetachSequence(MeshSequence* sequence)
{
    // The null test matters because a package without a sequence would otherwise match a null
    // argument.
    if (!sequence || sequence != m_sequence)
        return;
    for (const auto& slot : m_slots) {
        slot->Release();
        // The slot's bone belonged to the sequence: a rebuilt instance stands free.
        slot->parent = nullptr;
        slot->flags &= ~EffectPackageEffect::kHasParent;
    }
    // With the pointer cleared, the destructor no longer calls RemoveEffectPackage on a sequence
    // that is gone.
    m_sequence = nullptr;
}

void EffectPackage::Update(int32_t frame, const Vector3d& camera, float frameTime)
{
    // Compares for equality only, so a frame number lower than the last one still steps the slots.
    if (m_lastUpdateFrame == frame)
        return;
    // Recorded before the slots run, so a nested call for the same frame returns at once.
    m_lastUpdateFrame = frame;
    for (const auto& slot : m_slots)
        slot->Update(camera, frameTime);
}
