// The record layer a secure connection runs its datagrams through, and how a manager makes one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One side of a secure session as a connection drives it: the handshake, then records that carry packets.
class SecureSession {
public:
    enum Outcome {
        SessionFailed,            // not a valid record, or the handshake failed
        SessionContinue,          // handshake record taken; reply (if any) is to be sent raw
        SessionClientEstablished, // the client side finished its handshake
        SessionServerEstablished, // the server side finished its handshake; out holds any payload
        SessionPayload,           // a data record; out holds its payload (possibly empty)
    };

    virtual ~SecureSession() = default;

    // Bytes a record adds to the packet it carries.
    virtual int Overhead() const = 0;
    // Client side: writes the first handshake record; its length, or -1 when it cannot be built.
    virtual int BuildClientHello(uint8_t* out, int capacity) = 0;
    // Writes packet as a record; its length, or -1 when it does not fit or the session cannot send.
    virtual int EncodeRecord(const uint8_t* packet, int length, uint8_t* out, int capacity) = 0;
    // For a burst of records: writes packet as EncodeRecord would, but leaves its authentication and
    // encipherment to SealRecords, which does them for several records at once; its length, or -1.
    virtual int BeginRecord(const uint8_t* packet, int length, uint8_t* out, int capacity) = 0;
    // Authenticates and enciphers in place the records begun since the last call (records[i] holds the
    // lengths[i] bytes BeginRecord wrote), in the order they were begun.
    virtual void SealRecords(uint8_t* const* records, const int* lengths, int count) = 0;
    // Whether the next record is written with new keys: records begun before it are sealed first.
    virtual bool NextRecordRekeys() const = 0;
    // Takes one received record. A payload goes to out (outLength bytes); a handshake answer goes to reply.
    virtual Outcome DecodeRecord(const uint8_t* record, int length, uint8_t* out, int capacity,
                                 int& outLength, std::vector<uint8_t>& reply, uint64_t now) = 0;
    // Resends or refreshes that are due at now go to out, to be sent raw; false when the session has failed.
    virtual bool Tick(uint64_t now, std::vector<uint8_t>& out) = 0;
};

class SecureSessionFactory {
public:
    virtual ~SecureSessionFactory() = default;
    // keyRefreshExponent: keys are refreshed every 2^exponent records; 0 = never.
    virtual std::unique_ptr<SecureSession> Create(bool clientSide, int keyRefreshExponent) = 0;
};
