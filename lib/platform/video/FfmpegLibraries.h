// FFmpeg's libraries, opened when the first clip is read or written: the calls the video layer makes of them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace platform {

// Each call with the library that holds it. The decoders and muxers pull in well over a hundred shared
// libraries; linked at start they cost every process of the client a large part of its start, whether it
// shows a video or not, so they are opened on first use instead.
#define VL_FFMPEG_CALLS(X)                                                                                             \
    X(Util, av_dict_free)                                                                                              \
    X(Util, av_dict_set)                                                                                               \
    X(Util, av_frame_alloc)                                                                                            \
    X(Util, av_frame_free)                                                                                             \
    X(Util, av_frame_get_buffer)                                                                                       \
    X(Util, av_frame_make_writable)                                                                                    \
    X(Util, av_free)                                                                                                   \
    X(Util, av_freep)                                                                                                  \
    X(Util, av_log_set_level)                                                                                          \
    X(Util, av_malloc)                                                                                                 \
    X(Util, av_strerror)                                                                                               \
    X(Codec, av_packet_alloc)                                                                                          \
    X(Codec, av_packet_free)                                                                                           \
    X(Codec, av_packet_rescale_ts)                                                                                     \
    X(Codec, av_packet_unref)                                                                                          \
    X(Codec, avcodec_alloc_context3)                                                                                   \
    X(Codec, avcodec_find_encoder)                                                                                     \
    X(Codec, avcodec_flush_buffers)                                                                                    \
    X(Codec, avcodec_free_context)                                                                                     \
    X(Codec, avcodec_open2)                                                                                            \
    X(Codec, avcodec_parameters_from_context)                                                                          \
    X(Codec, avcodec_parameters_to_context)                                                                            \
    X(Codec, avcodec_receive_frame)                                                                                    \
    X(Codec, avcodec_receive_packet)                                                                                   \
    X(Codec, avcodec_send_frame)                                                                                       \
    X(Codec, avcodec_send_packet)                                                                                      \
    X(Format, av_find_best_stream)                                                                                     \
    X(Format, av_guess_frame_rate)                                                                                     \
    X(Format, av_interleaved_write_frame)                                                                              \
    X(Format, av_read_frame)                                                                                           \
    X(Format, av_seek_frame)                                                                                           \
    X(Format, av_write_trailer)                                                                                        \
    X(Format, avformat_alloc_context)                                                                                  \
    X(Format, avformat_alloc_output_context2)                                                                          \
    X(Format, avformat_close_input)                                                                                    \
    X(Format, avformat_find_stream_info)                                                                               \
    X(Format, avformat_free_context)                                                                                   \
    X(Format, avformat_new_stream)                                                                                     \
    X(Format, avformat_open_input)                                                                                     \
    X(Format, avformat_seek_file)                                                                                      \
    X(Format, avformat_write_header)                                                                                   \
    X(Format, avio_alloc_context)                                                                                      \
    X(Format, avio_closep)                                                                                             \
    X(Format, avio_context_free)                                                                                       \
    X(Format, avio_open)                                                                                               \
    X(Scale, sws_freeContext)                                                                                          \
    X(Scale, sws_getCachedContext)                                                                                     \
    X(Scale, sws_scale)

// The calls, named as the libraries name them.
struct FfmpegCalls {
// Turns one list entry into a pointer member whose type is taken from FFmpeg's own header: X(Util,
// av_free) becomes a null pointer av_free of type void (*)(void*). The operand of decltype is not
// evaluated, so naming the function there creates no link-time reference to the library. The :: is
// needed because the member has the same name as the global function. The library argument is
// ignored here; it matters in OpenLibraries, which uses it to choose the handle for dlsym.
#define VL_FFMPEG_DECLARE(library, name) decltype(&::name) name = nullptr;
    // The same list declares the members here and fills them in OpenLibraries, so a call added to
    // VL_FFMPEG_CALLS is both declared and looked up, and the two can't drift apart. Its header
    // has to be among the includes above, or decltype has nothing to name. The pointers start
    // null, and OpenFfmpeg hands the table out after all of them were found, so code holding the
    // result calls through them without testing each one. The price is that one missing name makes
    // the whole table unavailable, even to a caller that would not use that call.
    VL_FFMPEG_CALLS(VL_FFMPEG_DECLARE)
#undef VL_FFMPEG_DECLARE
};

// The calls once every library is open and every call found (the first call opens them, once per process,
// and quiets FFmpeg's own logging); null, with the reason in why, when a library or a call is missing.
const FfmpegCalls* OpenFfmpeg(std::string& why);

} // namespace platform
