// The "ap_" keywords, package lookup through the list "apackage", and the reference poses.
#include "game_engine/anim/AnimationPackageFactory.h"

#include "game_engine/anim/RefPose.h"
#include "game_engine/render/AsciiDatabase.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"

#include <string_view>

namespace {

using Entry = AnimationPackageEntry;

// Turns the lines of the list "apackage" into packages and entries. The constructor ties each
// keyword to its id; GetPackage runs the section of a missing package, and its lines come back
// through Execute. "ap_begin" sets m_current, the lines after it fill that package and "ap_end"
// clears it. The result reaches GetPackage through m_packages and not as a return value, so the
// table is searched again after the section has run.
constexpr struct {
    const char* word;
    uint32_t flag;
} kPlayModes[] = {
    {"loop", Entry::kLoop},
    {"play_once", Entry::kPlayOnce},
    {"play_once_hold", Entry::kPlayOnceHold},
    {"play_once_blend", Entry::kPlayOnceBlend},
    {"loop_audio_intermittent", Entry::kLoopAudioIntermittent},
    {"freeze_frame_one", Entry::kFreezeFrameOne},
    {"freeze_frame_last", Entry::kFreezeFrameLast},
    {"refpose3", Entry::kRefPose3},
    {"refpose5", Entry::kRefPose5},
    {"refpose9", Entry::kRefPose9},
    {"blended_refpose", Entry::kBlendedRefPose},
};

// The order carries meaning: callbackType is the index plus one, so "land" at index 2 becomes 3,
// and 0 stays free for no callback.
constexpr const char* kCallbackWords[] = {"walk", "run", "land"};

// The animations whose reference poses are read.
constexpr const char* kSoldierAnimations[] = {
    "ncmlite_low",
    "ncmlite_low_crouch",
    "ncmlite_low_fire",
    "ncmlite_low_fire_crouch",
    "ncmlite_pistol_crouch",
    "ncmlite_pistol_fire",
    "ncmlite_pistol_fire_crouch",
    "ncmlite_rifle",
    "ncmlite_rifle_crouch",
    "ncmlite_rifle_fire",
    "ncmlite_rifle_fire_crouch",
    "ncmlite_mini_chaingun",
    "ncmlite_mini_chaingun_fire",
    "ncflite_pistol",
    "ncflite_pistol_fire",
    "ncflite_rifle",
    "ncflite_low",
    "ncflite_low_crouch",
    "ncflite_low_fire",
    "ncflite_low_fire_crouch",
    "ncflite_mini_chaingun",
    "ncflite_pistol_crouch",
    "ncflite_pistol_fire_crouch",
    "ncflite_rifle_crouch",
    "ncflite_rifle_fire",
    "ncflite_rifle_fire_crouch",
    "ncmlite_pistol",
};

// Each comma ends a name, an empty one too; the text after the last comma is a name only when not empty.
std::vector<std::string> SplitSoundList(std::string_view list)
{
    // "a,,b," gives "a", an empty name and "b"; an empty list gives no names.
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t comma = list.find(','); comma != std::string_view::npos; comma = list.find(',', start)) {
        names.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    if (start < list.size())
        names.emplace_back(list.substr(start));
    return names;
}

} // namespace

AnimationPackageFactory::AnimationPackageFactory()
{
    AddToken("ap_begin", kBegin);
    AddToken("ap_add", kAdd);
    AddToken("ap_audio_local", kAudioLocal);
    AddToken("ap_audio", kAudio);
    AddToken("ap_audio_callback", kAudioCallback);
    AddToken("ap_end", kEnd);
}

AnimationPackageFactory::~AnimationPackageFactory()
{
    // m_current points into m_packages, so it is dropped before the packages are.
    m_current = nullptr;
    m_packages.clear();
    m_list.reset();
    m_referencePoses.clear();
}

AnimationPackage* AnimationPackageFactory::GetPackage(InternedName name, bool create)
{
    auto found = m_packages.find(name);
    if (found != m_packages.end())
        return found->second.get();
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("apackage");
    // The lines store the package under the name on their "ap_begin", not under the section's
    // name, so only the second search tells whether this one was defined.
    m_list->ExecuteSection(name, this);
    found = m_packages.find(name);
    if (found != m_packages.end())
        return found->second.get();
    // Nothing is remembered here, so the next lookup of this name runs the section again; the
    // empty package stored below ends that.
    if (!create)
        return nullptr;
    auto& slot = m_packages[name];
    slot = std::make_unique<AnimationPackage>(name);
    return slot.get();
}

const RefPose* AnimationPackageFactory::GetReferencePose(InternedName animationName)
{
    const auto found = m_referencePoses.find(animationName);
    if (found != m_referencePoses.end())
        return found->second;
    for (const char* soldier : kSoldierAnimations)
        if (AsciiEqualsNoCase(animationName.Text(), soldier)) {
            RefPose pose;
            pose.Load(animationName);
            break;
        }
    // Storing the null makes the next call for this name return from the table, without reading
    // the pose file again.
    m_referencePoses[animationName] = nullptr;
    return nullptr;
}

// Needs an open package: m_current is not checked here, so callers test it first.
AnimationPackageEntry* AnimationPackageFactory::FirstEntryOf(const char* animationName) const
{
    const InternedName animation(animationName);
    for (const auto& [key, entry] : m_current->entries)
        if (entry->animationName == animation)
            return entry.get();
    return nullptr;
}

bool AnimationPackageFactory::Execute(int id, int argc, const char* const* argv)
{
    // argc counts the keyword too: "ap_add" with its five required words has argc 6 and 5
    // arguments.
    const int arguments = argc - 1;
    switch (id) {
    case kBegin:
        if (arguments == 1) {
            const InternedName name(argv[1]);
            auto& slot = m_packages[name];
            // Opening a package that exists keeps its entries, so later lines add to them or
            // refill them.
            if (!slot)
                slot = std::make_unique<AnimationPackage>(name);
            m_current = slot.get();
        }
        break;
    case kAdd:
        if (arguments >= 5 && m_current)
            Add(argc, argv);
        break;
    case kAudioLocal:
        // Reaches only the entries added so far; an "ap_add" after this line makes or refills its
        // entry without the flag.
        if (m_current)
            for (auto& [key, entry] : m_current->entries)
                entry->flags |= Entry::kLocalAudio;
        break;
    case kAudio:
        if (arguments >= 3 && m_current)
            if (Entry* entry = FirstEntryOf(argv[1])) {
                entry->volume = ParseLeadingInt(argv[2]);
                entry->range = float(ParseLeadingInt(argv[3]));
            }
        break;
    case kAudioCallback:
        if (arguments == 2 && m_current)
            for (int type = 0; type < 3; ++type)
                if (AsciiEqualsNoCase(argv[2], kCallbackWords[type])) {
                    if (Entry* entry = FirstEntryOf(argv[1])) {
                        entry->callbackType = type + 1;
                        entry->flags |= Entry::kAudioCallback;
                    }
                    break;
                }
        break;
    case kEnd:
        m_current = nullptr;
        break;
    default:
        break;
    }
    return true;
}

// Expects an open package and at least five arguments, which Execute has checked. The flags are
// gathered in a local and stored last.
void AnimationPackageFactory::Add(int argc, const char* const* argv)
{
    const InternedName animation(argv[1]);
    const InternedName key(argv[2]);
    uint32_t flags = AsciiEqualsNoCase(argv[3], "true") ? uint32_t(Entry::kLooping) : 0u;
    // An unknown mode word adds no flag; the animation system then plays the entry once, or as a
    // loop when the looping word was "true".
    for (const auto& mode : kPlayModes)
        if (AsciiEqualsNoCase(argv[5], mode.word)) {
            flags |= mode.flag;
            break;
        }
    const float notify = argc > 6 ? float(ParseLeadingDouble(argv[6])) : 0.0f;
    InternedName waveName;
    if (argc > 7) {
        waveName = InternedName(argv[7]);
        // For "null" and "none" the name is still stored but the flag stays off, so PlayAudio uses
        // the sound names.
        if (!AsciiEqualsNoCase(argv[7], "null") && !AsciiEqualsNoCase(argv[7], "none"))
            flags |= Entry::kWavePackage | Entry::kHasSound;
    }
    std::vector<std::string> sounds;
    if (!AsciiEqualsNoCase(argv[4], "none"))
        sounds = SplitSoundList(argv[4]);
    if (!sounds.empty())
        flags |= Entry::kHasSound;

    // An existing entry is refilled in place and not replaced, because animation systems keep
    // pointers to entries in their queues, loops and reserved indices.
    Entry* entry = m_current->FindEntry(key);
    if (!entry) {
        auto created = std::make_unique<Entry>();
        created->triggerKey = key;
        entry = m_current->AddEntry(std::move(created));
    }
    entry->triggerKey = key;
    entry->animationName = animation;
    entry->soundNames = std::move(sounds);
    // Passed even when the line names no wave package, so that a package found for an earlier
    // definition is forgotten.
    entry->SetWavePackageName(waveName);
    entry->range = Entry::kDefaultRange;
    entry->volume = Entry::kDefaultVolume;
    entry->soundParameter = 0;
    entry->callbackType = 0;
    entry->notifyFraction = notify;
    if (notify != 0.0f)
        flags |= Entry::kNotify;
    entry->referencePose = GetReferencePose(animation);
    if (entry->referencePose)
        flags |= Entry::kRefPose;
    // Assigned and not merged, so mode bits of an earlier "ap_add" cannot mix with the new ones.
    entry->flags = flags;
}
