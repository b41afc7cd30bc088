// Log device type 7000: sends the message of every record to a log server through a NetworkLogClient.
#pragma once

#include "utils/LogDevice.h"

#include <memory>
#include <string>

class NetworkLogClient;
class UdpConnectionFactory;

// Options: "hostname", "port" (decimal), "username", "password", "directory"; absent ones read as empty
// text (port 0). Lines go to the server under the file name "<device name>.log". The device never logs its
// options or its messages, and wipes its copy of the options when destroyed.
class NetworkLogDevice final : public LogDevice {
public:
    static constexpr int kQueueCapacity = 4096;
    // After a connection is lost, a new one is made once more than this many updates found none.
    static constexpr int kReconnectAfterUpdates = 60;
    static constexpr int kCloseFlushMs = 30;

    // connectionFactory, when given, makes the transport's connections (a test's stand-in).
    explicit NetworkLogDevice(const LogDeviceOptions& options,
                              UdpConnectionFactory* connectionFactory = nullptr);
    ~NetworkLogDevice() override;
    NetworkLogDevice(const NetworkLogDevice&) = delete;
    NetworkLogDevice& operator=(const NetworkLogDevice&) = delete;

    // Reconnects when paced to, then runs the client's periodic step.
    void Update() override;
    void SetName(const std::string& name) override;
    // Queues the record's message; level, category and source are not sent.
    void Write(const LogRecord& record) override;

    // Connects the client with the endpoint and login of the options.
    void Connect();

    const std::string& GetFileName() const { return m_fileName; }
    NetworkLogClient* GetClient() const { return m_client.get(); }

private:
    LogDeviceOptions m_options;
    std::unique_ptr<NetworkLogClient> m_client;
    std::string m_fileName;
    int m_updatesWithoutConnection = 0;
};

class NetworkLogDeviceFactory final : public LogDeviceFactory {
public:
    std::unique_ptr<LogDevice> Create(const LogDeviceOptions& options) override;
};
