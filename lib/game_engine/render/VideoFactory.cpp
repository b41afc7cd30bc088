// The video factory: one video per name.
#include "game_engine/render/VideoFactory.h"

#include "game_engine/render/VideoTexture.h"
#include "platform/video/VideoLibrary.h"

namespace {

VideoFactory* g_factory = nullptr;

} // namespace

VideoFactory::VideoFactory()
{
    g_factory = this;
}

VideoFactory::~VideoFactory()
{
    if (g_factory == this)
        g_factory = nullptr;
    for (auto& [name, video] : m_videos)
        delete video;
    m_videos.clear();
}

VideoFactory* VideoFactory::Get()
{
    return g_factory;
}

platform::VideoLibrary* VideoFactory::Library() const
{
    return platform::VideoLibrary::Get();
}

VideoTexture* VideoFactory::GetVideo(InternedName name)
{
    const auto found = m_videos.find(name);
    if (found != m_videos.end())
        return found->second;
    auto* video = new VideoTexture(name, Library());
    if (!video->IsOpen()) {
        delete video;
        return nullptr;
    }
    m_videos[name] = video;
    return video;
}
