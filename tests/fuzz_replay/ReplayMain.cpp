// Replays fuzz inputs through a fuzz target's entry without libFuzzer: the first argument names the target,
// and every file named after it, and every file of every folder named there (in name order), is read and
// passed to the target's entry once.
//
// Each input is held as GuardedBytes, so that a read past its end stops the run even in a build without
// AddressSanitizer. An empty input runs first, as libFuzzer's does.
#include "FuzzTargetTable.h"
#include "GuardedBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const FuzzTarget* FindTarget(const char* name)
{
    for (size_t i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, name) == 0)
            return &kFuzzTargets[i];
    return nullptr;
}

void PrintUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s <target> <input file or folder>...\ntargets:", program);
    for (size_t i = 0; i < kFuzzTargetCount; ++i)
        std::fprintf(stderr, " %s", kFuzzTargets[i].name);
    std::fprintf(stderr, "\n");
}

bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool Run(const FuzzTarget& target, const std::vector<uint8_t>& bytes)
{
    GuardedBytes input;
    const uint8_t* data = input.Hold(bytes.data(), bytes.size());
    if (data == nullptr)
        return false;
    target.testOneInput(data, bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        PrintUsage(argv[0]);
        return 2;
    }
    const FuzzTarget* target = FindTarget(argv[1]);
    if (target == nullptr) {
        std::fprintf(stderr, "%s: no fuzz target named %s\n", argv[0], argv[1]);
        PrintUsage(argv[0]);
        return 2;
    }
    // The target's initializer sees the command line as libFuzzer would give it: the program and its inputs.
    argv[1] = argv[0];
    --argc;
    ++argv;
    if (target->initialize)
        target->initialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        // Absolute, as some targets change the working directory while they run.
        const std::filesystem::path path = std::filesystem::absolute(argv[i], error);
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(path);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs found\n", argv[0]);
        return 1;
    }

    if (!Run(*target, {}))
        return 1;
    std::vector<uint8_t> bytes;
    for (const std::filesystem::path& path : inputs) {
        if (!ReadWhole(path, bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
            return 1;
        }
        if (!Run(*target, bytes)) {
            std::fprintf(stderr, "%s: cannot map %zu bytes for %s\n", argv[0], bytes.size(), path.c_str());
            return 1;
        }
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
