// The working directory the program started in.
#include "utils/StartupDirectory.h"

#include "platform/sys/FileSystem.h"

namespace {
// Keeps one directory for the whole process, which PathOf joins to file names. Get falls back on
// Record when nothing was set, so the directory has to be recorded before the program changes its
// working directory.
std::string g_directory;
// A separate flag, because an empty directory counts as recorded too.
bool g_recorded = false;
} // namespace

void StartupDirectory::Record()
{
    Set(platform::CurrentDirectory());
}

void StartupDirectory::Set(const std::string& directory)
{
    g_directory = directory;
    g_recorded = true;
}

const std::string& StartupDirectory::Get()
{
    if (!g_recorded)
        Record();
    return g_directory;
}

std::string StartupDirectory::PathOf(const std::string& file)
{
    const std::string& dir = Get();
    if (dir.empty())
        return file;
    return dir.back() == '/' ? dir + file : dir + "/" + file;
}
