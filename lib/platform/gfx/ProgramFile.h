// Program source read from a file by its path, as pixel programs are opened.
#pragma once

#include "platform/gfx/Device.h"

#include <string>

namespace platform {

// Reads the whole file at a relative path. A path that is empty, absolute ("/x", "\x", "C:x") or that has a
// ".." component is refused, so that a name taken from data cannot reach outside the working folder. False,
// with the reason in error, when the path is refused or the file cannot be read.
bool ReadProgramFile(const std::string& path, std::string& text, std::string& error);

// Compiles the text of the file read as above with Device::CreateProgram. A file that cannot be read fails
// with kGfxFail and the reason as listing.
GfxResult CreateProgramFromFile(Device& device, ProgramStage stage, const std::string& path,
                                const std::string& entry, const VertexDeclaration* declaration, Program** out,
                                std::string* listing);

} // namespace platform
