// Opens the file database to loose disk files and restricts the command parser to chosen handlers for the
// length of one script run, then puts both back as they were.
#pragma once

#include <cstdint>

class CommandHandler;
class CommandParser;
class DatabaseManager;

// Per-user scripts (option and key-map files) live on disk and may only run their own commands. The guard
// restores the earlier state rather than switching off, so a caller that had already opened the disk or
// restricted the parser keeps what it set. Either the database or the parser may be null.
class ScriptRunGuard {
public:
    ScriptRunGuard(DatabaseManager* database, CommandParser* parser, CommandHandler* first,
                   CommandHandler* second);
    ~ScriptRunGuard();
    ScriptRunGuard(const ScriptRunGuard&) = delete;
    ScriptRunGuard& operator=(const ScriptRunGuard&) = delete;

private:
    DatabaseManager* m_database;
    CommandParser* m_parser;
    uint8_t m_previousDiskRead = 0;
    CommandHandler* m_previousFirst = nullptr;
    CommandHandler* m_previousSecond = nullptr;
};
