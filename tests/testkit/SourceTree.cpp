// Finds the source tree from the running program's place in its build folder.
#include "testkit/SourceTree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef VL_SOURCE_FROM_BUILD
#error "VL_SOURCE_FROM_BUILD names the source tree relative to the build's root"
#endif

namespace testkit {
namespace {

namespace fs = std::filesystem;

// Climbs from the executable's folder to the first one holding CMakeCache.txt, applies
// VL_SOURCE_FROM_BUILD there and accepts the result only if it contains tests/fixtures. SourceDir
// keeps the answer, and the other two paths are built on it.
std::string FindSourceDir()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (fs::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (fs::exists(folder / "CMakeCache.txt", error)) {
                const fs::path source = fs::weakly_canonical(folder / VL_SOURCE_FROM_BUILD, error);
                if (!error && fs::is_directory(source / "tests" / "fixtures", error))
                    return source.string();
                // The nearest build root decides; folders above it are not tried.
                break;
            }
            // The parent of the root is the root itself, so the loop would not end without this.
            if (folder == folder.root_path())
                break;
        }
    }
    std::fprintf(stderr,
                 "testkit: the source tree was not found from %s (no CMakeCache.txt above it, or no "
                 "tests/fixtures where the build says the sources are)\n",
                 program.c_str());
    std::abort();
}

} // namespace

const std::string& SourceDir()
{
    // The search runs once, on first use.
    static const std::string dir = FindSourceDir();
    return dir;
}

std::string FixturesDir()
{
    return SourceDir() + "/tests/fixtures";
}

std::string DataDir()
{
    return SourceDir() + "/data";
}

} // namespace testkit
