// The wave-file output that OpenAL tests share.
#include "testkit/OpenAlWaveOutput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace testkit {

const std::string& OpenAlWaveOutputPath()
{
    static const pid_t owner = ::getpid();
    static const std::string dir = "/tmp/vl_openal_" + std::to_string(owner);
    static const std::string path = [] {
        std::filesystem::create_directories(dir);
        // Only the process that made the folder removes it: a death test's child runs the exit handlers it
        // inherited, and would take the output from every later OpenAL test of its parent.
        std::atexit([] {
            if (::getpid() == owner)
                std::filesystem::remove_all(dir);
        });
        std::ofstream conf(dir + "/alsoft.conf");
        conf << "[general]\nsample-type = int16\nchannels = stereo\nfrequency = 22050\n"
             << "[wave]\nfile = " << dir << "/out.wav\n";
        ::setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        return dir + "/out.wav";
    }();
    return path;
}

namespace {

// Any test binary that plays through OpenAL links this file: the settings are chosen as the process starts,
// so that no other test's first OpenAL call comes before them.
const bool g_chosenAtStart = !OpenAlWaveOutputPath().empty();

} // namespace

} // namespace testkit
