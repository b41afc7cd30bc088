// Splits one command line into words: blanks separate words, double quotes group them, a backslash
// takes the next character literally (with \n, \t and \f as control characters).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Replaces the contents of words with the words of line; a line break ends the line.
void SplitCommandLine(std::string_view line, std::vector<std::string>& words);
