// Fuzzes the typed formatter on any format and arguments. The input is a limit byte (in units of 8), an
// argument count byte, each argument as a type byte and eight value bytes (for a text, the value's first
// byte is its length in units, taken from the format's end), then the format as UTF-16 units.
#include "utils/TypedTextFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint64_t Word()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= uint64_t(Byte()) << (8 * i);
        return value;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader reader{data, size};
    const size_t maxUnits = size_t(reader.Byte()) * 8;
    const size_t count = reader.Byte() % 9;
    struct Raw {
        uint8_t type;
        uint64_t value;
    };
    std::vector<Raw> raws;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t type = reader.Byte();
        raws.push_back({type, reader.Word()});
    }
    UIString format;
    while (reader.at + 1 < size) {
        const uint8_t low = reader.Byte();
        format.push_back(static_cast<char16_t>(low | (reader.Byte() << 8)));
    }

    std::vector<UIString> texts;
    texts.reserve(count);
    std::vector<TextArgument> arguments;
    for (const Raw& raw : raws) {
        switch (raw.type % 4) {
        case 0: {
            const size_t length = std::min<size_t>(raw.value & 0xFF, format.size());
            texts.push_back(format.substr(format.size() - length));
            arguments.emplace_back(texts.back());
            break;
        }
        case 1:
            arguments.emplace_back(static_cast<int64_t>(raw.value));
            break;
        case 2:
            arguments.emplace_back(raw.value);
            break;
        default: {
            double real;
            std::memcpy(&real, &raw.value, sizeof(real));
            arguments.emplace_back(real);
            break;
        }
        }
    }

    UIString out = u"x";
    AppendTypedText(out, format, arguments, maxUnits);
    if (out.size() > maxUnits + 1 || out[0] != u'x')
        std::abort();
    return 0;
}
