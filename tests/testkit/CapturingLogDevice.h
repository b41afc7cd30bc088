// A log device that keeps a copy of every record it is given, for tests of what reaches a device.
#pragma once

#include "utils/LogDevice.h"

#include <string>
#include <vector>

namespace testkit {

class CapturingLogDevice final : public LogDevice {
public:
    void Write(const LogRecord& record) override { m_records.push_back(record); }
    void Update() override { ++m_updates; }

    const std::vector<LogRecord>& Records() const { return m_records; }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const LogRecord& record : m_records)
            messages.push_back(record.GetMessage());
        return messages;
    }
    int Updates() const { return m_updates; }
    void Clear() { m_records.clear(); }

private:
    std::vector<LogRecord> m_records;
    int m_updates = 0;
};

} // namespace testkit
