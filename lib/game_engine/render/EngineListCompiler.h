// Compiling the engine's keyword lists ahead of time: every "<list>.lst" of a directory whose name is one of
// the lists the engine opens in compiled form ("materials", "stages", "renderstate", ...) becomes
// "<list>.adb" beside it, as the packing of the start-up data does.
#pragma once

#include <string>
#include <vector>

// Compiles the directory's engine lists; lists it does not hold are skipped. Returns the names of the lists
// compiled; those that could not be read or written are added to `failed` when it is given.
std::vector<std::string> CompileEngineLists(const std::string& directory,
                                            std::vector<std::string>* failed = nullptr);
