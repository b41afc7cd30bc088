// The markup tokenizer and token writer of the loader.
#include "ui/core/UILoader.h"

#include "utils/AsciiCase.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr const char* kUnexpectedEnd = "Encountered unexpected end of file";

char16_t Widen(char c)
{
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(c)));
}

// What each byte is to the reader, looked up once per byte rather than compared against every candidate.
enum ByteClass : uint8_t {
    kBlank = 1,
    kNameChar = 2,      // letters and digits: tag names
    kAttributeChar = 4, // letters, digits and '.': attribute names
    kDataStop = 8,      // '<' and the backslash end a run of character data
    kUnquotedStop = 16, // blanks, '>', '/' and the backslash end an unquoted value
};

struct ByteClasses {
    uint8_t of[256] = {};

    constexpr ByteClasses()
    {
        for (char c : std::string_view(" \t\n\v\f\r"))
            of[static_cast<uint8_t>(c)] |= kBlank | kUnquotedStop;
        for (int c = 0; c < 256; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                of[c] |= kNameChar | kAttributeChar;
        }
        of[static_cast<uint8_t>('.')] |= kAttributeChar;
        of[static_cast<uint8_t>('<')] |= kDataStop;
        of[static_cast<uint8_t>('\\')] |= kDataStop | kUnquotedStop;
        of[static_cast<uint8_t>('>')] |= kUnquotedStop;
        of[static_cast<uint8_t>('/')] |= kUnquotedStop;
    }
    bool Is(char c, ByteClass kind) const { return (of[static_cast<uint8_t>(c)] & kind) != 0; }
};
constexpr ByteClasses kBytes;

// Appends a run of bytes, each widened, straight into the string's own room: eight at a time where the
// processor widens them in one step, the rest one by one. Called for every tag, attribute and text run.
[[gnu::always_inline]] inline void AppendWidened(UIString& out, const char* run, size_t length)
{
    if (length == 0)
        return;
    const size_t old = out.size();
    out.resize(old + length);
    char16_t* const to = out.data() + old;
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= length; i += 8) {
        // Each byte beside its sign spread over a byte: the sign-extended 16-bit value.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(run + i));
        const __m128i signs = _mm_cmpgt_epi8(_mm_setzero_si128(), bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(bytes, signs));
    }
#endif
    for (; i < length; ++i)
        to[i] = Widen(run[i]);
}

// Walks one token over a pointer into the text; every step that needs more text checks for the end. The
// scanning loops read the position into a local, so that writing the token's strings (whose bytes may alias
// anything) does not make the compiler reload it at every byte.
class TokenReader {
public:
    TokenReader(UIMarkupToken& token, std::string_view text, size_t& position, std::string& error)
        : m_token(token), m_begin(text.data()), m_end(text.data() + text.size()),
          m_pos(text.data() + std::min(position, text.size())), m_position(position), m_error(error)
    {
    }

    // The position is handed back once the token is read.
    bool Read()
    {
        const bool read = ReadToken();
        m_position = static_cast<size_t>(m_pos - m_begin);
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
            const void* close = std::memchr(m_pos, '>', static_cast<size_t>(m_end - m_pos));
            m_pos = close == nullptr ? m_end : static_cast<const char*>(close) + 1;
            return false;
        }
        if (Current() == '/') {
            m_token.isClose = true;
            ++m_pos;
        }
        SkipBlanks();
        return ReadTag();
    }

    bool AtEnd() const { return m_pos >= m_end; }
    char Current() const { return *m_pos; }

    void SkipBlanks()
    {
        const char* p = m_pos;
        while (p < m_end && kBytes.Is(*p, kBlank)) {
#if defined(__SSE2__)
            // Indentation: a run of spaces sixteen bytes at a time, where sixteen are there to read.
            if (*p == ' ' && m_end - p >= 16 && p[1] == ' ') {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const auto spaces =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
                p += std::countr_one(spaces);
                continue;
            }
#endif
            ++p;
        }
        m_pos = p;
    }

    bool EndOfFile()
    {
        m_pos = m_end;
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

    // Appends the run from the position up to the first byte of the class (or the end), widened, and
    // consumes it.
    void TakeUntil(ByteClass stops, UIString& out)
    {
        const char* const start = m_pos;
        const char* p = start;
        while (p < m_end && !kBytes.Is(*p, stops))
            ++p;
        m_pos = p;
        AppendWidened(out, start, static_cast<size_t>(p - start));
    }
    // The same up to the quote or a backslash.
    void TakeQuoted(char quote, UIString& out)
    {
        const char* const start = m_pos;
        const char* p = start;
#if defined(__SSE2__)
        // Sixteen bytes at a time while sixteen are there to read.
        const __m128i quotes = _mm_set1_epi8(quote);
        const __m128i backslashes = _mm_set1_epi8('\\');
        while (m_end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const auto stops = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, backslashes))));
            if (stops != 0) {
                p += std::countr_zero(stops);
                m_pos = p;
                AppendWidened(out, start, static_cast<size_t>(p - start));
                return;
            }
            p += 16;
        }
#endif
        while (p < m_end && *p != quote && *p != '\\')
            ++p;
        m_pos = p;
        AppendWidened(out, start, static_cast<size_t>(p - start));
    }

    bool ReadData()
    {
        m_token.isData = true;
        while (true) {
            TakeUntil(kDataStop, m_token.text);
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
        const char* const start = m_pos;
        const char* p = start;
        while (p < m_end && kBytes.Is(*p, kNameChar))
            ++p;
        m_pos = p;
        AppendWidened(m_token.text, start, static_cast<size_t>(p - start));
        if (AtEnd())
            return EndOfFile();
        if (kBytes.Is(Current(), kBlank)) {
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

    // An attribute name shorter than sixteen bytes, with sixteen bytes there to read, found and lower-cased
    // in one step; false (nothing taken) for any other.
    bool TakeShortName(std::string& name)
    {
#if defined(__SSE2__)
        if (m_end - m_pos < 16)
            return false;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pos));
        // Letters of either case are the bytes that fall in 'a'..'z' with the case bit set (bytes from 0x80
        // compare as negative and fall outside every range).
        const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                              _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
        const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                             _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
        const __m128i dots = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
        const auto nameBytes =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, digits), dots)));
        const int length = std::countr_one(nameBytes);
        if (length == 16)
            return false;
        char lowered[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lowered),
                         _mm_or_si128(bytes, _mm_and_si128(letters, _mm_set1_epi8(0x20))));
        name.assign(lowered, static_cast<size_t>(length));
        m_pos += length;
        return true;
#else
        (void)name;
        return false;
#endif
    }

    // Reads one attribute and leaves the position on the next non-blank character.
    bool ReadAttribute()
    {
        // The entry is filled in place; the tag's end puts the entries in name order.
        UIMarkupAttributes::value_type& entry = m_token.attributes.AppendUnordered();
        // The name lower-cased as it is copied.
        if (!TakeShortName(entry.first)) {
            const char* const start = m_pos;
            const char* p = start;
            while (p < m_end && kBytes.Is(*p, kAttributeChar))
                ++p;
            m_pos = p;
            std::string& name = entry.first;
            const size_t length = static_cast<size_t>(p - start);
            name.resize(length);
            char* to = name.data();
            for (size_t i = 0; i < length; ++i)
                to[i] = AsciiToLower(start[i]);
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
        UIString& value = entry.second;
        while (true) {
            if (quote != 0)
                TakeQuoted(quote, value);
            else
                TakeUntil(kUnquotedStop, value);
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
    const char* const m_begin;
    const char* const m_end;
    const char* m_pos;
    size_t& m_position;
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
