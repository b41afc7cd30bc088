// Video clips over FFmpeg: demuxing, decoding, conversion to A8R8G8B8 and frame timing.
#include "platform/video/FfmpegVideoLibrary.h"

#include "platform/sys/Clock.h"
#include "platform/video/FfmpegLibraries.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr int kAvioBufferSize = 32 * 1024;

// The scaler converts rows in whole blocks of pixels with vector stores, so it writes past the end of a row
// whose width is not a multiple of the block: the converted pixels' rows are padded to this many bytes, and
// the buffer ends with a spare row of that size, wider than any block the scaler writes.
constexpr size_t kPixelRowAlign = 64;

size_t PaddedPitch(int32_t width)
{
    // Four bytes a pixel, rounded up to a multiple of 64. A width of 100 takes 400 bytes and gets
    // 448; a width of 16 takes exactly 64 and gets no padding.
    return (size_t(width) * 4 + kPixelRowAlign - 1) / kPixelRowAlign * kPixelRowAlign;
}

// Bytes in memory read through FFmpeg's I/O callbacks.
struct MemorySource {
    // Borrowed, not copied: the bytes given to OpenMemory must stay in place until the clip is
    // closed.
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

// Hands out at most what is left, so the last read may be short. The end is reported as
// AVERROR_EOF, because FFmpeg does not take a return of 0 as the end of the data.
int ReadMemory(void* opaque, uint8_t* buffer, int wanted)
{
    auto* source = static_cast<MemorySource*>(opaque);
    const int64_t left = source->size - source->position;
    if (left <= 0)
        return AVERROR_EOF;
    const int count = int(std::min<int64_t>(left, wanted));
    std::memcpy(buffer, source->data + source->position, size_t(count));
    source->position += count;
    return count;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<MemorySource*>(opaque);
    // A query for the total size, which must not move the position.
    if (whence & AVSEEK_SIZE)
        return source->size;
    // The plain offset serves SEEK_SET. AVSEEK_FORCE is a hint that may be combined with the
    // origin, so it is masked off before comparing.
    int64_t target = offset;
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR)
        target = source->position + offset;
    else if ((whence & ~AVSEEK_FORCE) == SEEK_END)
        target = source->size + offset;
    // A target equal to size is allowed and makes the next read report the end. A refused seek
    // leaves the position as it was.
    if (target < 0 || target > source->size)
        return -1;
    source->position = target;
    return target;
}

std::string ErrorText(const FfmpegCalls& av, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

// One open clip. The handle's fields come first so the engine can read them.
struct FfmpegVideoLibrary::Clip : VideoHandle {
    explicit Clip(const FfmpegCalls& calls) : av(calls) {}

    // Also runs for a clip whose opening failed halfway, so members may still be null; FFmpeg's
    // free calls used here accept that. The format is closed before io, since the demuxer may
    // still refer to the I/O context while closing.
    ~Clip()
    {
        av.sws_freeContext(scaler);
        av.av_frame_free(&frame);
        av.av_packet_free(&packet);
        av.avcodec_free_context(&codec);
        if (format)
            av.avformat_close_input(&format);
        if (io) {
            // Freed through the context and not through the pointer first allocated, because
            // FFmpeg may have replaced the buffer while probing. Freeing the context does not free
            // the buffer.
            av.av_freep(&io->buffer);
            av.avio_context_free(&io);
        }
    }

    // Decodes the next frame of the stream into frame; false at the end or on an error.
    bool DecodeNext()
    {
        // Asks the decoder for a frame first and feeds it a packet when it answers EAGAIN. One
        // packet need not yield one frame: decoders that reorder frames hold several back.
        for (;;) {
            const int received = av.avcodec_receive_frame(codec, frame);
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN))
                return false;
            if (draining)
                return false;
            const int read = av.av_read_frame(format, packet);
            if (read < 0) {
                // No more packets, whether at the end or through a read error. The null packet
                // puts the decoder into draining, in which it gives out the frames it still holds
                // and then reports the end.
                draining = true;
                av.avcodec_send_packet(codec, nullptr);
                continue;
            }
            // Packets of other streams, such as sound, are dropped. The result of sending is
            // ignored, so a packet the decoder rejects is passed over and reading goes on.
            if (packet->stream_index == stream)
                av.avcodec_send_packet(codec, packet);
            av.av_packet_unref(packet);
        }
    }

    // Back to the first frame.
    bool Rewind()
    {
        // Tries the video stream's own time 0 first; if the demuxer can't do that, it accepts
        // whatever position in the file lies nearest to 0.
        if (av.av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            av.avformat_seek_file(format, -1, INT64_MIN, 0, INT64_MAX, 0) < 0)
            return false;
        // Flushing discards frames held from the old position and ends draining; without it the
        // decoder would refuse new packets after the end was reached. The two counters must be
        // reset along with it.
        av.avcodec_flush_buffers(codec);
        draining = false;
        decodedNumber = 0;
        return true;
    }

    // Converts the decoded frame into the A8R8G8B8 pixel buffer.
    bool Convert()
    {
        // The pixel buffer was sized once for the clip's stated dimensions, so a frame that
        // changes size in mid-stream is refused and the earlier pixels stay.
        if (frame->width != width || frame->height != height)
            return false;
        // Reuses the scaler while the parameters are the same and replaces it when the frame's
        // pixel format changes. BGRA in byte order is A8R8G8B8 read as a little-endian 32-bit
        // word.
        scaler = av.sws_getCachedContext(scaler, width, height, AVPixelFormat(frame->format), width, height,
                                      AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        uint8_t* planes[4] = {Pixels(), nullptr, nullptr, nullptr};
        int pitches[4] = {int(pitch), 0, 0, 0};
        return av.sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, pitches) == height;
    }

    // The converted pixels of a clip of the handle's size: rows of pitch bytes from a block-aligned start.
    void AllocatePixels()
    {
        pitch = PaddedPitch(width);
        // One spare row plus 64 bytes for moving the start to an aligned address: 100 by 50 pixels
        // take 448 * 51 + 64 = 22912 bytes.
        pixelStore.assign(pitch * (size_t(height) + 1) + kPixelRowAlign, 0);
    }
    uint8_t* Pixels()
    {
        const auto address = reinterpret_cast<uintptr_t>(pixelStore.data());
        // An address 16 past a boundary moves on by 48. The outer remainder turns a step of 64
        // into 0 when the address is already aligned.
        return pixelStore.data() + (kPixelRowAlign - address % kPixelRowAlign) % kPixelRowAlign;
    }

    const FfmpegCalls& av;
    AVIOContext* io = nullptr;
    MemorySource memory;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int stream = -1;
    // Set once the null packet has been sent, so that DecodeNext does not read or send again until
    // Rewind clears it.
    bool draining = false;
    int32_t current = 1;       // the frame DoFrame decodes
    int32_t decodedNumber = 0; // the frame the decoder last delivered (0: none since the start)
    // Stays at 40 ms, 25 frames a second, when no frame rate can be found.
    uint32_t frameMs = 40;
    uint32_t nextDue = 0;
    // The A8R8G8B8 pixels of the last decoded frame (see AllocatePixels).
    std::vector<uint8_t> pixelStore;
    size_t pitch = 0;
};

namespace {

FfmpegVideoLibrary::Clip* AsClip(VideoHandle* video)
{
    // An unchecked downcast: the handle must have come from this class's Open or OpenMemory. Null
    // stays null.
    return static_cast<FfmpegVideoLibrary::Clip*>(video);
}

} // namespace

// Accepts relative paths without a ".." component or a colon. Both kinds of slash separate
// components, so "clips\..\a" is refused, while "a..b" passes because whole components are
// compared.
bool IsContainedVideoPath(const char* path)
{
    if (!path || !*path || path[0] == '/' || path[0] == '\\')
        return false;
    std::string_view rest = path;
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("/\\");
        if (rest.substr(0, end) == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    // A "protocol:" prefix would leave the file system.
    return std::string_view(path).find(':') == std::string_view::npos;
}

FfmpegVideoLibrary::FfmpegVideoLibrary(VideoClock clock) : m_clock(std::move(clock)) {}

FfmpegVideoLibrary& FfmpegVideoLibrary::Default()
{
    static FfmpegVideoLibrary library;
    return library;
}

uint32_t FfmpegVideoLibrary::Now() const
{
    return m_clock ? m_clock() : TickCountMs();
}

VideoHandle* FfmpegVideoLibrary::Open(const char* path, uint32_t)
{
    if (!IsContainedVideoPath(path)) {
        m_error = "refused path";
        return nullptr;
    }
    const FfmpegCalls* calls = OpenFfmpeg(m_error);
    if (!calls)
        return nullptr;
    const FfmpegCalls& av = *calls;
    auto clip = std::make_unique<Clip>(av);
    AVDictionary* options = nullptr;
    // The whitelist also applies to further resources the demuxer opens on behalf of the file, and
    // the "file:" prefix below keeps the name from being read as another protocol.
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = std::string("file:") + path;
    const int opened = av.avformat_open_input(&clip->format, url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open succeeded.
    av.av_dict_free(&options);
    if (opened < 0) {
        m_error = ErrorText(av, opened);
        return nullptr;
    }
    return OpenStream(std::move(clip));
}

VideoHandle* FfmpegVideoLibrary::OpenMemory(const void* data, size_t size)
{
    const FfmpegCalls* calls = OpenFfmpeg(m_error);
    if (!calls)
        return nullptr;
    const FfmpegCalls& av = *calls;
    auto clip = std::make_unique<Clip>(av);
    clip->memory.data = static_cast<const uint8_t*>(data);
    clip->memory.size = int64_t(size);
    auto* buffer = static_cast<uint8_t*>(av.av_malloc(kAvioBufferSize));
    if (!buffer) {
        m_error = "out of memory";
        return nullptr;
    }
    clip->io = av.avio_alloc_context(buffer, kAvioBufferSize, 0, &clip->memory, ReadMemory, nullptr, SeekMemory);
    if (!clip->io) {
        // Until the context exists the buffer belongs to this method; from then on the Clip
        // destructor frees it through io.
        av.av_free(buffer);
        m_error = "out of memory";
        return nullptr;
    }
    clip->format = av.avformat_alloc_context();
    if (!clip->format) {
        m_error = "out of memory";
        return nullptr;
    }
    clip->format->pb = clip->io;
    // Tells FFmpeg that pb belongs to the caller, so closing the format leaves it for the Clip
    // destructor.
    clip->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const int opened = av.avformat_open_input(&clip->format, nullptr, nullptr, nullptr);
    if (opened < 0) {
        clip->format = nullptr; // freed by the failed open
        m_error = ErrorText(av, opened);
        return nullptr;
    }
    return OpenStream(std::move(clip));
}

// The common second half of both opens. It owns the clip, so each early return destroys it along
// with whatever was opened so far.
VideoHandle* FfmpegVideoLibrary::OpenStream(std::unique_ptr<Clip> clip)
{
    const FfmpegCalls& av = clip->av;
    if (av.avformat_find_stream_info(clip->format, nullptr) < 0) {
        m_error = "no stream information";
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    clip->stream = av.av_find_best_stream(clip->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (clip->stream < 0 || !decoder) {
        m_error = "no video stream";
        return nullptr;
    }
    AVStream* stream = clip->format->streams[clip->stream];
    clip->codec = av.avcodec_alloc_context3(decoder);
    if (!clip->codec || av.avcodec_parameters_to_context(clip->codec, stream->codecpar) < 0 ||
        av.avcodec_open2(clip->codec, decoder, nullptr) < 0) {
        m_error = "can't open the decoder";
        return nullptr;
    }
    const int32_t width = stream->codecpar->width;
    const int32_t height = stream->codecpar->height;
    // Checked before AllocatePixels, whose buffer size is computed from these figures.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        m_error = "bad frame size";
        return nullptr;
    }
    clip->frame = av.av_frame_alloc();
    clip->packet = av.av_packet_alloc();
    if (!clip->frame || !clip->packet) {
        m_error = "out of memory";
        return nullptr;
    }

    // Count the frames by their packets, then start again.
    int32_t frames = 0;
    // Reads through the clip without decoding, which leaves the demuxer at the end; the Rewind
    // below is what makes the first DoFrame start at frame 1.
    while (frames < kMaxFrames && av.av_read_frame(clip->format, clip->packet) >= 0) {
        if (clip->packet->stream_index == clip->stream)
            ++frames;
        av.av_packet_unref(clip->packet);
    }
    if (frames < 1 || frames >= kMaxFrames || !clip->Rewind()) {
        m_error = frames < 1 ? "no frames" : "can't rewind";
        return nullptr;
    }

    const AVRational rate = av.av_guess_frame_rate(clip->format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) {
        // Whole milliseconds, rounded down: 30000/1001 frames a second gives 1001000 / 30000 = 33.
        // The clamp keeps very high rates from giving 0.
        const int64_t ms = int64_t(1000) * rate.den / rate.num;
        clip->frameMs = uint32_t(std::clamp<int64_t>(ms, 1, 10'000));
    }
    clip->width = width;
    clip->height = height;
    clip->frameCount = frames;
    clip->AllocatePixels();
    // Due at once, so the first Wait does not hold the caller back.
    clip->nextDue = Now();
    m_error.clear();
    // Ownership passes to the caller, who gives the clip back through Close.
    return clip.release();
}

// Answers 1 while the current frame is not yet due and 0 once it is. With nextDue 5 and the clock
// at 0xFFFFFFFE just before wrapping, the difference is -7, so the answer is still 1.
int FfmpegVideoLibrary::Wait(VideoHandle* video)
{
    if (!video)
        return 0;
    // Wrapping millisecond clocks compare by their difference.
    return int32_t(Now() - AsClip(video)->nextDue) < 0 ? 1 : 0;
}

void FfmpegVideoLibrary::DoFrame(VideoHandle* video)
{
    Clip* clip = AsClip(video);
    if (!clip)
        return;
    // The decoder runs forward only, so an earlier frame means starting over: going from frame 10
    // to 3 rewinds and decodes three frames.
    if (clip->decodedNumber > clip->current && !clip->Rewind())
        return;
    // When the wanted frame is the one last delivered, it is converted again without decoding.
    // Going from 10 to 13 decodes three frames and converts just the last.
    bool decoded = clip->decodedNumber == clip->current;
    while (clip->decodedNumber < clip->current) {
        decoded = clip->DecodeNext();
        if (!decoded)
            break;
        ++clip->decodedNumber;
    }
    // lastDecodedFrame changes only after a successful conversion, so it keeps its old value when
    // decoding or converting fails.
    if (decoded && clip->Convert())
        clip->lastDecodedFrame = clip->current;
}

void FfmpegVideoLibrary::CopyToBuffer(VideoHandle* video, void* destination, int32_t pitch, int32_t height,
                                      int32_t x, int32_t y, uint32_t surfaceType)
{
    Clip* clip = AsClip(video);
    if (!clip || !destination || surfaceType != kVideoSurfaceArgb32 || pitch < 4 || height < 1)
        return;
    if (x < 0 || y < 0 || x >= clip->width || y >= clip->height)
        return;
    // x and y choose the starting point within the clip; the copy goes to the start of the
    // destination. With a clip 100 wide, x = 90 and a pitch of 256, min(64, 10) = 10 pixels are
    // copied per row and the rest of the row is left alone.
    const int32_t rows = std::min(height, clip->height - y);
    const int32_t columns = std::min(pitch / 4, clip->width - x);
    auto* out = static_cast<uint8_t*>(destination);
    const uint8_t* pixels = clip->Pixels();
    for (int32_t row = 0; row < rows; ++row)
        std::memcpy(out + size_t(row) * size_t(pitch), pixels + size_t(y + row) * clip->pitch + size_t(x) * 4,
                    size_t(columns) * 4);
}

void FfmpegVideoLibrary::NextFrame(VideoHandle* video)
{
    Clip* clip = AsClip(video);
    if (!clip)
        return;
    // Frames count from 1, and the last is followed by 1. Nothing is decoded here; the next
    // DoFrame sees the smaller number and rewinds.
    clip->current = clip->current >= clip->frameCount ? 1 : clip->current + 1;
    // Counted from now and not from the previous due time, so a late caller delays the following
    // frames instead of getting a burst of overdue ones.
    clip->nextDue = Now() + clip->frameMs;
}

void FfmpegVideoLibrary::Goto(VideoHandle* video, int32_t frame, uint32_t)
{
    Clip* clip = AsClip(video);
    // OpenStream refuses clips without frames, so the upper bound is at least 1, as std::clamp
    // requires. The due time is left as it was.
    if (clip)
        clip->current = std::clamp(frame, 1, clip->frameCount);
}

void FfmpegVideoLibrary::Close(VideoHandle* video)
{
    // Deleting through the Clip type runs the destructor that releases the FFmpeg objects; null is
    // allowed.
    delete AsClip(video);
}

} // namespace platform
