// The credits page: the lines of "credits.txt" scrolling endlessly upward in a list, and a slideshow of up to
// twelve pictures fading in and out at the left and right edges.
#pragma once

#include "vlclient/frontend/FrontEndPage.h"
#include "vlclient/frontend/PageHandler.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIListbox;
class UIPage;
class UIWidget;

class CreditsUI final : public PageHandler, public FrontEndPage {
public:
    static constexpr const char* kCreditsFile = "credits.txt";
    // Empty rows before the credits, so that they start below the visible area.
    static constexpr int32_t kLeadingRows = 20;
    static constexpr int32_t kPictureCount = 12;

    CreditsUI() = default;
    ~CreditsUI() override;

    // PageHandler.
    void Attach(UIPage* page) override;
    void Detach() override;
    // Runs every 16 ms step of the page's clock up to now, however long the gap.
    void Update(uint32_t milliseconds) override;

    // UIEventCallback.
    void OnShow(UIWidget* widget) override;
    void OnButtonPressed(UIWidget* widget) override;

    int32_t GetSlidePhase() const { return m_slidePhase; }
    int32_t GetSlideNumber() const { return m_slideNumber; }

private:
    void LoadCredits();
    void Tick();
    void NextSlide();

    UIWidget* m_parent = nullptr;
    UIListbox* m_creditsList = nullptr;
    UIImage* m_leftImage = nullptr;
    UIImage* m_rightImage = nullptr;
    UIButton* m_nextButton = nullptr;
    UIButton* m_closeButton = nullptr;
    int32_t m_slidePhase = 0;
    int32_t m_slideNumber = 0;
    uint32_t m_phaseStartMs = 0;
    uint32_t m_tickClockMs = 0;
    bool m_firstUpdate = true;
};
