// The game's connection wrapper: one UDP manager, at most one client connection, and a held-back queue.
#pragma once

#include "udp/UdpManager.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class ConnectionOwner;
class UdpConnection;

// Turns the transport's events for its connection into calls on its owner. While delivery is off, received
// packets are copied into a queue, in arrival order, and handed over when it is turned on again. The manager
// is made by the first Connect with the game's parameters and serves every later connection.
class NetConnection {
public:
    // The connect time-out of every connection the wrapper starts.
    static constexpr int kConnectTimeoutMs = 10000;
    // How long one Pump may wait for datagrams.
    static constexpr int kPumpBudgetMs = 50;

    NetConnection();
    ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    void SetOwner(ConnectionOwner* owner) { m_owner = owner; }
    ConnectionOwner* Owner() const { return m_owner; }
    // The local address the manager's socket binds to (dotted IPv4; empty, the default, binds every local
    // address). Takes effect when the manager is made.
    void SetBindAddress(std::string address) { m_bindAddress = std::move(address); }

    // The manager parameters the game uses for its login and world connections.
    static UdpManager::Params GameParams(bool secure);

    // Drops the current connection and starts a new one to address:port; 0, or -1 when the manager cannot
    // be made or the transport refuses the connection. The outcome reaches the owner later.
    int Connect(const char* address, uint16_t port, bool secure);
    // Ends the current connection (by the application, without telling the owner) and forgets it.
    void Disconnect();
    // Sets the active flag; returns the previous one.
    bool SetActive();
    // When active: ends the connection, gives up the manager and clears the flag.
    void Release();
    // Reads and services the transport for up to kPumpBudgetMs; the owner's calls happen in here.
    void Pump();
    // One application packet: reliable channel 1 when reliable, else plain unreliable delivery. False
    // without a connection or when the transport refuses it.
    bool Send(const void* data, int length, bool reliable);
    // Turns delivery on or off; turning it on hands the queued packets over, oldest first, until the owner
    // turns it off again.
    void SetDeliver(bool deliver);
    bool Delivering() const { return m_deliver; }
    // Puts a copy of data in front of the queue, to be delivered before everything queued.
    void RequeueFront(const uint8_t* data, int length);
    // One received packet: straight to the owner while delivering, else queued.
    void OnPacket(const uint8_t* data, int length);

    bool Active() const { return m_active; }
    size_t QueuedPackets() const { return m_queue.size(); }
    UdpManager* Manager() const { return m_manager; }
    UdpConnection* Connection() const { return m_connection; }

private:
    void DropConnection();

    ConnectionOwner* m_owner = nullptr;
    UdpManager* m_manager = nullptr;
    UdpConnection* m_connection = nullptr;
    bool m_active = false;
    bool m_deliver = true;
    std::deque<std::vector<uint8_t>> m_queue;
    std::string m_bindAddress;
};
