// Small binary values under key paths and value names, kept in a settings file in place of a registry.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Each key path is a section of the file and each value a line of hexadecimal bytes; every write replaces
// the file through a temporary file. Key paths and value names are found whatever their letter case.
class KeyValueStore {
public:
    // The store of the user: "vorlane/registry.ini" under $XDG_CONFIG_HOME, else under ~/.config.
    // Empty when neither directory is known.
    static std::string DefaultPath();

    explicit KeyValueStore(std::string path) : m_path(std::move(path)) {}

    // Copies up to size bytes of the value into buffer and sets length to the value's full length. False
    // when the value is missing, is not a valid hexadecimal text, or is longer than size.
    bool ReadBinary(const std::string& key, const std::string& name, void* buffer, size_t size,
                    size_t& length) const;
    // Stores the bytes, creating the file's directory when needed. False when the file can't be written.
    bool WriteBinary(const std::string& key, const std::string& name, const void* data, size_t size);

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace platform
