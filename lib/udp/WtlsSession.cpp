// The secure session's record layer: record framing, sequence window, key schedule and record encryption.
#include "udp/WtlsSession.h"

#include <crypto++/misc.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kHeaderEnciphered = 4;
constexpr uint8_t kHeaderSequence = 2;
constexpr uint8_t kHeaderLength = 1;
// Bytes authenticated and enciphered at a time: four MD5 blocks and the thirty-two cipher blocks the vector
// cipher takes at once, still in the nearest cache when the second of the two reads them.
constexpr int kInterleaveBytes = 256;

uint16_t LoadLe16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void StoreLe16(uint16_t value, uint8_t* p)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

} // namespace

WtlsSession::WtlsSession(Role role) : m_role(role)
{
}

WtlsSession::~WtlsSession()
{
    ForgetHandshakeSecrets();
    CryptoPP::SecureWipeBuffer(m_masterSecret.data(), m_masterSecret.size());
}

const char* WtlsSession::OwnLabel() const
{
    return m_role == RoleClient ? "client expansion" : "server expansion";
}

const char* WtlsSession::PeerLabel() const
{
    return m_role == RoleClient ? "server expansion" : "client expansion";
}

// ---------------------------------------------------------------------------------------------------------
// The connection's side

int WtlsSession::BuildClientHello(uint8_t* out, int capacity)
{
    int length = capacity;
    return StartClient(out, length) == ResultAccepted ? length : -1;
}

int WtlsSession::EncodeRecord(const uint8_t* packet, int length, uint8_t* out, int capacity)
{
    int written = capacity;
    return WrapApplicationData(packet, length, out, written) == ResultAccepted ? written : -1;
}

int WtlsSession::BeginRecord(const uint8_t* packet, int length, uint8_t* out, int capacity)
{
    m_deferSeal = true;
    const int written = EncodeRecord(packet, length, out, capacity);
    m_deferSeal = false;
    return written;
}

bool WtlsSession::NextRecordRekeys() const
{
    return m_refreshPeriod != 0 && uint16_t(m_sendCounter - m_lastSendRefresh) > m_refreshPeriod;
}

void WtlsSession::SealRecords(uint8_t* const* records, const int* lengths, int count)
{
    // Each body (after the header and its alignment) holds payload, room for the tag, k zeros and k; the
    // tags of up to Md5Mac::kLanes bodies are made together.
    uint8_t* bodies[Md5Mac::kLanes];
    int bodyLengths[Md5Mac::kLanes];
    const uint8_t* payloads[Md5Mac::kLanes];
    size_t payloadLengths[Md5Mac::kLanes];
    uint8_t* tags[Md5Mac::kLanes];
    int group = 0;
    const auto seal = [&] {
        m_sendMac.TagMany(payloads, payloadLengths, tags, group);
        for (int i = 0; i < group; ++i)
            m_sendCipher.Encrypt(bodies[i], bodies[i], size_t(bodyLengths[i]));
        group = 0;
    };
    for (int i = 0; i < count; ++i) {
        const uint8_t header = records[i][0];
        const int headerLength =
            1 + ((header & kHeaderSequence) ? 2 : 0) + ((header & kHeaderLength) ? 2 : 0);
        const int at = headerLength + 4 - headerLength % 4;
        const int bodyLength = lengths[i] - at;
        if (!(header & kHeaderEnciphered) || bodyLength < Md5Mac::kTagBytes + 1 ||
            bodyLength % kBlockBytes != 0)
            continue; // begun in the clear: it goes as it is
        uint8_t* body = records[i] + at;
        bodies[group] = body;
        bodyLengths[group] = bodyLength;
        payloads[group] = body;
        payloadLengths[group] = size_t(bodyLength - Md5Mac::kTagBytes - 1 - body[bodyLength - 1]);
        tags[group] = body + payloadLengths[group];
        if (++group == Md5Mac::kLanes)
            seal();
    }
    if (group > 0)
        seal();
}

SecureSession::Outcome WtlsSession::DecodeRecord(const uint8_t* record, int length, uint8_t* out,
                                                 int capacity, int& outLength, std::vector<uint8_t>& reply,
                                                 uint64_t now)
{
    outLength = capacity;
    switch (DecodeRecord(now, record, length, out, outLength)) {
    case ResultAccepted:
        if (m_outputIsReply) {
            reply.assign(out, out + outLength);
            outLength = 0;
            return SessionContinue;
        }
        return m_state == StateEstablished ? SessionPayload : SessionContinue;
    case ResultClientEstablished:
        return SessionClientEstablished;
    case ResultServerEstablished:
        return SessionServerEstablished;
    default:
        outLength = 0;
        return SessionFailed;
    }
}

bool WtlsSession::Tick(uint64_t now, std::vector<uint8_t>& out)
{
    uint8_t record[kHandshakeBufferBytes + kOverheadBytes];
    int length = int(sizeof(record));
    if (Tick(now, record, length) != ResultAccepted)
        return false;
    out.assign(record, record + length);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Key schedule

bool WtlsSession::Prf(const uint8_t* secret, int secretLength, const uint8_t* input, int inputLength,
                      uint8_t* out)
{
    if (inputLength < 0 || inputLength > kPrfInputBytes || secretLength < 0)
        return false;
    uint8_t key[Md5Mac::kKeyBytes] = {};
    std::memcpy(key, secret, size_t(std::min(secretLength, Md5Mac::kKeyBytes)));
    Md5Mac mac(key);
    mac.Update(input, size_t(inputLength));
    mac.Final(out);
    CryptoPP::SecureWipeArray(key, sizeof(key));
    return true;
}

bool WtlsSession::ExpandSecret(const uint8_t* secret, int secretLength, const char* label,
                               const uint8_t* seed, int seedLength, uint8_t* out, int length)
{
    const size_t labelLength = std::strlen(label);
    if (seedLength < 0 || labelLength + size_t(seedLength) > size_t(kPrfInputBytes))
        return false;
    uint8_t input[kPrfInputBytes];
    std::memcpy(input, label, labelLength);
    if (seedLength > 0)
        std::memcpy(input + labelLength, seed, size_t(seedLength));
    uint8_t block[Md5Mac::kTagBytes];
    const bool ok = Prf(secret, secretLength, input, int(labelLength) + seedLength, block);
    // Every 16-byte block of the output is the same one block.
    for (int i = 0; ok && i < length; ++i)
        out[i] = block[i % Md5Mac::kTagBytes];
    CryptoPP::SecureWipeArray(block, sizeof(block));
    CryptoPP::SecureWipeArray(input, sizeof(input));
    return ok;
}

void WtlsSession::MakeKeyBlock(const char* label, uint16_t sequence, uint8_t* block) const
{
    uint8_t seed[2 + 2 * kRandomSlotBytes];
    StoreLe16(sequence, seed);
    std::memcpy(seed + 2, m_serverRandom, kRandomSlotBytes);
    std::memcpy(seed + 2 + kRandomSlotBytes, m_clientRandom, kRandomSlotBytes);
    ExpandSecret(m_masterSecret.data(), kMasterSecretBytes, label, seed, int(sizeof(seed)), block,
                 kKeyBlockBytes);
}

void WtlsSession::DeriveKeys(const char* label, uint16_t sequence, Direction direction)
{
    uint8_t block[kKeyBlockBytes];
    MakeKeyBlock(label, sequence, block);
    // Bytes 0-19 key the cipher (16 rounds), bytes 20-35 the MAC.
    if (direction == DirectionSend) {
        m_sendCipher.SetKey(block, 20, 16);
        m_sendMac.SetKey(block + 20);
    } else {
        m_receive = std::make_unique<ReceiveKeys>();
        m_receive->cipher.SetKey(block, 20, 16);
        m_receive->mac.SetKey(block + 20);
    }
    CryptoPP::SecureWipeArray(block, sizeof(block));
    m_encryptionActive = true;
}

bool WtlsSession::SetKeyRefresh(uint16_t exponent)
{
    if (m_role != RoleServer || m_state != StateNew || exponent > 255)
        return false;
    m_refreshExponent = exponent;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Record encryption

int WtlsSession::FitBody(int length, int& capacity, int& fill) const
{
    const int room = capacity;
    capacity = 0;
    if (!m_sendCipher.HasKey())
        return ResultProtocolError;
    if (length < 0)
        return ResultRefused;
    // payload, tag, k zeros and k: the smallest k that fills whole blocks.
    fill = (kBlockBytes - (length + Md5Mac::kTagBytes + 1) % kBlockBytes) % kBlockBytes;
    const int total = length + Md5Mac::kTagBytes + 1 + fill;
    if (room < total)
        return ResultNoRoom;
    capacity = total;
    return ResultAccepted;
}

int WtlsSession::EncryptPayload(const uint8_t* payload, int length, uint8_t* out, int& outLength)
{
    int k = 0;
    const int fitted = FitBody(length, outLength, k);
    if (fitted != ResultAccepted)
        return fitted;
    const int total = outLength;
    // The whole blocks of the payload are enciphered straight from it; the rest of the payload, the tag and
    // the fill make up the last few blocks. Authenticating and enciphering go piece by piece, so that the
    // processor works on the cipher's independent blocks while the MAC's chain of steps runs.
    const int direct = length / kBlockBytes * kBlockBytes;
    uint8_t tail[2 * kBlockBytes + Md5Mac::kTagBytes];
    const int tailLength = total - direct;
    for (int at = 0; at < direct; at += kInterleaveBytes) {
        const int piece = std::min(kInterleaveBytes, direct - at);
        m_sendMac.Update(payload + at, size_t(piece));
        m_sendCipher.Encrypt(payload + at, out + at, size_t(piece));
    }
    m_sendMac.Update(payload + direct, size_t(length - direct));
    if (length > direct)
        std::memcpy(tail, payload + direct, size_t(length - direct));
    m_sendMac.Final(tail + (length - direct));
    std::memset(tail + (length - direct) + Md5Mac::kTagBytes, 0, size_t(k));
    tail[tailLength - 1] = uint8_t(k);
    m_sendCipher.Encrypt(tail, out + direct, size_t(tailLength));
    CryptoPP::SecureWipeArray(tail, sizeof(tail));
    return ResultAccepted;
}

int WtlsSession::LayOutPayload(const uint8_t* payload, int length, uint8_t* out, int& outLength) const
{
    int k = 0;
    const int fitted = FitBody(length, outLength, k);
    if (fitted != ResultAccepted)
        return fitted;
    if (length > 0)
        std::memmove(out, payload, size_t(length));
    std::memset(out + length, 0, size_t(Md5Mac::kTagBytes + k));
    out[outLength - 1] = uint8_t(k);
    return ResultAccepted;
}

int WtlsSession::Decrypt(ReceiveKeys& keys, const uint8_t* block, int length, uint8_t* out, int& outLength)
{
    const int capacity = outLength;
    outLength = 0;
    if (length < 18 || (length - Md5Mac::kTagBytes) % kBlockBytes != 0)
        return ResultRefused;
    // Deciphered straight into out when the whole block fits there, as it does for a connection's records;
    // otherwise into the scratch buffer, from which only an authentic payload is copied.
    uint8_t* plain = out;
    if (capacity < length) {
        m_scratch.resize(size_t(length));
        plain = m_scratch.data();
    }
    // The last block holds the fill count, and never payload (the tag follows the payload); the rest is
    // deciphered and authenticated piece by piece, as EncryptPayload does it.
    const int last = length - kBlockBytes;
    keys.cipher.Decrypt(block + last, plain + last, kBlockBytes);
    const int k = plain[length - 1];
    if (length - 17 < k)
        return ResultRefused;
    const int payloadLength = length - 17 - k;
    for (int at = 0; at < last; at += kInterleaveBytes) {
        const int piece = std::min(kInterleaveBytes, last - at);
        keys.cipher.Decrypt(block + at, plain + at, size_t(piece));
        if (at < payloadLength)
            keys.mac.Update(plain + at, size_t(std::min(piece, payloadLength - at)));
    }
    if (!keys.mac.Verify(plain + payloadLength))
        return ResultRefused;
    if (payloadLength > capacity)
        return ResultNoRoom;
    if (plain != out && payloadLength > 0)
        std::memcpy(out, plain, size_t(payloadLength));
    outLength = payloadLength;
    return ResultAccepted;
}

int WtlsSession::DecryptPayload(const uint8_t* block, int length, uint8_t* out, int& outLength)
{
    if (!m_receive) {
        outLength = 0;
        return ResultProtocolError;
    }
    return Decrypt(*m_receive, block, length, out, outLength);
}

// ---------------------------------------------------------------------------------------------------------
// Records

int WtlsSession::EncodeRecord(uint8_t* out, int& length, const uint8_t* payload, int payloadLength,
                              int contentType, bool withSequence, bool withLength, uint16_t lengthValue)
{
    const int capacity = length;
    length = 0;
    if (contentType < ContentSequenceReset || contentType > ContentApplication || payloadLength < 0)
        return ResultProtocolError;
    uint16_t sequence = 0;
    if (withSequence) {
        const uint16_t period = m_refreshPeriod;
        if (period != 0 && uint16_t(m_sendCounter - m_lastSendRefresh) > period) {
            m_lastSendRefresh = uint16_t(m_sendCounter - m_sendCounter % period);
            DeriveKeys(OwnLabel(), m_lastSendRefresh, DirectionSend);
        }
        sequence = m_sendCounter++;
    }
    const int headerLength = 1 + (withSequence ? 2 : 0) + (withLength ? 2 : 0);
    if (capacity < headerLength)
        return ResultNoRoom;
    out[0] = uint8_t(contentType << 4 | (withSequence ? kHeaderSequence : 0) |
                     (withLength ? kHeaderLength : 0) | (m_encryptionActive ? kHeaderEnciphered : 0));
    int at = 1;
    if (withSequence) {
        StoreLe16(sequence, out + at);
        at += 2;
    }
    if (withLength) {
        StoreLe16(lengthValue, out + at);
        at += 2;
    }
    if (m_encryptionActive) {
        const int align = 4 - headerLength % 4;
        if (capacity - at < align)
            return ResultNoRoom;
        std::memset(out + at, 0, size_t(align));
        at += align;
        int block = capacity - at;
        const int result = m_deferSeal ? LayOutPayload(payload, payloadLength, out + at, block)
                                       : EncryptPayload(payload, payloadLength, out + at, block);
        if (result != ResultAccepted)
            return result;
        at += block;
    } else {
        if (capacity - at < payloadLength)
            return ResultNoRoom;
        if (payloadLength > 0)
            std::memcpy(out + at, payload, size_t(payloadLength));
        at += payloadLength;
    }
    length = at;
    if (m_state != StateEstablished && at <= kHandshakeBufferBytes)
        m_lastSent.assign(out, out + at);
    return ResultAccepted;
}

int WtlsSession::WrapApplicationData(const uint8_t* payload, int length, uint8_t* out, int& outLength)
{
    if (m_state != StateEstablished) {
        outLength = 0;
        return ResultProtocolError;
    }
    return EncodeRecord(out, outLength, payload, length, ContentApplication, true, false, 0);
}

int WtlsSession::DecodeRecord(uint64_t now, const uint8_t* record, int length, uint8_t* out, int& outLength)
{
    (void)now;
    const int capacity = outLength;
    outLength = 0;
    m_outputIsReply = false;
    if (!record || length < 3)
        return ResultRefused;
    const uint8_t header = record[0];
    const int type = header >> 4;
    if (type < ContentSequenceReset || type > ContentApplication || !(header & kHeaderSequence))
        return ResultRefused;
    const uint16_t sequence = LoadLe16(record + 1);
    int at = 3;
    int end = length;
    if (header & kHeaderLength) {
        if (length - at < 2)
            return ResultRefused;
        const int declared = LoadLe16(record + at);
        at += 2;
        if (declared > length - at)
            return ResultRefused;
        end = at + declared;
    }
    const bool enciphered = (header & kHeaderEnciphered) != 0;
    if (enciphered && !m_encryptionActive)
        return ResultRefused;
    if (!enciphered && (m_state == StateEstablished || length > kHandshakeBufferBytes))
        return ResultRefused;

    // The replay window: a record at or below 32 under the highest number seen is too old, unless the peer
    // announced a sequence reset, in which case this record starts the new count.
    const uint16_t lowest =
        m_highestReceived >= kReplayWindow ? uint16_t(m_highestReceived - kReplayWindow) : 0;
    const bool tooOld = sequence < m_highestReceived && sequence <= lowest;
    if (tooOld && !m_resetExpected)
        return ResultRefused;

    if (!enciphered) {
        // Plain records only carry the handshake. Once the keys exist (a server waiting for the first data
        // record) such a record can only repeat the client's flight, and must not move the window that the
        // client's first enciphered record, numbered 0, has to pass.
        if (!m_encryptionActive && sequence > m_highestReceived)
            m_highestReceived = sequence;
        outLength = capacity;
        return DecodeHandshake(record + at, end - at, type, out, outLength);
    }

    // Enciphered: the window, the reset and a due key refresh take effect only once the record has proved
    // authentic, so that a forged or damaged datagram changes nothing.
    const uint16_t highest = tooOld ? 0 : m_highestReceived;
    const uint16_t lastRefresh = tooOld ? 0 : m_lastReceiveRefresh;
    const uint16_t period = m_refreshPeriod;
    const bool refresh = period != 0 && uint16_t(sequence - lastRefresh) > period;
    const uint16_t refreshAt = refresh ? uint16_t(sequence - sequence % period) : lastRefresh;
    while ((end - at) % 4 != 0)
        ++at;

    std::unique_ptr<ReceiveKeys> refreshed;
    ReceiveKeys* keys = m_receive.get();
    if (refresh) {
        uint8_t block[kKeyBlockBytes];
        MakeKeyBlock(PeerLabel(), refreshAt, block);
        refreshed = std::make_unique<ReceiveKeys>();
        refreshed->cipher.SetKey(block, 20, 16);
        refreshed->mac.SetKey(block + 20);
        CryptoPP::SecureWipeArray(block, sizeof(block));
        keys = refreshed.get();
    }
    if (!keys)
        return ResultProtocolError;
    int produced = capacity;
    const int result = Decrypt(*keys, record + at, end - at, out, produced);
    if (result != ResultAccepted)
        return result;

    if (tooOld) {
        m_highestReceived = 0;
        m_lastReceiveRefresh = 0;
        if (m_resetOwnCounter) {
            m_sendCounter = 0;
            m_lastSendRefresh = 0;
            m_resetOwnCounter = false;
            // This reset is done: the next one may be announced as soon as it is due, not 2000 ms after this
            // notice, by which time a fast sender's 16-bit count would have wrapped.
            m_resetNoticeSent = false;
        }
        m_resetExpected = false;
    }
    // A late record decrypted with older keys leaves the current ones in place.
    if (sequence > highest) {
        m_highestReceived = sequence;
        if (refresh) {
            m_receive = std::move(refreshed);
            m_lastReceiveRefresh = refreshAt;
        }
    }

    if (m_state == StateServerFinished) {
        // The first application record completes the server's handshake; nothing else counts yet.
        if (type != ContentApplication)
            return ResultAccepted;
        m_state = StateEstablished;
        ForgetHandshakeSecrets();
        outLength = produced;
        return ResultServerEstablished;
    }
    if (m_state != StateEstablished)
        return ResultProtocolError;
    if (type == ContentSequenceReset) {
        // The peer restarts its count at 0 with its current keys. The window restarts here, and so does the
        // receive refresh count: otherwise the peer's record 0, arriving before any later record, would be
        // taken for a refresh back to number 0 and fail.
        m_sendCounter = 0;
        m_highestReceived = 0;
        m_lastSendRefresh = 0;
        m_lastReceiveRefresh = 0;
        m_resetExpected = true;
        // Our own count has restarted with it, so a reset we announced ourselves is done as well.
        m_resetOwnCounter = false;
        m_resetNoticeSent = false;
        return ResultAccepted;
    }
    outLength = produced;
    return ResultAccepted;
}

int WtlsSession::Tick(uint64_t now, uint8_t* out, int& length)
{
    const int capacity = length;
    length = 0;
    if (m_role == RoleClient && (m_state == StateClientHelloSent || m_state == StateClientFlightSent)) {
        if (!m_resendTimerStarted) {
            m_resendTimerStarted = true;
            m_lastHandshakeTime = now;
            return ResultAccepted;
        }
        if (now - m_lastHandshakeTime < uint64_t(kResendMs))
            return ResultAccepted;
        if (++m_resendsDue >= kResendDueLimit)
            return Fail("Tick", "no answer to the handshake");
        if (int(m_lastSent.size()) > capacity)
            return ResultNoRoom;
        std::copy(m_lastSent.begin(), m_lastSent.end(), out);
        length = int(m_lastSent.size());
        m_lastHandshakeTime = now;
        return ResultAccepted;
    }
    if (m_state == StateEstablished && m_sendCounter > kSequenceResetAbove &&
        (!m_resetNoticeSent || now - m_lastResetNotice > uint64_t(kSequenceResetSpacingMs))) {
        const uint8_t notice = 1;
        int written = capacity;
        const int result = EncodeRecord(out, written, &notice, 1, ContentSequenceReset, true, false, 0);
        if (result != ResultAccepted)
            return result;
        length = written;
        m_resetExpected = true;
        m_resetOwnCounter = true;
        m_resetNoticeSent = true;
        m_lastResetNotice = now;
    }
    return ResultAccepted;
}
