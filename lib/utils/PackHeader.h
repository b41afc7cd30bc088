// The head of a pack file: the optional "PACK" tag and version, then five 32-bit words.
#pragma once

#include <cstdint>
#include <cstdio>

struct PackHeader {
    static constexpr uint32_t kSize = 20;
    static constexpr uint32_t kTagSize = 8; // "PACK" and the version

    uint32_t indexStoredSize = 0;
    uint32_t indexUnpackedSize = 0;
    uint32_t fileCount = 0;
    uint32_t indexChecksum = 0;
    uint32_t headerChecksum = 0;
    uint32_t version = 0; // 0 when the file has no tag
    bool tagged = false;  // the file begins with "PACK" and the version

    // Reads the header at the file's position. Versions 0 and 1 are unscrambled and their header checksum is
    // checked against the name sum of the pack file name (name and ".pak"); other versions are taken as
    // they stand. A short header or a failed check ends the program through FatalError; false is returned
    // when a test handler lets it continue.
    bool Read(const char* packFileName, std::FILE* file);

    // Sets the header checksum from the other words and writes the tag (versions 1 and 2), the version and
    // the header (scrambled in versions 0 and 1). False when the file refuses the bytes.
    bool Write(const char* packFileName, std::FILE* file, uint32_t formatVersion);
};
