// Fake texture canvases and their factory.
#include "testkit/ui/FakeTextureCanvas.h"

namespace testkit {

// Imitates image loading without files: a canvas holds a preset size and counts as loaded once a
// size is asked for, and the factory makes such canvases from its table of names.
FakeTextureCanvas::FakeTextureCanvas(const std::string& name, int32_t width, int32_t height)
    : m_imageSize{width, height}
{
    SetName(name);
}

void FakeTextureCanvas::GetSize(UIPoint& size)
{
    Load();
    size = m_imageSize;
}

int32_t FakeTextureCanvas::GetWidth()
{
    Load();
    return m_imageSize.x;
}

int32_t FakeTextureCanvas::GetHeight()
{
    Load();
    return m_imageSize.y;
}

void FakeCanvasFactory::AddImage(const std::string& name, int32_t width, int32_t height)
{
    // Adding a name again replaces its size.
    m_images[name] = {width, height};
}

UICanvas* FakeCanvasFactory::CreateCanvas(const UIString& prefix, const UIString& name)
{
    const std::string narrowName = UIWideToNarrow(name);
    // Noted before the lookup, so requests for unknown images are listed too. Prefix "ui" and name
    // "map" give "ui:map", but only "map" is looked up.
    m_requests.push_back(prefix.empty() ? narrowName : UIWideToNarrow(prefix) + ":" + narrowName);
    const auto it = m_images.find(narrowName);
    if (it == m_images.end())
        return nullptr;
    return new FakeTextureCanvas(narrowName, it->second.x, it->second.y);
}

} // namespace testkit
