// The output log's state and hand-over.
#include "utils/OutputLog.h"

namespace {
OutputLog* g_outputLog = nullptr;
}

OutputLog::OutputLog(const char* name) : m_name(name ? name : "output.txt")
{
}

OutputLog::~OutputLog()
{
    // A log that ends while it is the global one leaves none behind, not a freed one.
    if (g_outputLog == this)
        g_outputLog = nullptr;
    for (std::FILE*& file : m_files) {
        if (file)
            std::fclose(file);
        file = nullptr;
    }
}

void OutputLog::TakeOver(OutputLog* other)
{
    if (!other || other == this)
        return;
    for (int i = 0; i < kFileCount; ++i) {
        m_files[i] = other->m_files[i];
        other->m_files[i] = nullptr;
    }
    m_flags = other->m_flags;
    m_counter = other->m_counter;
    other->m_flags = 0;
    other->m_counter = 0;
}

void OutputLog::Flush()
{
    for (std::FILE* file : m_files)
        if (file)
            std::fflush(file);
}

void OutputLog::AdoptFile(int slot, std::FILE* file)
{
    if (slot < 0 || slot >= kFileCount)
        return;
    if (m_files[slot])
        std::fclose(m_files[slot]);
    m_files[slot] = file;
}

OutputLog* GetOutputLog()
{
    return g_outputLog;
}

void SetOutputLog(OutputLog* log)
{
    g_outputLog = log;
}
