// Fuzzes the news reader: the input is the bytes of a news file.
#include "vlclient/frontend/NewsReader.h"
#include "ui/core/UIDataSource.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* source = new UIDataSource;
    source->Attach(static_cast<UIBaseObject*>(nullptr));
    NewsReader::LoadBytes(*source, std::string_view(reinterpret_cast<const char*>(data), size));
    source->Detach(static_cast<UIBaseObject*>(nullptr));
    return 0;
}
