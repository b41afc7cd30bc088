// The world list page: the sortable list of worlds with their pings, the choice of a world and the request
// for its transfer, the news banner and the news panes.
#pragma once

#include "utils/UIString.h"
#include "vlclient/frontend/FrontEndPage.h"
#include "vlclient/frontend/SelectServerUI.h"

#include <cstdint>
#include <string_view>

class LoginComm;
class UIButton;
class UIListbox;
class UIPage;
class UIText;
class UIWidget;

// Attached to the page "selectserver". The login page lends its login client after each accepted login;
// the page reads the rows the client builds into "/Datasources.ServerList".
class SelectServerUIPage final : public SelectServerUI, public FrontEndPage {
public:
    // Pings go out at most this often while the page is visible.
    static constexpr uint32_t kPingIntervalMs = 5000;

    SelectServerUIPage() = default;
    ~SelectServerUIPage() override;
    SelectServerUIPage(const SelectServerUIPage&) = delete;
    SelectServerUIPage& operator=(const SelectServerUIPage&) = delete;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    void Update(uint32_t milliseconds) override;

    // SelectServerUI.
    void SetLoginComm(LoginComm* comm) override;
    void ConnectToWorld(std::string_view worldName) override;

    // The login client's world list text, shown as it is.
    void SetBannerText(const UIString& text);
    // A ping reply: the row whose "ID" is the world index shows the round trip.
    void UpdatePing(int worldIndex, int32_t roundTripMs);

    // UIEventCallback.
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDataChanged(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;

    float GetBannerPosition() const { return m_bannerPosition; }

private:
    void UpdateNextButton();
    void ConnectSelectedWorld();
    void SortByColumn(UIWidget* heading);
    void SelectRememberedWorld();
    void ShowSelectedNews();
    // Shows the text that there is no world while a received world list has no row.
    void ShowWhetherWorldsAreListed();
    // Every widget the page registers on.

    LoginComm* m_loginComm = nullptr;
    BarButtons m_bar;
    UIText* m_bannerText = nullptr;
    UIListbox* m_serverList = nullptr;
    UIText* m_noWorldsText = nullptr;
    UIButton* m_nameHeading = nullptr;
    UIButton* m_playerCountHeading = nullptr;
    UIButton* m_statusHeading = nullptr;
    UIButton* m_typeHeading = nullptr;
    UIButton* m_pingHeading = nullptr;
    UIButton* m_needHeading = nullptr;
    UIPage* m_archivePage = nullptr;
    UIListbox* m_newsSelection = nullptr;
    UIButton* m_archiveCloseButton = nullptr;
    UIButton* m_newsTopicHeading = nullptr;
    UIText* m_newsDate = nullptr;
    UIButton* m_archiveOpenButton = nullptr;
    UIText* m_newsText = nullptr;
    uint32_t m_lastPingMs = 0;
    uint32_t m_lastUpdateMs = 0;
    float m_bannerSpeed = 0.0f;
    float m_bannerPosition = 0.0f;
};
