// OpenAL Soft sources and buffers behind the sound library's quick and 3D calls.
#include "platform/audio/OpenAlSoundLibrary.h"

#include "platform/audio/OpenAlLibrary.h"
#include "platform/audio/SoundDecoder.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

namespace {

// Plays sounds through OpenAL sources in two families: quick sounds, heard beside the listener,
// and 3D samples placed in the world. QuickStartup opens the device and context that both need,
// and 3D calls also need the provider opened. Short quick sounds sit whole in one buffer, while
// long ones are decoded block by block into a small ring of buffers. Finite loops and streams are
// fed by refills, which come from Service, from status queries and, for streams on a real device,
// from a thread. m_quickMutex guards the quick sounds against that thread; the 3D samples are
// outside its reach and take no lock.
ALenum BufferFormat(int32_t bits, int32_t channels)
{
    if (channels == 1)
        return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// How often the streaming thread looks at the streams.
constexpr std::chrono::milliseconds kStreamPeriod{20};

// Null when the loopback extension or its entry point is missing; QuickStartup then ends up
// without a device and fails.
LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen(const OpenAlCalls& al)
{
    if (al.alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE)
        return nullptr;
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        al.alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

} // namespace

OpenAlSoundLibrary::OpenAlSoundLibrary() : OpenAlSoundLibrary(Settings{}) {}

// Keeps the stream ring workable: a block holds at least 256 frames, since an empty block could
// never be filled, and with two buffers or more one can be refilled while another plays.
OpenAlSoundLibrary::OpenAlSoundLibrary(const Settings& settings) : m_settings(settings)
{
    m_settings.streamBlockFrames = std::max<std::size_t>(m_settings.streamBlockFrames, 256);
    m_settings.streamBuffers = std::clamp(m_settings.streamBuffers, 2, 64);
}

OpenAlSoundLibrary::~OpenAlSoundLibrary()
{
    QuickShutdown();
}

// A second call while the output is open succeeds at once and ignores the new rate. After a
// failure m_context is null again, so a later call starts afresh.
bool OpenAlSoundLibrary::QuickStartup(int32_t rate, int32_t, int32_t)
{
    if (m_context != nullptr)
        return true;
    std::string why;
    m_al = OpenOpenAl(why);
    if (m_al == nullptr)
        return false;
    std::vector<ALCint> attributes{ALC_FREQUENCY, rate};
    if (m_settings.loopback) {
        const LPALCLOOPBACKOPENDEVICESOFT open = LoopbackOpen(*m_al);
        m_device = open != nullptr ? open(nullptr) : nullptr;
        // Fixes the rendered format to 16-bit stereo, which is the layout RenderLoopback writes
        // into its int16_t frames.
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
    } else {
        m_device = m_al->alcOpenDevice(nullptr);
    }
    if (m_device == nullptr)
        return false;
    // A device's sample size and channel layout are OpenAL Soft's to choose; the rate is asked for.
    attributes.push_back(0);
    m_context = m_al->alcCreateContext(m_device, attributes.data());
    if (m_context == nullptr || m_al->alcMakeContextCurrent(m_context) == ALC_FALSE) {
        // The context goes before the device, because OpenAL will not close a device that still
        // has a context.
        if (m_context != nullptr)
            m_al->alcDestroyContext(m_context);
        m_al->alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
        return false;
    }
    // Gain falls as reference / distance at the default rolloff, with the distance held between
    // the reference and the maximum: with a reference of 10, a sample at 20 is heard at half gain.
    m_al->alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (!m_settings.loopback) {
        // Reset before the thread starts; left true from an earlier shutdown, it would end
        // StreamLoop at once. A loopback output has no thread, so its streams are fed by Service
        // and QuickStatus.
        m_stopStreamer = false;
        m_streamer = std::thread([this] { StreamLoop(); });
    }
    return true;
}

// Does nothing when no thread runs, so it can be called repeatedly. The caller must not hold
// m_quickMutex, or the join would wait for ever on a thread that needs it.
void OpenAlSoundLibrary::StopStreaming()
{
    if (!m_streamer.joinable())
        return;
    {
        // The flag changes under the mutex so that the thread cannot test it, miss the change and
        // then go to sleep. The lock is dropped before the join, because the thread must take it
        // again to leave its wait.
        const std::lock_guard lock(m_quickMutex);
        m_stopStreamer = true;
    }
    m_wake.notify_all();
    m_streamer.join();
}

// Holds the mutex while it walks the map and gives it up during the wait, which is when the quick
// calls get in. Sounds in a single buffer are passed over here; their remaining loops are queued
// by Service or QuickStatus.
void OpenAlSoundLibrary::StreamLoop()
{
    std::unique_lock lock(m_quickMutex);
    while (!m_stopStreamer) {
        for (auto& [handle, quick] : m_quick)
            if (quick.stream != nullptr)
                RefillStream(quick);
        m_wake.wait_for(lock, kStreamPeriod, [this] { return m_stopStreamer; });
    }
}

// count is in stereo frames, so frames must have room for 2 * count values: 480 frames need 960.
// Rendering is also what moves playback forward on a loopback device.
bool OpenAlSoundLibrary::RenderLoopback(int16_t* frames, int32_t count)
{
    if (!m_settings.loopback || m_device == nullptr || count <= 0)
        return false;
    // Looked up on the first call that gets this far and kept for the process, a null result
    // included.
    static const auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_al->alcGetProcAddress(m_device, "alcRenderSamplesSOFT"));
    if (render == nullptr)
        return false;
    render(m_device, frames, count);
    return true;
}

// Stopping the voice also detaches its buffers, which OpenAL requires before they can be deleted.
// It is used for a half-made sound as well, so a buffer that was never generated is skipped. The
// map entry is left to the caller.
void OpenAlSoundLibrary::DeleteQuick(Quick& quick)
{
    if (m_context == nullptr)
        return;
    StopVoice(quick.voice);
    m_al->alDeleteSources(1, &quick.voice.source);
    if (quick.voice.buffer != 0)
        m_al->alDeleteBuffers(1, &quick.voice.buffer);
    if (quick.stream != nullptr && !quick.stream->buffers.empty())
        m_al->alDeleteBuffers(static_cast<ALsizei>(quick.stream->buffers.size()),
                              quick.stream->buffers.data());
}

// The thread is stopped first, which is why the map can then be emptied without the lock. Sources
// and buffers go while the context is still current, then the context, then the device. A repeated
// call finds nothing left to do, and QuickStartup may open the output again.
void OpenAlSoundLibrary::QuickShutdown()
{
    StopStreaming();
    Close3DProvider(kProvider);
    for (auto& [handle, quick] : m_quick)
        DeleteQuick(quick);
    m_quick.clear();
    if (m_context != nullptr) {
        m_al->alcMakeContextCurrent(nullptr);
        m_al->alcDestroyContext(m_context);
        m_al->alcCloseDevice(m_device);
    }
    m_context = nullptr;
    m_device = nullptr;
}

// Callers hold m_quickMutex for as long as they use the pointer, since QuickUnload may erase the
// entry once it is released.
OpenAlSoundLibrary::Quick* OpenAlSoundLibrary::FindQuick(QuickHandle handle)
{
    const auto found = m_quick.find(handle);
    return found != m_quick.end() ? &found->second : nullptr;
}

OpenAlSoundLibrary::Sample* OpenAlSoundLibrary::FindSample(Sample3dHandle handle)
{
    const auto found = m_samples.find(handle);
    return found != m_samples.end() ? &found->second : nullptr;
}

// Plays from the start, for ever when loopCount is 0 or less. A finite count is played by queuing
// the same buffer repeatedly, up to kQueuedLoops times; the rest waits in loopsToQueue for
// RefillVoice. With kQueuedLoops + 3 loops asked for, 3 are left waiting.
void OpenAlSoundLibrary::StartVoice(Voice& voice, int32_t loopCount)
{
    // Empties the old queue first; otherwise the new loops would be added behind what is still
    // queued there.
    StopVoice(voice);
    if (voice.buffer == 0)
        return;
    if (loopCount <= 0) {
        m_al->alSourcei(voice.source, AL_LOOPING, AL_TRUE);
        m_al->alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(voice.buffer));
    } else {
        // A looping source would repeat its whole queue and never report a buffer as processed, so
        // the count would never run down.
        m_al->alSourcei(voice.source, AL_LOOPING, AL_FALSE);
        const int32_t now = std::min(loopCount, kQueuedLoops);
        const std::vector<ALuint> queue(static_cast<std::size_t>(now), voice.buffer);
        m_al->alSourceQueueBuffers(voice.source, now, queue.data());
        voice.loopsToQueue = loopCount - now;
    }
    m_al->alSourcePlay(voice.source);
}

void OpenAlSoundLibrary::StopVoice(Voice& voice)
{
    // Cleared before anything else, so that a later RefillVoice does not queue the remaining loops
    // and set the sound going again.
    voice.loopsToQueue = 0;
    if (voice.source == 0)
        return;
    m_al->alSourceStop(voice.source);
    // Setting buffer 0 releases the whole queue at once. OpenAL accepts this on a stopped source,
    // hence the stop before it.
    m_al->alSourcei(voice.source, AL_BUFFER, 0);
}

// Tops up a finite loop and tells whether the source is still playing or paused. Played buffers
// are taken off while loops remain to be queued; after that the queue simply runs out.
bool OpenAlSoundLibrary::RefillVoice(Voice& voice)
{
    if (voice.source == 0)
        return false;
    if (voice.loopsToQueue > 0) {
        ALint processed = 0;
        m_al->alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
        std::vector<ALuint> done(static_cast<std::size_t>(std::max(processed, 0)));
        if (!done.empty())
            m_al->alSourceUnqueueBuffers(voice.source, processed, done.data());
        ALint queued = 0;
        m_al->alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
        // Fills the free places and no more: with 5 loops left and 2 places free, 2 are queued now
        // and 3 stay for later calls.
        const int32_t more = std::min(voice.loopsToQueue, kQueuedLoops - queued);
        if (more > 0) {
            const std::vector<ALuint> queue(static_cast<std::size_t>(more), voice.buffer);
            m_al->alSourceQueueBuffers(voice.source, more, queue.data());
            voice.loopsToQueue -= more;
            ALint state = AL_STOPPED;
            m_al->alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
            // The queue ran dry between two services: carry on with the loops left.
            if (state == AL_STOPPED)
                m_al->alSourcePlay(voice.source);
        }
    }
    ALint state = AL_STOPPED;
    m_al->alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Returns 0 when the image cannot be decoded or OpenAL refuses the source or buffers. Without an
// open output a good image still gets a handle, so that its length can be asked for.
QuickHandle OpenAlSoundLibrary::QuickLoadMem(const void* image, std::size_t size)
{
    // A sound whose header claims more frames than its stream's queue holds is streamed; any other is
    // decoded whole into one buffer.
    std::string error;
    Quick quick;
    {
        SoundStream probe;
        if (!probe.Open(image, size, false, error))
            return 0;
        // The limit is the ring's capacity in frames. With blocks of 4096 frames and 4 buffers it
        // is 16384: a sound of exactly that many is decoded whole, one of 16385 is streamed.
        const std::size_t queued = m_settings.streamBlockFrames * static_cast<std::size_t>(m_settings.streamBuffers);
        if (probe.ClaimedFrames() > queued) {
            quick.stream = std::make_unique<Stream>();
            // The header's claim, capped, stands in for the length because the data has not been
            // decoded through; QuickMsLength works from it.
            quick.frames = std::min(probe.ClaimedFrames(), kMaxDecodedFrames);
            quick.rate = probe.Rate();
            quick.channels = probe.Channels();
        }
    }
    DecodedSound sound;
    if (quick.stream != nullptr) {
        Stream& stream = *quick.stream;
        // Samples are interleaved, so a block needs frames times channels values.
        stream.block.resize(m_settings.streamBlockFrames * static_cast<std::size_t>(quick.channels));
        // The copy the stream plays from; its first block is decoded now, so that a file whose data is
        // damaged from the start is refused as a whole decoding would refuse it.
        if (!stream.decoder.Open(image, size, true, error) ||
            stream.decoder.Read(stream.block.data(), m_settings.streamBlockFrames) == 0 || !stream.decoder.Rewind())
            return 0;
    } else {
        if (!DecodeSound(image, size, sound, error))
            return 0;
        quick.frames = sound.Frames();
        quick.rate = sound.rate;
        quick.channels = sound.channels;
    }
    if (m_context != nullptr) {
        // Clears any older error, so that the check further down concerns just the calls made
        // here.
        m_al->alGetError();
        if (quick.stream != nullptr) {
            // The ring's buffers are created empty; StartStream fills them at each play.
            quick.stream->buffers.resize(static_cast<std::size_t>(m_settings.streamBuffers));
            m_al->alGenBuffers(m_settings.streamBuffers, quick.stream->buffers.data());
        } else {
            m_al->alGenBuffers(1, &quick.voice.buffer);
            m_al->alBufferData(quick.voice.buffer, BufferFormat(16, sound.channels), sound.samples.data(),
                               static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)), sound.rate);
        }
        m_al->alGenSources(1, &quick.voice.source);
        if (m_al->alGetError() != AL_NO_ERROR) {
            DeleteQuick(quick);
            return 0;
        }
        // Quick samples are heard beside the listener whatever its orientation, at no distance.
        m_al->alSourcei(quick.voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        m_al->alSourcef(quick.voice.source, AL_ROLLOFF_FACTOR, 0.0f);
        // Straight ahead of the listener, the same place QuickSetVolume gives for a pan of 0.5.
        m_al->alSource3f(quick.voice.source, AL_POSITION, 0.0f, 0.0f, -1.0f);
    } else {
        quick.stream.reset(); // nothing to play it on: only its length is known
    }
    // Taken after the decoding and uploading, so that loading a sound does not hold up the refills
    // of those already playing.
    const std::lock_guard lock(m_quickMutex);
    const QuickHandle handle = m_nextHandle++;
    m_quick.emplace(handle, std::move(quick));
    return handle;
}

// The lock keeps the streaming thread out of the entry while its source and buffers are deleted.
// An unknown handle is ignored.
void OpenAlSoundLibrary::QuickUnload(QuickHandle handle)
{
    const std::lock_guard lock(m_quickMutex);
    Quick* quick = FindQuick(handle);
    if (quick == nullptr)
        return;
    DeleteQuick(*quick);
    m_quick.erase(handle);
}

// Also false for a long sound loaded without an open output, because its stream was dropped at
// loading.
bool OpenAlSoundLibrary::IsStreamed(QuickHandle handle)
{
    const std::lock_guard lock(m_quickMutex);
    const Quick* quick = FindQuick(handle);
    return quick != nullptr && quick->stream != nullptr;
}

// Restarts the stream from its beginning. The caller holds m_quickMutex, and the sound must have a
// stream.
void OpenAlSoundLibrary::StartStream(Quick& quick, int32_t loopCount)
{
    StopVoice(quick.voice);
    Stream& stream = *quick.stream;
    if (!stream.decoder.Rewind()) {
        // The voice is already stopped, so a decoder that cannot rewind leaves the sound silent
        // and finished.
        stream.ended = true;
        return;
    }
    // Counts the plays after the first: 3 loops give 2 and one loop gives 0, while -1 means no
    // end.
    stream.playsLeft = loopCount <= 0 ? -1 : loopCount - 1;
    stream.framesThisPlay = 0;
    stream.ended = false;
    m_al->alSourcei(quick.voice.source, AL_LOOPING, AL_FALSE);
    // A sound that ends before the ring is full leaves the remaining buffers unqueued, and they
    // are not needed for this play.
    for (const uint32_t buffer : stream.buffers)
        if (!QueueBlock(quick, buffer))
            break;
    m_al->alSourcePlay(quick.voice.source);
}

// Fills one block, reading on across the end of a play, and queues it. With 300 frames left of a
// play and a block of 1000, it reads 300, gets 0, rewinds and reads 700 more. The buffer must not
// be in the queue, as OpenAL does not let an attached buffer be refilled.
bool OpenAlSoundLibrary::QueueBlock(Quick& quick, uint32_t buffer)
{
    Stream& stream = *quick.stream;
    const std::size_t channels = static_cast<std::size_t>(quick.channels);
    std::size_t filled = 0;
    while (!stream.ended && filled < m_settings.streamBlockFrames) {
        const std::size_t got =
            stream.decoder.Read(stream.block.data() + filled * channels, m_settings.streamBlockFrames - filled);
        filled += got;
        stream.framesThisPlay += got;
        if (got > 0)
            continue;
        // The end of one play: the next starts in the same block, so that loops follow without a gap. A play
        // that gave nothing ends the stream rather than rewinding for ever.
        if (stream.playsLeft != 0 && stream.framesThisPlay > 0 && stream.decoder.Rewind()) {
            // The endless value -1 is left as it is; counting it down would serve no purpose.
            if (stream.playsLeft > 0)
                --stream.playsLeft;
            stream.framesThisPlay = 0;
        } else {
            stream.ended = true;
        }
    }
    // False means nothing was queued. A partly filled last block is still queued, at its true
    // length, so no silence is added to the end.
    if (filled == 0)
        return false;
    m_al->alBufferData(buffer, BufferFormat(16, quick.channels), stream.block.data(),
                       static_cast<ALsizei>(filled * channels * sizeof(int16_t)), quick.rate);
    m_al->alSourceQueueBuffers(quick.voice.source, 1, &buffer);
    return true;
}

// Refills the blocks that have been played and tells whether the source is still playing or
// paused. Once the stream has ended nothing more is unqueued, and the blocks already waiting play
// out.
bool OpenAlSoundLibrary::RefillStream(Quick& quick)
{
    const ALuint source = quick.voice.source;
    if (source == 0)
        return false;
    Stream& stream = *quick.stream;
    if (!stream.ended) {
        ALint processed = 0;
        m_al->alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        bool queued = false;
        for (ALint i = 0; i < processed && !stream.ended; ++i) {
            ALuint buffer = 0;
            m_al->alSourceUnqueueBuffers(source, 1, &buffer);
            // QueueBlock stands first on purpose: with queued in front, the short circuit would
            // skip the refill after the first success and lose the buffer just unqueued.
            queued = QueueBlock(quick, buffer) || queued;
        }
        ALint state = AL_STOPPED;
        m_al->alGetSourcei(source, AL_SOURCE_STATE, &state);
        // The queue ran dry before it was refilled: play on from the blocks just queued.
        if (queued && state == AL_STOPPED)
            m_al->alSourcePlay(source);
    }
    ALint state = AL_STOPPED;
    m_al->alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool OpenAlSoundLibrary::RefillQuick(Quick& quick)
{
    return quick.stream != nullptr ? RefillStream(quick) : RefillVoice(quick.voice);
}

// Plays from the start, even when the sound is already playing. True means that the handle is
// known, not that anything is heard: without an output it is still true.
bool OpenAlSoundLibrary::QuickPlay(QuickHandle handle, int32_t loopCount)
{
    const std::lock_guard lock(m_quickMutex);
    Quick* quick = FindQuick(handle);
    if (quick == nullptr)
        return false;
    if (m_context != nullptr) {
        if (quick->stream != nullptr)
            StartStream(*quick, loopCount);
        else
            StartVoice(quick->voice, loopCount);
    }
    return true;
}

void OpenAlSoundLibrary::QuickHalt(QuickHandle handle)
{
    const std::lock_guard lock(m_quickMutex);
    if (Quick* quick = FindQuick(handle); quick != nullptr && m_context != nullptr) {
        StopVoice(quick->voice);
        // Keeps RefillStream from feeding the halted stream; StartStream clears it at the next
        // play.
        if (quick->stream != nullptr)
            quick->stream->ended = true;
    }
}

// Asking also feeds the sound, so a caller that polls keeps its loops and stream going. Without an
// output every sound counts as done, which keeps callers from waiting on it.
int32_t OpenAlSoundLibrary::QuickStatus(QuickHandle handle)
{
    const std::lock_guard lock(m_quickMutex);
    Quick* quick = FindQuick(handle);
    if (quick == nullptr || m_context == nullptr)
        return kQuickDone;
    return RefillQuick(*quick) ? kQuickPlaying : kQuickDone;
}

void OpenAlSoundLibrary::QuickSetVolume(QuickHandle handle, float volume, float pan)
{
    const std::lock_guard lock(m_quickMutex);
    Quick* quick = FindQuick(handle);
    if (quick == nullptr || m_context == nullptr)
        return;
    m_al->alSourcef(quick->voice.source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    // Pan 0..1 places a mono sound on a half circle in front of the listener, from its left to its right.
    // Stereo sounds are not placed by OpenAL and keep their own balance.
    const float angle = (std::clamp(pan, 0.0f, 1.0f) - 0.5f) * static_cast<float>(M_PI);
    // Pan 0 gives (-1, 0, 0), 0.5 gives (0, 0, -1) and 1 gives (1, 0, 0). The distance stays 1
    // throughout, and the source has no rolloff, so panning does not change the loudness.
    m_al->alSource3f(quick->voice.source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
}

int32_t OpenAlSoundLibrary::QuickMsLength(QuickHandle handle)
{
    const std::lock_guard lock(m_quickMutex);
    const Quick* quick = FindQuick(handle);
    if (quick == nullptr || quick->rate <= 0)
        return 0;
    // Multiplied in 64 bits, since 32 would overflow after about 97 seconds at 44100 Hz. 66150
    // frames at that rate give 1500 ms.
    return static_cast<int32_t>(static_cast<uint64_t>(quick->frames) * 1000u /
                                static_cast<uint64_t>(quick->rate));
}

std::vector<ProviderInfo> OpenAlSoundLibrary::Enumerate3DProviders()
{
    return {ProviderInfo{kProvider, kProviderName}};
}

// The output must be open already, because the provider works in the context that QuickStartup
// made.
int32_t OpenAlSoundLibrary::Open3DProvider(ProviderHandle provider)
{
    if (provider != kProvider)
        return kProviderUnknown;
    if (m_context == nullptr)
        return kProviderNoOutput;
    m_providerOpen = true;
    return kProviderOpened;
}

void OpenAlSoundLibrary::Close3DProvider(ProviderHandle provider)
{
    if (provider != kProvider || !m_providerOpen)
        return;
    // Samples go before the slice buffers, since a buffer cannot be deleted while a source holds
    // it. The first entry is fetched anew each time because the release erases it.
    while (!m_samples.empty())
        Release3DSample(m_samples.begin()->first);
    for (auto& [key, buffer] : m_sliceBuffers)
        m_al->alDeleteBuffers(1, &buffer);
    m_sliceBuffers.clear();
    m_listener = 0;
    m_providerOpen = false;
}

int32_t OpenAlSoundLibrary::MaxSupportedSamples(ProviderHandle provider)
{
    if (provider != kProvider || m_device == nullptr)
        return 0;
    ALCint sources = 0;
    m_al->alcGetIntegerv(m_device, ALC_MONO_SOURCES, 1, &sources);
    return sources;
}

int32_t OpenAlSoundLibrary::RoomType(ProviderHandle)
{
    return kRoomTypeUnsupported;
}

// OpenAL has a single listener per context, so opening one resets its position and velocity and
// issues a new handle. An earlier handle is ignored from then on.
ListenerHandle OpenAlSoundLibrary::Open3DListener(ProviderHandle provider)
{
    if (provider != kProvider || !m_providerOpen)
        return 0;
    m_al->alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    m_al->alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    m_listener = m_nextHandle++;
    return m_listener;
}

void OpenAlSoundLibrary::Close3DListener(ListenerHandle listener)
{
    if (listener != 0 && listener == m_listener)
        m_listener = 0;
}

// Takes the facing direction, then the up direction. Facing (0, 0, 1) becomes (0, 0, -1), which is
// OpenAL's own default.
void OpenAlSoundLibrary::Set3DOrientation(ListenerHandle listener, float faceX, float faceY, float faceZ,
                                          float upX, float upY, float upZ)
{
    if (listener == 0 || listener != m_listener)
        return;
    // Left-handed to OpenAL's right-handed coordinates: z changes sign.
    const ALfloat orientation[] = {faceX, faceY, -faceZ, upX, upY, -upZ};
    m_al->alListenerfv(AL_ORIENTATION, orientation);
}

// Returns 0 when the provider is closed or OpenAL has no source to give. The new sample has no
// sound until Set3DSampleInfo gives it a buffer.
Sample3dHandle OpenAlSoundLibrary::Allocate3DSample(ProviderHandle provider)
{
    if (provider != kProvider || !m_providerOpen)
        return 0;
    Sample sample;
    m_al->alGetError();
    m_al->alGenSources(1, &sample.voice.source);
    if (m_al->alGetError() != AL_NO_ERROR)
        return 0;
    const Sample3dHandle handle = m_nextHandle++;
    m_samples.emplace(handle, sample);
    return handle;
}

// Deletes the source but not its buffer, which other samples may share through m_sliceBuffers;
// Close3DProvider deletes those.
void OpenAlSoundLibrary::Release3DSample(Sample3dHandle handle)
{
    Sample* sample = FindSample(handle);
    if (sample == nullptr)
        return;
    StopVoice(sample->voice);
    m_al->alDeleteSources(1, &sample->voice.source);
    m_samples.erase(handle);
}

// Keeps the pointer without copying the image, so the memory must stay valid for Set3DSampleInfo,
// which checks its slice against these bounds.
bool OpenAlSoundLibrary::Set3DSampleFile(Sample3dHandle handle, const void* image, std::size_t size)
{
    Sample* sample = FindSample(handle);
    if (sample == nullptr || image == nullptr || size == 0)
        return false;
    sample->image = static_cast<const uint8_t*>(image);
    sample->imageSize = size;
    return true;
}

bool OpenAlSoundLibrary::Set3DSampleInfo(Sample3dHandle handle, const PcmInfo& info)
{
    Sample* sample = FindSample(handle);
    if (sample == nullptr)
        return false;
    StopVoice(sample->voice);
    // Cleared before the checks, so that after a refused slice Start3DSample plays nothing instead
    // of the previous sound.
    sample->voice.buffer = 0;
    const auto* data = static_cast<const uint8_t*>(info.data);
    // The offset is checked first and the length then compared with what remains, so no sum can
    // overflow. In an image of 1000 bytes, a slice starting at 900 may be at most 100 long.
    const bool inside = sample->image != nullptr && data >= sample->image &&
                        static_cast<std::size_t>(data - sample->image) <= sample->imageSize &&
                        info.length <= sample->imageSize - static_cast<std::size_t>(data - sample->image);
    const bool format = (info.bits == 8 || info.bits == 16) && (info.channels == 1 || info.channels == 2);
    // An unsupported format gets 1, which keeps the remainder below from dividing by zero before
    // the format is refused.
    const uint32_t frameBytes = format ? static_cast<uint32_t>(info.bits / 8 * info.channels) : 1;
    // Drops a trailing partial frame: 1003 bytes of 16-bit stereo, at 4 bytes a frame, become
    // 1000.
    const uint32_t length = info.length - info.length % frameBytes;
    if (!inside || !format || length == 0 || info.rate == 0 || info.rate > 192000)
        return false;

    // Samples with the same slice and format share one buffer. The key holds the data's address
    // and not its content, so the bytes there are taken to stay the same while the provider is
    // open.
    const SliceKey key{info.data, length, info.rate, info.bits, info.channels};
    auto found = m_sliceBuffers.find(key);
    if (found == m_sliceBuffers.end()) {
        ALuint buffer = 0;
        m_al->alGetError();
        m_al->alGenBuffers(1, &buffer);
        m_al->alBufferData(buffer, BufferFormat(info.bits, info.channels), data, static_cast<ALsizei>(length),
                           static_cast<ALsizei>(info.rate));
        if (m_al->alGetError() != AL_NO_ERROR) {
            m_al->alDeleteBuffers(1, &buffer);
            return false;
        }
        found = m_sliceBuffers.emplace(key, buffer).first;
    }
    sample->voice.buffer = found->second;
    sample->nativeRate = static_cast<int32_t>(info.rate);
    // A new slice starts at its own rate, and the pitch goes back to 1 with it, dropping any
    // earlier playback rate.
    sample->rate = sample->nativeRate;
    m_al->alSourcef(sample->voice.source, AL_PITCH, 1.0f);
    return true;
}

void OpenAlSoundLibrary::Set3DSampleDistances(Sample3dHandle handle, float maximum, float minimum)
{
    if (Sample* sample = FindSample(handle)) {
        m_al->alSourcef(sample->voice.source, AL_REFERENCE_DISTANCE, std::max(minimum, 0.0f));
        // The maximum never falls below the minimum: a maximum of 5 with a minimum of 10 is set as
        // 10.
        m_al->alSourcef(sample->voice.source, AL_MAX_DISTANCE, std::max(maximum, minimum));
    }
}

void OpenAlSoundLibrary::Set3DPosition(Sample3dHandle handle, float x, float y, float z)
{
    if (Sample* sample = FindSample(handle))
        m_al->alSource3f(sample->voice.source, AL_POSITION, x, y, -z);
}

void OpenAlSoundLibrary::Set3DVelocity(Sample3dHandle handle, float dxPerMs, float dyPerMs, float dzPerMs,
                                       float)
{
    // OpenAL takes velocities per second, in the units of its speed of sound.
    if (Sample* sample = FindSample(handle))
        m_al->alSource3f(sample->voice.source, AL_VELOCITY, dxPerMs * 1000.0f, dyPerMs * 1000.0f,
                         -dzPerMs * 1000.0f);
}

// Negative counts become 0, which plays for ever. The value is read at Start3DSample, so a sample
// already playing keeps its old count.
void OpenAlSoundLibrary::Set3DSampleLoopCount(Sample3dHandle handle, int32_t loopCount)
{
    if (Sample* sample = FindSample(handle))
        sample->loopCount = std::max(loopCount, 0);
}

void OpenAlSoundLibrary::ApplySampleGain(const Sample& sample)
{
    // Occlusion muffles by attenuation alone: fully occluded is half the volume.
    m_al->alSourcef(sample.voice.source, AL_GAIN, sample.volume * (1.0f - 0.5f * sample.occlusion));
}

void OpenAlSoundLibrary::Set3DSampleVolume(Sample3dHandle handle, float volume)
{
    if (Sample* sample = FindSample(handle)) {
        sample->volume = std::clamp(volume, 0.0f, 1.0f);
        ApplySampleGain(*sample);
    }
}

void OpenAlSoundLibrary::Set3DSampleOcclusion(Sample3dHandle handle, float occlusion)
{
    if (Sample* sample = FindSample(handle)) {
        sample->occlusion = std::clamp(occlusion, 0.0f, 1.0f);
        ApplySampleGain(*sample);
    }
}

// The rate is expressed as pitch against the slice's own rate: 44100 on a 22050 Hz slice gives 2,
// twice as fast and an octave higher. Ignored until a slice has been set.
void OpenAlSoundLibrary::Set3DSamplePlaybackRate(Sample3dHandle handle, int32_t rate)
{
    Sample* sample = FindSample(handle);
    if (sample == nullptr || sample->nativeRate <= 0 || rate <= 0)
        return;
    sample->rate = rate;
    m_al->alSourcef(sample->voice.source, AL_PITCH,
                    static_cast<float>(rate) / static_cast<float>(sample->nativeRate));
}

int32_t OpenAlSoundLibrary::Get3DSamplePlaybackRate(Sample3dHandle handle)
{
    const Sample* sample = FindSample(handle);
    return sample != nullptr ? sample->rate : 0;
}

void OpenAlSoundLibrary::Start3DSample(Sample3dHandle handle)
{
    if (Sample* sample = FindSample(handle))
        StartVoice(sample->voice, sample->loopCount);
}

void OpenAlSoundLibrary::End3DSample(Sample3dHandle handle)
{
    if (Sample* sample = FindSample(handle))
        StopVoice(sample->voice);
}

// As with QuickStatus, asking also queues loops that are still waiting. An unknown handle counts
// as done.
int32_t OpenAlSoundLibrary::Get3DSampleStatus(Sample3dHandle handle)
{
    Sample* sample = FindSample(handle);
    return sample != nullptr && RefillVoice(sample->voice) ? kSample3dPlaying : kSample3dDone;
}

// To be called regularly: counted loops beyond the first kQueuedLoops are queued here or by a
// status query, and without the streaming thread so are the streams' blocks.
void OpenAlSoundLibrary::Service()
{
    if (m_context == nullptr)
        return;
    {
        const std::lock_guard lock(m_quickMutex);
        for (auto& [handle, quick] : m_quick)
            RefillQuick(quick);
    }
    for (auto& [handle, sample] : m_samples)
        RefillVoice(sample.voice);
}

SoundLibrary& DefaultSoundLibrary()
{
    // Kept to the end of the process; the audio code closes the output with QuickShutdown. A process that
    // exits without it (a fatal error) closes it before OpenAL Soft's own clean-up, so that the streaming
    // thread never outlives the output.
    static OpenAlSoundLibrary* library = [] {
        // Static, so that the exit handler, a lambda without captures, can reach the object. It is
        // never deleted; the handler just shuts its output down.
        static OpenAlSoundLibrary* made = new OpenAlSoundLibrary();
        std::atexit([] { made->QuickShutdown(); });
        return made;
    }();
    return *library;
}

} // namespace platform
