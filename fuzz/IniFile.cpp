// Fuzzes the INI settings-file reader and writer: the input is the file's contents.
#include "utils/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& ScratchPath()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/vorlane-fuzz-ini-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        return std::string(pattern);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ScratchPath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    IniFile ini(path);
    for (const std::string& section : ini.GetSectionNames()) {
        for (const auto& entry : ini.GetSection(section)) {
            ini.ReadInt(section, entry.first, 0);
            ini.ReadFloat(section, entry.first, 0.0);
            ini.ReadBool(section, entry.first, false);
        }
    }
    if (ini.WriteString("Fuzz", "key", "value"))
        ini.ReadString("fuzz", "KEY", "");
    return 0;
}
