// A temporary folder of a fuzz target's own, for the files it writes its input to; removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    // In memory where the system offers a memory file system: a target rewrites its file for every input,
    // and a disk file system writes a truncated file back to the disk when it is closed.
    ScratchFolder()
    {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/vorlane-fuzz-XXXXXX";
            if (const char* made = mkdtemp(pattern.data())) {
                m_path = made;
                return;
            }
        }
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
