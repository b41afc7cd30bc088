// A fresh temporary directory for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

namespace testkit {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }

    // Full path of a name inside the directory.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file inside the directory (creating sub-directories) and returns its full path.
    std::string Write(const std::string& name, const std::string& contents) const;

    // Reads a whole file inside the directory; empty when it does not exist.
    std::string Read(const std::string& name) const;

private:
    std::string m_path;
};

// Reads a whole file by its full path; empty when it does not exist.
std::string ReadWholeFile(const std::string& path);

} // namespace testkit
