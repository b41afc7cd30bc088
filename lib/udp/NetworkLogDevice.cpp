// The network log device: options, reconnection pacing and the hand-over of records to its client.
#include "udp/NetworkLogDevice.h"

#include "udp/NetworkLogClient.h"

#include <cerrno>
#include <cstdlib>
#include <string.h>

namespace {

// Keeps one client connected with the endpoint and login from the options and passes it the
// message of each record. The constructor makes the client and starts the first connection; after
// that the periodic Update both paces reconnections and drives the client, so without it nothing
// written gets out until the closing flush. The client has no listener, so server replies go
// unreported.
const char* Option(const LogDeviceOptions& options, const char* name)
{
    const auto found = options.find(name);
    return found == options.end() ? "" : found->second.c_str();
}

// A decimal number as the start of the text reads it; empty, non-numeric or out-of-range text gives 0.
int ReadPort(const char* text)
{
    // strtol sets errno on overflow but never clears it, so an older error would spoil the check.
    // "8080x" reads as 8080, "70000" as 0.
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    return errno == 0 && value >= 0 && value <= 65535 ? int(value) : 0;
}

} // namespace

NetworkLogDevice::NetworkLogDevice(const LogDeviceOptions& options, UdpConnectionFactory* connectionFactory)
    : m_options(options),
      m_client(std::make_unique<NetworkLogClient>(nullptr, kQueueCapacity, connectionFactory))
{
    Connect();
}

NetworkLogDevice::~NetworkLogDevice()
{
    if (m_client) {
        m_client->Flush(kCloseFlushMs);
        m_client.reset();
    }
    for (auto& [name, value] : m_options)
        explicit_bzero(value.data(), value.size());
}

void NetworkLogDevice::Connect()
{
    if (!m_client)
        return;
    m_client->Connect(Option(m_options, "hostname"), ReadPort(Option(m_options, "port")),
                      Option(m_options, "username"), Option(m_options, "password"),
                      Option(m_options, "directory"), true);
}

void NetworkLogDevice::Update()
{
    if (!m_client)
        return;
    // The count rises only on updates that find no connection: 60 pass, the 61st reconnects.
    if (m_client->GetStatus() == NetworkLogClient::StatusNone &&
        ++m_updatesWithoutConnection > kReconnectAfterUpdates) {
        Connect();
        m_updatesWithoutConnection = 0;
    }
    m_client->Update();
}

void NetworkLogDevice::SetName(const std::string& name)
{
    m_fileName = name + ".log";
}

void NetworkLogDevice::Write(const LogRecord& record)
{
    // The "%s" keeps percent signs in a message from being read as format directives.
    if (m_client)
        m_client->LogText(m_fileName.c_str(), 0, "%s", record.GetMessage().c_str());
}

std::unique_ptr<LogDevice> NetworkLogDeviceFactory::Create(const LogDeviceOptions& options)
{
    return std::make_unique<NetworkLogDevice>(options);
}
