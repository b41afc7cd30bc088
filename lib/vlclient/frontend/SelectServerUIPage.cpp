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

template <class Widget> Widget* FindChild(UIPage* page, const char* path, int typeId)
{
    return page != nullptr ? static_cast<Widget*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

// The sort kinds of UIDataSource::SetSort.
constexpr int32_t kSortText = 0;
constexpr int32_t kSortInteger = 1;
constexpr int32_t kSortAscending = 1;
constexpr int32_t kSortDescending = 2;

} // namespace

SelectServerUIPage::~SelectServerUIPage()
{
    Detach();
    SetLoginComm(nullptr);
}

template <class Visit> void SelectServerUIPage::ForEachRegistered(Visit visit)
{
    for (UIWidget* widget :
         {static_cast<UIWidget*>(m_page), static_cast<UIWidget*>(m_nextButton),
          static_cast<UIWidget*>(m_closeButton), static_cast<UIWidget*>(m_helpButton),
          static_cast<UIWidget*>(m_optionsButton), static_cast<UIWidget*>(m_creditsButton),
          static_cast<UIWidget*>(m_serverList), static_cast<UIWidget*>(m_nameHeading),
          static_cast<UIWidget*>(m_playerCountHeading), static_cast<UIWidget*>(m_statusHeading),
          static_cast<UIWidget*>(m_typeHeading), static_cast<UIWidget*>(m_pingHeading),
          static_cast<UIWidget*>(m_needHeading), static_cast<UIWidget*>(m_newsSelection),
          static_cast<UIWidget*>(m_archiveCloseButton), static_cast<UIWidget*>(m_archiveOpenButton)})
        if (widget != nullptr)
            visit(widget);
}

void SelectServerUIPage::Attach(UIPage* page)
{
    Detach();
    m_page = page;
    if (page == nullptr)
        return;
    m_nextButton = FindChild<UIButton>(page, "FrontendBasic.NextButton", UITypeButton);
    m_closeButton = FindChild<UIButton>(page, "FrontendBasic.CloseButton", UITypeButton);
    m_helpButton = FindChild<UIButton>(page, "FrontendBasic.HelpButton", UITypeButton);
    m_optionsButton = FindChild<UIButton>(page, "FrontendBasic.OptionsButton", UITypeButton);
    m_creditsButton = FindChild<UIButton>(page, "FrontendBasic.CreditsButton", UITypeButton);
    m_bannerText = FindChild<UIText>(page, "ScrollingTextPage.Text", UITypeText);
    m_serverList = FindChild<UIListbox>(page, "ServerListPage.ServerList", UITypeListbox);
    m_nameHeading = FindChild<UIButton>(page, "ServerListPage.ServerNameHeading", UITypeButton);
    m_playerCountHeading = FindChild<UIButton>(page, "ServerListPage.PlayerCountHeading", UITypeButton);
    m_statusHeading = FindChild<UIButton>(page, "ServerListPage.ServerStatusHeading", UITypeButton);
    m_typeHeading = FindChild<UIButton>(page, "ServerListPage.ServerTypeHeading", UITypeButton);
    m_pingHeading = FindChild<UIButton>(page, "ServerListPage.ServerPingHeading", UITypeButton);
    m_needHeading = FindChild<UIButton>(page, "ServerListPage.ServerNeedHeading", UITypeButton);
    m_archivePage = FindChild<UIPage>(page, "ArchivePage", UITypePage);
    if (m_archivePage != nullptr) {
        m_newsSelection = FindChild<UIListbox>(page, "ArchivePage.NewsSelection", UITypeListbox);
        m_archiveCloseButton = FindChild<UIButton>(page, "ArchivePage.NewsArchive", UITypeButton);
    }
    m_newsTopicHeading = FindChild<UIButton>(page, "NewsPage.NewsTopicHeading", UITypeButton);
    m_newsDate = FindChild<UIText>(page, "NewsPage.NewsDate", UITypeText);
    m_archiveOpenButton = FindChild<UIButton>(page, "NewsPage.NewsArchive", UITypeButton);
    m_newsText = FindChild<UIText>(page, "NewsPage.NewsText", UITypeText);
    ForEachRegistered([this](UIWidget* widget) { widget->AddCallback(this); });
    if (m_archivePage != nullptr)
        m_archivePage->SetVisible(false);
    if (UserOptions* options = UserOptions::Instance())
        m_bannerSpeed = options->Current().bannerScrollSpeed;
    if (m_serverList != nullptr && m_serverList->GetDataSource() != nullptr)
        m_serverList->GetDataSource()->SetSort(kSortAscending, kSortText, "name");
}

void SelectServerUIPage::Detach()
{
    ForEachRegistered([this](UIWidget* widget) { widget->RemoveCallback(this); });
    m_page = nullptr;
    m_nextButton = m_closeButton = m_helpButton = m_optionsButton = m_creditsButton = nullptr;
    m_bannerText = nullptr;
    m_serverList = nullptr;
    m_nameHeading = m_playerCountHeading = m_statusHeading = m_typeHeading = m_pingHeading = m_needHeading =
        nullptr;
    m_archivePage = nullptr;
    m_newsSelection = nullptr;
    m_archiveCloseButton = m_newsTopicHeading = m_archiveOpenButton = nullptr;
    m_newsDate = m_newsText = nullptr;
}

void SelectServerUIPage::SetLoginComm(LoginComm* comm)
{
    if (m_loginComm != nullptr && m_loginComm != comm) {
        m_loginComm->SetPingResultHook(nullptr);
        m_loginComm->SetServerTextHook(nullptr);
    }
    m_loginComm = comm;
    if (comm == nullptr)
        return;
    comm->SetPingResultHook([this](int index, int32_t roundTrip) { UpdatePing(index, roundTrip); });
    comm->SetServerTextHook([this](const std::u16string& text) { SetBannerText(text); });
}

void SelectServerUIPage::Update(uint32_t nowMs)
{
    if (m_page == nullptr || !m_page->IsVisible())
        return;
    const uint32_t elapsed = nowMs - m_lastUpdateMs;
    if (m_bannerText != nullptr) {
        m_bannerPosition += static_cast<float>(elapsed) * 0.001f * m_bannerSpeed;
        if (static_cast<float>(m_bannerText->GetTextExtent().x) < m_bannerPosition)
            m_bannerPosition = -static_cast<float>(m_bannerText->GetWidth());
        m_bannerText->SetScrollLocation(UIPoint(static_cast<int32_t>(std::lround(m_bannerPosition)), 0));
    }
    if (m_loginComm != nullptr && m_loginComm->IsListReceived() && nowMs - m_lastPingMs > kPingIntervalMs) {
        m_loginComm->SendPings();
        m_lastPingMs = nowMs;
    }
    m_lastUpdateMs = nowMs;
}

void SelectServerUIPage::SetBannerText(const UIString& text)
{
    if (m_bannerText != nullptr)
        m_bannerText->SetLocalText(text);
}

void SelectServerUIPage::UpdatePing(int worldIndex, int32_t roundTripMs)
{
    UIDataSource* source = m_serverList != nullptr ? m_serverList->GetDataSource() : nullptr;
    if (source == nullptr)
        return;
    for (UIData* row : source->GetItems()) {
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
    if (widget == nullptr)
        return;
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == m_nextButton) {
        ConnectSelectedWorld();
    } else if (widget == m_closeButton) {
        if (ui != nullptr)
            ui->ConfirmQuit();
    } else if (widget == m_creditsButton) {
        if (ui != nullptr)
            ui->ShowCredits();
    } else if (widget == m_helpButton) {
        if (ui != nullptr)
            ui->ShowHelpTopic("FrontendServer", true);
    } else if (widget == m_optionsButton) {
        if (ui != nullptr)
            ui->OpenOptionsWindow(0, true);
    } else if (widget == m_archiveOpenButton) {
        if (m_archivePage != nullptr)
            m_archivePage->SetVisible(true);
    } else if (widget == m_archiveCloseButton) {
        if (m_archivePage != nullptr)
            m_archivePage->SetVisible(false);
    } else {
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
        if (m_nextButton != nullptr && m_nextButton->IsEnabled())
            m_nextButton->Press();
    } else if (widget == m_newsSelection && m_archivePage != nullptr) {
        m_archivePage->SetVisible(false);
    }
}

void SelectServerUIPage::UpdateNextButton()
{
    if (m_nextButton == nullptr)
        return;
    int status = -1;
    const UIData* row = m_serverList != nullptr ? m_serverList->GetSelectedData() : nullptr;
    const bool up = row != nullptr && row->GetPropertyInteger("status_num", status) && status == 0;
    m_nextButton->SetEnabled(up);
}

void SelectServerUIPage::ConnectSelectedWorld()
{
    const UIData* row = m_serverList != nullptr ? m_serverList->GetSelectedData() : nullptr;
    UIString wide;
    if (row == nullptr || !row->GetProperty("world_name", wide))
        return;
    std::string name(wide.size(), '\0');
    for (size_t i = 0; i < wide.size(); ++i)
        name[i] = static_cast<char>(wide[i] & 0xFF);
    if (m_nextButton != nullptr)
        m_nextButton->SetEnabled(false);
    // Without a login client ConnectToWorld reports the failure, and no connecting dialog opens that could
    // never close.
    const bool canConnect = m_loginComm != nullptr;
    ConnectToWorld(name);
    VorlaneUI* ui = VorlaneUI::Get();
    if (canConnect && ui != nullptr) {
        ui->SetProperty("dialogs.connectingtoworldserver.progress.progress", "0");
        ui->ShowDialogByName("ConnectingToWorldServer");
    }
}

void SelectServerUIPage::ConnectToWorld(std::string_view worldName)
{
    if (m_loginComm == nullptr) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ShowSelectServerError("@TransferToWorldFailed");
        return;
    }
    if (UserOptions* options = UserOptions::Instance())
        options->SetLastServer(UINarrowToWide(worldName));
    ConnectToWorldRequestMessage request(worldName, nullptr);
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
    for (const Column& column : columns) {
        if (column.heading == nullptr || column.heading != heading)
            continue;
        int32_t order = kSortAscending;
        if (source->GetSortProperty() == column.property)
            order = source->GetSortOrder() == kSortAscending ? kSortDescending : kSortAscending;
        source->SetSort(order, column.kind, column.property);
        return;
    }
}

void SelectServerUIPage::SelectRememberedWorld()
{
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
        m_newsText->SetScrollLocation(UIPoint(0, 0));
    }
    if (m_newsTopicHeading != nullptr)
        m_newsTopicHeading->SetLocalText(name);
    if (m_newsDate != nullptr)
        m_newsDate->SetLocalText(date);
}
