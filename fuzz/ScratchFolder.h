// A temporary folder of a fuzz target's own, for the files it writes its input to; removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    // In memory where the system offers a memory file system: a target rewrites its file for every input,
    // and a disk file system writes a truncated file back to the disk when it is closed. VL_FUZZ_SCRATCH,
    // when set, names the one folder to make it in.
    ScratchFolder()
    {
        const char* chosen = std::getenv("VL_FUZZ_SCRATCH");
        for (const char* base : {chosen, "/dev/shm", "/tmp"}) {
            if (base == nullptr || *base == '\0')
                continue;
            std::string pattern = std::string(base) + "/vorlane-fuzz-XXXXXX";
            if (const char* made = mkdtemp(pattern.data())) {
                m_path = made;
                Standing().paths.insert(m_path);
                return;
            }
            if (chosen != nullptr && *chosen != '\0')
                return;
        }
    }
    ~ScratchFolder()
    {
        if (m_path.empty())
            return;
        Standing().paths.erase(m_path);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "/" + name; }

private:
    // The folders made and not yet removed, removed when the process exits: most targets make their rig
    // once and keep it for the whole run, so its folder's owner is never destroyed.
    struct StandingFolders {
        ~StandingFolders()
        {
            std::error_code ignored;
            for (const std::string& path : paths)
                std::filesystem::remove_all(path, ignored);
        }
        std::set<std::string> paths;
    };
    // Made before the first folder is complete, so it ends after every folder that ends at exit.
    static StandingFolders& Standing()
    {
        static StandingFolders folders;
        return folders;
    }

    std::string m_path;
};
