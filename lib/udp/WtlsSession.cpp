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

WtlsSession::WtlsSession(Role role, uint16_t resetAbove)
    : m_role(role), m_resetAbove(resetAbove),
      m_windowSpan(std::clamp(resetAbove / 4, 4, RecordWindow::kSpan)), m_restartBelow(m_windowSpan / 2),
      m_restartGap(m_windowSpan / 4)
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
        for (KeptKeys& kept : m_receiveKeys)
            kept.derived = false;
        KeptKeys& kept = m_receiveKeys[0];
        kept.keys.cipher.SetKey(block, 20, 16);
        kept.keys.mac.SetKey(block + 20);
        kept.derived = true;
        kept.index = sequence;
        kept.lastUse = ++m_keyUses;
        m_hasReceiveKeys = true;
    }
    CryptoPP::SecureWipeArray(block, sizeof(block));
    m_encryptionActive = true;
}

WtlsSession::ReceiveKeys& WtlsSession::ReceiveKeysFor(uint16_t index)
{
    KeptKeys* slot = &m_receiveKeys[0];
    for (KeptKeys& kept : m_receiveKeys) {
        if (kept.derived && kept.index == index) {
            kept.lastUse = ++m_keyUses;
            return kept.keys;
        }
        if (!kept.derived || (slot->derived && kept.lastUse < slot->lastUse))
            slot = &kept;
    }
    uint8_t block[kKeyBlockBytes];
    MakeKeyBlock(PeerLabel(), index, block);
    slot->keys.cipher.SetKey(block, 20, 16);
    slot->keys.mac.SetKey(block + 20);
    CryptoPP::SecureWipeArray(block, sizeof(block));
    slot->derived = true;
    slot->index = index;
    slot->lastUse = ++m_keyUses;
    return slot->keys;
}

uint16_t WtlsSession::KeyIndexIn(const PeerRun& run, uint16_t sequence) const
{
    // A sender keys anew when its count has passed the last refresh by more than the period, for the number
    // of the period's start: record n > P is sealed with the keys for P * ((n - 1) / P), and records 0 to P
    // of a run with the keys the sender had when its count started again.
    const uint16_t period = m_refreshPeriod;
    if (period == 0 || sequence <= period)
        return period == 0 ? 0 : run.carriedKeys;
    return uint16_t((sequence - 1) / period * period);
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
    if (!m_hasReceiveKeys) {
        outLength = 0;
        return ResultProtocolError;
    }
    return Decrypt(ReceiveKeysFor(LastReceiveRefresh()), block, length, out, outLength);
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

    if (!enciphered) {
        // Plain records only carry the handshake; one far below the highest seen is too old. Once the keys
        // exist (a server waiting for the first data record) such a record can only repeat the client's
        // flight.
        const uint16_t lowest = m_handshakeHighest >= 32 ? uint16_t(m_handshakeHighest - 32) : 0;
        if (sequence < m_handshakeHighest && sequence <= lowest)
            return ResultRefused;
        if (!m_encryptionActive && sequence > m_handshakeHighest)
            m_handshakeHighest = sequence;
        outLength = capacity;
        return DecodeHandshake(record + at, end - at, type, out, outLength);
    }

    // Enciphered: the run of the peer's count the number belongs to, and whether it is new there. The
    // windows, a new run and a key refresh take effect only once the record has proved authentic, so that a
    // forged or damaged datagram changes nothing.
    const Placement placement = Place(sequence);
    if (placement == Refused)
        return ResultRefused;
    while ((end - at) % 4 != 0)
        ++at;
    if (!m_hasReceiveKeys)
        return ResultProtocolError;
    int produced = capacity;
    uint16_t keys = 0;
    const int result = DecryptPlaced(placement, sequence, record + at, end - at, out, produced, keys);
    if (result != ResultAccepted)
        return result;
    TakeNumber(placement, sequence, keys);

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
        // A notice sent before the peer's count last restarted has been answered already.
        if (placement != InPreviousRun)
            HonourResetNotice();
        return ResultAccepted;
    }
    outLength = produced;
    return ResultAccepted;
}

bool WtlsSession::PeerMayRestart() const
{
    // A notice went out or was honoured, or the peer's count is about to pass 65535 and start again at 0.
    return m_peerResetExpected || m_current.window.Highest() >= 65536 - m_windowSpan;
}

WtlsSession::Placement WtlsSession::Place(uint16_t sequence) const
{
    const int highest = m_current.window.Highest();
    const int previous = m_previous.window.Highest();
    // Early in a run, a number far above it and near the previous run's highest was sent before the restart.
    if (m_hasPrevious && sequence > highest + m_restartGap && sequence + m_windowSpan > previous &&
        sequence <= previous + m_windowSpan) {
        const RecordWindow::Verdict verdict = m_previous.window.Check(sequence);
        return verdict == RecordWindow::Ahead || verdict == RecordWindow::Unseen ? InPreviousRun : Refused;
    }
    switch (m_current.window.Check(sequence)) {
    case RecordWindow::Ahead:
    case RecordWindow::Unseen:
        return InCurrentRun;
    case RecordWindow::Seen:
        // A copy of a record that arrived long ago, or the first records of a new run where the old one had
        // not gone far: while a restart is due, the number 0, or a low number far below the highest, opens
        // it.
        return PeerMayRestart() && sequence < kRestartSeenBelow &&
                       (sequence == 0 || sequence + kRestartSeenBelow <= highest)
                   ? OpensNewRun
                   : Refused;
    case RecordWindow::TooOld:
        return PeerMayRestart() && sequence < m_restartBelow ? OpensNewRun : Refused;
    }
    return Refused;
}

int WtlsSession::DecryptPlaced(Placement placement, uint16_t sequence, const uint8_t* block, int length,
                               uint8_t* out, int& outLength, uint16_t& keys)
{
    const PeerRun& run = placement == InPreviousRun ? m_previous : m_current;
    const int period = m_refreshPeriod;
    const bool carried = period != 0 && sequence <= period;
    if (!carried || (placement != OpensNewRun && run.carriedKnown)) {
        keys = KeyIndexIn(run, sequence);
        return Decrypt(ReceiveKeysFor(keys), block, length, out, outLength);
    }
    // A record of a run's first period is sealed with the keys the peer had when its count restarted: those
    // of the previous run's highest record as far as it arrived here, or of a later period whose records are
    // lost or still on their way; after a count that ran on past 65535, records from 1 on with the keys for
    // 0. The keys that read the run's last such record are tried first.
    const uint16_t estimate =
        placement == OpensNewRun ? KeyIndexIn(m_current, m_current.window.Highest()) : run.restartKeys;
    const uint16_t latest = placement == OpensNewRun ? estimate : run.carriedKeys;
    const int capacity = outLength;
    int result = ResultRefused;
    const auto attempt = [&](int index) {
        if (result != ResultRefused || index > 65536 - period)
            return;
        keys = uint16_t(index);
        outLength = capacity;
        result = Decrypt(ReceiveKeysFor(keys), block, length, out, outLength);
    };
    attempt(latest);
    for (int tries = 0; tries < kCarriedKeyTries; ++tries)
        if (estimate + tries * period != latest)
            attempt(estimate + tries * period);
    if (sequence != 0 && latest != 0)
        attempt(0);
    return result;
}

void WtlsSession::TakeNumber(Placement placement, uint16_t sequence, uint16_t keys)
{
    const bool carried = m_refreshPeriod != 0 && sequence <= m_refreshPeriod;
    if (placement == OpensNewRun) {
        // The peer's count has started again. The keys it started with are not known for certain: those that
        // read a record of the first period are tried first, the others after them.
        const uint16_t restartedWith = KeyIndexIn(m_current, m_current.window.Highest());
        m_previous = m_current;
        m_hasPrevious = true;
        m_current = PeerRun(m_windowSpan);
        m_current.carriedKnown = false;
        m_current.carriedKeys = m_current.restartKeys = restartedWith;
        m_peerResetExpected = false;
        m_noticeHonoured = false;
        if (m_resetOwnCounter)
            RestartOwnCount();
    }
    PeerRun& run = placement == InPreviousRun ? m_previous : m_current;
    if (carried && !run.carriedKnown)
        run.carriedKeys = keys;
    run.window.Accept(sequence);
    // By the time the new run has gone this far, whatever the link held back of the previous one has come.
    if (m_hasPrevious && m_current.window.Highest() >= m_restartGap)
        m_hasPrevious = false;
}

void WtlsSession::RestartOwnCount()
{
    m_sendCounter = 0;
    m_lastSendRefresh = 0;
    m_resetOwnCounter = false;
    // This restart is done: the next one may be announced as soon as it is due, not 2000 ms after this
    // notice, by which time a fast sender's 16-bit count would have wrapped.
    m_resetNoticeSent = false;
}

void WtlsSession::HonourResetNotice()
{
    // The peer restarts its count once our new records reach it; our count restarts now, with the keys we
    // have. Once per run of the peer's count: a repeat of the notice must not restart it again, which would
    // take our new run's numbers for replays of its first.
    if (m_noticeHonoured)
        return;
    m_noticeHonoured = true;
    m_peerResetExpected = true;
    RestartOwnCount();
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
    if (m_state == StateEstablished && m_sendCounter > m_resetAbove &&
        (!m_resetNoticeSent || now - m_lastResetNotice > uint64_t(kSequenceResetSpacingMs))) {
        const uint8_t notice = 1;
        int written = capacity;
        const int result = EncodeRecord(out, written, &notice, 1, ContentSequenceReset, true, false, 0);
        if (result != ResultAccepted)
            return result;
        length = written;
        m_peerResetExpected = true;
        m_resetOwnCounter = true;
        m_resetNoticeSent = true;
        m_lastResetNotice = now;
    }
    return ResultAccepted;
}
