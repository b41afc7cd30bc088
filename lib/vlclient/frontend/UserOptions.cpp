// The option store: the option key table shared by "setoption" and the saved file, the copies and resets,
// and the conversion between the video fields and the client settings.
#include "vlclient/frontend/UserOptions.h"

#include "platform/sys/FileSystem.h"
#include "utils/AsciiCase.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/FileHelpers.h"
#include "utils/LeadingNumber.h"
#include "utils/LogSink.h"
#include "utils/ScriptRunGuard.h"
#include "utils/TextConversion.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/OptionsServices.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace {

// Each kind needs a case in two switches: GetOptionList, which turns the stored value into text,
// and CommandCallback, which reads the text back. A kind added to only one of them would be saved
// but not loaded, or loaded but not saved.
enum class OptionKind {
    Provider,
    Volume2D,
    Volume3D,
    MusicVolume,
    Music,
    Bool,
    NameDisplayType,
    MouseFloat, // clamped to the row's range
    Float,      // unclamped
    NiceLevel,  // unclamped; saved as 0 when not above 0
    JoystickReverse,
    JoystickSensitivity,
};

// One option: its key, how its value is read and applied, and where it is kept.
struct OptionKey {
    // The key is both what "setoption" matches, ignoring case, and what Save writes, so renaming
    // one makes files saved under the old key lose that option on loading.
    const char* key;
    OptionKind kind;
    // Set for Bool rows only. Both switches dereference it without a test, so a Bool row must name
    // its field.
    bool OptionSettings::*flag = nullptr;
    // Required by the MouseFloat, Float and NiceLevel rows, whose values are written through it
    // without a null test.
    float OptionSettings::*number = nullptr;
    int index = 0; // music switch or joystick
    // Only MouseFloat rows use the range. "mouse sensitivity" has 0.2 to 3.0, so a value of "9" is
    // stored as 3.0.
    float low = 0.0f;
    float high = 0.0f;
};

using S = OptionSettings;

// Every option in save order.
const OptionKey kOptionKeys[] = {
    {"sound provider", OptionKind::Provider},
    {"sound volume2d", OptionKind::Volume2D},
    {"sound volume3d", OptionKind::Volume3D},
    {"sound music", OptionKind::MusicVolume},
    {"sound reverse", OptionKind::Bool, &S::reverseStereo},
    {"sound sanctuary", OptionKind::Music, nullptr, nullptr, 0},
    {"sound shuttle", OptionKind::Music, nullptr, nullptr, 1},
    {"sound soi", OptionKind::Music, nullptr, nullptr, 2},
    {"sound soi warning", OptionKind::Music, nullptr, nullptr, 3},
    {"sound soi combat", OptionKind::Music, nullptr, nullptr, 4},
    {"sound temperate", OptionKind::Music, nullptr, nullptr, 5},
    {"sound desert", OptionKind::Music, nullptr, nullptr, 6},
    {"sound arctic", OptionKind::Music, nullptr, nullptr, 7},
    {"sound volcanic", OptionKind::Music, nullptr, nullptr, 8},
    {"sound temperate combat", OptionKind::Music, nullptr, nullptr, 9},
    {"sound desert combat", OptionKind::Music, nullptr, nullptr, 10},
    {"sound arctic combat", OptionKind::Music, nullptr, nullptr, 11},
    {"sound volcanic combat", OptionKind::Music, nullptr, nullptr, 12},
    {"sound victory", OptionKind::Music, nullptr, nullptr, 13},
    {"sound loss", OptionKind::Music, nullptr, nullptr, 14},
    {"sound promotion", OptionKind::Music, nullptr, nullptr, 15},
    {"game always run", OptionKind::Bool, &S::alwaysRun},
    {"game head bob", OptionKind::Bool, &S::headBob},
    {"game ejected casings", OptionKind::Bool, &S::ejectedCasings},
    {"game name display type", OptionKind::NameDisplayType},
    {"game exclamationhelp", OptionKind::Bool, &S::exclamationHelp},
    {"game radar auto", OptionKind::Bool, &S::radarAuto},
    {"mouse freelook", OptionKind::Bool, &S::mouseFreelook},
    {"mouse invert", OptionKind::Bool, &S::mouseInvert},
    {"mouse smooth", OptionKind::Bool, &S::mouseSmooth},
    {"mouse steer", OptionKind::Bool, &S::mouseSteer},
    {"mouse reverse pilot", OptionKind::Bool, &S::mouseReversePilot},
    {"mouse sensitivity", OptionKind::MouseFloat, nullptr, &S::mouseSensitivity, 0, 0.2f, 3.0f},
    {"mouse steeringsensitivity", OptionKind::MouseFloat, nullptr, &S::mouseSteeringSensitivity, 0, 0.02f,
     3.0f},
    {"mouse steeringautocenterregion", OptionKind::MouseFloat, nullptr, &S::mouseSteeringAutoCenter, 0, 0.02f,
     3.0f},
    {"joystick0 reverse pilot", OptionKind::JoystickReverse, nullptr, nullptr, 0},
    {"joystick0 sensitivity", OptionKind::JoystickSensitivity, nullptr, nullptr, 0},
    {"joystick1 reverse pilot", OptionKind::JoystickReverse, nullptr, nullptr, 1},
    {"joystick1 sensitivity", OptionKind::JoystickSensitivity, nullptr, nullptr, 1},
    {"joystick2 reverse pilot", OptionKind::JoystickReverse, nullptr, nullptr, 2},
    {"joystick2 sensitivity", OptionKind::JoystickSensitivity, nullptr, nullptr, 2},
    {"banner scroll speed", OptionKind::Float, nullptr, &S::bannerScrollSpeed},
    {"use mount delay", OptionKind::Bool, &S::useMountDelay},
    {"mount delay", OptionKind::Float, nullptr, &S::mountDelay},
    {"show latency", OptionKind::Bool, &S::showLatency},
    {"show stats", OptionKind::Bool, &S::showStats},
    {"nice level", OptionKind::NiceLevel, nullptr, &S::niceLevel},
};

// The music tracks each switch governs, in switch order; -1 ends a list.
constexpr int kMusicTracks[OptionSettings::kMusicSwitches][3] = {
    {2, 3, 4},    {5, 6, 7},    {16, 17, 18}, {19, 20, 21}, {22, 23, 24}, {10, -1, -1},
    {9, -1, -1},  {8, -1, -1},  {11, -1, -1}, {14, -1, -1}, {13, -1, -1}, {12, -1, -1},
    {15, -1, -1}, {25, 26, 27}, {28, 29, 30}, {31, 32, 33},
};

// The full-resolution bits of the client settings, in field order.
constexpr uint32_t kFullResBits[OptionSettings::kFullResGroups] = {
    kFullResWeapons,
    kFullResVehicles,
    kFullResObjects,
    kFullResSoldiers,
    kFullResBuildingTextures,
    kFullResBuildingLightmaps,
    kFullResFlora,
    kFullResRocks,
    kFullResEffects,
    kFullResSamples,
    kFullResLoose,
    kFullResBridges,
    kFullResMap,
};

// Fixed notation with six decimals, so 0.2f becomes "0.200000". std::to_chars ignores the locale,
// which keeps the decimal point a "." in the saved file on every system.
std::string FloatText(float value)
{
    // The largest float has 39 digits before the point; with a sign, the point and six decimals
    // that makes 47 characters, so 64 are enough.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

// CommandCallback compares with "true" and takes any other text as false, so the word for true
// must stay the same in both places.
const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

// Owns the one instance. Being local to a function, the pointer is constructed on first use and
// does not depend on the order in which static objects of other files are initialised.
std::unique_ptr<UserOptions>& Singleton()
{
    static std::unique_ptr<UserOptions> instance;
    return instance;
}

UserOptionsServices& SingletonServices()
{
    static UserOptionsServices services;
    return services;
}

} // namespace

// Call this before the first Instance(): the load that runs there already applies volumes, music
// switches and joystick settings through these services.
void UserOptions::SetInstanceServices(const UserOptionsServices& services)
{
    SingletonServices() = services;
}

// Creates the store on the first call and loads two configurations in turn: the constructor reads
// "default", then the one named in the machine's ini file is loaded over it. Later calls only
// return the pointer, which stays valid until Destroy.
UserOptions* UserOptions::Instance()
{
    std::unique_ptr<UserOptions>& instance = Singleton();
    if (instance)
        return instance.get();
    ClientOptions& client = ClientOptions::Global();
    // The pointer is stored before the Load below, so code reached by that load which asks for
    // Instance() gets this object and does not build a second one.
    instance = std::make_unique<UserOptions>(client, SingletonServices());
    const std::string name = client.MachineIni().ReadString("user", "configuration", "user");
    UIString wide;
    NarrowToWide(name, wide);
    std::string status;
    // The name comes from an ini file that can be edited by hand and becomes part of a file name,
    // so it passes the same check as a name typed in the UI.
    if (!instance->SetConfigurationName(wide, &status)) {
        LogWrite(LOG_ERROR, "UserOptions", "Instance", "Configuration \"%s\" in machine.ini refused: %s",
                 name.c_str(), status.c_str());
        // "user" passes the check, and setting it also writes it to the ini file, so the refused
        // name is replaced there too.
        instance->SetConfigurationName(u"user");
    }
    // Load does not reset m_current first. An option missing from this file keeps the value that
    // the constructor's load gave it.
    instance->Load();
    // Options that name the built-in provider never change it while loading: open it now, so that 3D sound
    // plays from the start.
    if (!instance->m_providerOpened)
        instance->OpenProvider(instance->m_current.soundProvider);
    return instance.get();
}

// Pointers obtained from Instance() dangle after this; the next Instance() call builds and loads a
// new store.
void UserOptions::Destroy()
{
    Singleton().reset();
}

// Builds the defaults by loading the configuration "default" and keeping the result as m_defaults.
// The steps depend on their order: provider name and token first, then the load, then the copy.
UserOptions::UserOptions(ClientOptions& client, const UserOptionsServices& services)
    : m_client(client), m_services(services), m_configurationName(u"default")
{
    // Set before the load so that a file without a "sound provider" line still leaves a usable
    // name.
    m_current.soundProvider = kDefaultProvider;
    // Load runs the file's "setoption" lines through the parser with this object as the permitted
    // handler, so the token has to exist before it.
    AddToken(InternedName("setoption"), 0);
    Load();
    // Load has just set this flag. Clearing it makes the configuration load in Instance() count as
    // a first load, during which SetNameDisplayType stores the type without calling the name
    // plates.
    m_loaded = false;
    // ResetToDefaults copies from here, so the defaults are the values in the "default"
    // configuration together with the video settings the client had at this moment.
    m_defaults = m_current;
}

// Returns null for a usable name, otherwise a message for the user. The name becomes an option
// file name and an ini value, and both limit what it may contain.
const char* UserOptions::CheckConfigurationName(std::u16string_view name)
{
    if (name.empty())
        return "A configuration needs a name.";
    if (name.size() > kMaxConfigurationName)
        return "Configuration names are at most 100 characters long.";
    // Two dots in a row are refused anywhere, so "a..b" fails while "my.setup" passes.
    if (name.find(u"..") != std::u16string_view::npos)
        return "Configuration names may not contain \"..\".";
    for (char16_t c : name) {
        // Either separator would make the name point into another directory, whichever of the two
        // the platform uses.
        if (c == u'/' || c == u'\\')
            return "Configuration names may not contain \"/\" or \"\\\".";
        if (c < 0x20 || c == 0x7F)
            return "Configuration names may not contain control characters.";
        // The name is narrowed for the ini file and the file name. U+00FF still fits in 8 bits,
        // U+0100 does not.
        if (c > 0xFF)
            return "Configuration names may only use characters of the 8-bit character set.";
    }
    return nullptr;
}

// Changes the name and records it in the machine's ini file, but loads nothing: the caller runs
// Load afterwards, as Instance() does. A refused name leaves both unchanged, and status, which may
// be null, is written only then.
bool UserOptions::SetConfigurationName(const UIString& name, std::string* status)
{
    if (const char* problem = CheckConfigurationName(name)) {
        if (status)
            *status = problem;
        return false;
    }
    m_configurationName = name;
    std::string narrow;
    WideToNarrow(name, narrow);
    m_client.MachineIni().WriteString("user", "configuration", narrow);
    return true;
}

// Save and Load both take the name from here, so they agree on the file.
std::string UserOptions::OptionFileName() const
{
    std::string narrow;
    WideToNarrow(m_configurationName, narrow);
    return narrow + kFileSuffix;
}

// The option file is a script: the parser runs it and each "setoption" line arrives at
// CommandCallback. The result is true even when there is no parser, in which case only the video
// settings are read.
bool UserOptions::Load()
{
    CommandParser* parser = CommandParser::Global();
    if (parser) {
        // Only "setoption" and the parser's own commands may run from the file.
        ScriptRunGuard guard(DatabaseManager::Instance(), parser, this, nullptr);
        parser->RunBatch({"batch", OptionFileName()});
    }
    // The option table has no video keys; those values live in the client settings and are fetched
    // separately.
    PullVideoSettings();
    // From now on a change of the name display type is also passed to the name plates.
    m_loaded = true;
    return true;
}

// Writes the table's options as a script and hands the video settings to the client. The result
// speaks only of the file: the video settings are committed even when writing it failed.
bool UserOptions::Save()
{
    const std::string name = OptionFileName();
    // A read-only file left from earlier could otherwise block the replacement.
    SetFileReadOnly(name.c_str(), false);
    OptionList list;
    GetOptionList(list);
    std::string text;
    // Keys contain spaces, so both parts are quoted. A line such as setoption "sound volume2d"
    // "80" reaches CommandCallback as exactly the three arguments it requires.
    for (const auto& [key, value] : list)
        text += "setoption \"" + key + "\" \"" + value + "\"\n";
    const bool written = platform::WriteFileReplacing(name, text.data(), text.size());
    if (written) {
        // The database indexes the disk when it starts; a configuration saved for the first time must be
        // found when it is loaded later in the same run.
        DatabaseManager::Instance()->AddPath(platform::CurrentDirectory());
    } else {
        LogWrite(LOG_ERROR, "UserOptions", "Save", "Could not write the option file %s", name.c_str());
    }
    CommitVideoSettings();
    return written;
}

// Appends one pair per table row, in table order, and does not clear the list first, so callers
// pass an empty one.
void UserOptions::GetOptionList(OptionList& list) const
{
    for (const OptionKey& row : kOptionKeys) {
        std::string value;
        switch (row.kind) {
        case OptionKind::Provider:
            value = m_current.soundProvider;
            break;
        case OptionKind::Volume2D:
            value = std::to_string(m_current.volume2d);
            break;
        case OptionKind::Volume3D:
            value = std::to_string(m_current.volume3d);
            break;
        case OptionKind::MusicVolume:
            value = std::to_string(m_current.musicVolume);
            break;
        case OptionKind::Music:
            value = BoolText(m_current.musicSwitches[row.index]);
            break;
        case OptionKind::Bool:
            value = BoolText(m_current.*row.flag);
            break;
        case OptionKind::NameDisplayType:
            value = std::to_string(m_current.nameDisplayType);
            break;
        case OptionKind::MouseFloat:
        case OptionKind::Float:
            value = FloatText(m_current.*row.number);
            break;
        case OptionKind::NiceLevel:
            // The stored value is left as it is: a level of -5 stays in m_current and is written
            // as "0.000000".
            value = FloatText(m_current.niceLevel > 0.0f ? m_current.niceLevel : 0.0f);
            break;
        case OptionKind::JoystickReverse:
            value = BoolText(m_current.joystickReversePilot[row.index]);
            break;
        case OptionKind::JoystickSensitivity:
            value = FloatText(m_current.joystickSensitivity[row.index]);
            break;
        }
        list.emplace_back(row.key, std::move(value));
    }
}

// Applies one "setoption" line. Options with a service behind them go through their setters, so
// loading a file takes effect at once; Bool and plain number options are only stored.
void UserOptions::CommandCallback(int id, const std::vector<std::string>& args)
{
    // The arguments are the command itself, the key and the value.
    if (id != 0 || args.size() != 3)
        return;
    const std::string& value = args[2];
    const bool asBool = AsciiEqualsNoCase(value, "true");
    const double asDouble = ParseLeadingDouble(value);
    // Converting a double beyond the float range is undefined behaviour, so the value is limited
    // first, to just inside the largest float of about 3.4e38. A text of "1e300" gives 3.0e38.
    const float asFloat = static_cast<float>(std::clamp(asDouble, -3.0e38, 3.0e38));
    const int32_t asInt = ParseLeadingInt(value);

    const OptionKey* row = nullptr;
    for (const OptionKey& candidate : kOptionKeys)
        if (AsciiEqualsNoCase(args[1], candidate.key)) {
            row = &candidate;
            break;
        }
    // Unknown keys are ignored without a message, so a file with options this table does not have
    // still loads the rest.
    if (!row)
        return;

    switch (row->kind) {
    case OptionKind::Provider:
        if (value != m_current.soundProvider)
            SetSoundProvider(value);
        break;
    case OptionKind::Volume2D:
        SetVolume2D(asInt);
        break;
    case OptionKind::Volume3D:
        SetVolume3D(asInt);
        break;
    case OptionKind::MusicVolume:
        SetMusicVolume(asInt);
        break;
    case OptionKind::Music:
        // The row's index and the MusicSwitch value are the same number, which is also the row in
        // kMusicTracks and the position in musicSwitches. All four must keep one order.
        SetMusicOption(static_cast<MusicSwitch>(row->index), asBool);
        break;
    case OptionKind::Bool:
        m_current.*row->flag = asBool;
        break;
    case OptionKind::NameDisplayType:
        SetNameDisplayType(asInt);
        break;
    case OptionKind::MouseFloat:
        m_current.*row->number = std::clamp(asFloat, row->low, row->high);
        break;
    case OptionKind::Float:
    case OptionKind::NiceLevel:
        m_current.*row->number = asFloat;
        break;
    case OptionKind::JoystickReverse:
        SetJoystickReversePilot(asBool, row->index);
        break;
    case OptionKind::JoystickSensitivity:
        SetJoystickSensitivity(asFloat, row->index);
        break;
    }
}

bool UserOptions::SetLastServer(const UIString& name)
{
    std::string narrow;
    WideToNarrow(name, narrow);
    return m_client.MachineIni().WriteString("user", "lastserver", narrow);
}

UIString UserOptions::GetLastServer()
{
    UIString wide;
    NarrowToWide(m_client.MachineIni().ReadString("user", "lastserver", ""), wide);
    return wide;
}

// Tries the named provider, then the built-in default, then the first one the sound service
// offers, and stops at the first that opens. It does not touch m_current.soundProvider, so callers
// store the name themselves.
void UserOptions::OpenProvider(const std::string& name)
{
    OptionsAudio* audio = m_services.audio;
    if (!audio)
        return;
    // Set before trying, so a failed attempt counts as well and Instance() does not go through the
    // same tries again.
    m_providerOpened = true;
    if (audio->Open3DProvider(InternedName(name.c_str()), kProviderSampleSet))
        return;
    // Without the sample set no provider opens, and none is to blame: the sound service has named the file.
    if (!audio->Has3DTrack(kProviderSampleSet))
        return;
    // When the named provider is the default it has just failed, so it is not tried twice. The
    // test on the offered provider below has the same purpose.
    if (name != kDefaultProvider && audio->Open3DProvider(InternedName(kDefaultProvider), kProviderSampleSet))
        return;
    // Stored names may come from another machine or sound system, and the built-in default names a provider
    // this platform does not have: play through the first provider it offers. The stored name is kept.
    const std::vector<std::string> offered = audio->GetProviderNames();
    if (!offered.empty() && offered.front() != name && offered.front() != kDefaultProvider &&
        audio->Open3DProvider(InternedName(offered.front().c_str()), kProviderSampleSet)) {
        LogWrite(LOG_INFO, "UserOptions", "OpenProvider",
                 "Sound provider \"%s\" is not available; opened \"%s\"", name.c_str(),
                 offered.front().c_str());
        return;
    }
    LogWrite(LOG_ERROR, "UserOptions", "OpenProvider", "No 3D sound provider could be opened for \"%s\"",
             name.c_str());
}

void UserOptions::SetSoundProvider(const std::string& name)
{
    if (name == m_current.soundProvider)
        return;
    // The limit is checked before anything is opened, so a refused name leaves both the playing
    // provider and the stored name as they were.
    if (name.size() > OptionSettings::kMaxProviderLength) {
        LogWrite(LOG_ERROR, "UserOptions", "SetSoundProvider", "Sound provider name longer than %zu refused",
                 OptionSettings::kMaxProviderLength);
        return;
    }
    OpenProvider(name);
    // The requested name is stored even if OpenProvider fell back to another, so the choice works
    // again where that provider exists.
    m_current.soundProvider = name;
}

// which: 0 the 2D volume, 1 the 3D volume, 2 the music volume.
void UserOptions::ApplyVolume(int32_t& stored, int32_t requested, int which)
{
    // The raw request is compared, before clamping: with 100 stored, a request for 150 passes this
    // test and is applied again as 100.
    if (requested == stored)
        return;
    // Volumes are kept as percentages and sent as fractions: 80 becomes 0.8, and -5 becomes 0.
    const int32_t volume = Clamp(requested, 0, 100);
    const float fraction = static_cast<float>(volume) / 100.0f;
    if (which == 0 && m_services.audio)
        m_services.audio->SetEffectsVolume(fraction);
    else if (which == 1 && m_services.audio)
        m_services.audio->Set3DVolume(fraction);
    else if (which == 2 && m_services.music)
        m_services.music->SetVolume(fraction);
    // Stored even without a service, so the value is still saved and shown.
    stored = volume;
}

void UserOptions::SetVolume2D(int32_t volume)
{
    ApplyVolume(m_current.volume2d, volume, 0);
}

void UserOptions::SetVolume3D(int32_t volume)
{
    ApplyVolume(m_current.volume3d, volume, 1);
}

void UserOptions::SetMusicVolume(int32_t volume)
{
    ApplyVolume(m_current.musicVolume, volume, 2);
}

// One switch governs up to three tracks: index 3 turns tracks 19, 20 and 21 on or off together.
// The index is not checked here; callers must keep it below kMusicSwitches.
void UserOptions::ApplyMusicSwitch(int index, bool enabled)
{
    if (m_current.musicSwitches[index] == enabled)
        return;
    if (m_services.music)
        for (int track : kMusicTracks[index])
            if (track >= 0)
                m_services.music->SetTrackEnabled(track, enabled);
    m_current.musicSwitches[index] = enabled;
}

void UserOptions::SetMusicOption(MusicSwitch which, bool enabled)
{
    // Values outside the enumeration can arrive through a cast, and the index goes straight into
    // two arrays.
    const int index = static_cast<int>(which);
    if (index >= 0 && index < OptionSettings::kMusicSwitches)
        ApplyMusicSwitch(index, enabled);
}

// Unlike the volume setters this one does not compare with the stored value, so every valid call
// reaches the joystick service.
void UserOptions::SetJoystickReversePilot(bool reverse, int32_t joystick)
{
    if (joystick < 0 || joystick >= OptionSettings::kJoysticks)
        return;
    m_current.joystickReversePilot[joystick] = reverse;
    if (m_services.joysticks)
        m_services.joysticks->SetReversePilot(joystick, reverse);
}

void UserOptions::SetJoystickSensitivity(float sensitivity, int32_t joystick)
{
    if (joystick < 0 || joystick >= OptionSettings::kJoysticks)
        return;
    // The limited value is what is stored, sent and later saved: a request for 0.1 becomes 0.4.
    const float value = std::clamp(sensitivity, 0.4f, 3.0f);
    m_current.joystickSensitivity[joystick] = value;
    if (m_services.joysticks)
        m_services.joysticks->SetSensitivity(joystick, value);
}

void UserOptions::SetNameDisplayType(int32_t type)
{
    m_current.nameDisplayType = type;
    // While a configuration is first loading the type is only stored; the name plates are told of
    // changes made after that.
    if (m_loaded && m_services.namePlates)
        m_services.namePlates->SetDisplayType(type);
}

// Takes effect at once so that a slider shows its result. CommitVideoSettings passes the same
// value to the client again when the options are saved.
void UserOptions::SetGammaBrightness(float brightness)
{
    m_current.gammaBrightness = std::clamp(brightness, 0.25f, 1.25f);
    m_client.SetGammaBrightness(m_current.gammaBrightness, false);
    // The engine receives the value the client holds after its own setter, not the one from
    // m_current. Without an engine only the two stored values change.
    if (OptionsEngine* engine = m_client.Engine())
        engine->SetGammaBrightness(m_client.gammaBrightness);
}

void UserOptions::SetGammaContrast(float contrast)
{
    m_current.gammaContrast = std::clamp(contrast, 0.0f, 1.0f);
    m_client.SetGammaContrast(m_current.gammaContrast, false);
    if (OptionsEngine* engine = m_client.Engine())
        engine->SetGammaContrast(m_client.gammaContrast);
}

void UserOptions::SetResolution(int32_t width, int32_t height)
{
    // Compares with the client's size, not with m_current, because ResetVideoPreset can put a size
    // into m_current that has not been applied to the display.
    if (width == m_client.width && height == m_client.height)
        return;
    m_current.screenWidth = width;
    m_current.screenHeight = height;
    m_client.SetWidth(width, false);
    m_client.SetHeight(height, false);
    if (m_services.display) {
        const bool triple = (m_client.featureFlags & kFeatureTripleBuffer) != 0;
        m_services.display->ChangeDisplayMode(width, height, m_client.windowed, triple ? 2 : 1);
        // Comes after the mode change so that the screen size is taken from the new mode.
        m_services.display->UpdateScreenSize();
    }
}

// Returns to the state of the last CommitVideoSettings. The setters compare with the current
// values, so the provider, volumes and music tracks are touched only where they differ.
void UserOptions::RevertToBackup()
{
    if (m_backup.soundProvider != m_current.soundProvider) {
        OpenProvider(m_backup.soundProvider);
        m_current.soundProvider = m_backup.soundProvider;
    }
    SetVolume2D(m_backup.volume2d);
    SetVolume3D(m_backup.volume3d);
    SetMusicVolume(m_backup.musicVolume);
    for (int i = 0; i < OptionSettings::kMusicSwitches; ++i)
        ApplyMusicSwitch(i, m_backup.musicSwitches[i]);
    SetGammaContrast(m_backup.gammaContrast);
    SetGammaBrightness(m_backup.gammaBrightness);
    SetResolution(m_backup.screenWidth, m_backup.screenHeight);
    // Must stay last. Copied first, it would make the volume and music setters find nothing
    // changed, and the sound would keep the abandoned values. It also restores the fields that
    // have no setter call above.
    m_current = m_backup;
}

// Translates the client's settings into the ranges the options use, clamping values that may have
// been edited by hand. CommitVideoSettings is the way back, so a field added to one needs its
// counterpart in the other.
void UserOptions::PullVideoSettings()
{
    ClientOptions& c = m_client;
    m_current.gammaContrast = c.gammaContrast;
    m_current.gammaBrightness = c.gammaBrightness;
    m_current.videoPreset = Clamp(c.performanceLevel, 0, 4);
    m_current.screenWidth = c.width;
    m_current.screenHeight = c.height;
    // 16 bits give index 0 and 32 bits give 1; the division drops the remainder, so 24 also gives
    // 0.
    m_current.colorDepthIndex = Clamp(c.colorDepth / 16 - 1, 0, 1);
    m_current.fullscreen = !c.windowed;
    // Levels other than 1 and 2 become 0 instead of the nearest level.
    m_current.effectsQuality = (c.effectsLevel == 1 || c.effectsLevel == 2) ? c.effectsLevel : 0;
    m_current.textureQuality = Clamp(c.textureQuality, 0, 2);
    m_current.floraLevel = Clamp(static_cast<int32_t>(static_cast<int64_t>(c.detailFlora) * 3 / 1000), 0, 3);
    m_current.prefetchLevel = Clamp(c.prefetchLevel, 0, 4);
    m_current.viewDistance = Clamp(c.maxYon, 200, 1024);
    // Mesh detail level 0 is the high one, and shadows count as on only together with it.
    m_current.shadows = c.shadowLevel != 0 && c.meshDetailLevel == 0;
    m_current.highMeshDetail = c.meshDetailLevel == 0;
    m_current.decals = c.decalLevel != 0;
    m_current.textureTypeDxt5 = c.IsEngineFeatureEnabled(kFeatureDxt5);
    m_current.detailWeb = c.IsEngineFeatureEnabled(kFeatureDetailWeb);
    m_current.verticalSync = c.IsEngineFeatureEnabled(kFeatureVsync);
    m_current.tripleBuffering = c.IsEngineFeatureEnabled(kFeatureTripleBuffer);
    m_current.warpgateEffect = c.IsEngineFeatureEnabled(kFeatureWarpgateEffect);
    m_current.particleEffects = (c.weatherFlags & kWeatherParticles) != 0;
    m_current.cloudEffects = (c.weatherFlags & kWeatherClouds) != 0;
    // Position i stands for the same texture group in fullRes and kFullResBits, here and when the
    // word is put together again in CommitVideoSettings.
    for (int i = 0; i < OptionSettings::kFullResGroups; ++i)
        m_current.fullRes[i] = (c.fullResFlags & kFullResBits[i]) != 0;
}

// Writes every video field to the client, then renews the backup and applies the result to the
// engine.
void UserOptions::CommitVideoSettings()
{
    ClientOptions& c = m_client;
    const OptionSettings& v = m_current;
    c.SetGammaBrightness(v.gammaBrightness, true);
    c.SetGammaContrast(v.gammaContrast, true);
    c.SetPerformance(v.videoPreset, true);
    c.SetWidth(v.screenWidth, true);
    c.SetHeight(v.screenHeight, true);
    // The reverse of the index taken in PullVideoSettings: 0 gives 16 bits, 1 gives 32.
    c.SetColorDepth((v.colorDepthIndex + 1) * 16, true);
    c.SetWindowed(!v.fullscreen, true);
    c.SetTextureQuality(v.textureQuality, true);
    c.SetEffectsQuality(v.effectsQuality, true);
    c.SetMeshDetail(v.highMeshDetail ? 0 : 1, true);
    c.SetMaxYon(v.viewDistance, true);
    // On is written as level 2; reading back accepts any level but 0 as on. Decals work the same
    // way.
    c.SetShadows(v.shadows ? 2 : 0, true);
    c.SetDetailFlora(v.floraLevel * 1000 / 3, true);
    c.SetPrefetch(v.prefetchLevel, true);
    c.SetTextureType(v.textureTypeDxt5, true);
    c.SetDetailWeb(v.detailWeb, true);
    c.SetVsync(v.verticalSync, true);
    c.SetTripleBuffer(v.tripleBuffering, true);
    c.SetDecals(v.decals ? 2 : 0, true);
    c.SetParticleEffects(v.particleEffects, true);
    c.SetCloudEffects(v.cloudEffects, true);
    c.SetWarpgateEffect(v.warpgateEffect, true);
    // The texture groups come from the window; other bits of the word (the background thread) are kept.
    uint32_t word = c.fullResFlags & ~kFullResGroupMask;
    for (int i = 0; i < OptionSettings::kFullResGroups; ++i)
        if (v.fullRes[i])
            word |= kFullResBits[i];
    c.SetFullResFlags(word, true);
    // The whole set is copied, not only the video fields, so a later RevertToBackup also returns
    // sound and input options to this point.
    m_backup = m_current;
    // Runs after the last setter, so the engine sees the complete set and not a mixture.
    c.ApplyToEngine();
}

// Takes levels 2 to 4, which stand for machine classes 1 to 3. The class is applied first and the
// client settings are pulled after it, so the fields changed below must be set after the pull or
// it would overwrite them.
void UserOptions::ResetVideoPreset(int32_t level, bool setResolution)
{
    if (m_services.systemCheck)
        m_services.systemCheck->ApplyMachineClass(level - 1);
    PullVideoSettings();
    m_current.videoPreset = level - 1;
    // Only the stored size changes here, 800 by 600 for level 2 and 1024 by 768 otherwise; the
    // display mode is left alone.
    if (setResolution) {
        m_current.screenWidth = level == 2 ? 800 : 1024;
        m_current.screenHeight = level == 2 ? 600 : 768;
    }
    // Gamma goes through the setters and so shows immediately, unlike the other fields here.
    SetGammaBrightness(m_defaults.gammaBrightness);
    SetGammaContrast(m_defaults.gammaContrast);
    m_current.particleEffects = level != 2;
    m_current.cloudEffects = level != 2;
}

// Groups 1 to 5 concern the video preset, 6 sound, 7 mouse, 8 joysticks, 9 game and 10 the
// remaining options. Groups 6 to 10 copy stored values from m_defaults without calling a service.
void UserOptions::ResetToDefaults(int32_t group, bool setResolution)
{
    OptionSettings& c = m_current;
    const OptionSettings& d = m_defaults;
    switch (group) {
    case 0:
        // Groups 2 to 5 are left out because group 1 chooses one of the presets itself.
        for (int32_t each : {1, 6, 7, 8, 9, 10})
            ResetToDefaults(each, setResolution);
        break;
    case 1: {
        const int32_t machineClass = m_services.systemCheck ? m_services.systemCheck->GetMachineClass() : 2;
        // Class 1 leads to group 2, class 3 to group 4 and any other to group 3; without a system
        // check class 2 is assumed. The resolution is always reset here, whatever the caller
        // passed.
        ResetToDefaults(machineClass == 1 ? 2 : (machineClass == 3 ? 4 : 3), true);
        // Has to follow the call above, which leaves the index at 1, 2 or 3.
        c.videoPreset = 0;
        break;
    }
    case 2:
    case 3:
    case 4:
        ResetVideoPreset(group, setResolution);
        break;
    case 5:
        // Only the index changes; the individual video settings stay as they are.
        c.videoPreset = 4;
        break;
    case 6:
        c.soundProvider = d.soundProvider;
        c.volume2d = d.volume2d;
        c.volume3d = d.volume3d;
        c.musicVolume = d.musicVolume;
        c.reverseStereo = d.reverseStereo;
        std::copy(std::begin(d.musicSwitches), std::end(d.musicSwitches), std::begin(c.musicSwitches));
        break;
    case 7:
        c.mouseFreelook = d.mouseFreelook;
        c.mouseInvert = d.mouseInvert;
        c.mouseSmooth = d.mouseSmooth;
        c.mouseSteer = d.mouseSteer;
        c.mouseReversePilot = d.mouseReversePilot;
        c.mouseSensitivity = d.mouseSensitivity;
        c.mouseSteeringSensitivity = d.mouseSteeringSensitivity;
        c.mouseSteeringAutoCenter = d.mouseSteeringAutoCenter;
        break;
    case 8:
        std::copy(std::begin(d.joystickReversePilot), std::end(d.joystickReversePilot),
                  std::begin(c.joystickReversePilot));
        std::copy(std::begin(d.joystickSensitivity), std::end(d.joystickSensitivity),
                  std::begin(c.joystickSensitivity));
        break;
    case 9:
        c.alwaysRun = d.alwaysRun;
        c.headBob = d.headBob;
        c.ejectedCasings = d.ejectedCasings;
        c.nameDisplayType = d.nameDisplayType;
        c.exclamationHelp = d.exclamationHelp;
        c.radarAuto = d.radarAuto;
        break;
    case 10:
        c.useMountDelay = d.useMountDelay;
        c.mountDelay = d.mountDelay;
        c.bannerScrollSpeed = d.bannerScrollSpeed;
        c.showStats = d.showStats;
        c.showLatency = d.showLatency;
        c.niceLevel = d.niceLevel;
        break;
    default:
        break;
    }
}
