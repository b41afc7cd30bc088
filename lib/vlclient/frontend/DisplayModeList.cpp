// The resolution list of the video options: the walk over the adapter's modes and its data items.
#include "vlclient/frontend/DisplayModeList.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIString.h"
#include "vlclient/shell/Renderer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Turns the renderer's mode table into data items and maps a window size to an item's index. Sizes
// run from AdapterModes through Select into Fill, which numbers them from 0; Offer can then append
// one more with the next number. Lookups compare item names, so adding and finding an item both
// depend on ItemName giving the same text for the same size.
std::vector<DisplayModeSize> DisplayModeList::AdapterModes()
{
    std::vector<DisplayModeSize> modes;
    Renderer* renderer = Renderer::Instance();
    if (renderer == nullptr)
        return modes;
    RendererAdapter adapter;
    if (!renderer->GetAdapterInfo(0, adapter) || adapter.currentDevice >= adapter.deviceCount)
        return modes;
    const RendererDevice& device = adapter.devices[adapter.currentDevice];
    // The second bound keeps the index inside the fixed mode array even if the reported count is
    // larger.
    for (uint32_t m = 0; m < device.modeCount && m < RendererDevice::kMaxModes; ++m)
        modes.push_back(
            {static_cast<int32_t>(device.modes[m].width), static_cast<int32_t>(device.modes[m].height)});
    return modes;
}

std::vector<DisplayModeSize> DisplayModeList::Select(const std::vector<DisplayModeSize>& modes)
{
    std::vector<DisplayModeSize> kept;
    int32_t previousWidth = 0;
    for (const DisplayModeSize& mode : modes) {
        // Equal widths go on, so 1280 x 720 followed by 1280 x 1024 does not end the walk, but 640
        // after 1280 does.
        if (mode.width < previousWidth)
            break;
        // Updated before the shape test, so a rejected mode also counts for the next comparison.
        previousWidth = mode.width;
        // Integer arithmetic: 1280 gives 960 and 1024, so 1280 x 960 and 1280 x 1024 stay while
        // 1280 x 720 is dropped. Repeated sizes are kept.
        if (mode.height == mode.width * 3 / 4 || mode.height == mode.width * 4 / 5)
            kept.push_back(mode);
    }
    return kept;
}

namespace {

std::string ItemName(int32_t width, int32_t height)
{
    char name[48];
    std::snprintf(name, sizeof name, "%d x %d", width, height);
    return name;
}

const UIData* FindSize(const UIDataSource& source, int32_t width, int32_t height)
{
    const std::string name = ItemName(width, height);
    for (const UIData* item : source.GetItems())
        if (item->GetName() == name)
            return item;
    return nullptr;
}

void AddItem(UIDataSource& source, const DisplayModeSize& size, int32_t index)
{
    auto* item = new UIData;
    item->SetName(ItemName(size.width, size.height).c_str());
    item->SetProperty("width", UINarrowToWide(std::to_string(size.width)));
    item->SetProperty("height", UINarrowToWide(std::to_string(size.height)));
    item->SetProperty("index", UINarrowToWide(std::to_string(index)));
    source.AddChild(item);
}

} // namespace

void DisplayModeList::Fill(UIDataSource& source, const std::vector<DisplayModeSize>& sizes)
{
    source.Clear();
    int32_t index = 0;
    for (const DisplayModeSize& size : sizes)
        AddItem(source, size, index++);
}

int32_t DisplayModeList::IndexOf(const UIDataSource& source, int32_t width, int32_t height)
{
    const UIData* item = FindSize(source, width, height);
    if (item == nullptr)
        return 0;
    // Stays empty if no text is read, which atoi turns into 0.
    std::string index;
    item->GetPropertyNarrow("index", index);
    return std::atoi(index.c_str());
}

int32_t DisplayModeList::Offer(UIDataSource& source, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || FindSize(source, width, height) != nullptr)
        return IndexOf(source, width, height);
    // Continues Fill's numbering: with items 0 to 3 present, the new one gets 4.
    const auto index = static_cast<int32_t>(source.GetItems().size());
    AddItem(source, {width, height}, index);
    return index;
}
