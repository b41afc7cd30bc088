// Test doubles of the services a host installs in the UI manager: sounds, scripts and localised texts.
#pragma once

#include "ui/core/UILocalizedStringFactory.h"
#include "ui/core/UIScriptEngine.h"
#include "ui/core/UISoundCanvas.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class FakeSoundCanvas : public UISoundCanvas {
public:
    void PlaySound(std::string_view name) override { played.emplace_back(name); }
    std::vector<std::string> played;
};

class FakeScriptEngine : public UIScriptEngine {
public:
    bool Run(std::string_view script, UIWidget* context, std::string& error) override
    {
        runs.emplace_back(std::string(script), context);
        error = "fake engine";
        return result;
    }
    std::vector<std::pair<std::string, UIWidget*>> runs;
    bool result = true;
};

// Answers the keys it was given; asked keys are recorded.
class FakeStringFactory : public UILocalizedStringFactory {
public:
    bool GetString(std::string_view key, UIString& out) override
    {
        asked.emplace_back(key);
        const auto it = strings.find(std::string(key));
        if (it == strings.end())
            return false;
        out = it->second;
        return true;
    }
    std::map<std::string, UIString> strings;
    std::vector<std::string> asked;
};

} // namespace testkit
