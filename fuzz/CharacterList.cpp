// Arbitrary bytes as the account's local character list, read as the character page reads it before
// rewriting it for the world shown: every record kept is four fields that the rewrite can put back on a line
// of their own, and none is of the world shown.
#include "vlclient/frontend/CharacterListFile.h"

#include "utils/AsciiCase.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool Writable(const std::string& field)
{
    return !field.empty() && field.size() <= CharacterListFile::kMaxLineLength &&
           field.find_first_of(",\n") == std::string::npos;
}

bool Sound(const std::vector<std::string>& record)
{
    if (record.size() != 4)
        return false;
    for (const std::string& field : record)
        if (!Writable(field))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string display = "Werner";
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CharacterListFile list;
    list.Read(in, display);
    for (const std::vector<std::string>& record : list.kept)
        if (!Sound(record) || AsciiEqualsNoCase(record[0], display))
            __builtin_trap();
    if (!list.mark.empty() && !Sound(list.mark))
        __builtin_trap();
    return 0;
}
