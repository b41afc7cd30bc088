// The splash page, the program's first: the maker's logo, the rating logo and the product logo one after the
// other, each fading in with its legal text and held a while; a key or a click moves on. At the end comes the
// login page, or in offline training the offline empire page with its first-run hint.
#pragma once

#include "vlclient/frontend/FrontEndPage.h"
#include "vlclient/frontend/PageHandler.h"
#include "vlclient/frontend/PageTickClock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class UIImage;
class UIText;

class SplashScreenUI final : public PageHandler, public FrontEndPage {
public:
    // Ticks a logo stays once it is fully visible.
    static constexpr int32_t kHoldTicks = 250;
    // The opacity gained each tick of the fade-in (a sixtieth; not clamped, so the 61st tick passes 1.0).
    static constexpr float kFadeStep = 0.016666668f;

    SplashScreenUI() = default;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    void Update(uint32_t milliseconds) override;

    // UIEventCallback.
    void OnShow(UIWidget* widget) override;
    // While the page is up, a key release or a mouse button press moves on to the next logo.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;

    // Hides the logo on screen and shows the next one fading in; after the last one leaves the splash.
    void Advance();

    // The logo on screen, as a position among those found; the count once they are all shown.
    size_t GetCurrentLogo() const { return m_currentLogo; }
    int32_t GetHoldTicks() const { return m_holdTicks; }

private:
    void Tick();
    // The login page, or the offline empire page in offline training.
    void Finish();

    UIWidget* m_parent = nullptr;
    std::vector<UIImage*> m_logos;
    size_t m_currentLogo = 0;
    std::vector<UIText*> m_legalTexts;
    size_t m_currentLegalText = 0;
    int32_t m_holdTicks = kHoldTicks;
    PageTickClock m_ticks;
};
