// The video factory: one video per name.
#include "game_engine/render/VideoFactory.h"

#include "game_engine/render/VideoTexture.h"
#include "platform/video/FfmpegVideoLibrary.h"
#include "platform/video/VideoLibrary.h"

namespace {

// Keeps one opened video per name and hands out plain pointers to it, which stay valid until the
// factory is destroyed. The factory made last is the one Get returns.
VideoFactory* g_factory = nullptr;

} // namespace

VideoFactory::VideoFactory()
{
    g_factory = this;
}

VideoFactory::~VideoFactory()
{
    // A newer factory may have registered itself since; its registration is left alone.
    if (g_factory == this)
        g_factory = nullptr;
    m_videos.clear();
}

VideoFactory* VideoFactory::Get()
{
    return g_factory;
}

platform::VideoLibrary* VideoFactory::Library() const
{
    platform::VideoLibrary* library = platform::VideoLibrary::Get();
    return library ? library : &platform::FfmpegVideoLibrary::Default();
}

VideoTexture* VideoFactory::GetVideo(InternedName name)
{
    const auto found = m_videos.find(name);
    if (found != m_videos.end())
        return found->second.get();
    auto video = std::make_unique<VideoTexture>(name, Library());
    if (!video->IsOpen())
        return nullptr;
    // Taken before the move empties the owning pointer.
    VideoTexture* opened = video.get();
    m_videos[name] = std::move(video);
    return opened;
}
