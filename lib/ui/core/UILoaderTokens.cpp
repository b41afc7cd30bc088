// The markup tokenizer and token writer of the loader.
#include "ui/core/UILoader.h"

#include "utils/AsciiCase.h"

#include <cstdint>

namespace {

constexpr const char* kUnexpectedEnd = "Encountered unexpected end of file";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char16_t Widen(char c)
{
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(c)));
}

// A set of bytes, for finding the end of a run in one pass.
class ByteSet {
public:
    constexpr explicit ByteSet(std::string_view bytes)
    {
        for (char c : bytes)
            m_in[static_cast<uint8_t>(c)] = true;
    }
    constexpr bool Has(char c) const { return m_in[static_cast<uint8_t>(c)]; }

private:
    bool m_in[256] = {};
};

constexpr ByteSet kDataStops("<\\");
constexpr ByteSet kUnquotedStops(" \t\n\v\f\r>/\\");

// Appends a run of bytes, each widened.
void AppendWidened(UIString& out, std::string_view run)
{
    const size_t at = out.size();
    out.resize(at + run.size());
    for (size_t i = 0; i < run.size(); ++i)
        out[at + i] = Widen(run[i]);
}

// Walks one token; every step that needs more text checks for the end.
class TokenReader {
public:
    TokenReader(UIMarkupToken& token, std::string_view text, size_t& position, std::string& error)
        : m_token(token), m_text(text), m_position(position), m_pos(position), m_error(error)
    {
    }

    // The position is read and written in a local copy and handed back once the token is read.
    bool Read()
    {
        const bool read = ReadToken();
        m_position = m_pos;
        return read;
    }

private:
    bool ReadToken()
    {
        m_token.Reset();
        m_error.clear();
        SkipBlanks();
        if (AtEnd())
            return false;
        if (Current() != '<')
            return ReadData();
        ++m_pos;
        if (AtEnd())
            return EndOfFile();
        if (Current() == '!' || Current() == '?') {
            const size_t close = m_text.find('>', m_pos);
            m_pos = close == std::string_view::npos ? m_text.size() : close + 1;
            return false;
        }
        if (Current() == '/') {
            m_token.isClose = true;
            ++m_pos;
        }
        SkipBlanks();
        return ReadTag();
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Current() const { return m_text[m_pos]; }

    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Current()))
            ++m_pos;
    }

    bool EndOfFile()
    {
        m_pos = m_text.size();
        m_error = kUnexpectedEnd;
        return false;
    }

    bool Unexpected(char found, char expected)
    {
        m_error = "Encountered unexpected character '";
        m_error += found;
        m_error += "', expected '";
        m_error += expected;
        m_error += "'";
        return false;
    }

    // The run from the position up to the first stop byte (or the end), consumed.
    std::string_view TakeUntil(const ByteSet& stops)
    {
        const size_t start = m_pos;
        while (!AtEnd() && !stops.Has(Current()))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    // The same up to the quote or a backslash.
    std::string_view TakeQuoted(char quote)
    {
        const size_t start = m_pos;
        while (!AtEnd() && Current() != quote && Current() != '\\')
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    bool ReadData()
    {
        m_token.isData = true;
        while (true) {
            AppendWidened(m_token.text, TakeUntil(kDataStops));
            if (AtEnd() || Current() == '<')
                return true;
            // A backslash: the byte after it is taken as it is.
            ++m_pos;
            if (AtEnd())
                return true;
            m_token.text.push_back(Widen(Current()));
            ++m_pos;
        }
    }

    bool ReadTag()
    {
        const size_t start = m_pos;
        while (!AtEnd() && IsNameChar(Current()))
            ++m_pos;
        AppendWidened(m_token.text, m_text.substr(start, m_pos - start));
        if (AtEnd())
            return EndOfFile();
        if (IsBlank(Current())) {
            SkipBlanks();
            if (AtEnd())
                return EndOfFile();
        } else if (Current() != '>' && Current() != '/') {
            return Unexpected(Current(), '>');
        }
        // The tag's end or its attributes.
        while (true) {
            if (Current() == '>') {
                m_token.isOpen = !m_token.isClose;
                ++m_pos;
                m_token.attributes.Order();
                return true;
            }
            if (Current() == '/') {
                if (m_token.isClose)
                    return Unexpected('/', '>');
                ++m_pos;
                if (AtEnd())
                    return EndOfFile();
                if (Current() != '>')
                    return Unexpected(Current(), '>');
                ++m_pos;
                m_token.attributes.Order();
                return true;
            }
            // Close tags take no attributes.
            if (m_token.isClose)
                return Unexpected(Current(), '>');
            if (!ReadAttribute())
                return false;
        }
    }

    // Reads one attribute and leaves the position on the next non-blank character.
    bool ReadAttribute()
    {
        // The entry is filled in place; the tag's end puts the entries in name order.
        UIMarkupAttributes::value_type& entry = m_token.attributes.AppendUnordered();
        const size_t start = m_pos;
        while (!AtEnd() && (IsNameChar(Current()) || Current() == '.'))
            ++m_pos;
        std::string& name = entry.first;
        name.assign(m_text.substr(start, m_pos - start));
        for (char& c : name)
            c = AsciiToLower(c);
        SkipBlanks();
        if (AtEnd())
            return EndOfFile();
        if (Current() != '=')
            return Unexpected(Current(), '=');
        ++m_pos;
        SkipBlanks();
        if (AtEnd())
            return EndOfFile();
        char quote = 0;
        if (Current() == '"' || Current() == '\'') {
            quote = Current();
            ++m_pos;
        }
        UIString& value = entry.second;
        while (true) {
            AppendWidened(value, quote != 0 ? TakeQuoted(quote) : TakeUntil(kUnquotedStops));
            if (AtEnd())
                return EndOfFile();
            if (Current() != '\\')
                break;
            // A backslash: the byte after it is taken as it is.
            ++m_pos;
            if (AtEnd())
                return EndOfFile();
            value.push_back(Widen(Current()));
            ++m_pos;
        }
        if (Current() != '>' && Current() != '/') {
            ++m_pos;
            SkipBlanks();
        }
        if (AtEnd())
            return EndOfFile();
        return true;
    }

    UIMarkupToken& m_token;
    std::string_view m_text;
    size_t& m_position;
    size_t m_pos;
    std::string& m_error;
};

} // namespace

bool UILoader::ReadToken(UIMarkupToken& token, std::string_view text, size_t& position, std::string& error)
{
    return TokenReader(token, text, position, error).Read();
}

void UILoader::WriteToken(const UIMarkupToken& token, std::string& out)
{
    if (token.isData) {
        out += UIWideToNarrow(token.text);
        return;
    }
    if (token.isClose) {
        out += "</";
        out += UIWideToNarrow(token.text);
        out += ">";
        return;
    }
    out += "<";
    out += UIWideToNarrow(token.text);
    out += " ";
    bool first = true;
    for (const auto& [name, value] : token.attributes) {
        if (!first)
            out += " ";
        first = false;
        out += name;
        out += " = '";
        out += UIWideToNarrow(value);
        out += "'";
    }
    out += token.isOpen ? ">" : "/>";
}
