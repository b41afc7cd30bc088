// The string table's parser, its sorted entries and "@" key expansion.
#include "utils/VorlaneStringMap.h"

#include "utils/AsciiCase.h"
#include "utils/DatabaseManager.h"
#include "utils/FileSource.h"
#include "utils/InternedName.h"
#include "utils/LogSink.h"

#include <algorithm>

namespace {

// Turns string-table text into one vector of keys and texts, kept sorted so that a key is found by
// binary search. Load hands the file's text to Parse, which splits it into lines, has ParseLine
// pick out key and text, and gives each pair to Insert. The lookups and both key expansions rest
// on Find, so they share its case-blind order. An insertion can move the entries, so a pointer or
// reference obtained from a lookup must not be kept across another Load or Parse.
VorlaneStringMap* g_instance = nullptr;

bool IsLineEnd(char c)
{
    // A NUL ends a line too, so what follows one is read as a new line.
    return c == '\r' || c == '\n' || c == '\0';
}

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Adds one line's key and text, when the line has them.
template <typename Add> void ParseLine(std::string_view line, Add add)
{
    size_t at = 0;
    while (at < line.size() && IsWhite(line[at]))
        ++at;
    if (at == line.size() || line[at] == '#')
        return;
    const size_t equals = line.find('=', at);
    if (equals == std::string_view::npos)
        return;
    // The key stops at the first white space or at the "=", and anything between the two is
    // ignored: "@Yes old = Oui" defines "@Yes".
    size_t keyEnd = at;
    while (keyEnd < equals && !IsWhite(line[keyEnd]))
        ++keyEnd;

    UIString text;
    // The text starts right after the "=", so leading and trailing blanks belong to it.
    for (size_t i = equals + 1; i < line.size(); ++i) {
        char c = line[i];
        // Only "n" and "t" have a special meaning after a backslash; another character stands for
        // itself, so a doubled backslash gives one. A lone backslash at the end of the line is
        // dropped.
        if (c == '\\') {
            if (++i == line.size())
                break;
            c = line[i] == 'n' ? '\n' : (line[i] == 't' ? '\t' : line[i]);
        }
        // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
        // unit 0x00E9, not 0xFFE9.
        text.push_back(static_cast<unsigned char>(c));
    }
    add(std::string(line.substr(at, keyEnd - at)), std::move(text));
}

bool EndsWideToken(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'@';
}

bool EndsNarrowToken(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '@';
}

} // namespace

VorlaneStringMap* VorlaneStringMap::Instance()
{
    if (!g_instance)
        g_instance = new VorlaneStringMap(*DatabaseManager::Instance());
    return g_instance;
}

void VorlaneStringMap::Destroy()
{
    delete g_instance;
    g_instance = nullptr;
}

VorlaneStringMap::VorlaneStringMap(FileSource& source)
{
    Load(source);
}

bool VorlaneStringMap::Load(FileSource& source)
{
    std::string table;
    if (!source.ReadWholeFile(InternedName(kTableName), table)) {
        LogWrite(LOG_ERROR, "VorlaneStringMap", "Load", "cannot read the string table %s", kTableName);
        return false;
    }
    Parse(table);
    return true;
}

void VorlaneStringMap::Parse(std::string_view table)
{
    // Collect first, so that the entries are reserved in one step.
    std::vector<std::pair<std::string, UIString>> lines;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = start;
        while (end < table.size() && !IsLineEnd(table[end]))
            ++end;
        ParseLine(table.substr(start, end - start), [&](std::string key, UIString text) {
            lines.emplace_back(std::move(key), std::move(text));
        });
        // Skips one line-end character; the second of a CR LF pair then yields an empty line,
        // which ParseLine ignores.
        start = end + 1;
    }
    m_entries.reserve(m_entries.size() + lines.size());
    for (auto& line : lines)
        Insert(std::move(line.first), std::move(line.second));
}

void VorlaneStringMap::Insert(std::string key, UIString text)
{
    // Finds the first entry not less than the key: either its equal or the place where inserting
    // keeps the order.
    const auto at =
        std::lower_bound(m_entries.begin(), m_entries.end(), key, [](const auto& entry, const auto& k) {
            return AsciiCompareNoCase(entry.first, k) < 0;
        });
    // A repeated key gets the new text but keeps the spelling of its first definition.
    if (at != m_entries.end() && AsciiCompareNoCase(at->first, key) == 0)
        at->second = std::move(text);
    else
        m_entries.emplace(at, std::move(key), std::move(text));
}

const UIString* VorlaneStringMap::Find(std::string_view key) const
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key, [](const auto& entry, auto k) {
        return AsciiCompareNoCase(entry.first, k) < 0;
    });
    if (at != m_entries.end() && AsciiCompareNoCase(at->first, key) == 0)
        return &at->second;
    return nullptr;
}

UIString VorlaneStringMap::MissingText(std::string_view key)
{
    // The 3 covers both parentheses and the terminator: at most 253 key units remain, 255 with the
    // parentheses.
    const size_t keyUnits = std::min(key.size(), kMissingTextUnits - 3);
    UIString text(u"(");
    for (size_t i = 0; i < keyUnits; ++i)
        text.push_back(static_cast<unsigned char>(key[i]));
    text.push_back(u')');
    return text;
}

const UIString& VorlaneStringMap::Lookup(std::string_view key)
{
    if (const UIString* text = Find(key))
        return *text;
    m_scratch = MissingText(key);
    return m_scratch;
}

void VorlaneStringMap::LookupInto(std::string_view key, UIString& out) const
{
    const UIString* text = Find(key);
    out = text ? *text : MissingText(key);
}

UIString VorlaneStringMap::LookupString(std::string_view key) const
{
    UIString out;
    LookupInto(key, out);
    return out;
}

void VorlaneStringMap::ExpandKeys(std::u16string_view text, UIString& out) const
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'@') {
            out.push_back(text[i++]);
            continue;
        }
        // The scan starts past the "@", which would otherwise end its own token; a lone "@" is a
        // token of one unit.
        size_t end = i + 1;
        while (end < text.size() && !EndsWideToken(text[end]))
            ++end;
        const std::u16string_view token = text.substr(i, end - i);
        // Keys are 8-bit: a token with a unit above 255 can't name one.
        std::string key;
        bool narrow = true;
        for (char16_t unit : token) {
            narrow = narrow && unit <= 0xFF;
            key.push_back(static_cast<char>(unit));
        }
        // Without the test, a unit cut to its low byte could match a wrong key: 0x0141 would pass
        // for "A".
        const UIString* found = narrow ? Find(key) : nullptr;
        if (found)
            out += *found;
        else
            out += token;
        // Resumes at the character that ended the token, which is copied or opens the next token.
        // Inserted text is not scanned again, so an "@" inside it stays.
        i = end;
    }
}

void VorlaneStringMap::ExpandKeysNarrow(std::string_view text, std::string& out) const
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '@') {
            out.push_back(text[i++]);
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && !EndsNarrowToken(text[end]))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        if (const UIString* found = Find(token)) {
            for (char16_t unit : *found)
                out.push_back(static_cast<char>(unit));
        } else {
            out += token;
        }
        i = end;
    }
}
