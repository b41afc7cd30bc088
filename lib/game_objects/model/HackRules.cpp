// The texts of the hack actions.
#include "game_objects/model/HackRules.h"

namespace {

struct HackActionTexts {
    const char* text;
    const char* verb;
};

// Codes -3 to 12.
constexpr int32_t kFirstCode = -3;
constexpr HackActionTexts kTexts[] = {
    {"@HackInvalid", "@HackInvalidAction"},
    {"@HackInvalid", "@HackInvalidAction"},
    {"@HackCancel", "@HackCancelAction"},
    {"@HackGeneric", "@HackGenericAction"},
    {"@HackCaptureBase", "@HackCaptureBaseAction"},
    {"@HackDisableIFF", "@HackDisableIFFAction"},
    {"@HackAccessTerminal", "@HackAccessTerminalAction"},
    {"@HackAccessMedicalTerminal", "@HackAccessMedicalTerminalAction"},
    {"@HackInstallVirus", "@HackInstallVirusAction"},
    {"@HackEnableIFF", "@HackEnableIFFAction"},
    {"@HackPurgeVirus", "@HackPurgeVirusAction"},
    {"@HackClientIFF", "@HackPurgeClientIFFAction"},
    {"@HackClientPurge", "@HackPurgeClientPurgeAction"},
    {"@HackRecaptureBase", "@HackRecapturingBase"},
    {"@HackJack", "@HackJacking"},
    {"@HackLocker", "@HackLockering"},
};

const HackActionTexts& TextsOf(int32_t code)
{
    const int32_t index = code - kFirstCode;
    if (index < 0 || index >= static_cast<int32_t>(sizeof kTexts / sizeof kTexts[0]))
        return kTexts[0];
    return kTexts[index];
}

} // namespace

const char* GetHackActionText(int32_t code)
{
    return TextsOf(code).text;
}

const char* GetHackActionVerb(int32_t code)
{
    return TextsOf(code).verb;
}
