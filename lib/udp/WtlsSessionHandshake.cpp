// The secure session's handshake: hellos, key exchange, master secret and finished messages.
#include "udp/WtlsSession.h"

#include "utils/LogSink.h"

#include <crypto++/integer.h>
#include <crypto++/misc.h>
#include <crypto++/osrng.h>
#include <crypto++/randpool.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Runs the anonymous key agreement in four messages, with DecodeHandshake choosing the handler by
// role and state. The client's StartClient is answered by ProcessClientHello and BuildServerHello,
// then ProcessServerHello and BuildClientFinished reply, ProcessClientFinished and
// BuildServerFinished close the server's part, and ProcessServerFinished the client's. Both sides
// append the same bytes in the same order to m_transcript, and the finished values are computed
// over it, so a change in order or content on one side makes the comparison fail. Record counters
// are reset and keys derived after the server's finished message, which itself still travels
// plain.
constexpr uint8_t kClientHello = 1;
constexpr uint8_t kServerHello = 2;
constexpr uint8_t kServerKeyExchange = 12;
constexpr uint8_t kServerHelloDone = 14;
constexpr uint8_t kClientKeyExchange = 16;
constexpr uint8_t kFinished = 20;
constexpr uint8_t kVersion = 1;
constexpr uint8_t kCipherChange = 1;
constexpr uint8_t kAnonymousDiffieHellman = 2;
constexpr uint8_t kParametersFollow = 255;
constexpr uint8_t kBulkRc5 = 3;
constexpr uint8_t kMacMd5 = 7;

// Little-endian fields of a handshake message under construction.
class MessageWriter {
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U16(uint16_t value)
    {
        U8(uint8_t(value));
        U8(uint8_t(value >> 8));
    }
    void Bytes(const uint8_t* data, int length) { m_bytes.insert(m_bytes.end(), data, data + length); }
    // The pointer holds until the next append, which may move the vector's storage; callers fetch
    // it again after adding fields.
    const uint8_t* Data() const { return m_bytes.data(); }
    int Length() const { return int(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads fields of a received message; a read past the end yields zeros and marks the reader failed.
class MessageReader {
public:
    // Keeps a pointer to the caller's payload, which must outlive the reader. Failure is sticky,
    // so a parser can read a whole run of fields and ask Ok() once at the end.
    MessageReader(const uint8_t* data, int length) : m_data(data), m_length(length) {}
    bool Ok() const { return m_ok; }
    int Position() const { return m_at; }
    uint8_t U8()
    {
        uint8_t value = 0;
        Bytes(&value, 1);
        return value;
    }
    uint16_t U16()
    {
        uint8_t bytes[2] = {0, 0};
        Bytes(bytes, 2);
        // Low byte first: the bytes 0x10 0x00 read as 16. A failed read gives 0, which also fails
        // the comparisons with kGroupBytes.
        return uint16_t(bytes[0] | bytes[1] << 8);
    }
    void Bytes(uint8_t* out, int count)
    {
        // Comparing with the bytes left, rather than adding count to m_at, keeps the test free of
        // overflow. A refused read leaves the position where it was and zeroes the output, so no
        // caller sees uninitialized bytes.
        if (!m_ok || count > m_length - m_at) {
            m_ok = false;
            std::memset(out, 0, size_t(count));
            return;
        }
        std::memcpy(out, m_data + m_at, size_t(count));
        m_at += count;
    }
    void Skip(int count)
    {
        if (!m_ok || count > m_length - m_at)
            m_ok = false;
        else
            m_at += count;
    }

private:
    const uint8_t* m_data;
    int m_length;
    int m_at = 0;
    bool m_ok = true;
};

// A new random pool seeded with 32 bytes of the system's cryptographic random source.
bool SeedPool(CryptoPP::RandomPool& pool)
{
    try {
        CryptoPP::SecByteBlock seed(32);
        CryptoPP::OS_GenerateRandomBlock(false, seed.data(), seed.size());
        pool.IncorporateEntropy(seed.data(), seed.size());
        return true;
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}

// Exponent 5 gives a period of 32 records. The server sends the exponent, not the period, and both
// sides convert it here, so they agree on values without a period too: 20 means 0 to both.
uint16_t PeriodOf(int exponent)
{
    // The period is a 16-bit count: exponents of 16 and more do not fit and mean no refresh, as 0 does.
    return exponent > 0 && exponent < 16 ? uint16_t(1u << exponent) : 0;
}

} // namespace

// Returns its result so that a handler can log and leave in one statement. It does not touch
// m_state.
int WtlsSession::Fail(const char* source, const char* what)
{
    LogWrite(LOG_INFO, "WtlsSession", source, "Secure session handshake failed: %s.", what);
    return ResultProtocolError;
}

// Fills a slot with four bytes of the time, low byte first, twelve random bytes and four zeros.
// Just the first 16 bytes travel in the hellos; the receiver zeroes the tail of its copy likewise,
// because the master secret is seeded with the full 20-byte slots.
bool WtlsSession::FormRandom(uint8_t* slot)
{
    CryptoPP::RandomPool pool;
    if (!SeedPool(pool))
        return false;
    const auto seconds = uint32_t(std::time(nullptr));
    for (int i = 0; i < 4; ++i)
        slot[i] = uint8_t(seconds >> (8 * i));
    pool.GenerateBlock(slot + 4, 12);
    std::memset(slot + 16, 0, kRandomSlotBytes - 16);
    return true;
}

bool WtlsSession::AppendTranscript(const uint8_t* data, int length)
{
    // An append that would pass kTranscriptBytes is refused whole, leaving the transcript as it
    // was.
    if (length < 0 || int(m_transcript.size()) + length > kTranscriptBytes)
        return false;
    m_transcript.insert(m_transcript.end(), data, data + length);
    return true;
}

void WtlsSession::RememberProcessed(const uint8_t* payload, int length)
{
    // A payload longer than the buffer is cut, and then cannot match later, because
    // RepeatsProcessed compares the lengths first.
    m_lastProcessed.assign(payload, payload + std::min(length, kHandshakeBufferBytes));
}

bool WtlsSession::RepeatsProcessed(const uint8_t* payload, int length) const
{
    // With nothing remembered there is no repeat, not even for an empty payload. The length test
    // comes before std::equal, which would otherwise read past a shorter payload.
    return !m_lastProcessed.empty() && int(m_lastProcessed.size()) == length &&
           std::equal(m_lastProcessed.begin(), m_lastProcessed.end(), payload);
}

int WtlsSession::SendHandshake(const uint8_t* message, int length)
{
    // This buffer is dropped on return. What reaches the peer is m_lastSent, which StartClient and
    // the answer step of DecodeHandshake copy out.
    uint8_t record[kHandshakeBufferBytes];
    int written = int(sizeof(record));
    const int result = EncodeRecord(record, written, message, length, ContentHandshake, true, false, 0);
    if (result != ResultAccepted)
        return result;
    // A new message starts with its own resend timing and count, so waits spent on the previous
    // one do not count against it.
    m_resendTimerStarted = false;
    m_resendsDue = 0;
    return ResultAccepted;
}

// Must run before the keys for number 0 are derived and after the last plain handshake record,
// which takes a send number too. New PeerRun values start with carriedKeys 0, matching those first
// keys.
void WtlsSession::ResetCountersForKeys()
{
    m_sendCounter = 0;
    m_lastSendRefresh = 0;
    m_current = PeerRun(m_windowSpan);
    m_previous = PeerRun(m_windowSpan);
    m_hasPrevious = false;
    m_peerResetExpected = m_resetOwnCounter = m_noticeHonoured = false;
}

void WtlsSession::ForgetHandshakeSecrets()
{
    if (!m_privateValue.empty())
        CryptoPP::SecureWipeBuffer(m_privateValue.data(), m_privateValue.size());
    m_privateValue.New(0);
    // The wipe has to precede clear(), which sets the size to 0 and would leave the old bytes in
    // the storage. The master secret stays, since later key refreshes derive from it.
    CryptoPP::SecureWipeBuffer(m_transcript.data(), m_transcript.size());
    m_transcript.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Dispatch of handshake records

int WtlsSession::DecodeHandshake(const uint8_t* payload, int length, int type, uint8_t* out, int& outLength)
{
    // outLength comes in as the room in out and goes back as the bytes written. Zeroing it now
    // makes the paths that produce no reply report an empty output.
    const int capacity = outLength;
    outLength = 0;
    // Turns an accepted step into a reply by copying m_lastSent, be it newly built or a resend;
    // other results pass through untouched. On ResultNoRoom the handler has already moved the
    // state on, and m_lastSent still holds the record.
    const auto answer = [&](int result) {
        if (result != ResultAccepted)
            return result;
        if (int(m_lastSent.size()) > capacity)
            return int(ResultNoRoom);
        std::copy(m_lastSent.begin(), m_lastSent.end(), out);
        outLength = int(m_lastSent.size());
        m_outputIsReply = true;
        return int(ResultAccepted);
    };
    if (type != ContentHandshake) {
        // The server has sent its finished message and waits for data, so a record of another type
        // here is swallowed with no output instead of failing the handshake.
        if (m_state == StateServerFinished)
            return ResultAccepted;
        return Fail("DecodeRecord", "a record other than the handshake arrived during the handshake");
    }
    if (m_role == RoleServer) {
        switch (m_state) {
        case StateNew:
            return answer(ProcessClientHello(payload, length));
        case StateServerFlightSent:
            // A repeated client hello means our flight was lost: send it again.
            if (RepeatsProcessed(payload, length))
                return answer(ResultAccepted);
            return answer(ProcessClientFinished(payload, length));
        case StateServerFinished:
            // The remembered payload is now the client's flight. Its repeat means the finished
            // message may be lost, so that is sent again; another handshake record, such as a late
            // copy of the hello, is accepted without a reply.
            return RepeatsProcessed(payload, length) ? answer(ResultAccepted) : int(ResultAccepted);
        default:
            return Fail("DecodeRecord", "an unexpected handshake record");
        }
    }
    switch (m_state) {
    case StateClientHelloSent:
        return answer(ProcessServerHello(payload, length));
    case StateClientFlightSent:
        // The server answers a repeated hello with its flight again; the copy says nothing new.
        if (RepeatsProcessed(payload, length))
            return ResultAccepted;
        // Not passed through the answer step: this message ends the handshake for the client, and
        // there is nothing to send back.
        return ProcessServerFinished(payload, length);
    default:
        return Fail("DecodeRecord", "an unexpected handshake record");
    }
}

// ---------------------------------------------------------------------------------------------------------
// Client hello

int WtlsSession::StartClient(uint8_t* out, int& length)
{
    const int capacity = length;
    length = 0;
    if (m_role != RoleClient || m_state != StateNew)
        return ResultProtocolError;

    // A fresh 128-bit group and a key pair in it, from a pool of its own.
    uint8_t p[kGroupBytes];
    uint8_t g[kGroupBytes];
    try {
        CryptoPP::RandomPool pool;
        if (!SeedPool(pool))
            return Fail("StartClient", "no system randomness");
        m_dh.AccessGroupParameters().GenerateRandomWithKeySize(pool, 128);
        const CryptoPP::DL_GroupParameters_IntegerBased& group = m_dh.GetGroupParameters();
        // p and g go into fixed 16-byte fields, and the server refuses other sizes, so a group of
        // another length is rejected before it is encoded.
        if (group.GetModulus().ByteCount() != size_t(kGroupBytes) ||
            m_dh.PublicKeyLength() != size_t(kGroupBytes))
            return Fail("StartClient", "the generated group is not 16 bytes");
        group.GetModulus().Encode(p, kGroupBytes);
        // Encode writes big-endian and pads in front: a generator of 3 becomes fifteen zero bytes
        // and 0x03.
        group.GetSubgroupGenerator().Encode(g, kGroupBytes);
        m_privateValue.New(m_dh.PrivateKeyLength());
        m_publicValue.New(m_dh.PublicKeyLength());
        m_dh.GenerateKeyPair(pool, m_privateValue, m_publicValue);
    } catch (const CryptoPP::Exception&) {
        return Fail("StartClient", "the group could not be generated");
    }
    if (!FormRandom(m_clientRandom))
        return Fail("StartClient", "no system randomness");

    MessageWriter hello;
    hello.U8(kClientHello);
    hello.U8(kVersion);
    // The slot is 20 bytes long, but its last four are zeros that the server fills in itself.
    hello.Bytes(m_clientRandom, 16);
    hello.U8(0);  // session id length
    hello.U16(1); // key exchange offers
    hello.U8(kAnonymousDiffieHellman);
    hello.U8(kParametersFollow);
    // 2 * 16 + 4 = 36: p and g, each with its two-byte length. ProcessClientHello reads past this
    // field without using it.
    hello.U16(2 * kGroupBytes + 4);
    hello.U8(0); // exponent length
    hello.U16(kGroupBytes);
    hello.Bytes(p, kGroupBytes);
    hello.U16(kGroupBytes);
    hello.Bytes(g, kGroupBytes);
    hello.U16(0); // trusted keys
    hello.U8(1);  // cipher suites
    hello.U8(kBulkRc5);
    hello.U8(kMacMd5);
    hello.U8(0); // compression
    hello.U8(0); // sequence number mode
    hello.U8(0); // key refresh
    // The whole message enters the transcript, 70 bytes here, just as the server appends the
    // payload it receives.
    if (!AppendTranscript(hello.Data(), hello.Length()))
        return ResultProtocolError;
    const int result = SendHandshake(hello.Data(), hello.Length());
    if (result != ResultAccepted)
        return result;
    if (int(m_lastSent.size()) > capacity)
        return ResultNoRoom;
    std::copy(m_lastSent.begin(), m_lastSent.end(), out);
    length = int(m_lastSent.size());
    // Set last, so that a failure above leaves the session in StateNew.
    m_state = StateClientHelloSent;
    return ResultAccepted;
}

// ---------------------------------------------------------------------------------------------------------
// Server flight

int WtlsSession::ProcessClientHello(const uint8_t* payload, int length)
{
    MessageReader in(payload, length);
    if (in.U8() != kClientHello || in.U8() != kVersion)
        return Fail("ProcessClientHello", "not a client hello of version 1");
    in.Bytes(m_clientRandom, 16);
    std::memset(m_clientRandom + 16, 0, kRandomSlotBytes - 16);
    // The inner call reads the length byte and the outer one steps over that many bytes; a length
    // beyond the payload marks the reader failed.
    in.Skip(in.U8()); // session id
    const int offers = in.U16();
    uint8_t p[kGroupBytes] = {};
    uint8_t g[kGroupBytes] = {};
    // Each offer overwrites p and g, so the last one is used. A large count in a short message
    // cannot keep the loop running: the reader fails, and either a length test or Ok() ends it.
    for (int i = 0; i < offers && in.Ok(); ++i) {
        in.U8();  // suite
        in.U8();  // parameter index
        in.U16(); // parameter length
        in.U8();  // exponent length
        if (in.U16() != kGroupBytes)
            return Fail("ProcessClientHello", "a modulus that is not 16 bytes");
        in.Bytes(p, kGroupBytes);
        if (in.U16() != kGroupBytes)
            return Fail("ProcessClientHello", "a generator that is not 16 bytes");
        in.Bytes(g, kGroupBytes);
    }
    in.U16(); // trusted keys
    in.U8();  // cipher suites
    in.U8();  // bulk cipher
    in.U8();  // MAC
    in.U8();  // compression
    in.U8();  // sequence number mode
    in.U8();  // key refresh
    // One test covers the reads above, since failure is sticky. Without an offer p and g would
    // still be zeros, hence the second condition.
    if (!in.Ok() || offers == 0)
        return Fail("ProcessClientHello", "a short client hello");
    if (!AppendTranscript(payload, length))
        return Fail("ProcessClientHello", "the transcript is full");
    // Kept so that a repeat of this hello in StateServerFlightSent is answered with the stored
    // flight, not parsed as a client finished.
    RememberProcessed(payload, length);
    return BuildServerHello(p, g);
}

int WtlsSession::BuildServerHello(const uint8_t* pBytes, const uint8_t* gBytes)
{
    if (!FormRandom(m_serverRandom))
        return Fail("BuildServerHello", "no system randomness");
    m_refreshPeriod = PeriodOf(m_refreshExponent);

    // The client chose the group; refuse values that are no group at all rather than compute with them.
    const CryptoPP::Integer p(pBytes, kGroupBytes);
    const CryptoPP::Integer g(gBytes, kGroupBytes);
    // Leaves g from 2 to p - 2. With 1 or p - 1 the powers take at most two values, so the agreed
    // secret would be known beforehand. A zero p is even and is refused by the first test.
    if (!p.IsOdd() || p.BitCount() < 64 || g <= CryptoPP::Integer::One() || g >= p - CryptoPP::Integer::One())
        return Fail("BuildServerHello", "the offered group is not usable");
    uint8_t publicValue[kGroupBytes];
    try {
        CryptoPP::RandomPool pool;
        if (!SeedPool(pool))
            return Fail("BuildServerHello", "no system randomness");
        m_dh.AccessGroupParameters().Initialize(p, g);
        m_privateValue.New(m_dh.PrivateKeyLength());
        m_publicValue.New(m_dh.PublicKeyLength());
        m_dh.GenerateKeyPair(pool, m_privateValue, m_publicValue);
        // The library's public value is as long as the modulus, while the wire field is 16 bytes.
        // With a 64-bit p the 8 bytes are re-encoded with eight zeros in front.
        CryptoPP::Integer(m_publicValue.data(), m_publicValue.size()).Encode(publicValue, kGroupBytes);
    } catch (const CryptoPP::Exception&) {
        return Fail("BuildServerHello", "no key pair in the offered group");
    }

    MessageWriter flight;
    flight.U8(kServerHello);
    flight.U8(kVersion);
    flight.Bytes(m_serverRandom, 16);
    flight.U8(0); // session id length
    flight.U8(1); // selected key exchange
    flight.U8(kBulkRc5);
    flight.U8(kMacMd5);
    flight.U8(0); // compression
    flight.U8(0); // sequence number mode
    // The raw exponent is sent; the client applies PeriodOf to it and arrives at the period set
    // above.
    flight.U8(uint8_t(m_refreshExponent));
    flight.U8(kServerKeyExchange);
    flight.U8(0); // parameter specifier
    flight.U16(kGroupBytes);
    flight.Bytes(publicValue, kGroupBytes);
    flight.U8(kServerHelloDone);
    if (!AppendTranscript(flight.Data(), flight.Length()))
        return Fail("BuildServerHello", "the transcript is full");
    const int result = SendHandshake(flight.Data(), flight.Length());
    if (result != ResultAccepted)
        return result;
    m_state = StateServerFlightSent;
    return ResultAccepted;
}

// ---------------------------------------------------------------------------------------------------------
// Client flight

int WtlsSession::ProcessServerHello(const uint8_t* payload, int length)
{
    MessageReader in(payload, length);
    if (in.U8() != kServerHello || in.U8() != kVersion)
        return Fail("ProcessServerHello", "not a server hello of version 1");
    in.Bytes(m_serverRandom, 16);
    std::memset(m_serverRandom + 16, 0, kRandomSlotBytes - 16);
    in.U8(); // session id length: nothing follows it
    in.U8(); // selected key exchange
    const uint8_t bulk = in.U8();
    in.U8(); // MAC
    in.U8(); // compression
    in.U8(); // sequence number mode
    const uint8_t exponent = in.U8();
    if (in.U8() != kServerKeyExchange)
        return Fail("ProcessServerHello", "no server key exchange");
    in.U8(); // parameter specifier
    if (in.U16() != kGroupBytes)
        return Fail("ProcessServerHello", "a public value that is not 16 bytes");
    uint8_t serverPublic[kGroupBytes];
    in.Bytes(serverPublic, kGroupBytes);
    // A short message reads as 0 here and so fails the first comparison already.
    if (in.U8() != kServerHelloDone || !in.Ok())
        return Fail("ProcessServerHello", "a short server flight");
    m_refreshPeriod = PeriodOf(exponent);
    // Appended before the client's own flight is built, because the client's verify data must
    // cover the server's 46 bytes.
    if (!AppendTranscript(payload, length))
        return Fail("ProcessServerHello", "the transcript is full");
    RememberProcessed(payload, length);
    if (!ComputeMasterSecret(serverPublic))
        return Fail("ProcessServerHello", "no agreement with the server's public value");
    if (bulk != kBulkRc5)
        return Fail("ProcessServerHello", "a bulk cipher other than RC5");
    return BuildClientFinished();
}

bool WtlsSession::ComputeMasterSecret(const uint8_t* peerPublic)
{
    // The private value exists once StartClient or BuildServerHello has made the key pair; without
    // it there is nothing to agree with.
    if (m_privateValue.empty())
        return false;
    CryptoPP::SecByteBlock preMaster(kGroupBytes);
    try {
        const CryptoPP::Integer peer(peerPublic, kGroupBytes);
        CryptoPP::SecByteBlock peerValue(m_dh.PublicKeyLength());
        // Undoes the padding of the wire field: the library expects exactly PublicKeyLength()
        // bytes. With an 8-byte modulus, a value that needs 9 bytes cannot be in the group and is
        // refused.
        if (peer.ByteCount() > peerValue.size())
            return false;
        peer.Encode(peerValue.data(), peerValue.size());
        CryptoPP::SecByteBlock agreed(m_dh.AgreedValueLength());
        // The size test protects the copy below, whose offset would otherwise go negative. The
        // last argument makes the library validate the peer's public value, and a bad one returns
        // false.
        if (agreed.size() > preMaster.size() || !m_dh.Agree(agreed, m_privateValue, peerValue, true))
            return false;
        // The agreed value as 16 bytes, big-endian.
        std::memset(preMaster.data(), 0, preMaster.size());
        // Right-aligned: an 8-byte agreed value lands at offset 8, behind eight zeros. Both sides
        // must pad alike, or their master secrets differ.
        std::memcpy(preMaster.data() + preMaster.size() - agreed.size(), agreed.data(), agreed.size());
    } catch (const CryptoPP::Exception&) {
        return false;
    }
    // The client's random comes first on both sides, whichever role runs this; swapping the two on
    // one side would give different secrets.
    uint8_t seed[2 * kRandomSlotBytes];
    std::memcpy(seed, m_clientRandom, kRandomSlotBytes);
    std::memcpy(seed + kRandomSlotBytes, m_serverRandom, kRandomSlotBytes);
    const bool ok = ExpandSecret(preMaster.data(), kGroupBytes, "master secret", seed, int(sizeof(seed)),
                                 m_masterSecret.data(), kMasterSecretBytes);
    CryptoPP::SecureWipeBuffer(preMaster.data(), preMaster.size());
    return ok;
}

int WtlsSession::BuildClientFinished()
{
    uint8_t publicValue[kGroupBytes];
    CryptoPP::Integer(m_publicValue.data(), m_publicValue.size()).Encode(publicValue, kGroupBytes);
    MessageWriter flight;
    flight.U8(kClientKeyExchange);
    flight.U16(kGroupBytes);
    flight.Bytes(publicValue, kGroupBytes);
    flight.U8(kCipherChange);
    // The exchange part, 1 + 2 + 16 + 1 = 20 bytes, goes in before the verify data is computed.
    // That data thus covers 70 + 46 + 20 = 136 bytes when the hello carries one offer.
    if (!AppendTranscript(flight.Data(), flight.Length()))
        return Fail("BuildClientFinished", "the transcript is full");
    uint8_t verify[kVerifyBytes];
    if (!ExpandSecret(m_masterSecret.data(), kMasterSecretBytes, "client finished", m_transcript.data(),
                      int(m_transcript.size()), verify, kVerifyBytes))
        return Fail("BuildClientFinished", "the transcript is too long");
    flight.U8(kFinished);
    flight.Bytes(verify, kVerifyBytes);
    // Adds the finished part alone, since the first 20 bytes are in already: of the 33 bytes of
    // the flight, the last 13 start at 33 - 1 - 12 = 20. The server's verify data covers them too.
    if (!AppendTranscript(flight.Data() + flight.Length() - 1 - kVerifyBytes, 1 + kVerifyBytes))
        return Fail("BuildClientFinished", "the transcript is full");
    const int result = SendHandshake(flight.Data(), flight.Length());
    if (result != ResultAccepted)
        return result;
    m_state = StateClientFlightSent;
    return ResultAccepted;
}

// ---------------------------------------------------------------------------------------------------------
// Finished messages

int WtlsSession::ProcessClientFinished(const uint8_t* payload, int length)
{
    MessageReader in(payload, length);
    if (in.U8() != kClientKeyExchange)
        return Fail("ProcessClientFinished", "no client key exchange");
    if (in.U16() != kGroupBytes)
        return Fail("ProcessClientFinished", "a public value that is not 16 bytes");
    uint8_t clientPublic[kGroupBytes];
    in.Bytes(clientPublic, kGroupBytes);
    if (in.U8() != kCipherChange)
        return Fail("ProcessClientFinished", "no cipher change");
    // Splits the payload where the client split it, at 20 bytes: what lies before is covered by
    // the client's verify data, and what follows carries that data.
    const int exchangeEnd = in.Position();
    if (in.U8() != kFinished)
        return Fail("ProcessClientFinished", "no finished message");
    uint8_t verify[kVerifyBytes];
    in.Bytes(verify, kVerifyBytes);
    // Must come before the transcript is touched. It also guarantees that the 13 bytes appended
    // from exchangeEnd further down are inside the payload.
    if (!in.Ok())
        return Fail("ProcessClientFinished", "a short client flight");
    if (!AppendTranscript(payload, exchangeEnd))
        return Fail("ProcessClientFinished", "the transcript is full");
    if (!ComputeMasterSecret(clientPublic))
        return Fail("ProcessClientFinished", "no agreement with the client's public value");
    uint8_t expected[kVerifyBytes];
    if (!ExpandSecret(m_masterSecret.data(), kMasterSecretBytes, "client finished", m_transcript.data(),
                      int(m_transcript.size()), expected, kVerifyBytes))
        return Fail("ProcessClientFinished", "the transcript is too long");
    // Compares in time that does not depend on where the buffers differ. A match shows that the
    // client holds the same master secret and saw the same messages.
    if (!CryptoPP::VerifyBufsEqual(expected, verify, kVerifyBytes))
        return Fail("ProcessClientFinished", "the client's verify data does not match");
    if (!AppendTranscript(payload + exchangeEnd, 1 + kVerifyBytes))
        return Fail("ProcessClientFinished", "the transcript is full");
    // From here a repeat of this flight is recognized in StateServerFinished and answered with the
    // stored finished message.
    RememberProcessed(payload, length);
    return BuildServerFinished();
}

int WtlsSession::BuildServerFinished()
{
    // Only the cipher change byte is added. The client does the same in ProcessServerFinished, so
    // the server's finished message itself stays out of the transcript on both sides.
    const uint8_t marker = kCipherChange;
    if (!AppendTranscript(&marker, 1))
        return Fail("BuildServerFinished", "the transcript is full");
    uint8_t message[2 + kVerifyBytes] = {kCipherChange, kFinished};
    if (!ExpandSecret(m_masterSecret.data(), kMasterSecretBytes, "server finished", m_transcript.data(),
                      int(m_transcript.size()), message + 2, kVerifyBytes))
        return Fail("BuildServerFinished", "the transcript is too long");
    // Still plain: the keys come after it.
    const int result = SendHandshake(message, int(sizeof(message)));
    if (result != ResultAccepted)
        return result;
    // Has to follow SendHandshake: that record takes a send number, and resetting earlier would
    // leave the first enciphered record at 1 instead of 0.
    ResetCountersForKeys();
    // Labels name the sender, not the local role: what the server sends with is what the client
    // receives with, so ProcessServerFinished uses the same two labels with the directions
    // exchanged.
    DeriveKeys("server expansion", 0, DirectionSend);
    DeriveKeys("client expansion", 0, DirectionReceive);
    // Not established yet, as the finished message may be lost. m_lastSent and m_lastProcessed are
    // therefore kept, ready for a repeated client flight.
    m_state = StateServerFinished;
    return ResultAccepted;
}

int WtlsSession::ProcessServerFinished(const uint8_t* payload, int length)
{
    MessageReader in(payload, length);
    if (in.U8() != kCipherChange)
        return Fail("ProcessServerFinished", "no cipher change");
    if (in.U8() != kFinished)
        return Fail("ProcessServerFinished", "no finished message");
    uint8_t verify[kVerifyBytes];
    in.Bytes(verify, kVerifyBytes);
    if (!in.Ok())
        return Fail("ProcessServerFinished", "a short server finished");
    const uint8_t marker = kCipherChange;
    if (!AppendTranscript(&marker, 1))
        return Fail("ProcessServerFinished", "the transcript is full");
    uint8_t expected[kVerifyBytes];
    if (!ExpandSecret(m_masterSecret.data(), kMasterSecretBytes, "server finished", m_transcript.data(),
                      int(m_transcript.size()), expected, kVerifyBytes))
        return Fail("ProcessServerFinished", "the transcript is too long");
    // The comparison precedes the reset and the key derivation, so a message that does not match
    // leaves counters and keys alone.
    if (!CryptoPP::VerifyBufsEqual(expected, verify, kVerifyBytes))
        return Fail("ProcessServerFinished", "the server's verify data does not match");
    ResetCountersForKeys();
    DeriveKeys("server expansion", 0, DirectionReceive);
    DeriveKeys("client expansion", 0, DirectionSend);
    m_state = StateEstablished;
    ForgetHandshakeSecrets();
    // The client has nothing left to repeat, and an emptied m_lastProcessed matches no payload in
    // RepeatsProcessed.
    m_lastSent.clear();
    m_lastProcessed.clear();
    return ResultClientEstablished;
}
