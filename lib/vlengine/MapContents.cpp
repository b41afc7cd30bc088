// Reading and writing the map contents file.
#include "vlengine/MapContents.h"

#include "messages/CharacterMessages.h"
#include "platform/sys/FileSystem.h"
#include "utils/ChunkWriter.h"
#include "utils/DatabaseManager.h"
#include "utils/DebugTrace.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"

#include <cstdio>
#include <cstring>

namespace {

// Converts a map's contents between memory and a chunked file. Loading builds the file name from
// the map name, opens the buffer and passes it to the reader, which clears the old contents and
// then takes the header, names, lakes, section codes, water codes and objects in turn. Writing
// puts out the same chunks with the same field order, so a change to one side must be matched on
// the other. Objects refer to the name table by index, and the lookups check those indices at use,
// not while reading.
constexpr const char* kCategory = "MapContents";

// Reads one little-endian value; a value past the data is left as it was.
template <class T> void ReadValue(FileBuffer& file, T& value)
{
    file.ReadBytes(&value, sizeof(T));
}

// The chunk's count, capped by the elements the bytes left can hold; 0 when it can't be read.
uint32_t ReadCount(FileBuffer& file, uint32_t elementSize)
{
    int32_t count = 0;
    if (!file.ReadBytes(&count, sizeof(count)) || count <= 0)
        return 0;
    // The cap keeps a damaged count from causing a huge allocation: a count of 1000 for 40-byte
    // records with 120 bytes left becomes 3.
    const uint32_t fits = file.Remaining() / elementSize;
    return static_cast<uint32_t>(count) < fits ? static_cast<uint32_t>(count) : fits;
}

void ReadNames(FileBuffer& file, std::vector<InternedName>& names)
{
    // Every name takes at least its terminator.
    const uint32_t count = ReadCount(file, 1);
    names.reserve(names.size() + count);
    for (uint32_t i = 0; i < count; ++i)
        names.emplace_back(file.ReadToken());
}

void ReadCodes(FileBuffer& file, std::vector<int32_t>& codes)
{
    const uint32_t count = ReadCount(file, sizeof(int32_t));
    codes.assign(count, 0);
    for (int32_t& code : codes)
        ReadValue(file, code);
}

// The value's bytes go out as they lie in memory, so the little-endian file format relies on a
// little-endian machine.
void WriteValue(ChunkWriter& writer, const void* value, uint32_t size)
{
    writer.Write(value, size);
}

// The stored count is the number of names, not bytes, and each text keeps its terminator, which is
// where the reader's next token begins.
void WriteNames(ChunkWriter& writer, const char* chunk, const std::vector<InternedName>& names)
{
    writer.BeginChunk(chunk, 1, 0);
    const auto count = static_cast<int32_t>(names.size());
    WriteValue(writer, &count, sizeof(count));
    for (InternedName name : names)
        WriteValue(writer, name.Text(), static_cast<uint32_t>(std::strlen(name.Text()) + 1));
    writer.EndChunk();
}

void WriteCodes(ChunkWriter& writer, const char* chunk, const std::vector<int32_t>& codes)
{
    writer.BeginChunk(chunk, 1, 0);
    const auto count = static_cast<int32_t>(codes.size());
    WriteValue(writer, &count, sizeof(count));
    // An empty list still gets its chunk with a count of 0, because Read fails when a chunk is
    // missing.
    if (!codes.empty())
        WriteValue(writer, codes.data(), static_cast<uint32_t>(codes.size() * sizeof(int32_t)));
    writer.EndChunk();
}

} // namespace

void MapObjectRecord::Read(FileBuffer& file)
{
    ReadValue(file, nameIndex);
    ReadValue(file, instanceIndex);
    ReadValue(file, position.x);
    ReadValue(file, position.y);
    ReadValue(file, position.z);
    ReadValue(file, scale.x);
    ReadValue(file, scale.y);
    ReadValue(file, scale.z);
    for (int32_t& angle : rotation)
        ReadValue(file, angle);
}

// The order must match Read, and the sizes add up to kFileSize: 2 + 2 for the indices, 24 for six
// floats and 12 for three angles make 40.
void MapObjectRecord::Write(ChunkWriter& writer) const
{
    WriteValue(writer, &nameIndex, sizeof(nameIndex));
    WriteValue(writer, &instanceIndex, sizeof(instanceIndex));
    const float floats[6] = {position.x, position.y, position.z, scale.x, scale.y, scale.z};
    WriteValue(writer, floats, sizeof(floats));
    WriteValue(writer, rotation, sizeof(rotation));
}

void MapObjectRecord::Trace(int number, const MapContents& contents) const
{
    std::string text;
    const char* rule = "=======================================\n";
    FormatAppend(nullptr, text, "%s", rule);
    FormatAppend(nullptr, text, "SingleMapObject%d Report\n", number);
    FormatAppend(nullptr, text, "%s", rule);
    FormatAppend(nullptr, text, "Object Name     ; %s\n", contents.GetMeshName(*this).Text());
    FormatAppend(nullptr, text, "Descriptive Name: %s\n", contents.GetInstanceName(*this).Text());
    FormatAppend(nullptr, text, "Position        : %02.f,%0.2f,%0.2f\n", position.x, position.y, position.z);
    FormatAppend(nullptr, text, "Scale           : %0.2f,%0.2f,%0.2f\n", scale.x, scale.y, scale.z);
    // Only the first angle is reported, in hexadecimal: a quarter turn, 4096, prints as 1000.
    FormatAppend(nullptr, text, "Orientation     : %04X\n", static_cast<unsigned>(rotation[0]));
    FormatAppend(nullptr, text, "%s\n", rule);
    DebugTrace(text.c_str());
}

MapContents::MapContents(const char* mapName) : name(mapName)
{
}

std::string MapContents::FileName(const char* mapName)
{
    // The empty string is the refusal that Load, Write and IsOnThisMachine test for before they
    // touch a file.
    if (mapName == nullptr || !IsSafeMapName(mapName))
        return std::string();
    return std::string("contents_") + mapName + ".mpo";
}

bool MapContents::IsOnThisMachine(const char* mapName)
{
    const std::string fileName = FileName(mapName);
    DatabaseManager* database = DatabaseManager::Instance();
    // A null map name also ends here, since its file name is empty, so the path built below never
    // receives a null pointer.
    if (fileName.empty() || database == nullptr)
        return false;
    const InternedName contents(fileName.c_str());
    std::string location;
    return database->IsInPack(contents) || platform::IsRegularFile(std::string("maps/") + mapName + ".pak") ||
           (database->DiskReadAllowed != 0 && database->GetLocation(contents, location));
}

void MapContents::Clear()
{
    // The map name is kept, so the same object can be loaded again after clearing.
    headerValue1 = kDefaultSeaLevel;
    headerValue2 = 0;
    names.clear();
    lakes.clear();
    sections.clear();
    waterSections.clear();
    objects.clear();
}

bool MapContents::Load()
{
    const std::string fileName = FileName(name.Text());
    if (fileName.empty()) {
        // The precision limits a refused name to 64 characters in the log.
        LogWrite(LOG_ERROR, kCategory, "Load", "Refused the map name '%.64s'", name.Text());
        return false;
    }
    FileBuffer file(InternedName(fileName.c_str()), true);
    if (file.Data() == nullptr)
        return false;
    const bool read = Read(file);
    file.Release();
    return read;
}

bool MapContents::Read(FileBuffer& file)
{
    // Clearing first means that old contents never mix with new ones. When a later chunk is
    // missing, the chunks read before it stay filled although the result is false.
    Clear();
    uint8_t major = 0;
    uint8_t minor = 0;
    if (!file.FindChunk("map_header", major, minor))
        return false;
    if (major != 1 || minor != 0)
        return true;
    ReadValue(file, headerValue1);
    ReadValue(file, headerValue2);

    // The version of this chunk and of those after it is fetched but not compared; only the
    // header's version decides.
    if (!file.FindChunk("map_names", major, minor))
        return false;
    ReadNames(file, names);
    if (!file.FindChunk("map_lakes", major, minor))
        return false;
    ReadNames(file, lakes);
    if (!file.FindChunk("map_sections", major, minor))
        return false;
    ReadCodes(file, sections);
    if (!file.FindChunk("map_water", major, minor))
        return false;
    ReadCodes(file, waterSections);
    if (!file.FindChunk("map_objects", major, minor))
        return false;
    const uint32_t count = ReadCount(file, MapObjectRecord::kFileSize);
    // Records start from their defaults, so a field that can't be read ends up as 0 instead of an
    // old value.
    objects.assign(count, MapObjectRecord{});
    for (MapObjectRecord& record : objects)
        record.Read(file);
    return true;
}

bool MapContents::Write(const std::string& directory) const
{
    const std::string fileName = FileName(name.Text());
    if (fileName.empty()) {
        LogWrite(LOG_ERROR, kCategory, "Write", "Refused the map name '%.64s'", name.Text());
        return false;
    }
    const std::string path = directory.empty() ? fileName : directory + "/" + fileName;
    // Writing goes to a temporary name beside the target, so the existing file stays in place
    // until the move.
    const std::string temporary = path + ".tmp";
    {
        ChunkWriter writer;
        if (!writer.Open(temporary, true)) {
            LogWrite(LOG_ERROR, kCategory, "Write", "Couldn't create '%s'", temporary.c_str());
            return false;
        }
        writer.BeginChunk("map_header", 1, 0);
        WriteValue(writer, &headerValue1, sizeof(headerValue1));
        WriteValue(writer, &headerValue2, sizeof(headerValue2));
        writer.EndChunk();
        WriteNames(writer, "map_names", names);
        WriteNames(writer, "map_lakes", lakes);
        WriteCodes(writer, "map_sections", sections);
        WriteCodes(writer, "map_water", waterSections);
        writer.BeginChunk("map_objects", 1, 0);
        const auto count = static_cast<int32_t>(objects.size());
        WriteValue(writer, &count, sizeof(count));
        for (const MapObjectRecord& record : objects)
            record.Write(writer);
        writer.EndChunk();
        // The writer is closed before the move, so that the file is no longer open when it gets
        // its final name.
        writer.Close();
    }
    if (!platform::MoveFile(temporary, path)) {
        platform::RemoveFile(temporary);
        LogWrite(LOG_ERROR, kCategory, "Write", "Couldn't replace '%s'", path.c_str());
        return false;
    }
    return true;
}

std::string MapContents::SectionMeshName(int32_t code, bool water) const
{
    char text[32];
    // Code 37 has column 37 & 31 = 5 and row 37 / 32 = 1, which gives "0501" for terrain and
    // "_oc0501" for water.
    std::snprintf(text, sizeof(text), water ? "_oc%02d%02d" : "%02d%02d", code & 31, code / 32);
    return std::string(name.Text()) + text;
}

bool MapContents::HasValidNames(const MapObjectRecord& record) const
{
    // The two indices have different bases: with three names, nameIndex may be 0 to 2 and
    // instanceIndex 1 to 3, while an instanceIndex of 0 or below counts as no instance name and is
    // valid.
    return record.nameIndex < names.size() &&
           (record.instanceIndex <= 0 || static_cast<size_t>(record.instanceIndex) <= names.size());
}

InternedName MapContents::GetMeshName(const MapObjectRecord& record) const
{
    return record.nameIndex < names.size() ? names[record.nameIndex] : InternedName();
}

InternedName MapContents::GetInstanceName(const MapObjectRecord& record) const
{
    if (record.instanceIndex <= 0)
        return GetMeshName(record);
    const auto index = static_cast<size_t>(record.instanceIndex);
    // The 1-based index is shifted down, so index 1 reads names[0]; the sign was ruled out above,
    // before the conversion to size_t.
    return index <= names.size() ? names[index - 1] : InternedName();
}
