// Localised templates filled with typed arguments: a template of the string table is used only when its
// conversions take exactly the given arguments, in order and by type.
#pragma once

#include "utils/TypedTextFormat.h"
#include "utils/UIString.h"

#include <initializer_list>
#include <span>
#include <string_view>

class VorlaneStringMap;

// Whether every conversion of the format ("%s" text, "%d" signed, "%u" unsigned, "%f" real, with the flags,
// width and precision the typed formatter reads) takes the argument of its place, and no argument is left
// over. "%%" is no conversion; any other "%" sequence fails the match.
bool TemplateTakes(std::u16string_view format, std::span<const TextArgument> arguments);

// The key's text of the map filled with the arguments, cut at maxUnits. A template that does not take the
// arguments is refused with one Error line, and the key itself is shown.
UIString FillLocalizedTemplate(const VorlaneStringMap& map, std::string_view key,
                               std::initializer_list<TextArgument> arguments, size_t maxUnits);
