// The world list's rows and the world pings over the ping socket.
#include "vlclient/comm/LoginComm.h"

#include "platform/sys/Clock.h"
#include "platform/sys/Rand.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIListbox.h"
#include "utils/Timer.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/NetConnection.h"

#include <arpa/inet.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Turns the received world list into rows of a UI data source and measures a round trip to each
// world with datagrams. A world's position in the list ties this together: it is the row id, the
// index inside the ping message and the index into the ping vectors. SendPings notes what it sent,
// TakePingReply accepts only a reply that matches that note, and RefreshPings brings the rows up
// to date. The UI lookup gives null without a manager, root page or object, and its callers check
// for that.
UIBaseObject* FindUIObject(const char* path, int typeId)
{
    UIManager* ui = UIManager::Existing();
    UIPage* root = ui ? ui->GetRootPage() : nullptr;
    return root ? root->GetObjectFromPath(path, typeId) : nullptr;
}

UIString Localized(std::string_view key)
{
    return VorlaneStringMap::Instance()->LookupString(key);
}

// Widens char by char without decoding, which suits ASCII text such as the digits from Decimal.
UIString Wide(std::string_view text)
{
    return UIString(text.begin(), text.end());
}

UIString Decimal(int64_t value)
{
    return Wide(std::to_string(value));
}

// A status that is neither up nor locked shows as down, including values this code does not know.
const char* StatusKey(int status)
{
    return status == WorldStatusMessage::kUp       ? "@ServerStatus_Up"
           : status == WorldStatusMessage::kLocked ? "@ServerStatus_Locked"
                                                   : "@ServerStatus_Down";
}

const char* TypeKey(int type)
{
    return type == WorldStatusMessage::kDevelopment ? "@servertype_development"
           : type == WorldStatusMessage::kBeta      ? "@servertype_beta"
                                                    : "@servertype_release";
}

// Reply times and their ages must both come from this clock; the send time inside a ping comes
// from Timer and is not comparable.
uint32_t UINow()
{
    return UIManager::Instance().Now();
}

} // namespace

int32_t LoginComm::GetRoundTrip(size_t worldIndex) const
{
    // 0 is returned both for an index past the list and for a world that has not replied yet.
    return worldIndex < m_roundTrips.size() ? m_roundTrips[worldIndex] : 0;
}

UIString LoginComm::PingText(size_t worldIndex, uint32_t uiNowMs) const
{
    // The unsigned subtraction stays right when the clock wraps: a reply at 0xFFFFFF00 read at
    // 0x00000100 is 0x200, or 512 ms, old and still shows its number.
    if (worldIndex >= m_replied.size() || !m_replied[worldIndex] ||
        uiNowMs - m_replyTimes[worldIndex] > kPingAgeLimitMs)
        return Localized("@PingUnknown");
    return Decimal(m_roundTrips[worldIndex]);
}

void LoginComm::BuildServerList(WorldStatusMessage& list)
{
    auto* source = static_cast<UIDataSource*>(FindUIObject(kServerListSource, UITypeDataSource));
    // Set before the check for the data source, so the list counts as received, and its text
    // reaches the hook, even when there are no rows to fill.
    m_listReceived = true;
    if (m_serverText)
        m_serverText(list.GetText());
    if (!source)
        return;

    // The selected name has to be copied before source->Clear() below removes the rows it is read
    // from.
    auto* box = static_cast<UIListbox*>(FindUIObject(kServerListBox, UITypeListbox));
    UIString selectedName;
    bool hadSelection = false;
    if (box)
        if (UIData* selected = box->GetSelectedData())
            hadSelection = selected->GetProperty("name", selectedName);

    source->Clear();
    const std::vector<WorldStatusMessage::World>& worlds = list.GetWorlds();
    m_roundTrips.assign(worlds.size(), 0);
    m_replyTimes.assign(worlds.size(), 0);
    m_replied.assign(worlds.size(), false);
    // Fresh targets count as not sent, so a late reply to a ping for the previous list is dropped;
    // its index may now belong to another world.
    m_pingTargets.assign(worlds.size(), PingTarget{});

    const uint32_t now = UINow();
    // -1 leaves the box without a selection, which happens when nothing was selected or the
    // selected world is gone from the list.
    int32_t keep = -1;
    for (size_t index = 0; index < worlds.size(); ++index) {
        const WorldStatusMessage::World& world = worlds[index];
        auto* item = new UIData;
        item->id = static_cast<int32_t>(index);
        // A world without a text of its own in the string table shows its name as the server sent it.
        const UIString* localized = VorlaneStringMap::Instance()->Find("@" + world.name);
        const UIString name = localized != nullptr ? *localized : Wide(world.name);
        item->SetProperty("name", name);
        item->SetProperty("world_name", Wide(world.name));
        item->SetProperty("num", Decimal(world.number));
        item->SetProperty("status", Localized(StatusKey(world.status)));
        item->SetProperty("status_num", Decimal(world.status));
        item->SetProperty("type", Localized(TypeKey(world.type)));
        // Shows "@PingUnknown" on every new row, because the reply flags were cleared above.
        item->SetProperty("ping", PingText(index, now));
        // For a need of 0, 1 or 2 exactly one of these three is "true"; for another value all are
        // "false" and only "need" tells it.
        item->SetProperty("needtr", Wide(world.need == 0 ? "true" : "false"));
        item->SetProperty("neednc", Wide(world.need == 1 ? "true" : "false"));
        item->SetProperty("needvs", Wide(world.need == 2 ? "true" : "false"));
        item->SetProperty("need", Decimal(world.need));
        item->SetProperty("ID", Decimal(int64_t(index)));
        source->AddChild(item);
        // Compares the shown name, since that is what was read from the old row. If two worlds
        // share it, the first keeps the selection.
        if (keep < 0 && hadSelection && name == selectedName)
            keep = static_cast<int32_t>(index);
    }
    if (box)
        box->SetSelectedIndex(keep);
}

void LoginComm::RefreshPings()
{
    auto* source = static_cast<UIDataSource*>(FindUIObject(kServerListSource, UITypeDataSource));
    if (!source)
        return;
    const uint32_t now = UINow();
    for (int row = 0; row < source->GetChildCount(); ++row) {
        UIData* item = source->GetDataAt(row);
        if (!item || item->id < 0)
            continue;
        const UIString text = PingText(size_t(item->id), now);
        UIString shown;
        // Written only when the text differs, so a call in each frame leaves unchanged rows alone.
        // A number also turns into "@PingUnknown" here once its reply is too old, without any new
        // datagram.
        if (!item->GetProperty("ping", shown) || shown != text)
            item->SetProperty("ping", text);
    }
}

void LoginComm::SendPings()
{
    if (!m_pingSocket.IsOpen())
        return;
    const std::vector<WorldStatusMessage::World>& worlds = m_worldList.GetWorlds();
    // BuildServerList returns before sizing the targets when there is no data source, so the size
    // is matched here. Targets already present keep their values.
    m_pingTargets.resize(worlds.size());
    for (size_t index = 0; index < worlds.size(); ++index) {
        const WorldStatusMessage::World& world = worlds[index];
        // Also keeps the modulo below from dividing by zero.
        if (world.addressCount == 0)
            continue;
        const WorldStatusMessage::Address& address =
            world.addresses[size_t(platform::Rand()) % world.addressCount];
        const uint32_t sendTime = Timer::Instance()->GetMilliseconds();
        PingMessage ping(static_cast<uint32_t>(index), sendTime);
        ping.Pack();
        PingTarget& target = m_pingTargets[index];
        // Filled in before the send, so that the start time does not come after the datagram has
        // left. It replaces the note of the previous ping, which can then no longer be answered.
        // The address is turned to network byte order, the form that TakePingReply compares.
        target = {htonl(address.address), address.port, true, sendTime, platform::MonotonicNs()};
        m_pingSocket.SendTo(ping.GetBytes(), static_cast<int>(ping.GetByteLength()), target.address,
                            target.port);
    }
}

void LoginComm::ReceivePings()
{
    // Login messages are handled every frame, before the pings.
    if (m_connection)
        m_connection->Pump();
    // The login connection has been pumped by now, so login messages get through even without a
    // ping socket.
    if (!m_pingSocket.IsOpen())
        return;

    // A ping message is a few bytes: anything that does not fit is no reply.
    uint8_t buffer[64];
    // Ends early when nothing is waiting or on an error. Any other result that is not a datagram
    // is skipped but still counts toward the limit.
    for (int read = 0; read < kMaxPingRepliesPerFrame; ++read) {
        const platform::UdpReceiveResult result = m_pingSocket.ReceiveFrom(buffer, int(sizeof(buffer)));
        if (result.kind == platform::UdpReceiveResult::WouldBlock ||
            result.kind == platform::UdpReceiveResult::Error)
            break;
        if (result.kind == platform::UdpReceiveResult::Datagram)
            TakePingReply(buffer, result);
    }
    RefreshPings();
}

void LoginComm::TakePingReply(const uint8_t* bytes, const platform::UdpReceiveResult& read)
{
    if (read.length < 1 || bytes[0] != PPT_PING)
        return;
    PingMessage reply;
    try {
        if (!reply.UnpackFrom(bytes, size_t(read.length)))
            return;
    } catch (const BitStream::EBufferUnderflow&) {
        return; // a short reply changes nothing
    }
    // This number comes out of the datagram, so it is checked against both vectors, whose sizes
    // can differ when a list arrived without a data source.
    const size_t index = reply.GetWorldIndex();
    // Only the address and port pinged for that world may answer for it, and only for its latest ping: an
    // older reply arriving late would otherwise be timed from the newer ping.
    if (index >= m_roundTrips.size() || index >= m_pingTargets.size())
        return;
    const PingTarget& target = m_pingTargets[index];
    if (!target.sent || target.address != read.address || target.port != read.port ||
        reply.GetSendTime() != target.sendTime)
        return;
    const uint64_t arrived = read.arrivalNs != 0 ? read.arrivalNs : platform::MonotonicNs();
    // Whole milliseconds, rounded up: a reply never came back in no time.
    const uint64_t elapsedNs = arrived > target.sentNs ? arrived - target.sentNs : 0;
    // 12,300,000 ns plus 999,999 divided by 1,000,000 gives 13 ms. The limit is applied before the
    // cast, so a huge value cannot turn negative.
    const int32_t roundTrip =
        static_cast<int32_t>(std::min<uint64_t>((elapsedNs + 999999) / 1000000, INT32_MAX));
    m_roundTrips[index] = roundTrip;
    // Taken from the UI clock, because PingText measures the reply's age on it.
    m_replyTimes[index] = UINow();
    m_replied[index] = true;
    if (m_pingResult)
        m_pingResult(static_cast<int>(index), roundTrip);
}
