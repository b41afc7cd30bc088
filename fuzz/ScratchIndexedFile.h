// One file of a scratch folder that each input rewrites, then indexed afresh by the file database as the
// program's start indexes its folder.
#pragma once

#include "ScratchFolder.h"

#include "platform/sys/FileSystem.h"
#include "utils/DatabaseManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class ScratchIndexedFile {
public:
    explicit ScratchIndexedFile(const std::string& name) : m_file(m_folder.File(name.c_str())) {}

    // The working directory is kept.
    void Write(const uint8_t* bytes, size_t size)
    {
        if (std::FILE* out = std::fopen(m_file.c_str(), "wb")) {
            if (size > 0)
                std::fwrite(bytes, 1, size, out);
            std::fclose(out);
        }
        const std::string start = platform::CurrentDirectory();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_folder.Path());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        platform::ChangeDirectory(start);
    }

private:
    ScratchFolder m_folder;
    std::string m_file;
};
