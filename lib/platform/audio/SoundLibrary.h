// The sound library the client's audio code plays through: quick 2D samples from whole sound files in memory,
// and 3D providers with a listener and 3D sample handles playing raw PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Handles name the library's objects; 0 names none. A handle that names nothing (never given out, or
// released) is ignored by every call.
using QuickHandle = uint32_t;
using ProviderHandle = uint32_t;
using ListenerHandle = uint32_t;
using Sample3dHandle = uint32_t;

// Status of a quick sample.
enum QuickStatus : int32_t {
    kQuickDone = 2,
    kQuickPlaying = 3,
};

// Status of a 3D sample: a sample that was never started, has ended or was stopped is done.
enum Sample3dStatus : int32_t {
    kSample3dDone = 2,
    kSample3dPlaying = 4,
};

// Result of opening a 3D provider.
enum ProviderResult : int32_t {
    kProviderOpened = 0,
    kProviderUnknown = 1,  // no such provider
    kProviderNoOutput = 2, // there is no sound output to play through
};

// Answer of RoomType when the provider has no room effects.
constexpr int32_t kRoomTypeUnsupported = -1;

struct ProviderInfo {
    ProviderHandle handle = 0;
    std::string name;
};

// Raw PCM for a 3D sample. The data must lie inside the file image given to Set3DSampleFile.
struct PcmInfo {
    const void* data = nullptr;
    uint32_t length = 0; // bytes
    uint32_t rate = 0;   // frames per second
    int32_t bits = 16;   // 8 (unsigned) or 16 (signed, little-endian)
    int32_t channels = 1;
};

// Coordinates handed to 3D calls are left-handed, as the audio code computes them: with the listener facing
// +x and its up vector -z, +y lies to its left. Velocities are in units per millisecond.
class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;

    // Opens the sound output at the given rate, sample size and channel count. False when no output opened;
    // quick samples still load and report their lengths, and then play silently.
    virtual bool QuickStartup(int32_t rate, int32_t bits, int32_t channels) = 0;
    // Unloads every quick sample and closes the output.
    virtual void QuickShutdown() = 0;

    // A quick sample from a whole WAV or MP3 file image (copied); 0 when it can't be decoded.
    virtual QuickHandle QuickLoadMem(const void* image, std::size_t size) = 0;
    virtual void QuickUnload(QuickHandle handle) = 0;
    // Plays from the start, loopCount times (0 repeats until halted).
    virtual bool QuickPlay(QuickHandle handle, int32_t loopCount) = 0;
    virtual void QuickHalt(QuickHandle handle) = 0;
    virtual int32_t QuickStatus(QuickHandle handle) = 0;
    // Volume 0..1; pan 0 (left) ..1 (right), 0.5 centred.
    virtual void QuickSetVolume(QuickHandle handle, float volume, float pan) = 0;
    // The length of one play in milliseconds; 0 for no sample.
    virtual int32_t QuickMsLength(QuickHandle handle) = 0;

    // The 3D providers on offer.
    virtual std::vector<ProviderInfo> Enumerate3DProviders() = 0;
    // kProviderOpened on success, else another ProviderResult.
    virtual int32_t Open3DProvider(ProviderHandle provider) = 0;
    // Ends and releases what is left of the provider's samples and listener, and closes it.
    virtual void Close3DProvider(ProviderHandle provider) = 0;
    // The provider's "Maximum supported samples": how many 3D samples can play at once.
    virtual int32_t MaxSupportedSamples(ProviderHandle provider) = 0;
    // The provider's current room type, or kRoomTypeUnsupported.
    virtual int32_t RoomType(ProviderHandle provider) = 0;

    virtual ListenerHandle Open3DListener(ProviderHandle provider) = 0;
    virtual void Close3DListener(ListenerHandle listener) = 0;
    // Direction the listener faces and its up direction.
    virtual void Set3DOrientation(ListenerHandle listener, float faceX, float faceY, float faceZ, float upX,
                                  float upY, float upZ) = 0;

    // A 3D sample of an open provider; 0 when none can be had.
    virtual Sample3dHandle Allocate3DSample(ProviderHandle provider) = 0;
    virtual void Release3DSample(Sample3dHandle sample) = 0;
    // The file image whose PCM the sample plays (kept by reference, not copied). False for no image.
    virtual bool Set3DSampleFile(Sample3dHandle sample, const void* image, std::size_t size) = 0;
    // The PCM to play; false (and nothing to play) when it lies outside the file image or its format is
    // not 8 or 16 bits of one or two channels.
    virtual bool Set3DSampleInfo(Sample3dHandle sample, const PcmInfo& info) = 0;
    // Full volume up to the minimum distance; falling with distance beyond it down to the maximum.
    virtual void Set3DSampleDistances(Sample3dHandle sample, float maximum, float minimum) = 0;
    // Position relative to the listener.
    virtual void Set3DPosition(Sample3dHandle sample, float x, float y, float z) = 0;
    // Velocity in units per millisecond, with its magnitude.
    virtual void Set3DVelocity(Sample3dHandle sample, float dxPerMs, float dyPerMs, float dzPerMs,
                               float magnitude) = 0;
    // Times to play at the next start (0 repeats until ended).
    virtual void Set3DSampleLoopCount(Sample3dHandle sample, int32_t loopCount) = 0;
    virtual void Set3DSampleVolume(Sample3dHandle sample, float volume) = 0;
    // 0 (clear) to 1 (fully occluded).
    virtual void Set3DSampleOcclusion(Sample3dHandle sample, float occlusion) = 0;
    // Frames per second to play at; the PCM's own rate is set by Set3DSampleInfo.
    virtual void Set3DSamplePlaybackRate(Sample3dHandle sample, int32_t rate) = 0;
    virtual int32_t Get3DSamplePlaybackRate(Sample3dHandle sample) = 0;
    virtual void Start3DSample(Sample3dHandle sample) = 0;
    virtual void End3DSample(Sample3dHandle sample) = 0;
    virtual int32_t Get3DSampleStatus(Sample3dHandle sample) = 0;

    // Keeps sounds that play more times than the library queues at once going; called once a frame.
    virtual void Service() = 0;
};

// The process's sound library over the machine's sound output, created on first use.
SoundLibrary& DefaultSoundLibrary();

} // namespace platform
