// The program entry: the command line in, the client's start-up, run and shutdown, the exit code out.
#include "platform/sys/TerminationSignal.h"
#include "platform/window/Display.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/shell/ClientBoot.h"
#include "vlclient/shell/CommandLine.h"
#include "vlclient/shell/ProgramBootServices.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const CommandLine::Request request = CommandLine::Classify(argc, argv);
    if (request.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    for (const std::string& arg : request.unknown)
        std::fprintf(stderr, "vorlane: unknown argument '%s' ignored (--help lists the arguments)\n",
                     arg.c_str());

    platform::InstallTerminationHandler();
    // The token leaves the environment before anything else runs, so no child process inherits it.
    CommandLine::TakeLoginTokenFromEnvironment(ClientOptions::Global());
    std::string line = CommandLine::Join(argc, argv);
    CommandLine::WipeLoginTokens(argc, argv);

    // "-headless": no window, no sound device and nothing drawn, for machines without a display and for CI.
    const bool headless = request.headless;
    std::string noDisplay;
    if (!headless && !platform::DisplayAnswers(noDisplay)) {
        std::fprintf(stderr, "vorlane: %s; -headless runs without one\n", noDisplay.c_str());
        return 1;
    }
    if (headless) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    ProgramBootServices services;
    services.SetHeadless(headless);
    services.SetDrawsNothing(headless);
    const int code = ClientBoot(services).Run(line);
    CommandLine::Wipe(line);
    return code;
}
