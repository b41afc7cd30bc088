// A source of localised texts, installed in the UI manager: answers a key with its text.
#pragma once

#include "ui/core/UIString.h"

#include <string_view>

class UILocalizedStringFactory {
public:
    // True when the factory knows the key; out then holds the text.
    virtual bool GetString(std::string_view key, UIString& out) = 0;
    virtual ~UILocalizedStringFactory() = default;
};
