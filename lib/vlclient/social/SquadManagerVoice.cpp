// The squad manager's voice share: hosting, ending, joining and leaving the squad's voice server, the world
// server's voice host notices and instructions, the voice client's events, the members' voice flags and the
// squad list's voice status.
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "utils/LogSink.h"
#include "utils/TextFormatting.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"
#include "vlclient/social/VoiceClient.h"
#include "vlclient/social/VoiceHostAddress.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Voice texts are 8-bit: each byte is the unit of the same value, and a unit beyond one byte becomes '?'.
UIString Widen(std::string_view text)
{
    UIString wide;
    wide.reserve(text.size());
    for (char byte : text)
        wide.push_back(static_cast<unsigned char>(byte));
    return wide;
}

std::string Narrow(const UIString& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t unit : text)
        narrow.push_back(unit <= 0xff ? static_cast<char>(unit) : '?');
    return narrow;
}

// The rows' "VoiceStatus": every member 'O' while the squad has no voice host; with one, 'N' for a member
// on its server and nothing for one who is not.
constexpr std::u16string_view kNoVoiceHostStatus = u"O";
constexpr std::u16string_view kOnVoiceStatus = u"N";

} // namespace

// Registration.

void SquadManager::AttachVoice()
{
    m_voiceListenedTo = m_host->GetVoiceClient();
    if (m_voiceListenedTo != nullptr)
        m_voiceListenedTo->AddListener(this);
}

void SquadManager::DetachVoice()
{
    // Only a client that is still the host's can be left: one already gone has no list to leave.
    if (m_voiceListenedTo != nullptr && m_host->GetVoiceClient() == m_voiceListenedTo)
        m_voiceListenedTo->RemoveListener(this);
    m_voiceListenedTo = nullptr;
}

// Queries.

bool SquadManager::HasVoiceHost() const
{
    return m_squad != nullptr && m_squad->GetVoiceHostSlot() != Squad::kNoVoiceHost;
}

bool SquadManager::IsLocalPlayerVoiceHost()
{
    ClientSquadMember* own = GetPlayerMember();
    return own != nullptr && m_squad->GetVoiceHost() == own;
}

bool SquadManager::IsLocalPlayerInVoice()
{
    ClientSquadMember* own = GetPlayerMember();
    return own != nullptr && own->IsVoiceConnected();
}

ClientSquadMember* SquadManager::GetPlayerMember()
{
    return FindMember(GetPlayerCharacterId());
}

// The player's requests.

bool SquadManager::CanRequestVoiceHost()
{
    if (m_squad == nullptr) {
        PrintMessage("@VoiceErrorHostNoSquad");
        return false;
    }
    if (HasVoiceHost()) {
        PrintMessage("@VoiceErrorHostHostExists");
        return false;
    }
    return true;
}

void SquadManager::HostVoice(uint32_t port)
{
    if (!CanRequestVoiceHost())
        return;
    // The request carries the port in 16 bits: a port the server could not name is refused here.
    if (!IsValidVoicePort(port)) {
        LogWrite(LOG_ERROR, "SquadManager", "HostVoice", "no voice server can listen on port %u", port);
        PrintMessage("@VoiceErrorHostUnknown");
        return;
    }
    VoiceClient* voice = m_host->GetVoiceClient();
    if (voice == nullptr || !voice->StartServer(static_cast<int>(port))) {
        PrintMessage("@VoiceErrorHostUnknown");
        return;
    }
    m_hostingPending = true;
    if (VlComm* comm = m_host->GetComm())
        comm->SendVoiceHostRequest(port);
}

void SquadManager::HostRemoteVoice(const std::string& address, uint32_t port)
{
    if (!CanRequestVoiceHost())
        return;
    // Every other member would refuse to connect to it: the request is not sent.
    if (!IsValidVoiceHostAddress(address) || !IsValidVoicePort(port)) {
        LogWrite(LOG_ERROR, "SquadManager", "HostRemoteVoice",
                 "a voice host address of %zu bytes or port %u is not one to connect to", address.size(),
                 port);
        PrintMessage("@VoiceErrorHostUnknown");
        return;
    }
    m_hostingPending = true;
    if (VlComm* comm = m_host->GetComm())
        comm->SendVoiceHostRequestText(address, port);
}

void SquadManager::KillVoiceHost()
{
    if (m_squad == nullptr) {
        PrintMessage("@VoiceErrorHostKillNoSquad");
        return;
    }
    if (!IsLocalPlayerVoiceHost()) {
        PrintMessage("@VoiceErrorHostKillNotHost");
        return;
    }
    if (VoiceClient* voice = m_host->GetVoiceClient())
        voice->StopServer();
    if (VlComm* comm = m_host->GetComm())
        comm->SendVoiceHostKill();
}

void SquadManager::ConnectVoice()
{
    if (m_squad == nullptr) {
        PrintMessage("@VoiceErrorConnectNoSquad");
        return;
    }
    if (!HasVoiceHost()) {
        PrintMessage("@VoiceErrorConnectNoHost");
        return;
    }
    ClientSquadMember* own = GetPlayerMember();
    if (own == nullptr)
        return;
    VoiceClient* voice = m_host->GetVoiceClient();
    if (voice != nullptr) {
        voice->SetServerAddress(m_squad->GetVoiceHostAddress());
        voice->SetServerPort(m_squad->GetVoicePort());
        voice->SetUserName(Narrow(own->GetName()));
    }
    m_joiningPending = true;
    const char* failure = nullptr;
    switch (voice != nullptr ? voice->Connect() : VoiceClient::kNotInitialized) {
    case VoiceClient::kDone:
        PrintMessage("@VoiceConnecting");
        return;
    case VoiceClient::kAlreadyConnected:
        PrintMessage("@VoiceConnected");
        return;
    case VoiceClient::kNotInitialized:
        failure = "@VoiceErrorInitializeFailed";
        break;
    case VoiceClient::kConnectFailed:
        failure = "@VoiceErrorConnectFailed";
        break;
    case VoiceClient::kHandshakeFailed:
        failure = "@VoiceErrorConnectHandshakeFailed";
        break;
    default:
        failure = "@VoiceErrorConnectUnknownFailure";
        break;
    }
    // No connection will be reported for a failed attempt: the player may try again.
    m_joiningPending = false;
    PrintMessage(failure);
}

void SquadManager::DisconnectVoice()
{
    ClientSquadMember* own = GetPlayerMember();
    if (own == nullptr || !own->IsVoiceConnected())
        return;
    VoiceClient* voice = m_host->GetVoiceClient();
    if (voice == nullptr || !voice->IsConnected()) {
        own->SetVoiceConnected(false);
        RefreshVoiceStatus();
        return;
    }
    switch (voice->Disconnect()) {
    case VoiceClient::kDone:
        break;
    case VoiceClient::kNotInitialized:
        PrintMessage("@VoiceErrorInitializeFailed");
        break;
    case VoiceClient::kNotConnected:
        PrintMessage("@VoiceNotConnected");
        break;
    default:
        PrintMessage("@VoiceErrorDisconnectFailed");
        break;
    }
}

// The world server's notices and instructions.

void SquadManager::HandleVoiceHostInfo(int32_t hostSlot, const std::string& address, int32_t port)
{
    if (m_squad == nullptr)
        return;
    HUD* hud = m_host->GetHud();
    if (hostSlot == Squad::kNoVoiceHost) {
        if (HasVoiceHost()) {
            const bool ownHost = IsLocalPlayerVoiceHost();
            m_squad->ClearVoiceHost();
            if (hud != nullptr && hud->IsVoiceInvitationVisible())
                hud->HideVoiceInvitation();
            DisconnectVoice();
            PrintMessage("@VoiceHostKilled");
            VoiceClient* voice = m_host->GetVoiceClient();
            if (ownHost && voice != nullptr)
                voice->StopServer();
        }
    } else if (!IsValidVoiceHostAddress(address) || !IsValidVoicePort(port)) {
        // Another player named this host: the client offers to connect only to a well-formed address.
        LogWrite(LOG_SECURITY, "SquadManager", "HandleVoiceHostInfo",
                 "ignored a voice host at an address of %zu bytes, port %d", address.size(), port);
    } else {
        m_squad->SetVoiceHostAddress(address);
        m_squad->SetVoicePort(port);
        if (m_squad->SetVoiceHost(hostSlot)) {
            PrintMessage("@VoiceHostStarted");
            ClientSquadMember* own = GetPlayerMember();
            if (hud != nullptr && (own == nullptr || m_squad->GetVoiceHost() != own))
                hud->ShowVoiceInvitation();
        }
    }
    RefreshVoiceStatus();
}

void SquadManager::ReconnectVoice()
{
    // Connections start from the player: this one only answers the player's own host request.
    if (m_squad == nullptr || !m_hostingPending) {
        LogWrite(LOG_INFO, "SquadManager", "ReconnectVoice",
                 "no voice host request of this player is pending");
        return;
    }
    m_hostingPending = false;
    ConnectVoice();
}

void SquadManager::StopVoiceServer()
{
    m_hostingPending = false;
    if (VoiceClient* voice = m_host->GetVoiceClient())
        voice->StopServer();
}

// The voice client's events.

void SquadManager::OnVoiceError(int code, const std::string& text)
{
    const UIString format = m_host->Localize("@VoiceError");
    const UIString name = Widen(VoiceClient::ErrorName(code));
    const UIString detail = Widen(text);
    UIString line;
    FormatLocalizedText(line, format.c_str(), name.c_str(), detail.c_str());
    if (HUD* hud = m_host->GetHud())
        hud->PrintToChat(line);
    // An error ends a join under way: no connection will be reported for it.
    m_joiningPending = false;
}

void SquadManager::OnVoiceConnected()
{
    if (HUD* hud = m_host->GetHud())
        hud->PrintToChat(m_host->Localize("@VoiceConnectSuccess"));
    m_joiningPending = false;
    ClientSquadMember* own = GetPlayerMember();
    if (own != nullptr) {
        own->SetVoiceConnected(true);
        // The other members are on the server when a connected user has exactly their name.
        std::vector<std::string> names;
        if (VoiceClient* voice = m_host->GetVoiceClient())
            voice->GetUserNames(names);
        std::vector<UIString> connected;
        for (const std::string& name : names)
            connected.push_back(Widen(name));
        for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
            ClientSquadMember* member = GetMember(slot);
            if (member != nullptr && member != own)
                member->SetVoiceConnected(std::find(connected.begin(), connected.end(), member->GetName()) !=
                                          connected.end());
        }
        RefreshVoiceStatus();
    }
    if (VlComm* comm = m_host->GetComm())
        comm->SendGenericAction();
}

void SquadManager::OnVoiceDisconnected()
{
    PrintMessage("@VoiceDisconnected");
    if (ClientSquadMember* own = GetPlayerMember()) {
        own->SetVoiceConnected(false);
        RefreshVoiceStatus();
    }
}

void SquadManager::OnLocalTalkStart()
{
    if (ClientSquadMember* own = GetPlayerMember())
        own->SetTalking(true);
}

void SquadManager::OnLocalTalkStop()
{
    if (ClientSquadMember* own = GetPlayerMember())
        own->SetTalking(false);
}

void SquadManager::OnRemoteConnected(const std::string& name)
{
    OnRemoteVoiceUser("@VoiceRemoteConnected", name, true);
}

void SquadManager::OnRemoteDisconnected(const std::string& name)
{
    OnRemoteVoiceUser("@VoiceRemoteDisconnected", name, false);
}

void SquadManager::OnRemoteVoiceUser(const char* key, const std::string& name, bool connected)
{
    const UIString format = m_host->Localize(key);
    const UIString wideName = Widen(name);
    UIString line;
    FormatLocalizedText(line, format.c_str(), wideName.c_str(), nullptr);
    if (HUD* hud = m_host->GetHud())
        hud->PrintToChat(line);
    if (ClientSquadMember* member = FindMemberByName(wideName)) {
        member->SetVoiceConnected(connected);
        RefreshVoiceStatus();
    }
}

void SquadManager::OnRemoteTalkStart(const std::string& name)
{
    if (ClientSquadMember* member = FindMemberByName(Widen(name)))
        member->SetTalking(true);
}

void SquadManager::OnRemoteTalkStop(const std::string& name)
{
    if (ClientSquadMember* member = FindMemberByName(Widen(name)))
        member->SetTalking(false);
}

// The squad list.

void SquadManager::RefreshVoiceStatus()
{
    if (m_listSource == nullptr || !IsInSquad())
        return;
    const bool hosted = HasVoiceHost();
    for (UIData* row : m_listSource->GetItems()) {
        int characterId = 0;
        if (!row->GetPropertyInteger("DatabaseID", characterId))
            continue;
        const ClientSquadMember* member = FindMember(characterId);
        if (member == nullptr)
            continue;
        const std::u16string_view status =
            !hosted ? kNoVoiceHostStatus
                    : (member->IsVoiceConnected() ? kOnVoiceStatus : std::u16string_view());
        // An empty text is no property at all.
        UIString shown;
        row->GetProperty("VoiceStatus", shown);
        if (shown != status)
            row->SetProperty("VoiceStatus", UIString(status));
    }
}
