// Offline training state.
#include "vlclient/scripting/OfflineTraining.h"

#include "platform/sys/FileSystem.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/ScriptRunGuard.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <string>

namespace {

// Keeps offline training's state: the progress file, and the missions read from the mission list.
// The constructor registers the "$offline_" words under the ids below and reads the progress; the
// destructor saves it again. RunTrainingList has the parser run the list, and the registered words
// are handled in CommandCallback, which builds one mission at a time in m_pending and moves it to
// missions at the end word. A static pointer holds the one instance, so Create, Get and the
// destructor must agree on it.
enum Token : int {
    kBegin = 0,
    kMap = 1,
    kStart = 2,
    kStartVS = 3,
    kStartTR = 4,
    kStartNC = 5,
    kScript = 6,
    kEnd = 7,
};

// Leading blanks and an optional sign; the rest of the text from there.
const char* SkipBlanksAndSign(const char* at, const char* end, bool& negative)
{
    // The bound is tested before each read, since the text is passed as a pair of pointers and may
    // be empty or all blanks.
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    negative = at < end && *at == '-';
    // One sign is consumed at most: for "--5" the result stops at the second '-', which both
    // parsers then treat as no number.
    if (at < end && (*at == '-' || *at == '+'))
        ++at;
    return at;
}

// A decimal real ("." whatever the locale): digits with an optional point and exponent; 0 when nothing
// converts.
float ParseReal(const std::string& text)
{
    const char* end = text.data() + text.size();
    bool negative = false;
    const char* at = SkipBlanksAndSign(text.data(), end, negative);
    // from_chars would itself take a '-' and words such as "inf" or "nan"; requiring a digit or
    // point here turns those into 0.
    if (at == end || !((*at >= '0' && *at <= '9') || *at == '.'))
        return 0.0f;
    double value = 0.0;
    // A value beyond even a double, such as "1e999", also reports an error and gives 0, while
    // trailing text after a number is ignored.
    if (std::from_chars(at, end, value, std::chars_format::general).ec != std::errc())
        return 0.0f;
    value = negative ? -value : value;
    constexpr double kLimit = std::numeric_limits<float>::max();
    // Narrowing a double outside float's range is undefined, so it is clamped first: "1e39"
    // becomes the largest float.
    return static_cast<float>(value > kLimit ? kLimit : value < -kLimit ? -kLimit : value);
}

// A decimal integer held inside 32 bits; 0 without digits.
int32_t ParseInteger(const std::string& text)
{
    const char* end = text.data() + text.size();
    bool negative = false;
    const char* at = SkipBlanksAndSign(text.data(), end, negative);
    int64_t value = 0;
    // Capping at 2^32 on each digit keeps the next multiplication far inside 64 bits, however long
    // the text, and still leaves the value outside the 32-bit range. "99999999999" stops at
    // 4294967296 and the clamp below makes it 2147483647; with a minus it becomes -2147483648.
    for (; at < end && *at >= '0' && *at <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (*at - '0'), int64_t{1} << 32);
    value = negative ? -value : value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

OfflineTraining* OfflineTraining::s_instance = nullptr;

OfflineTraining* OfflineTraining::Create()
{
    if (s_instance == nullptr)
        s_instance = new OfflineTraining;
    return s_instance;
}

void OfflineTraining::Destroy()
{
    // The destructor clears s_instance, so a later Create builds a new instance that reads the
    // file again.
    delete s_instance;
}

OfflineTraining::OfflineTraining()
{
    AddToken(InternedName("$offline_begin"), kBegin);
    AddToken(InternedName("$offline_map"), kMap);
    AddToken(InternedName("$offline_start"), kStart);
    AddToken(InternedName("$offline_start_vs"), kStartVS);
    AddToken(InternedName("$offline_start_tr"), kStartTR);
    AddToken(InternedName("$offline_start_nc"), kStartNC);
    AddToken(InternedName("$offline_script"), kScript);
    AddToken(InternedName("$offline_end"), kEnd);
    ReadProgress();
}

OfflineTraining::~OfflineTraining()
{
    // Saves while the members are still alive; the result is dropped, as a destructor has no one
    // to report to.
    Save();
    if (s_instance == this)
        s_instance = nullptr;
}

void OfflineTraining::ReadProgress()
{
    // Five bytes: the level (32 bits, little-endian) and the first-run flag. A shorter file keeps the
    // defaults.
    std::ifstream file(kProgressFile, std::ios::binary);
    unsigned char bytes[5] = {};
    // All five bytes must arrive before a member is touched, so a missing or short file never
    // leaves a half-read level.
    if (!file || !file.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        return;
    // Widening each byte before its shift keeps the top byte out of the sign bit of an int. Bytes
    // 2, 1, 0, 0 give 2 + 256 = 258.
    const uint32_t level =
        uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    levelReached = static_cast<int32_t>(level);
    firstTime = bytes[4] != 0;
}

bool OfflineTraining::Save() const
{
    // Nothing is written before the player has chosen an empire offline.
    if (empire == -1)
        return false;
    const uint32_t level = static_cast<uint32_t>(levelReached);
    // Must mirror the byte order in ReadProgress; shifting, unlike copying the integer, gives the
    // same file on any processor.
    const unsigned char bytes[5] = {static_cast<unsigned char>(level), static_cast<unsigned char>(level >> 8),
                                    static_cast<unsigned char>(level >> 16),
                                    static_cast<unsigned char>(level >> 24),
                                    static_cast<unsigned char>(firstTime ? 1 : 0)};
    return platform::WriteFileReplacing(kProgressFile, bytes, sizeof bytes);
}

void OfflineTraining::RunTrainingList()
{
    CommandParser* parser = CommandParser::Global();
    if (parser == nullptr)
        return;
    // The guard must live until RunBatch returns, because its scope is what limits the console to
    // this handler's commands.
    const ScriptRunGuard onlyOfflineCommands(DatabaseManager::Instance(), parser, this, nullptr);
    parser->RunBatch({"batch", kMissionList});
}

void OfflineTraining::CommandCallback(int id, const std::vector<std::string>& args)
{
    // A new begin drops a mission that never reached its end word.
    if (id == kBegin) {
        m_pending = std::make_unique<OfflineMission>();
        return;
    }
    // Outside a begin and end pair the other words have nothing to fill and are ignored.
    if (m_pending == nullptr)
        return;
    switch (id) {
    case kMap:
        if (args.size() == 2)
            m_pending->mapName = InternedName(args[1].c_str());
        break;
    case kScript:
        if (args.size() == 2)
            m_pending->scriptName = InternedName(args[1].c_str());
        break;
    case kStart:
    case kStartVS:
    case kStartTR:
    case kStartNC: {
        if (args.size() > 5)
            break;
        // Missing values fall back to the defaults, not to an earlier start line's.
        // "$offline_start_vs 1000 2000" gives (1000, 2000, 400) with heading 0; more than four
        // values skip the line.
        Vector3d position = OfflineMission::kDefaultStart;
        int32_t heading = 0;
        if (args.size() > 1)
            position.x = ParseReal(args[1]);
        if (args.size() > 2)
            position.y = ParseReal(args[2]);
        if (args.size() > 3)
            position.z = ParseReal(args[3]);
        if (args.size() > 4)
            heading = ParseInteger(args[4]);
        OfflineMission& m = *m_pending;
        if (id == kStart)
            m.startPosition = position, m.startHeading = heading;
        else if (id == kStartVS)
            m.startPositionVS = position, m.startHeadingVS = heading;
        else if (id == kStartTR)
            m.startPositionTR = position, m.startHeadingTR = heading;
        else
            m.startPositionNC = position, m.startHeadingNC = heading;
        break;
    }
    case kEnd:
        missions.push_back(*m_pending);
        // Emptying m_pending after the copy makes stray lines up to the next begin harmless to the
        // stored mission.
        m_pending.reset();
        break;
    default:
        break;
    }
}
