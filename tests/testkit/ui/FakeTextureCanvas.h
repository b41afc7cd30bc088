// A texture canvas that stands for an image of a given size, and a canvas factory that makes them by name.
#pragma once

#include "ui/core/UICanvas.h"
#include "ui/core/UICanvasFactory.h"

#include <map>
#include <string>
#include <vector>

namespace testkit {

// Reports its size like a texture that loads on first use; counts the loads and refreshes.
class FakeTextureCanvas : public UICanvas {
public:
    FakeTextureCanvas(const std::string& name, int32_t width, int32_t height);

    UIBaseObject* NewInstance() const override { return nullptr; }
    void GetSize(UIPoint& size) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    void Refresh() override { ++m_refreshes; }

    bool IsLoaded() const { return m_loaded; }
    int GetRefreshCount() const { return m_refreshes; }

private:
    void Load() { m_loaded = true; }

    UIPoint m_imageSize;
    bool m_loaded = false;
    int m_refreshes = 0;
};

// Makes a FakeTextureCanvas for every image name it was given (prefix ignored) and records each request.
class FakeCanvasFactory : public UICanvasFactory {
public:
    void AddImage(const std::string& name, int32_t width, int32_t height);

    UICanvas* CreateCanvas(const UIString& prefix, const UIString& name) override;

    // "prefix:name" (or "name" with an empty prefix) of every request, in order.
    const std::vector<std::string>& Requests() const { return m_requests; }

private:
    std::map<std::string, UIPoint> m_images;
    std::vector<std::string> m_requests;
};

} // namespace testkit
