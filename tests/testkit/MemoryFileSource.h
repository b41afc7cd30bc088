// Whole files kept in memory by name, for tests of code that reads through a FileSource.
#pragma once

#include "utils/FileSource.h"

#include <map>
#include <string>

namespace testkit {

class MemoryFileSource final : public FileSource {
public:
    // Adds or replaces a file; names are found whatever the case of their ASCII letters.
    void Add(const std::string& name, const std::string& contents)
    {
        m_files[InternedName(name.c_str())] = contents;
    }

    bool ReadWholeFile(InternedName name, std::string& contents) override
    {
        ++m_reads;
        const auto found = m_files.find(name);
        if (found == m_files.end())
            return false;
        contents = found->second;
        return true;
    }

    int Reads() const { return m_reads; }

private:
    std::map<InternedName, std::string> m_files;
    int m_reads = 0;
};

} // namespace testkit
