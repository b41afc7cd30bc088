// The text, page and widget actions.
#include "vlclient/scripting/TextEvents.h"

#include "ui/core/UIBaseObject.h"
#include "ui/core/UIPage.h"
#include "ui/core/UITypeIds.h"
#include "ui/core/UIWidget.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/hud/HUDWindow.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// How long the help popup stays once a script typed into it: 200 minutes, longer than any lesson step.
constexpr int32_t kScriptPopupHoldMs = 12000000;
constexpr float kPopupWinkDelay = 0.65f;
// A flash fades the widget to nothing and back every half second, fifteen times.
constexpr float kFlashAmplitude = -1.0f;
constexpr float kFlashPeriod = 0.5f;
constexpr int32_t kFlashCount = 16;

HUD* TextHud()
{
    return MissionScript::Instance()->GetHost().GetHud();
}

HUDExclamation* TextPopup()
{
    HUD* hud = TextHud();
    return hud != nullptr ? hud->GetExclamation() : nullptr;
}

// The text part of a describe: the key without its "@".
std::string DescribeKey(const std::string& text)
{
    return text.empty() ? std::string() : " English.str:@ " + text.substr(1);
}

// A page of the HUD's page by its child path; null when the path names nothing or no page.
UIPage* HudChildPage(const std::string& path)
{
    HUD* hud = TextHud();
    UIPage* root = hud != nullptr ? hud->GetPage() : nullptr;
    UIBaseObject* found = root != nullptr ? root->GetChild(path) : nullptr;
    return found != nullptr && found->IsA(UITypePage) ? static_cast<UIPage*>(found) : nullptr;
}

// A widget under the script page: the child path, else the path search; null when there is none.
UIWidget* ScriptPageWidget(const std::string& path)
{
    UIPage* page = MissionScript::Instance()->GetScriptPage();
    if (page == nullptr)
        return nullptr;
    UIBaseObject* found = page->GetChild(path);
    if (found == nullptr)
        found = page->FindObject(path);
    return found != nullptr && found->IsA(UITypeWidget) ? static_cast<UIWidget*>(found) : nullptr;
}

} // namespace

bool TextEvent::Update()
{
    if (HUD* hud = TextHud())
        hud->PrintToChat(std::string_view(text));
    return false;
}

std::string TextEvent::Describe()
{
    return std::string(GetName().Text()) + " Characters Per Second: " + std::to_string(charsPerSecond) +
           DescribeKey(text);
}

bool TextDialogEvent::Update()
{
    HUD* hud = TextHud();
    HUDExclamation* popup = TextPopup();
    if (hud == nullptr || popup == nullptr)
        return false;
    MissionScript& engine = *MissionScript::Instance();
    popup->Close(true);
    engine.WinkOnWidget(popup->GetPage(), kPopupWinkDelay, false);
    // No speed, or one below it, shows the whole text at once and leaves the countdown alone.
    const int32_t speed = std::max(charsPerSecond, 0);
    if (speed > 0) {
        const uint64_t characters = hud->Localize(text).size();
        const uint64_t typingMs = 1000 * characters / static_cast<uint64_t>(speed);
        const uint64_t needed = std::min<uint64_t>(typingMs + 1000, INT32_MAX);
        if (static_cast<uint64_t>(std::max(engine.countdownMs, 0)) < needed)
            engine.countdownMs = static_cast<int32_t>(needed);
    }
    popup->SetTypeSpeed(speed);
    popup->SetHoldMs(kScriptPopupHoldMs);
    popup->SetHelpText(InternedName(text.c_str()).Text());
    popup->SetVisible(true);
    // In front of its siblings, so nothing the lesson showed covers it.
    if (UIPage* page = popup->GetPage()) {
        UIWidget* parent = page->GetParentWidget();
        if (parent != nullptr && parent->IsA(UITypePage))
            parent->MoveChild(page, UIMoveToFront);
    }
    return false;
}

void TextDialogEvent::Cancel()
{
    if (HUDExclamation* popup = TextPopup())
        popup->Close(true);
}

std::string TextDialogEvent::Describe()
{
    return std::string(GetName().Text()) + " Characters Per Second: " + std::to_string(charsPerSecond) +
           DescribeKey(text);
}

bool ShowEvent::Update()
{
    UIPage* page = HudChildPage(pagePath);
    if (page == nullptr)
        return false;
    // A HUD window is shown as the player's own key shows it: placed clear of the windows open and brought in
    // front of the HUD's bars, so that what the lesson asks him to click is not hidden under them.
    const std::vector<HUDWindow*>& windows = HUDWindow::Windows();
    const auto window = std::find_if(windows.begin(), windows.end(),
                                     [page](const HUDWindow* w) { return w->GetPage() == page; });
    if (window != windows.end())
        (*window)->SetVisible(show);
    else
        page->SetVisible(show);
    if (show)
        MissionScript::Instance()->WinkOnWidget(page, winkDelay, true);
    return false;
}

void ShowEvent::Cancel()
{
    MissionScript::Instance()->StopAllWinks();
}

std::string ShowEvent::Describe()
{
    return std::string(GetName().Text()) + " Page: " + pagePath + " SubPage: " + subPage +
           " Show: " + (show ? "1" : "0");
}

bool SetPageEvent::Update()
{
    HUD* hud = TextHud();
    UIPage* root = hud != nullptr ? hud->GetPage() : nullptr;
    if (root == nullptr)
        return false;
    UIBaseObject* found = root->GetChild(widgetPath);
    if (found == nullptr || !found->IsA(UITypePage))
        found = root->FindObject(widgetPath);
    if (found != nullptr && found->IsA(UITypePage))
        MissionScript::Instance()->BindPage(static_cast<UIPage*>(found));
    return false;
}

std::string SetPageEvent::Describe()
{
    return std::string(GetName().Text()) + "Widget Name: " + widgetPath;
}

bool ClickItemEvent::Update()
{
    MissionScript::Instance()->WatchWidget(InternedName(widgetPath.c_str()).Text());
    return false;
}

std::string ClickItemEvent::Describe()
{
    return std::string(GetName().Text()) + " Click Widget: " + widgetPath;
}

void WaitClickEvent::Begin()
{
    ScriptEvent::Begin();
    MissionScript::Instance()->RefreshPlayerNames();
}

bool WaitClickEvent::Update()
{
    return !MissionScript::Instance()->HasActivatedWidgets();
}

void WaitClickEvent::Finish()
{
    MissionScript& engine = *MissionScript::Instance();
    engine.FlushPending();
    engine.StopAllWinks();
    engine.ClearActivation();
}

std::string WaitClickEvent::Describe()
{
    return SyncEvent::Describe() + "\n\t-> " + GetName().Text() + "Waiting to click on the selected widget.";
}

bool FlashEvent::Update()
{
    UIWidget* widget = ScriptPageWidget(widgetPath);
    if (widget == nullptr)
        return false;
    const bool page = widget->IsA(UITypePage);
    widget->SetVisible(true);
    MissionScript::Instance()->FlashWidget(widget, kFlashAmplitude, kFlashPeriod, kFlashCount, !page);
    return false;
}

void FlashEvent::Cancel()
{
    if (UIWidget* widget = ScriptPageWidget(widgetPath)) {
        widget->SetVisible(true);
        MissionScript::Instance()->StopFlash(widget);
    }
}

std::string FlashEvent::Describe()
{
    return std::string(GetName().Text()) + " Flashed Widget: " + widgetPath;
}
