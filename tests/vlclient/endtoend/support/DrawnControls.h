// What the controls of an open window draw, read back from the running program's GL device: the interface
// is drawn on a plain screen as it is, then with every label under a root emptied, then with every button and
// check box gone, then with every check box in its other state, and the differences are held, control by
// control, to what a player must see: labels drawn inside their controls and not cut, check boxes and tabs
// that draw a box and show their state, buttons that draw something, no flat white or black fill, and no raw
// string key or "(null)" among the texts shown, the rows of lists and drop-down boxes included.
#pragma once

#include "testkit/vlclient/ProgramScreen.h"
#include "ui/core/UITypes.h"

#include <cstdint>
#include <string>
#include <vector>

class UIWidget;

namespace endtoend {

class DrawnControls {
public:
    // The plain colour the screen is cleared to: a grey that no style's white, black or accent is.
    static constexpr uint32_t kClearColour = 0xFF6A5A7A;

    // Checks the visible widgets under the root, drawn with everything else that is open; the faults found,
    // one line each ("<path>: <what>"). A root that is not visible has none.
    std::vector<std::string> Check(UIWidget& root);

    // The picture of the interface as it stood, from the last Check.
    const testkit::ProgramScreen& Picture() const { return m_base; }

private:
    struct Shown {
        UIWidget* widget = nullptr;
        std::string path;
        // The widget's rectangle on the screen, clipped to the screen and to its clipping pages.
        UIRect rect;
        size_t parent = SIZE_MAX;
    };

    void Collect(UIWidget& widget, const std::string& path, const UIRect& clip, size_t parent);
    void CheckTexts(const Shown& shown);
    void CheckFills();
    void CheckLabels();
    void CheckFaces();
    void Fault(const std::string& path, const std::string& what);

    std::vector<Shown> m_shown;
    testkit::ProgramScreen m_base;
    std::vector<std::string> m_faults;
};

} // namespace endtoend
