// The typed printf-style formatter of shown texts: UTF-16 formats from the string table filled with typed
// arguments, where no format can read or write past what it was given.
#pragma once

#include "utils/UIString.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// One argument of a typed format: a text, a narrow (8-bit) text, one character, a signed or unsigned integer
// or a real number. Texts are held by view: the argument lives no longer than the call it is passed to.
class TextArgument {
public:
    enum class Type : uint8_t { Text, NarrowText, Character, Signed, Unsigned, Real };

    TextArgument(std::u16string_view text) : mType(Type::Text), mText(text) {}
    TextArgument(const UIString& text) : mType(Type::Text), mText(text) {}
    // A null text is the empty text.
    TextArgument(const char16_t* text) : mType(Type::Text), mText(text ? std::u16string_view(text) : u"") {}
    template <std::signed_integral T> TextArgument(T value) : mType(Type::Signed), mSigned(value) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char16_t> && !std::same_as<T, char8_t>)
        TextArgument(T value)
        : mType(Type::Unsigned), mUnsigned(value)
    {
    }
    template <std::floating_point T>
    TextArgument(T value) : mType(Type::Real), mReal(static_cast<double>(value))
    {
    }
    // Narrow texts go to "%S" only, each byte the unit of the same value; a null text is the empty text.
    TextArgument(std::string_view text) : mType(Type::NarrowText), mNarrow(text) {}
    TextArgument(const std::string& text) : mType(Type::NarrowText), mNarrow(text) {}
    TextArgument(const char* text) : mType(Type::NarrowText), mNarrow(text ? std::string_view(text) : "") {}
    // A character goes to "%c" only.
    TextArgument(char16_t character) : mType(Type::Character), mUnsigned(character) {}
    TextArgument(bool) = delete;

    Type GetType() const { return mType; }
    std::u16string_view GetText() const { return mText; }
    std::string_view GetNarrowText() const { return mNarrow; }
    char16_t GetCharacter() const { return static_cast<char16_t>(mUnsigned); }
    int64_t GetSigned() const { return mSigned; }
    uint64_t GetUnsigned() const { return mUnsigned; }
    double GetReal() const { return mReal; }

private:
    Type mType;
    std::u16string_view mText;
    std::string_view mNarrow;
    union {
        int64_t mSigned = 0;
        uint64_t mUnsigned;
        double mReal;
    };
};

// The usual limits of composed texts, in 16-bit units.
inline constexpr size_t kHintTextUnits = 128;
inline constexpr size_t kMessageTextUnits = 1024;
inline constexpr size_t kLongMessageTextUnits = 2048;

// Appends the format to out (which is not cleared) with its conversions filled from the arguments in order.
//
// A conversion is "%", an optional flag "-" (left-justified) or "0" (zero-padded numbers), an optional width
// of one or two digits, for "f" an optional precision "." with one or two digits (at most 17), and one of
// "s" (a text), "S" (a narrow text), "c" (a character), "d" (a signed integer), "u" (an unsigned integer) or
// "f" (a real number, 6 decimals unless given); "0" pads numbers only. "%%" gives "%". Each conversion takes
// the next argument; when that argument's type is not the one the conversion asks for, or no argument is
// left, the conversion is copied as text (the argument is still used up, so that later conversions keep their
// own arguments). Every other "%" sequence, "%n" included, is copied as text. Reals round half away from
// zero; infinities and NaNs are written "inf" and "nan".
//
// At most maxUnits units are appended; a cut never splits a surrogate pair.
void AppendTypedText(UIString& out, std::u16string_view format, std::span<const TextArgument> arguments,
                     size_t maxUnits);
inline void AppendTypedText(UIString& out, std::u16string_view format,
                            std::initializer_list<TextArgument> arguments, size_t maxUnits)
{
    AppendTypedText(out, format, std::span<const TextArgument>(arguments.begin(), arguments.size()),
                    maxUnits);
}

// The formatted text alone.
UIString FormatTypedText(std::u16string_view format, std::span<const TextArgument> arguments,
                         size_t maxUnits);
inline UIString FormatTypedText(std::u16string_view format, std::initializer_list<TextArgument> arguments,
                                size_t maxUnits)
{
    return FormatTypedText(format, std::span<const TextArgument>(arguments.begin(), arguments.size()),
                           maxUnits);
}
