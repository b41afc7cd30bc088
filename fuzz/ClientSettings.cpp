// Fuzzes the client settings and the option store: the input is used as "machine.ini", as "client.ini"
// and as the lines of an option script.
#include "ScratchFolder.h"

#include "utils/CommandParser.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/UserOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct Harness {
    CommandParser parser;
    ClientOptions client;
    std::unique_ptr<UserOptions> store;
    ScratchFolder folder;
    std::string machine = folder.File("machine.ini");
    std::string network = folder.File("client.ini");

    Harness()
    {
        client.SetIniFiles(machine, network);
        store = std::make_unique<UserOptions>(client, UserOptionsServices{});
        // As while an option file runs: only "setoption" and the built-in commands.
        parser.SetSecureHandlers(store.get(), nullptr);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string* path : {&harness.machine, &harness.network}) {
        if (std::FILE* file = std::fopen(path->c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
    harness.client.Load();
    harness.client.LoadLoginServers();
    harness.store->PullVideoSettings();
    harness.parser.ExecuteLine(text);
    OptionList list;
    harness.store->GetOptionList(list);
    return 0;
}
