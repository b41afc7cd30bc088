// The login page's controller.
#include "vlclient/frontend/LoginUIPage.h"

#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIProgressbar.h"
#include "utils/PacketPlayer.h"
#include "utils/RecordedEvent.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/SelectServerUI.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cstring>
#include <string.h>
#include <string>

namespace {

// The recorded-event kind of a login-server message.
constexpr int32_t kRecordedLoginMessage = RecordedEvent::kLoginPacket;

// The cast is unchecked, so typeId must name the same class as Widget. A null page gives null.
template <class Widget> Widget* FindChild(UIPage* page, const char* path, int typeId)
{
    return page != nullptr ? static_cast<Widget*>(page->GetObjectFromPath(path, typeId)) : nullptr;
}

// The low byte of every UTF-16 unit.
std::string LowBytes(const UIString& text)
{
    // One byte per unit, so the length stays the same: U+00E9 becomes the single byte 0xE9.
    std::string narrow(text.size(), '\0');
    std::transform(text.begin(), text.end(), narrow.begin(),
                   [](char16_t unit) { return static_cast<char>(unit & 0xFF); });
    return narrow;
}

// The bytes are overwritten before clear(), which sets the size to 0 and would leave nothing to
// overwrite. explicit_bzero is used because a plain memset of a dying buffer may be optimized
// away.
void Wipe(std::string& secret)
{
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// Chooses between the page's two modes. Without a token the form fades in and waits for the enter
// button; with one the form is hidden, the connection starts by itself and a dismissed error
// quits.
bool HasLoginToken()
{
    return !ClientOptions::Global().CommandLineLoginToken.empty();
}

} // namespace

LoginUIPage::LoginUIPage(CommFrontEnd* frontEnd) : m_frontEnd(frontEnd)
{
}

// Takes this object off the callback lists of widgets that may outlive it.
LoginUIPage::~LoginUIPage()
{
    Detach();
}

void LoginUIPage::Attach(UIPage* page)
{
    // Attaching again must first unregister from the old page's widgets, or they would go on
    // calling this object.
    Detach();
    m_page = page;
    if (m_page == nullptr)
        return;
    m_page->AddCallback(this);
    m_usernameBox = FindChild<UITextbox>(page, "username", UITypeTextbox);
    m_passwordBox = FindChild<UITextbox>(page, "password", UITypeTextbox);
    m_enterButton = FindChild<UIButton>(page, "enterbutton", UITypeButton);
    m_exitButton = FindChild<UIButton>(page, "exitbutton", UITypeButton);
    for (UIWidget* widget : {static_cast<UIWidget*>(m_usernameBox), static_cast<UIWidget*>(m_passwordBox),
                             static_cast<UIWidget*>(m_enterButton), static_cast<UIWidget*>(m_exitButton)})
        if (widget != nullptr)
            widget->AddCallback(this);
    const char* decorations[] = {"G1", "G2", "G3", "G4"};
    for (int i = 0; i < 4; ++i)
        m_decorations[i] = FindChild<UIImage>(page, decorations[i], UITypeImage);
    m_progressBar = FindChild<UIProgressbar>(page, "Login_Progress.Login_Progress_bar", UITypeProgressbar);
    // Stays disabled until UpdateEnterButton finds text in both boxes.
    if (m_enterButton != nullptr)
        m_enterButton->SetEnabled(false);
    SetRootProperty("Login.Login_Progress.visible", "false");
    SetRootProperty("Login.Login_Progress.Status_Message.Text", "");
    SetRootProperty("Login.Login_Progress.Login_Progress_bar.Progress", "0.0");
    m_ticks.Restart();
}

void LoginUIPage::Detach()
{
    // The error dialog's button is not one of the page's widgets but is registered the same way,
    // so it has to be released here too. The login client is left alone and survives a detach.
    for (UIWidget* widget : {static_cast<UIWidget*>(m_page), static_cast<UIWidget*>(m_usernameBox),
                             static_cast<UIWidget*>(m_passwordBox), static_cast<UIWidget*>(m_enterButton),
                             static_cast<UIWidget*>(m_exitButton), m_errorDialogOk})
        if (widget != nullptr)
            widget->RemoveCallback(this);
    m_page = nullptr;
    m_usernameBox = m_passwordBox = nullptr;
    m_enterButton = m_exitButton = nullptr;
    m_errorDialogOk = nullptr;
    m_progressBar = nullptr;
    std::fill(std::begin(m_decorations), std::end(m_decorations), nullptr);
}

void LoginUIPage::Update(uint32_t nowMs)
{
    // The ticks run first, so a client that Connect makes in a tick is already served below in the
    // same call.
    m_ticks.Advance(nowMs, [this] { Tick(); });
    if (!m_loginComm)
        return;
    PacketPlayer& player = PacketPlayer::Instance();
    // During playback the login messages come from the recording and reach the client through
    // OnReservedPair, instead of being received from the connection.
    if (player.IsPlaying())
        player.DispatchRecordedEvents(kRecordedLoginMessage, *this);
    else
        m_loginComm->ReceivePings();
}

void LoginUIPage::OnReservedPair(const uint8_t* bytes, int32_t length)
{
    if (m_loginComm)
        m_loginComm->OnRecordedMessage(bytes, length);
}

void LoginUIPage::Tick()
{
    const bool visible = m_page != nullptr && m_page->IsVisible();
    // The name box's opacity holds the state of the whole fade-in: each tick reads it, adds one
    // step, caps it at 1.0 and gives the result to the other widgets in SetFormOpacity.
    if (visible && !HasLoginToken() && !m_fadingOut && m_usernameBox != nullptr)
        SetFormOpacity(std::min(1.0f, m_usernameBox->GetOpacity() + kFadeInStep));
    // The flag is cleared before the call, so a request made while Connect runs is kept for the
    // next tick. This does not depend on the page being visible.
    if (m_connectRequested) {
        m_connectRequested = false;
        Connect();
    }
    // Once the next step would fall below zero the page is hidden and its opacity is left as it
    // was; OnShow puts it back to 1.0.
    if (visible && m_fadingOut && m_page != nullptr) {
        const float opacity = m_page->GetOpacity() - kFadeOutStep;
        if (opacity < 0.0f)
            m_page->SetVisible(false);
        else
            m_page->SetOpacity(opacity);
    }
}

void LoginUIPage::SetFormOpacity(float opacity)
{
    for (UIWidget* widget : {static_cast<UIWidget*>(m_usernameBox), static_cast<UIWidget*>(m_passwordBox),
                             static_cast<UIWidget*>(m_exitButton)})
        if (widget != nullptr)
            widget->SetOpacity(opacity);
    for (UIImage* decoration : m_decorations)
        if (decoration != nullptr)
            decoration->SetOpacity(opacity);
}

void LoginUIPage::OnShow(UIWidget* widget)
{
    // The boxes and buttons share this callback object with the page, so only the page's own show
    // may reset the form.
    if (widget == nullptr || widget != m_page)
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ApplyFrontEndResolution();
    if (m_enterButton != nullptr)
        UIManager::Instance().CancelEffectors(m_enterButton);
    for (UIWidget* item : {static_cast<UIWidget*>(m_usernameBox), static_cast<UIWidget*>(m_passwordBox),
                           static_cast<UIWidget*>(m_enterButton), static_cast<UIWidget*>(m_exitButton)})
        if (item != nullptr)
            item->SetOpacity(0.0f);
    for (UIImage* decoration : m_decorations)
        if (decoration != nullptr)
            decoration->SetOpacity(0.0f);
    m_page->SetOpacity(1.0f);
    // Without a token the form stays in place at opacity 0 and Tick fades it in from there.
    if (!HasLoginToken()) {
        UpdateEnterButton();
        if (m_usernameBox != nullptr)
            m_usernameBox->SetFocus();
        return;
    }
    ShowProgress("@Connecting", "0.25");
    for (UIWidget* item : {static_cast<UIWidget*>(m_usernameBox), static_cast<UIWidget*>(m_passwordBox),
                           static_cast<UIWidget*>(m_enterButton), static_cast<UIWidget*>(m_exitButton)})
        if (item != nullptr)
            item->SetVisible(false);
    for (UIImage* decoration : m_decorations)
        if (decoration != nullptr)
            decoration->SetVisible(false);
    // Only a request: the connection starts in the next Tick, not inside the show callback.
    m_connectRequested = true;
}

void LoginUIPage::OnTextboxChanged(UIWidget* /*widget*/)
{
    UpdateEnterButton();
}

void LoginUIPage::OnButtonPressed(UIWidget* widget)
{
    // Without this check a null widget would match whichever of the pointers below is null, such
    // as m_errorDialogOk while no dialog is open.
    if (widget == nullptr)
        return;
    if (widget == m_enterButton) {
        Connect();
    } else if (widget == m_exitButton) {
        if (VorlaneUI* ui = VorlaneUI::Get())
            ui->ConfirmQuit();
    } else if (widget == m_errorDialogOk) {
        OnErrorDialogClosed();
    }
}

void LoginUIPage::UpdateEnterButton()
{
    if (m_enterButton == nullptr)
        return;
    const bool filled = m_usernameBox != nullptr && m_passwordBox != nullptr &&
                        !m_usernameBox->GetLocalText().empty() && !m_passwordBox->GetLocalText().empty();
    m_enterButton->SetEnabled(filled);
}

// Reached from the enter button and, for a token login or a requested reconnect, from Tick. The
// client is made on the first call and reused until OnErrorDialogClosed drops it; Init runs before
// every attempt, on a new client or an old one.
void LoginUIPage::Connect()
{
    // A fade-out still set would have Tick go on lowering the page's opacity during the new
    // attempt.
    m_fadingOut = false;
    VorlaneUI* ui = VorlaneUI::Get();
    if (!m_loginComm) {
        VlComm* world = ui != nullptr ? ui->GetVlComm() : nullptr;
        if (world == nullptr)
            return;
        m_loginComm = std::make_unique<LoginComm>(*world);
        if (m_frontEnd != nullptr)
            m_loginComm->SetFrontEnd(m_frontEnd);
        // ui cannot be null here, since world was obtained from it.
        m_loginComm->SetGame(ui->GetGame());
    }
    m_loginComm->Init();

    const std::string& tokenText = ClientOptions::Global().CommandLineLoginToken;
    if (!tokenText.empty()) {
        // The array starts zeroed and at most its own size is copied, so a shorter text is
        // followed by zero bytes: in a 16-byte array, 10 characters would fill bytes 0 to 9 and
        // leave 10 to 15 zero.
        LoginToken token{};
        std::memcpy(token.data(), tokenText.data(), std::min(token.size(), tokenText.size()));
        const int started = m_loginComm->ConnectWithToken(token);
        explicit_bzero(token.data(), token.size());
        ShowProgress("@Connecting", "0.25");
        if (started != 0 && ui != nullptr)
            ui->OnLoginConnectFailed(); // nothing to wait for: the cause is in the log
        return;
    }
    // Only the password login needs the form's widgets, so this check comes after the token branch
    // has returned.
    if (m_page == nullptr || m_usernameBox == nullptr || m_passwordBox == nullptr ||
        m_enterButton == nullptr || m_exitButton == nullptr)
        return;
    std::string userName = LowBytes(m_usernameBox->GetLocalText());
    std::string password = LowBytes(m_passwordBox->GetLocalText());
    // Quit stays while connecting: the player is never stuck behind a server that does not answer.
    m_enterButton->SetVisible(false);
    m_usernameBox->SetEnabled(false);
    m_passwordBox->SetEnabled(false);
    // Both boxes have just been disabled, so the focus moves to the page itself.
    m_page->SetFocus();
    ShowProgress("@Connecting", "0.25");
    const int started = m_loginComm->ConnectWithPassword(userName, password);
    // Wiped only after the call that reads it, and before the failure branch, so both outcomes
    // pass through here.
    Wipe(password);
    if (started != 0 && ui != nullptr)
        ui->OnLoginConnectFailed(); // nothing to wait for: the cause is in the log
}

// The progress value is text for a fraction of the bar. A login moves through fixed steps: "0.25"
// connecting, "0.5" authenticating, "0.75" transferring, "1.0" entering the world.
void LoginUIPage::ShowProgress(const char* statusKey, const char* progress)
{
    SetRootProperty("Login.Login_Progress.Visible", "true");
    SetRootProperty("Login.Login_Progress.Status_Message.Text", statusKey);
    SetRootProperty("Login.Login_Progress.Login_Progress_bar.Progress", progress);
}

void LoginUIPage::SetRootProperty(const char* path, const char* value)
{
    // The path is resolved from the UI's root, not from m_page, so this works while no page is
    // attached. Without a UI the value is dropped.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->SetProperty(path, value);
}

void LoginUIPage::ShowAuthenticating()
{
    // Sets only text and bar; the progress group was made visible by ShowProgress when the attempt
    // began.
    SetRootProperty("Login.Login_Progress.Status_Message.Text", "@Authenticating");
    SetRootProperty("Login.Login_Progress.Login_Progress_bar.Progress", "0.5");
}

void LoginUIPage::ShowTransferring()
{
    // Without a world named on the command line the text and the bar stay at the authenticating
    // step.
    if (ClientOptions::Global().CommandLineWorldName.empty())
        return;
    SetRootProperty("Login.Login_Progress.Status_Message.Text", "@TransferingToWorld");
    SetRootProperty("Login.Login_Progress.Login_Progress_bar.Progress", "0.75");
}

void LoginUIPage::ShowEnteringWorld()
{
    SetRootProperty("Login.Login_Progress.Status_Message.Text", "@EnteringWorld");
    SetRootProperty("Login.Login_Progress.Login_Progress_bar.Progress", "1.0");
}

void LoginUIPage::ShowError(std::string_view key)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (ui == nullptr)
        return;
    // An earlier dialog's button is released first, so pressing it later is not counted as closing
    // the new one.
    if (m_errorDialogOk != nullptr)
        m_errorDialogOk->RemoveCallback(this);
    m_errorDialogOk = nullptr;
    UIWidget* ok = nullptr;
    ui->ShowDialog(0x1, UINarrowToWide(key), nullptr, nullptr, nullptr, nullptr, &ok);
    if (ok != nullptr) {
        m_errorDialogOk = ok;
        m_errorDialogOk->AddCallback(this);
    }
}

void LoginUIPage::OnErrorDialogClosed()
{
    if (m_errorDialogOk != nullptr)
        m_errorDialogOk->RemoveCallback(this);
    m_errorDialogOk = nullptr;
    VorlaneUI* ui = VorlaneUI::Get();
    // With a token the first dismissal quits and the counter is not touched. Otherwise the counter
    // is raised before the comparison: with a limit of 3, the first three dismissals would return
    // to the form and the fourth would quit.
    if (HasLoginToken() || ++m_errorDismissCount > kMaxErrorDismissals) {
        if (ui != nullptr)
            ui->Quit();
        return;
    }
    SetRootProperty("Login.Login_Progress.Visible", "false");
    if (m_loginComm) {
        m_loginComm->Shutdown();
        // The world list page only borrows the client, so its pointer must be cleared before the
        // reset below, or it would be left dangling. The cast gives null if the handler is absent
        // or of another type.
        if (ui != nullptr)
            if (auto* selectServer = dynamic_cast<SelectServerUI*>(ui->GetPageHandler("SelectServer")))
                selectServer->SetLoginComm(nullptr);
        m_loginComm.reset();
    }
    // From here on the form is made usable again after Connect hid the button and disabled the
    // boxes. The typed texts are not touched, so the player can retry without entering them again.
    if (m_enterButton != nullptr)
        m_enterButton->SetVisible(true);
    if (m_exitButton != nullptr)
        m_exitButton->SetVisible(true);
    if (m_usernameBox != nullptr) {
        m_usernameBox->SetEnabled(true);
        m_usernameBox->SetFocus();
    }
    if (m_passwordBox != nullptr)
        m_passwordBox->SetEnabled(true);
}

void LoginUIPage::CloseLoginConnection()
{
    // Closes the connection but keeps the client object, which GetLoginComm may have lent out.
    if (m_loginComm)
        m_loginComm->Close();
}

void LoginUIPage::RequestConnect()
{
    // Several requests before the next Tick lead to a single Connect, which reads the token or the
    // boxes afresh at that time.
    m_connectRequested = true;
}

void LoginUIPage::BeginFadeOut()
{
    // Tick does the fading, one step at a time; the flag also stops the form's fade-in, and
    // Connect clears it.
    m_fadingOut = true;
}
