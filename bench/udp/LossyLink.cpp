// Reliable ordered messages of 1 to 3,000 bytes from a client to a server through a relay that drops 10% or
// 20% of the datagrams each way, duplicates 5% and delays each by 0 to 20 ms (so they overtake one another):
// our transport and ENet over the same link in the same run, as the time until every message has arrived,
// with the ratios printed at the end. Both send datagrams of the same largest size: ENet's default of 1,400
// bytes, 576, the least ENet allows and the nearest it comes to the game's 496, and 512, our transport's
// default (ENet's row there runs at its least, 576, since it loses data below that). Our rows also show the
// resends made because later acknowledgements suggested a loss, the resends after a time-out, and the copies
// the receiver dropped as duplicates (those the link made, and those of resends that were not needed).
#include "platform/net/LossyUdpRelay.h"
#include "udp/PeerEvents.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <poll.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A run given a minimum time under kShortRunBelow seconds (a check that the program runs, as CI makes) sends
// kShortRunMessages once per row instead.
constexpr int kMessages = 500;
constexpr int kRuns = 3;
constexpr double kShortRunBelow = 0.1;
constexpr int kShortRunMessages = 25;
int g_messages = kMessages;
constexpr double kGiveUpSeconds = 300;

using Bytes = std::vector<uint8_t>;

uint64_t NowMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The same messages for both: sizes 1 to 3,000 from a fixed seed, the index in the first bytes.
std::vector<Bytes> Messages()
{
    std::mt19937 sizes(17);
    std::vector<Bytes> messages;
    for (uint32_t i = 0; i < uint32_t(g_messages); ++i) {
        Bytes message(1 + sizes() % 3000);
        for (size_t b = 0; b < message.size(); ++b)
            message[b] = uint8_t(i >> (8 * (b % 4)));
        message[0] = uint8_t(1 + i % 250);
        messages.push_back(std::move(message));
    }
    return messages;
}

platform::LossyUdpRelay::Settings Link(int lossPercent, uint32_t seed)
{
    platform::LossyUdpRelay::Settings link;
    link.lossPercent = lossPercent;
    link.duplicatePercent = 5;
    link.maxDelayMs = 20;
    link.seed = seed;
    return link;
}

// The one loop both transports run in: each end once, the relay after each, then a wait of at most a
// millisecond for any of the sockets.
template <typename Client, typename Server, typename Done>
bool Drive(platform::LossyUdpRelay& relay, const std::vector<int>& handles, Client client, Server server,
           Done done)
{
    std::vector<pollfd> waits;
    for (int handle : handles)
        waits.push_back({handle, POLLIN, 0});
    waits.push_back({relay.ClientFacingHandle(), POLLIN, 0});
    waits.push_back({relay.ServerFacingHandle(), POLLIN, 0});
    const double start = Seconds();
    while (!done()) {
        if (Seconds() - start > kGiveUpSeconds)
            return false;
        client();
        relay.Pump(NowMs());
        server();
        relay.Pump(NowMs());
        ::poll(waits.data(), nfds_t(waits.size()), 1);
    }
    return true;
}

struct Receiver final : PeerEvents, TransportListener {
    void DeliverPayload(UdpConnection*, const uint8_t* data, int length) override
    {
        ordered =
            ordered && received < expected->size() && (*expected)[received] == Bytes(data, data + length);
        ++received;
    }
    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->AddRef();
        connection->SetHandler(this);
        peer = connection;
    }
    const std::vector<Bytes>* expected = nullptr;
    UdpConnection* peer = nullptr;
    size_t received = 0;
    bool ordered = true;
};

void BM_TransportLossy(benchmark::State& state)
{
    const std::vector<Bytes> messages = Messages();
    uint32_t seed = 1;
    double inferred = 0, timedOut = 0, duplicates = 0;
    for (auto _ : state) {
        Receiver receiver;
        receiver.expected = &messages;
        UdpManager::Params params;
        params.bindAddress = "127.0.0.1";
        params.rawPacketMaxBytes = int32_t(state.range(1));
        params.multiMaxBytes = params.rawPacketMaxBytes;
        UdpManager::Params serverParams = params;
        serverParams.listener = &receiver;
        auto* server = new UdpManager(serverParams);
        auto* client = new UdpManager(params);
        platform::LossyUdpRelay relay;
        relay.Open(server->BoundPort(), Link(int(state.range(0)), seed++));
        UdpConnection* connection = client->OpenConnection("127.0.0.1", relay.ClientFacingPort(), 60000);
        const std::vector<int> handles = {client->SocketHandle(), server->SocketHandle()};
        const auto pumpClient = [&] { client->Pump(1, true); };
        const auto pumpServer = [&] { server->Pump(1, true); };
        bool ok = Drive(relay, handles, pumpClient, pumpServer,
                        [&] { return connection->Status() != LinkOpening; });
        const double start = Seconds();
        for (const Bytes& message : messages)
            connection->Send(SendReliable1, message.data(), int(message.size()));
        ok = ok && Drive(relay, handles, pumpClient, pumpServer,
                         [&] { return receiver.received >= messages.size(); });
        state.SetIterationTime(Seconds() - start);
        if (!ok || !receiver.ordered || receiver.received != messages.size())
            state.SkipWithError("messages lost or out of order");
        UdpManager::Stats sender, receiving;
        client->ReadStats(sender);
        server->ReadStats(receiving);
        inferred += double(sender.resendsInferredLoss);
        timedOut += double(sender.resendsTimeout);
        duplicates += double(receiving.reliableDuplicates);
        connection->Release();
        if (receiver.peer)
            receiver.peer->Release();
        client->Release();
        server->Release();
    }
    state.SetItemsProcessed(state.iterations() * g_messages);
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["inferred_resends"] = inferred / runs;
    state.counters["timeout_resends"] = timedOut / runs;
    state.counters["dups_dropped"] = duplicates / runs;
}

// ENet's peers take their datagram size from the host when they are reset.
void SetEnetMtu(ENetHost* host, enet_uint32 mtu)
{
    host->mtu = mtu;
    for (size_t i = 0; i < host->peerCount; ++i)
        enet_peer_reset(&host->peers[i]);
}

void BM_EnetLossy(benchmark::State& state)
{
    const std::vector<Bytes> messages = Messages();
    enet_initialize();
    uint32_t seed = 1;
    for (auto _ : state) {
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
        // ENet refuses datagrams below its minimum and loses data when given less; the 512 row runs at it.
        const enet_uint32 mtu = std::max<enet_uint32>(enet_uint32(state.range(1)), ENET_PROTOCOL_MINIMUM_MTU);
        SetEnetMtu(server, mtu);
        enet_socket_get_address(server->socket, &address);
        platform::LossyUdpRelay relay;
        relay.Open(address.port, Link(int(state.range(0)), seed++));
        address.port = relay.ClientFacingPort();
        ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
        SetEnetMtu(client, mtu);
        ENetPeer* peer = enet_host_connect(client, &address, 1, 0);
        // ENet gives a peer up after a run of resends, at either end: on this link that is no failure.
        enet_peer_timeout(peer, 1u << 30, 60'000, 300'000);
        bool connected = false;
        size_t received = 0;
        bool ordered = true;
        ENetEvent event;
        const auto serviceClient = [&] {
            while (enet_host_service(client, &event, 0) > 0)
                connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
        };
        const auto serviceServer = [&] {
            while (enet_host_service(server, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    enet_peer_timeout(event.peer, 1u << 30, 60'000, 300'000);
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                ordered = ordered && received < messages.size() &&
                          messages[received] ==
                              Bytes(event.packet->data, event.packet->data + event.packet->dataLength);
                ++received;
                enet_packet_destroy(event.packet);
            }
        };
        const std::vector<int> handles = {int(client->socket), int(server->socket)};
        bool ok = Drive(relay, handles, serviceClient, serviceServer, [&] { return connected; });
        const double start = Seconds();
        for (const Bytes& message : messages)
            enet_peer_send(peer, 0,
                           enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        ok = ok &&
             Drive(relay, handles, serviceClient, serviceServer, [&] { return received >= messages.size(); });
        state.SetIterationTime(Seconds() - start);
        if (!ok || !ordered || received != messages.size())
            state.SkipWithError("messages lost or out of order");
        enet_peer_reset(peer);
        enet_host_destroy(client);
        enet_host_destroy(server);
    }
    enet_deinitialize();
    state.SetItemsProcessed(state.iterations() * g_messages);
}

// Prints as usual and keeps each run's time, for the comparison at the end.
class KeepingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                seconds[run.aggregate_name][run.run_name.str()] = run.GetAdjustedRealTime();
    }
    // By aggregate ("" for a plain run or a repetition, else "mean", "median", ...), then by run name.
    std::map<std::string, std::map<std::string, double>> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    bench_support::Initialize(&argc, argv);
    bench_support::RefuseUnknownArguments(argc, argv);
    const bool shortRun = bench_support::MinTime() < kShortRunBelow;
    const int runs = shortRun ? 1 : kRuns;
    if (shortRun) {
        g_messages = kShortRunMessages;
        std::printf("a short run: %d messages once per row\n", g_messages);
    }
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benchmarks[] = {{"BM_TransportLossy", BM_TransportLossy},
                                                           {"BM_EnetLossy", BM_EnetLossy}};
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->ArgNames({"loss", "datagram"})
            ->ArgsProduct({{10, 20}, {1400, 576, 512}})
            ->UseManualTime()
            ->Iterations(runs)
            ->Unit(benchmark::kMillisecond);
    KeepingReporter reporter;
    const int status = bench_support::Run(reporter);
    // The mean and median of repeated runs, else the plain run.
    const std::vector<std::string> aggregates = reporter.seconds.count("mean") != 0
                                                    ? std::vector<std::string>{"mean", "median"}
                                                    : std::vector<std::string>{""};
    for (const std::string& aggregate : aggregates) {
        const auto& seconds = reporter.seconds[aggregate];
        const std::string label = aggregate.empty() ? "" : " (" + aggregate + ")";
        for (const char* loss : {"10", "20"}) {
            for (const char* datagram : {"1400", "576", "512"}) {
                const std::string row = std::string("/loss:") + loss + "/datagram:" + datagram +
                                        "/iterations:" + std::to_string(runs) + "/manual_time";
                const auto ours = seconds.find("BM_TransportLossy" + row);
                const auto enet = seconds.find("BM_EnetLossy" + row);
                if (ours != seconds.end() && enet != seconds.end())
                    std::printf("%s%% loss, %s-byte datagrams: transport / ENet %.2fx the time%s\n", loss,
                                datagram, ours->second / enet->second, label.c_str());
            }
        }
    }
    return status;
}
