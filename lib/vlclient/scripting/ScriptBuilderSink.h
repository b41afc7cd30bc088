// The values a "$" line hands to its keyword's builder, and the receiver of those calls.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// One converted argument: an integer or switch, a real, a flag, or a text.
using ScriptValue = std::variant<int32_t, float, bool, std::string>;
using ScriptValues = std::vector<ScriptValue>;

// The mission engine's executor converts each accepted "$" line and calls BuildKeyword once with the
// keyword's id; the engine's own builders are the receiver unless another is installed.
class ScriptBuilderSink {
public:
    virtual ~ScriptBuilderSink() = default;
    virtual void BuildKeyword(int32_t id, const ScriptValues& values) = 0;
};
