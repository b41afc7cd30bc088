// The sub-key dispatch of a vehicle mount zone and its seat-number ranges.
#include "game_objects/definitions/MountZoneProperties.h"

#include "game_objects/definitions/ValueParsers.h"

#include <cstring>

namespace {

// Fills one mount zone from its sub-keys: known ones go to members, the rest to the base's raw
// values. The keys are namespace-scope constants, so SetProperty relies on this file's static
// initialisation having run.
const InternedName kNameKey("name");
const InternedName kLocationKey("location");
const InternedName kMountPointIndexesKey("mountpointindexes");
const InternedName kMirrorKey("mirroryposfordismount");

void ParseMountPointIndexes(const char* text, std::vector<int32_t>& target)
{
    // The word is found anywhere in the text and whatever precedes it is ignored: "range 4 7"
    // appends 4, 5 and 6.
    const char* range = text != nullptr ? std::strstr(text, "range") : nullptr;
    if (range == nullptr) {
        ParseIntList(text, target);
        return;
    }
    std::vector<int32_t> ends;
    ParseIntList(range + std::strlen("range"), ends);
    if (ends.size() != 2 || ends[0] >= ends[1])
        return;
    // Widened to 64 bits because the difference of two int32_t bounds can overflow, as with
    // -2000000000 and 2000000000.
    if (static_cast<int64_t>(ends[1]) - ends[0] > MountZoneProperties::kMaxRangeLength)
        return;
    for (int32_t n = ends[0]; n < ends[1]; ++n)
        target.push_back(n);
}

} // namespace

MountZoneProperties::~MountZoneProperties() = default;

void MountZoneProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kNameKey)
        ParseName(text, name);
    else if (key == kLocationKey)
        ParseVector3(text, location);
    else if (key == kMountPointIndexesKey)
        ParseMountPointIndexes(text, mountpointindexes);
    else if (key == kMirrorKey)
        ParseBool(text, mirroryposfordismount);
    else
        ObjectProperties::SetProperty(key, text);
}
