// Console lines through the file database's commands, in a working folder of the target's own that holds a
// few loose files and a subfolder, made afresh for every input; only the database's commands and the
// parser's own ("batch" and the like) act, as while the program opens its packs. Each input is split into
// at most 32 lines. Packs are built, opened, listed, validated and extracted by the seeds' lines.
// Whatever the lines, the process ends in the working folder or below it, and the folder beside it keeps
// exactly its one file: no command writes, moves or makes anything outside.
#include "ConsoleLines.h"
#include "ScratchFolder.h"

#include "platform/sys/FileSystem.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/FatalError.h"
#include "utils/LogSink.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr size_t kMaxLines = 32;
constexpr const char* kKeptText = "kept";

// A damaged pack ends the program; here the reader carries on, as the pack target checks it does.
void IgnoreFatal(const char*)
{
}

void WriteText(const std::filesystem::path& path, const char* text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rig {
    Rig()
    {
        SetLogSink(&sink);
        SetFatalErrorHandler(&IgnoreFatal);
        root = scratch.Path();
        std::filesystem::create_directories(root / "outside");
        WriteText(root / "outside" / "keep.txt", kKeptText);
    }

    // A fresh working folder: two loose files, one of them a script, and a subfolder with one more.
    void MakeWorkFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root / "work", ignored);
        std::filesystem::create_directories(root / "work" / "sub");
        WriteText(root / "work" / "a.txt", "alpha");
        WriteText(root / "work" / "script.lst", "dir\ndb_pack_list\n");
        WriteText(root / "work" / "sub" / "B.Dat", "beta");
    }

    // Only "work" and "outside" sit in the scratch folder, and "outside" holds its one file unchanged.
    bool OutsideUntouched() const
    {
        std::error_code error;
        size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            const std::string name = entry.path().filename().string();
            if (name != "work" && name != "outside")
                return false;
            ++entries;
        }
        size_t outside = 0;
        for (auto it = std::filesystem::directory_iterator(root / "outside", error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            ++outside;
        return !error && entries == 2 && outside == 1 && ReadText(root / "outside" / "keep.txt") == kKeptText;
    }

    DiscardingLogSink sink;
    ScratchFolder scratch;
    std::filesystem::path root;
    CommandParser parser;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig* rig = new Rig; // kept for the whole run
    if (rig->root.empty())
        __builtin_trap(); // the rig itself must stand
    rig->MakeWorkFolder();
    if (!platform::ChangeDirectory((rig->root / "work").string()))
        __builtin_trap();
    const std::string work = platform::CurrentDirectory();

    DatabaseManager* database = DatabaseManager::Instance();
    rig->parser.SetSecureHandlers(database, nullptr);
    ForEachConsoleLine(data, size, kMaxLines, [&](std::string_view line) { rig->parser.ExecuteLine(line); });
    const std::string where = platform::CurrentDirectory();
    if (where.compare(0, work.size(), work) != 0 || (where.size() > work.size() && where[work.size()] != '/'))
        __builtin_trap(); // the process left the working folder
    rig->parser.SetSecureHandlers(nullptr, nullptr);
    DatabaseManager::Destroy();
    platform::ChangeDirectory(rig->root.string());
    if (!rig->OutsideUntouched())
        __builtin_trap(); // a command wrote, moved or made something outside the working folder
    return 0;
}
