// A file database over one temporary directory, for tests of readers that go through the file database:
// files written into the directory are found by name once Refresh has indexed them.
#pragma once

#include "platform/sys/FileSystem.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"

#include <string>

namespace testkit {

class DiskFileDatabase {
public:
    DiskFileDatabase() : m_start(platform::CurrentDirectory()) { Refresh(); }
    ~DiskFileDatabase()
    {
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }
    DiskFileDatabase(const DiskFileDatabase&) = delete;
    DiskFileDatabase& operator=(const DiskFileDatabase&) = delete;

    // A new database that indexes the directory as it is now, with disk reads allowed.
    void Refresh()
    {
        DatabaseManager::Destroy();
        platform::ChangeDirectory(directory.Path());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        platform::ChangeDirectory(m_start);
    }
    // Writes a file into the directory and indexes it.
    void Add(const std::string& name, const std::string& contents)
    {
        directory.Write(name, contents);
        Refresh();
    }

    // The database's commands register with it (when no other parser is the global one).
    CommandParser parser;
    TempDir directory;

private:
    std::string m_start;
};

} // namespace testkit
