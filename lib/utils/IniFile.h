// Typed reading and writing of one INI settings file, kept parsed while the file on disk stays the same.
#pragma once

#include "platform/sys/PrivateProfileCache.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Every operation sees the file as it is on disk: the file is read and parsed at the first operation and
// again only once it has changed on disk, and writes replace it whole (see platform::PrivateProfileCache).
// An empty file name, section or key makes an operation fail with the last error kErrorInvalidData: writes
// return false, reads the default. Sections and keys are found whatever their letter case.
class IniFile {
public:
    explicit IniFile(std::string path) : m_profile(std::move(path)) {}

    const std::string& GetPath() const { return m_profile.Path(); }
    // How many times the file has been read and parsed.
    uint64_t LoadCount() const { return m_profile.Loads(); }

    // For its lifetime the file is checked on disk once, at the first operation: the reads of one load see
    // one state of the file at the cost of one check.
    class Pass {
    public:
        explicit Pass(IniFile& ini) : m_ini(ini) { m_ini.m_profile.BeginPass(); }
        ~Pass() { m_ini.m_profile.EndPass(); }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        IniFile& m_ini;
    };

    // For its lifetime writes change the parsed copy only; the file is written once, at its end, when
    // anything changed (as a pass, the file is also checked on disk once).
    class Batch {
    public:
        explicit Batch(IniFile& ini) : m_ini(ini) { m_ini.m_profile.BeginBatch(); }
        ~Batch() { m_ini.m_profile.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        IniFile& m_ini;
    };

    // How many times the file has been written.
    uint64_t StoreCount() const { return m_profile.Stores(); }

    // Also fails for an empty value. Writing creates the file and the section when needed.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    // "true" or "false".
    bool WriteBool(const std::string& section, const std::string& key, bool value);
    // Decimal, as a text stream writes it.
    bool WriteInt(const std::string& section, const std::string& key, int32_t value);
    // Six significant digits, as a text stream writes a double.
    bool WriteFloat(const std::string& section, const std::string& key, double value);

    // The key's value, or the default text when the section or the key is absent; a null default gives an
    // empty text (and kErrorInvalidData).
    std::string ReadString(const std::string& section, const std::string& key, const char* defaultText);
    // "true", "1", "yes" and "false", "0", "no" in any letter case; anything else gives the default.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue);
    // The decimal integer at the start of the value (after blanks); the default when there is none.
    int32_t ReadInt(const std::string& section, const std::string& key, int32_t defaultValue);
    // The same for a floating value; an absent key gives the default as read back from its text form.
    double ReadFloat(const std::string& section, const std::string& key, double defaultValue);

    std::vector<std::string> GetSectionNames();
    std::vector<std::pair<std::string, std::string>> GetSection(const std::string& section);
    bool DeleteSection(const std::string& section);
    bool DeleteKey(const std::string& section, const std::string& key);

private:
    // False (with kErrorInvalidData) when the file name or one of the texts is empty.
    bool CheckArguments(std::initializer_list<const std::string*> texts) const;

    platform::PrivateProfileCache m_profile;
};
