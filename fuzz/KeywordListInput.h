// The file source of the keyword-list fuzz targets: every ".lst" is the fuzz input, every other file is read
// from the target's scratch folder, where the compiler writes its ".adb" files.
#pragma once

#include "ScratchFolder.h"

#include "game_engine/render/AsciiDatabase.h"
#include "utils/ChunkReader.h"
#include "utils/LogSink.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KeywordListInput final : public ChunkFileSource {
public:
    KeywordListInput()
    {
        ChunkReader::SetFileSource(this);
        AsciiDatabase::SetTokenEcho(nullptr);
        SetLogSink(&m_quiet);
    }

    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        const std::string_view text = name.Text();
        std::string contents;
        if (text.ends_with(".lst")) {
            contents.assign(reinterpret_cast<const char*>(data), size);
        } else {
            std::ifstream file(text.starts_with("/") ? std::string(text) : scratch.File(name.Text()),
                               std::ios::binary);
            if (!file)
                return nullptr;
            contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        length = static_cast<uint32_t>(contents.size());
        auto copy = std::make_unique<uint8_t[]>(contents.size() + 1);
        std::memcpy(copy.get(), contents.data(), contents.size());
        return copy;
    }

    // Compiles the input as the list of that name into the scratch folder; false when nothing was written.
    bool Compile(const char* list, const char* keyword)
    {
        if (scratch.Path().empty())
            return false;
        AsciiDatabase compiler;
        return compiler.Compile(keyword, scratch.File(list).c_str());
    }

    // The section names of a list compiled into the scratch folder.
    std::vector<InternedName> Sections(const char* list)
    {
        std::vector<InternedName> names;
        AsciiDatabase database(scratch.File(list).c_str());
        database.FindSectionsWithPrefix("", names);
        return names;
    }

    ScratchFolder scratch;
    const uint8_t* data = nullptr;
    size_t size = 0;

private:
    DiscardingLogSink m_quiet;
};
