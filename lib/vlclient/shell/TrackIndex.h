// The text index of a 3D track file: where each sound's PCM lies in the track and how to play it.
#pragma once

#include "utils/InternedName.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct TrackIndexEntry {
    uint32_t offset = 0; // bytes from the start of the track file
    uint32_t length = 0; // bytes
    uint32_t rate = 0;   // frames per second
    uint32_t bits = 0;   // per sample: 8 or 16
};

using TrackIndex = std::map<InternedName, TrackIndexEntry>;

// Reads lines of "name offset length rate bits" into the index, skipping blank lines; reading stops at the
// first other line that does not hold all five values. A repeated name takes the later line's values. An
// entry that reaches past the track's size, has no length, has another bit depth than 8 or 16, or a rate
// outside 4,000..96,000 is skipped with a log line. Returns the number of entries taken.
std::size_t ParseTrackIndex(const std::string& text, std::size_t trackSize, TrackIndex& index);
