// Reliable ordered 100-byte messages from a client to a server over loopback: our transport, plain and over a
// secure session, against ENet in the same run, as messages per second and CPU time per message, with the
// ratios printed at the end. Both send datagrams of the same largest size: ENet's default of 1,400 bytes, and
// 576, the least ENet allows and the nearest it comes to the game's 496. Our transport runs on its default
// parameters otherwise (its multi-packet hold included); both use ENet's socket buffer sizes.
#include "udp/PeerEvents.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// Each benchmark connects one client to one server inside this process and times batches: a batch
// is queued whole, then both ends are stepped in turn until the receiver has counted every
// message. The sender stamps a running number into byte 1 and the receiver compares it with its
// own count, so a loss or a swap ends the row in an error. The totals become named counters, which
// the reporter keeps by aggregate and row name. After the runs, main looks rows up by those names
// and divides one by another, so names must agree between registration, counters and main.
constexpr int kMessageBytes = 100;
constexpr int kBatch = 2000; // messages per iteration
// Counts rounds, not time. It ends a wait that would otherwise spin for good when a message never
// arrives; the check of received against sent then reports the row as failed.
constexpr int kStepLimit = 2'000'000;

// The clock covers the whole process, so the work of both ends is in the figure.
double CpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The server's side of a run: it picks up the incoming connection and then takes that connection's
// messages.
class Counting final : public PeerEvents, public TransportListener {
public:
    void DeliverPayload(UdpConnection*, const uint8_t* data, int length) override
    {
        // Length is tested first, so byte 1 is not read from a payload of another size. The stamp
        // is the low byte of the count: message 300 carries 44. Once false, ordered stays false.
        ordered = ordered && length == kMessageBytes && data[1] == uint8_t(received);
        ++received;
    }
    void OnPeerConnected(UdpConnection* connection) override
    {
        // This reference keeps peer usable until RunTransport releases it at the end.
        connection->AddRef();
        connection->SetHandler(this);
        peer = connection;
    }
    UdpConnection* peer = nullptr;
    // Runs on across iterations, as the sender's count does; resetting one alone would break the
    // comparison.
    long received = 0;
    bool ordered = true;
};

// The rate flag makes the library divide the count by the run's time, which is real time for these
// rows. CPU time is divided here: 0.004 s over 2,000 messages gives 2,000 ns each. With no
// messages the result is 0 instead of a division by zero.
void Report(benchmark::State& state, long messages, double cpuSeconds)
{
    state.SetItemsProcessed(messages);
    state.counters["msgs_per_s"] = benchmark::Counter(double(messages), benchmark::Counter::kIsRate);
    state.counters["cpu_ns_per_msg"] = messages ? cpuSeconds * 1e9 / double(messages) : 0;
}

void RunTransport(benchmark::State& state, bool secure)
{
    Counting server;
    UdpManager::Params params;
    params.bindAddress = "127.0.0.1";
    params.rawPacketMaxBytes = int32_t(state.range(0));
    params.multiMaxBytes = params.rawPacketMaxBytes;
    params.socketReceiveBufferBytes = 256 * 1024;
    params.socketSendBufferBytes = 256 * 1024;
    // Copied before the listener is set, so the client's manager has none.
    UdpManager::Params serverParams = params;
    serverParams.listener = &server;
    serverParams.secureSession = secure;
    auto* serverManager = new UdpManager(serverParams);
    auto* clientManager = new UdpManager(params);
    UdpConnection* client =
        secure ? clientManager->OpenSecureConnection("127.0.0.1", serverManager->BoundPort(), 10000)
               : clientManager->OpenConnection("127.0.0.1", serverManager->BoundPort(), 10000);
    // Both ends share this thread, so neither advances unless pumped here. Connecting comes before
    // the timed loop to keep its cost out of the figures.
    for (int i = 0; i < kStepLimit && client->Status() != LinkOpen; ++i) {
        serverManager->Pump(1, true);
        clientManager->Pump(1, true);
    }
    uint8_t message[kMessageBytes];
    for (int i = 0; i < kMessageBytes; ++i)
        message[i] = uint8_t(i + 1);
    long sent = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        for (int i = 0; i < kBatch; ++i) {
            // The stamp is the count before this message, matching a receiver that compares before
            // it counts: the first message carries 0.
            message[1] = uint8_t(sent++);
            client->Send(SendReliable1, message, kMessageBytes);
        }
        // Waits for the running total, so no message of one batch is left to be paid for by the
        // next.
        for (int i = 0; i < kStepLimit && server.received < sent; ++i) {
            clientManager->Pump(1, true);
            serverManager->Pump(1, true);
        }
        cpu += CpuSeconds() - start;
    }
    if (!server.ordered || server.received != sent)
        state.SkipWithError("messages lost or out of order");
    Report(state, server.received, cpu);
    // Whether a slow run did more work: datagrams refused by either end, and resends of either kind.
    UdpManager::Stats sending, receiving;
    // Only the client sends messages, so resends are read from its side, while refused datagrams
    // are summed over both. The managers must still be held here.
    clientManager->ReadStats(sending);
    serverManager->ReadStats(receiving);
    state.counters["rejected"] = double(sending.packetsRejected + receiving.packetsRejected);
    state.counters["inferred_resends"] = double(sending.resendsInferredLoss);
    state.counters["timeout_resends"] = double(sending.resendsTimeout);
    client->Release();
    if (server.peer)
        server.peer->Release();
    clientManager->Release();
    serverManager->Release();
}

void BM_TransportReliable(benchmark::State& state)
{
    RunTransport(state, false);
}
// The argument name and the real-time setting become part of the row's name, as in
// BM_TransportReliable/datagram:1400/real_time. main builds the same string, so a change here or
// in the sizes needs one there.
BENCHMARK(BM_TransportReliable)
    ->ArgName("datagram")
    ->Arg(1400)
    ->Arg(576)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SecureTransportReliable(benchmark::State& state)
{
    RunTransport(state, true);
}
BENCHMARK(BM_SecureTransportReliable)
    ->ArgName("datagram")
    ->Arg(1400)
    ->Arg(576)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ENet's peers take their datagram size from the host when they are reset.
void SetEnetMtu(ENetHost* host, enet_uint32 mtu)
{
    host->mtu = mtu;
    for (size_t i = 0; i < host->peerCount; ++i)
        enet_peer_reset(&host->peers[i]);
}

void BM_EnetReliable(benchmark::State& state)
{
    enet_initialize();
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
    // Port 0 let the system choose; this reads the chosen port back for the client to connect to.
    enet_socket_get_address(server->socket, &address);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    // Must come before the connect, since resetting a peer drops its connection.
    SetEnetMtu(server, enet_uint32(state.range(0)));
    SetEnetMtu(client, enet_uint32(state.range(0)));
    ENetPeer* peer = enet_host_connect(client, &address, 1, 0);
    ENetEvent event;
    bool connected = false;
    for (int i = 0; i < kStepLimit && !connected; ++i) {
        // Events are drained and ignored here; the client's connect event ends the wait.
        while (enet_host_service(server, &event, 0) > 0) {
        }
        while (enet_host_service(client, &event, 0) > 0)
            connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    uint8_t message[kMessageBytes];
    for (int i = 0; i < kMessageBytes; ++i)
        message[i] = uint8_t(i + 1);
    long sent = 0, received = 0;
    bool ordered = true;
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        for (int i = 0; i < kBatch; ++i) {
            message[1] = uint8_t(sent++);
            // ENet copies the bytes into the packet, so the one buffer can be stamped again at
            // once.
            enet_peer_send(peer, 0, enet_packet_create(message, kMessageBytes, ENET_PACKET_FLAG_RELIABLE));
        }
        for (int i = 0; i < kStepLimit && received < sent; ++i) {
            // The empty body is enough: servicing the client sends what is queued and takes in
            // acknowledgements.
            while (enet_host_service(client, &event, 0) > 0) {
            }
            while (enet_host_service(server, &event, 0) > 0) {
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                ordered = ordered && event.packet->dataLength == size_t(kMessageBytes) &&
                          event.packet->data[1] == uint8_t(received);
                ++received;
                // A received packet belongs to the caller, so it is freed here after its bytes are
                // checked.
                enet_packet_destroy(event.packet);
            }
        }
        cpu += CpuSeconds() - start;
    }
    if (!ordered || received != sent)
        state.SkipWithError("messages lost or out of order");
    Report(state, received, cpu);
    enet_peer_reset(peer);
    enet_host_destroy(client);
    enet_host_destroy(server);
    enet_deinitialize();
}
BENCHMARK(BM_EnetReliable)
    ->ArgName("datagram")
    ->Arg(1400)
    ->Arg(576)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each run's counters, for the comparison at the end.
class KeepingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Failed runs are left out, so main prints no ratio for them. Repetitions share the key
        // "", where the last one stands.
        for (const Run& run : runs)
            if (!run.error_occurred)
                results[run.aggregate_name][run.run_name.str()] = run.counters;
    }
    // By aggregate ("" for a plain run or a repetition, else "mean", "median", ...), then by run name.
    std::map<std::string, std::map<std::string, benchmark::UserCounters>> results;
};

// The aggregates a comparison is printed for: the mean and median of repeated runs, else the plain run.
std::vector<std::string>
ComparedAggregates(const std::map<std::string, std::map<std::string, benchmark::UserCounters>>& results)
{
    if (results.count("mean") != 0)
        return {"mean", "median"};
    return {""};
}

} // namespace

int main(int argc, char** argv)
{
    bench_support::Initialize(&argc, argv);
    bench_support::RefuseUnknownArguments(argc, argv);
    KeepingReporter reporter;
    const int status = bench_support::Run(reporter);
    for (const std::string& aggregate : ComparedAggregates(reporter.results)) {
        const auto& results = reporter.results[aggregate];
        const std::string label = aggregate.empty() ? "" : " (" + aggregate + ")";
        for (const char* datagram : {"1400", "576"}) {
            const std::string row = std::string("/datagram:") + datagram + "/real_time";
            const auto ours = results.find("BM_TransportReliable" + row);
            const auto secure = results.find("BM_SecureTransportReliable" + row);
            const auto enet = results.find("BM_EnetReliable" + row);
            const auto compare = [&](const char* what, auto left, auto right) {
                if (left == results.end() || right == results.end())
                    return;
                // Above 1 means the left side is faster here, but costlier in the CPU ratio below:
                // 600,000 against 400,000 messages per second prints 1.50x.
                const double rate =
                    left->second.at("msgs_per_s").value / right->second.at("msgs_per_s").value;
                const double cpu =
                    left->second.at("cpu_ns_per_msg").value / right->second.at("cpu_ns_per_msg").value;
                std::printf("%s-byte datagrams, %s%s: %.2fx the messages per second, %.2fx the CPU time per "
                            "message\n",
                            datagram, what, label.c_str(), rate, cpu);
            };
            compare("transport / ENet", ours, enet);
            compare("secure transport / ENet", secure, enet);
            compare("secure transport / plain transport", secure, ours);
        }
    }
    return status;
}
