// The world connection's service messages: the map-object synchronisation check, customer-service records
// and appeals, debug shapes, voice-chat host requests and inventory additions by class name.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

// Type 156: the server's view of the loaded map's objects.
class NSyncMessage : public GameMessage {
public:
    struct Record {
        std::string name;
        int32_t mapGuid = 0;
        uint16_t guid = 0;
        int32_t got = 0;
    };

    NSyncMessage();
    // Type 156 and valid, no records.
    explicit NSyncMessage(int32_t checksum);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void AddRecord(std::string name, int32_t mapGuid, uint16_t guid, int32_t got);

    int32_t GetChecksum() const { return m_checksum; }
    const std::vector<Record>& GetRecords() const { return m_records; }

private:
    int32_t m_checksum = 0;
    std::vector<Record> m_records;
};

// Type 158: the customer-service records kept about a player.
class SoulmarkMessage : public GameMessage {
public:
    struct Entry {
        std::string timeText;
        int32_t authorId = 0;
        std::u16string author;
        int32_t kind = 0;
        std::u16string text;
    };

    // Type 158 and valid, no entries.
    SoulmarkMessage();

    void Pack() override;
    void Unpack() override;

    void SetSubjectId(int32_t subjectId);
    int32_t GetSubjectId() const { return m_subjectId; }
    void AddEntry(std::string timeText, int32_t authorId, std::u16string author, int32_t kind,
                  std::u16string text);
    // Copies entry index out; false when there is no such entry.
    bool GetEntry(size_t index, Entry& entry) const;
    bool GetEntryKindAndText(size_t index, int32_t& kind, std::u16string& text) const;
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    int32_t m_subjectId = 0;
    std::vector<Entry> m_entries;
};

// Type 174: customer-service appeals. Category and Sub Category travel only with Request Type 3.
class CSAssistMessage : public GameMessage {
public:
    CSAssistMessage();
    CSAssistMessage(int32_t requestType, int32_t id, std::u16string text, int32_t category,
                    int32_t subCategory);

    void Pack() override;
    void Unpack() override;

    int32_t GetRequestType() const { return m_requestType; }
    int32_t GetId() const { return m_id; }
    const std::u16string& GetText() const { return m_text; }
    int32_t GetCategory() const { return m_category; }
    int32_t GetSubCategory() const { return m_subCategory; }

private:
    int32_t m_requestType = 0;
    int32_t m_id = 0;
    std::u16string m_text;
    int32_t m_category = 0;
    int32_t m_subCategory = 0;
};

// Type 157: a debugging shape from the server: one point with a size (1), three points (2) or two (3).
class DebugDrawMessage : public GameMessage {
public:
    // Type 157, Shape 0, Tag -1, no points.
    DebugDrawMessage();
    DebugDrawMessage(int32_t tag, float value, const MessageVector& point, float size);
    DebugDrawMessage(int32_t tag, float value, const MessageVector& a, const MessageVector& b,
                     const MessageVector& c);
    DebugDrawMessage(int32_t tag, float value, const MessageVector& a, const MessageVector& b);

    void Pack() override;
    void Unpack() override;

    const std::vector<MessageVector>& GetPoints() const { return m_points; }
    int32_t GetTag() const { return m_tag; }
    float GetSize() const { return m_size; }
    float GetValue() const { return m_value; }
    int32_t GetShape() const { return m_shape; }

private:
    std::vector<MessageVector> m_points;
    int32_t m_tag = -1;
    float m_size = 0.0f;
    float m_value = 0.0f;
    int32_t m_shape = 0;
};

// Type 175: asks the server to announce a voice-chat host, at the sender (local) or at an address.
class VoiceHostRequestMessage : public GameMessage {
public:
    VoiceHostRequestMessage();
    // A host at the sender.
    explicit VoiceHostRequestMessage(uint32_t port);
    // A host at an address.
    VoiceHostRequestMessage(std::string address, uint32_t port);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    bool GetRemote() const { return m_remote; }
    uint32_t GetPort() const { return m_port; }
    const std::string& GetAddress() const { return m_address; }

private:
    bool m_remote = false;
    uint32_t m_port = 0;
    std::string m_address;
};

// Type 176: the sender's voice host is gone; the type byte alone.
class VoiceHostKillMessage : public GameMessage {
public:
    // Type 176 and valid.
    VoiceHostKillMessage();

    void Dump(std::string& text) override;
    void Unpack() override;
};

// Type 139: asks the server to put an object of a class into an avatar's inventory.
class AddInventoryRequestMessage : public GameMessage {
public:
    // The type id, which has no name in the type table.
    static constexpr int kType = 139;
    // The receiver keeps at most this many characters of the class name.
    static constexpr size_t kMaxClassNameChars = 255;

    AddInventoryRequestMessage();
    AddInventoryRequestMessage(uint16_t guid, InternedName className);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    InternedName GetClassName() const { return m_className; }

private:
    uint16_t m_guid = 0;
    InternedName m_className{""};
};
