// The clip writer over libavformat's NUT muxer and the raw video encoder.
#include "platform/video/VideoClipWriter.h"

#include "platform/video/FfmpegLibraries.h"

#include <cstring>

namespace platform {

namespace {

// Frees what a write made, whatever stage it reached.
struct ClipOutput {
    explicit ClipOutput(const FfmpegCalls& calls) : av(calls) {}

    // The FFmpeg free calls accept pointers that are still null, so an early return at any stage
    // can end here. The output file is closed before the format context, because the context holds
    // the pointer to it.
    ~ClipOutput()
    {
        av.av_frame_free(&frame);
        av.av_packet_free(&packet);
        av.avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                av.avio_closep(&format->pb);
            av.avformat_free_context(format);
        }
    }

    // Moves the packets the encoder has ready into the file. EAGAIN means it wants another frame
    // and EOF that it is fully flushed; both end the loop as success.
    bool Drain(AVStream* stream)
    {
        for (;;) {
            const int received = av.avcodec_receive_packet(codec, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            // Packets carry the encoder's time base, but writing the header may have changed the
            // stream's, so the timestamps are converted before muxing.
            av.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves it blank, ready for the next
            // receive.
            if (av.av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    const FfmpegCalls& av;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
};

} // namespace

bool WriteVideoClip(const std::string& path, int32_t width, int32_t height, int32_t frames,
                    int32_t framesPerSecond, const VideoPixelSource& pixel, std::string& error)
{
    // An empty pixel function is refused here, since calling it would throw.
    if (width < 1 || height < 1 || frames < 1 || framesPerSecond < 1 || !pixel) {
        error = "bad clip parameters";
        return false;
    }
    const FfmpegCalls* calls = OpenFfmpeg(error);
    if (!calls)
        return false;
    const FfmpegCalls& av = *calls;
    // From here on each return releases through this object whatever has been made so far.
    ClipOutput out(av);
    if (av.avformat_alloc_output_context2(&out.format, nullptr, "nut", path.c_str()) < 0 || !out.format) {
        error = "no NUT muxer";
        return false;
    }
    const AVCodec* encoder = av.avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    AVStream* stream = encoder ? av.avformat_new_stream(out.format, nullptr) : nullptr;
    out.codec = encoder ? av.avcodec_alloc_context3(encoder) : nullptr;
    if (!stream || !out.codec) {
        error = "no raw video encoder";
        return false;
    }
    out.codec->width = width;
    out.codec->height = height;
    out.codec->pix_fmt = AV_PIX_FMT_BGRA;
    // One tick lasts one frame, so a frame's index serves as its timestamp: at 25 frames per
    // second, frame 50 shows at 2 seconds.
    out.codec->time_base = AVRational{1, framesPerSecond};
    out.codec->framerate = AVRational{framesPerSecond, 1};
    stream->time_base = out.codec->time_base;
    if (av.avcodec_open2(out.codec, encoder, nullptr) < 0 ||
        av.avcodec_parameters_from_context(stream->codecpar, out.codec) < 0) {
        error = "can't open the encoder";
        return false;
    }
    // The header needs the stream parameters copied from the opened encoder, and must be written
    // before any packet.
    if (av.avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        av.avformat_write_header(out.format, nullptr) < 0) {
        error = "can't write " + path;
        return false;
    }
    out.frame = av.av_frame_alloc();
    out.packet = av.av_packet_alloc();
    if (!out.frame || !out.packet) {
        error = "out of memory";
        return false;
    }
    // The format and size must be set first, as the buffer's size is worked out from them.
    out.frame->format = AV_PIX_FMT_BGRA;
    out.frame->width = width;
    out.frame->height = height;
    if (av.av_frame_get_buffer(out.frame, 0) < 0) {
        error = "out of memory";
        return false;
    }
    for (int32_t f = 0; f < frames; ++f) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before the pixels are overwritten.
        if (av.av_frame_make_writable(out.frame) < 0) {
            error = "out of memory";
            return false;
        }
        for (int32_t y = 0; y < height; ++y) {
            // Rows are stepped by linesize, which alignment can make longer than width * 4.
            uint8_t* row = out.frame->data[0] + size_t(y) * size_t(out.frame->linesize[0]);
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t argb = pixel(f, x, y);
                // For example, 0xFF102030 is stored as the bytes 30 20 10 FF.
                std::memcpy(row + size_t(x) * 4, &argb, 4); // little-endian: B, G, R, A
            }
        }
        out.frame->pts = f;
        if (av.avcodec_send_frame(out.codec, out.frame) < 0 || !out.Drain(stream)) {
            error = "can't encode";
            return false;
        }
    }
    // A null frame tells the encoder that no more input comes, so this drain runs to EOF. The
    // trailer goes last, after all the packets.
    if (av.avcodec_send_frame(out.codec, nullptr) < 0 || !out.Drain(stream) ||
        av.av_write_trailer(out.format) < 0) {
        error = "can't finish " + path;
        return false;
    }
    return true;
}

} // namespace platform
