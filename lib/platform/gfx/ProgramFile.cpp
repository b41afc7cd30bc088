// Reading program files by path, with paths that leave the working folder refused.
#include "platform/gfx/ProgramFile.h"

#include <fstream>
#include <iterator>

namespace platform {

namespace {

bool IsSeparator(char c)
{
    // Both slashes count on every platform, so "a\..\b" is split and refused even where a
    // backslash is an ordinary character.
    return c == '/' || c == '\\';
}

// Why the path may not be opened, or empty when it may.
std::string RefusalOf(const std::string& path)
{
    if (path.empty())
        return "no program file named";
    if (IsSeparator(path[0]) || (path.size() > 1 && path[1] == ':'))
        return "absolute program paths are refused: " + path;
    size_t start = 0;
    // Checks one component per turn. "shaders/../x" gives "shaders", then "..", and is refused,
    // while "a..b" passes because the component is compared as a whole. The last turn leaves start
    // past the size, which ends the loop.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, "..") == 0)
            return "program paths may not climb out of the working folder: " + path;
        start = end + 1;
    }
    return {};
}

} // namespace

bool ReadProgramFile(const std::string& path, std::string& text, std::string& error)
{
    text.clear();
    error = RefusalOf(path);
    if (!error.empty())
        return false;
    // Binary mode keeps the bytes as they are in the file, with no newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open the program file " + path;
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read the program file " + path;
        text.clear();
        return false;
    }
    return true;
}

GfxResult CreateProgramFromFile(Device& device, ProgramStage stage, const std::string& path,
                                const std::string& entry, const VertexDeclaration* declaration, Program** out,
                                std::string* listing)
{
    std::string text, error;
    if (!ReadProgramFile(path, text, error)) {
        if (listing)
            *listing = error;
        if (out)
            *out = nullptr;
        // A null out outranks the read failure, as it is an error of the caller whatever the file
        // holds.
        return out ? kGfxFail : kGfxInvalidCall;
    }
    return device.CreateProgram(stage, text, entry, declaration, out, listing);
}

} // namespace platform
