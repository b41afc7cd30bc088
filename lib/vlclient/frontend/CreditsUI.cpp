// The credits page's controller.
#include "vlclient/frontend/CreditsUI.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UIListbox.h"
#include "utils/DatabaseManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <string>

namespace {

// A line no longer than this many units (its terminator aside) is read; a longer one ends the reading.
constexpr size_t kMaxLineUnits = 1023;

// Appends one row to the list's data. The three flags are stored as the texts "true" and "false",
// not as numbers.
void AddRow(UIDataSource& source, const UIString& name, bool heading, bool title, bool isName)
{
    auto* row = new UIData;
    row->SetProperty("Name", name);
    row->SetProperty("IsHeading", heading ? u"true" : u"false");
    row->SetProperty("IsTitle", title ? u"true" : u"false");
    row->SetProperty("IsName", isName ? u"true" : u"false");
    // The row is neither kept nor deleted here; from now on it belongs to the source.
    source.AddChild(row);
}

// One line of the file as a row: "<heading>", "<title>" or another tag before the text, or a plain name.
void AddLine(UIDataSource& source, const UIString& line)
{
    if (line.empty() || line[0] != u'<') {
        AddRow(source, line, false, false, true);
        return;
    }
    // In "<title>Art" the bracket is found at 6, which gives the tag "title" and the text "Art".
    // The search starts at 1, past the opening bracket.
    size_t close = line.find(u'>', 1);
    if (close == 1 || line.size() == 1) {
        // "<" without a tag.
        AddRow(source, UIString(), false, false, true);
        return;
    }
    // A tag that is not closed takes the rest of the line: "<title" becomes a title row with an
    // empty text.
    if (close == UIString::npos)
        close = line.size();
    const UIString tag = line.substr(1, close - 1);
    const UIString text = close < line.size() ? line.substr(close + 1) : UIString();
    // An unknown tag still makes a row with its text, but with all three flags false.
    AddRow(source, text, tag == u"heading", tag == u"title", false);
}

} // namespace

CreditsUI::~CreditsUI()
{
    Detach();
}

void CreditsUI::Attach(UIPage* page)
{
    Detach();
    BindPage(page);
    if (page == nullptr)
        return;
    m_parent = page->GetParentWidget();
    m_creditsList = Find<UIListbox>("List");
    if (m_creditsList != nullptr) {
        m_creditsList->SetScrollLocation({0, 0});
        LoadCredits();
    }
    m_leftImage = Find<UIImage>("ImageLeft.Image");
    m_rightImage = Find<UIImage>("ImageRight.Image");
    // Both pictures stay hidden until NextSlide shows one of them.
    for (UIImage* image : {m_leftImage, m_rightImage})
        if (image != nullptr)
            image->SetVisible(false);
    m_nextButton = Find<UIButton>("FrontendBasic.NextButton");
    m_closeButton = Find<UIButton>("FrontendBasic.CloseButton");
    ListenAll(page, m_parent, m_nextButton, m_closeButton);
    m_firstUpdate = true;
}

void CreditsUI::Detach()
{
    ReleasePage();
    m_parent = nullptr;
    m_creditsList = nullptr;
    m_leftImage = m_rightImage = nullptr;
    m_nextButton = m_closeButton = nullptr;
}

void CreditsUI::LoadCredits()
{
    UIDataSource* source = m_creditsList != nullptr ? m_creditsList->GetDataSource() : nullptr;
    if (source == nullptr)
        return;
    // The source may hold the rows of an earlier attach; without this they would appear twice.
    source->Clear();
    for (int32_t i = 0; i < kLeadingRows; ++i)
        AddRow(*source, UIString(), false, false, true);
    uint32_t length = 0;
    DatabaseManager* database = DatabaseManager::Instance();
    std::unique_ptr<uint8_t[]> bytes =
        database != nullptr ? database->ReadFile(InternedName(kCreditsFile), length) : nullptr;
    // Without the file the list keeps just its blank leading rows.
    if (bytes == nullptr)
        return;
    // UTF-16, little-endian; an odd last byte is no unit.
    const size_t units = length / 2;
    UIString line;
    for (size_t i = 0; i < units; ++i) {
        // The low byte comes first: 0x41 followed by 0x00 gives "A".
        const char16_t unit = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // Tested before the length, so a line of exactly 1023 units is still accepted. An empty
        // line becomes a blank row.
        if (unit == u'\n') {
            AddLine(*source, line);
            line.clear();
            continue;
        }
        if (line.size() == kMaxLineUnits)
            return; // a line longer than the reader takes ends the credits
        line.push_back(unit);
    }
    // The last line need not end in a line break.
    if (!line.empty())
        AddLine(*source, line);
}

void CreditsUI::OnShow(UIWidget* widget)
{
    if (widget == nullptr || widget != m_page)
        return;
    m_firstUpdate = true;
    // NextSlide counts up before use, so the first picture after a show is number 1.
    m_slideNumber = 0;
    for (UIImage* image : {m_leftImage, m_rightImage})
        if (image != nullptr)
            image->SetVisible(false);
    if (m_creditsList != nullptr)
        m_creditsList->SetScrollLocation({0, 0});
}

void CreditsUI::OnButtonPressed(UIWidget* widget)
{
    VorlaneUI* ui = VorlaneUI::Get();
    if (widget == nullptr || ui == nullptr)
        return;
    if (widget == m_closeButton)
        ui->ConfirmQuit();
    else if (widget == m_nextButton)
        ui->PopPageSet();
}

// Takes a running clock, not a time step. The first call after an attach or a show just notes the
// clock, so the time before it is not made up in a burst.
void CreditsUI::Update(uint32_t milliseconds)
{
    if (m_firstUpdate) {
        m_firstUpdate = false;
        m_tickClockMs = milliseconds;
        return;
    }
    // Every missed step is run, one after the other.
    while (milliseconds - m_tickClockMs > 16 && milliseconds - m_tickClockMs < 0x80000000u) {
        m_tickClockMs += 16;
        Tick();
    }
}

void CreditsUI::Tick()
{
    if (!IsPageVisible())
        return;
    if (m_creditsList != nullptr) {
        UIPoint scroll = m_creditsList->GetScrollLocation();
        const UIPoint extent = m_creditsList->GetScrollExtent();
        // One unit per 16 ms step is about 62 a second; past the end the list starts again from
        // the top.
        scroll.y = scroll.y < extent.y ? scroll.y + 1 : 0;
        m_creditsList->SetScrollLocation(scroll);
    }
    if (m_leftImage == nullptr || m_rightImage == nullptr)
        return;
    const uint32_t elapsed = m_tickClockMs - m_phaseStartMs;
    bool leave = false;
    // Phases 0 to 3 and 4 to 7 are the same round: wait 1000 ms and place a picture, fade in over
    // 500, hold 5000, fade out over 500. The side comes from the slide number, not from the phase.
    switch (m_slidePhase) {
    case 0:
    case 4:
        if (elapsed > 1000) {
            NextSlide();
            leave = true;
        }
        break;
    case 1:
    case 5:
        if (elapsed > 500) {
            m_leftImage->SetOpacity(1.0f);
            m_rightImage->SetOpacity(1.0f);
            leave = true;
        } else {
            // 0.002 per millisecond reaches 1.0 at 500 ms, so 250 ms gives 0.5. Both images get
            // the value, though just one is visible.
            m_leftImage->SetOpacity(static_cast<float>(elapsed) * 0.002f);
            m_rightImage->SetOpacity(static_cast<float>(elapsed) * 0.002f);
        }
        break;
    case 2:
    case 6:
        leave = elapsed > 5000;
        break;
    // Phases 3 and 7. Both images are hidden at the end, so NextSlide has to show only the one it
    // picks.
    default:
        if (elapsed > 500) {
            m_leftImage->SetOpacity(0.0f);
            m_rightImage->SetOpacity(0.0f);
            m_leftImage->SetVisible(false);
            m_rightImage->SetVisible(false);
            leave = true;
        } else {
            m_leftImage->SetOpacity(1.0f - static_cast<float>(elapsed) * 0.002f);
            m_rightImage->SetOpacity(1.0f - static_cast<float>(elapsed) * 0.002f);
        }
        break;
    }
    if (leave) {
        // The next phase is timed from the current step, so each one ends at the first step past
        // its limit, 1008 ms for a wait of 1000.
        ++m_slidePhase;
        m_phaseStartMs = m_tickClockMs;
    }
    if (m_slidePhase > 7)
        m_slidePhase = 0;
}

void CreditsUI::NextSlide()
{
    // Runs from 1 to kPictureCount and then back to 1. Odd numbers go to the right image, even
    // ones to the left.
    m_slideNumber = m_slideNumber % kPictureCount + 1;
    const bool left = m_slideNumber % 2 == 0;
    // Not null: Tick, the caller, returns earlier when either image is missing.
    UIImage* image = left ? m_leftImage : m_rightImage;
    auto* style = Find<UIImageStyle>("Images.Image" + std::to_string(m_slideNumber));
    if (style != nullptr) {
        image->SetStyle(style);
        const UIPoint size = style->GetSize();
        image->SetSize(size);
        // The left picture sits at x 0, the right one against the parent's right edge, both
        // centred in height. In a parent of 800 by 600, a right picture of 200 by 400 goes to 600,
        // 100.
        if (UIWidget* parent = image->GetParentWidget())
            image->SetLocation(left ? 0 : parent->GetWidth() - size.x, (parent->GetHeight() - size.y) / 2);
    }
    // Made transparent before it is shown, so the picture does not flash up ahead of its fade.
    image->SetOpacity(0.0f);
    image->SetVisible(true);
}
