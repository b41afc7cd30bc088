// The login page: the name and password form, the login token's direct connect, progress, error dialogs
// and the page's fades; owns the login-server client.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "utils/InputHandler.h"
#include "vlclient/frontend/LoginUI.h"
#include "vlclient/frontend/PageTickClock.h"

#include <cstdint>
#include <memory>

class CommFrontEnd;
class LoginComm;
class UIButton;
class UIImage;
class UIPage;
class UIProgressbar;
class UITextbox;
class UIWidget;

// Attached to the page "login" by the UI controller. The login client receives through this page's Update
// for the whole out-of-game session, also while the world list page is shown. During packet playback the
// recorded login messages reach the client through OnReservedPair.
class LoginUIPage final : public LoginUI, public UIEventCallback, public InputHandler {
public:
    static constexpr float kFadeInStep = 0.05f;
    static constexpr float kFadeOutStep = 0.033333335f;
    // Closed error dialogs the form survives; the next one quits.
    static constexpr int kMaxErrorDismissals = 3;

    // The front end receives the login client's outcomes; null leaves the client's own (the UI controller).
    explicit LoginUIPage(CommFrontEnd* frontEnd = nullptr);
    ~LoginUIPage() override;
    LoginUIPage(const LoginUIPage&) = delete;
    LoginUIPage& operator=(const LoginUIPage&) = delete;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    void Update(uint32_t milliseconds) override;

    // The UI controller's connection callbacks.
    void ShowAuthenticating() override;
    void ShowTransferring() override;
    void ShowError(std::string_view key) override;
    void CloseLoginConnection() override;
    void ShowEnteringWorld() override;
    void RequestConnect() override;
    void BeginFadeOut() override;
    LoginComm* GetLoginComm() override { return m_loginComm.get(); }

    // UIEventCallback.
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnTextboxChanged(UIWidget* widget) override;

    // Playback: one recorded login-server message.
    void OnReservedPair(const uint8_t* bytes, int32_t length) override;

    int GetErrorDismissCount() const { return m_errorDismissCount; }
    bool IsFadingOut() const { return m_fadingOut; }

private:
    // Enables Enter exactly when both boxes hold text.
    void UpdateEnterButton();
    void Connect();
    void Tick();
    void OnErrorDialogClosed();
    void SetFormOpacity(float opacity);
    void ShowProgress(const char* statusKey, const char* progress);
    void SetRootProperty(const char* path, const char* value);

    CommFrontEnd* m_frontEnd = nullptr;
    int m_errorDismissCount = 0;
    UIPage* m_page = nullptr;
    UITextbox* m_usernameBox = nullptr;
    UITextbox* m_passwordBox = nullptr;
    UIButton* m_enterButton = nullptr;
    UIButton* m_exitButton = nullptr;
    UIWidget* m_errorDialogOk = nullptr;
    UIProgressbar* m_progressBar = nullptr;
    UIImage* m_decorations[4] = {};
    std::unique_ptr<LoginComm> m_loginComm;
    bool m_fadingOut = false;
    // The fades' 16 ms steps.
    PageTickClock m_ticks;
    bool m_connectRequested = false;
};
