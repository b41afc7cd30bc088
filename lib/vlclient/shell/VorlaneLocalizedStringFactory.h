// The client's source of localised UI texts: "@" keys answered from the string map.
#pragma once

#include "ui/core/UILocalizedStringFactory.h"

class VorlaneStringMap;

// Answers every key: a key the string table lacks shows as itself, with its '@', in parentheses.
class VorlaneLocalizedStringFactory : public UILocalizedStringFactory {
public:
    // Keys longer than this many characters (with the '@') are cut before the lookup.
    static constexpr size_t kMaxKeyLength = 128;

    // Without a map the process-wide string map is used (loaded on first use).
    explicit VorlaneLocalizedStringFactory(VorlaneStringMap* map = nullptr) : m_map(map) {}

    // key comes without its leading '@'. Always true.
    bool GetString(std::string_view key, UIString& out) override;

private:
    VorlaneStringMap* m_map;
};
