// The soldier's own noises: its voices, footsteps and landings by surface and armour weight, the implant
// sounds and loops, the armour's ambient and ability loops, panting, and the items it drops or picks up.
#include "vlclient/objects/ClientAvatar.h"

#include "game_objects/definitions/ClientArmorProperties.h"
#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "platform/sys/Rand.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientInventoryObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"
#include "vlengine/TerrainSurfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The surface classes of the footstep and landing tables.
enum SurfaceClass : int32_t {
    // Lies outside the tables on purpose: OnFootstep and PlayLandingSound return on it before they
    // form an index, and PlayItemDropSound plays nothing.
    kSurfaceNone = -1,
    kSurfaceDirt = 0,
    kSurfaceGrass = 1,
    kSurfaceLava = 2,
    kSurfaceMetal = 3,
    kSurfaceConcrete = 4,
    kSurfaceSand = 5,
    kSurfaceSnow = 6,
    kSurfaceWater = 7,
};
constexpr int32_t kSurfaceClassCount = 8;
// Indexed by SurfaceClass, so the order must follow the enum; a swapped word would give one
// surface the samples of another.
constexpr std::array<const char*, kSurfaceClassCount> kSurfaceWords{"dirt", "grass", "lava",  "metal",
                                                               "concrete", "sand", "snow", "water"};
// Indexed by the result of WeightOf.
constexpr std::array<const char*, 3> kWeightWords{"light", "medium", "heavy"};
// Walk comes first because OnFootstep adds 0 to the index for a walking step and 24 for a running
// one.
constexpr std::array<const char*, 2> kGaitWords{"walk", "run"};

// The animation audio keys: a walking step, a running step, a landing.
constexpr int32_t kAudioWalkStep = 1;
constexpr int32_t kAudioRunStep = 2;
constexpr int32_t kAudioLanding = 3;

// Material surface types of the ground under the feet, and the terrain query's codes.
constexpr int32_t kMaterialTerrain = 1;
// Compared with the contact's material, as is kMaterialTerrain. The kTerrain values below are
// compared with what the terrain query returns, so the two sets of numbers must not be mixed.
constexpr int32_t kMaterialGrass = 17;
constexpr int32_t kTerrainGrass = 41;
constexpr int32_t kTerrainLava = 42;
constexpr int32_t kTerrainSnow = 43;
constexpr int32_t kTerrainSand = 44;
constexpr int32_t kTerrainConcrete = 19;

constexpr int32_t kSoundOnce = 1;
// A looping voice runs until it is stopped, so its handle has to be kept; the one-shot voices here
// need no such care.
constexpr int32_t kSoundLoop = 0;
constexpr int32_t kOrdinaryPriority = 1000;
constexpr int32_t kVoicePriority = 2000;
constexpr int32_t kAmplifiedPriority = 3000;
// A step in water shallower than this splashes.
constexpr float kSplashDepth = 0.4f;
// The autorun stance bit of the generic avatar.
constexpr uint32_t kStepAutorunBit = 0x4000;
// The personal shield's implant type.
constexpr int32_t kShimmeringImplant = 5;
// Panting: heard within 5 units.
constexpr float kPantingRange = 5.0f;
constexpr float kPantingVolume = 0.5f;
// Item sounds.
constexpr float kItemSoundRange = 20.0f;
constexpr float kItemSoundVolume = 0.6f;

// A voice: its name pattern, how many variants it has, the distance it is heard within, its volume.
struct VoiceKind {
    // Takes a string and two unsigned numbers, in the order PlayVoice passes them: sex word, voice
    // number, variant. A male with voice 3 and variant 2 gives "male_03_pain_02.wav" from the pain
    // pattern.
    const char* format;
    int32_t variants;
    float radius;
    float volume;
};
constexpr VoiceKind kDeathVoice{"%s_%02u_death_%02u.wav", 5, 40.0f, 0.9f};
constexpr VoiceKind kPainVoice{"%s_%02u_pain_%02u.wav", 5, 20.0f, 0.8f};
constexpr VoiceKind kJumpVoice{"%s_%02u_jump_%02u.wav", 3, 20.0f, 0.5f};

InternedName NoSound()
{
    static const InternedName empty("");
    return empty;
}

bool IsNoSound(InternedName name)
{
    return name.Text()[0] == '\0';
}

AudioVector SoundPoint(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

const char* SexWord(const Avatar& avatar)
{
    // Every value other than 1 selects the female samples.
    return avatar.GetSex() == 1 ? "male" : "female";
}

// The table's weight: 1 medium, 2 heavy, 0 every other armour.
int32_t WeightOf(const Avatar& avatar)
{
    const int32_t type = avatar.GetArmorType();
    return type == Avatar::kArmorMedium ? 1 : (type == Avatar::kArmorHeavy ? 2 : 0);
}

// Finds the class in two stages: the general terrain material asks the terrain itself what lies at
// the position, while other materials map straight to a class. Type 1 over code 43 gives snow,
// type 5 gives metal, and an unlisted type such as 9 gives kSurfaceNone.
int32_t MaterialSurfaceClass(uint32_t type, const Vector3d& position)
{
    switch (type) {
    case kMaterialTerrain:
        switch (TerrainSurfaces::Instance().GetSurfaceEffectCode(position.x, position.y)) {
        case kTerrainGrass:
            return kSurfaceGrass;
        case kTerrainLava:
            return kSurfaceLava;
        case kTerrainSnow:
            return kSurfaceSnow;
        case kTerrainSand:
            return kSurfaceSand;
        case kTerrainConcrete:
            return kSurfaceConcrete;
        // Terrain with an unlisted code still sounds, as dirt; an unlisted material, by contrast,
        // is silent.
        default:
            return kSurfaceDirt;
        }
    case 2:
    case 3:
    case 4:
    case 5:
    case 16:
    case 26:
    case 32:
    case 36:
        return kSurfaceMetal;
    case 6:
    case 7:
    case 8:
    case 10:
    case 19:
    case 33:
    case 37:
        return kSurfaceConcrete;
    case kMaterialGrass:
        return kSurfaceGrass;
    default:
        return kSurfaceNone;
    }
}

} // namespace

// Looks the name up in a table that is built and interned once, on the first call. Heavy armour
// (2), running (1), on sand (5), third variant (2) is 96 + 24 + 15 + 2 = 137,
// "heavy_run_sand_03.wav".
InternedName ClientAvatar::FootstepSound(int32_t index)
{
    static const std::array<InternedName, kFootstepSoundCount> table = [] {
        std::array<InternedName, kFootstepSoundCount> names;
        char text[48];
        for (int32_t weight = 0; weight < 3; ++weight)
            for (int32_t gait = 0; gait < 2; ++gait)
                for (int32_t surface = 0; surface < kSurfaceClassCount; ++surface)
                    for (int32_t variant = 0; variant < 3; ++variant) {
                        std::snprintf(text, sizeof(text), "%s_%s_%s_%02d.wav", kWeightWords[weight],
                                      kGaitWords[gait], kSurfaceWords[surface], variant + 1);
                        // The strides come from the table sizes: 3 variants, 8 surfaces of 3 make
                        // 24, 2 gaits of 24 make 48. The loops fill 0 to 143, so
                        // kFootstepSoundCount must be at least 144, and OnFootstep must build its
                        // index with the same strides.
                        names[48 * weight + 24 * gait + 3 * surface + variant] = InternedName(text);
                    }
        return names;
    }();
    // An index out of range yields the empty name, which PlayOnce drops.
    return index >= 0 && index < kFootstepSoundCount ? table[index] : NoSound();
}

// Built once like the footstep table, but with neither gait nor variant. Medium armour (1) on snow
// (6) is 8 + 6 = 14, "medium_land_snow.wav".
InternedName ClientAvatar::LandingSound(int32_t index)
{
    static const std::array<InternedName, kLandingSoundCount> table = [] {
        std::array<InternedName, kLandingSoundCount> names;
        char text[48];
        for (int32_t weight = 0; weight < 3; ++weight)
            for (int32_t surface = 0; surface < kSurfaceClassCount; ++surface) {
                std::snprintf(text, sizeof(text), "%s_land_%s.wav", kWeightWords[weight], kSurfaceWords[surface]);
                names[8 * weight + surface] = InternedName(text);
            }
        return names;
    }();
    return index >= 0 && index < kLandingSoundCount ? table[index] : NoSound();
}

// Returns the voice handle, or 0 when there is no audio, no name or sound is disabled. A caller
// that wants to adjust the voice must test for 0 first.
uint32_t ClientAvatar::PlayOnce(InternedName name, const Vector3d& at, float range, float volume,
                                int32_t priority)
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (audio == nullptr || IsNoSound(name) || ClientObjectHost::Get().IsSoundDisabled())
        return 0;
    return audio->Play3D(name, kSoundOnce, SoundPoint(at), range, volume, priority);
}

// Moves the avatar's position into the listener's frame, where the squared length is the squared
// distance; callers compare it with a squared radius and save the root. The result is -1 when the
// distance cannot be known, which PlayVoice rejects.
float ClientAvatar::ListenerDistanceSquared()
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    GameObject* generic = GetGameObject();
    if (audio == nullptr || generic == nullptr)
        return -1.0f;
    const AudioVector local = audio->ToListenerFrame(SoundPoint(generic->mPosition));
    return local.x * local.x + local.y * local.y + local.z * local.z;
}

// ---- Voices ----

namespace {

// Plays the voice at the avatar's sound point when the listener is within its radius.
void PlayVoice(ClientAvatar& client, const VoiceKind& kind, float distanceSquared)
{
    Avatar* avatar = client.GetAvatar();
    Audio* audio = ClientObjectHost::Get().GetAudio();
    // The distances are squared, so a pain voice with radius 20 is dropped above 400. The negative
    // test catches the -1 of ListenerDistanceSquared, which would otherwise pass as very near.
    if (avatar == nullptr || audio == nullptr || ClientObjectHost::Get().IsSoundDisabled() ||
        distanceSquared < 0.0f || distanceSquared > kind.radius * kind.radius)
        return;
    char name[64];
    // Variants are numbered from 1 in the file names, hence the + 1: five variants give 01 to 05.
    std::snprintf(name, sizeof(name), kind.format, SexWord(*avatar), static_cast<unsigned>(avatar->GetVoice()),
                  static_cast<unsigned>(platform::Rand() % kind.variants + 1));
    Vector3d centre;
    client.GetCenterPoint(centre);
    audio->Play3D(InternedName(name), kSoundOnce, SoundPoint(centre), kind.radius, kind.volume, kVoicePriority);
}

} // namespace

void ClientAvatar::PlayDeathVoice()
{
    PlayVoice(*this, kDeathVoice, ListenerDistanceSquared());
}

void ClientAvatar::PlayPainVoice()
{
    PlayVoice(*this, kPainVoice, ListenerDistanceSquared());
}

// The voice and the splash are independent: a listener too far away for the voice does not
// suppress the water effect.
void ClientAvatar::PlayJumpVoice()
{
    PlayVoice(*this, kJumpVoice, ListenerDistanceSquared());
    GameObject* generic = GetGameObject();
    if (generic == nullptr || !IsDrawnNow() || m_waterDepth <= 0.0f)
        return;
    // Takes the height of the water instead of the avatar's own, so that the splash sits on the
    // surface and not at the feet below it.
    const Vector3d atSurface{generic->mPosition.x, generic->mPosition.y, m_waterSurfaceHeight};
    ClientObjectHost::Get().GetEngine().CreateEffect(InternedName("water_jump_splash"), &atSurface, nullptr,
                                                     nullptr, 0, 0);
}

// ---- Footsteps and landings ----

int32_t ClientAvatar::GetSurfaceClass()
{
    // Liquid is tested before the ground, so wading over metal or grass sounds of water, or of
    // lava when that state flag is set.
    if (m_waterDepth > 0.0f)
        return HasStateFlag(AvatarFlags::kStateInLava) ? kSurfaceLava : kSurfaceWater;
    GameObject* generic = GetGameObject();
    // The type is the material that OnContact stored for the feet; 0 names no ground and gives no
    // class.
    if (m_groundSurfaceType == 0 || generic == nullptr)
        return kSurfaceNone;
    return MaterialSurfaceClass(m_groundSurfaceType, generic->mPosition);
}

// Handles one step in a fixed order: timer, splash, silent-run test, noise marks, then the sample.
// The marks come before the surface test, so a step on unclassed ground still marks the avatar
// although nothing plays.
void ClientAvatar::OnFootstep(int32_t amplified, int32_t walking)
{
    // Reset before any return, so that UpdateFootstepTimer counts from this step even if it turns
    // out silent.
    m_footstepTimer = 0.0f;
    Avatar* avatar = GetAvatar();
    const ClientArmorProperties* armour = avatar != nullptr ? GetClientArmour() : nullptr;
    if (armour == nullptr)
        return;
    const int32_t surface = GetSurfaceClass();
    const Vector3d position = avatar->mPosition;
    // Strictly below the limit: a depth of 0.3 splashes, 0.4 does not.
    if (surface == kSurfaceWater && m_waterDepth < kSplashDepth) {
        const bool heavy = avatar->GetArmorType() == Avatar::kArmorHeavy;
        const Vector3d atSurface{position.x, position.y, m_waterSurfaceHeight};
        ClientObjectHost::Get().GetEngine().CreateEffect(
            InternedName(heavy ? "foot_splash_heavy" : "foot_splash_soldier"), &atSurface, nullptr, nullptr, 0, 0);
    }
    // Returns ahead of MarkNoisy, so a silent run leaves neither sound nor mark. Water is excepted
    // and gives the runner away.
    if (HasEffectFlag(AvatarFlags::kEffectSilentRun) && surface != kSurfaceWater)
        return;
    MarkNoisy();
    const float volume = walking != 0 ? armour->footstep_walk_volume : armour->footstep_run_volume;
    const float range = walking != 0 ? armour->footstep_walk_range : armour->footstep_run_range;
    if (amplified != 0)
        MarkHeard();
    if (surface < 0 || surface >= kSurfaceClassCount)
        return;
    // The variant differs from the last one, each of the other two as likely.
    const int32_t draw = platform::Rand() & 1;
    // Skips over the last variant. After 1, draws 0 and 1 give 0 and 2; after 0 they give 1 and 2;
    // after 2 they give 0 and 1. The result stays within 0 to 2, as the table index needs.
    const int32_t variant = draw < m_footstepVariant ? draw : draw + 1;
    m_footstepVariant = variant;
    const InternedName name =
        FootstepSound(48 * WeightOf(*avatar) + 24 * (walking != 0 ? 0 : 1) + 3 * surface + variant);
    // An amplified step plays at twice the armour's range with a fixed volume and a higher
    // priority. An ordinary one varies its volume by about 0.05 either way: 0.5 becomes 0.45 to
    // 0.549.
    uint32_t voice = 0;
    if (amplified != 0)
        voice = PlayOnce(name, position, 2.0f * range, walking != 0 ? 0.8f : 1.0f, kAmplifiedPriority);
    else
        voice = PlayOnce(name, position, range, volume - 0.05f + 0.001f * static_cast<float>(platform::Rand() % 100),
                         kOrdinaryPriority);
    // A handle other than 0 also proves that the audio object exists, since PlayOnce returns 0
    // without it. The rate varies from 0.95 to 1.048, so repeated samples sound less alike.
    if (voice != 0)
        ClientObjectHost::Get().GetAudio()->Set3DSamplePlaybackRate(
            voice, 0.95f + 0.002f * static_cast<float>(platform::Rand() % 50));
}

void ClientAvatar::PlayAnimationAudio(int32_t kind, int32_t volume, float /*range*/)
{
    // The two methods take these arguments in opposite order: the kind goes second here. The
    // volume is passed on but not used by the receiver.
    OnAnimationAudio(volume, kind);
}

void ClientAvatar::OnAnimationAudio(int32_t /*value*/, int32_t type)
{
    ClientObjectHost& host = ClientObjectHost::Get();
    if (host.IsSoundDisabled())
        return;
    // Steps are handed to the host instead of straight to OnFootstep; the second argument is true
    // for a walking step. Landings are dealt with here.
    if (type == kAudioWalkStep || type == kAudioRunStep)
        host.PlayFootstep(*this, type == kAudioWalkStep);
    else if (type == kAudioLanding)
        PlayLandingSound();
}

// Derives steps from time instead of animation: it picks a gait and an interval from the stance,
// the move keys and the speed, and reports a step once the timer has passed the interval.
void ClientAvatar::UpdateFootstepTimer(float seconds)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    // Counts even while no key is held. After two idle seconds the first key press therefore
    // exceeds any interval below and steps at once.
    m_footstepTimer += seconds;
    float interval = 0.0f;
    bool walking = false;
    // Autorun moves without keys, so it must be handled before the key test, which would return.
    if ((avatar->mAvatarFlags & kStepAutorunBit) != 0) {
        interval = 0.5f;
    } else {
        // Opposite keys cancel out: forward and back together give 0, and the strafe pair works
        // the same way.
        const int32_t forward = (m_moveKeys[0] ? 1 : 0) - (m_moveKeys[1] ? 1 : 0);
        const bool strafing = m_moveKeys[2] != m_moveKeys[3];
        if (forward == 0 && !strafing)
            return;
        if (avatar->IsCrouching()) {
            interval = 0.5f;
            walking = true;
        } else {
            Vector3d velocity;
            GetVelocity(velocity);
            // Horizontal speed only, so falling or jumping does not count as running. The larger
            // of the measured speed and m_movementSpeed decides.
            const float speed = std::max(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y),
                                         m_movementSpeed);
            float runSpeed = 0.0f;
            float walkInterval = 0.0f;
            float runInterval = 0.0f;
            // Forward or back takes precedence over strafing, so a diagonal move uses the forward
            // or backward speed and intervals.
            if (forward > 0) {
                runSpeed = avatar->GetRunSpeed();
                walkInterval = 0.4f;
                runInterval = 0.3f;
            } else if (forward < 0) {
                runSpeed = avatar->GetRunBackwardSpeed();
                // Backwards, both gaits step at the same pace; the walking flag still selects the
                // sample, volume and range.
                walkInterval = runInterval = 0.4f;
            } else {
                runSpeed = avatar->GetStrafeRunSpeed();
                walkInterval = 0.3f;
                runInterval = 0.2f;
            }
            // With a forward run speed of 6, a speed of 5 is a walk with a step every 0.4 seconds,
            // and 6 or more is a run with one every 0.3.
            walking = speed < runSpeed;
            interval = walking ? walkInterval : runInterval;
        }
    }
    // The timer is not cleared here; OnFootstep does that when the step is carried out.
    if (m_footstepTimer > interval)
        ClientObjectHost::Get().PlayFootstep(*this, walking);
}

void ClientAvatar::PlayLandingSound()
{
    Avatar* avatar = GetAvatar();
    const ClientArmorProperties* armour = avatar != nullptr ? GetClientArmour() : nullptr;
    if (armour == nullptr)
        return;
    const int32_t surface = GetSurfaceClass();
    // Tested before MarkNoisy, unlike in OnFootstep: landing on unclassed ground leaves no noise
    // mark.
    if (surface < 0 || surface >= kSurfaceClassCount)
        return;
    MarkNoisy();
    PlayOnce(LandingSound(8 * WeightOf(*avatar) + surface), avatar->mPosition, armour->land_range,
             armour->land_volume, kOrdinaryPriority);
}

// ---- Implant sounds and the loops ----

void ClientAvatar::PlayImplantSounds(int32_t implantType, bool on)
{
    // The personal shield shimmers as it rises and as it falls, with or without sound.
    if (implantType == kShimmeringImplant) {
        if (on)
            PlayPersonalShieldShimmer(0.2f, 0.2f, 0.5f);
        else
            PlayPersonalShieldShimmer(0.0f, 0.2f, 0.2f);
    }
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    ClientGameObjectManager* manager = host.GetObjectManager();
    // A type outside the catalogue (a server's bad value) plays and keeps nothing.
    if (audio == nullptr || manager == nullptr || host.IsSoundDisabled() || implantType < 0 ||
        implantType >= kImplantTypeCount)
        return;
    const ImplantProperties* implant = manager->GetImplantProperties(GetImplantNameByType(implantType));
    if (implant == nullptr)
        return;
    Vector3d centre;
    GetCenterPoint(centre);
    const ImplantSound& once = on ? implant->activate_sound : implant->deactivate_sound;
    // Played before the loop mask is looked at, so the one-shot sounds on each call, even if the
    // loop is already running or was never started.
    PlayOnce(once.name, centre, once.range, once.volume, kOrdinaryPriority);
    // One bit for each type: type 5 is 32. The shift needs types below 32, so kImplantTypeCount
    // must not exceed that.
    const uint32_t bit = 1u << implantType;
    if (on) {
        // A second activation must not start another loop: its handle would overwrite the stored
        // one, and the first loop could no longer be stopped.
        if ((static_cast<uint32_t>(m_implantLoopMask) & bit) != 0)
            return;
        const ImplantSound& loop = implant->looping_active_sound;
        if (IsNoSound(loop.name))
            return;
        const uint32_t voice = audio->Play3DSample(loop.name, kSoundLoop, SoundPoint(centre), AudioVector{},
                                                   loop.range * 0.05f, loop.range, loop.volume, kOrdinaryPriority);
        // A failed start sets neither entry nor bit, so a later activation can try again.
        if (voice == 0)
            return;
        // Keeps name, volume and range beside the handle, so UpdateImplantLoops can restart the
        // loop without the implant's properties. Entry and mask bit are set together and must be
        // cleared together, as below and in StopLoops.
        m_implantLoops[implantType] = ImplantLoop{loop.name, loop.volume, loop.range, voice};
        m_implantLoopMask = static_cast<int32_t>(static_cast<uint32_t>(m_implantLoopMask) | bit);
    } else if ((static_cast<uint32_t>(m_implantLoopMask) & bit) != 0) {
        auto found = m_implantLoops.find(implantType);
        if (found != m_implantLoops.end()) {
            audio->Stop3D(found->second.sound);
            m_implantLoops.erase(found);
        }
        m_implantLoopMask = static_cast<int32_t>(static_cast<uint32_t>(m_implantLoopMask) & ~bit);
    }
}

// Keeps each active implant's loop at the avatar's centre, and stops or resumes it as the listener
// leaves or enters its range.
void ClientAvatar::UpdateImplantLoops(float distanceSquared)
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (audio == nullptr)
        return;
    Vector3d centre;
    GetCenterPoint(centre);
    for (auto& [type, loop] : m_implantLoops) {
        // The local player's own loops ignore the distance.
        if (IsLocalPlayer() || distanceSquared <= loop.range * loop.range) {
            if (loop.sound == 0 || audio->Is3DFinished(loop.sound))
                loop.sound = audio->Play3D(loop.sample, kSoundLoop, SoundPoint(centre), loop.range, loop.volume,
                                           kOrdinaryPriority);
            else
                audio->Update3D(loop.sound, SoundPoint(centre));
        } else if (loop.sound != 0) {
            // Only the voice ends. The entry stays with handle 0, which makes the branch above
            // start it again once the listener is back in range.
            audio->Stop3D(loop.sound);
            loop.sound = 0;
        }
    }
}

// Shared by the ambient and ability loops. The handle is the caller's own field, passed by
// reference, and 0 means that no loop runs; repeated calls start, move or stop the voice as
// needed.
void ClientAvatar::KeepArmourLoop(uint32_t& sound, const SoundRecord& record, float distanceSquared)
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (audio == nullptr)
        return;
    // A listener exactly at the range still hears it: range 10 stops above 100, not at it.
    if (distanceSquared > record.range * record.range || IsNoSound(record.name)) {
        if (sound != 0)
            audio->Stop3D(sound);
        sound = 0;
        return;
    }
    Vector3d centre;
    GetCenterPoint(centre);
    if (sound == 0 || audio->Is3DFinished(sound))
        sound = audio->Play3D(record.name, kSoundLoop, SoundPoint(centre), record.range, record.volume,
                              kOrdinaryPriority);
    else
        audio->Update3D(sound, SoundPoint(centre));
}

void ClientAvatar::UpdateAmbientLoop(float distanceSquared)
{
    Avatar* avatar = GetAvatar();
    const ClientArmorProperties* armour = avatar != nullptr ? GetClientArmour() : nullptr;
    if (armour == nullptr || avatar->IsDestroyed()) {
        // A record without name or range sends KeepArmourLoop into its stop branch, so a destroyed
        // avatar's ambient sound ends on the next update.
        KeepArmourLoop(m_ambientLoopSound, SoundRecord("", 0.0f, 0.0f), distanceSquared);
        return;
    }
    KeepArmourLoop(m_ambientLoopSound, armour->sound_ambient, distanceSquared);
}

void ClientAvatar::UpdateAbilityLoop(float distanceSquared)
{
    Avatar* avatar = GetAvatar();
    const ClientArmorProperties* armour = avatar != nullptr ? GetClientArmour() : nullptr;
    if (armour == nullptr)
        return;
    KeepArmourLoop(m_abilityLoopSound, armour->sound_active_loop, distanceSquared);
}

void ClientAvatar::StopAbilityLoop()
{
    // Flag and handle are cleared even without audio, so no stale handle is carried into the next
    // ability.
    SetEffectFlag(AvatarFlags::kEffectAbilityLoop, false);
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (m_abilityLoopSound != 0 && audio != nullptr)
        audio->Stop3D(m_abilityLoopSound);
    m_abilityLoopSound = 0;
}

// Must be called repeatedly while the avatar pants: it starts the loop, moves it with the avatar
// and stops it beyond 5 units, a squared distance of 25.
void ClientAvatar::UpdatePanting(float distanceSquared)
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    Avatar* avatar = GetAvatar();
    if (audio == nullptr || avatar == nullptr)
        return;
    if (distanceSquared > kPantingRange * kPantingRange) {
        StopPanting();
        return;
    }
    Vector3d centre;
    GetCenterPoint(centre);
    // A running loop is only moved. Reaching the naming code below each time would draw a new
    // sample and start another voice over the old one.
    if (m_pantingLoopSound != 0 && !audio->Is3DFinished(m_pantingLoopSound)) {
        audio->Update3D(m_pantingLoopSound, SoundPoint(centre));
        return;
    }
    char name[64];
    // The draw is 1 or 2 and precedes sex and voice: "panting_2_female_03.wav".
    std::snprintf(name, sizeof(name), "panting_%u_%s_%02u.wav", static_cast<unsigned>(platform::Rand() % 2 + 1),
                  SexWord(*avatar), static_cast<unsigned>(avatar->GetVoice()));
    m_pantingLoopSound = audio->Play3D(InternedName(name), kSoundLoop, SoundPoint(centre), kPantingRange,
                                       kPantingVolume, kOrdinaryPriority);
}

// Harmless to repeat: with the handle at 0 there is nothing to stop.
void ClientAvatar::StopPanting()
{
    Audio* audio = ClientObjectHost::Get().GetAudio();
    if (m_pantingLoopSound != 0 && audio != nullptr)
        audio->Stop3D(m_pantingLoopSound);
    m_pantingLoopSound = 0;
}

// ---- Items ----

void ClientAvatar::PlayItemDropSound(GameObject* item)
{
    ClientInventoryObject* client = ClientInventoryObject::Of(item);
    const int32_t surface = GetSurfaceClass();
    if (client == nullptr || surface == kSurfaceNone)
        return;
    // Items know three surfaces: 1 for metal, 2 for concrete and 0 for the rest, so dirt, snow and
    // water share one drop sound. The surface is the one under the avatar, while the sound plays
    // at the item.
    const int32_t itemSurface = surface == kSurfaceMetal ? 1 : (surface == kSurfaceConcrete ? 2 : 0);
    PlayOnce(client->GetDropSound(itemSurface), item->mPosition, kItemSoundRange, kItemSoundVolume,
             kOrdinaryPriority);
}

void ClientAvatar::PlayItemPickupSound(GameObject* item)
{
    ClientInventoryObject* client = ClientInventoryObject::Of(item);
    if (client == nullptr)
        return;
    // A picked-up item sounds from the avatar's centre, not from where it lay; no surface is
    // involved, so it also plays where a drop would be silent.
    Vector3d centre;
    GetCenterPoint(centre);
    PlayOnce(client->GetPickupSound(), centre, kItemSoundRange, kItemSoundVolume, kOrdinaryPriority);
}
