// A bug report typed on the bug-report pane.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Type 137: the client's version, the reporter's choices, where it happened and the two texts. Bug Type,
// Repeat and Location travel in 4 bits each (-1, not chosen, travels as 15), Location Index in 8.
class BugReportMessage : public GameMessage {
public:
    static constexpr size_t kMaxSummaryUnits = 128;
    static constexpr size_t kMaxDescriptionUnits = 2048;

    // The pane's choices as they travel.
    struct Record {
        uint32_t versionMajor = 0;
        uint32_t versionMinor = 0;
        std::string versionText;
        int32_t bugType = -1;
        int32_t repeat = -1;
        int32_t location = -1;
        int32_t locationIndex = 0;
        MessageVector position;
        std::u16string summary;
        std::u16string description;
    };

    // Type 137 and valid, nothing chosen.
    BugReportMessage();
    // Keeps the first kMaxSummaryUnits units of the summary and kMaxDescriptionUnits of the description.
    explicit BugReportMessage(Record record);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const Record& GetRecord() const { return m_record; }

    // The names the dump prints: "crash" ... "other" for 0 to 5, "invalid type" for -1, else
    // "<unknown type>"; "zone" ... "vehicle training" for 0 to 5, "invalid location" for -1, else
    // "<unknown location>".
    static const char* GetBugTypeName(int32_t bugType);
    static const char* GetLocationName(int32_t location);

private:
    Record m_record;
};
