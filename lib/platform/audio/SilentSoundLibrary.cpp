// The silent sound library: each sound's frames counted off on a clock, nothing mixed or output.
#include "platform/audio/SilentSoundLibrary.h"

#include "platform/audio/SoundDecoder.h"
#include "platform/audio/SoundStream.h"
#include "platform/sys/Clock.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

// Frames a file image holds: the count its header claims, else counted by decoding; 0 when it can't be
// decoded from its start, holds nothing, or runs over the longest sound decoded.
uint64_t CountFrames(const void* image, std::size_t size, int32_t& rate)
{
    SoundStream stream;
    // The stream reads the caller's bytes in place, since copy is false below; that is enough
    // because it is destroyed before this function returns.
    std::string error;
    if (!stream.Open(image, size, false, error))
        return 0;
    constexpr std::size_t kBlockFrames = 4096;
    std::vector<int16_t> block(kBlockFrames * static_cast<std::size_t>(stream.Channels()));
    // One block is decoded even when the header gives a count, so that a good header with no
    // decodable sound behind it still ends in 0. The rate is written only after this check.
    std::size_t frames = stream.Read(block.data(), kBlockFrames);
    if (frames == 0)
        return 0;
    rate = stream.Rate();
    if (stream.ClaimedFrames() > 0)
        return std::min(stream.ClaimedFrames(), kMaxDecodedFrames);
    // Each pass adds the block just read: 10,000 frames arrive as 4096 before the loop, then 4096,
    // 1808 and a 0 that ends it. Passing the limit ends it too, so decoding does not run on
    // without bound.
    for (std::size_t got = frames; got > 0 && frames <= kMaxDecodedFrames; frames += got)
        got = stream.Read(block.data(), kBlockFrames);
    return frames <= kMaxDecodedFrames ? frames : 0;
}

} // namespace

void SilentSoundLibrary::Voice::Start(int32_t loopCount, uint64_t now)
{
    // Loops of 0 mean without end, and a negative count is taken the same way.
    loops = std::max(loopCount, 0);
    played = 0.0;
    sinceNs = now;
    // A voice with no frames or no rate stays done. With a rate of 0 the count in Advance would
    // never grow, and whoever waits for the end would wait forever.
    playing = frames > 0 && rate > 0;
}

// No thread or timer ends a sound: its end is noticed here, when a status is asked for or the rate
// changes.
bool SilentSoundLibrary::Voice::Advance(uint64_t now)
{
    if (!playing)
        return false;
    // Half a second at 22,050 adds 5e8 * 1e-9 * 22,050 = 11,025 frames. The sum is a double so
    // that frequent calls don't lose parts of a frame. The clock must not run backwards, because
    // the unsigned difference would wrap to a huge time.
    played += static_cast<double>(now - sinceNs) * 1e-9 * rate;
    sinceNs = now;
    // A sound of 1,000 frames played 3 times ends at 3,000; with loops at 0 only a halt or a new
    // start changes its state.
    if (loops > 0 && played >= static_cast<double>(frames) * loops)
        playing = false;
    return playing;
}

SilentSoundLibrary::SilentSoundLibrary() : SilentSoundLibrary(MonotonicNs)
{
}

SilentSoundLibrary::SilentSoundLibrary(Clock clock) : m_clock(std::move(clock))
{
}

bool SilentSoundLibrary::QuickStartup(int32_t, int32_t, int32_t)
{
    // The requested format plays no part. This flag is what lets quick samples play and the
    // provider open.
    m_started = true;
    return true;
}

void SilentSoundLibrary::QuickShutdown()
{
    // Closing the provider drops the 3D samples and the listener as well. m_nextHandle is not
    // reset, so handles from before the shutdown don't come to name new sounds.
    Close3DProvider(kProvider);
    m_quick.clear();
    m_started = false;
}

SilentSoundLibrary::Voice* SilentSoundLibrary::FindQuick(QuickHandle handle)
{
    // The pointer leads into the map: it stays good while other samples are added, but not once
    // this one is erased.
    const auto found = m_quick.find(handle);
    return found != m_quick.end() ? &found->second : nullptr;
}

SilentSoundLibrary::Sample* SilentSoundLibrary::FindSample(Sample3dHandle handle)
{
    const auto found = m_samples.find(handle);
    return found != m_samples.end() ? &found->second : nullptr;
}

QuickHandle SilentSoundLibrary::QuickLoadMem(const void* image, std::size_t size)
{
    Voice quick;
    // Only the frame count and the rate are kept, so the image may be freed after the call.
    quick.frames = CountFrames(image, size, quick.rate);
    if (quick.frames == 0)
        return 0;
    // Quick samples, 3D samples and listeners draw on one counter, which starts at 1 because 0
    // reports failure.
    const QuickHandle handle = m_nextHandle++;
    m_quick.emplace(handle, quick);
    return handle;
}

void SilentSoundLibrary::QuickUnload(QuickHandle handle)
{
    m_quick.erase(handle);
}

bool SilentSoundLibrary::QuickPlay(QuickHandle handle, int32_t loopCount)
{
    Voice* quick = FindQuick(handle);
    if (quick == nullptr)
        return false;
    // Without a started output a play ends at once, as a sound output's does.
    if (m_started)
        quick->Start(loopCount, m_clock());
    return true;
}

void SilentSoundLibrary::QuickHalt(QuickHandle handle)
{
    if (Voice* quick = FindQuick(handle))
        quick->playing = false;
}

int32_t SilentSoundLibrary::QuickStatus(QuickHandle handle)
{
    Voice* quick = FindQuick(handle);
    return quick != nullptr && quick->Advance(m_clock()) ? kQuickPlaying : kQuickDone;
}

void SilentSoundLibrary::QuickSetVolume(QuickHandle, float, float)
{
}

int32_t SilentSoundLibrary::QuickMsLength(QuickHandle handle)
{
    const Voice* quick = FindQuick(handle);
    if (quick == nullptr || quick->rate <= 0)
        return 0;
    // The product is taken in 64 bits and before the division: 33,075 frames at 22,050 give 1,500
    // ms, and the longest sound's 28,800,000 * 1000 would not fit 32 bits.
    return static_cast<int32_t>(quick->frames * 1000u / static_cast<uint64_t>(quick->rate));
}

std::vector<ProviderInfo> SilentSoundLibrary::Enumerate3DProviders()
{
    return {ProviderInfo{kProvider, kProviderName}};
}

int32_t SilentSoundLibrary::Open3DProvider(ProviderHandle provider)
{
    // An unknown provider is reported as such even before startup; the missing output is looked at
    // second.
    if (provider != kProvider)
        return kProviderUnknown;
    if (!m_started)
        return kProviderNoOutput;
    m_providerOpen = true;
    return kProviderOpened;
}

void SilentSoundLibrary::Close3DProvider(ProviderHandle provider)
{
    // Closing twice, or without having opened, does nothing; QuickShutdown relies on this.
    if (provider != kProvider || !m_providerOpen)
        return;
    m_samples.clear();
    m_listener = 0;
    m_providerOpen = false;
}

int32_t SilentSoundLibrary::MaxSupportedSamples(ProviderHandle provider)
{
    return provider == kProvider && m_started ? kMaxSamples : 0;
}

int32_t SilentSoundLibrary::RoomType(ProviderHandle)
{
    return kRoomTypeUnsupported;
}

ListenerHandle SilentSoundLibrary::Open3DListener(ProviderHandle provider)
{
    if (provider != kProvider || !m_providerOpen)
        return 0;
    // A second open replaces the listener, and the earlier handle then no longer matches in
    // Close3DListener.
    m_listener = m_nextHandle++;
    return m_listener;
}

void SilentSoundLibrary::Close3DListener(ListenerHandle listener)
{
    if (listener != 0 && listener == m_listener)
        m_listener = 0;
}

void SilentSoundLibrary::Set3DOrientation(ListenerHandle, float, float, float, float, float, float)
{
}

Sample3dHandle SilentSoundLibrary::Allocate3DSample(ProviderHandle provider)
{
    if (provider != kProvider || !m_providerOpen)
        return 0;
    const Sample3dHandle handle = m_nextHandle++;
    // The new sample has no frames and no rate, so starting it before Set3DSampleInfo has
    // succeeded leaves it done.
    m_samples.emplace(handle, Sample{});
    return handle;
}

void SilentSoundLibrary::Release3DSample(Sample3dHandle handle)
{
    m_samples.erase(handle);
}

bool SilentSoundLibrary::Set3DSampleFile(Sample3dHandle handle, const void* image, std::size_t size)
{
    Sample* sample = FindSample(handle);
    if (sample == nullptr || image == nullptr || size == 0)
        return false;
    // Only the address and size are kept, as the bounds for Set3DSampleInfo, which must therefore
    // come after this call.
    sample->image = static_cast<const uint8_t*>(image);
    sample->imageSize = size;
    return true;
}

// The PCM is taken on the terms a sound output takes it: inside the file image, 8 or 16 bits of one or two
// channels, whole frames, a rate up to 192,000.
bool SilentSoundLibrary::Set3DSampleInfo(Sample3dHandle handle, const PcmInfo& info)
{
    Sample* sample = FindSample(handle);
    if (sample == nullptr)
        return false;
    // Cleared before the checks, so that refused PCM leaves nothing to play; a sound still playing
    // on this sample ends here as well.
    sample->voice = Voice{};
    sample->nativeRate = 0;
    const auto* data = static_cast<const uint8_t*>(info.data);
    // The order matters: data must not lie before the image, and its offset must not pass the
    // size, before the subtraction can be relied on not to wrap. In an image of 1,000 bytes, PCM
    // at offset 44 may be 956 bytes long but not 957.
    const bool inside = sample->image != nullptr && data >= sample->image &&
                        static_cast<std::size_t>(data - sample->image) <= sample->imageSize &&
                        info.length <= sample->imageSize - static_cast<std::size_t>(data - sample->image);
    const bool format = (info.bits == 8 || info.bits == 16) && (info.channels == 1 || info.channels == 2);
    const uint32_t frameBytes = format ? static_cast<uint32_t>(info.bits / 8 * info.channels) : 1;
    if (!inside || !format || info.length < frameBytes || info.rate == 0 || info.rate > 192000)
        return false;
    // Bytes left over after the last whole frame are dropped: 1,003 bytes of 16-bit stereo, 4
    // bytes a frame, give 250 frames.
    sample->voice.frames = info.length / frameBytes;
    sample->nativeRate = static_cast<int32_t>(info.rate);
    sample->voice.rate = sample->nativeRate;
    return true;
}

void SilentSoundLibrary::Set3DSampleDistances(Sample3dHandle, float, float)
{
}

void SilentSoundLibrary::Set3DPosition(Sample3dHandle, float, float, float)
{
}

void SilentSoundLibrary::Set3DVelocity(Sample3dHandle, float, float, float, float)
{
}

void SilentSoundLibrary::Set3DSampleLoopCount(Sample3dHandle handle, int32_t loopCount)
{
    // Kept beside the voice, which copies it at the next start; a sound already playing keeps its
    // own count, and new PCM doesn't reset it.
    if (Sample* sample = FindSample(handle))
        sample->loopCount = std::max(loopCount, 0);
}

void SilentSoundLibrary::Set3DSampleVolume(Sample3dHandle, float)
{
}

void SilentSoundLibrary::Set3DSampleOcclusion(Sample3dHandle, float)
{
}

// The frames played so far are counted at the old rate, the rest at the new one.
void SilentSoundLibrary::Set3DSamplePlaybackRate(Sample3dHandle handle, int32_t rate)
{
    Sample* sample = FindSample(handle);
    // A nativeRate of 0 marks a sample without accepted PCM. A rate of 0 or less is ignored, as it
    // would stop the count.
    if (sample == nullptr || sample->nativeRate <= 0 || rate <= 0)
        return;
    // With 44,100 frames at 22,050, a second counts half of them; at 44,100 the other half then
    // takes half a second.
    sample->voice.Advance(m_clock());
    sample->voice.rate = rate;
}

int32_t SilentSoundLibrary::Get3DSamplePlaybackRate(Sample3dHandle handle)
{
    const Sample* sample = FindSample(handle);
    return sample != nullptr ? sample->voice.rate : 0;
}

void SilentSoundLibrary::Start3DSample(Sample3dHandle handle)
{
    // m_started needs no check here, since samples exist only while the provider is open, and that
    // needs a startup.
    if (Sample* sample = FindSample(handle))
        sample->voice.Start(sample->loopCount, m_clock());
}

void SilentSoundLibrary::End3DSample(Sample3dHandle handle)
{
    // The sample keeps its PCM and rate and can be started again, from the beginning.
    if (Sample* sample = FindSample(handle))
        sample->voice.playing = false;
}

int32_t SilentSoundLibrary::Get3DSampleStatus(Sample3dHandle handle)
{
    Sample* sample = FindSample(handle);
    return sample != nullptr && sample->voice.Advance(m_clock()) ? kSample3dPlaying : kSample3dDone;
}

void SilentSoundLibrary::Service()
{
}

} // namespace platform
