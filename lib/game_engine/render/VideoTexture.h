// A video shown on a material stage: the open clip and the texture its frames are decoded into.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

namespace platform {
class VideoLibrary;
struct VideoHandle;
} // namespace platform
class CustomMaterial;
class Texture;

// Opened once by the video factory. Each use decodes the next frame when it is due, or the frame an override
// asks for (RS_FRAMENO, its spare word the zero-based frame), straight into the texture. A clip whose size
// has no texture type opens but shows nothing.
class VideoTexture {
public:
    // Opens "<name>.bik", found through the engine host's file database when it knows the file.
    VideoTexture(InternedName name, platform::VideoLibrary* library);
    ~VideoTexture();
    VideoTexture(const VideoTexture&) = delete;
    VideoTexture& operator=(const VideoTexture&) = delete;

    bool IsOpen() const { return m_opened; }
    // Brings the texture to the next or the requested frame; null when there is no texture.
    Texture* Update(const CustomMaterial* request);
    // The texture without decoding anything.
    Texture* GetTexture() const { return m_texture; }
    // One step as Update takes it without a request: with the wait test (returns the current frame) and
    // without it; and a jump to a zero-based frame index.
    int32_t Advance();
    void AdvanceNoWait();
    void GotoFrame(int32_t frameIndex);
    // Closes the clip and gives the texture back to the texture factory.
    void Close();

    InternedName GetName() const { return m_name; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

private:
    void DecodeStep();
    void CopyFrame();

    InternedName m_name;
    platform::VideoLibrary* m_library = nullptr;
    bool m_opened = false;
    int32_t m_frameCount = 0;
    int32_t m_currentFrame = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    platform::VideoHandle* m_video = nullptr;
    Texture* m_texture = nullptr;
};
