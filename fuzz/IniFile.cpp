// Fuzzes the INI settings-file reader and writer: the input is the file's contents.
#include "ScratchFolder.h"

#include "utils/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Writes the input to one scratch file, parses it, and reads every entry as an integer, a float
// and a boolean whatever its text. The values are dropped, so a run passes unless something
// crashes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static const std::string path = folder.File("fuzz.ini");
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
    // The read differs from the write only in letter case, and its result goes unchecked.
    if (ini.WriteString("Fuzz", "key", "value"))
        ini.ReadString("fuzz", "KEY", "");
    return 0;
}
