// The uber mesh file: the writer's streams and tables, saving, loading with checked counts and cursors, and
// the stream reads that mesh-system loaders and vertex decoding use.
#include "game_engine/mesh/UberMesh.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMemPools.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/FileMemory.h"
#include "utils/LittleEndian.h"
#include "utils/LogSink.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Packs the meshes of several systems into one file with shared vertex tables, and reads such a
// file back. For writing, Add lets a MeshSystem send its data through the Write methods into
// growing streams, and Save lays these out one after another behind a header. For loading,
// ReadFile checks the header's counts against the file size and sets a view on each stream; Load
// then puts the cursors at an entry's offsets before the factory builds its system. The streams
// carry no type marks, so reads must follow the order of the writes.
constexpr float kTolerance = 1e-8f;

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    // Shifting fixes the order as low byte first on any machine: 0x11223344 is stored as 44 33 22
    // 11.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    Put32(out, std::bit_cast<uint32_t>(value));
}

float FloatAt(const uint8_t* p)
{
    return std::bit_cast<float>(GetU32LE(p));
}

// Data names become file names: they stay inside the data folders.
bool IsSafeFileName(const char* text)
{
    const std::string name = text;
    // Refuses an empty name, a leading slash, a drive prefix such as C: and, below, two dots in a
    // row anywhere. A single slash further in is accepted, so a name may lead into a subfolder.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    return name.find("..") == std::string::npos;
}

} // namespace

template <size_t N>
bool UberMesh::TolerantLess<N>::operator()(const std::array<float, N>& a, const std::array<float, N>& b) const
{
    // Components closer than the tolerance count as equal, and the first pair further apart
    // decides the order. Near 1 neighbouring floats are already more than 1e-8 apart, so there
    // this amounts to exact equality; the tolerance matters for values close to zero.
    for (size_t i = 0; i < N; ++i)
        if (std::fabs(a[i] - b[i]) >= kTolerance)
            return a[i] < b[i];
    return false;
}

UberMesh::UberMesh(InternedName meshName) : name(meshName), handle{this, EHT_UBER_MESH}
{
}

UberMesh::~UberMesh()
{
    // The systems are deleted before the file they were loaded from is released. The factory may
    // already be gone, in which case there is nothing to ask.
    if (MeshFactory* factory = MeshFactory::Get())
        for (InternedName systemName : m_loadedNames)
            factory->DeleteMeshSystem(systemName);
    m_loadedSystems.clear();
    m_file.reset();
    handle.object = nullptr;
    if (s_global == this)
        s_global = nullptr;
}

int32_t UberMesh::PackNormalComponent(float component)
{
    // Maps -1 to 1 onto ten bits, 0 to 1023. A component of 0.5 gives 256 + 512 = 768, while 1.0
    // scales to 512, is held at 511 and ends as 1023.
    float scaled = std::nearbyint(component * 512.0f);
    // Written as a negation so that a NaN becomes -512 too and the integer cast below stays
    // defined.
    if (!(scaled >= -512.0f))
        scaled = -512.0f;
    if (scaled > 511.0f)
        scaled = 511.0f;
    return static_cast<int32_t>(scaled) + 512;
}

uint32_t UberMesh::PackNormal(float x, float y, float z)
{
    // x takes bits 20 to 29, y bits 10 to 19 and z bits 0 to 9; the top two bits stay zero.
    return uint32_t(PackNormalComponent(x)) << 20 | uint32_t(PackNormalComponent(y)) << 10 |
           uint32_t(PackNormalComponent(z));
}

void UberMesh::UnpackNormal(uint32_t word, float& x, float& y, float& z)
{
    // The way back is not exact at the top: 1023 gives 511 / 512, about 0.998, where 1.0 went in.
    // The stored 768 gives 0.5 again.
    x = (float((word >> 20) & 1023) - 512.0f) / 512.0f;
    y = (float((word >> 10) & 1023) - 512.0f) / 512.0f;
    z = (float(word & 1023) - 512.0f) / 512.0f;
}

uint32_t UberMesh::PackBoneWeight(uint8_t firstBone, uint8_t secondBone, float weight)
{
    // The weight becomes a signed 16-bit number with 14 fraction bits, so it must lie from -2 to
    // just below 2. A weight of 0.75 becomes 12288.
    const auto scaled = static_cast<int32_t>(std::nearbyint(weight * 16384.0f));
    return uint32_t(scaled) << 16 | uint32_t(firstBone) << 8 | secondBone;
}

void UberMesh::UnpackBoneWeight(uint32_t word, uint8_t& firstBone, uint8_t& secondBone, float& weight)
{
    firstBone = uint8_t(word >> 8);
    secondBone = uint8_t(word);
    // The cast to signed comes before the shift so that a negative weight gets its sign back.
    weight = float(static_cast<int32_t>(word) >> 16) / 16384.0f;
}

int32_t UberMesh::WordsPerVertex(int32_t format)
{
    return VertexFormat::UberWordsPerVertex(format);
}

// Writer.

void UberMesh::WriteInt(int32_t value)
{
    Put32(m_scratch, uint32_t(value));
}

int32_t UberMesh::WriteBytes(const void* bytes, int32_t count)
{
    if (count > 0 && bytes)
        m_scratch.insert(m_scratch.end(), static_cast<const uint8_t*>(bytes),
                         static_cast<const uint8_t*>(bytes) + count);
    return count;
}

void UberMesh::WriteString(const char* text)
{
    const size_t length = std::strlen(text ? text : "");
    // The length is stored in one byte, which sets the limit. The failure is just noted here; Add
    // looks at the flag once the system has finished and drops the whole entry.
    if (length > 255) {
        LogWrite(LOG_ERROR, "Engine3d", "UberMesh", "A string of %zu characters does not fit the uber mesh",
                 length);
        m_writeFailed = true;
        return;
    }
    // The length byte lets the reader step over the text, and the closing zero lets it hand out a
    // pointer into the stream. The text abc takes five bytes.
    m_scratch.push_back(uint8_t(length));
    m_scratch.insert(m_scratch.end(), text, text + length);
    m_scratch.push_back(0);
}

void UberMesh::WritePrivate(const void* bytes, int32_t count)
{
    if (count > 0 && bytes)
        m_private.insert(m_private.end(), static_cast<const uint8_t*>(bytes),
                         static_cast<const uint8_t*>(bytes) + count);
}

void UberMesh::WritePosition(float x, float y, float z)
{
    ++positionReferences;
    // These counters feed Report. A plain position costs 12 bytes, a new one here 12 plus a 4-byte
    // index, and a repeated one just the index: used three times, it takes 16 + 4 + 4 = 24 bytes
    // instead of 36.
    uncompressedBytes += 12;
    const std::array<float, 3> key{x, y, z};
    const auto found = m_positionLookup.find(key);
    if (found != m_positionLookup.end()) {
        m_positionIndices.push_back(found->second);
        compressedBytes += 4;
        return;
    }
    const auto index = static_cast<int32_t>(m_positions.size());
    m_positionLookup.emplace(key, index);
    m_positions.push_back(key);
    m_positionIndices.push_back(index);
    ++uniquePositions;
    compressedBytes += 16;
}

void UberMesh::WriteTexel(float u, float v)
{
    ++texelReferences;
    uncompressedBytes += 8;
    const std::array<float, 2> key{u, v};
    const auto found = m_texelLookup.find(key);
    if (found != m_texelLookup.end()) {
        // Texel indices go into the same stream as normals, bone weights and plain words, whereas
        // position indices have a stream of their own. That is why loading needs two vertex
        // cursors.
        m_attributes.push_back(uint32_t(found->second));
        compressedBytes += 4;
        return;
    }
    const auto index = static_cast<int32_t>(m_texels.size());
    m_texelLookup.emplace(key, index);
    m_texels.push_back(key);
    m_attributes.push_back(uint32_t(index));
    ++uniqueTexels;
    compressedBytes += 12;
}

void UberMesh::WriteNormal(float x, float y, float z)
{
    m_attributes.push_back(PackNormal(x, y, z));
    ++normals;
    uncompressedBytes += 12;
    compressedBytes += 4;
}

void UberMesh::WriteWord(uint32_t word)
{
    m_attributes.push_back(word);
}

void UberMesh::WriteBoneWeight(uint8_t firstBone, uint8_t secondBone, float weight)
{
    m_attributes.push_back(PackBoneWeight(firstBone, secondBone, weight));
}

bool UberMesh::Add(InternedName systemName)
{
    if (std::strlen(systemName.Text()) > size_t(kMaxNameLength))
        return false;
    MyMem* memory = MyMem::Get();
    if (!memory)
        return false;
    // Notes how far each stream has grown before the system writes. Load later starts reading at
    // these offsets, and a failed Add cuts the scratch and private streams back to them.
    Entry entry{systemName.Text(), static_cast<int32_t>(m_positionIndices.size()),
                static_cast<int32_t>(m_attributes.size()), static_cast<int32_t>(m_private.size()),
                static_cast<int32_t>(m_scratch.size())};
    // Cleared before the system is created, since a string that is too long sets it during that
    // step.
    m_writeFailed = false;
    MeshSystem* system = memory->Take<MeshSystem>(systemName, MeshSystem::kLoaded, this);
    const bool added = system && system->IsValid() && !m_writeFailed;
    if (added) {
        m_entries.push_back(entry);
    } else {
        // What went to the tables and the vertex streams stays, unreferenced.
        m_scratch.resize(size_t(entry.scratchOffset));
        m_private.resize(size_t(entry.privateOffset));
    }
    // The system was needed for its writing alone, so it goes back whether or not the entry was
    // kept.
    if (system)
        memory->Return(system);
    return added;
}

bool UberMesh::Save()
{
    if (m_entries.empty() || !IsSafeFileName(name.Text()))
        return false;
    const std::string fileName = std::string(name.Text()) + ".ubr";
    // The data is written under a temporary name and renamed once complete, so a failed write does
    // not leave half a file under the real name.
    const std::string partName = fileName + ".part";
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), {'u', 'b', 'e', 'r'});
    const uint32_t header[10] = {1,
                                 1,
                                 uint32_t(m_entries.size()),
                                 uint32_t(m_positions.size()),
                                 uint32_t(m_texels.size()),
                                 uint32_t(m_positionIndices.size()),
                                 uint32_t(m_attributes.size()),
                                 uint32_t(m_private.size()),
                                 uint32_t(m_scratch.size()),
                                 0};
    for (uint32_t word : header)
        Put32(bytes, word);
    for (const Entry& entry : m_entries) {
        uint8_t record[64] = {};
        // The record starts zeroed and takes at most 63 characters, so the name in the file ends
        // with a zero. With the four offsets an entry is 64 + 16 = 80 bytes.
        std::memcpy(record, entry.name.data(), std::min<size_t>(entry.name.size(), 63));
        bytes.insert(bytes.end(), record, record + 64);
        for (int32_t word :
             {entry.positionStart, entry.attributeStart, entry.privateOffset, entry.scratchOffset})
            Put32(bytes, uint32_t(word));
    }
    for (const auto& p : m_positions)
        for (float c : p)
            PutFloat(bytes, c);
    for (const auto& t : m_texels)
        for (float c : t)
            PutFloat(bytes, c);
    for (int32_t index : m_positionIndices)
        Put32(bytes, uint32_t(index));
    // ReadFile walks the streams in this same order, with the private bytes ahead of the
    // attributes, so the two must change together. The private stream can have any length, so the
    // words after it may start at an unaligned offset.
    bytes.insert(bytes.end(), m_private.begin(), m_private.end());
    const uint32_t attributeOffset = static_cast<uint32_t>(bytes.size());
    for (uint32_t word : m_attributes)
        Put32(bytes, word);
    bytes.insert(bytes.end(), m_scratch.begin(), m_scratch.end());
    // The attribute offset was not known when the header was written, so a 0 held its place. Four
    // tag bytes and nine words come before it: 4 + 36 = 40.
    PutU32LE(bytes.data() + 40, attributeOffset);

    std::FILE* file = std::fopen(partName.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes what is still buffered, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(partName.c_str(), fileName.c_str()) != 0) {
        std::remove(partName.c_str());
        LogWrite(LOG_ERROR, "Engine3d", "UberMesh", "Can't write %s", fileName.c_str());
        return false;
    }
    return true;
}

std::string UberMesh::Report() const
{
    std::string text(101, '=');
    text += "\n";
    char line[256];
    // The format must match the flag: one integer, followed by a floating-point number when
    // megabytes are wanted. They are decimal, so 2500000 bytes print as 2.50.
    const auto add = [&](const char* format, int64_t value, bool withMegabytes) {
        if (withMegabytes)
            std::snprintf(line, sizeof(line), format, static_cast<int>(value), double(value) * 0.000001);
        else
            std::snprintf(line, sizeof(line), format, static_cast<int>(value));
        text += line;
    };
    add("Position Count          : %8d\n", positionReferences, false);
    add("Unique Position Count   : %8d\n", uniquePositions, false);
    add("Texel Count             : %8d\n", texelReferences, false);
    add("Unique Texel Count      : %8d\n", uniqueTexels, false);
    add("Total Memory Original   : %8d  %0.2f MB\n", uncompressedBytes, true);
    add("Total Memory Compressed : %8d  %0.2f MB\n", compressedBytes, true);
    // Three floats for each unique position and one index for each reference, four bytes apiece.
    add("Total Memory Positions  : %8d  %0.2f MB\n",
        (3 * int64_t(m_positions.size()) + int64_t(m_positionIndices.size())) * 4, true);
    add("Total Memory TexNormals : %8d  %0.2f MB\n",
        (int64_t(m_attributes.size()) + 2 * int64_t(m_texels.size())) * 4, true);
    add("ORIGINAL Positions      : %8d  %0.2f MB\n", int64_t(m_positionIndices.size()) * 12, true);
    add("ORIGINAL UVN            : %8d  %0.2f MB\n", int64_t(texelReferences) * 8 + int64_t(normals) * 12,
        true);
    add("SCRATCH SIZE            : %8d  %0.2f MB\n", int64_t(m_scratch.size()), true);
    add("PRIVATE STREAM SIZE     : %8d  %0.2f MB\n", int64_t(m_private.size()), true);
    text += std::string(101, '=');
    EngineLogPrintf(GetEngineLog(), "%s", text.c_str());
    return text;
}

// Reader.

bool UberMesh::ReadFile()
{
    const uint8_t* data = m_file ? m_file->Data() : nullptr;
    const int64_t size = m_file ? m_file->Size() : 0;
    if (!data || size < kHeaderBytes || std::memcmp(data, "uber", 4) != 0 || GetU32LE(data + 4) != 1 ||
        GetU32LE(data + 8) != 1)
        return false;
    int64_t counts[8];
    for (int i = 0; i < 8; ++i)
        counts[i] = GetU32LE(data + 12 + 4 * i);
    // Every count is taken as unsigned 32 bits, so the 64-bit sum cannot overflow.
    const int64_t needed = kHeaderBytes + kEntryBytes * counts[0] + 12 * counts[1] + 8 * counts[2] +
                           4 * counts[3] + counts[5] + 4 * counts[4] + counts[6];
    // The two index streams are also held to INT32_MAX because their cursors are 32-bit signed.
    if (needed > size || counts[3] > INT32_MAX || counts[4] > INT32_MAX) {
        LogWrite(LOG_ERROR, "Engine3d", "UberMesh", "%s.ubr: its counts need %lld bytes of %lld", name.Text(),
                 static_cast<long long>(needed), static_cast<long long>(size));
        return false;
    }
    m_entryCount = counts[0];
    m_positionCount = counts[1];
    m_texelCount = counts[2];
    m_positionIndexCount = counts[3];
    m_attributeCount = counts[4];
    m_privateBytes = counts[5];
    m_scratchBytes = counts[6];
    // Each view starts where the one before it ends; the size check above keeps them all inside
    // the file. They point into m_file, so they hold just as long as it does.
    const uint8_t* at = data + kHeaderBytes;
    m_entryView = at;
    at += kEntryBytes * m_entryCount;
    m_positionView = at;
    at += 12 * m_positionCount;
    m_texelView = at;
    at += 8 * m_texelCount;
    m_positionIndexView = at;
    at += 4 * m_positionIndexCount;
    m_privateView = at;
    at += m_privateBytes;
    m_attributeView = at;
    at += 4 * m_attributeCount;
    m_scratchView = at;
    return true;
}

bool UberMesh::Load(bool mapped)
{
    // A refused name leaves m_file empty, and ReadFile then fails in the same way as for a file
    // that could not be read.
    if (IsSafeFileName(name.Text())) {
        const std::string fileName = std::string(name.Text()) + ".ubr";
        m_file = std::make_unique<FileMemory>(fileName.c_str(),
                                              mapped ? FileMemory::kMapped : FileMemory::kLoaded);
    }
    if (!ReadFile()) {
        // Set on failure as well: the flag says that loading was attempted, and the return value
        // says whether it worked.
        loaded = true;
        return false;
    }
    MeshFactory* factory = MeshFactory::Get();
    for (int64_t i = 0; i < m_entryCount && factory; ++i) {
        const uint8_t* entry = m_entryView + kEntryBytes * i;
        char entryName[64];
        std::memcpy(entryName, entry, 64);
        // A name that fills its whole field has no terminator, so the last byte is forced to zero.
        entryName[63] = '\0';
        const int64_t position = GetU32LE(entry + 64), attribute = GetU32LE(entry + 68),
                      privateOffset = GetU32LE(entry + 72), scratchOffset = GetU32LE(entry + 76);
        // An offset equal to its count passes, because an entry that has nothing in a stream may
        // start at that stream's end. The reads check their own range.
        if (position > m_positionIndexCount || attribute > m_attributeCount ||
            privateOffset > m_privateBytes || scratchOffset > m_scratchBytes) {
            LogWrite(LOG_ERROR, "Engine3d", "UberMesh", "%s.ubr: entry %lld (%s) points past its streams",
                     name.Text(), static_cast<long long>(i), entryName);
            // Ends the loop but not the load: the systems built so far are kept, their links are
            // resolved and the result is still true.
            break;
        }
        // The cursors have to be in place before the factory is called, since the new system reads
        // from wherever they stand.
        m_positionCursor = static_cast<int32_t>(position);
        m_attributeCursor = static_cast<int32_t>(attribute);
        m_privateOffset = privateOffset;
        m_scratchOffset = scratchOffset;
        const InternedName systemName(entryName);
        if (MeshSystem* system = factory->AddFromUberMesh(systemName, *this)) {
            m_loadedSystems.push_back(system);
            m_loadedNames.push_back(systemName);
        }
    }
    // Waits until the loop over the entries is done, so the order of the systems in the file does
    // not matter for links between them.
    for (MeshSystem* system : m_loadedSystems)
        system->ResolveCoarseLinks();
    loaded = true;
    return true;
}

const uint8_t* UberMesh::View(int32_t count)
{
    // Comparing with the bytes that remain avoids adding count to the offset. A refused request
    // leaves the offset where it was.
    if (!m_scratchView || count < 0 || m_scratchBytes - m_scratchOffset < count)
        return nullptr;
    const uint8_t* bytes = m_scratchView + m_scratchOffset;
    m_scratchOffset += count;
    return bytes;
}

int32_t UberMesh::ReadInt()
{
    const uint8_t* bytes = View(4);
    // A read past the end gives 0, which the caller cannot tell from a stored 0.
    return bytes ? static_cast<int32_t>(GetU32LE(bytes)) : 0;
}

bool UberMesh::ReadBytes(void* destination, int32_t count)
{
    const uint8_t* bytes = View(count);
    if (!bytes)
        return false;
    if (count > 0)
        std::memcpy(destination, bytes, size_t(count));
    return true;
}

const char* UberMesh::ReadString()
{
    if (!m_scratchView || m_scratchOffset >= m_scratchBytes)
        return nullptr;
    const int64_t length = m_scratchView[m_scratchOffset];
    // The 2 stands for the length byte and the closing zero. Both must lie in the stream, and the
    // zero must really be there, or the returned pointer would not be a terminated string.
    if (m_scratchBytes - m_scratchOffset < length + 2 || m_scratchView[m_scratchOffset + 1 + length] != 0)
        return nullptr;
    const char* text = reinterpret_cast<const char*>(m_scratchView + m_scratchOffset + 1);
    m_scratchOffset += length + 2;
    return text;
}

const uint8_t* UberMesh::TakePrivate(int32_t count)
{
    if (!m_privateView || count < 0 || m_privateBytes - m_privateOffset < count)
        return nullptr;
    // The caller gets a pointer into the file's memory and not a copy, so it must not outlive the
    // file.
    const uint8_t* bytes = m_privateView + m_privateOffset;
    m_privateOffset += count;
    return bytes;
}

void UberMesh::SetVertexCursors(int32_t position, int32_t attribute)
{
    // Taken without a check; PositionAt and NextWord test the cursor each time they read.
    m_positionCursor = position;
    m_attributeCursor = attribute;
}

int32_t UberMesh::WordAt(const uint8_t* base, int64_t index) const
{
    return static_cast<int32_t>(GetU32LE(base + 4 * index));
}

bool UberMesh::PositionAt(int32_t index, float& x, float& y, float& z)
{
    if (!m_positionIndexView || index < 0 || index >= m_positionIndexCount)
        return false;
    // Two steps: the index stream names an entry in the table of unique positions. If slot 5 holds
    // 2, the coordinates start at byte 24 of the table. A stored value above INT32_MAX turns
    // negative here and is refused.
    const int64_t entry = WordAt(m_positionIndexView, index);
    if (entry < 0 || entry >= m_positionCount)
        return false;
    const uint8_t* p = m_positionView + 12 * entry;
    x = FloatAt(p);
    y = FloatAt(p + 4);
    z = FloatAt(p + 8);
    return true;
}

bool UberMesh::NextPosition(float& x, float& y, float& z)
{
    // The cursor moves on only after a successful read, so a failed one can be repeated with the
    // same outcome.
    if (!PositionAt(m_positionCursor, x, y, z))
        return false;
    ++m_positionCursor;
    return true;
}

bool UberMesh::NextWord(uint32_t& word)
{
    if (!m_attributeView || m_attributeCursor < 0 || m_attributeCursor >= m_attributeCount)
        return false;
    word = static_cast<uint32_t>(WordAt(m_attributeView, m_attributeCursor++));
    return true;
}

bool UberMesh::NextNormal(float& x, float& y, float& z)
{
    uint32_t word = 0;
    if (!NextWord(word))
        return false;
    UnpackNormal(word, x, y, z);
    return true;
}

bool UberMesh::NextTexel(float& u, float& v)
{
    uint32_t word = 0;
    // The word has been consumed even when its index lies past the table; u and v then stay as
    // they were.
    if (!NextWord(word) || word >= m_texelCount)
        return false;
    u = FloatAt(m_texelView + 8 * int64_t(word));
    v = FloatAt(m_texelView + 8 * int64_t(word) + 4);
    return true;
}

bool UberMesh::NextBoneWeight(uint8_t& firstBone, uint8_t& secondBone, float& weight)
{
    uint32_t word = 0;
    if (!NextWord(word))
        return false;
    // The word could equally be a normal or a texel index; the caller has to know that a bone
    // weight was written at this place.
    UnpackBoneWeight(word, firstBone, secondBone, weight);
    return true;
}
