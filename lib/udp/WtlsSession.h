// The secure session of one connection: records, key schedule and handshake.
#pragma once

#include "udp/Md5Mac.h"
#include "udp/Rc5Cipher.h"
#include "udp/RecordWindow.h"
#include "udp/SecureSession.h"

#include <crypto++/dh.h>
#include <crypto++/secblock.h>

#include <array>
#include <cstdint>
#include <vector>

// A small record protocol in the manner of WTLS. The client offers a freshly generated 128-bit Diffie-Hellman
// group; both sides agree a master secret and prove it with finished messages over the transcript; from then
// on every record is enciphered with RC5 (each 8-byte block by itself) and authenticated with MD5-MAC, and
// the keys are derived anew every 2^e records when the server asks for that.
//
// Records (integers little-endian): a header byte (content type in bits 7-4, 4 enciphered, 2 sequence number
// present, 1 length present), the u16 sequence number, an optional u16 length, and the body; an enciphered
// body is aligned to 4 bytes with zeros and holds payload, tag, k zero bytes and k, in whole 8-byte blocks.
//
// Record numbers restart at 0 on both sides once a sender's count passes 32768: the sender announces it with
// a sequence-reset notice; the receiver restarts its own count at once, and the sender does when the
// receiver's new records arrive. The keys stay as they were, so a record sent before the restart cannot be
// told from one sent after it by its keys: the receiver keeps the window of the peer's last run beside the
// current one, and takes the peer's numbers as a new run only when a restart is due and a number falls far
// below the current run's. So a record sent before the restart that arrives after the new ones is still taken
// once, and the new run goes on; no window is ever emptied by a notice.
//
// The exchange is anonymous: nothing authenticates the server, and a 128-bit group is weak by today's
// standards. Peers speak exactly this, so it stays. Numbers repeat from run to run under the same keys, so a
// replay of a record from two runs back cannot be told from a new one either.
class WtlsSession final : public SecureSession {
public:
    enum Role { RoleClient, RoleServer };

    enum HandshakeState {
        StateNew = 0,              // a server waits for the client hello
        StateClientHelloSent = 1,  // client
        StateServerFlightSent = 3, // server
        StateClientFlightSent = 5, // client
        StateServerFinished = 6,   // server: finished sent, keys derived, waiting for the first data record
        StateEstablished = 7,
    };

    enum ContentType {
        ContentSequenceReset = 1,
        ContentAlert = 2,
        ContentHandshake = 3,
        ContentApplication = 4,
    };

    // Results of the record operations.
    enum Result {
        ResultAccepted = 0,
        ResultClientEstablished = 2,
        ResultServerEstablished = 3,
        ResultRefused = 4,       // malformed, too old, plain when it should be enciphered, or not authentic
        ResultProtocolError = 5, // handshake failure, or no cipher yet
        ResultNoRoom = 6,        // the output buffer is too small
    };

    enum Direction { DirectionSend, DirectionReceive };

    static constexpr int kBlockBytes = 8;
    static constexpr int kOverheadBytes = kBlockBytes + 21;
    static constexpr int kRandomSlotBytes = 20;
    static constexpr int kMasterSecretBytes = 20;
    static constexpr int kKeyBlockBytes = 64;
    static constexpr int kHandshakeBufferBytes = 1024;
    static constexpr int kTranscriptBytes = 2048;
    static constexpr int kPrfInputBytes = 256;
    static constexpr int kGroupBytes = 16;
    static constexpr int kVerifyBytes = 12;
    // While a restart is due, a number below this that arrived before opens a new run when it is as far below
    // the highest (or is 0): a link does not repeat a record that late.
    static constexpr uint16_t kRestartSeenBelow = 32;
    // Keys a record of a new run's first refresh period may have been sealed with, tried in turn.
    static constexpr int kCarriedKeyTries = 16;
    static constexpr uint16_t kSequenceResetAbove = 32768;
    static constexpr int64_t kResendMs = 2000;
    static constexpr int kResendDueLimit = 5;
    static constexpr int64_t kSequenceResetSpacingMs = 2000;

    // resetAbove: the count past which a sequence reset is announced. Tests lower it, so that a connection
    // restarts its record numbers sooner; the replay window spans a quarter of it, at most
    // RecordWindow::kSpan.
    explicit WtlsSession(Role role, uint16_t resetAbove = kSequenceResetAbove);
    ~WtlsSession() override;
    WtlsSession(const WtlsSession&) = delete;
    WtlsSession& operator=(const WtlsSession&) = delete;

    // How the connection drives the session.
    int Overhead() const override { return kOverheadBytes; }
    int BuildClientHello(uint8_t* out, int capacity) override;
    int EncodeRecord(const uint8_t* packet, int length, uint8_t* out, int capacity) override;
    int BeginRecord(const uint8_t* packet, int length, uint8_t* out, int capacity) override;
    void SealRecords(uint8_t* const* records, const int* lengths, int count) override;
    bool NextRecordRekeys() const override;
    Outcome DecodeRecord(const uint8_t* record, int length, uint8_t* out, int capacity, int& outLength,
                         std::vector<uint8_t>& reply, uint64_t now) override;
    bool Tick(uint64_t now, std::vector<uint8_t>& out) override;

    // The record layer. Buffer lengths are passed as capacity and come back as the bytes written.

    // One record of contentType; withSequence takes the next send number (refreshing the send keys when due);
    // withLength writes lengthValue as the optional length field.
    int EncodeRecord(uint8_t* out, int& length, const uint8_t* payload, int payloadLength, int contentType,
                     bool withSequence, bool withLength, uint16_t lengthValue);
    // An application-data record; only once established.
    int WrapApplicationData(const uint8_t* payload, int length, uint8_t* out, int& outLength);
    // One received record. Accepted: out holds the payload (possibly empty) or, when OutputIsReply, a
    // handshake record to send back. Established results: out holds the server's first payload, if any.
    int DecodeRecord(uint64_t now, const uint8_t* record, int length, uint8_t* out, int& outLength);
    // Handshake resends and sequence-reset notices that are due; out receives a record to send (length 0
    // when none). ResultProtocolError when the handshake has waited too long.
    int Tick(uint64_t now, uint8_t* out, int& length);
    // Server side, before the handshake: records are keyed anew every 2^exponent records (0 = never).
    bool SetKeyRefresh(uint16_t exponent);
    // Derives the key block of one direction for sequence number sequence and keys its cipher and MAC.
    void DeriveKeys(const char* label, uint16_t sequence, Direction direction);
    // The pseudo-random function: one MD5-MAC block over label || seed, keyed with the first 16 bytes of the
    // secret (zero-padded), repeated to length bytes. False when label and seed exceed kPrfInputBytes.
    static bool ExpandSecret(const uint8_t* secret, int secretLength, const char* label, const uint8_t* seed,
                             int seedLength, uint8_t* out, int length);
    static bool Prf(const uint8_t* secret, int secretLength, const uint8_t* input, int inputLength,
                    uint8_t* out);
    // The enciphered block of a record; payload and out may be the same buffer but must not overlap
    // otherwise.
    int EncryptPayload(const uint8_t* payload, int length, uint8_t* out, int& outLength);
    // The enciphered block's layout, in the clear and with room for the tag, for SealRecords to finish.
    int LayOutPayload(const uint8_t* payload, int length, uint8_t* out, int& outLength) const;
    // The enciphered block's size for a payload of length bytes into capacity (0 when it does not fit) and
    // its fill count.
    int FitBody(int length, int& capacity, int& fill) const;
    int DecryptPayload(const uint8_t* block, int length, uint8_t* out, int& outLength);

    // The handshake.

    // Client side: the client hello as a record into out.
    int StartClient(uint8_t* out, int& length);

    // Whether the last accepted DecodeRecord produced a record to send rather than a payload.
    bool OutputIsReply() const { return m_outputIsReply; }
    Role GetRole() const { return m_role; }
    HandshakeState State() const { return m_state; }
    bool EncryptionActive() const { return m_encryptionActive; }
    uint16_t SendCounter() const { return m_sendCounter; }
    // The highest number of the peer's current run.
    uint16_t HighestReceived() const { return m_current.window.Highest(); }
    uint16_t KeyRefreshPeriod() const { return m_refreshPeriod; }
    uint16_t LastSendRefresh() const { return m_lastSendRefresh; }
    // The number the keys of the peer's highest record were derived for.
    uint16_t LastReceiveRefresh() const { return KeyIndexIn(m_current, m_current.window.Highest()); }
    // Whether the peer's count may restart: a notice was sent or honoured, and no new run has begun since.
    bool ResetExpected() const { return m_peerResetExpected; }

private:
    struct ReceiveKeys {
        Rc5Cipher cipher;
        Md5Mac mac;
    };
    // Receive keys by the number they were derived for; the few in use are kept.
    struct KeptKeys {
        bool derived = false;
        uint16_t index = 0;
        uint64_t lastUse = 0;
        ReceiveKeys keys;
    };
    static constexpr size_t kKeptKeys = 4;
    // One run of the peer's record numbers: its window, and the keys its records up to the first refresh were
    // sealed with (those the peer had when its count restarted; from the handshake in the first run).
    struct PeerRun {
        explicit PeerRun(int span) : window(span) {}
        RecordWindow window;
        uint16_t carriedKeys = 0; // those that read the run's last record of the first period
        uint16_t restartKeys = 0; // those the peer had as far as its previous run arrived here
        bool carriedKnown = true; // in the first run: those from the handshake
    };
    // Where a received record's number places it.
    enum Placement { InCurrentRun, InPreviousRun, OpensNewRun, Refused };

    // A key block and the cipher and MAC keyed from it.
    void MakeKeyBlock(const char* label, uint16_t sequence, uint8_t* block) const;
    int Decrypt(ReceiveKeys& keys, const uint8_t* block, int length, uint8_t* out, int& outLength);
    ReceiveKeys& ReceiveKeysFor(uint16_t index);
    // The number the keys of record sequence of a run were derived for.
    uint16_t KeyIndexIn(const PeerRun& run, uint16_t sequence) const;
    Placement Place(uint16_t sequence) const;
    bool PeerMayRestart() const;
    // Deciphers an enciphered body of record sequence placed so; keys tells which keys read it.
    int DecryptPlaced(Placement placement, uint16_t sequence, const uint8_t* block, int length, uint8_t* out,
                      int& outLength, uint16_t& keys);
    // The record proved authentic: its number arrives in its run.
    void TakeNumber(Placement placement, uint16_t sequence, uint16_t keys);
    void HonourResetNotice();
    void RestartOwnCount();
    const char* OwnLabel() const;
    const char* PeerLabel() const;

    int DecodeHandshake(const uint8_t* payload, int length, int type, uint8_t* out, int& outLength);
    int ProcessClientHello(const uint8_t* payload, int length);
    int BuildServerHello(const uint8_t* p, const uint8_t* g);
    int ProcessServerHello(const uint8_t* payload, int length);
    bool ComputeMasterSecret(const uint8_t* peerPublic);
    int BuildClientFinished();
    int ProcessClientFinished(const uint8_t* payload, int length);
    int BuildServerFinished();
    int ProcessServerFinished(const uint8_t* payload, int length);

    // Sends message as a handshake record: kept as the last record sent, and the resend timer restarts.
    int SendHandshake(const uint8_t* message, int length);
    bool AppendTranscript(const uint8_t* data, int length);
    void RememberProcessed(const uint8_t* payload, int length);
    bool RepeatsProcessed(const uint8_t* payload, int length) const;
    bool FormRandom(uint8_t* slot);
    void ResetCountersForKeys();
    void ForgetHandshakeSecrets();
    int Fail(const char* source, const char* what);

    Role m_role;
    HandshakeState m_state = StateNew;
    uint16_t m_resetAbove;
    int m_windowSpan;   // of the replay window
    int m_restartBelow; // a new run of the peer's count is among its first this-many numbers when it arrives
    int m_restartGap;   // a run's numbers this far above its highest belong to the run before it

    uint16_t m_sendCounter = 0;
    uint16_t m_handshakeHighest = 0; // the highest number of a plain handshake record
    uint16_t m_lastSendRefresh = 0;
    uint16_t m_refreshPeriod = 0;
    uint16_t m_refreshExponent = 0;
    bool m_peerResetExpected = false;
    bool m_resetOwnCounter = false; // our notice went out: our count restarts with the peer's new run
    bool m_noticeHonoured = false;  // a notice of the peer's current run has restarted our count

    PeerRun m_current{m_windowSpan};
    PeerRun m_previous{m_windowSpan};
    bool m_hasPrevious = false;

    bool m_encryptionActive = false;
    Rc5Cipher m_sendCipher;
    std::array<KeptKeys, kKeptKeys> m_receiveKeys;
    uint64_t m_keyUses = 0;
    bool m_hasReceiveKeys = false;
    Md5Mac m_sendMac;

    CryptoPP::DH m_dh;
    CryptoPP::SecByteBlock m_privateValue;
    CryptoPP::SecByteBlock m_publicValue;

    uint8_t m_clientRandom[kRandomSlotBytes] = {};
    uint8_t m_serverRandom[kRandomSlotBytes] = {};
    CryptoPP::SecByteBlock m_masterSecret{kMasterSecretBytes};
    std::vector<uint8_t> m_transcript;
    std::vector<uint8_t> m_lastProcessed; // the last handshake payload processed
    std::vector<uint8_t> m_lastSent;      // the last record sent during the handshake
    bool m_outputIsReply = false;
    bool m_deferSeal = false;         // EncodeRecord lays the body out for SealRecords
    CryptoPP::SecByteBlock m_scratch; // deciphered records that do not fit the caller's buffer

    bool m_resendTimerStarted = false;
    uint64_t m_lastHandshakeTime = 0;
    int m_resendsDue = 0;
    bool m_resetNoticeSent = false;
    uint64_t m_lastResetNotice = 0;
};
