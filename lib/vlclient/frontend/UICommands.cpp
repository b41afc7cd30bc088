// The UI console commands: the token table, the switch and letter rules, and the restricted line runner.
#include "vlclient/frontend/UICommands.h"

#include "platform/window/EventPump.h"
#include "ui/core/UIString.h"
#include "ui/core/UIValueCodec.h"
#include "utils/CommandParser.h"
#include "utils/DebugTrace.h"
#include "utils/LogSink.h"
#include "utils/OutputLog.h"
#include "utils/ScriptRunGuard.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/shell/Audio.h"
#include "vlclient/shell/MusicManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <cctype>

namespace {

// The tokens by command id.
constexpr const char* kTokens[UICommands::kCommandCount] = {
    "ui_showpage",
    "ui_purgepage",
    "ui_hidedialog",
    "ui_pushstate",
    "ui_popstate",
    "ui_setprop",
    "ui_sethudcolor",
    "ui_waslogindisconnect",
    "ui_wasworlddisconnect",
    "ui_invalidversion",
    "showphysics",
    "shownetwork",
    "shownetworkpredict",
    "showprojectiles",
    "showdamageradius",
    "showcollision",
    "showspherepack",
    "showskeleton",
    "showfootsteps",
    "showaudio",
    "enableaudio",
    "disableaudio",
    "quit",
    "use_help",
    "music_mute",
    "music_unmute",
    "music_setvolume",
};

void Usage(const char* text)
{
    // The text is passed as an argument and not as the format, so a percent sign in it would be
    // printed as it is.
    DebugPrint(GetOutputLog(), "%s", text);
}

} // namespace

// The instance constructed last, for the static RunLine. It is null before the first construction
// and after that instance is destroyed.
UICommands* UICommands::s_instance = nullptr;

// Registers each token with its index in kTokens as the id, and CommandCallback switches on that
// same id. The table and the command ids must therefore stay in the same order. Without a parser
// the instance is still set, but no token is added.
UICommands::UICommands(VorlaneUI& ui, const UICommandServices& services) : m_ui(ui), m_services(services)
{
    s_instance = this;
    if (CommandParser::Global() == nullptr) {
        LogWrite(LOG_ERROR, "UICommands", "UICommands",
                 "No command parser: the UI commands are not registered");
        return;
    }
    // The quit command is left out of the loop and added after it, so it is registered last and
    // just once.
    for (int id = 0; id < kCommandCount; ++id)
        if (id != kQuit)
            AddToken(InternedName(kTokens[id]), id);
    AddToken(InternedName(kTokens[kQuit]), kQuit);
}

UICommands::~UICommands()
{
    // A newer instance may have taken the place already, and destroying the older one must not
    // clear it.
    if (s_instance == this)
        s_instance = nullptr;
}

// Does nothing, and reports nothing, when there is no instance, no parser or no line.
void UICommands::RunLine(const char* line)
{
    CommandParser* parser = CommandParser::Global();
    if (s_instance == nullptr || parser == nullptr || line == nullptr)
        return;
    // The guard has to be a named local: it then lives until the function returns and so covers
    // ExecuteLine.
    const ScriptRunGuard onlyUICommands(nullptr, parser, s_instance, nullptr);
    parser->ExecuteLine(line);
}

// A service handed in at construction takes precedence over the shared instance. The result is
// checked for null before use.
Audio* UICommands::GetAudio() const
{
    return m_services.audio != nullptr ? m_services.audio : Audio::Instance();
}

MusicManager* UICommands::GetMusic() const
{
    if (m_services.music != nullptr)
        return m_services.music;
    // Without a zone table there is no music manager: the music commands then do nothing.
    return MusicManager::IsAvailable() ? MusicManager::Instance() : nullptr;
}

bool UICommands::SwitchOn(const std::vector<std::string>& args)
{
    // Only one argument that reads as "false" switches off; anything else, or no argument, switches on.
    bool value = true;
    // The first element is the command itself, so a size of 2 means one argument. For "showaudio
    // false" the parse succeeds and leaves value false, so the result is false. If the parse
    // fails, the middle test already gives true.
    return args.size() != 2 || !UIParseBoolean(UINarrowToWide(args[1]), value) || value;
}

// Sets or clears only the bits of the mask and keeps the rest of the word. A null onText makes the
// switch silent; when onText is given, offText must be given too.
void UICommands::SetSwitch(uint32_t& word, uint32_t mask, const std::vector<std::string>& args,
                           const char* onText, const char* offText)
{
    const bool on = SwitchOn(args);
    word = on ? word | mask : word & ~mask;
    if (onText != nullptr)
        DebugMessage("%s", on ? onText : offText);
}

// Controls two bits with one letter: P sets the first alone, V the second alone, N clears both,
// and anything else or no argument sets both. Only the first character counts, in either case, so
// "none" works like N.
void UICommands::SetLetter(uint32_t& word, uint32_t first, uint32_t second,
                           const std::vector<std::string>& args)
{
    // The cast to unsigned char is needed because toupper is undefined for negative character
    // values.
    const char letter = args.size() == 2 && !args[1].empty()
                            ? static_cast<char>(std::toupper(static_cast<unsigned char>(args[1][0])))
                            : '\0';
    const bool setFirst = letter != 'N' && letter != 'V';
    const bool setSecond = letter != 'N' && letter != 'P';
    word = setFirst ? word | first : word & ~first;
    word = setSecond ? word | second : word & ~second;
}

void UICommands::CommandCallback(int id, const std::vector<std::string>& args)
{
    // The number of arguments without the command itself. The test for an empty list keeps the
    // unsigned subtraction from wrapping around to a huge count.
    const size_t count = args.empty() ? 0 : args.size() - 1;
    ClientOptions& options = ClientOptions::Global();
    switch (id) {
    // Commands with a fixed number of arguments act only when the count is exact; otherwise they
    // print their usage and change nothing.
    case kShowPage:
        if (count == 1)
            m_ui.FindPopup(args[1]);
        else
            Usage("Usage: ui_showpage <text>\n");
        break;
    case kPurgePage:
        if (count == 1)
            m_ui.DetachPage(args[1]);
        else
            Usage("Usage: ui_purgepage <text>\n");
        break;
    case kHideDialog:
        m_ui.HideDialog();
        break;
    case kPushState:
        if (count == 0)
            m_ui.PushPageSet();
        else
            Usage("Usage: ui_pushstate\n");
        break;
    case kPopState:
        if (count == 0)
            m_ui.PopPageSet();
        else
            Usage("Usage: ui_popstate\n");
        break;
    case kSetProperty:
        if (count == 2)
            m_ui.SetProperty(args[1], args[2]);
        else
            Usage("Usage: ui_setprop <propertyname> <propertyvalue>\n");
        break;
    case kSetHudColor: {
        UIColor color;
        // A wrong count, a colour that cannot be read or a missing HUD ends the command without a
        // message.
        if (count == 1 && UIParseColor(UINarrowToWide(args[1]), color))
            if (HUD* hud = m_ui.GetHud())
                hud->Colorize(color);
        break;
    }
    case kWasLoginDisconnect:
        if (count == 0)
            m_ui.Quit();
        else
            Usage("Usage: ui_waslogindisconnect\n");
        break;
    case kWasWorldDisconnect:
        if (count == 0)
            m_ui.ReturnToLogin();
        else
            Usage("Usage: ui_wasworlddisconnect\n");
        break;
    case kInvalidVersion:
        if (count == 0)
            m_ui.ShowDialog(1, u"@invalidserverversion", "quit", nullptr);
        else
            Usage("Usage: ui_invalidversion\n");
        break;
    case kShowPhysics:
        SetSwitch(options.clientFlags, kClientShowPhysics, args, nullptr, nullptr);
        break;
    case kShowNetwork:
        SetLetter(options.clientFlags, kClientShowNetworkFirst, kClientShowNetworkSecond, args);
        break;
    // These two bits live in displayFlags, while those of shownetwork are in clientFlags.
    case kShowNetworkPredict:
        SetLetter(options.displayFlags, kDisplayShowNetworkPredictFirst, kDisplayShowNetworkPredictSecond,
                  args);
        break;
    case kShowProjectiles:
        SetSwitch(options.clientFlags, kClientShowProjectiles, args, "Show Projectiles ON",
                  "Show Projectiles OFF");
        break;
    case kShowDamageRadius:
        SetSwitch(options.clientFlags, kClientShowDamageRadius, args, "Show Damage Radius ON",
                  "Show Damage Radius OFF");
        break;
    case kShowCollision:
        SetSwitch(options.clientFlags, kClientShowCollision, args, nullptr, nullptr);
        break;
    case kShowSpherePack:
        SetSwitch(options.clientFlags, kClientShowSpherePack, args, nullptr, nullptr);
        break;
    case kShowSkeleton:
        SetSwitch(options.clientFlags, kClientShowSkeleton, args, nullptr, nullptr);
        break;
    // The footstep and audio displays share diagnosticFlags with the bit that disables sound, so
    // changes to that word must keep the other bits.
    case kShowFootsteps:
        SetSwitch(options.diagnosticFlags, kDiagnosticShowFootsteps, args, nullptr, nullptr);
        break;
    case kShowAudio:
        SetSwitch(options.diagnosticFlags, kDiagnosticShowAudio, args, "Show Audio Emits ON",
                  "Show Audio Emits OFF");
        break;
    // Only clears the flag. Sounds that disableaudio stopped are not started again here.
    case kEnableAudio:
        options.diagnosticFlags &= ~kDiagnosticSoundDisabled;
        break;
    case kDisableAudio:
        // Stops what is already playing; the flag is set afterwards even when there is no audio
        // object to stop.
        if (Audio* audio = GetAudio())
            audio->StopAll();
        options.diagnosticFlags |= kDiagnosticSoundDisabled;
        break;
    case kQuit:
        platform::PostQuit(0);
        break;
    case kUseHelp:
        if (SwitchOn(args)) {
            options.SetEngineFeature(kFeatureHelpHints);
        } else {
            options.ClearEngineFeature(kFeatureHelpHints);
            // The service is a callable that may itself be empty, and the script is asked for at
            // the moment of use because it may not exist. Only switching help off resets it.
            if (MissionScript* missions = m_services.missionScript ? m_services.missionScript() : nullptr)
                missions->Reset();
        }
        break;
    case kMusicMute:
        if (MusicManager* music = GetMusic())
            music->Disable();
        break;
    case kMusicUnmute:
        if (MusicManager* music = GetMusic())
            music->Resume();
        break;
    // Maps 0 to 100 onto 0.0 to 1.0: 50 gives 0.5, and 250 is first lowered to 100 and gives 1.0.
    // A missing or unreadable number leaves the volume as it was.
    case kMusicSetVolume: {
        unsigned volume = 0;
        if (count == 1 && UIParseInteger(UINarrowToWide(args[1]), volume)) {
            // Read unsigned, a negative value is above 100 too.
            if (volume > 100)
                volume = 100;
            if (MusicManager* music = GetMusic())
                music->SetVolume(static_cast<float>(volume) * 0.01f);
        }
        break;
    }
    default:
        break;
    }
}
