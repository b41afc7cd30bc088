// Markup tokenizer and token writer: token kinds, escapes, attributes, skipped constructs, exact error texts
// and the write-read round trip.
#include "ui/core/UILoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line per read: "D:<data>", "O:<name>", "E:<name>" (empty element), "C:<name>", each with " a=v" per
// attribute; "-" for a read that delivers nothing; "!<error>" ends the list.
std::vector<std::string> Tokenize(const std::string& text)
{
    std::vector<std::string> out;
    size_t position = 0;
    UIMarkupToken token;
    std::string error;
    for (int guard = 0; position < text.size() && guard < 100; ++guard) {
        if (!UILoader::ReadToken(token, text, position, error)) {
            if (!error.empty()) {
                out.push_back("!" + error);
                break;
            }
            out.push_back("-");
            continue;
        }
        std::string line = token.isData ? "D:" : token.isOpen ? "O:" : token.isClose ? "C:" : "E:";
        line += UIWideToNarrow(token.text);
        for (const auto& [name, value] : token.attributes)
            line += " " + name + "=" + UIWideToNarrow(value);
        out.push_back(line);
    }
    return out;
}

using Lines = std::vector<std::string>;

TEST(UIMarkupTokenizer, ReadsTheKindsOfTokenWithExactErrors)
{
    const std::string unexpectedSpace = "!Encountered unexpected character ' ', expected '>'";
    const std::string end = "!Encountered unexpected end of file";
    const struct {
        std::string text;
        Lines expected;
    } cases[] = {
        {"  Hello \\<world\\>  <x>", {"D:Hello <world>  ", "O:x"}},
        {"<Text Name=OK LocalText='A b'>", {"O:Text localtext=A b name=OK"}},
        {"<Image/>", {"E:Image"}},
        {"<Image />", {"E:Image"}},
        {"<Image / >", {unexpectedSpace}},
        {"</Page>", {"C:Page"}},
        {"</ Page >", {"C:Page"}},
        {"< name>", {"O:name"}},
        {"</Page x='1'>", {"!Encountered unexpected character 'x', expected '>'"}},
        {"</Page/>", {"!Encountered unexpected character '/', expected '>'"}},
        {"<a b>", {"!Encountered unexpected character '>', expected '='"}},
        {"<a b=>", {"O:a b="}},
        {"<a b=/>", {"E:a b="}},
        {"<a b='1'c='2'>", {"O:a b=1 c=2"}},
        {"<a B='1' b='2'>", {"O:a b=2"}},
        {"<a x.Y = \"q'\\\"\nz\" w=v\\ 1/>", {"E:a w=v 1 x.y=q'\"\nz"}},
        {"<!-- note --><x/>", {"-", "E:x"}},
        {"<?xml version='1'?>\n<x/>", {"-", "E:x"}},
        {"<!-- a > b -->", {"-", "D:b -->"}},
        {"<!-- never closed", {"-"}},
        {"<a b='unterminated", {end}},
        {"<a b=\\", {end}},
        {"<a", {end}},
        {"<", {end}},
        {"<a b='1'", {end}},
        {" \t\r\n ", {"-"}},
        {"<a-b>", {"!Encountered unexpected character '-', expected '>'"}},
        {"<>", {"O:"}},
        {"data\\", {"D:data"}},
        {"a\\\\b<x>", {"D:a\\b", "O:x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokenize(c.text), c.expected) << c.text;
}

TEST(UIMarkupTokenizer, LeavesThePositionAfterTheTokenOrAtTheFault)
{
    const std::string text = "<a/> <b c=1 d-";
    size_t position = 0;
    UIMarkupToken token;
    std::string error;
    ASSERT_TRUE(UILoader::ReadToken(token, text, position, error));
    EXPECT_EQ(position, 4u);
    EXPECT_FALSE(UILoader::ReadToken(token, text, position, error));
    EXPECT_EQ(error, "Encountered unexpected character '-', expected '='");
    EXPECT_EQ(position, text.size() - 1);
}

TEST(UIMarkupTokenizer, WidensHighBytesWithSignExtension)
{
    // Short runs and runs long enough to be widened several bytes at a time, high bytes anywhere in them.
    std::string longRun;
    UIString longWide;
    for (int i = 0; i < 37; ++i) {
        const char byte = static_cast<char>(i % 3 == 0 ? 0x80 + i : 'a' + i % 26);
        longRun += byte;
        longWide += static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)));
    }
    const std::string text = "<a v='\xE9' w='" + longRun + "'>\xFF<b/>" + longRun;
    size_t position = 0;
    UIMarkupToken token;
    std::string error;
    ASSERT_TRUE(UILoader::ReadToken(token, text, position, error));
    EXPECT_EQ(token.attributes.at("v"), UIString(1, u'\xFFE9'));
    EXPECT_EQ(token.attributes.at("w"), longWide);
    ASSERT_TRUE(UILoader::ReadToken(token, text, position, error));
    EXPECT_EQ(token.text, UIString(1, u'\xFFFF'));
    ASSERT_TRUE(UILoader::ReadToken(token, text, position, error));
    ASSERT_TRUE(UILoader::ReadToken(token, text, position, error));
    EXPECT_EQ(token.text, longWide);
}

// Only odd markup names thousands of attributes in one tag: read in name order all the same, the later of a
// name standing, and the token read next holds only its own.
TEST(UIMarkupTokenizer, OrdersLongAttributeListsAndKeepsTheLaterOfAName)
{
    constexpr int kCount = 3000;
    std::string text = "<a";
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = kCount - 1; i >= 0; --i)
            text += " n" + std::to_string(100000 + i) + "='" + std::to_string(pass * kCount + i) + "'";
    }
    text += "/><b z='1' y='2'>";
    size_t position = 0;
    UIMarkupToken token;
    std::string error;
    ASSERT_TRUE(UILoader::ReadToken(token, text, position, error));
    ASSERT_EQ(token.attributes.size(), size_t(kCount));
    int expected = 0;
    for (const auto& [name, value] : token.attributes) {
        EXPECT_EQ(name, "n" + std::to_string(100000 + expected));
        EXPECT_EQ(UIWideToNarrow(value), std::to_string(kCount + expected));
        ++expected;
    }
    EXPECT_EQ(token.attributes.at("n100017"), u"3017");
    EXPECT_EQ(token.attributes.find("n1"), token.attributes.end());
    ASSERT_TRUE(UILoader::ReadToken(token, text, position, error));
    std::string read;
    for (const auto& [name, value] : token.attributes)
        read += " " + name + "=" + UIWideToNarrow(value);
    EXPECT_EQ(read, " y=2 z=1");
}

// Long values, escapes and blank runs are read in steps of several bytes: every length and place of the
// escape and of the closing quote, and every run of spaces, reads as the short ones do.
TEST(UIMarkupTokenizer, ReadsLongValuesAndBlankRunsAtEveryLength)
{
    for (size_t before = 0; before < 40; ++before) {
        for (size_t after : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(33)}) {
            const std::string head(before, 'h');
            const std::string tail(after, 't');
            const std::string indent(before, ' ');
            const std::string text = indent + "<a v='" + head + "\\'" + tail + "' w=\"" + head + "'" + tail +
                                     "\"/>" + indent + "\n<b/>";
            size_t position = 0;
            UIMarkupToken token;
            std::string error;
            ASSERT_TRUE(UILoader::ReadToken(token, text, position, error)) << text;
            EXPECT_EQ(UIWideToNarrow(token.attributes.at("v")), head + "'" + tail) << text;
            EXPECT_EQ(UIWideToNarrow(token.attributes.at("w")), head + "'" + tail) << text;
            ASSERT_TRUE(UILoader::ReadToken(token, text, position, error)) << text;
            EXPECT_EQ(token.text, u"b");
            EXPECT_EQ(position, text.size());
        }
        // A value still open at the end of the text, however long.
        EXPECT_EQ(Tokenize("<a v='" + std::string(before, 'x')),
                  (Lines{"!Encountered unexpected end of file"}));
    }
}

// Attribute names of every length up to past sixteen bytes, of letters in both cases, digits and dots, end at
// the first other byte and are lower-cased whole.
TEST(UIMarkupTokenizer, LowerCasesAttributeNamesOfEveryLength)
{
    for (size_t length = 1; length < 40; ++length) {
        std::string name;
        std::string lowered;
        for (size_t i = 0; i < length; ++i) {
            const char byte = "QwE.rT9yU0iOpAZaz"[i % 17];
            name += byte;
            lowered += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
        }
        EXPECT_EQ(Tokenize("<a " + name + "='1' b='2'/>" + std::string(20, ' ')),
                  (Lines{lowered < "b" ? "E:a " + lowered + "=1 b=2" : "E:a b=2 " + lowered + "=1", "-"}))
            << name;
        // Any byte but a letter, a digit or a dot ends the name.
        for (char stop : {'@', '[', '`', '{', '/', ':', '-', '\xC1'})
            EXPECT_EQ(Tokenize("<a " + name + stop + "='1'/>" + std::string(20, ' ')),
                      (Lines{std::string("!Encountered unexpected character '") + stop + "', expected '='"}))
                << name << stop;
    }
}

TEST(UIMarkupTokenizer, WritesTheDocumentedFormsThatReadBackEqual)
{
    UIMarkupToken open;
    open.text = u"Button";
    open.attributes["name"] = u"OK";
    open.attributes["text"] = u"Go";
    open.isOpen = true;
    UIMarkupToken empty;
    empty.text = u"Page";
    UIMarkupToken bare = empty;
    bare.isOpen = true;
    UIMarkupToken close;
    close.text = u"Page";
    close.isClose = true;
    UIMarkupToken data;
    data.text = u"Some text";
    data.isData = true;

    const struct {
        UIMarkupToken token;
        std::string written;
    } cases[] = {
        {open, "<Button name = 'OK' text = 'Go'>"},
        {empty, "<Page />"},
        {bare, "<Page >"},
        {close, "</Page>"},
        {data, "Some text"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        UILoader::WriteToken(c.token, out);
        EXPECT_EQ(out, "x" + c.written);

        size_t position = 0;
        UIMarkupToken back;
        std::string error;
        ASSERT_TRUE(UILoader::ReadToken(back, c.written, position, error)) << c.written;
        EXPECT_EQ(back, c.token) << c.written;
    }
}

} // namespace
