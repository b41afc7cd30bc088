// The reader of the account's local character list, "characters_<account>.txt", which the character page
// rewrites whenever it lists the characters of a world.
#pragma once

#include <istream>
#include <string>
#include <vector>

// One line of the file: "<world display name>,<character>,<empire>,<flag>,<world>", the flag "1" on the
// character entered last. A record keeps the four fields other than the flag.
struct CharacterListFile {
    // Lines longer than this are read as several lines of this many characters.
    static constexpr size_t kMaxLineLength = 1023;

    // The records of every other world than the one shown under the display name (compared without case),
    // in file order.
    std::vector<std::vector<std::string>> kept;
    // The last record with the flag set, of any world; empty when none has it.
    std::vector<std::string> mark;

    // Reads the lines; a line of fewer than five fields is skipped. Up to five comma-separated fields are
    // taken: leading commas are skipped and a run of commas separates once.
    void Read(std::istream& in, const std::string& display);
};
