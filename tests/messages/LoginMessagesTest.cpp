// Golden tables of the login protocol messages and the world ping, the world-list reading rules, and the
// dumps that hide passwords and tokens.
#include "messages/LoginMessages.h"
#include "GoldenTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testkit::Field;
using testkit::GoldenRow;
using testkit::Hex;

namespace {

// The token's bytes count up from 0 to 31. No two are alike, so a byte that is lost, swapped or
// shifted changes the result. The hex text below must stay equal to it.
LoginToken CountingToken()
{
    LoginToken token;
    for (size_t i = 0; i < token.size(); ++i)
        token[i] = static_cast<uint8_t>(i);
    return token;
}

// This fits only where the token starts on a byte boundary, as in the login reply and the world
// request. In the login message one flag bit stands before the token, so that row spells out the
// shifted bytes.
const char kTokenHex[] = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F "
                         "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F";

// Sets only what the login rows have in common. The caller adds either a token or a user name and
// password, and that choice decides the flag bit and the layout after it.
std::unique_ptr<LoginMessage> MakeLogin()
{
    auto message = std::make_unique<LoginMessage>();
    message->SetNumbers(0, 1);
    message->SetBuild("May  1 2003");
    return message;
}

} // namespace

// Both forms share 168 bits: the type byte, two 32-bit numbers, and the 11-character build text
// behind its prefix 8B. One bit then tells which form follows. The token comes straight after it
// without padding, 168 + 1 + 256 = 425 bits, while the characters of the name are moved to a byte
// boundary first.
TEST(LoginMessages, LoginCarriesATokenOrANameAndPassword)
{
    testkit::ExpectGoldenTable<LoginMessage>({
        {"token",
         [] {
             auto message = MakeLogin();
             message->SetToken(CountingToken());
             return message;
         },
         "01 00 00 00 00 01 00 00 00 8B 4D 61 79 20 20 31 20 32 30 30 33 80 00 81 01 82 02 83 03 84 04 85 05 "
         "86 "
         "06 87 07 88 08 89 09 8A 0A 8B 0B 8C 0C 8D 0D 8E 0E 8F 0F 80",
         425,
         [](const LoginMessage& m) {
             // The set flag bit pushes every token byte one bit to the right, so 00 01 02 appears
             // as 80 00 81 01 and so on, and the last bit is alone in the final 80.
             EXPECT_TRUE(m.HasToken());
             EXPECT_EQ(m.GetToken(), CountingToken());
             EXPECT_EQ(m.GetBuild(), "May  1 2003");
             EXPECT_EQ(m.GetUserName(), "");
         },
         {Field("Has Token: true"), Field("Token: <hidden>")}},
        {"password",
         [] {
             auto message = MakeLogin();
             message->SetUserName("player");
             message->SetPassword("secret");
             return message;
         },
         "01 00 00 00 00 01 00 00 00 8B 4D 61 79 20 20 31 20 32 30 30 33 43 00 70 6C 61 79 65 72 86 73 65 63 "
         "72 "
         "65 74",
         288,
         [](const LoginMessage& m) {
             // The clear flag bit and the name's prefix 86 make 43 00, where the last 7 bits are
             // padding. The password then starts on a byte boundary, so its prefix 86 appears
             // unshifted.
             EXPECT_FALSE(m.HasToken());
             EXPECT_EQ(m.GetUserName(), "player");
             EXPECT_EQ(m.GetPassword(), "secret");
             EXPECT_EQ(m.GetNumber2(), 1u);
         },
         {Field("User Name: player"), Field("Password: <hidden>")}},
        {"long name and password are cut by their setters",
         [] {
             auto message = MakeLogin();
             message->SetUserName(std::string(40, 'n'));
             message->SetPassword(std::string(20, 'p'));
             return message;
         },
         "", 9 * 8 + 12 * 8 + 1 + 7 + 33 * 8 + 17 * 8,
         [](const LoginMessage& m) {
             // The length shows that the cut comes before sending: 33 * 8 is a prefix with 32
             // characters and 17 * 8 a prefix with 16, not the 40 and 20 that were set.
             EXPECT_EQ(m.GetUserName(), std::string(32, 'n'));
             EXPECT_EQ(m.GetPassword(), std::string(16, 'p'));
         }},
    });
}

TEST(LoginMessages, LoginReplyAndWorldRequests)
{
    // The name is the constructor's second argument but travels last, after the token and four
    // 32-bit numbers: 8 + 256 + 128 + 48 = 440 bits. Without a token 32 zero bytes are sent in its
    // place, so the fields after it do not move.
    testkit::ExpectGoldenTable<LoginRespMessage>({
        {"reply",
         [] {
             const LoginToken token = CountingToken();
             return std::make_unique<LoginRespMessage>(&token, "Alpha", 1000, 2, 3, 77);
         },
         std::string("02 ") + kTokenHex +
             " E8 03 00 00 02 00 00 00 03 00 00 00 4D 00 00 00 85 41 6C 70 68 61",
         440,
         [](const LoginRespMessage& m) {
             EXPECT_EQ(m.GetToken(), CountingToken());
             // The constant is the wire value 1000, sent as E8 03 00 00.
             EXPECT_EQ(m.GetErrorCode(), LoginRespMessage::kErrorBadNameOrPassword);
             EXPECT_EQ(m.GetCode3(), 3u);
             EXPECT_EQ(m.GetAccountNumber(), 77u);
             EXPECT_EQ(m.GetName(), "Alpha");
         },
         {Field("Token: <hidden>"), Field("Error Code: 1000"), Field("Name: Alpha")}},
        {"no token: 32 zero bytes",
         [] { return std::make_unique<LoginRespMessage>(nullptr, "", 0, 0, 0, 0); }, "", 8 + 256 + 128 + 8,
         [](const LoginRespMessage& m) { EXPECT_EQ(m.GetToken(), LoginToken{}); }},
    });

    testkit::ExpectGoldenTable<ConnectToWorldRequestMessage>({
        {"world request",
         [] {
             const LoginToken token = CountingToken();
             return std::make_unique<ConnectToWorldRequestMessage>("Alpha", &token);
         },
         std::string("03 85 41 6C 70 68 61 ") + kTokenHex,
         312,
         [](const ConnectToWorldRequestMessage& m) {
             EXPECT_EQ(m.GetWorldName(), "Alpha");
             EXPECT_EQ(m.GetToken(), CountingToken());
         },
         {Field("World Name: Alpha"), Field("Token: <hidden>")}},
    });

    testkit::ExpectGoldenTable<ConnectToWorldMessage>({
        {"numeric address, most significant byte first",
         [] { return std::make_unique<ConnectToWorldMessage>("Alpha", 5000, 0x7F000001u); },
         "04 85 41 6C 70 68 61 89 31 32 37 2E 30 2E 30 2E 31 88 13",
         152,
         [](const ConnectToWorldMessage& m) {
             EXPECT_EQ(m.GetWorld(), "Alpha");
             EXPECT_EQ(m.GetAddress(), "127.0.0.1");
             EXPECT_EQ(m.GetPort(), 5000);
         },
         {"Message type:   4 (PPT_CONNECTTOWORLD)", "        length: 19", Field("World: Alpha"),
          Field("Address: 127.0.0.1"), Field("Port: 5000")}},
        {"text address", [] { return std::make_unique<ConnectToWorldMessage>("B", 1, "10.0.0.200"); }, "",
         8 + 16 + 88 + 16, [](const ConnectToWorldMessage& m) { EXPECT_EQ(m.GetAddress(), "10.0.0.200"); }},
    });
}

// Dumps four messages that carry a password or a token and looks for the secret in the text. The
// login appears twice because its two forms hide different fields.
TEST(LoginMessages, SecretsStayOutOfDumps)
{
    const LoginToken token = CountingToken();
    auto login = MakeLogin();
    login->SetUserName("player");
    login->SetPassword("hunter2");
    LoginRespMessage reply(&token, "Alpha", 0, 0, 0, 0);
    ConnectToWorldRequestMessage request("Alpha", &token);
    LoginMessage tokenLogin;
    tokenLogin.SetToken(token);

    // The element type is spelled out because the four pointers have different types, from which a
    // list type can't be deduced. The pointers don't own anything; the messages live in the test.
    for (GameMessage* message :
         std::initializer_list<GameMessage*>{login.get(), &reply, &request, &tokenLogin}) {
        std::string text;
        message->Dump(text);
        // Adds the dump to any failure below, which also tells which of the four messages failed.
        SCOPED_TRACE(text);
        // Without this check an empty dump would pass the three searches below.
        EXPECT_NE(text.find("<hidden>"), std::string::npos);
        EXPECT_EQ(text.find("hunter2"), std::string::npos);
        EXPECT_EQ(text.find("binary:"), std::string::npos); // no byte dump that would show the token
        // The run is taken from the token's hex text. It would not appear in a byte dump of the
        // token login, where the flag bit shifts the token, so the check for the binary line is
        // needed as well.
        EXPECT_EQ(text.find("0C 0D 0E"), std::string::npos);
    }
}

// A world is a name, a 16-bit number, a type byte, a status byte, an address count with its
// addresses, and a 2-bit need. Those two bits leave the stream off the byte boundary, so the next
// world's name is shifted and padded.
TEST(LoginMessages, WorldList)
{
    testkit::ExpectGoldenTable<WorldStatusMessage>({
        {"no worlds: type, text and count",
         [] {
             auto message = std::make_unique<WorldStatusMessage>();
             message->SetText(u"Hi");
             return message;
         },
         "05 82 48 00 69 00 00",
         56,
         [](const WorldStatusMessage& m) {
             EXPECT_EQ(m.GetText(), u"Hi");
             EXPECT_TRUE(m.GetWorlds().empty());
         },
         {Field("Worlds: 0")}},
        {"two worlds",
         [] {
             auto message = std::make_unique<WorldStatusMessage>();
             WorldStatusMessage::World one;
             one.name = "One";
             one.number = 1;
             one.type = WorldStatusMessage::kDevelopment;
             one.status = WorldStatusMessage::kUp;
             one.need = 2;
             one.addressCount = 1;
             one.addresses[0] = {0x7F000001, 7000};
             WorldStatusMessage::World two;
             two.name = "Two";
             two.number = 2;
             two.type = 3;
             two.status = 7;
             two.need = -1;
             message->AddWorld(one);
             message->AddWorld(two);
             return message;
         },
         "05 80 02 83 4F 6E 65 01 00 01 00 01 01 00 00 7F 58 1B A0 C0 54 77 6F 02 00 03 07 00 C0",
         226,
         [](const WorldStatusMessage& m) {
             // An ASSERT, because the lines below index both entries. In the bytes, need 2 and the
             // prefix 83 of the second name run together as A0 C0, and a need of -1 is the two set
             // bits of the last C0.
             ASSERT_EQ(m.GetWorlds().size(), 2u);
             const auto& one = m.GetWorlds()[0];
             EXPECT_EQ(one.name, "One");
             EXPECT_EQ(one.need, 2);
             EXPECT_EQ(one.addressCount, 1);
             // Here the address is a 32-bit number, low byte first, 01 00 00 7F, unlike the text
             // form in the connect message.
             EXPECT_EQ(one.addresses[0].address, 0x7F000001u);
             EXPECT_EQ(one.addresses[0].port, 7000);
             EXPECT_EQ(m.GetWorlds()[1].need, -1);
             EXPECT_EQ(m.GetWorlds()[1].status, 7);
         },
         {Field("Worlds: 2"), Field("World( 0 ): "), "             Status:       Up", Field("World( 1 ): "),
          "             Status:       (Invalid)"}},
    });
}

TEST(LoginMessages, WorldListReadingRules)
{
    // A 40-character name keeps 32; a record announcing 11 addresses ends the list, earlier worlds stay.
    MessageBitStream bytes;
    bytes.WriteU8(PPT_WORLDSTATUS);
    bytes.WriteWideString(u"");
    // Three worlds are announced but only two records follow, the second of them bad. Reading must
    // stop there without going on to the third, and UnpackFrom still succeeds.
    bytes.WriteU8(3);
    bytes.WriteString(std::string(40, 'w'));
    bytes.WriteU16(9);
    bytes.WriteU8(0);
    bytes.WriteU8(2);
    bytes.WriteU8(0);
    bytes.WriteEmpire(1);
    bytes.WriteString("Bad");
    bytes.WriteU16(10);
    bytes.WriteU8(0);
    bytes.WriteU8(0);
    // Nothing is written after this count, since the reader gives up on the record here. The name
    // Bad has been read by then but must not enter the list.
    bytes.WriteU8(11);

    WorldStatusMessage list;
    WorldStatusMessage::World stale;
    stale.name = "stale";
    // An entry from before the read must be gone afterwards, so the size of 1 below proves both
    // that the list was replaced and that the bad record was left out.
    list.AddWorld(stale);
    EXPECT_TRUE(list.UnpackFrom(bytes.GetData(), bytes.GetByteLength()));
    ASSERT_EQ(list.GetWorlds().size(), 1u);
    EXPECT_EQ(list.GetWorlds()[0].name, std::string(32, 'w'));
    EXPECT_EQ(list.GetWorlds()[0].number, 9);
    EXPECT_EQ(list.GetWorlds()[0].status, WorldStatusMessage::kDown);

    // Receivers of the login connection keep 32 characters of world names and 15 of addresses.
    MessageBitStream connect;
    connect.WriteU8(PPT_CONNECTTOWORLD);
    connect.WriteString(std::string(40, 'x'));
    // This has 17 characters. The limit of 15 is just the length of the longest dotted IPv4
    // address, four groups of three digits and three dots. The port after it checks that the cut
    // characters were still consumed.
    connect.WriteString("255.255.255.255.9");
    connect.WriteU16(80);
    ConnectToWorldMessage received;
    ASSERT_TRUE(received.UnpackFrom(connect.GetData(), connect.GetByteLength()));
    EXPECT_EQ(received.GetWorld(), std::string(32, 'x'));
    EXPECT_EQ(received.GetAddress(), "255.255.255.255");
    EXPECT_EQ(received.GetPort(), 80);
}

// The ping is a type byte and two 32-bit numbers, 72 bits. 123456 is 0x1E240, sent as 40 E2 01 00.
// It carries no secret, so its dump does include the bytes.
TEST(LoginMessages, Ping)
{
    testkit::ExpectGoldenTable<PingMessage>({
        {"ping",
         [] { return std::make_unique<PingMessage>(3, 123456); },
         "1A 03 00 00 00 40 E2 01 00",
         72,
         [](const PingMessage& m) {
             EXPECT_EQ(m.GetWorldIndex(), 3u);
             EXPECT_EQ(m.GetSendTime(), 123456u);
         },
         {Field("binary: 1A 03 00 00 00 40 E2 01 00 ")}},
    });
}

// Cuts messages short in different kinds of fields: the reply in a raw byte block, the ping in
// fixed-width numbers, and the connect message in a layout with two strings.
TEST(LoginMessages, CutMessagesUnderflow)
{
    const LoginToken token = CountingToken();
    // With an empty name the reply is 50 bytes long: the type byte, the token in bytes 1 to 32,
    // four 32-bit numbers and one prefix byte.
    LoginRespMessage reply(&token, "", 0, 0, 0, 0);
    testkit::ExpectUnderflowWhenCut(reply, 1);
    testkit::ExpectUnderflowWhenCut(reply, 20); // inside the token
    PingMessage ping(1, 2);
    testkit::ExpectUnderflowWhenCut(ping);
    ConnectToWorldMessage connect("A", 7, "1.2.3.4");
    testkit::ExpectUnderflowWhenCut(connect);
}
