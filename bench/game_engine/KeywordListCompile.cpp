// A 20,000-line keyword list: compiling it with the string table's case-folded hash index, beside a compiler
// that scans the table for every token; and replaying every section of the compiled list, beside running the
// same lines as text through the command parser.
#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineTokenList.h"
#include "game_engine/render/AsciiDatabase.h"
#include "utils/AsciiCase.h"
#include "utils/ChunkReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares two ways of compiling a generated keyword list and two ways of running it. ListFiles
// hands the list text to the chunk reader from memory and keeps compiled files in a scratch
// folder, while ScanningCompiler does the token work alone, with a linear search. For running, the
// compiled sections are replayed into a CountingHandler, and the same lines are also executed as
// text. All four benchmarks count list lines as items, 20,000 to an iteration, so their rates can
// be set side by side.
constexpr int kSections = 2000; // ten lines each

// Material-like sections: a header, shared keywords and values, and names of their own.
std::string MakeList()
{
    std::string text = "# a generated list\n";
    for (int s = 0; s < kSections; ++s) {
        // The section number makes four strings unique to each section: the name and its _diffuse,
        // _detail and _low forms. The string table therefore grows by thousands of entries, while
        // keywords and small values repeat.
        const std::string name = "material_" + std::to_string(s);
        text += "mat_begin " + name + "\n";
        text += "mat_texture " + name + "_diffuse\n";
        text += "mat_texture2 " + name + "_detail 4 4\n";
        text += "mat_state " + std::string(s % 3 ? "opaque" : "glass") + "\n";
        text += "mat_stage 0 modulate_stage\n";
        text += "mat_color ff808080 " + std::to_string(s % 17) + "\n";
        text += "mat_specular " + std::to_string(s % 5) + ".5\n";
        text += "mat_hw 0 " + name + "_low\n";
        text += "mat_flags 0x" + std::to_string(s % 9) + "\n";
        text += "mat_end\n";
    }
    return text;
}

// Files by name: the list text for ".lst" names, the compiled files from the scratch folder otherwise.
class ListFiles final : public ChunkFileSource {
public:
    // m_previous is declared last, so list and folder are already constructed when this object is
    // installed as the file source.
    ListFiles() : m_previous(ChunkReader::SetFileSource(this))
    {
        char pattern[] = "/tmp/vorlane-bench-XXXXXX";
        // mkdtemp fills in the X characters of the array itself, which is why the pattern is a
        // local array and not a literal.
        if (const char* made = mkdtemp(pattern))
            folder = made;
        AsciiDatabase::SetTokenEcho(nullptr);
    }
    ~ListFiles() override
    {
        // The earlier source goes back first, so the reader is not left with a pointer to a
        // destroyed object.
        ChunkReader::SetFileSource(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        std::string contents;
        if (std::string_view(name.Text()).ends_with(".lst")) {
            contents = list;
        } else {
            std::ifstream file(name.Text(), std::ios::binary);
            contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        length = static_cast<uint32_t>(contents.size());
        // The extra byte is zero because make_unique clears the array. It ends the text with a NUL
        // and is not counted in length; an empty or unreadable file gives length 0 and a one-byte
        // buffer.
        auto copy = std::make_unique<uint8_t[]>(contents.size() + 1);
        std::memcpy(copy.get(), contents.data(), contents.size());
        return copy;
    }

    std::string list = MakeList();
    std::string folder;

private:
    ChunkFileSource* m_previous;
};

// The compiler's work without its file: tokens into a table searched string by string, as a plain reading of
// the table would do it.
struct ScanningCompiler {
    // Returns the byte offset of the token in the table, adding it only if no entry matches. Case
    // is ignored, so the first spelling is the one kept. Offsets stay valid when the string
    // reallocates, which pointers would not. Each new token walks the entire table, and that is
    // the cost this benchmark shows.
    int32_t AddStringToken(const std::string& token)
    {
        for (size_t at = 0; at < strings.size(); at += std::strlen(strings.data() + at) + 1)
            if (AsciiEqualsNoCase(strings.data() + at, token))
                return static_cast<int32_t>(at);
        const auto offset = static_cast<int32_t>(strings.size());
        strings += token;
        strings.push_back('\0');
        return offset;
    }
    void CompileLine(const std::string& line)
    {
        EngineTokenList tokens;
        EngineCommandParser::Tokenize(line.data(), line.data() + line.size(), tokens);
        if (tokens.Count() == 0)
            return;
        // A section header becomes a single 0, which cannot be mistaken for a line because other
        // lines start with a count of at least 1. The section name enters the string table, but
        // its offset is not recorded.
        if (AsciiEqualsNoCase(tokens.Get(0), "mat_begin")) {
            words.push_back(0);
            if (tokens.Count() == 2)
                AddStringToken(tokens.Get(1));
            return;
        }
        // A line is stored as its token count and then one offset per token. In the generated list
        // "material_0" takes offset 0, so "mat_texture material_0_diffuse" becomes 2, 11, 23.
        words.push_back(static_cast<int32_t>(tokens.Count()));
        for (size_t i = 0; i < tokens.Count(); ++i)
            words.push_back(AddStringToken(tokens.Get(i)));
    }

    std::string strings;
    std::vector<int32_t> words;
};

// Splits the text at newlines, leaving out empty lines and those that begin with '#'. A last line
// without a newline is kept, because the end of the text then serves as its end.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start && text[start] != '#')
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Counts the words of every call of the list's keywords.
class CountingHandler final : public EngineCommandHandler {
public:
    CountingHandler()
    {
        int id = 0;
        for (const char* keyword : {"mat_begin", "mat_texture", "mat_texture2", "mat_state", "mat_stage",
                                    "mat_color", "mat_specular", "mat_hw", "mat_flags", "mat_end"})
            AddToken(keyword, id++);
    }
    // The total runs on over all iterations; the benchmarks turn it into a figure per iteration
    // with kAvgIterations.
    bool Execute(int, int argc, const char* const*) override
    {
        words += argc;
        return true;
    }
    long words = 0;
};

void BM_CompileWithHashIndex(benchmark::State& state)
{
    ListFiles files;
    const std::string path = files.folder + "/materials";
    for (auto _ : state) {
        // A new compiler for each iteration, so that no pass finds its strings already in the
        // table.
        AsciiDatabase compiler;
        benchmark::DoNotOptimize(compiler.Compile("mat_begin", path.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kSections * 10);
}
BENCHMARK(BM_CompileWithHashIndex)->Unit(benchmark::kMillisecond);

void BM_CompileWithTableScan(benchmark::State& state)
{
    // The lines are split before timing starts, so the loop measures tokenizing and table searches
    // without file access.
    const std::vector<std::string> lines = Lines(MakeList());
    for (auto _ : state) {
        ScanningCompiler compiler;
        for (const std::string& line : lines)
            compiler.CompileLine(line);
        benchmark::DoNotOptimize(compiler.words.data());
    }
    state.SetItemsProcessed(state.iterations() * kSections * 10);
}
BENCHMARK(BM_CompileWithTableScan)->Unit(benchmark::kMillisecond);

void BM_ReplayEverySection(benchmark::State& state)
{
    ListFiles files;
    // Declared before the handler, so the parser exists when the handler adds its keywords and is
    // destroyed after it.
    EngineCommandParser parser;
    CountingHandler handler;
    const std::string path = files.folder + "/materials";
    AsciiDatabase compiler;
    if (!compiler.Compile("mat_begin", path.c_str())) {
        state.SkipWithError("the list did not compile");
        return;
    }
    // Reads back the file just compiled. Loading it and collecting the section names happen before
    // the loop, which leaves only the replay in the measured time.
    AsciiDatabase list(path.c_str());
    std::vector<InternedName> names;
    list.FindSectionsWithPrefix("", names);
    for (auto _ : state)
        for (const InternedName name : names)
            list.ExecuteSection(name, &handler);
    state.SetItemsProcessed(state.iterations() * kSections * 10);
    state.counters["words"] = benchmark::Counter(double(handler.words), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReplayEverySection)->Unit(benchmark::kMillisecond);

void BM_RunEveryLineAsText(benchmark::State& state)
{
    EngineCommandParser parser;
    CountingHandler handler;
    const std::vector<std::string> lines = Lines(MakeList());
    std::string line;
    for (auto _ : state)
        for (const std::string& text : lines) {
            // The parser gets a copy, so the stored lines stay the same for each iteration.
            // Assigning to one string reuses its buffer, though the copying itself is timed.
            line = text;
            parser.ExecuteLine(line.data());
        }
    state.SetItemsProcessed(state.iterations() * kSections * 10);
    state.counters["words"] = benchmark::Counter(double(handler.words), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RunEveryLineAsText)->Unit(benchmark::kMillisecond);

} // namespace
