// Keyword lists for tests: ".lst" text written to a temporary folder, compiled by our own compiler, and read
// back through the engine's chunk reader as the engine reads its lists.
#pragma once

#include "game_engine/render/AsciiDatabase.h"
#include "utils/ChunkReader.h"

#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace testkit {

// Serves the chunk readers' files from a folder (relative names) or from absolute paths, while it lives.
class KeywordListFiles final : public ChunkFileSource {
public:
    KeywordListFiles() : m_previous(ChunkReader::SetFileSource(this))
    {
        AsciiDatabase::SetTokenEcho(nullptr);
    }
    ~KeywordListFiles() override
    {
        ChunkReader::SetFileSource(m_previous);
        AsciiDatabase::SetTokenEcho(stdout);
    }
    KeywordListFiles(const KeywordListFiles&) = delete;
    KeywordListFiles& operator=(const KeywordListFiles&) = delete;

    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        const std::string text = name.Text();
        std::ifstream in(text.starts_with("/") ? text : dir.File(text), std::ios::binary);
        if (!in)
            return nullptr;
        const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        length = static_cast<uint32_t>(contents.size());
        auto data = std::make_unique<uint8_t[]>(contents.size() + 1);
        std::memcpy(data.get(), contents.data(), contents.size());
        return data;
    }

    // Writes "<list>.lst" and compiles it into "<list>.adb" with the section keyword.
    void Compile(const std::string& list, const char* keyword, const std::string& text)
    {
        dir.Write(list + ".lst", text);
        AsciiDatabase compiler;
        ASSERT_TRUE(compiler.Compile(keyword, dir.File(list).c_str())) << list;
    }

    TempDir dir;

private:
    ChunkFileSource* m_previous;
};

} // namespace testkit
