// Feeds arbitrary bytes to the markup tokenizer, the token writer, the loader (every include resolves to the
// same bytes) and a template's markup property.
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UITemplate.h"
#include "utils/FileSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// An include in the text brings in the whole text again, so nesting ends only where the loader
// ends it.
class SameBytesSource : public FileSource {
public:
    explicit SameBytesSource(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool ReadWholeFile(InternedName, std::string& contents) override
    {
        contents = m_bytes;
        return true;
    }

private:
    std::string m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initialiser runs on the first input only, and the writer it sets serves the later inputs
    // too.
    static const bool quiet = [] {
        UILog::Instance().SetWriter([](std::string_view) {});
        return true;
    }();
    (void)quiet;

    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t position = 0;
    UIMarkupToken token;
    std::string error;
    std::string written;
    // Counting the reads ends the loop even if calls leave position where it was: 10 bytes allow
    // at most 11 calls. A false return without error text does not stop it.
    for (size_t reads = 0; position < text.size() && reads <= text.size(); ++reads) {
        if (UILoader::ReadToken(token, text, position, error))
            UILoader::WriteToken(token, written);
        else if (!error.empty())
            break;
    }

    // Declared outside the loader's block so that it outlives the loader, which is given a pointer
    // to it.
    SameBytesSource source(text);
    {
        UILoader loader;
        loader.SetFileSource(&source);
        UIObjectList tops;
        loader.LoadFromResource("fuzz.ui", tops, true);
        UILoader::ReleaseUnreferenced(tops);
    }

    UITemplate body;
    body.SetProperty("Template", UINarrowToWide(text));
    UIString markup;
    body.GetProperty("Template", markup);
    return 0;
}
