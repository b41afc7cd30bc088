// The videos that material stages show, opened once each by name.
#pragma once

#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

namespace platform {
class VideoLibrary;
}
class VideoTexture;

// Made by the material factory. A video that fails to open is not remembered, so the next request tries
// again. Videos decode through the registered video library, or the FFmpeg one when none is registered.
class VideoFactory {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Videofactory;

    VideoFactory();
    // Closes and deletes every video.
    ~VideoFactory();
    VideoFactory(const VideoFactory&) = delete;
    VideoFactory& operator=(const VideoFactory&) = delete;

    // The registered factory, or null.
    static VideoFactory* Get();

    // The video of that name, opened on its first request; null when it can't be opened.
    VideoTexture* GetVideo(InternedName name);
    // After a device reset: nothing to do, the textures keep their records.
    void RestoreDeviceObjects() {}
    size_t VideoCount() const { return m_videos.size(); }

private:
    platform::VideoLibrary* Library() const;

    std::map<InternedName, std::unique_ptr<VideoTexture>> m_videos;
};
