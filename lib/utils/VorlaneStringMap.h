// The localised string map: "@" keys to the 16-bit texts of the string table "english.str".
#pragma once

#include "utils/UIString.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FileSource;

// Keys carry their "@" and are found whatever the case of their ASCII letters. A key the table lacks shows
// as the key in parentheses, so a missing text is visible but harmless.
class VorlaneStringMap {
public:
    static constexpr const char* kTableName = "english.str";
    // The shown form of a missing key, terminator included, fits this many units; longer keys are cut.
    static constexpr size_t kMissingTextUnits = 256;

    // The map, loaded through the file database on first use.
    static VorlaneStringMap* Instance();
    // Deletes the map; the next Instance loads it again. Does nothing when there is none.
    static void Destroy();

    // Loads the table from the source at once.
    explicit VorlaneStringMap(FileSource& source);
    VorlaneStringMap(const VorlaneStringMap&) = delete;
    VorlaneStringMap& operator=(const VorlaneStringMap&) = delete;

    // Reads "english.str" (replacing nothing: entries are added, a key defined again takes the new text).
    // False when the table can't be read; the map then shows every key as missing.
    bool Load(FileSource& source);
    // Adds the entries of a string table's text; the last definition of a key wins.
    void Parse(std::string_view table);

    // The key's text; for a missing key, "(key)" in a buffer that the next missing-key lookup overwrites.
    const UIString& Lookup(std::string_view key);
    // Replaces out with the key's text, or with "(key)".
    void LookupInto(std::string_view key, UIString& out) const;
    UIString LookupString(std::string_view key) const;
    // The key's text, or null when the key is missing.
    const UIString* Find(std::string_view key) const;

    // Copies the text into out (cleared first), replacing every key token by its text. A token runs from
    // "@" up to the next blank, tab, line break or "@", or the end; a token that is no key is copied as it
    // stands, so punctuation written right after a key keeps it from being found.
    void ExpandKeys(std::u16string_view text, UIString& out) const;
    // The same over 8-bit text, where any white space ends a token; found texts are narrowed unit by unit.
    void ExpandKeysNarrow(std::string_view text, std::string& out) const;

    size_t Size() const { return m_entries.size(); }

private:
    // "(" + key + ")", the key cut so that the whole fits kMissingTextUnits with a terminator.
    static UIString MissingText(std::string_view key);
    void Insert(std::string key, UIString text);

    // Sorted by key, ASCII case ignored; no two keys compare equal.
    std::vector<std::pair<std::string, UIString>> m_entries;
    UIString m_scratch;
};
