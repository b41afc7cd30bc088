// Feeds arbitrary texts to every property value parse.
#include "ui/core/UIValueCodec.h"

#include <cstddef>
#include <cstdint>

// Each input becomes one string that goes through the parsers in turn. Their return values are
// ignored, and whatever the number and the list hold afterwards goes to the formatters, so a
// failed parse does not end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIString text;
    // Pairs are read low byte first: 0x41 0x30 gives 0x3041, and an odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    bool boolean = false;
    int integer = 0;
    unsigned unsignedInteger = 0;
    long longInteger = 0;
    float number = 0;
    UIFloatPoint pair;
    UIPoint point;
    UIRect rect;
    std::vector<UIFloatPoint> list;
    UIColor color;
    UIParseBoolean(text, boolean);
    UIParseInteger(text, integer);
    UIParseInteger(text, unsignedInteger);
    UIParseInteger(text, longInteger);
    UIParseFloat(text, number);
    UIParseFloatPair(text, pair);
    UIParsePoint(text, point);
    UIParseRect(text, rect);
    UIParsePointList(text, list);
    UIParseColor(text, color);
    UIParseOrientation(text, integer);

    UIString out;
    UIFormatFloat(out, number);
    UIFormatPointList(out, list);
    return 0;
}
