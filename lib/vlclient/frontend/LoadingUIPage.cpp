// The loading page's controller.
#include "vlclient/frontend/LoadingUIPage.h"

#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/AsciiCase.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlengine/VorlaneEngine.h"

#include <string>

// Steps the world's map load once per frame and mirrors its status text and percentage in a log
// and a bar, with the map's picture behind them. Update polls the load and runs the ticks, while
// BeginLoad and FinishLoad are called from outside. The two sides meet in m_loadFinished:
// FinishLoad sets it, the next Tick on a visible page hides that page, and OnHide clears it for
// the next load. OnShow resets the widgets and hides the picture, so BeginLoad has to come after
// the page is shown.
void LoadingUIPage::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    Listen(page);
    // The UI controller hides the mouse cursor over this page.
    page->SetProperty("ShowCursor", u"false");
    m_mapImage = Find<UIImage>("MapImage");
    m_statusGroup = Find<UIPage>("Status");
    m_statusLog = Find<UIText>("Status.Text");
    m_progressBar = Find<UIProgressbar>("Status.Progress");
}

void LoadingUIPage::Detach()
{
    ReleasePage();
    m_mapImage = nullptr;
    m_statusGroup = nullptr;
    m_statusLog = nullptr;
    m_progressBar = nullptr;
}

void LoadingUIPage::OnShow(UIWidget* widget)
{
    // FinishLoad sets the flag before it shows the page, so a show that it causes leaves the last
    // status, progress and picture alone.
    if (widget == nullptr || widget != m_page || m_loadFinished)
        return;
    m_ticks.Restart();
    m_lastStatus.clear();
    if (m_statusGroup != nullptr)
        m_statusGroup->SetVisible(false);
    if (m_statusLog != nullptr)
        m_statusLog->SetLocalText(UIString());
    if (m_progressBar != nullptr)
        m_progressBar->SetProgress(0.0f);
    if (m_mapImage != nullptr)
        m_mapImage->SetVisible(false);
}

void LoadingUIPage::OnHide(UIWidget* /*widget*/)
{
    m_loadFinished = false;
}

void LoadingUIPage::BeginLoad(std::string_view mapName)
{
    if (m_loadFinished || m_mapImage == nullptr || m_mapImage->IsVisible() || mapName.empty())
        return;
    // The style is looked up among the page's children by map name. The type check guards the
    // cast, since a child of that name may be something else.
    UIBaseObject* found = m_page != nullptr ? m_page->GetChild(mapName) : nullptr;
    auto* style =
        found != nullptr && found->IsA(UITypeImageStyle) ? static_cast<UIImageStyle*>(found) : nullptr;
    if (style == nullptr)
        return;
    // The next tick brings the picture up.
    m_mapImage->SetVisible(false);
    m_mapImage->SetStyle(style);
    m_mapImage->SetOpacity(0.0f);
    m_mapImage->SetVisible(true);
}

void LoadingUIPage::FinishLoad()
{
    m_loadFinished = true;
    if (m_page != nullptr)
        m_page->SetVisible(true);
}

void LoadingUIPage::Update(uint32_t milliseconds)
{
    VorlaneUI* ui = VorlaneUI::Get();
    VorlaneEngine* world = ui != nullptr ? ui->GetWorld() : nullptr;
    int32_t percent = 0;
    // A null status leaves the log and the bar as they are.
    if (const char* status = world != nullptr ? world->LoadMapStep(&percent) : nullptr)
        ShowStatus(status, percent);

    m_ticks.Advance(milliseconds, [this] { Tick(); });
}

void LoadingUIPage::ShowStatus(const char* status, int32_t percent)
{
    if (m_statusGroup != nullptr)
        m_statusGroup->SetVisible(true);
    // A status equal to the last one but for case adds no line; the bar below still moves.
    if (m_statusLog != nullptr && !AsciiEqualsNoCase(status, m_lastStatus)) {
        UIString line;
        // Going through unsigned char keeps bytes above 0x7F positive: 0xE9 becomes 0x00E9, not
        // 0xFFE9 where char is signed.
        for (const char* c = status; *c != '\0'; ++c)
            line.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
        m_statusLog->AppendLocalText(line);
        m_statusLog->ScrollToBottom();
        m_statusLog->AppendLocalText(u"\n");
        m_lastStatus = status;
    }
    // The step reports whole percent and the bar takes a fraction: 45 becomes 0.45.
    if (m_progressBar != nullptr)
        m_progressBar->SetProgress(static_cast<float>(percent) * 0.01f);
}

void LoadingUIPage::Tick()
{
    if (!IsPageVisible())
        return;
    if (m_loadFinished)
        m_page->SetVisible(false);
    else if (m_mapImage != nullptr && m_mapImage->GetOpacity() < 1.0f)
        m_mapImage->SetOpacity(1.0f);
}
