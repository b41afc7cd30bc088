// Feeds arbitrary records to secure sessions in each state that reads outside bytes: a server waiting for a
// client hello, a client waiting for the server's flight, and an established pair. The first byte of the input
// picks the session (modulo 3); the rest is the record.
#include "udp/WtlsSession.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> Exchange(WtlsSession& receiver, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> out(2048);
    int length = int(out.size());
    receiver.DecodeRecord(0, record.data(), int(record.size()), out.data(), length);
    out.resize(size_t(length));
    return out;
}

// A client that has sent its hello; making one generates a group, so it is kept while it still waits.
WtlsSession& WaitingClient()
{
    static std::unique_ptr<WtlsSession> client;
    if (!client || client->State() != WtlsSession::StateClientHelloSent) {
        client = std::make_unique<WtlsSession>(WtlsSession::RoleClient);
        std::vector<uint8_t> record(256);
        int length = int(record.size());
        client->StartClient(record.data(), length);
    }
    return *client;
}

struct Established {
    Established()
    {
        std::vector<uint8_t> record(256);
        int length = int(record.size());
        client.StartClient(record.data(), length);
        record.resize(size_t(length));
        for (int stage = 0; stage < 4; ++stage)
            record = Exchange(stage % 2 == 0 ? server : client, record);
    }
    WtlsSession client{WtlsSession::RoleClient};
    WtlsSession server{WtlsSession::RoleServer};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<uint8_t> record(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: {
        WtlsSession server(WtlsSession::RoleServer);
        Exchange(server, record);
        break;
    }
    case 1:
        Exchange(WaitingClient(), record);
        break;
    default: {
        static Established pair;
        Exchange(pair.client, record);
        Exchange(pair.server, record);
        break;
    }
    }
    return 0;
}
