// Skeleton records: reading and checking, the addendum's edits, writing, bone queries and reports.
#include "game_engine/mesh/Skeleton.h"

#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/Mesh.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/MeshRecordWriter.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "utils/ChunkWriter.h"
#include "utils/LogSink.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSeparator = "===================================================================\r\n";

// Only the ASCII letters A to Z change; other bytes pass through as they are, whatever the locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A failed read clears ok and a good one leaves it alone, so the caller must set ok to true first.
// Lower-casing here lets later name lookups match whatever case the file used.
InternedName ReadName(MeshRecordReader& reader, bool& ok)
{
    std::string text;
    if (!reader.ReadText(text)) {
        ok = false;
        return InternedName();
    }
    return InternedName(Lower(text).c_str());
}

// The 17 words of a key: word, position, rotation, 3 x 3 part.
void KeyToWords(const BoneKey& key, float words[16], int32_t& tag)
{
    tag = key.tag;
    words[0] = key.position.x;
    words[1] = key.position.y;
    words[2] = key.position.z;
    words[3] = key.rotation.x;
    words[4] = key.rotation.y;
    words[5] = key.rotation.z;
    words[6] = key.rotation.w;
    std::memcpy(words + 7, key.stretch.m, sizeof(key.stretch.m));
}

void WordsToKey(const float words[16], int32_t tag, BoneKey& key)
{
    key.tag = tag;
    key.position = {words[0], words[1], words[2]};
    key.rotation = {words[3], words[4], words[5], words[6]};
    std::memcpy(key.stretch.m, words + 7, sizeof(key.stretch.m));
}

// The attribute makes the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf cuts longer text at 2,047 characters and still ends it with a zero, so a long name
    // shortens the line instead of overrunning the buffer.
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return line;
}

} // namespace

// The level is padded to two digits so that LevelOfName can read it back: "hand" at level 2
// becomes "hand02". A level of 100 or more takes three digits, of which LevelOfName sees the last
// two.
InternedName NameWithLevel(InternedName name, int32_t level)
{
    const std::string text = Format("%s%02d", name.Text(), level);
    return InternedName(text.c_str());
}

void MeshEntry::ParseLevel()
{
    level = 0;
    const char* text = meshName.Text();
    const size_t length = std::strlen(text);
    if (length <= 2)
        return;
    // Walks back over the trailing digits: for "box12" start stops at 3 and the loop below makes
    // 12. The cast keeps bytes above 127 from reaching isdigit as negative values, which it does
    // not accept.
    size_t start = length;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    int64_t value = 0;
    // The loop ends once value reaches INT32_MAX, so the 64-bit product cannot overflow however
    // many digits the name has; the line after it clamps the result to 32 bits.
    for (size_t i = start; i < length && value < INT32_MAX; ++i)
        value = value * 10 + (text[i] - '0');
    level = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

int32_t Skeleton::LevelOfName(const char* text)
{
    const size_t length = std::strlen(text);
    // "bip01" is the level 0 skeleton in spite of its digits, so it is tested before they are
    // read. "bip02" gives 2, and a name with one trailing digit, such as "arm2", gives 0.
    if (length < 2 || Lower(text) == "bip01")
        return 0;
    const char tens = text[length - 2], units = text[length - 1];
    if (!std::isdigit(static_cast<unsigned char>(tens)) || !std::isdigit(static_cast<unsigned char>(units)))
        return 0;
    return (tens - '0') * 10 + (units - '0');
}

// A null name becomes "null". The parents are taken as given, without the range test of Check, so
// the caller must supply indices that suit this array: Report and DescribeRows look bones up by
// them. No mesh entries are made, and WriteUberRecord then stores a flag of 0.
Skeleton::Skeleton(const char* skeletonName, const SkeletonBone* source, int32_t count)
    : name(Lower(skeletonName ? skeletonName : "null").c_str())
{
    for (int32_t i = 0; i < count; ++i) {
        bones.push_back(source[i]);
        std::printf("Bone: %d = %s (%d)\n", i, source[i].name.Text(), source[i].parent);
    }
    level = LevelOfName(name.Text());
}

bool Skeleton::ReadBones(MeshRecordReader& reader, int32_t count, float dx, float dy)
{
    bones.clear();
    // Nothing is reserved for bones that the record has no room for.
    if (count < 0 || uint64_t(count) * kMinBoneBytes > reader.Remaining()) {
        LogWrite(LOG_ERROR, "Engine3d", "Skeleton", "Skeleton %s: %d bones do not fit the record: dropped",
                 name.Text(), count);
        return false;
    }
    bones.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        SkeletonBone bone;
        bool ok = true;
        bone.name = ReadName(reader, ok);
        int32_t tag = 0;
        float words[16];
        if (!ok || !reader.ReadInt32(bone.parent) || !reader.ReadInt32(tag) || !reader.ReadFloats(words, 16))
            return false;
        // Words 0 and 1 are the x and y of the position. The shift applies to every bone, not just
        // to roots; z and the rotation stay as stored.
        words[0] -= dx;
        words[1] -= dy;
        WordsToKey(words, tag, bone.key);
        bones.push_back(bone);
    }
    return true;
}

bool Skeleton::ReadEntries(MeshRecordReader& reader, int32_t count)
{
    entries.clear();
    // The same room test as for bones, at 5 bytes for the smallest entry.
    if (count < 0 || uint64_t(count) * kMinEntryBytes > reader.Remaining()) {
        LogWrite(LOG_ERROR, "Engine3d", "Skeleton",
                 "Skeleton %s: %d mesh entries do not fit the record: dropped", name.Text(), count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        MeshEntry entry;
        bool ok = true;
        entry.meshName = ReadName(reader, ok);
        if (!ok || !reader.ReadInt32(entry.boneIndex))
            return false;
        // The level is not stored; it is worked out from the mesh name each time. The mesh pointer
        // stays null until Attach.
        entry.ParseLevel();
        entries.push_back(entry);
    }
    return true;
}

// Runs after bones and entries are both read, because an entry's bone index can only be judged
// against the final bone count.
bool Skeleton::Check() const
{
    const int32_t count = static_cast<int32_t>(bones.size());
    // Requiring each parent to come before its child rules out cycles and lets a single forward
    // pass meet parents first. Bone 0 can therefore only be a root.
    for (int32_t i = 0; i < count; ++i)
        if (bones[size_t(i)].parent < -1 || bones[size_t(i)].parent >= i) {
            LogWrite(LOG_ERROR, "Engine3d", "Skeleton", "Skeleton %s: bone %d has parent %d: dropped",
                     name.Text(), i, bones[size_t(i)].parent);
            return false;
        }
    // Report indexes bones with any entry bone other than -1, so it relies on this range. A
    // skeleton without bones can only have entries with -1.
    for (const MeshEntry& entry : entries)
        if (entry.boneIndex < -1 || entry.boneIndex >= count) {
            LogWrite(LOG_ERROR, "Engine3d", "Skeleton",
                     "Skeleton %s: mesh entry %s uses bone %d of %d: dropped", name.Text(),
                     entry.meshName.Text(), entry.boneIndex, count);
            return false;
        }
    return true;
}

// After a false return the name and some of the bones may already be replaced, so the object
// should be discarded. The level is not set here; Attach does that.
bool Skeleton::ReadRecord(MeshRecordReader& reader, bool hasEntries, float dx, float dy)
{
    bool ok = true;
    name = ReadName(reader, ok);
    int32_t count = 0;
    if (!ok || !reader.ReadInt32(count)) {
        LogWrite(LOG_ERROR, "Engine3d", "Skeleton", "Skeleton record cut short: dropped");
        return false;
    }
    m_hasEntries = hasEntries;
    int32_t entryCount = 0;
    // The || chain fixes the reading order: bones first, then the entry count, then the entries.
    // Each step starts where the last one stopped in the stream, and the first failure ends the
    // reading.
    if (!ReadBones(reader, count, dx, dy) ||
        (hasEntries &&
         (!reader.ReadInt32(entryCount) || entryCount < 0 || !ReadEntries(reader, entryCount)))) {
        LogWrite(LOG_ERROR, "Engine3d", "Skeleton", "Skeleton %s: record damaged: dropped", name.Text());
        return false;
    }
    return Check();
}

bool Skeleton::ReadUberRecord(MeshRecordReader& reader)
{
    bool ok = true;
    name = ReadName(reader, ok);
    int32_t count = 0, flag = 0, entryCount = 0;
    // Differs from ReadRecord in that the record itself says whether entries follow, and in that
    // positions are taken unshifted. Any flag other than 0 means entries.
    if (!ok || !reader.ReadInt32(count) || count < 0 || !ReadBones(reader, count, 0.0f, 0.0f) ||
        !reader.ReadInt32(flag) ||
        (flag != 0 &&
         (!reader.ReadInt32(entryCount) || entryCount < 0 || !ReadEntries(reader, entryCount)))) {
        LogWrite(LOG_ERROR, "Engine3d", "Skeleton", "Skeleton %s: uber record damaged: dropped", name.Text());
        return false;
    }
    m_hasEntries = flag != 0;
    return Check();
}

// Values go out in the order ReadUberRecord takes them. The current bones are written, so
// positions are already less dx and dy, and after Attach the bones added by the addendum would be
// included too.
void Skeleton::WriteUberRecord(UberMeshWriter& writer) const
{
    writer.WriteString(name.Text());
    writer.WriteInt(static_cast<int32_t>(bones.size()));
    for (const SkeletonBone& bone : bones) {
        writer.WriteString(bone.name.Text());
        writer.WriteInt(bone.parent);
        int32_t tag = 0;
        float words[16];
        KeyToWords(bone.key, words, tag);
        writer.WriteInt(tag);
        for (float word : words) {
            // Copying the bits, rather than converting the number, stores the float exactly.
            int32_t bits;
            std::memcpy(&bits, &word, 4);
            writer.WriteInt(bits);
        }
    }
    // A flag of 0 ends the record: no entry count follows it.
    writer.WriteInt(m_hasEntries ? 1 : 0);
    if (!m_hasEntries)
        return;
    writer.WriteInt(static_cast<int32_t>(entries.size()));
    for (const MeshEntry& entry : entries) {
        writer.WriteString(entry.meshName.Text());
        writer.WriteInt(entry.boneIndex);
    }
}

// Meant to run once, after a successful read: a second call would append the addendum's bones
// again. The level has to be set before ApplyAddendum, which builds bone names from it.
void Skeleton::Attach(MeshSystem& system)
{
    for (MeshEntry& entry : entries)
        entry.mesh = system.FindMesh(entry.meshName);
    level = LevelOfName(name.Text());
    ApplyAddendum(system);
}

// Lays two packages over the bones: the one under the skeleton's own name adds effect bones, and
// the one under the system's name adds bones and then re-poses them. New bones go at the end, so
// indices held by entries and parents stay valid.
void Skeleton::ApplyAddendum(MeshSystem& system)
{
    AddendumFactory* addendum = AddendumFactory::Get();
    if (!addendum)
        return;
    const AddendumPackage* own = addendum->GetPackage(name);
    const AddendumPackage* ofSystem = addendum->GetPackage(system.name);
    if (own)
        for (size_t i = 0; i < own->embeddedEffects.size(); ++i) {
            const AddendumPackage::EmbeddedEffect& effect = own->embeddedEffects[i];
            SkeletonBone bone;
            // The number follows the effect's place in the package: a first effect named "fire"
            // becomes "ef_fire_500", the next one ends in 501. The "ef_" prefix is what
            // HasEffectBone looks for.
            bone.name = InternedName(
                Format("ef_%s_%d", effect.effect.Text(), kFirstEffectBone + static_cast<int32_t>(i)).c_str());
            bone.parent = 0;
            bone.key.tag = 0;
            bone.key.position = {effect.x, effect.y, effect.z};
            bone.key.rotation = Quaternion::FromAngles16(effect.a, effect.b, effect.c);
            bones.push_back(bone);
        }
    if (!ofSystem)
        return;
    for (const AddendumPackage::Bone& extra : ofSystem->bones) {
        // The addendum names bones without a level. On a level 2 skeleton the parent "hand" is
        // looked up as "hand02", and the new bone's name gets the same suffix; at level 0 both are
        // used as written.
        const InternedName parentName = level != 0 ? NameWithLevel(extra.parent, level) : extra.parent;
        const int32_t parent = FindBoneIndex(parentName);
        // A bone whose parent this skeleton lacks is left out without a log line. Since each bone
        // is appended at once, a later one in the list may name an earlier one as its parent, and
        // parents still precede children.
        if (parent < 0)
            continue;
        SkeletonBone bone;
        bone.name = level != 0 ? NameWithLevel(extra.name, level) : extra.name;
        bone.parent = parent;
        bone.key.tag = 0;
        bone.key.position = {extra.x, extra.y, extra.z};
        bone.key.rotation = Quaternion::FromAngles16(extra.a, extra.b, extra.c);
        bones.push_back(bone);
    }
    // Runs last so that it can also reach the bones just added. The name is matched as written,
    // with no level suffix. Position and rotation are replaced, the rotation given directly as a
    // quaternion; the key's tag and 3 x 3 part are kept.
    for (const AddendumPackage::BoneReprogram& reprogram : ofSystem->boneReprograms) {
        const int32_t index = FindBoneIndex(reprogram.name);
        if (index < 0)
            continue;
        BoneKey& key = bones[size_t(index)].key;
        key.position = {reprogram.x, reprogram.y, reprogram.z};
        key.rotation = {reprogram.qx, reprogram.qy, reprogram.qz, reprogram.qw};
    }
}

void Skeleton::Write(ChunkWriter& writer) const
{
    ChunkRecordWriter out(writer);
    out.WriteText(name.Text());
    out.WriteInt32(static_cast<int32_t>(bones.size()));
    for (size_t i = 0; i < bones.size(); ++i) {
        const SkeletonBone& bone = bones[i];
        std::printf("Saving Bone: %d as %s\n", static_cast<int>(i), bone.name.Text());
        out.WriteText(bone.name.Text());
        out.WriteInt32(bone.parent);
        int32_t tag = 0;
        float words[16];
        KeyToWords(bone.key, words, tag);
        out.WriteInt32(tag);
        out.WriteFloats(words, 16);
    }
    // The entry count is written even when it is 0, with no flag before it, which is the layout
    // ReadRecord takes when hasEntries is true. Entry levels and mesh pointers are left out, being
    // derived again on loading.
    out.WriteInt32(static_cast<int32_t>(entries.size()));
    for (const MeshEntry& entry : entries) {
        out.WriteText(entry.meshName.Text());
        out.WriteInt32(entry.boneIndex);
    }
}

// When the bone is missing, position and rotation keep the caller's values.
bool Skeleton::FindBone(InternedName boneName, Vector3d& position, Quaternion& rotation) const
{
    const int32_t index = FindBoneIndex(boneName);
    if (index < 0)
        return false;
    position = bones[size_t(index)].key.position;
    rotation = bones[size_t(index)].key.rotation;
    return true;
}

// A linear search, in which the lowest index wins when names repeat; a bone appended by the
// addendum thus never hides a stored one of the same name.
int32_t Skeleton::FindBoneIndex(InternedName boneName) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName)
            return static_cast<int32_t>(i);
    return -1;
}

void Skeleton::GetBoneWorld(int32_t boneIndex, const Matrix& world, Vector3d& position,
                            Vector3d& direction) const
{
    // An index out of range, -1 included, leaves both outputs untouched, so callers should set
    // them beforehand.
    if (boneIndex < 0 || size_t(boneIndex) >= bones.size())
        return;
    const BoneKey& key = bones[size_t(boneIndex)].key;
    Matrix local;
    local.SetRotationFromQuaternion(key.rotation);
    // Row 3 holds the translation, so points multiply from the left and the bone's own frame is
    // applied before the world matrix.
    local.m[3][0] = key.position.x;
    local.m[3][1] = key.position.y;
    local.m[3][2] = key.position.z;
    Matrix placed;
    Matrix::Multiply(local, world, placed);
    position = {placed.m[3][0], placed.m[3][1], placed.m[3][2]};
    // The direction is the difference between two transformed points, which cancels the
    // translation, and normalizing removes any scale in the world matrix. With no rotation, a bone
    // at (1, 2, 3) and a world shift of (10, 0, 0), the position is (11, 2, 3), the tip (12, 2, 3)
    // and the direction (1, 0, 0).
    Vector3d tip;
    placed.TransformPoint({1.0f, 0.0f, 0.0f}, tip);
    direction = (tip - position).Normalized();
}

bool Skeleton::HasEffectBone() const
{
    for (const SkeletonBone& bone : bones)
        if (std::strncmp(bone.name.Text(), "ef_", 3) == 0)
            return true;
    return false;
}

void Skeleton::Report(std::string& text) const
{
    text += kSeparator;
    text += Format("Skeleton %s Contains: %d bones and maps to %d meshes.\r\n", name.Text(),
                   static_cast<int>(bones.size()), static_cast<int>(entries.size()));
    text += kSeparator;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MeshEntry& entry = entries[i];
        // The -1 case needs its own line because it has no bone to look up. Entries are numbered
        // from 1 in the report, bones from 0 to match their indices.
        if (entry.boneIndex == -1)
            text += Format("MeshEntry: %s (%d) mesh deformed is part of LOD %d\r\n", entry.meshName.Text(),
                           static_cast<int>(i + 1), entry.level);
        else
            text += Format("MeshEntry: %s (%d) Uses Bone: %s (%d) part of LOD: %d\r\n", entry.meshName.Text(),
                           static_cast<int>(i + 1), bones[size_t(entry.boneIndex)].name.Text(),
                           entry.boneIndex, entry.level);
    }
    text += kSeparator;
    for (size_t j = 0; j < bones.size(); ++j) {
        const SkeletonBone& bone = bones[j];
        // A root has no parent to index, so a fixed word stands in for the name.
        const char* parentName = bone.parent >= 0 ? bones[size_t(bone.parent)].name.Text() : "NONE";
        const BoneKey& key = bone.key;
        text += Format("Bone: %s (%d) has parent: %s (%d) Pos: %0.2f %0.2f %0.2f Quat: %0.2f %0.2f %0.2f "
                       "%0.2f\r\n",
                       bone.name.Text(), static_cast<int>(j), parentName, bone.parent, key.position.x,
                       key.position.y, key.position.z, key.rotation.x, key.rotation.y, key.rotation.z,
                       key.rotation.w);
    }
    text += kSeparator;
}

// Appends to whatever rows already holds and returns only the number added: 2 bones and 1 entry
// give 9. The pointers are to text owned elsewhere, so the caller must not free them.
int32_t Skeleton::DescribeRows(std::vector<const char*>& rows) const
{
    const size_t first = rows.size();
    for (const SkeletonBone& bone : bones) {
        const BoneKey& key = bone.key;
        rows.push_back(bone.name.Text());
        // The string from Format dies at the end of the statement, so the text is interned and the
        // row keeps the interned pointer.
        rows.push_back(
            InternedName::Make(Format("Pos: (%0.2f, %0.2f, %0.2f) Quat: (%0.4f,%0.4f,%0.4f,%0.4f)",
                                      key.position.x, key.position.y, key.position.z, key.rotation.x,
                                      key.rotation.y, key.rotation.z, key.rotation.w)
                                   .c_str()));
        rows.push_back(bone.parent >= 0 ? bones[size_t(bone.parent)].name.Text() : "no parent");
    }
    for (const MeshEntry& entry : entries) {
        rows.push_back(InternedName::Make(
            Format("Mesh: %s LOD: %d BoneIndex: %d", entry.meshName.Text(), entry.level, entry.boneIndex)
                .c_str()));
        // Fillers that keep an entry at three rows, in step with the bones.
        rows.push_back(" ");
        rows.push_back("none");
    }
    return static_cast<int32_t>(rows.size() - first);
}
