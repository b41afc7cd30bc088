// The markup tokenizer and token writer of the loader.
#include "ui/core/UILoader.h"

#include "utils/AsciiCase.h"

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

// Walks one token; every step that needs more text checks for the end.
class TokenReader {
public:
    TokenReader(UIMarkupToken& token, std::string_view text, size_t& position, std::string& error)
        : m_token(token), m_text(text), m_pos(position), m_error(error)
    {
    }

    bool Read()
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

private:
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

    bool ReadData()
    {
        m_token.isData = true;
        while (!AtEnd() && Current() != '<') {
            if (Current() == '\\') {
                ++m_pos;
                if (AtEnd())
                    break;
            }
            m_token.text.push_back(Widen(Current()));
            ++m_pos;
        }
        return true;
    }

    bool ReadTag()
    {
        while (!AtEnd() && IsNameChar(Current())) {
            m_token.text.push_back(Widen(Current()));
            ++m_pos;
        }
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
        std::string name;
        while (!AtEnd() && (IsNameChar(Current()) || Current() == '.')) {
            name.push_back(AsciiToLower(Current()));
            ++m_pos;
        }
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
        UIString value;
        while (true) {
            if (AtEnd())
                return EndOfFile();
            char c = Current();
            if (c == '\\') {
                ++m_pos;
                if (AtEnd())
                    return EndOfFile();
                value.push_back(Widen(Current()));
                ++m_pos;
                continue;
            }
            if (quote != 0 ? c == quote : (IsBlank(c) || c == '>' || c == '/'))
                break;
            value.push_back(Widen(c));
            ++m_pos;
        }
        m_token.attributes[name] = std::move(value);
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
    size_t& m_pos;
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
