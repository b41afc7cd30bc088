// The raw value table and the filling of definitions from resource chains.
#include "game_objects/definitions/ObjectProperties.h"

#include "game_objects/definitions/LoadObjectProperties.h"
#include "support/DefinitionsFixture.h"
#include "support/NamePrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// Records every property and PostLoad in the order they arrive, and keeps the raw values as the base does.
class RecordingProperties : public ObjectProperties {
public:
    void SetProperty(InternedName key, const char* text) override
    {
        calls.emplace_back(key.Text(), text);
        ObjectProperties::SetProperty(key, text);
    }
    bool PostLoad() override
    {
        calls.emplace_back("PostLoad", "");
        return true;
    }

    std::vector<std::pair<std::string, std::string>> calls;
};

TEST(ObjectProperties, RawValuesKeepTheLastTextOfEachKey)
{
    ObjectProperties properties;
    properties.SetProperty(N("price"), "100");
    properties.SetProperty(N("icon"), "'big icon' small");
    properties.SetProperty(N("PRICE"), "250");
    properties.SetProperty(N("empty"), "");

    std::string text;
    EXPECT_TRUE(properties.GetValueString(N("price"), text));
    EXPECT_EQ(text, "250");
    InternedName name;
    EXPECT_TRUE(properties.GetValue(N("Price"), name));
    EXPECT_EQ(name, N("250"));
    std::vector<InternedName> words{N("kept")};
    EXPECT_TRUE(properties.GetValueList(N("icon"), words));
    EXPECT_EQ(words, (std::vector<InternedName>{N("kept"), N("big icon"), N("small")}));

    // An empty value is a value: present, with no words.
    EXPECT_TRUE(properties.GetValueString(N("empty"), text));
    EXPECT_EQ(text, "");
    words.clear();
    EXPECT_TRUE(properties.GetValueList(N("empty"), words));
    EXPECT_TRUE(words.empty());

    // A miss leaves every output alone.
    text = "mine";
    name = N("mine");
    words = {N("mine")};
    EXPECT_FALSE(properties.GetValueString(N("absent"), text));
    EXPECT_FALSE(properties.GetValue(N("absent"), name));
    EXPECT_FALSE(properties.GetValueList(N("absent"), words));
    EXPECT_EQ(text, "mine");
    EXPECT_EQ(name, N("mine"));
    EXPECT_EQ(words, std::vector<InternedName>{N("mine")});
    EXPECT_FALSE(properties.PostLoad());
}

TEST(LoadObjectProperties, HandsTheChainOverRootFirstWithAPostLoadPerResource)
{
    testkit::DefinitionsFixture defs;
    defs.Define("root").Set("colour", "red").Set("size", "1 2");
    defs.Define("middle", "root").Set("size", "3").Set("blank");
    defs.Define("leaf", "middle").SetWords("colour", {"deep blue", "x"}).Set("extra", "'quoted words'");

    RecordingProperties properties;
    LoadObjectProperties(properties, *defs.Find("leaf"));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"colour", "red"}, {"size", "1 2"},  {"PostLoad", ""},          {"size", "3"},
        {"blank", ""},     {"PostLoad", ""}, {"colour", "deep blue x"}, {"extra", "'quoted words'"},
        {"PostLoad", ""},
    };
    EXPECT_EQ(properties.calls, expected);

    // The descendant's raw values override the ancestors'.
    std::string text;
    EXPECT_TRUE(properties.GetValueString(N("colour"), text));
    EXPECT_EQ(text, "deep blue x");
    EXPECT_TRUE(properties.GetValueString(N("size"), text));
    EXPECT_EQ(text, "3");
}

TEST(LoadObjectProperties, PropertiesArriveInTheOrderTheyWereAdded)
{
    // Enough keys that a hash order would differ from the order of addition.
    testkit::DefinitionsFixture defs;
    defs.Define("many");
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 50; ++i) {
        const std::string key = "key_" + std::to_string((i * 37) % 50);
        defs.Set(key, std::to_string(i));
        expected.emplace_back(key, std::to_string(i));
    }
    defs.Set("key_0", "again"); // a replaced value keeps its first place
    expected[0].second = "again";
    expected.emplace_back("PostLoad", "");

    RecordingProperties properties;
    LoadObjectProperties(properties, *defs.Find("many"));
    EXPECT_EQ(properties.calls, expected);
}

} // namespace
