// Reliable ordered messages of 1 to 3,000 bytes from a client to a server through a relay that drops,
// duplicates, delays and reorders datagrams: our transport and ENet over the same links in the same run, as
// the time until every message has arrived, with the ratios printed at the end.
//
// Links: 20% and 10% loss with 5% duplicates and 0 to 20 ms each way; no loss with 0 to 20 ms each way
// (jitter alone); 20 ms each way with 10% of the datagrams held 30 ms more (a queue on the route); 30%
// duplicates with 0 to 5 ms each way; and a WAN-like link of 5% loss and 25 to 35 ms each way. Each link runs
// at each side's defaults (ours sends datagrams of 512 bytes, ENet of 1,400) and with both at ENet's 1,400
// bytes; the lossy links also at 576, the least ENet allows and the nearest it comes to the game's 496, and
// at 512, where ENet's row runs at its least, 576, since it loses data below that. Every row runs five times,
// repetition k of both transports on the same seed. Our rows also show the resends made because later
// acknowledgements showed a loss, the resends after a time-out, the resends found unneeded when the first
// copy's acknowledgement came, and the copies the receiver dropped as duplicates; the end lists the first kind
// for every row, which on the links that lose nothing should be none.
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
#include <memory>
#include <poll.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A run given a minimum time under kShortRunBelow seconds (a check that the program runs, as CI makes) sends
// kShortRunMessages once per row instead.
constexpr int kMessages = 1000;
constexpr int kRepetitions = 5;
constexpr double kShortRunBelow = 0.1;
constexpr int kShortRunMessages = 25;
int g_messages = kMessages;
constexpr double kGiveUpSeconds = 300;

using Bytes = std::vector<uint8_t>;
using Settings = platform::LossyUdpRelay::Settings;

struct LinkCase {
    const char* name;
    Settings settings; // the seed is set per repetition
    bool lossy;        // also measured at the small equal sizes
};

Settings MakeLink(int lossPercent, int duplicatePercent, int minDelayMs, int maxDelayMs, int holdPercent = 0,
                  int holdMs = 0)
{
    Settings link;
    link.lossPercent = lossPercent;
    link.duplicatePercent = duplicatePercent;
    link.minDelayMs = minDelayMs;
    link.maxDelayMs = maxDelayMs;
    link.holdPercent = holdPercent;
    link.holdMs = holdMs;
    return link;
}

const std::vector<LinkCase>& Links()
{
    static const std::vector<LinkCase> links = {
        {"loss20", MakeLink(20, 5, 0, 20), true}, {"loss10", MakeLink(10, 5, 0, 20), true},
        {"jitter", MakeLink(0, 0, 0, 20), false}, {"holds", MakeLink(0, 0, 20, 20, 10, 30), false},
        {"dups", MakeLink(0, 30, 0, 5), false},   {"wan", MakeLink(5, 0, 25, 35), true},
    };
    return links;
}

// 0 stands for each side's default datagram size.
std::vector<int> DatagramsOf(const LinkCase& link)
{
    if (link.lossy)
        return {0, 1400, 576, 512};
    return {0, 1400};
}

std::string DatagramLabel(int datagram)
{
    return datagram == 0 ? "defaults" : std::to_string(datagram) + "B";
}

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
const std::vector<Bytes>& Messages()
{
    static const std::vector<Bytes> messages = [] {
        std::mt19937 sizes(17);
        std::vector<Bytes> all;
        for (uint32_t i = 0; i < uint32_t(g_messages); ++i) {
            Bytes message(1 + sizes() % 3000);
            for (size_t b = 0; b < message.size(); ++b)
                message[b] = uint8_t(i >> (8 * (b % 4)));
            message[0] = uint8_t(1 + i % 250);
            all.push_back(std::move(message));
        }
        return all;
    }();
    return messages;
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

// Repetition k of a row runs on seed k for both transports.
struct Row {
    Settings link;
    int datagram = 0;
    uint32_t transportSeed = 0;
    uint32_t enetSeed = 0;
};

void RunTransport(benchmark::State& state, Row& row)
{
    const std::vector<Bytes>& messages = Messages();
    double inferred = 0, timedOut = 0, unneeded = 0, duplicates = 0;
    for (auto _ : state) {
        Receiver receiver;
        receiver.expected = &messages;
        UdpManager::Params params;
        params.bindAddress = "127.0.0.1";
        if (row.datagram > 0) {
            params.rawPacketMaxBytes = row.datagram;
            params.multiMaxBytes = row.datagram;
        }
        UdpManager::Params serverParams = params;
        serverParams.listener = &receiver;
        auto* server = new UdpManager(serverParams);
        auto* client = new UdpManager(params);
        platform::LossyUdpRelay relay;
        Settings link = row.link;
        link.seed = ++row.transportSeed;
        relay.Open(server->BoundPort(), link);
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
        ReliableChannelStatus channel;
        connection->ReadChannelStatus(SendReliable1, channel);
        UdpManager::Stats receiving;
        server->ReadStats(receiving);
        inferred += double(channel.resendsInferredLoss);
        timedOut += double(channel.resendsTimeout);
        unneeded += double(channel.resendsUnneeded);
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
    state.counters["unneeded_resends"] = unneeded / runs;
    state.counters["dups_dropped"] = duplicates / runs;
}

// ENet's peers take their datagram size from the host when they are reset.
void SetEnetMtu(ENetHost* host, enet_uint32 mtu)
{
    host->mtu = mtu;
    for (size_t i = 0; i < host->peerCount; ++i)
        enet_peer_reset(&host->peers[i]);
}

void RunEnet(benchmark::State& state, Row& row)
{
    const std::vector<Bytes>& messages = Messages();
    enet_initialize();
    for (auto _ : state) {
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
        ENetHost* client = nullptr;
        // ENet refuses datagrams below its minimum and loses data when given less; the 512 row runs at it.
        const enet_uint32 mtu =
            row.datagram > 0 ? std::max<enet_uint32>(enet_uint32(row.datagram), ENET_PROTOCOL_MINIMUM_MTU)
                             : 0;
        if (mtu > 0)
            SetEnetMtu(server, mtu);
        enet_socket_get_address(server->socket, &address);
        platform::LossyUdpRelay relay;
        Settings link = row.link;
        link.seed = ++row.enetSeed;
        relay.Open(address.port, link);
        address.port = relay.ClientFacingPort();
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (mtu > 0)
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

// Prints as usual and keeps each row's time until every message arrived, and our rows' resends after an
// inferred loss, for the comparison at the end.
class RealTimeReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string aggregate = run.run_type == Run::RT_Aggregate ? run.aggregate_name : "";
            if (run.run_type != Run::RT_Aggregate && run.repetitions > 1)
                continue;
            const std::string& name = run.run_name.function_name;
            seconds[aggregate][name] = run.GetAdjustedRealTime();
            const auto inferred = run.counters.find("inferred_resends");
            if (inferred != run.counters.end())
                inferredResends[aggregate][name] = inferred->second.value;
        }
    }
    // By aggregate ("median", "min", ..., or "" for a single run), then by benchmark name.
    std::map<std::string, std::map<std::string, double>> seconds;
    std::map<std::string, std::map<std::string, double>> inferredResends;
};

double Smallest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

double Largest(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    bench_support::Initialize(&argc, argv);
    bench_support::RefuseUnknownArguments(argc, argv);
    const bool shortRun = bench_support::MinTime() < kShortRunBelow;
    const int repetitions = shortRun ? 1 : kRepetitions;
    if (shortRun) {
        g_messages = kShortRunMessages;
        std::printf("a short run: %d messages once per row\n", g_messages);
    }
    std::vector<std::unique_ptr<Row>> rows;
    std::vector<std::string> names;
    for (const LinkCase& link : Links()) {
        for (int datagram : DatagramsOf(link)) {
            rows.push_back(std::make_unique<Row>());
            Row* row = rows.back().get();
            row->link = link.settings;
            row->datagram = datagram;
            const std::string name = std::string(link.name) + "/" + DatagramLabel(datagram);
            names.push_back(name);
            const auto configure = [repetitions](benchmark::internal::Benchmark* bench) {
                bench->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
                if (repetitions > 1)
                    bench->Repetitions(repetitions)
                        ->ReportAggregatesOnly(true)
                        ->ComputeStatistics("min", Smallest)
                        ->ComputeStatistics("max", Largest);
            };
            configure(
                benchmark::RegisterBenchmark(("Transport/" + name).c_str(),
                                             [row](benchmark::State& state) { RunTransport(state, *row); }));
            configure(benchmark::RegisterBenchmark(("Enet/" + name).c_str(),
                                                   [row](benchmark::State& state) { RunEnet(state, *row); }));
        }
    }
    RealTimeReporter reporter;
    const int status = bench_support::Run(reporter);
    const std::vector<std::string> views =
        repetitions > 1 ? std::vector<std::string>{"median", "mean"} : std::vector<std::string>{""};
    for (const std::string& view : views) {
        const auto& seconds = reporter.seconds[view];
        const std::string label =
            view.empty() ? "" : " (" + view + " of " + std::to_string(repetitions) + ")";
        for (const std::string& name : names) {
            const auto ours = seconds.find("Transport/" + name);
            const auto enet = seconds.find("Enet/" + name);
            if (ours != seconds.end() && enet != seconds.end())
                std::printf("%-16s transport / ENet %.2fx the time%s\n", name.c_str(),
                            ours->second / enet->second, label.c_str());
        }
    }
    // A link that loses nothing should see none: every resend there was unneeded.
    const auto inferred = [&reporter](const std::string& aggregate, const std::string& name) {
        const auto rows = reporter.inferredResends.find(aggregate);
        if (rows == reporter.inferredResends.end())
            return -1.0;
        const auto row = rows->second.find("Transport/" + name);
        return row == rows->second.end() ? -1.0 : row->second;
    };
    for (const std::string& name : names) {
        const double typical = inferred(views.front(), name);
        if (typical < 0)
            continue;
        if (repetitions > 1)
            std::printf("%-16s resends after an inferred loss: %.0f (median of %d), %.0f at most\n",
                        name.c_str(), typical, repetitions, inferred("max", name));
        else
            std::printf("%-16s resends after an inferred loss: %.0f\n", name.c_str(), typical);
    }
    return status;
}
