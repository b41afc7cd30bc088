// Where the command parser reads batch files from: a source of whole files by name.
#pragma once

#include "utils/InternedName.h"

#include <string>

// The file database implements this; tests give in-memory files.
class FileSource {
public:
    virtual ~FileSource() = default;

    // Reads the named file whole into contents (replacing them). False when the file can't be read; an
    // implementation may also answer false for an empty file.
    virtual bool ReadWholeFile(InternedName name, std::string& contents) = 0;
};
