// The seed corpus of the network clients' receive fuzz target, made from our own message classes: world
// payloads and login payloads as the servers frame them. The test checks the checked-in seeds against what
// the messages make now; VL_WRITE_FUZZ_SEEDS=1 in the environment writes them instead.
#include "messages/ActionMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/ChatMessages.h"
#include "messages/LoginMessages.h"
#include "messages/MountMessages.h"
#include "testkit/SourceTree.h"
#include "testkit/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Puts one flags byte in front of the framed payload, so a seed is never empty: even with no
// records it holds that byte.
Bytes Seed(uint8_t flags, std::initializer_list<GameMessage*> messages)
{
    Bytes seed{flags};
    const Bytes framed = testkit::LoopbackServer::Frame(messages);
    seed.insert(seed.end(), framed.begin(), framed.end());
    return seed;
}

TEST(CommFuzzSeeds, MatchWhatTheMessagesMake)
{
    // The packed bytes of these messages are the stored seeds, so changing a value here, or how
    // one of these classes packs, makes the comparison below fail until the seeds are written
    // anew.
    EmoteMessage emote(4, 2);
    MountVehicleMessage mount(12, 300, 2);
    LoadMapMessage load("map07", "z7", 7, 2, true, 1, 99);
    GameMessage zoning(PPT_BEGINZONING);
    GameMessage disconnect(PPT_DISCONNECT);
    LoginToken token{};
    token.fill(7);
    LoginRespMessage accepted(&token, "tester", 0, 0, 0, 1);
    LoginRespMessage refused(nullptr, "", 1000, 0, 0, 0);
    WorldStatusMessage list;
    WorldStatusMessage::World world;
    world.name = "alpha";
    world.addressCount = 1;
    // Loopback as a host-order number: 0x7F000001 is 127.0.0.1.
    world.addresses[0] = {0x7F000001, 4000};
    list.AddWorld(world);
    ConnectToWorldMessage order("alpha", 4000, "127.0.0.1");
    ActionResultMessage transfer(false, 2);

    // Cutting two bytes off the end leaves the mount record announcing two bytes more than follow,
    // while the emote record before it stays whole.
    Bytes truncated = Seed(0, {&emote, &mount});
    truncated.resize(truncated.size() - 2);
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"world_records", Seed(1, {&emote, &mount, &load})},
        {"world_zoning", Seed(0, {&zoning, &load, &emote})},
        {"world_disconnect", Seed(0, {&emote, &disconnect, &mount})},
        {"world_truncated", truncated},
        {"login_accepted", Seed(1, {&accepted, &list})},
        {"login_refused", Seed(0, {&refused})},
        {"login_transfer", Seed(1, {&order, &transfer})},
    };
    // Only the presence of the variable counts, so setting it to 0 writes the seeds as well.
    const bool write = std::getenv("VL_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        const std::string path = testkit::FixturesDir() + "/fuzz/CommReceive/" + name;
        if (write) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // The stream is a temporary that closes at the end of the statement; the file is
            // therefore complete when it is read back below.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // A writing run is compared too. A file that cannot be opened reads as no bytes and fails,
        // since a seed has at least its flags byte.
        std::ifstream file(path, std::ios::binary);
        const Bytes stored{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(stored, bytes) << path;
    }
}

} // namespace
