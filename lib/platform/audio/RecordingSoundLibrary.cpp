// The recording sound library: a call log and per-handle state, with no sound output.
#include "platform/audio/RecordingSoundLibrary.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace platform {

// Formats one entry and appends it to m_calls, so the log keeps the order of the calls. Text past
// 511 characters is cut off rather than overrunning the buffer. Status, length, rate and provider
// queries make no entry, nor does Service, so polling never shifts the entries a caller looks for.
void RecordingSoundLibrary::Log(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_calls.emplace_back(text);
}

// Finds entries in call order. Giving rfind the start position 0 makes it test only the beginning
// of each entry. The prefix is plain text: "QuickPlay(1" also matches handle 10, while
// "QuickPlay(1," matches handle 1 alone. An empty prefix returns the whole log.
std::vector<std::string> RecordingSoundLibrary::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : m_calls)
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

// The result points into m_quick, so it must not be used after QuickUnload of that handle or after
// QuickShutdown. Null means the handle is not loaded; the calls below still log such a handle but
// change no state.
RecordingSoundLibrary::QuickRecord* RecordingSoundLibrary::Quick(QuickHandle handle)
{
    const auto found = m_quick.find(handle);
    return found != m_quick.end() ? &found->second : nullptr;
}

RecordingSoundLibrary::SampleRecord* RecordingSoundLibrary::Sample(Sample3dHandle handle)
{
    const auto found = m_samples.find(handle);
    return found != m_samples.end() ? &found->second : nullptr;
}

// Returns a copy of the handles, so the caller may release samples while walking the list.
std::vector<Sample3dHandle> RecordingSoundLibrary::Samples() const
{
    std::vector<Sample3dHandle> handles;
    for (const auto& [handle, record] : m_samples)
        handles.push_back(handle);
    return handles;
}

// Counts samples started and not yet ended. No sample ends by itself: the count falls through
// End3DSample, Finish3D, a new slice from Set3DSampleInfo, or release.
int RecordingSoundLibrary::PlayingSampleCount() const
{
    int playing = 0;
    for (const auto& [handle, record] : m_samples)
        playing += record.playing ? 1 : 0;
    return playing;
}

bool RecordingSoundLibrary::IsProviderOpen(ProviderHandle provider) const
{
    return std::find(m_open.begin(), m_open.end(), provider) != m_open.end();
}

// Plays the part of a sound reaching its end. No time passes in this library, so even a single
// play reports kQuickPlaying until this or QuickHalt is called. It adds no log entry, which keeps
// a natural end distinct from a halt.
void RecordingSoundLibrary::FinishQuick(QuickHandle handle)
{
    if (QuickRecord* quick = Quick(handle))
        quick->playing = false;
}

void RecordingSoundLibrary::Finish3D(Sample3dHandle handle)
{
    if (SampleRecord* sample = Sample(handle))
        sample->playing = false;
}

// The result is only reported back; the other calls do not depend on it.
bool RecordingSoundLibrary::QuickStartup(int32_t rate, int32_t bits, int32_t channels)
{
    Log("QuickStartup(%d, %d, %d)", rate, bits, channels);
    return startupSucceeds;
}

void RecordingSoundLibrary::QuickShutdown()
{
    Log("QuickShutdown()");
    // Only the quick samples go. 3D samples and open providers stay, and m_nextHandle runs on, so
    // an old quick handle is simply unknown afterwards and reports kQuickDone.
    m_quick.clear();
}

QuickHandle RecordingSoundLibrary::QuickLoadMem(const void* image, std::size_t size)
{
    // A refused load is logged with the result 0 and uses up no handle.
    if (image == nullptr || size == 0 || !imagesDecode) {
        Log("QuickLoadMem(%zu) -> 0", size);
        return 0;
    }
    // Quick samples, listeners and 3D samples draw from one counter: if this load gets 5, a
    // listener opened next gets 6. A handle passed to the wrong kind of call therefore finds no
    // record.
    const QuickHandle handle = m_nextHandle++;
    QuickRecord record;
    // Copies the bytes, so the caller may free its image after loading. Set3DSampleFile keeps only
    // the address.
    record.image.assign(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + size);
    m_quick.emplace(handle, std::move(record));
    Log("QuickLoadMem(%zu) -> %u", size, handle);
    return handle;
}

void RecordingSoundLibrary::QuickUnload(QuickHandle handle)
{
    Log("QuickUnload(%u)", handle);
    m_quick.erase(handle);
}

bool RecordingSoundLibrary::QuickPlay(QuickHandle handle, int32_t loopCount)
{
    Log("QuickPlay(%u, %d)", handle, loopCount);
    QuickRecord* quick = Quick(handle);
    if (quick == nullptr)
        return false;
    quick->playing = true;
    quick->loopCount = loopCount;
    // Counts every successful play, including one made while the sample is already playing, which
    // the playing flag alone would not show.
    ++quick->plays;
    return true;
}

void RecordingSoundLibrary::QuickHalt(QuickHandle handle)
{
    Log("QuickHalt(%u)", handle);
    FinishQuick(handle);
}

int32_t RecordingSoundLibrary::QuickStatus(QuickHandle handle)
{
    const QuickRecord* quick = Quick(handle);
    return quick != nullptr && quick->playing ? kQuickPlaying : kQuickDone;
}

void RecordingSoundLibrary::QuickSetVolume(QuickHandle handle, float volume, float pan)
{
    Log("QuickSetVolume(%u, %g, %g)", handle, volume, pan);
    if (QuickRecord* quick = Quick(handle)) {
        quick->volume = volume;
        quick->pan = pan;
    }
}

int32_t RecordingSoundLibrary::QuickMsLength(QuickHandle handle)
{
    // Every loaded sample reports the same configured length; the image is not decoded.
    return Quick(handle) != nullptr ? quickMsLength : 0;
}

std::vector<ProviderInfo> RecordingSoundLibrary::Enumerate3DProviders()
{
    return providers;
}

int32_t RecordingSoundLibrary::Open3DProvider(ProviderHandle provider)
{
    Log("Open3DProvider(%u) -> %d", provider, openResult);
    // Any other result is returned without marking the provider open, so Allocate3DSample goes on
    // refusing it.
    if (openResult == kProviderOpened)
        m_open.push_back(provider);
    return openResult;
}

void RecordingSoundLibrary::Close3DProvider(ProviderHandle provider)
{
    Log("Close3DProvider(%u)", provider);
    // Removes every entry of the provider, so one close is enough even after it was opened twice.
    // Its samples keep their records until released.
    m_open.erase(std::remove(m_open.begin(), m_open.end(), provider), m_open.end());
}

int32_t RecordingSoundLibrary::MaxSupportedSamples(ProviderHandle)
{
    return maxSupportedSamples;
}

int32_t RecordingSoundLibrary::RoomType(ProviderHandle)
{
    return roomType;
}

ListenerHandle RecordingSoundLibrary::Open3DListener(ProviderHandle provider)
{
    m_listener = m_nextHandle++;
    Log("Open3DListener(%u) -> %u", provider, m_listener);
    return m_listener;
}

void RecordingSoundLibrary::Close3DListener(ListenerHandle listener)
{
    Log("Close3DListener(%u)", listener);
    // Closing an earlier listener after a newer one was opened leaves the newer one current.
    if (listener == m_listener)
        m_listener = 0;
}

void RecordingSoundLibrary::Set3DOrientation(ListenerHandle listener, float faceX, float faceY, float faceZ,
                                             float upX, float upY, float upZ)
{
    Log("Set3DOrientation(%u, %g, %g, %g, %g, %g, %g)", listener, faceX, faceY, faceZ, upX, upY, upZ);
    const float values[] = {faceX, faceY, faceZ, upX, upY, upZ};
    std::copy(values, values + 6, m_orientation);
}

Sample3dHandle RecordingSoundLibrary::Allocate3DSample(ProviderHandle provider)
{
    // allocationsLeft is a budget: 2 lets two allocations through and refuses the third, and a
    // negative value sets no limit. A refusal because the provider is closed does not spend any of
    // it.
    if (allocationsLeft == 0 || !IsProviderOpen(provider)) {
        Log("Allocate3DSample(%u) -> 0", provider);
        return 0;
    }
    if (allocationsLeft > 0)
        --allocationsLeft;
    const Sample3dHandle handle = m_nextHandle++;
    m_samples[handle].provider = provider;
    Log("Allocate3DSample(%u) -> %u", provider, handle);
    return handle;
}

void RecordingSoundLibrary::Release3DSample(Sample3dHandle handle)
{
    Log("Release3DSample(%u)", handle);
    m_samples.erase(handle);
}

bool RecordingSoundLibrary::Set3DSampleFile(Sample3dHandle handle, const void* image, std::size_t size)
{
    Log("Set3DSampleFile(%u, %zu)", handle, size);
    SampleRecord* sample = Sample(handle);
    if (sample == nullptr || image == nullptr || size == 0)
        return false;
    // Only the address and size are kept, so the image stays the caller's to keep alive.
    sample->image = image;
    sample->imageSize = size;
    return true;
}

bool RecordingSoundLibrary::Set3DSampleInfo(Sample3dHandle handle, const PcmInfo& info)
{
    SampleRecord* sample = Sample(handle);
    // With an image set, this is the slice's distance from its start. Logging it instead of the
    // address keeps entries the same from run to run.
    const auto offset = sample != nullptr ? static_cast<const uint8_t*>(info.data) -
                                                static_cast<const uint8_t*>(sample->image)
                                          : 0;
    Log("Set3DSampleInfo(%u, +%td, %u, %u, %d, %d)", handle, offset, info.length, info.rate, info.bits,
        info.channels);
    // The slice must lie wholly inside the image: with 1000 bytes, offset 44 and length 956
    // passes, but length 957 fails. A refusal leaves the sample's earlier slice, rate and playing
    // state untouched.
    if (sample == nullptr || sample->image == nullptr || offset < 0 ||
        static_cast<std::size_t>(offset) + info.length > sample->imageSize)
        return false;
    sample->info = info;
    // A new slice replaces any rate set by Set3DSamplePlaybackRate and stops the sample, which
    // then needs another Start3DSample. Volume, loop count, distances and position carry over.
    sample->rate = static_cast<int32_t>(info.rate);
    sample->playing = false;
    return true;
}

void RecordingSoundLibrary::Set3DSampleDistances(Sample3dHandle handle, float maximum, float minimum)
{
    Log("Set3DSampleDistances(%u, %g, %g)", handle, maximum, minimum);
    if (SampleRecord* sample = Sample(handle)) {
        sample->maximumDistance = maximum;
        sample->minimumDistance = minimum;
    }
}

void RecordingSoundLibrary::Set3DPosition(Sample3dHandle handle, float x, float y, float z)
{
    Log("Set3DPosition(%u, %g, %g, %g)", handle, x, y, z);
    if (SampleRecord* sample = Sample(handle)) {
        sample->position[0] = x;
        sample->position[1] = y;
        sample->position[2] = z;
    }
}

void RecordingSoundLibrary::Set3DVelocity(Sample3dHandle handle, float dxPerMs, float dyPerMs, float dzPerMs,
                                          float magnitude)
{
    Log("Set3DVelocity(%u, %g, %g, %g, %g)", handle, dxPerMs, dyPerMs, dzPerMs, magnitude);
    if (SampleRecord* sample = Sample(handle)) {
        sample->velocity[0] = dxPerMs;
        sample->velocity[1] = dyPerMs;
        sample->velocity[2] = dzPerMs;
        // The magnitude is stored as passed, not worked out from the three components, so a
        // mismatch between them stays visible.
        sample->speed = magnitude;
    }
}

void RecordingSoundLibrary::Set3DSampleLoopCount(Sample3dHandle handle, int32_t loopCount)
{
    Log("Set3DSampleLoopCount(%u, %d)", handle, loopCount);
    if (SampleRecord* sample = Sample(handle))
        sample->loopCount = loopCount;
}

void RecordingSoundLibrary::Set3DSampleVolume(Sample3dHandle handle, float volume)
{
    Log("Set3DSampleVolume(%u, %g)", handle, volume);
    if (SampleRecord* sample = Sample(handle))
        sample->volume = volume;
}

void RecordingSoundLibrary::Set3DSampleOcclusion(Sample3dHandle handle, float occlusion)
{
    Log("Set3DSampleOcclusion(%u, %g)", handle, occlusion);
    // Kept apart from the volume, so each can be read back exactly as it was set.
    if (SampleRecord* sample = Sample(handle))
        sample->occlusion = occlusion;
}

void RecordingSoundLibrary::Set3DSamplePlaybackRate(Sample3dHandle handle, int32_t rate)
{
    Log("Set3DSamplePlaybackRate(%u, %d)", handle, rate);
    if (SampleRecord* sample = Sample(handle))
        sample->rate = rate;
}

int32_t RecordingSoundLibrary::Get3DSamplePlaybackRate(Sample3dHandle handle)
{
    const SampleRecord* sample = Sample(handle);
    return sample != nullptr ? sample->rate : 0;
}

void RecordingSoundLibrary::Start3DSample(Sample3dHandle handle)
{
    Log("Start3DSample(%u)", handle);
    if (SampleRecord* sample = Sample(handle)) {
        sample->playing = true;
        // Counts restarts too, so starting a playing sample twice shows as two starts.
        ++sample->starts;
    }
}

void RecordingSoundLibrary::End3DSample(Sample3dHandle handle)
{
    Log("End3DSample(%u)", handle);
    Finish3D(handle);
}

int32_t RecordingSoundLibrary::Get3DSampleStatus(Sample3dHandle handle)
{
    const SampleRecord* sample = Sample(handle);
    // An unknown or released handle reads as done, so a caller waiting for the end does not wait
    // forever.
    return sample != nullptr && sample->playing ? kSample3dPlaying : kSample3dDone;
}

// Nothing needs refilling, as state changes only through the other calls.
void RecordingSoundLibrary::Service()
{
}

} // namespace platform
