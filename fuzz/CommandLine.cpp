// Fuzzes the program's command line: the input is scanned as the line, and split at line feeds into arguments
// that are joined back into a line, scanned again and wiped.
#include "vlclient/shell/CommandLine.h"
#include "vlclient/frontend/ClientOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ClientOptions options;
    CommandLine::Parse(text, options);
    CommandLine::RequestsOfflineTraining(text);
    if (options.CommandLineLoginToken.size() > CommandLine::kMaxTokenLength)
        std::abort();

    std::vector<std::string> args = {"vorlane"};
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        args.push_back(text.substr(start, end - start));
    args.push_back(text.substr(start));
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    const std::string line = CommandLine::Join(static_cast<int>(argv.size()), argv.data());
    ClientOptions joined;
    CommandLine::Parse(line, joined);
    CommandLine::WipeLoginTokens(static_cast<int>(argv.size()), argv.data());
    return 0;
}
