// The definitions fixture: a resource database driven by its own commands.
#include "support/DefinitionsFixture.h"

#include "testkit/AdbWriter.h"
#include "testkit/TempDir.h"
#include "utils/FileBuffer.h"

#include <cstring>
#include <sstream>

namespace testkit {

namespace {

// Builds a ResourceDatabase from an empty buffer or from a compiled file's bytes, then changes it
// by passing word lists to its command callback. Define stores the resource's name in m_current
// and each later Set adds a property to that resource, so Define must come first. Both return the
// fixture, which lets calls be chained.
const InternedName kDatabaseName("game_objects");

std::unique_ptr<FileBuffer> NoCompiledFile()
{
    return std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u);
}

std::unique_ptr<FileBuffer> CompiledFile(const AdbWriter& compiled)
{
    TempDir dir;
    const std::string path = dir.File("game_objects.adb");
    // A failed write gives the empty buffer, so a test sees missing resources rather than an error
    // from here.
    if (!compiled.Write(path))
        return NoCompiledFile();
    const std::string bytes = dir.Read("game_objects.adb");
    // The bytes go into an array handed over to the FileBuffer, because the string dies when this
    // function returns.
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return std::make_unique<FileBuffer>(InternedName("game_objects.adb"), std::move(data),
                                        static_cast<uint32_t>(bytes.size()), true);
}

} // namespace

DefinitionsFixture::DefinitionsFixture()
    : m_database(std::make_unique<ResourceDatabase>(kDatabaseName, *NoCompiledFile()))
{
}

DefinitionsFixture::DefinitionsFixture(const AdbWriter& compiled)
    : m_database(std::make_unique<ResourceDatabase>(kDatabaseName, *CompiledFile(compiled)))
{
}

DefinitionsFixture::~DefinitionsFixture()
{
    m_database.reset(); // before the parser it registered with
}

void DefinitionsFixture::Command(ResourceDatabase::Command command, std::vector<std::string> args)
{
    m_database->CommandCallback(command, args);
}

DefinitionsFixture& DefinitionsFixture::Define(const std::string& name, const std::string& parent)
{
    m_current = name;
    Command(ResourceDatabase::kAddResource, {"add_resource", name});
    if (!parent.empty())
        Command(ResourceDatabase::kSetResourceParent, {"set_resource_parent", "game_objects", name, parent});
    return *this;
}

DefinitionsFixture& DefinitionsFixture::Set(const std::string& key, const std::string& words)
{
    std::vector<std::string> split;
    std::istringstream stream(words);
    // Any run of whitespace separates words, so two blanks in a row add no empty word; SetWords is
    // the way to pass one.
    for (std::string word; stream >> word;)
        split.push_back(word);
    return SetWords(key, split);
}

DefinitionsFixture& DefinitionsFixture::SetWords(const std::string& key,
                                                 const std::vector<std::string>& words)
{
    // The command's own name leads the list: Set("max_integrity", "80") after Define("trmlite")
    // sends add_property, trmlite, max_integrity, 80.
    std::vector<std::string> args{"add_property", m_current, key};
    args.insert(args.end(), words.begin(), words.end());
    Command(ResourceDatabase::kAddProperty, std::move(args));
    return *this;
}

Resource* DefinitionsFixture::Find(const std::string& name)
{
    return m_database->Find(InternedName(name.c_str()));
}

} // namespace testkit
