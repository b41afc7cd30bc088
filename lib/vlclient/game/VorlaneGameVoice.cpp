// The game controller's voice chat: the chat window's voice commands and the server's voice host notices.
#include "vlclient/game/VorlaneGame.h"

#include "messages/SocialCommandMessages.h"
#include "ui/core/UIValueCodec.h"
#include "utils/TextConversion.h"
#include "utils/TextFormatting.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/VoiceClient.h"

#include <string>

namespace {

// The ids reach OnVoiceCommand as a plain int32_t. The enum is unscoped, so its values convert to
// that type and can serve directly as case labels.
enum VoiceCommand : int32_t {
    kVoiceHost = 134,
    kVoiceRemoteHost = 135,
    kVoiceKillHost = 136,
    kVoiceConnect = 137,
    kVoiceDisconnect = 138,
    kVoiceIsConnected = 139,
    kVoiceEnableVox = 140,
    kVoiceSetVoxLevel = 141,
    kVoiceSetVoxDelay = 142,
    kVoiceEnableLoopback = 143,
    kVoiceAmplifyIn = 144,
    kVoiceAmplifyOut = 145,
    kVoiceWho = 146,
    kVoiceSetCodec = 147,
};

constexpr const char* kInitializeFailed = "@VoiceErrorInitializeFailed";

UIString Widen(const std::string& text)
{
    UIString wide;
    NarrowToWide(text, wide);
    return wide;
}

UIString Decimal(unsigned value)
{
    return Widen(std::to_string(value));
}

// The command word at the index read as an integer; false (value unchanged) when missing or unreadable.
template <class T> bool ReadInteger(const std::vector<std::string>& words, size_t index, T& value)
{
    // The bounds test comes first, so a missing word is never indexed. The callers below read
    // their arguments from index 1 on.
    return index < words.size() && UIParseInteger(Widen(words[index]), value);
}

// The word at the index as "true" or "false"; any other word, or none, keeps the default.
bool ReadBoolean(const std::vector<std::string>& words, size_t index, bool fallback)
{
    // The parser's own result is dropped: value starts as the fallback, so a list of one word
    // asked for index 1 with fallback true gives true, while "false" at that index gives false.
    bool value = fallback;
    if (index < words.size())
        UIParseBoolean(Widen(words[index]), value);
    return value;
}

// The chat lines of the voice commands: keys of the string table, filled with their values as %1 and %2
// (the values are only ever arguments, never formats).
class VoiceChat {
public:
    // Both pointers are borrowed and either may be null: without a HUD no line is printed, and
    // without a string table the keys themselves are shown.
    VoiceChat(HUD* hud, VorlaneStringMap* strings) : m_hud(hud), m_strings(strings) {}

    // The text is printed without a formatting pass, so this form is for keys that take no values.
    void Key(const char* key) { Line(Text(key)); }
    // A message with a single value leaves the second at its default, so %2 is filled with an
    // empty string.
    void Key(const char* key, const UIString& first, const UIString& second = UIString())
    {
        const UIString format = Text(key);
        UIString line;
        FormatLocalizedText(line, format.c_str(), first.c_str(), second.c_str());
        Line(line);
    }
    void Line(const UIString& text)
    {
        if (m_hud != nullptr)
            m_hud->PrintToChat(text);
    }
    UIString Text(const char* key) const
    {
        return m_strings != nullptr ? m_strings->LookupString(key) : Widen(key);
    }

private:
    HUD* m_hud;
    VorlaneStringMap* m_strings;
};

} // namespace

// Runs one voice command and prints its outcome. Hosting, remote hosting and connecting are handed
// to the squad manager once the client is ready, and nothing more is printed here. The settings go
// straight to the voice client, whose result code report turns into a chat line. Malformed
// arguments mostly end the command without a line.
void VorlaneGame::OnVoiceCommand(int32_t id, const std::vector<std::string>& words)
{
    VoiceChat chat(m_parts.GetHud(), m_parts.GetStringMap());
    VoiceClient* voice = m_voice;
    // The commands that need the initialised client say so when it is not.
    const auto ready = [&] {
        // Besides answering, this prints the failure, so each command calls it once. It stands
        // before the m_squads test in the conditions below: an uninitialised client is reported
        // even when there is no squad manager.
        const bool initialized = voice != nullptr && voice->IsInitialized();
        if (!initialized)
            chat.Key(kInitializeFailed);
        return initialized;
    };
    // An operation's answer: 0 prints the success, 2 the initialisation failure, any other the failure key.
    const auto report = [&](int result, const auto& onSuccess, const char* failure) {
        // onSuccess runs for kDone alone. The callers pass kNotInitialized when voice is null,
        // which is why their success lambdas may use voice without a check of their own.
        if (result == VoiceClient::kDone)
            onSuccess();
        else
            chat.Key(result == VoiceClient::kNotInitialized ? kInitializeFailed : failure);
    };

    switch (id) {
    case kVoiceHost: {
        uint32_t port = VoiceClient::kDefaultPort;
        // The result is ignored on purpose of the default: a missing or unreadable port leaves
        // kDefaultPort in place.
        ReadInteger(words, 1, port);
        if (ready() && m_squads != nullptr)
            m_squads->HostVoice(port);
        break;
    }
    case kVoiceRemoteHost: {
        // The address in word 1 is required and is passed on as typed; the port in word 2 is
        // optional.
        if (words.size() < 2)
            break;
        uint32_t port = VoiceClient::kDefaultPort;
        ReadInteger(words, 2, port);
        if (ready() && m_squads != nullptr)
            m_squads->HostRemoteVoice(words[1], port);
        break;
    }
    case kVoiceKillHost:
        // A true answer also means that voice is not null, which the StopServer call below needs.
        if (!ready())
            break;
        // The squad manager is told only after the local server has stopped; when stopping fails,
        // its state is left alone.
        if (!voice->StopServer())
            chat.Key("@VoiceErrorHostKillUnknown");
        else if (m_squads != nullptr)
            m_squads->KillVoiceHost();
        break;
    case kVoiceConnect:
        if (ready() && m_squads != nullptr)
            m_squads->ConnectVoice();
        break;
    case kVoiceDisconnect: {
        const int result = voice != nullptr ? voice->Disconnect() : VoiceClient::kNotInitialized;
        // This result is picked out before report, which would print it as a failed disconnect. A
        // successful disconnect prints nothing here.
        if (result == VoiceClient::kNotConnected)
            chat.Key("@VoiceNotConnected");
        else
            report(
                result, [] {}, "@VoiceErrorDisconnectFailed");
        break;
    }
    case kVoiceIsConnected:
        // A missing client counts as not connected.
        chat.Key(voice != nullptr && voice->IsConnected() ? "@VoiceConnected" : "@VoiceNotConnected");
        break;
    case kVoiceEnableVox: {
        // With no argument the command switches the feature on.
        const bool on = ReadBoolean(words, 1, true);
        report(
            voice != nullptr ? voice->SetVox(on) : VoiceClient::kNotInitialized,
            [&] {
                // The line is chosen from the client's flags after the call, not from the
                // requested value, so it shows the state really in force.
                chat.Key((voice->GetFlags() & VoiceClient::kVoxOn) != 0 ? "@VoiceVoxEnabled"
                                                                        : "@VoiceVoxDisabled");
            },
            on ? "@VoiceErrorEnableVoxFailed" : "@VoiceErrorDisableVoxFailed");
        break;
    }
    case kVoiceSetVoxLevel: {
        unsigned level = 0;
        // Exactly one argument is accepted: a missing, extra or unreadable word ends the command
        // with no chat line.
        if (words.size() != 2 || !ReadInteger(words, 1, level))
            break;
        // The number printed is read back from the client, so the player sees the level it holds
        // and not merely the one typed.
        report(
            voice != nullptr ? voice->SetVoxLevel(level) : VoiceClient::kNotInitialized,
            [&] { chat.Key("@VoiceVoxLevelSet", Decimal(voice->GetVoxLevel())); },
            "@VoiceErrorSetVoxLevelFailed");
        break;
    }
    case kVoiceSetVoxDelay: {
        unsigned delay = 0;
        if (words.size() != 2 || !ReadInteger(words, 1, delay))
            break;
        report(
            voice != nullptr ? voice->SetVoxDelay(delay) : VoiceClient::kNotInitialized,
            [&] { chat.Key("@VoiceVoxDelaySet", Decimal(voice->GetVoxDelay())); },
            "@VoiceErrorSetVoxDelayFailed");
        break;
    }
    case kVoiceEnableLoopback: {
        const bool on = ReadBoolean(words, 1, true);
        // As with the vox switch, success reports the flag read back, while the failure key
        // follows the requested direction.
        report(
            voice != nullptr ? voice->SetLoopback(on) : VoiceClient::kNotInitialized,
            [&] {
                chat.Key((voice->GetFlags() & VoiceClient::kLoopbackOn) != 0 ? "@VoiceLoopbackEnabled"
                                                                             : "@VoiceLoopbackDisabled");
            },
            on ? "@VoiceErrorEnableLoopbackFailed" : "@VoiceErrorDisableLoopbackFailed");
        break;
    }
    case kVoiceAmplifyIn: {
        unsigned level = 0;
        if (!ReadInteger(words, 1, level))
            break;
        // The level is required, but the channel may be left out or unreadable and is then 0.
        int channel = 0;
        ReadInteger(words, 2, channel);
        report(
            voice != nullptr ? voice->SetAmplifyIn(level, channel) : VoiceClient::kNotInitialized,
            [&] { chat.Key("@VoiceAmplifyInSet", Decimal(voice->GetAmplifyIn())); },
            "@VoiceErrorSetAmplifyInFailed");
        break;
    }
    case kVoiceAmplifyOut: {
        unsigned level = 0;
        if (!ReadInteger(words, 1, level))
            break;
        report(
            voice != nullptr ? voice->SetAmplifyOut(level) : VoiceClient::kNotInitialized,
            [&] { chat.Key("@VoiceAmplifyOutSet", Decimal(voice->GetAmplifyOut())); },
            "@VoiceErrorSetAmplifyOutFailed");
        break;
    }
    case kVoiceWho: {
        std::vector<std::string> names;
        // A null client and a refused list give the same answer, and no count follows.
        if (voice == nullptr || !voice->GetUserNames(names)) {
            chat.Key("@VoiceNotConnected");
            break;
        }
        // The names come from the voice server: they are appended as text.
        for (size_t i = 0; i < names.size(); ++i)
            chat.Line(Decimal(static_cast<unsigned>(i + 1)) + u". " + Widen(names[i]));
        // The count closes the list even when it is empty. Two names give lines numbered 1 and 2,
        // then "2 connections."; no names give "0 connections." alone.
        chat.Line(Decimal(static_cast<unsigned>(names.size())) + u" connections.");
        break;
    }
    case kVoiceSetCodec: {
        int codec = 0;
        if (!ReadInteger(words, 1, codec))
            break;
        const bool exclusive = ReadBoolean(words, 2, false);
        const int result =
            voice != nullptr ? voice->SetCodec(codec, exclusive) : VoiceClient::kNotInitialized;
        // Handled ahead of report because this message carries the codec number, while report
        // prints its failure keys without values.
        if (result == VoiceClient::kInvalidValue) {
            chat.Key("@VoiceErrorInvalidCodec", Decimal(static_cast<unsigned>(codec)));
            break;
        }
        report(
            result,
            [&] {
                // The second value is itself a string table entry, looked up first and then
                // inserted as %2.
                chat.Key("@VoiceCodecSet", Widen(VoiceClient::CodecName(codec)),
                         chat.Text(exclusive ? "@VoiceExclusive" : "@VoiceNonExclusive"));
            },
            "@VoiceErrorSetCodecFailed");
        break;
    }
    default:
        break;
    }
}

void VorlaneGame::OnReceive(VoiceHostInfoMessage& message)
{
    // The message is passed on unchecked; without a squad manager it is dropped.
    if (m_squads != nullptr)
        m_squads->HandleVoiceHostInfo(message.GetMemberId(), message.GetAddress(), message.GetPort());
}
