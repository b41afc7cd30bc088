// The host's script engine, installed in the UI manager: runs the script of a UI event property.
#pragma once

#include <string>
#include <string_view>

class UIWidget;

class UIScriptEngine {
public:
    virtual ~UIScriptEngine() = default;
    // Runs the script line by line, in the context of the widget that fired the event; stops at the first
    // line that fails and describes it in error. True when every line ran.
    virtual bool Run(std::string_view script, UIWidget* context, std::string& error) = 0;
};
