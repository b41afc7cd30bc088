// The part the front-end page controllers share: the page they are attached to, their widgets found by path
// below it, and the widgets they listen to, all let go of together.
#pragma once

#include "ui/core/UIEventCallback.h"
#include "ui/core/UIPage.h"

#include <string_view>
#include <vector>

class UIButton;
class UIWidget;

// A controller derives from it beside its page-controller interface, and receives the events of the widgets
// it listens to.
class FrontEndPage : public UIEventCallback {
public:
    FrontEndPage() = default;
    // Stops listening to every widget (the controller may go before its page).
    ~FrontEndPage() override;
    FrontEndPage(const FrontEndPage&) = delete;
    FrontEndPage& operator=(const FrontEndPage&) = delete;

    UIPage* GetPage() const { return m_page; }

protected:
    // The buttons of the page's bar "FrontendBasic"; those it lacks stay null.
    struct BarButtons {
        UIButton* next = nullptr;
        UIButton* back = nullptr;
        UIButton* close = nullptr;
        UIButton* help = nullptr;
        UIButton* options = nullptr;
        UIButton* credits = nullptr;
    };

    // Lets go of any earlier page, then takes this one (null only lets go).
    void BindPage(UIPage* page);
    // Stops listening to the widgets and forgets the page.
    void ReleasePage();

    // The widget of the type at a dotted path below the page; null when it is missing or of another type.
    template <class Widget> Widget* Find(std::string_view path) const
    {
        return m_page != nullptr ? static_cast<Widget*>(m_page->GetObjectFromPath(path, Widget::TypeId))
                                 : nullptr;
    }
    // This controller receives the widget's events until the page is released; null is skipped.
    template <class Widget> Widget* Listen(Widget* widget)
    {
        if (widget != nullptr)
            ListenTo(widget);
        return widget;
    }
    template <class... Widgets> void ListenAll(Widgets*... widgets) { (Listen(widgets), ...); }
    // Finds the bar's buttons; the controller listens to those it handles.
    BarButtons FindBarButtons() const;
    // What the bar's Close, Options, Help and Credits buttons do on every front-end page: ask whether to
    // quit, open the options window, show the page's help topic, show the credits. False for any other
    // widget.
    static bool PressBarButton(UIWidget* widget, const BarButtons& bar, std::string_view helpTopic);
    bool IsPageVisible() const { return m_page != nullptr && m_page->IsVisible(); }

    UIPage* m_page = nullptr;

private:
    void ListenTo(UIWidget* widget);

    std::vector<UIWidget*> m_listened;
};
