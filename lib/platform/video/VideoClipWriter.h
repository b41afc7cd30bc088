// Writes short video clips of our own (uncompressed A8R8G8B8 frames in a NUT container) for tests and
// fuzz seeds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The colour (0xAARRGGBB) of a pixel of a frame (0-based).
using VideoPixelSource = std::function<uint32_t(int32_t frame, int32_t x, int32_t y)>;

// Writes frames of width x height at the frame rate to the path, whatever its extension; false, with the
// reason in error, when it can't.
bool WriteVideoClip(const std::string& path, int32_t width, int32_t height, int32_t frames,
                    int32_t framesPerSecond, const VideoPixelSource& pixel, std::string& error);

} // namespace platform
