// The shuttle's lift-off and landing effects on their clocks.
#include "vlclient/vehicles/LaunchEffectSequencer.h"

#include "game_objects/definitions/ObjectProperties.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/vehicles/SafeDiv.h"

#include <cstdlib>
#include <string>

namespace {

// The position is both the slot index and the mask bit: "vent_left" is slot 3, bit 8. Reordering
// the names would make the codes given to StartEffect light other effects.
constexpr const char* kSlotNames[LaunchEffectSequencer::kSlots] = {
    "engine_warmup", "engine_active", "engine_thrust",   "vent_left",
    "vent_right",    "skid_front",    "skid_rear_left", "skid_rear_right"};
constexpr const char* kBankPrefixes[2] = {"flight_os_launch_", "flight_os_land_"};
// A slot whose on time is below this lights at its start.
constexpr float kLightAtStart = 0.01f;

// False for a missing key or a text that does not start with a number, and out is then untouched,
// so the slot keeps its default time and the caller skips the scaling. Trailing text is tolerated:
// "1.5s" reads as 1.5.
bool ReadTime(const ObjectProperties& properties, const std::string& key, float& out)
{
    std::string text;
    if (!properties.GetValueString(InternedName(key.c_str()), text))
        return false;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        return false;
    out = value;
    return true;
}

} // namespace

LaunchEffectSequencer::LaunchEffectSequencer(EngineHandle* package, const ObjectProperties* properties,
                                             float liftOffAnimation, float landingAnimation, float liftOffSeconds,
                                             float landingSeconds)
    : m_package(package)
{
    if (package == nullptr || properties == nullptr)
        return;
    // An animation of 10 s configured to last 5 s gives 0.5, so an on time of 4 s in the
    // properties becomes 2 s.
    const float scales[2] = {SafeDiv(liftOffSeconds, liftOffAnimation, 1.0f),
                             SafeDiv(landingSeconds, landingAnimation, 1.0f)};
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    for (int32_t bank = 0; bank < 2; ++bank) {
        for (int32_t k = 0; k < kSlots; ++k) {
            const std::string stem = std::string(kBankPrefixes[bank]) + kSlotNames[k] + "_effect_";
            Slot& slot = m_slots[bank][k];
            std::string name;
            if (!properties->GetValueString(InternedName((stem + "name").c_str()), name))
                continue;
            const int32_t index = engine.GetEffectIndex(package, InternedName(name.c_str()));
            // An effect the package does not have leaves the mask bit clear, and StartEffect and
            // Update both pass over such a slot.
            if (index >= 0) {
                slot.effect = index;
                m_masks[bank] |= 1u << k;
            }
            if (ReadTime(*properties, stem + "on_time", slot.onTime))
                slot.onTime *= scales[bank];
            if (ReadTime(*properties, stem + "off_time", slot.offTime))
                slot.offTime *= scales[bank];
        }
    }
}

void LaunchEffectSequencer::Light(Slot& slot)
{
    slot.lit = true;
    // Outlives Unlight, so Update does not light the slot again once its off time has passed in
    // the same run.
    slot.wasLit = true;
    if (m_package != nullptr)
        ClientObjectHost::Get().GetEngine().FadeIn(m_package, slot.effect, kFadeSeconds);
}

void LaunchEffectSequencer::Unlight(Slot& slot)
{
    slot.lit = false;
    if (m_package != nullptr)
        ClientObjectHost::Get().GetEngine().FadeOut(m_package, slot.effect, kFadeSeconds);
}

void LaunchEffectSequencer::StartEffect(Bank bank, uint32_t code, float clock)
{
    if (bank != kLaunch && bank != kLand)
        return;
    // The slot bit sits above the low eight bits: 0x400 >> 8 = 4 is slot 2. A code with no slot
    // bit or several matches no slot, yet the bank still becomes the running one.
    const uint32_t bit = code >> 8;
    // A new run of an idle bank starts every slot afresh, so a second lift-off shows its effects again.
    if (m_running != bank)
        for (Slot& slot : m_slots[bank]) {
            slot.wasLit = false;
            slot.started = false;
        }
    for (int32_t k = 0; k < kSlots; ++k) {
        if (bit != (1u << k))
            continue;
        Slot& slot = m_slots[bank][k];
        if ((m_masks[bank] & bit) != 0 && !slot.started) {
            slot.started = true;
            slot.clock = clock;
            // Lit here and not in the next Update, so an effect due at the start appears without a
            // frame's delay.
            if (slot.onTime < kLightAtStart)
                Light(slot);
        }
    }
    const Bank other = bank == kLaunch ? kLand : kLaunch;
    // Must come before m_running is set to the new bank, because Stop resets it to kNoBank.
    if (m_running == other)
        Stop(other);
    m_running = bank;
}

void LaunchEffectSequencer::Stop(Bank bank)
{
    if (bank == m_running && bank == kLaunch) {
        for (Slot& slot : m_slots[kLaunch]) {
            if (slot.lit) {
                Unlight(slot);
                slot.wasLit = false;
            }
            slot.started = false;
        }
    }
    m_running = kNoBank;
}

void LaunchEffectSequencer::Update(float seconds)
{
    // kNoBank is -1 and must not reach the array indexing below.
    if (m_running == kNoBank)
        return;
    for (int32_t k = 0; k < kSlots; ++k) {
        Slot& slot = m_slots[m_running][k];
        if ((m_masks[m_running] & (1u << k)) == 0 || !slot.started)
            continue;
        // With on time 1, off time 3 and a starting clock of 0.5, steps of 0.25 s light the slot
        // at the second update and put it out at the tenth. At most one change happens per call,
        // and an off time of 0 or less never puts the slot out.
        slot.clock += seconds;
        if (slot.lit && slot.offTime > 0.0f && slot.clock >= slot.offTime)
            Unlight(slot);
        else if (!slot.lit && !slot.wasLit && slot.onTime <= slot.clock)
            Light(slot);
    }
}

void LaunchEffectSequencer::Release()
{
    // Stopping has to precede forgetting the package, since Unlight fades an effect out only while
    // m_package is set.
    if (m_running != kNoBank)
        Stop(m_running);
    m_package = nullptr;
}
