// One log message on its way to a log device: level, category, source and text.
#pragma once

#include <string>

class LogRecord {
public:
    // Messages longer than this are cut.
    static constexpr size_t kMaxMessageLength = 65536;

    virtual ~LogRecord() = default;

    // The name of a level: "Debug", "Info", "Error", "Security", "Fatal", or the level's decimal text.
    static std::string LevelName(int level);

    // Sets the level and its name together.
    void SetLevel(int level);
    int GetLevel() const { return m_level; }
    const std::string& GetLevelName() const { return m_levelName; }

    void SetSource(const char* source) { m_source = source ? source : ""; }
    const std::string& GetSource() const { return m_source; }
    void SetCategory(const char* category) { m_category = category ? category : ""; }
    const std::string& GetCategory() const { return m_category; }
    // Keeps at most kMaxMessageLength characters.
    void SetMessage(const char* message);
    const std::string& GetMessage() const { return m_message; }

    // A value every record carries and no device reads; 0 for records made by the logging calls.
    void SetTag(int tag) { m_tag = tag; }
    int GetTag() const { return m_tag; }

private:
    int m_tag = 0;
    std::string m_source;
    std::string m_category;
    int m_level = 0;
    std::string m_levelName;
    std::string m_message;
};
