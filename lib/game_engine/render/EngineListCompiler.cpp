// Compiling the engine's keyword lists of a directory, read from disk through the engine's chunk reader.
#include "game_engine/render/EngineListCompiler.h"

#include "game_engine/render/AsciiDatabase.h"
#include "utils/ChunkReader.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// The lists the engine opens compiled, with the begin keyword of each list's family.
struct EngineList {
    const char* name;
    const char* beginKeyword;
};
constexpr EngineList kEngineLists[] = {
    {"materials", "mat_begin"},      {"light3d", "lc_begin"},      {"timeofday", "tod_begin"},
    {"lprops", "lpc_begin"},         {"renderstate", "rsc_begin"}, {"stages", "sc_begin"},
    {"bone_templates", "btc_begin"}, {"arule", "ar_begin"},        {"apackage", "ap_begin"},
    {"lodcurve", "lod_begin"},       {"anims", "anc_begin"},       {"effects", "ef_begin"},
    {"epackage", "efp_begin"},       {"waves", "wav_begin"},
};

// Reads the chunk reader's files straight from disk, by the path they are named with.
class DiskChunkSource final : public ChunkFileSource {
public:
    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        std::ifstream in(name.Text(), std::ios::binary);
        if (!in)
            return nullptr;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        length = uint32_t(bytes.size());
        auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
        std::copy(bytes.begin(), bytes.end(), data.get());
        data[bytes.size()] = 0;
        return data;
    }
};

} // namespace

std::vector<std::string> CompileEngineLists(const std::string& directory, std::vector<std::string>* failed)
{
    std::vector<std::string> compiled;
    DiskChunkSource disk;
    ChunkFileSource* previous = ChunkReader::SetFileSource(&disk);
    AsciiDatabase::SetTokenEcho(nullptr);
    for (const EngineList& list : kEngineLists) {
        const std::string path = (directory.empty() ? std::string(".") : directory) + "/" + list.name;
        if (!std::ifstream(path + ".lst"))
            continue;
        AsciiDatabase compiler;
        if (compiler.Compile(list.beginKeyword, path.c_str()))
            compiled.push_back(list.name);
        else if (failed != nullptr)
            failed->push_back(list.name);
    }
    AsciiDatabase::SetTokenEcho(stdout);
    ChunkReader::SetFileSource(previous);
    return compiled;
}
