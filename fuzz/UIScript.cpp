// Runs fuzz bytes as an event script on a button of a page, the way a click runs its "OnPress": through the
// client's script engine into a command parser whose one command records its arguments. Every command must
// arrive with its token, and the parser's restriction must be what it was before the run.
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "utils/CommandHandler.h"
#include "utils/CommandParser.h"
#include "utils/LogSink.h"
#include "vlclient/scripting/ClientScriptEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <strings.h>

namespace {

class ProbeCommand final : public CommandHandler {
public:
    ProbeCommand() { AddToken(InternedName("probe"), 0); }
    void CommandCallback(int, const std::vector<std::string>& args) override
    {
        // Command names match whatever their case.
        if (args.empty() || strcasecmp(args[0].c_str(), "probe") != 0)
            __builtin_trap();
    }
};

// A handler with no commands: while it is the only permitted one, nothing else runs.
class NoCommands final : public CommandHandler {
public:
    void CommandCallback(int, const std::vector<std::string>&) override {}
};

struct Harness {
    Harness()
    {
        SetLogSink(&sink);
        parser.SetSecureHandlers(&restriction, nullptr);
    }

    DiscardingLogSink sink;
    CommandParser parser;
    ProbeCommand probe;
    NoCommands restriction;
    ClientScriptEngine engine{&parser};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    // A fresh page each run, so that properties the scripts set do not pile up.
    auto* page = new UIPage;
    page->Attach(nullptr);
    auto* button = new UIButton;
    button->SetName("Fire");
    page->AddChild(button);
    button->SetProperty("Label", u"a b\n\"quoted\" probe");

    std::string error;
    harness.engine.Run(std::string_view(reinterpret_cast<const char*>(data), size), button, error);
    if (harness.parser.SecureHandler1() != &harness.restriction || harness.parser.SecureHandler2() != nullptr)
        __builtin_trap();
    page->Detach(nullptr);
    return 0;
}
