// Saving, setting and restoring the disk-read switch and the parser's permitted handlers.
#include "utils/ScriptRunGuard.h"

#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"

// Saves the database's disk-read switch and the parser's two permitted handlers, sets them for the
// guard's lifetime and writes the saved values back on destruction, so nested guards destroyed in
// reverse order each restore what the outer one had set.
ScriptRunGuard::ScriptRunGuard(DatabaseManager* database, CommandParser* parser, CommandHandler* first,
                               CommandHandler* second)
    : m_database(database), m_parser(parser)
{
    if (m_database) {
        m_previousDiskRead = m_database->DiskReadAllowed;
        m_database->DiskReadAllowed = 1;
    }
    if (m_parser) {
        // Both must be read before SetSecureHandlers replaces them.
        m_previousFirst = m_parser->SecureHandler1();
        m_previousSecond = m_parser->SecureHandler2();
        m_parser->SetSecureHandlers(first, second);
    }
}

ScriptRunGuard::~ScriptRunGuard()
{
    if (m_parser)
        m_parser->SetSecureHandlers(m_previousFirst, m_previousSecond);
    if (m_database)
        m_database->DiskReadAllowed = m_previousDiskRead;
}
