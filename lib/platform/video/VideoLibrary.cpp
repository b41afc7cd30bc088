// The registered video library.
#include "platform/video/VideoLibrary.h"

namespace platform {

namespace {

VideoLibrary* g_library = nullptr;

} // namespace

VideoLibrary* VideoLibrary::Get()
{
    return g_library;
}

VideoLibrary* VideoLibrary::Install(VideoLibrary* library)
{
    VideoLibrary* previous = g_library;
    g_library = library;
    return previous;
}

} // namespace platform
