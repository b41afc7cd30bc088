// The output log object that every debug trace call passes along, and its memory figures.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <cstdio>

// Developer trace output is switched off in this client: the log keeps its state (name, flags, files,
// counter) so it can be handed over, but nothing opens its files and its memory figures read zero.
class OutputLog {
public:
    static constexpr int kFileCount = 3;

    // A null name gives "output.txt".
    explicit OutputLog(const char* name = nullptr);
    virtual ~OutputLog();
    OutputLog(const OutputLog&) = delete;
    OutputLog& operator=(const OutputLog&) = delete;

    // Takes the other log's files, flags and counter and clears them there, so that destroying the other log
    // closes nothing. Null does nothing.
    void TakeOver(OutputLog* other);
    // Flushes every open output file.
    void Flush();

    // Memory figures, all zero.
    double GetWorkingSetSize() const { return 0.0; }
    double GetVirtualMemorySize() const { return 0.0; }
    void GetHeapUsage(double& used, double& free) const
    {
        used = 0.0;
        free = 0.0;
    }
    double GetMemoryValue() const { return 0.0; }

    InternedName Name() const { return m_name; }
    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t Counter() const { return m_counter; }
    // Hands the log an open file to own (closed by the destructor); slot 0 to kFileCount-1. Nothing in the
    // client opens log files; this lets a host or a test give the log one.
    void AdoptFile(int slot, std::FILE* file);
    std::FILE* File(int slot) const { return m_files[slot]; }

private:
    InternedName m_name;
    uint32_t m_flags = 0;
    std::FILE* m_files[kFileCount] = {};
    uint32_t m_counter = 0;
};

// The global output log: set by the program entry, replaced by the user-interface controller; null before.
OutputLog* GetOutputLog();
void SetOutputLog(OutputLog* log);
