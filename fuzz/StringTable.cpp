// Fuzzes the string table parser and key expansion: the input is the table's text, also expanded as a text.
#include "utils/VorlaneStringMap.h"

#include "utils/FileSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Serves the fuzz input as the string table.
class InputSource final : public FileSource {
public:
    explicit InputSource(const std::string& input) : m_input(input) {}
    bool ReadWholeFile(InternedName, std::string& contents) override
    {
        contents = m_input;
        return true;
    }

private:
    const std::string& m_input;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    InputSource source(input);
    VorlaneStringMap map(source);

    UIString wide;
    for (unsigned char c : input)
        wide.push_back(c);
    UIString expanded;
    map.ExpandKeys(wide, expanded);
    std::string narrow;
    map.ExpandKeysNarrow(input, narrow);
    map.Lookup(input);
    return 0;
}
