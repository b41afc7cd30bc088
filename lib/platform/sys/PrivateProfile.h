// Settings files of "[section]" headers and "key=value" lines, read and written in place by section and key.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

// Sections and keys are found whatever the case of their ASCII letters; the first section of a name and
// the first key of a name within it count. Names and values are read without surrounding blanks, and a
// value loses one pair of matching surrounding quotes. Lines starting with ";" are comments. Every call
// reads the file as it is on disk; a missing file reads as empty. PrivateProfileCache offers the same
// operations on a file kept parsed between calls.

// The key's value; false when the file, the section or the key is missing.
bool ReadProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      std::string& value);
// The distinct section names in file order.
std::vector<std::string> ReadProfileSectionNames(const std::string& path);
// The keys of the section in file order, each with its value.
std::vector<std::pair<std::string, std::string>> ReadProfileSection(const std::string& path,
                                                                    const std::string& section);

// Writes the key's value, creating the file, the section or the key as needed; an existing key keeps its
// place. The file is replaced as a whole through a temporary file. False when the file is read-only or
// can't be written, and for a section, key or value that would break the line structure (a line break in
// any of them, "=" in the key, "]" in the section).
bool WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& value);
// Remove a key, or a section with all its lines; false when there is nothing to remove or the file can't
// be written.
bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key);
bool DeleteProfileSection(const std::string& path, const std::string& section);

} // namespace platform
