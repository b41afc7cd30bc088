// The manager's host services: localised texts, image canvases, sounds, scripts and the time source.
#include "testkit/ui/FakeClock.h"
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/FakeUIServices.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIManager.h"

#include <gtest/gtest.h>

TEST(UIManager, LocalizeString)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    testkit::FakeStringFactory first;
    testkit::FakeStringFactory second;
    first.strings["greet"] = u"Hello";
    second.strings["greet"] = u"Hi";
    second.strings["bye"] = u"Goodbye";
    manager.AddLocalizedStringFactory(&first);
    manager.AddLocalizedStringFactory(&second);

    // A text is looked up when its first character is '@', and the key is what follows it. A key
    // no factory knows comes back in brackets with its '@' kept; other texts, the empty one
    // included, pass through unchanged.
    const struct {
        const char16_t* text;
        const char16_t* localized;
    } cases[] = {
        {u"@greet", u"Hello"},
        {u"@bye", u"Goodbye"},
        {u"@nope", u"[@nope]"},
        {u"plain", u"plain"},
        {u"", u""},
        {u"x@greet", u"x@greet"},
    };
    for (const auto& c : cases) {
        // Old contents show that the result is replaced in each case, even by an empty text.
        UIString out = u"stale";
        manager.LocalizeString(c.text, out);
        EXPECT_EQ(out, c.localized);
    }
    EXPECT_EQ(second.asked, (std::vector<std::string>{"bye", "nope"})); // not asked once the first answered

    UIString out;
    // The direct query takes the bare key and reports a miss by returning false, without the
    // brackets.
    EXPECT_FALSE(manager.QueryLocalizedStringFactories("nope", out));
}

TEST(UIManager, CanvasesAreMadeOncePerNameAndKept)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    testkit::FakeCanvasFactory empty;
    testkit::FakeCanvasFactory factory;
    factory.AddImage("button.dds", 64, 32);
    // Added first and holding no images, so each request has to go on to the next factory.
    manager.AddCanvasFactory(&empty);
    manager.AddCanvasFactory(&factory);

    UICanvas* canvas = manager.GetCanvas(u"ui:button.dds");
    ASSERT_NE(canvas, nullptr);
    // Served from the cache: the factory has still been asked once.
    EXPECT_EQ(manager.GetCanvas(u"ui:button.dds"), canvas);
    EXPECT_EQ(factory.Requests(), (std::vector<std::string>{"ui:button.dds"}));
    EXPECT_EQ(canvas->GetName(), "ui:button.dds");
    EXPECT_EQ(canvas->GetWidth(), 64);

    UICanvas* unprefixed = manager.GetCanvas(u"button.dds");
    ASSERT_NE(unprefixed, nullptr);
    // The cache goes by the full name as written, so the same image under two spellings gives two
    // canvases.
    EXPECT_NE(unprefixed, canvas);
    EXPECT_EQ(unprefixed->GetName(), "button.dds");

    EXPECT_EQ(manager.GetCanvas(u"missing.dds"), nullptr);
    EXPECT_EQ(manager.GetCanvas(u"missing.dds"), nullptr); // misses are asked again
    // One request for each of the two names found and two for the missing one. Misses are not
    // cached, which leaves 2 canvases.
    EXPECT_EQ(factory.Requests().size(), 4u);
    EXPECT_EQ(manager.GetCachedCanvasCount(), 2);

    manager.RefreshCanvases();
    EXPECT_EQ(static_cast<testkit::FakeTextureCanvas*>(canvas)->GetRefreshCount(), 1);

    // The cache holds a reference until the manager goes.
    canvas->Attach(nullptr);
    EXPECT_EQ(canvas->GetReferenceCount(), 2);
    UIManager::Release();
    EXPECT_EQ(canvas->GetReferenceCount(), 1);
    canvas->Detach(nullptr);
}

TEST(UIManager, SoundsAndScriptsReachTheirServices)
{
    testkit::FreshUIManager fresh;
    UIManager& manager = UIManager::Instance();
    manager.PlaySound("click"); // nothing installed: nothing happens
    manager.ExecuteScript(u"x = 1", nullptr);

    testkit::FakeSoundCanvas sounds;
    testkit::FakeScriptEngine scripts;
    manager.SetSoundCanvas(&sounds);
    manager.SetScriptEngine(&scripts);
    manager.PlaySound("click");
    manager.ExecuteScript(u"say \u0141", nullptr);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"click"}));
    ASSERT_EQ(scripts.runs.size(), 1u);
    // U+0141 loses its high byte and becomes 0x41, the letter A.
    EXPECT_EQ(scripts.runs[0].first, "say A"); // narrowed to the low byte of each unit
}

TEST(UIManager, TimeComesFromTheInstalledSource)
{
    testkit::FreshUIManager fresh;
    // The clock is never handed to the manager, so constructing it is what installs it.
    testkit::FakeClock clock(4294967290u);
    EXPECT_EQ(UIManager::Instance().Now(), 4294967290u);
    clock.Advance(10);
    // The counter wraps at 4294967296: 4294967290 + 10 leaves 4, and Now() passes that on as it
    // is.
    EXPECT_EQ(UIManager::Instance().Now(), 4u);
}
