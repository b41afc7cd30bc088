// Parsing of track index text, checking every entry against the track it describes.
#include "vlclient/shell/TrackIndex.h"

#include "utils/LogSink.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// One whole signed decimal number, as the index writes them.
bool ParseNumber(const std::string& token, int64_t& value)
{
    // Eighteen characters hold at most 18 digits, which fit in int64_t, so the conversion cannot
    // overflow.
    if (token.empty() || token.size() > 18)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(token.c_str(), &end, 10);
    // The whole token must be consumed: "12x" stops at the x and fails.
    return errno == 0 && *end == '\0';
}

} // namespace

// The index is not cleared first, so entries it already holds stay unless a line repeats their
// name.
std::size_t ParseTrackIndex(const std::string& text, std::size_t trackSize, TrackIndex& index)
{
    std::istringstream lines(text);
    std::string line;
    std::size_t taken = 0;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string name;
        std::string numbers[4];
        if (!(fields >> name)) {
            continue; // blank line
        }
        int64_t values[4] = {0, 0, 0, 0};
        bool complete = true;
        // Stops at the first missing or malformed field. Text after the fourth number is ignored.
        for (int i = 0; i < 4 && complete; ++i)
            complete = static_cast<bool>(fields >> numbers[i]) && ParseNumber(numbers[i], values[i]);
        // Entries taken from earlier lines remain in the index and in the count.
        if (!complete)
            break;
        const int64_t offset = values[0];
        const int64_t length = values[1];
        const int64_t rate = values[2];
        const int64_t bits = values[3];
        // Checking the offset first keeps the subtraction from wrapping, and subtracting avoids an
        // overflowing sum. In a track of 1000 bytes, offset 900 leaves 100: length 100 fits, 101
        // does not.
        const bool inside = offset >= 0 && length > 0 && static_cast<uint64_t>(offset) <= trackSize &&
                            static_cast<uint64_t>(length) <= trackSize - static_cast<uint64_t>(offset);
        if (!inside || (bits != 8 && bits != 16) || rate < 4000 || rate > 96000) {
            LogWrite(LOG_ERROR, "Audio", "ParseTrackIndex",
                     "track index line %d (%s) skipped: offset %lld, length %lld, rate %lld, bits %lld do "
                     "not fit a "
                     "track of %zu bytes",
                     lineNumber, name.c_str(), static_cast<long long>(offset), static_cast<long long>(length),
                     static_cast<long long>(rate), static_cast<long long>(bits), trackSize);
            continue;
        }
        index[InternedName(name.c_str())] =
            TrackIndexEntry{static_cast<uint32_t>(offset), static_cast<uint32_t>(length),
                            static_cast<uint32_t>(rate), static_cast<uint32_t>(bits)};
        // Counts lines, not distinct names, so a repeated name adds two here but leaves one entry.
        ++taken;
    }
    return taken;
}
