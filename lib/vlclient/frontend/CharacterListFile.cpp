// Reading the local character list.
#include "vlclient/frontend/CharacterListFile.h"

#include "utils/AsciiCase.h"

namespace {

// Splits each line into at most five fields and sorts the records into two results. Read appends
// to kept and overwrites mark without clearing either, so a second call adds to the first.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t i = 0;
    while (fields.size() < 5) {
        while (i < line.size() && line[i] == ',')
            ++i;
        if (i >= line.size())
            break;
        const size_t end = line.find(',', i);
        fields.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        if (end == std::string::npos)
            break;
        i = end;
    }
    return fields;
}

} // namespace

void CharacterListFile::Read(std::istream& in, const std::string& display)
{
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The at == 0 test lets an empty line through once. A line of 1500 characters is read as
        // pieces of 1023 and 477.
        for (size_t at = 0; at < line.size() || at == 0; at += kMaxLineLength) {
            std::vector<std::string> fields = SplitFields(line.substr(at, kMaxLineLength));
            if (fields.size() < 5)
                continue;
            // The flag is tested before the world, so the shown world's character can be the mark
            // too.
            if (fields[3].starts_with('1'))
                mark = {fields[0], fields[1], fields[2], fields[4]};
            if (!AsciiEqualsNoCase(fields[0], display))
                kept.push_back({fields[0], fields[1], fields[2], fields[4]});
            if (line.size() <= kMaxLineLength)
                break;
        }
    }
}
