// The world list page's controller.
#include "vlclient/frontend/SelectServerUIPage.h"

#include "messages/LoginMessages.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/shell/VorlaneUI.h"

#include <cmath>
#include <string>

namespace {

// The sort kinds of UIDataSource::SetSort.
constexpr int32_t kSortText = 0;
constexpr int32_t kSortInteger = 1;
// The two orders passed as the first argument of SetSort; SortByColumn switches between them.
constexpr int32_t kSortAscending = 1;
constexpr int32_t kSortDescending = 2;

} // namespace

// Detach keeps the login client, so it is let go separately. Its hooks capture this page and must
// be cleared before the page is gone, which means the client has to be still alive here or already
// replaced through SetLoginComm.
SelectServerUIPage::~SelectServerUIPage()
{
    Detach();
    SetLoginComm(nullptr);
}

// Finds the page's widgets by name and registers for their events. A widget the page lacks stays
// null, and the methods below check for that before they use one.
void SelectServerUIPage::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    m_bar = FindBarButtons();
    m_bannerText = Find<UIText>("ScrollingTextPage.Text");
    m_serverList = Find<UIListbox>("ServerListPage.ServerList");
    m_noWorldsText = Find<UIText>("ServerListPage.NoWorlds");
    m_nameHeading = Find<UIButton>("ServerListPage.ServerNameHeading");
    m_playerCountHeading = Find<UIButton>("ServerListPage.PlayerCountHeading");
    m_statusHeading = Find<UIButton>("ServerListPage.ServerStatusHeading");
    m_typeHeading = Find<UIButton>("ServerListPage.ServerTypeHeading");
    m_pingHeading = Find<UIButton>("ServerListPage.ServerPingHeading");
    m_needHeading = Find<UIButton>("ServerListPage.ServerNeedHeading");
    m_archivePage = Find<UIPage>("ArchivePage");
    // The archive's widgets are looked up only when the archive page exists; otherwise both stay
    // null from the Detach above.
    if (m_archivePage != nullptr) {
        m_newsSelection = Find<UIListbox>("ArchivePage.NewsSelection");
        m_archiveCloseButton = Find<UIButton>("ArchivePage.NewsArchive");
    }
    m_newsTopicHeading = Find<UIButton>("NewsPage.NewsTopicHeading");
    m_newsDate = Find<UIText>("NewsPage.NewsDate");
    m_archiveOpenButton = Find<UIButton>("NewsPage.NewsArchive");
    m_newsText = Find<UIText>("NewsPage.NewsText");
    ListenAll(page, m_bar.next, m_bar.close, m_bar.help, m_bar.options, m_bar.credits, m_serverList,
              m_nameHeading, m_playerCountHeading, m_statusHeading, m_typeHeading, m_pingHeading,
              m_needHeading, m_newsSelection, m_archiveCloseButton, m_archiveOpenButton);
    if (m_archivePage != nullptr)
        m_archivePage->SetVisible(false);
    // The speed is read once per Attach, so a changed option takes effect when the page is next
    // attached.
    if (UserOptions* options = UserOptions::Instance())
        m_bannerSpeed = options->Current().bannerScrollSpeed;
    // This first sort also matters to SortByColumn: the first press on the name heading finds
    // "name" already ascending and turns it to descending.
    if (m_serverList != nullptr && m_serverList->GetDataSource() != nullptr)
        m_serverList->GetDataSource()->SetSort(kSortAscending, kSortText, "name");
}

// Clears the widget pointers but leaves the login client and its hooks in place, so a client lent
// once serves the next attached page too.
void SelectServerUIPage::Detach()
{
    ReleasePage();
    m_bar = {};
    m_bannerText = nullptr;
    m_serverList = nullptr;
    m_noWorldsText = nullptr;
    m_nameHeading = m_playerCountHeading = m_statusHeading = m_typeHeading = m_pingHeading = m_needHeading =
        nullptr;
    m_archivePage = nullptr;
    m_newsSelection = nullptr;
    m_archiveCloseButton = m_newsTopicHeading = m_archiveOpenButton = nullptr;
    m_newsDate = m_newsText = nullptr;
}

void SelectServerUIPage::SetLoginComm(LoginComm* comm)
{
    // A client being replaced must lose its hooks, or it would go on calling into this page.
    // Passing the same client again simply sets them anew.
    if (m_loginComm != nullptr && m_loginComm != comm) {
        m_loginComm->SetPingResultHook(nullptr);
        m_loginComm->SetServerTextHook(nullptr);
    }
    m_loginComm = comm;
    if (comm == nullptr)
        return;
    // Both hooks may fire while no page is attached: UpdatePing and SetBannerText check their
    // widgets and then do nothing.
    comm->SetPingResultHook([this](int index, int32_t roundTrip) { UpdatePing(index, roundTrip); });
    comm->SetServerTextHook([this](const std::u16string& text) { SetBannerText(text); });
}

// The argument is used as a running clock, not as a time step; the step is the difference from the
// last visible update. The subtraction is unsigned, so it stays right when the clock wraps around.
void SelectServerUIPage::Update(uint32_t nowMs)
{
    if (!IsPageVisible())
        return;
    const uint32_t elapsed = nowMs - m_lastUpdateMs;
    if (m_bannerText != nullptr) {
        // The speed counts per second: 16 ms at a speed of 50 adds 0.8. The position is kept as a
        // float so that such fractions add up, and it is rounded only for the widget.
        m_bannerPosition += static_cast<float>(elapsed) * 0.001f * m_bannerSpeed;
        // Once the text has scrolled out completely, it starts again one widget width before its
        // beginning. A text 600 wide in a widget 400 wide therefore runs from -400 to just past
        // 600.
        if (static_cast<float>(m_bannerText->GetTextExtent().x) < m_bannerPosition)
            m_bannerPosition = -static_cast<float>(m_bannerText->GetWidth());
        m_bannerText->SetScrollLocation(UIPoint(static_cast<int32_t>(std::lround(m_bannerPosition)), 0));
    }
    // No ping goes out before the world list has arrived. The comparison is strict, so exactly
    // 5000 ms after the last one is still too early.
    if (m_loginComm != nullptr && m_loginComm->IsListReceived() && nowMs - m_lastPingMs > kPingIntervalMs) {
        m_loginComm->SendPings();
        m_lastPingMs = nowMs;
    }
    m_lastUpdateMs = nowMs;
    ShowWhetherWorldsAreListed();
}

void SelectServerUIPage::ShowWhetherWorldsAreListed()
{
    if (m_noWorldsText == nullptr)
        return;
    const UIDataSource* rows = m_serverList != nullptr ? m_serverList->GetDataSource() : nullptr;
    // Before the list arrives, nothing is known about the worlds and the text stays hidden. A
    // received list counts as empty both when it has no rows and when there is no data source.
    const bool none = m_loginComm != nullptr && m_loginComm->IsListReceived() &&
                      (rows == nullptr || rows->GetChildCount() == 0);
    // This runs on every visible update, so the widget is touched only when its state has to
    // change.
    if (m_noWorldsText->IsVisible() != none)
        m_noWorldsText->SetVisible(none);
}

void SelectServerUIPage::SetBannerText(const UIString& text)
{
    if (m_bannerText != nullptr)
        m_bannerText->SetLocalText(text);
}

// Looks the row up by its "ID" property rather than by its position in the list, and stops at the
// first match. An index that no row carries is ignored.
void SelectServerUIPage::UpdatePing(int worldIndex, int32_t roundTripMs)
{
    UIDataSource* source = m_serverList != nullptr ? m_serverList->GetDataSource() : nullptr;
    if (source == nullptr)
        return;
    for (UIData* row : source->GetItems()) {
        // Reset for each row, so a row without the property cannot match with the ID of the row
        // before it.
        int id = -1;
        if (row != nullptr && row->GetPropertyInteger("ID", id) && id == worldIndex) {
            row->SetProperty("ping", UINarrowToWide(std::to_string(roundTripMs)));
            return;
        }
    }
}

void SelectServerUIPage::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    UpdateNextButton();
    ShowSelectedNews();
}

void SelectServerUIPage::OnButtonPressed(UIWidget* widget)
{
    if (widget == nullptr || PressBarButton(widget, m_bar, "FrontendServer"))
        return;
    if (widget == m_bar.next) {
        ConnectSelectedWorld();
    } else if (widget == m_archiveOpenButton) {
        if (m_archivePage != nullptr)
            m_archivePage->SetVisible(true);
    } else if (widget == m_archiveCloseButton) {
        if (m_archivePage != nullptr)
            m_archivePage->SetVisible(false);
    } else {
        // Any other widget ends up here; SortByColumn ignores it unless it is one of the headings.
        // The widget is not null at this point, so the comparisons above cannot match a missing
        // button.
        SortByColumn(widget);
    }
}

void SelectServerUIPage::OnListboxSelectionChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == m_serverList)
        UpdateNextButton();
    else if (widget == m_newsSelection)
        ShowSelectedNews();
}

void SelectServerUIPage::OnListboxDataChanged(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == m_serverList) {
        // The remembered world is selected first, because UpdateNextButton reads the status of the
        // selected row.
        SelectRememberedWorld();
        UpdateNextButton();
    } else if (widget == m_newsSelection) {
        ShowSelectedNews();
    }
}

void SelectServerUIPage::OnListboxDoubleClick(UIWidget* widget)
{
    if (widget == nullptr)
        return;
    if (widget == m_serverList) {
        // Goes through the Next button and its enabled state, so a double click cannot get past
        // the status check in UpdateNextButton.
        if (m_bar.next != nullptr && m_bar.next->IsEnabled())
            m_bar.next->Press();
    } else if (widget == m_newsSelection && m_archivePage != nullptr) {
        m_archivePage->SetVisible(false);
    }
}

// Next is enabled only for a selected row whose "status_num" is 0. No selection, a missing
// property or another number, such as 1, disables it.
void SelectServerUIPage::UpdateNextButton()
{
    if (m_bar.next == nullptr)
        return;
    int status = -1;
    const UIData* row = m_serverList != nullptr ? m_serverList->GetSelectedData() : nullptr;
    const bool up = row != nullptr && row->GetPropertyInteger("status_num", status) && status == 0;
    m_bar.next->SetEnabled(up);
}

void SelectServerUIPage::ConnectSelectedWorld()
{
    const UIData* row = m_serverList != nullptr ? m_serverList->GetSelectedData() : nullptr;
    UIString wide;
    if (row == nullptr || !row->GetProperty("world_name", wide))
        return;
    // Keeps the low byte of each character, so a name comes through intact only if its characters
    // lie within 0 to 0xFF.
    std::string name(wide.size(), '\0');
    for (size_t i = 0; i < wide.size(); ++i)
        name[i] = static_cast<char>(wide[i] & 0xFF);
    // Stops a second request for the same choice. UpdateNextButton decides again when the page is
    // shown or when the list's selection or data changes.
    if (m_bar.next != nullptr)
        m_bar.next->SetEnabled(false);
    // Without a login client ConnectToWorld reports the failure, and no connecting dialog opens that could
    // never close.
    const bool canConnect = m_loginComm != nullptr;
    ConnectToWorld(name);
    VorlaneUI* ui = VorlaneUI::Get();
    if (canConnect && ui != nullptr) {
        // The progress is set back before the dialog opens, so that it does not appear with the
        // value of an earlier attempt.
        ui->SetProperty("dialogs.connectingtoworldserver.progress.progress", "0");
        ui->ShowDialogByName("ConnectingToWorldServer");
    }
}

// Works without any selected row, so a caller can name a world directly. ConnectSelectedWorld uses
// it for the list's choice.
void SelectServerUIPage::ConnectToWorld(std::string_view worldName)
{
    if (m_loginComm == nullptr) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowSelectServerError("@TransferToWorldFailed");
        return;
    }
    // The name is stored before the request is sent, so it is remembered whatever the answer is.
    // SelectRememberedWorld looks for it when the list is filled again.
    if (UserOptions* options = UserOptions::Instance())
        options->SetLastServer(UINarrowToWide(worldName));
    ConnectToWorldRequestMessage request(worldName, nullptr);
    // Pack has to come before the bytes and their length are read for sending.
    request.Pack();
    m_loginComm->SendRaw(request.GetBytes(), static_cast<int>(request.GetByteLength()), true);
}

void SelectServerUIPage::SortByColumn(UIWidget* heading)
{
    struct Column {
        UIButton* heading;
        const char* property;
        int32_t kind;
    };
    const Column columns[] = {
        {m_nameHeading, "name", kSortText},     {m_playerCountHeading, "num", kSortInteger},
        {m_statusHeading, "status", kSortText}, {m_typeHeading, "type", kSortText},
        {m_pingHeading, "ping", kSortInteger},  {m_needHeading, "need", kSortInteger}};
    UIDataSource* source = m_serverList != nullptr ? m_serverList->GetDataSource() : nullptr;
    if (source == nullptr)
        return;
    // Missing headings are null and are skipped. After the first match the sort is set and the
    // search ends.
    for (const Column& column : columns) {
        if (column.heading == nullptr || column.heading != heading)
            continue;
        // A new column starts ascending; pressing the current one again reverses it. Pressing the
        // ping heading twice gives ascending, then descending.
        int32_t order = kSortAscending;
        if (source->GetSortProperty() == column.property)
            order = source->GetSortOrder() == kSortAscending ? kSortDescending : kSortAscending;
        source->SetSort(order, column.kind, column.property);
        return;
    }
}

void SelectServerUIPage::SelectRememberedWorld()
{
    // An existing selection is left alone, so refreshed list data does not override the player's
    // choice.
    if (m_serverList == nullptr || m_serverList->GetSelectedData() != nullptr)
        return;
    UIDataSource* source = m_serverList->GetDataSource();
    UserOptions* options = UserOptions::Instance();
    if (source == nullptr)
        return;
    const UIString remembered = options != nullptr ? options->GetLastServer() : UIString();
    const std::vector<UIData*>& rows = source->GetItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        UIString name;
        if (rows[i] != nullptr && rows[i]->GetProperty("world_name", name) && name == remembered) {
            m_serverList->SetSelectedIndex(static_cast<int32_t>(i));
            return;
        }
    }
}

void SelectServerUIPage::ShowSelectedNews()
{
    if (m_newsSelection == nullptr)
        return;
    // With nothing selected the first item is taken. If the list is empty there is still no item
    // afterwards, and the panes below are filled with empty texts instead of keeping old news.
    if (m_newsSelection->GetSelectedData() == nullptr)
        m_newsSelection->SetSelectedIndex(0);
    UIString body, name, date;
    if (const UIData* item = m_newsSelection->GetSelectedData()) {
        item->GetProperty("body", body);
        item->GetProperty("Name", name);
        item->GetProperty("Date", date);
    }
    if (m_newsText != nullptr) {
        m_newsText->SetText(body);
        // The scroll position belongs to the previous article, so a new text starts from its top.
        m_newsText->SetScrollLocation(UIPoint(0, 0));
    }
    if (m_newsTopicHeading != nullptr)
        m_newsTopicHeading->SetLocalText(name);
    if (m_newsDate != nullptr)
        m_newsDate->SetLocalText(date);
}
