// A string table for one test: its entries go into the process's string map, which is dropped at the end so
// that the next test reads its own.
#pragma once

#include "utils/VorlaneStringMap.h"

#include <string_view>

namespace testkit {

class StringTableFixture {
public:
    // Entries in the table's own form: "@Key=text" lines.
    explicit StringTableFixture(std::string_view entries = {}) { Add(entries); }
    ~StringTableFixture() { VorlaneStringMap::Destroy(); }
    StringTableFixture(const StringTableFixture&) = delete;
    StringTableFixture& operator=(const StringTableFixture&) = delete;

    // Later entries replace earlier texts of the same key.
    void Add(std::string_view entries) const { VorlaneStringMap::Instance()->Parse(entries); }
};

} // namespace testkit
