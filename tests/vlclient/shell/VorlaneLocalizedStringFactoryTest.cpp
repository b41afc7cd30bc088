// Localised UI texts from the string map: found keys, missing keys in parentheses, cut and trimmed keys.
#include "vlclient/shell/VorlaneLocalizedStringFactory.h"

#include "testkit/MemoryFileSource.h"
#include "utils/VorlaneStringMap.h"

#include <gtest/gtest.h>

namespace {

TEST(VorlaneLocalizedStringFactory, AnswersEveryKeyFromTheStringMap)
{
    testkit::MemoryFileSource files;
    const std::string longKey(200, 'k');
    // Stored under the first 127 characters of the key, so asking with all 200 finds it only if
    // the factory cuts the key to the same length.
    files.Add("english.str", "@ok=Okay\n@menu.quit=Quit game\n@" + longKey.substr(0, 127) + "=Cut\n");
    VorlaneStringMap map(files);
    VorlaneLocalizedStringFactory factory(&map);

    const struct {
        std::string key;
        std::u16string text;
    } cases[] = {
        {"ok", u"Okay"},      {"MENU.Quit", u"Quit game"}, {"ok \t ", u"Okay"}, {"missing", u"(@missing)"},
        {"%s%n", u"(@%s%n)"}, {longKey, u"Cut"},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that the text is replaced. A missing key also returns true,
        // and "%s%n" comes back literally, not as a format.
        UIString out = u"old";
        EXPECT_TRUE(factory.GetString(c.key, out)) << c.key;
        EXPECT_EQ(out, c.text) << c.key;
    }
}

} // namespace
