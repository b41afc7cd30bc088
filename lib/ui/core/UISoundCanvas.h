// The host's sound player, installed in the UI manager: plays a named sound, fire and forget.
#pragma once

#include <string_view>

class UISoundCanvas {
public:
    virtual ~UISoundCanvas() = default;
    // An unknown name plays nothing.
    virtual void PlaySound(std::string_view name) = 0;
};
