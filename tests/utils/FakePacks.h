// In-memory packs and a recording pack builder, for tests of the file database.
#pragma once

#include "utils/PackFile.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

// Contents of a fake entry; "" stands for an entry recorded empty and "!damaged" for a damaged one.
using PackContents = std::map<std::string, std::string>;

// ReadEntry and ValidateEntry share one lookup, so an entry that can't be read also fails
// validation.
class FakePack final : public PackFile {
public:
    FakePack(std::string path, bool open) : m_path(std::move(path)), m_open(open) {}
    const std::string& Path() const override { return m_path; }
    bool IsOpen() const override { return m_open; }

    std::unique_ptr<uint8_t[]> ReadEntry(const PackEntry& entry, InternedName name, uint32_t& length) override
    {
        return Read(entry, name, length);
    }
    std::unique_ptr<uint8_t[]> ValidateEntry(const PackEntry& entry, InternedName name,
                                             uint32_t& length) override
    {
        return Read(entry, name, length);
    }

    PackContents contents;

private:
    std::unique_ptr<uint8_t[]> Read(const PackEntry&, InternedName name, uint32_t& length)
    {
        // The lookup goes by name, not by the entry's offset, and compares exactly. InternedName
        // gives lower-case text, so the keys in contents must be lower case.
        const auto found = contents.find(name.Text());
        // A closed pack, an unknown name, an empty entry and a damaged one all give null, and
        // length is then left as it was.
        if (!m_open || found == contents.end() || found->second.empty() || found->second == "!damaged")
            return nullptr;
        auto data = std::make_unique<uint8_t[]>(found->second.size());
        std::copy(found->second.begin(), found->second.end(), data.get());
        length = static_cast<uint32_t>(found->second.size());
        return data;
    }

    std::string m_path;
    bool m_open;
};

// What a builder was asked to do.
struct BuilderLog {
    std::string name;
    uint32_t version = 0;
    std::vector<std::pair<std::string, std::string>> added; // name, source path
    int lists = 0;
    int writes = 0;
};

class FakeBuilder final : public PackBuilder {
public:
    explicit FakeBuilder(BuilderLog& log) : m_log(log) {}
    void AddFile(InternedName name, const std::string& sourcePath) override
    {
        m_log.added.emplace_back(name.Text(), sourcePath);
    }
    void List() override { ++m_log.lists; }
    void Write() override { ++m_log.writes; }

private:
    // Refers to a log owned by the factory, so what was recorded can still be checked after the
    // builder is gone.
    BuilderLog& m_log;
};

class FakePackFactory final : public PackFactory {
public:
    // Registers itself on construction and keeps the factory it replaces for the destructor;
    // nested instances therefore have to be destroyed in reverse order.
    FakePackFactory() : m_previous(SetPackFactory(this)) {}
    ~FakePackFactory() override { SetPackFactory(m_previous); }

    // Packs that "exist", by name.
    std::map<std::string, PackContents> packs;
    // Every open asked for: name and directory.
    std::vector<std::pair<std::string, std::string>> opened;
    std::deque<BuilderLog> builders; // a deque keeps each log in place for its builder

    std::unique_ptr<PackFile> Open(const std::string& name, const std::string& directory,
                                   PackEntryIndex& index) override
    {
        // Recorded before the lookup, so a request for a pack that doesn't exist counts too.
        opened.emplace_back(name, directory);
        const auto found = packs.find(name);
        // A missing pack is not a null result but a closed one: IsOpen is false and the index gets
        // no entries.
        auto pack = std::make_unique<FakePack>(directory + "/" + name + ".pak", found != packs.end());
        if (found == packs.end())
            return pack;
        pack->contents = found->second;
        uint32_t offset = 0;
        // The map runs in name order and each offset is the sum of the sizes before it: "base" in
        // base.txt and "older" in shared.txt give offsets 0 and 4.
        for (const auto& [entryName, bytes] : found->second) {
            PackEntry entry;
            entry.packPath = pack->Path();
            // A plain pointer that survives returning the unique_ptr, since the object itself
            // doesn't move; the entry must not be used once the pack is destroyed.
            entry.pack = pack.get();
            entry.offset = offset;
            entry.unpackedSize = static_cast<uint32_t>(bytes.size());
            entry.storedSize = entry.unpackedSize;
            entry.version = 2;
            offset += entry.storedSize;
            // emplace leaves a name that is already in the index alone, so the pack opened first
            // keeps it.
            index.emplace(InternedName(entryName.c_str()), entry);
        }
        return pack;
    }

    std::unique_ptr<PackBuilder> NewBuilder(const std::string& name, uint32_t version) override
    {
        builders.push_back({name, version, {}, 0, 0});
        return std::make_unique<FakeBuilder>(builders.back());
    }

private:
    PackFactory* m_previous;
};

} // namespace fakes
