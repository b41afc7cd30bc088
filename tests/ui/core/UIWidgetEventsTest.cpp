// Widget events: callback list, event firing order and fallbacks to the style, state events, sounds and
// effectors, and the callback that unregisters itself when it goes.
#include "testkit/ui/FakeEffector.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/TestWidgets.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testkit::TestWidget;

namespace {

// One journal for callbacks, scripts and sounds, so that their order shows.
using Journal = std::vector<std::string>;

// Each entry carries the running effector count of the moment the callback was called, so one
// string compare checks the text, the order and whether an effector had already been started or
// stopped.
class JournalCallback : public UIEventCallback {
public:
    // Keeps a reference to the journal, so the journal must outlive the callback.
    explicit JournalCallback(Journal& journal, std::string tag = "cb") : m_journal(journal), m_tag(tag) {}

    void OnShow(UIWidget*) override { Log("OnShow"); }
    void OnHide(UIWidget*) override { Log("OnHide"); }
    void OnMouseEnter(UIWidget*) override { Log("OnMouseEnter"); }
    void OnMouseLeave(UIWidget*) override { Log("OnMouseLeave"); }
    void OnEnable(UIWidget*) override { Log("OnEnable"); }
    void OnDisable(UIWidget*) override { Log("OnDisable"); }
    void OnActivate(UIWidget*) override { Log("OnActivate"); }
    void OnDeactivate(UIWidget*) override { Log("OnDeactivate"); }
    // Logs the name of the object passed in, not of the widget that was dropped on; the drop test
    // expects "OnDragDrop Item".
    void OnDragDrop(UIWidget* dragged) override { Log("OnDragDrop " + dragged->GetName()); }
    bool OnMessage(UIWidget*, const UIMessage& message) override
    {
        Log("OnMessage " + std::to_string(message.type));
        // False is the consuming answer here, the reverse of ProcessMessage, where true means
        // handled.
        return !consume;
    }

    bool consume = false;

private:
    void Log(const std::string& text)
    {
        m_journal.push_back(m_tag + " " + text +
                            " running=" + std::to_string(UIManager::Instance().GetRunningEffectorCount()));
    }

    Journal& m_journal;
    std::string m_tag;
};

// Scripts and sounds go into the same journal as the callbacks, so comparing the whole vector also
// checks the order between the three. These entries carry no tag and no running count.
class JournalScripts : public UIScriptEngine, public UISoundCanvas {
public:
    explicit JournalScripts(Journal& journal) : m_journal(journal) {}
    bool Run(std::string_view script, UIWidget*, std::string&) override
    {
        m_journal.push_back("script " + std::string(script));
        // Reports success without executing anything; the tests look just at the text that would
        // have run.
        return true;
    }
    void PlaySound(std::string_view name) override { m_journal.push_back("sound " + std::string(name)); }

private:
    Journal& m_journal;
};

// A widget inside a namespace that also holds the effectors its properties name.
class UIWidgetEvents : public ::testing::Test {
protected:
    UIWidgetEvents()
    {
        // The fixture object plays both roles, and fresh, being the first member, is built before
        // these calls and destroyed after scripts.
        UIManager::Instance().SetScriptEngine(&scripts);
        UIManager::Instance().SetSoundCanvas(&scripts);
        // Pairs the address of each member pointer with a name, so the loop below can fill the
        // members and name the effectors in one pass.
        const std::pair<testkit::FakeEffector**, const char*> effectors[] = {
            {&showFx, "ShowFx"}, {&hideFx, "HideFx"}, {&hoverFx, "HoverFx"}};
        for (const auto& [effector, name] : effectors) {
            *effector = new testkit::FakeEffector;
            (*effector)->SetName(name);
            // The fixture has no delete for the effectors; the namespace holds them from here on.
            root.AddChild(*effector);
        }
        widget.Attach(nullptr); // held like a page holds its children, so running effectors can let go of it
        // Gives the widget a place from which a plain name such as ShowFx is found among the
        // children of root. The destructor must undo this link, as root is a member and goes after
        // the destructor body.
        widget.SetParent(&root);
        widget.style = &style;
        widget.AddCallback(&callback);
    }
    // Runs while callback, style and root still exist, since members are destroyed after this
    // body. Detach comes last because it gives back the hold taken in the constructor, and the
    // widget may not be touched after that.
    ~UIWidgetEvents() override
    {
        widget.RemoveCallback(&callback);
        widget.SetParent(nullptr);
        widget.Detach(nullptr);
    }

    testkit::FreshUIManager fresh;
    // Declared before scripts and callback, which keep references to it, so it is destroyed after
    // them.
    Journal journal;
    JournalScripts scripts{journal};
    JournalCallback callback{journal};
    UINamespace root;
    testkit::FakeEffector* showFx = nullptr;
    testkit::FakeEffector* hideFx = nullptr;
    testkit::FakeEffector* hoverFx = nullptr;
    testkit::FakeWidgetStyle style;
    // On the heap because its life is counted: it goes through Detach, not through the end of the
    // fixture's members.
    TestWidget& widget = *new TestWidget;
};

} // namespace

TEST_F(UIWidgetEvents, CallbackListKeepsEachOnceNewestLast)
{
    TestWidget plain;
    JournalCallback a(journal, "a");
    JournalCallback b(journal, "b");
    plain.AddCallback(&a);
    plain.AddCallback(&b);
    // Adding a second time moves the entry to the end instead of doubling it: a, then a b, then b
    // a. That gives the count of 2 and the order b, a when the event fires.
    plain.AddCallback(&a);
    EXPECT_EQ(plain.GetCallbackCount(), 2);
    // This widget is not the fixture's, so no "cb" entry appears in the journal.
    plain.SetVisible(false);
    EXPECT_EQ(journal, (Journal{"b OnHide running=0", "a OnHide running=0"}));
    plain.RemoveCallback(&b);
    plain.RemoveCallback(&b); // absent: nothing
    plain.RemoveCallback(&a);
    EXPECT_EQ(plain.GetCallbackCount(), 0);
    EXPECT_FALSE(plain.HasCallback(&a));
}

TEST_F(UIWidgetEvents, FireEventTellsCallbacksThenRunsTheScriptThenStartsTheEffector)
{
    // Widgets start visible, so it has to be hidden first for the later show to count as a change.
    // The clear drops the OnHide entry this makes.
    widget.SetVisible(false);
    journal.clear();
    widget.SetProperty("OnShow", u"own script");
    widget.SetProperty("OnShowEffector", u"ShowFx");
    // The style has a script too, but the widget's own value wins, while the sound is set on the
    // style alone and comes from there.
    style.SetProperty("OnShow", u"style script");
    style.SetProperty("ShowSound", u"style sound");
    widget.SetVisible(true);
    // The callback saw running=0 and the count afterwards is 1, which proves that the effector
    // starts after the callbacks.
    EXPECT_EQ(journal, (Journal{"sound style sound", "cb OnShow running=0", "script own script"}));
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 1);
}

TEST_F(UIWidgetEvents, ScriptEffectorAndSoundFallBackToTheStyleEachOnItsOwn)
{
    // Script and effector are set on the style alone and the sound on both, so a lookup that chose
    // one source for the whole event would fail here.
    style.SetProperty("OnHide", u"style hide");
    style.SetProperty("OnHideEffector", u"HideFx");
    style.SetProperty("HideSound", u"style sound");
    widget.SetProperty("HideSound", u"own sound");
    widget.SetVisible(false);
    EXPECT_EQ(journal, (Journal{"sound own sound", "cb OnHide running=0", "script style hide"}));
    // Effectors reach their targets when stepped, so one step shows which effector was started and
    // for which widget.
    UIManager::Instance().StepEffectors();
    EXPECT_EQ(hideFx->steppedTargets, (std::vector<UIBaseObject*>{&widget}));

    // An effector path that names something else starts nothing.
    widget.SetProperty("OnShowEffector", u"HoverFx.nothing");
    widget.SetVisible(true);
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 0); // HideFx was stopped, nothing started
}

TEST_F(UIWidgetEvents, UnchangedStateFiresNothing)
{
    widget.SetProperty("ShowSound", u"ding");
    // Each setter below gets the value a new widget already has. The sound is set so that a
    // wrongly fired show would leave one more trace.
    widget.SetVisible(true);
    widget.SetEnabled(true);
    widget.SetActivated(false);
    widget.SetHover(false);
    EXPECT_TRUE(journal.empty());
}

TEST_F(UIWidgetEvents, HidingAHoveredWidgetFiresOnHideThenOnHoverOut)
{
    widget.SetProperty("OnHoverOut", u"leave");
    widget.SetHover(true);
    // Drops the OnMouseEnter entry so that the comparison covers the hiding alone.
    journal.clear();
    widget.SetVisible(false);
    EXPECT_EQ(journal, (Journal{"cb OnHide running=0", "cb OnMouseLeave running=0", "script leave"}));
    EXPECT_FALSE(widget.IsHovered());

    journal.clear();
    // The widget is still hidden at this point; a direct SetHover takes effect all the same, and
    // disabling then ends the hover just as hiding did.
    widget.SetHover(true);
    widget.SetEnabled(false);
    EXPECT_EQ(journal, (Journal{"cb OnMouseEnter running=0", "cb OnDisable running=0",
                                "cb OnMouseLeave running=0", "script leave"}));
}

TEST_F(UIWidgetEvents, ShowingStopsTheRunningHideEffectorFirst)
{
    widget.SetProperty("OnShowEffector", u"ShowFx");
    widget.SetProperty("OnHideEffector", u"HideFx");
    widget.SetVisible(false);
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 1);
    widget.SetVisible(true);
    EXPECT_EQ(journal.back(), "cb OnShow running=0"); // the hide effector was stopped before the callbacks
    UIManager::Instance().StepEffectors();
    // The hide effector was started but stopped before its first step, so it has no targets.
    EXPECT_TRUE(hideFx->steppedTargets.empty());
    EXPECT_EQ(showFx->steppedTargets.size(), 1u);
}

TEST_F(UIWidgetEvents, HoverRestartsItsOwnEffector)
{
    widget.SetProperty("OnHoverInEffector", u"HoverFx");
    widget.SetHover(true);
    widget.SetHover(false);
    widget.SetHover(true);
    // Two hover-ins with a hover-out between them leave one running effector, not two. The count
    // alone doesn't tell whether the leave or the second enter ended the first run.
    EXPECT_EQ(UIManager::Instance().GetRunningEffectorCount(), 1);
}

TEST_F(UIWidgetEvents, ActivationThroughPropertyAndCall)
{
    widget.SetProperty("OnActivate", u"on");
    widget.SetProperty("OnDeactivate", u"off");
    // Setting the property has to fire the same callback and script as a call to
    // SetActivated(true).
    ASSERT_TRUE(widget.SetProperty("Activated", u"true"));
    widget.SetActivated(false);
    // The widget is already deactivated, so disabling it adds no second OnDeactivate to the list
    // below.
    widget.SetEnabled(false);
    widget.SetEnabled(true);
    EXPECT_EQ(journal, (Journal{"cb OnActivate running=0", "script on", "cb OnDeactivate running=0",
                                "script off", "cb OnDisable running=0", "cb OnEnable running=0"}));
}

TEST_F(UIWidgetEvents, CallbackThatConsumesAMessageEndsTheWidgetsHandling)
{
    UIMessage enter;
    enter.type = UIMessageMouseEnter;
    callback.consume = true;
    // True because the callback consumed the message. The widget's own handling was skipped, so
    // the hover flag stays clear.
    EXPECT_TRUE(widget.ProcessMessage(enter));
    EXPECT_FALSE(widget.IsHovered());
    callback.consume = false;
    // Let through, the enter sets the hover flag, yet the result is false: hovering does not count
    // as handling the message.
    EXPECT_FALSE(widget.ProcessMessage(enter));
    EXPECT_TRUE(widget.IsHovered());
}

TEST_F(UIWidgetEvents, DropTellsCallbacksAboutTheDraggedObject)
{
    TestWidget dragged;
    dragged.SetName("Item");
    UIMessage drop;
    drop.type = UIMessageDrop;
    drop.dragObject = &dragged;
    widget.ProcessMessage(drop);
    // The 25 is the printed value of UIMessageDrop, so renumbering the message types breaks this
    // text. The general OnMessage comes before the specific OnDragDrop.
    EXPECT_EQ(journal, (Journal{"cb OnMessage 25 running=0", "cb OnDragDrop Item running=0"}));
}

TEST_F(UIWidgetEvents, PropertyChangesAndMessagesReachEveryCallback)
{
    struct Watcher : UIEventCallback {
        void OnPropertyChanged(UIWidget* w, std::string_view name, const UIString& value) override
        {
            seen.push_back(w->GetName() + " " + std::string(name) + "=" + UIWideToNarrow(value));
        }
        std::vector<std::string> seen;
    } watcher;
    widget.SetName("Box");
    widget.AddCallback(&watcher);
    // The fixture's callback is told as well, but it doesn't override OnPropertyChanged and so
    // logs nothing.
    widget.NotifyPropertyChanged("Text", u"abc");
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Box Text=abc"}));
    UIMessage key;
    key.type = UIMessageKeyDown;
    EXPECT_TRUE(widget.DispatchMessageToCallbacks(key)); // the default OnMessage lets it through
    // The watcher is a local and goes before the widget, which is not in a displayed tree, so it
    // has to be taken out by hand.
    widget.RemoveCallback(&watcher);
}

TEST(UIEventCallback, DestroyedCallbackLeavesEveryWidgetOfTheDisplayedTree)
{
    testkit::FreshUIManager fresh;
    auto* root = new UIPage;
    auto* page = new UIPage;
    auto* deep = new TestWidget;
    root->AddChild(page);
    page->AddChild(deep);
    // Makes the tree the displayed one, which is where a dying callback looks for widgets that
    // still list it.
    UIManager::Instance().SetRootPage(root);
    TestWidget outside;
    {
        UIEventCallback callback;
        // One registration lies two levels down and one on the root itself, so both the start of
        // the walk and its depth are covered.
        deep->AddCallback(&callback);
        root->AddCallback(&callback);
        outside.AddCallback(&callback);
        outside.RemoveCallback(&callback); // widgets outside the tree are the owner's to clear
    }
    EXPECT_EQ(deep->GetCallbackCount(), 0);
    EXPECT_EQ(root->GetCallbackCount(), 0);
    UIManager::Instance().SetRootPage(nullptr);
}

namespace {

// Marks its own destruction, so a test can tell when the last holder let go.
class MortalWidget : public TestWidget {
public:
    // The flag is written from the destructor, so it must outlive the widget.
    explicit MortalWidget(bool& destroyed) : m_destroyed(destroyed) {}
    ~MortalWidget() override { m_destroyed = true; }
    // A copy shares the flag, so the end of either one would set it.
    UIBaseObject* NewInstance() const override { return new MortalWidget(m_destroyed); }

private:
    bool& m_destroyed;
};

// Takes the widget out of its page when it is shown, as a page's script closing its own page does.
class RemoveFromPageOnShow : public UIEventCallback {
public:
    explicit RemoveFromPageOnShow(bool& destroyed) : m_destroyed(destroyed) {}
    void OnShow(UIWidget* widget) override
    {
        // Shrinks the callback list while the event is still being delivered from it.
        widget->RemoveCallback(this);
        // Gives up the page's hold. Unless the running event holds the widget too, it would be
        // destroyed inside this call.
        widget->GetParent()->RemoveChild(widget);
        // Reads the flag instead of the widget, which may already be gone if the rule is broken.
        aliveAfterRemoval = !m_destroyed;
    }
    bool aliveAfterRemoval = false;

private:
    bool& m_destroyed;
};

} // namespace

TEST(UIEventCallback, WidgetTakenOutOfItsPageByItsOwnEventLivesUntilTheEventEnds)
{
    testkit::FreshUIManager fresh;
    Journal journal;
    JournalScripts scripts(journal);
    UIManager::Instance().SetScriptEngine(&scripts);
    UIPage page;
    bool destroyed = false;
    auto* widget = new MortalWidget(destroyed);
    // Hidden before the remover is added, so that the show below is a real change.
    widget->SetVisible(false);
    widget->SetProperty("OnShow", u"after removal");
    page.AddChild(widget);
    RemoveFromPageOnShow remover(destroyed);
    widget->AddCallback(&remover);

    // The pointer must not be used after this call, because the widget ends with the event. The
    // checks below read just the remover, the journal, the flag and the page.
    widget->SetVisible(true);

    EXPECT_TRUE(remover.aliveAfterRemoval);
    EXPECT_EQ(journal, (Journal{"script after removal"})); // the event still ran its script
    EXPECT_TRUE(destroyed);                                // and the widget went once it ended
    EXPECT_EQ(page.GetChildCount(), 0);
}

TEST(UIEventCallback, EventOnAWidgetNobodyHoldsLeavesItAlive)
{
    testkit::FreshUIManager fresh;
    bool destroyed = false;
    {
        // On the stack with a count of 0. The hold an event takes must return to 0 without
        // deleting the widget, or a stack object would be freed.
        MortalWidget widget(destroyed);
        widget.SetVisible(false);
        widget.SetVisible(true);
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(widget.GetReferenceCount(), 0);
    }
    EXPECT_TRUE(destroyed);
}
