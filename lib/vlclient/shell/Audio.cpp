// The sound service: caches of files and 2D samples, the 3D provider and its voices, the listener, upkeep.
#include "vlclient/shell/Audio.h"

#include "utils/DebugTrace.h"
#include "utils/FatalError.h"
#include "utils/LogSink.h"
#include "vlclient/shell/AudioFile.h"
#include "vlclient/shell/Sample3d.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Plays sounds in two ways: as 2D samples loaded from cached files, and as 3D voices of the one
// open provider, which draw on a shared track file and its index. SetHost has to come before the
// first Instance, and Open3DProvider before any 3D sound. World positions are turned into the
// listener's frame before they are measured or handed to the library. Files and samples carry the
// engine time of their last use, and Update regularly sweeps out those left idle.
Audio* g_audio = nullptr;
AudioHost* g_host = nullptr;
platform::SoundLibrary* g_library = nullptr;

float Length(const AudioVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

Audio* Audio::Instance()
{
    if (g_audio == nullptr) {
        if (g_host == nullptr) {
            FatalError("Audio::Instance called before Audio::SetHost", __FILE__, __LINE__);
            return nullptr;
        }
        // The host and library pointers are read only here, so a later SetHost or SetLibrary
        // affects just an instance built after Destroy. A null library selects the default one.
        g_audio = new Audio(g_library != nullptr ? *g_library : platform::DefaultSoundLibrary(), *g_host);
    }
    return g_audio;
}

void Audio::Destroy()
{
    delete g_audio;
    g_audio = nullptr;
}

void Audio::SetHost(AudioHost* host)
{
    g_host = host;
}

void Audio::SetLibrary(platform::SoundLibrary* library)
{
    g_library = library;
}

Audio::Audio(platform::SoundLibrary& library, AudioHost& host) : m_library(library), m_host(host)
{
    // Digital output at 22,050 Hz, 16 bits, stereo; no music synthesis.
    m_output = m_library.QuickStartup(22050, 16, 2);
    if (!m_output)
        LogWrite(LOG_ERROR, "Audio", "Audio", "no sound output could be opened; sounds are not heard");

    int count = 0;
    for (const platform::ProviderInfo& info : m_library.Enumerate3DProviders()) {
        const InternedName name(info.name.c_str());
        // A repeated provider name keeps its first place in the order, but the later entry
        // replaces the earlier object in the map.
        if (m_providers.count(name) == 0)
            m_providerOrder.push_back(name);
        m_providers[name] = std::make_unique<Sample3d>(m_library, info.handle, info.name);
        DebugPrint(nullptr, "%d:(%d) %s\n", count++, static_cast<int>(info.handle), info.name.c_str());
    }
    // Fills the listener's axes at once, so that ToListenerFrame has a rotation to work with
    // before the first real listener update.
    SetListener(AudioVector{}, AudioAngles{}, kStartGroundCode);
}

Audio::~Audio()
{
    // The current provider is a plain pointer into m_providers, so it is closed and cleared before
    // the map is emptied. The files go after the library's shutdown, because loaded samples were
    // made from their data.
    CloseCurrentProvider();
    m_providers.clear();
    m_library.QuickShutdown();
    m_files.clear();
    m_samples.clear();
}

// Returns a pointer owned by the cache, or null. The mapping choice counts only for the first
// request of a name; later ones get the existing entry as it was made.
AudioFile* Audio::GetAudioFile(InternedName name, bool memoryMapped)
{
    const double now = m_host.GetEngineTime();
    const auto found = m_files.find(name);
    if (found != m_files.end()) {
        // Sweep may have freed the data and kept the entry, so a hit has to ask for a load before
        // the pointer is handed out.
        found->second->Load(now);
        return found->second.get();
    }
    auto file = std::make_unique<AudioFile>(name, memoryMapped, now);
    // A file without data is not cached, so the next request tries it again.
    if (!file->HasData())
        return nullptr;
    return m_files.emplace(name, std::move(file)).first->second.get();
}

QuickSample* Audio::GetQuickSample(InternedName name)
{
    const double now = m_host.GetEngineTime();
    const auto found = m_samples.find(name);
    // A sample whose load gave no handle is found here too, so a bad file is neither loaded nor
    // reported a second time. Callers therefore check the handle as well as the pointer.
    if (found != m_samples.end()) {
        found->second->lastUse = now;
        return found->second.get();
    }
    AudioFile* file = GetAudioFile(name, false);
    if (file == nullptr)
        return nullptr;
    auto sample = std::make_unique<QuickSample>();
    sample->name = name;
    sample->file = file;
    file->Load(now);
    if (file->HasData() && file->Size() != 0) {
        sample->handle = m_library.QuickLoadMem(file->Data(), file->Size());
        sample->lastUse = now;
        file->lastUse = now;
        // Only a loaded sample holds on to the file: the sweep releases the file's data once no loaded
        // sample uses it.
        if (sample->handle != 0)
            ++file->referenceCount;
        else
            LogWrite(LOG_ERROR, "Audio", "GetQuickSample", "%s is not a playable WAV or MP3 file",
                     name.Text());
    }
    return m_samples.emplace(name, std::move(sample)).first->second.get();
}

void Audio::ApplyPlayVolume(const QuickSample& sample)
{
    // Effects volume scales WAV sounds; MP3 music keeps its own volume.
    const float volume = sample.file->IsWav() ? sample.volume * m_effectsVolume : sample.volume;
    // The scaled value goes only to the library and the sample keeps its own volume, so repeated
    // changes do not compound: 0.8 at an effects volume of 0.5 plays at 0.4 and stays stored as
    // 0.8.
    m_library.QuickSetVolume(sample.handle, volume, sample.pan);
}

platform::QuickHandle Audio::Play2D(InternedName name, int32_t loopCount)
{
    if (m_host.IsSoundDisabled())
        return 0;
    QuickSample* sample = GetQuickSample(name);
    if (sample == nullptr || sample->handle == 0)
        return 0;
    // Volumes set while the sample was silent were only stored, so they have to be applied here
    // before it starts.
    ApplyPlayVolume(*sample);
    m_library.QuickPlay(sample->handle, loopCount);
    // The handle belongs to the cached sample, so two plays of one name return the same handle,
    // and stopping it stops that sample for both callers.
    return sample->handle;
}

void Audio::Stop2D(platform::QuickHandle handle)
{
    if (handle != 0)
        m_library.QuickHalt(handle);
}

bool Audio::IsPlaying2D(platform::QuickHandle handle)
{
    return handle != 0 && m_library.QuickStatus(handle) == platform::kQuickPlaying;
}

void Audio::ApplyVolume2D(QuickSample& sample, float volume, float pan)
{
    sample.volume = std::clamp(volume, 0.0f, 1.0f);
    sample.pan = std::clamp(pan, 0.0f, 1.0f);
    // A sample that is not playing just keeps the new values; Play2D applies them at its next
    // start.
    if (sample.handle != 0 && m_library.QuickStatus(sample.handle) == platform::kQuickPlaying)
        ApplyPlayVolume(sample);
}

void Audio::SetVolume2D(InternedName name, float volume, float pan)
{
    // The sample is loaded if need be, so a volume can be set ahead of the first play. It lasts as
    // long as the cached sample: once Sweep erases that, the setting is gone.
    if (QuickSample* sample = GetQuickSample(name))
        ApplyVolume2D(*sample, volume, pan);
}

void Audio::SetVolume2DByHandle(platform::QuickHandle handle, float volume, float pan)
{
    // Samples that failed to load also have handle 0, so the search below would otherwise match
    // one of them.
    if (handle == 0)
        return;
    for (auto& [name, sample] : m_samples) {
        if (sample->handle == handle) {
            ApplyVolume2D(*sample, volume, pan);
            return;
        }
    }
}

platform::QuickHandle Audio::GetSampleHandle(InternedName name)
{
    const QuickSample* sample = GetQuickSample(name);
    return sample != nullptr ? sample->handle : 0;
}

int32_t Audio::GetLengthMs(InternedName name)
{
    const QuickSample* sample = GetQuickSample(name);
    return sample != nullptr && sample->handle != 0 ? m_library.QuickMsLength(sample->handle) : 0;
}

void Audio::StopAll()
{
    for (auto& [name, sample] : m_samples)
        if (sample->handle != 0)
            m_library.QuickHalt(sample->handle);
    if (m_current != nullptr)
        m_current->EndAll();
}

void Audio::SetEffectsVolume(float volume)
{
    m_effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    // Only playing WAV samples need the new scale now; silent ones pick it up in Play2D, and other
    // formats are not scaled by it. Passing the sample's own values leaves them unchanged.
    for (auto& [name, sample] : m_samples)
        if (sample->handle != 0 && sample->file->IsWav() &&
            m_library.QuickStatus(sample->handle) == platform::kQuickPlaying)
            ApplyVolume2D(*sample, sample->volume, sample->pan);
}

void Audio::CloseCurrentProvider()
{
    if (m_current != nullptr)
        m_current->Close();
    m_current = nullptr;
}

bool Audio::Open3DProvider(InternedName provider, const std::string& trackName)
{
    // Closing first means that any failure below leaves no provider current, so 3D calls then do
    // nothing instead of reaching the old one.
    CloseCurrentProvider();
    // A track name stands for two files: "world" means the sound data in world.wav and the index
    // in world.idx.
    const std::string trackFileName = trackName + ".wav";
    // The track is requested as mapped because Sweep passes over mapped files; its data is not
    // released while voices depend on it.
    AudioFile* track = GetAudioFile(InternedName(trackFileName.c_str()), true);
    if (track == nullptr) {
        DebugPrint(nullptr, "Failed to load 3D track file %s.\n", trackName.c_str());
        // No provider can play without the track: the missing file is the cause to report, once, since
        // every provider tried asks for it again.
        if (!m_missingTrackSaid)
            LogWrite(LOG_INFO, "Audio", "Open3DProvider",
                     "The 3D sound track %s is not in the data: sounds placed in the world are not heard",
                     trackFileName.c_str());
        m_missingTrackSaid = true;
        return false;
    }
    const auto found = m_providers.find(provider);
    if (found == m_providers.end()) {
        DebugPrint(nullptr, "3D audio provider %s not found.\n", provider.Text());
        return false;
    }
    if (!found->second->Open(track, trackName + ".idx")) {
        DebugPrint(nullptr, "3D audio provider %s failed to open\n", provider.Text());
        LogWrite(LOG_ERROR, "Audio", "Open3DProvider", "3D audio provider %s failed to open",
                 provider.Text());
        return false;
    }
    // Set only after a successful open, since the 3D methods take a non-null pointer to mean a
    // usable provider.
    m_current = found->second.get();
    return true;
}

bool Audio::Has3DTrack(const std::string& trackName)
{
    // The check also loads the track into the file cache, where Open3DProvider will find it.
    return GetAudioFile(InternedName((trackName + ".wav").c_str()), true) != nullptr;
}

void Audio::SetListener(const AudioVector& position, const AudioAngles& angles, int32_t groundCode)
{
    m_listenerPosition = position;
    m_listenerAngles = angles;
    m_listenerGroundCode = groundCode;
    // The axes are worked out once per listener change and reused for each conversion. Sounds
    // already playing are converted with them when their owners next call Move3D's wrappers.
    m_host.RotationFromAngles16(angles, m_listenerAxes);
}

// Subtracts the listener's position and projects the rest onto its three axes. With the listener
// at (10, 0, 0) and unrotated axes, a sound at (13, 4, 0) becomes (3, 4, 0), at distance 5.
AudioVector Audio::ToListenerFrame(const AudioVector& world) const
{
    const AudioVector d{world.x - m_listenerPosition.x, world.y - m_listenerPosition.y,
                        world.z - m_listenerPosition.z};
    const auto dot = [&d](const float* axis) { return d.x * axis[0] + d.y * axis[1] + d.z * axis[2]; };
    return AudioVector{dot(m_listenerAxes[0]), dot(m_listenerAxes[1]), dot(m_listenerAxes[2])};
}

bool Audio::Can3D()
{
    return m_current != nullptr && !m_suspended3d && !m_host.IsSoundDisabled();
}

uint32_t Audio::Play3D(InternedName name, int32_t loopCount, const AudioVector& position, float range,
                       float volume, int32_t priority)
{
    return Play3DWithVelocity(name, loopCount, position, AudioVector{}, range, volume, priority);
}

uint32_t Audio::Play3DWithVelocity(InternedName name, int32_t loopCount, const AudioVector& position,
                                   const AudioVector& velocity, float range, float volume, int32_t priority)
{
    // The near distance is a twentieth of the range but at least 1: a range of 100 gives 5, while
    // 20 and 10 both give 1.
    const float minimum = range >= 20.0f ? range * 0.05f : 1.0f;
    return Play3DSample(name, loopCount, position, velocity, minimum, range, volume, priority);
}

uint32_t Audio::Play3DSample(InternedName name, int32_t loopCount, const AudioVector& position,
                             const AudioVector& velocity, float minimumDistance, float maximumDistance,
                             float volume, int32_t priority)
{
    if (!Can3D())
        return 0;
    const AudioVector local = ToListenerFrame(position);
    // Tested before a voice is chosen, so a sound out of range does not claim one. A sound exactly
    // at the maximum distance still plays.
    if (Length(local) > maximumDistance)
        return 0;
    Sample3dVoice* voice = m_current->ChooseVoice(priority);
    if (voice == nullptr)
        return 0;
    // A name that is not in the track's index cannot be played; 0 is returned, as for the other
    // refusals.
    const TrackIndexEntry* entry = m_current->FindTrack(name);
    if (entry == nullptr)
        return 0;
    Sample3dStart start;
    start.name = name;
    start.entry = entry;
    start.loopCount = loopCount;
    start.position = local;
    start.velocity = velocity;
    start.minimumDistance = minimumDistance;
    start.maximumDistance = maximumDistance;
    start.volume = volume;
    start.priority = priority;
    const uint32_t playId = m_current->Start(*voice, start, m_host.GetEngineTime());
    // Needs the world position, not the local one, because ground codes are looked up in world
    // coordinates.
    ApplyOcclusion(*voice, position);
    return playId;
}

void Audio::ApplyOcclusion(Sample3dVoice& voice, const AudioVector& world)
{
    // A sound on the listener's own ground code is unmuffled; on any other it is half occluded.
    // The library is told only when the value changes, which matters because moving sounds come
    // through here on each update.
    const float occlusion = m_host.GetGroundCode(world) == m_listenerGroundCode ? 0.0f : 0.5f;
    if (voice.occlusion != occlusion) {
        voice.occlusion = occlusion;
        m_library.Set3DSampleOcclusion(voice.handle, occlusion);
    }
}

Sample3dVoice* Audio::FindVoice(uint32_t playId)
{
    // Null means either that no provider is open or that the provider does not know the id;
    // callers have to expect both.
    return m_current != nullptr ? m_current->FindVoice(playId) : nullptr;
}

void Audio::Move3D(uint32_t playId, const AudioVector& position, const AudioVector* velocity)
{
    if (!Can3D())
        return;
    Sample3dVoice* voice = FindVoice(playId);
    if (voice == nullptr)
        return;
    voice->position = ToListenerFrame(position);
    m_library.Set3DPosition(voice->handle, voice->position.x, voice->position.y, voice->position.z);
    // Without a velocity the voice keeps the one it has; Update3D relies on this to change the
    // position alone.
    if (velocity != nullptr) {
        m_current->ApplyVelocity(*voice, *velocity);
        voice->velocitySet = true;
    }
    // A move counts as a use of the track's file, so its idle time starts afresh.
    voice->trackFile->lastUse = m_host.GetEngineTime();
    ApplyOcclusion(*voice, position);
}

void Audio::Update3D(uint32_t playId, const AudioVector& position)
{
    Move3D(playId, position, nullptr);
}

void Audio::Update3DPosition(uint32_t playId, const AudioVector& position, const AudioVector& velocity)
{
    Move3D(playId, position, &velocity);
}

void Audio::Set3DVelocity(uint32_t playId, const AudioVector& velocity)
{
    Sample3dVoice* voice = FindVoice(playId);
    if (voice == nullptr)
        return;
    m_current->ApplyVelocity(*voice, velocity);
    voice->velocitySet = true;
}

void Audio::Stop3D(uint32_t playId)
{
    if (Sample3dVoice* voice = FindVoice(playId))
        m_library.End3DSample(voice->handle);
}

bool Audio::Is3DFinished(uint32_t playId)
{
    const Sample3dVoice* voice = FindVoice(playId);
    // An id that is no longer known counts as finished, so a caller waiting for the end does not
    // wait for good.
    return voice == nullptr || !m_current->IsPlaying(*voice);
}

void Audio::Set3DSoundVolume(uint32_t playId, float volume)
{
    Sample3dVoice* voice = FindVoice(playId);
    if (voice == nullptr)
        return;
    voice->volume = std::clamp(volume, 0.0f, 1.0f);
    // The voice keeps its own volume and the master is multiplied in only for the library: 0.5
    // under a master of 0.6 is sent as 0.3.
    m_library.Set3DSampleVolume(voice->handle, voice->volume * m_current->MasterVolume());
}

void Audio::Set3DSamplePlaybackRate(uint32_t playId, float factor)
{
    Sample3dVoice* voice = FindVoice(playId);
    if (voice == nullptr)
        return;
    // The rate is taken from the native rate, not the current one, so calls do not build on each
    // other. For a 22050 Hz sound, 1.5 gives 33075 and 10 is cut to 4, giving 88200.
    const float rate = std::clamp(factor, 0.25f, 4.0f) * static_cast<float>(voice->nativeRate);
    m_library.Set3DSamplePlaybackRate(voice->handle, static_cast<int32_t>(std::lround(rate)));
}

void Audio::Set3DVolume(float volume)
{
    m_volume3d = std::clamp(volume, 0.0f, 1.0f);
    // The wish is stored even with no provider open; an open one is told only when its master
    // volume differs.
    if (m_current != nullptr && m_current->MasterVolume() != m_volume3d)
        m_current->SetMasterVolume(m_volume3d);
}

void Audio::SetMax3DSamples(int32_t setting, int32_t voiceLimit)
{
    m_max3dSamples = setting;
    if (m_current != nullptr)
        m_current->voiceLimit = std::clamp(voiceLimit, 0, 16);
}

void Audio::Suspend3D(bool suspend)
{
    // The flag makes Can3D refuse new sounds and moves. Lifting it only allows new ones: the
    // voices ended here are not started again.
    m_suspended3d = suspend;
    if (suspend && m_current != nullptr)
        m_current->EndAll();
}

void Audio::Update(float elapsedSeconds)
{
    m_cleanupTimer += elapsedSeconds;
    // Sweeping by accumulated time keeps the walk over both caches out of most frames. The
    // library's own service below runs on every call, provider or not.
    if (m_cleanupTimer > kSweepSeconds) {
        m_cleanupTimer = 0.0f;
        Sweep();
    }
    if (m_current != nullptr)
        m_current->Update(elapsedSeconds);
    m_library.Service();
}

void Audio::Sweep()
{
    const double now = m_host.GetEngineTime();
    for (auto it = m_samples.begin(); it != m_samples.end();) {
        QuickSample& sample = *it->second;
        if (sample.handle != 0) {
            if (m_library.QuickStatus(sample.handle) == platform::kQuickPlaying) {
                // Renewing the stamp of a playing sample means a long sound is not unloaded soon
                // after it ends; its idle time counts from the last sweep that saw it playing.
                sample.lastUse = now;
            } else if (now - sample.lastUse >= kSweepSeconds) {
                m_library.QuickUnload(sample.handle);
                // The count has to drop before the erase, which destroys the sample. Since files
                // are checked after samples, a file whose last sample goes here can lose its data
                // in the same sweep.
                --sample.file->referenceCount;
                // Erasing returns the next element, so the increment at the loop's end has to be
                // skipped.
                it = m_samples.erase(it);
                continue;
            }
        }
        ++it;
    }
    // Only the data is freed and the entry stays, so pointers to the file remain valid and
    // GetAudioFile can load it again.
    for (auto& [name, file] : m_files)
        if (file->referenceCount == 0 && file->HasData() && !file->IsMapped() &&
            now - file->lastUse >= kSweepSeconds)
            file->FreeData();
}
