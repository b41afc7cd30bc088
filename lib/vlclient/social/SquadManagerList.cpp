// The squad manager's rows of "/DataSources.SquadList": one per member in slot order, rebuilt when the
// membership changes, their health, armour and speaking values refreshed when they differ.
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDSquadList.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/social/SquadManagerHost.h"

#include <charconv>
#include <cstdio>

namespace {

// The cast through unsigned char keeps a byte above 0x7F at its own value: 0xE9 becomes 0x00E9,
// where a signed char would be extended to 0xFFE9.
UIString Widen(const char* text)
{
    UIString wide;
    for (; *text != '\0'; ++text)
        wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

UIString Integer(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return Widen(text);
}

// A percentage as a fraction with two decimals, whatever the locale.
UIString Fraction(float percentage)
{
    const float fraction = percentage * 0.01f;
    char text[64];
    // to_chars writes no terminator, so one byte of the buffer is kept back for it. 87.0 gives
    // "0.87"; a failed conversion gives an empty text.
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof(text) - 1, fraction, std::chars_format::fixed, 2);
    *(written.ec == std::errc() ? written.ptr : text) = '\0';
    return Widen(text);
}

UIString Boolean(bool value)
{
    return value ? u"true" : u"false";
}

// Writes the property only when its text changes.
void Refresh(UIData& row, std::string_view name, const UIString& value)
{
    UIString shown;
    if (!row.GetProperty(name, shown) || shown != value)
        row.SetProperty(name, value);
}

} // namespace

void SquadManager::RebuildSquadList()
{
    if (m_listSource == nullptr)
        return;
    // Cleared before the squad is checked, so a player who is in no squad is left with an empty
    // list.
    m_listSource->Clear();
    if (!IsInSquad())
        return;
    for (int32_t slot = 0; slot < Squad::kMaxMembers; ++slot) {
        ClientSquadMember* member = GetMember(slot);
        if (member == nullptr)
            continue;
        auto* row = new UIData;
        FillRow(*row, *member);
        row->id = member->GetId();
        m_listSource->AddChild(row);
    }
    // FillRow writes no "VoiceStatus", so the new rows get theirs here, once they are in the
    // source that RefreshVoiceStatus walks.
    RefreshVoiceStatus();
}

void SquadManager::FillRow(UIData& row, ClientSquadMember& member)
{
    row.SetProperty("Internationalize", member.GetName());
    // The refreshes find a row's member again by this property; a row without it is passed over.
    row.SetProperty("DatabaseID", Integer(member.GetId()));
    row.SetProperty("MemberID", Integer(member.GetSlot() + 1));
    row.SetProperty("Health", Fraction(member.GetHealth()));
    row.SetProperty("Armor", Fraction(member.GetArmor()));
    row.SetProperty("Speaking", Boolean(member.IsSpeaking()));
    HUD* hud = m_host->GetHud();
    HUDSquadList* window = hud != nullptr ? hud->GetSquadList() : nullptr;
    // Without the window the row keeps its values but has no sizes until a later rebuild finds
    // one.
    if (window == nullptr)
        return;
    const int32_t width = window->GetPage() != nullptr ? window->GetPage()->GetWidth() : 0;
    // A page 657 wide gives a size of 60, hence "31,16" for "namesize", "51" for "progresssize"
    // and "56,31" for "bordersize".
    const int32_t size = (width - 57) / 10;
    row.SetProperty("namesize", Integer(size - 29) + u"," + Integer(16));
    row.SetProperty("progresssize", Integer(size - 9));
    row.SetProperty("bordersize", Integer(size - 4) + u"," + Integer(31));
}

void SquadManager::RefreshSquadListValues()
{
    if (m_listSource == nullptr || !IsInSquad())
        return;
    for (UIData* row : m_listSource->GetItems()) {
        int id = 0;
        if (!row->GetPropertyInteger("DatabaseID", id))
            continue;
        ClientSquadMember* member = FindMember(id);
        if (member == nullptr)
            continue;
        Refresh(*row, "Health", Fraction(member->GetHealth()));
        Refresh(*row, "Armor", Fraction(member->GetArmor()));
        // Read before CountSpeaking runs, so the row shows the value the member had when this
        // refresh reached it.
        const bool speaking = member->IsSpeaking();
        member->CountSpeaking();
        Refresh(*row, "Speaking", Boolean(speaking));
    }
}
