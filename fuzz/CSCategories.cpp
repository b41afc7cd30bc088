// Fuzzes the customer-service category reader: the input is the category text as the server sends it, read
// by the request form into its two lists.
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIDropdownbox.h"
#include "utils/LogSink.h"
#include "vlclient/hud/HUDCSNewRequest.h"

#include <cstddef>
#include <cstdint>

namespace {

class FuzzRequest final : public HUDCSNewRequest {
public:
    UIString text;

protected:
    UIString GetCategoryText() override { return text; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    auto* page = new UIPage;
    page->SetName("CSNewRequest");
    auto* categories = new UIDataSource;
    categories->SetName("Category0Data");
    page->AddChild(categories);
    auto* category = new UIDropdownbox;
    category->SetName("Category0");
    category->SetDataSource(categories);
    page->AddChild(category);
    auto* sub = new UIDropdownbox;
    sub->SetName("Category1");
    page->AddChild(sub);
    {
        FuzzRequest request;
        request.Attach(page);
        // Bytes are the text's units, as the server's 8-bit text arrives.
        request.text.assign(data, data + size);
        request.LoadCategories();
        request.Detach();
    }
    SetLogSink(nullptr);
    return 0;
}
