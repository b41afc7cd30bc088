// Video textures: opening a clip and decoding its frames into a texture.
#include "game_engine/render/VideoTexture.h"

#include "game_engine/core/EngineHost.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "platform/video/VideoLibrary.h"

#include <string>

namespace {

// Flags of opening a clip for a texture.
constexpr uint32_t kOpenFlags = 0x100000;

} // namespace

// Plays a clip from the video library into a texture. Update either jumps to the frame a request
// names or, once the library's wait test returns 0, takes one DecodeStep. Both ways decode first
// and then let CopyFrame write the pixels into the locked texture. Without a clip, the stepping
// methods do nothing.
VideoTexture::VideoTexture(InternedName name, platform::VideoLibrary* library)
    : m_name(name), m_library(library)
{
    std::string path = std::string(name.Text()) + ".bik";
    if (EngineHost* host = GetEngineHost()) {
        std::string located;
        if (host->GetFilePath(path.c_str(), located) && !located.empty())
            path = located;
    }
    m_video = m_library ? m_library->Open(path.c_str(), kOpenFlags) : nullptr;
    if (!m_video) {
        EngineLogPrintf(GetEngineLog(), "Bink failure (%s) (%s)\n",
                        m_library ? m_library->LastError() : "no video library", path.c_str());
        return;
    }
    // Decoded frames are counted from 1, so 0 keeps GotoFrame from mistaking its first target for
    // one already shown.
    m_video->lastDecodedFrame = 0;
    m_frameCount = m_video->frameCount;
    m_width = m_video->width;
    m_height = m_video->height;
    if (TextureFactory* textures = TextureFactory::Get())
        m_texture = textures->CreateSizedTexture(name.Text(), m_width, m_height, false);
    m_opened = true;
}

VideoTexture::~VideoTexture()
{
    Close();
}

void VideoTexture::Close()
{
    // The pointers are cleared after their release, so the destructor can follow an explicit Close
    // without releasing twice.
    if (m_video && m_library)
        m_library->Close(m_video);
    m_video = nullptr;
    if (m_texture)
        if (TextureFactory* textures = TextureFactory::Get())
            textures->ReleaseTexture(m_texture);
    m_texture = nullptr;
    m_opened = false;
}

void VideoTexture::CopyFrame()
{
    int32_t pitch = 0;
    uint8_t* pixels = m_texture ? m_texture->Lock(pitch) : nullptr;
    // Without texture memory the copy is skipped, but the clip still moves on.
    if (!pixels)
        return;
    m_library->CopyToBuffer(m_video, pixels, pitch, m_height, 0, 0, platform::kVideoSurfaceArgb32);
    m_texture->Unlock();
}

void VideoTexture::DecodeStep()
{
    m_library->DoFrame(m_video);
    // The number is read and the pixels copied before NextFrame moves the clip on.
    m_currentFrame = m_video->lastDecodedFrame;
    CopyFrame();
    m_library->NextFrame(m_video);
}

Texture* VideoTexture::Update(const CustomMaterial* request)
{
    if (!m_texture || !m_video)
        return nullptr;
    // A requested frame bypasses the wait test, so the request alone sets the pace.
    if (request && (request->setMask & RS_FRAMENO)) {
        GotoFrame(int32_t(request->spare));
        return m_texture;
    }
    if (m_library->Wait(m_video) == 0)
        DecodeStep();
    return m_texture;
}

int32_t VideoTexture::Advance()
{
    if (m_video && m_library->Wait(m_video) == 0)
        DecodeStep();
    // When no frame is due, this is still the number of the last one shown.
    return m_currentFrame;
}

void VideoTexture::AdvanceNoWait()
{
    if (m_video)
        DecodeStep();
}

void VideoTexture::GotoFrame(int32_t frameIndex)
{
    if (!m_video)
        return;
    // The frame comes from the caller's data: keep it within the clip.
    int64_t wanted = int64_t(frameIndex) + 1;
    // In a clip of 100 frames, index 0 gives frame 1, 99 gives 100, 250 gives 100 and -5 gives 1.
    // The lower limit comes last, so a frame count of 0 still yields 1.
    if (wanted > m_frameCount)
        wanted = m_frameCount;
    if (wanted < 1)
        wanted = 1;
    m_currentFrame = int32_t(wanted);
    // Asking for the same frame on each use costs no second decode.
    if (m_video->lastDecodedFrame == m_currentFrame)
        return;
    m_library->Goto(m_video, m_currentFrame, 0);
    m_library->DoFrame(m_video);
    CopyFrame();
}
