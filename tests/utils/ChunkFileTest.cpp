// Chunk files: the writer, the reader's navigation over good and damaged files, text lines, loader buffers.
#include "testkit/TempDir.h"
#include "utils/Allocator.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The buffer is one byte longer than the text and zero-filled, so even empty input gets a real
// allocation that ends in a zero. The extra byte is not part of any length passed on.
std::unique_ptr<uint8_t[]> Copy(const std::string& bytes)
{
    auto data = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return data;
}

// A reader over the bytes, as if read from a file.
ChunkReader ReaderOf(const std::string& bytes, bool rootCheck = true)
{
    // The reader takes over the copy. The size leaves out the extra zero byte, so the bounds
    // checks work on the true file length.
    return ChunkReader(InternedName("test.chunk"), Copy(bytes), static_cast<uint32_t>(bytes.size()),
                       rootCheck);
}

// Builds the 22-byte header by hand, independently of the writer: name in bytes 0 to 15, major at
// 16, minor at 17, little-endian length at 18 to 21. For a chunk the length counts the body only;
// for the "chunky" root it holds the number of chunks.
std::string Header(const char* name, uint8_t major, uint8_t minor, uint32_t length)
{
    std::string bytes(22, '\0');
    // strncpy fills the rest of the field with zeros. A name of 16 characters would leave no
    // terminator, so callers pass at most 15.
    std::strncpy(bytes.data(), name, 16);
    bytes[16] = static_cast<char>(major);
    bytes[17] = static_cast<char>(minor);
    PutU32LE(reinterpret_cast<uint8_t*>(bytes.data() + 18), length);
    return bytes;
}

// Reads all that is left of the current chunk, or of the whole data when there are no chunks. This
// moves the cursor, so a second call without navigation in between gives an empty string.
std::string Body(ChunkReader& reader)
{
    std::string body(reader.Cursor().Remaining(), '\0');
    EXPECT_TRUE(body.empty() || reader.ReadBytes(body.data(), static_cast<uint32_t>(body.size())));
    return body;
}

// An in-memory file source. The map is keyed by InternedName, which ignores case, so "MESH.chunk"
// finds "mesh.chunk".
class Files final : public ChunkFileSource {
public:
    std::unique_ptr<uint8_t[]> ReadFile(InternedName name, uint32_t& length) override
    {
        const auto found = files.find(name);
        // A missing file is reported by null alone; length stays as the caller set it.
        if (found == files.end())
            return nullptr;
        length = static_cast<uint32_t>(found->second.size());
        return Copy(found->second);
    }
    std::map<InternedName, std::string> files;
};

// Copies each line into a string, so the results do not depend on how long the passed pointer
// stays valid.
class Lines final : public LineHandler {
public:
    void HandleLine(const char* line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

class ChunkWriterTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initialiser uses it.
    testkit::TempDir dir;
    std::string path = dir.File("out.chunk");
};

} // namespace

TEST_F(ChunkWriterTest, ARootedFileOfThreeChunksReadsBack)
{
    ChunkWriter writer;
    ASSERT_TRUE(writer.Open(path, true));
    writer.Write("lost", 4); // outside a chunk: dropped
    writer.BeginChunk("first", 1, 2);
    writer.Write("abc", 3);
    writer.EndChunk();
    writer.BeginChunk("empty", 3, 4);
    writer.EndChunk();
    writer.BeginChunk("third", 5, 6);
    // Several writes add up to one body: 2 + 1 bytes give the length 3 expected below.
    writer.Write("de", 2);
    writer.Write("f", 1);
    writer.EndChunk();
    // Body lengths and the chunk count are not known when their headers begin, so the file is
    // compared only after closing.
    writer.Close();

    const std::string bytes = dir.Read("out.chunk");
    // Comparing the whole file pins the layout: 22 + 25 + 22 + 25 = 94 bytes, with no trace of
    // "lost".
    EXPECT_EQ(bytes, Header("chunky", 1, 0, 3) + Header("first", 1, 2, 3) + "abc" + Header("empty", 3, 4, 0) +
                         Header("third", 5, 6, 3) + "def");

    ChunkReader reader = ReaderOf(bytes);
    EXPECT_EQ(reader.GetChunkCount(), 3u);
    const char* names[] = {"first", "empty", "third"};
    const char* bodies[] = {"abc", "", "def"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_TRUE(reader.Cursor().CurrentChunk().NameIs(names[i]));
        EXPECT_EQ(Body(reader), bodies[i]);
        EXPECT_EQ(reader.GetChunksLeft(), 2u - i);
    }
    EXPECT_FALSE(reader.NextChunk());
}

TEST_F(ChunkWriterTest, CallsInTheWrongStateAreIgnored)
{
    ChunkWriter writer;
    ASSERT_TRUE(writer.Open(path, true));
    // A stray end must not be counted as a chunk: the root below still says 1.
    writer.EndChunk(); // nothing open
    writer.BeginChunk("outer", 1, 0);
    writer.Write("a", 1);
    writer.BeginChunk("inner", 2, 0); // ignored: its bytes go into "outer"
    writer.Write("b", 1);
    // This closes "outer", as "inner" was never opened; the next call finds nothing open.
    writer.EndChunk();
    writer.EndChunk();
    writer.Close();
    EXPECT_EQ(dir.Read("out.chunk"), Header("chunky", 1, 0, 1) + Header("outer", 1, 0, 2) + "ab");

    ChunkWriter nowhere;
    // The folder does not exist, so opening fails, and the calls after it must do nothing.
    EXPECT_FALSE(nowhere.Open(dir.File("missing/dir/x.chunk"), true));
    nowhere.BeginChunk("x", 1, 0);
    nowhere.Write("x", 1);
    nowhere.EndChunk();
    nowhere.Close();
}

TEST_F(ChunkWriterTest, LongNamesKeep15CharactersAndWritesWithoutRootStayPlain)
{
    ChunkWriter writer;
    ASSERT_TRUE(writer.Open(path, false));
    // Without a root, bytes written outside a chunk go straight into the file, where a rooted file
    // drops them.
    writer.Write("head", 4);
    // The name has 16 characters and its field 16 bytes. The last byte is kept for the terminator,
    // so the final "y" is lost.
    writer.BeginChunk("sixteen_chars_xy", 1, 0);
    writer.Write("z", 1);
    writer.EndChunk();
    writer.Close();
    const std::string bytes = dir.Read("out.chunk");
    EXPECT_EQ(bytes, "head" + Header("sixteen_chars_x", 1, 0, 1) + "z");

    // Found by its first 15 characters once the file has a root.
    ChunkReader reader = ReaderOf(Header("chunky", 1, 0, 1) + bytes.substr(4));
    uint8_t major = 0, minor = 0;
    EXPECT_TRUE(reader.FindChunk("sixteen_chars_x", major, minor));
    EXPECT_EQ(Body(reader), "z");
}

TEST(ChunkReader, FindAndPeekNavigation)
{
    const std::string file = Header("chunky", 1, 0, 3) + Header("alpha", 1, 0, 1) + "a" +
                             Header("beta", 2, 5, 1) + "b" + Header("Gamma", 3, 0, 1) + "g";
    uint8_t major = 0, minor = 0;

    ChunkReader reader = ReaderOf(file);
    // A failed peek consumes nothing, which is why the next call still arrives at "alpha".
    EXPECT_FALSE(reader.PeekChunk("beta", major, minor)); // the next one is "alpha"
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(Body(reader), "a");
    // A successful peek enters the chunk, so its body can be read without calling NextChunk.
    EXPECT_TRUE(reader.PeekChunk("beta", major, minor));
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(Body(reader), "b");
    EXPECT_FALSE(reader.FindChunk("gamma", major, minor)); // case counts; consumes the rest
    EXPECT_FALSE(reader.NextChunk());

    ChunkReader again = ReaderOf(file);
    EXPECT_TRUE(again.FindChunk("Gamma", major, minor));
    EXPECT_EQ(again.GetChunksLeft(), 0u);

    ChunkReader saved = ReaderOf(file);
    ASSERT_TRUE(saved.NextChunk());
    // Saved inside "alpha" with its body unread. Restoring must bring back both the read position
    // and the place in the chunk sequence, so that "beta" comes next again.
    saved.SavePosition();
    ASSERT_TRUE(saved.NextChunk());
    saved.RestorePosition();
    EXPECT_EQ(Body(saved), "a");
    EXPECT_TRUE(saved.NextChunk());
    EXPECT_TRUE(saved.Cursor().CurrentChunk().NameIs("beta"));
}

TEST(ChunkReader, DamagedFilesStopNavigationWithoutReadingPastTheData)
{
    const std::string good = Header("one", 1, 0, 2) + "xy";
    struct Case {
        const char* what;
        std::string bytes;
        int chunks; // taken before navigation stops
        bool end;   // end flag set by the stop
    };
    // The length near 4 GiB guards against 32-bit wraparound: the body starts at 68, and 68 +
    // 0xFFFFFFF0 wraps to 52, which looks as if it were inside the 71-byte file. In the last case
    // the count ends navigation in good order, so the end flag stays clear.
    const Case cases[] = {
        {"count above the chunks present", Header("chunky", 1, 0, 5) + good + good, 2, true},
        {"truncated header", Header("chunky", 1, 0, 2) + good + Header("two", 1, 0, 0).substr(0, 21), 1,
         true},
        {"body past the end", Header("chunky", 1, 0, 2) + good + Header("two", 1, 0, 100) + "abc", 1, true},
        {"length near 4 GiB", Header("chunky", 1, 0, 2) + good + Header("two", 1, 0, 0xFFFFFFF0u) + "abc", 1,
         true},
        {"count below the chunks present", Header("chunky", 1, 0, 1) + good + good, 1, false},
    };
    for (const auto& c : cases) {
        ChunkReader reader = ReaderOf(c.bytes);
        int taken = 0;
        // The limit of 10 makes a reader that never stops fail the test instead of hanging it.
        while (taken < 10 && reader.NextChunk())
            ++taken;
        EXPECT_EQ(taken, c.chunks) << c.what;
        EXPECT_EQ(reader.Cursor().AtEnd(), c.end) << c.what;
        EXPECT_LE(reader.Cursor().Cursor() + reader.Cursor().Remaining(), reader.Data() + reader.Size())
            << c.what;
        // Once stopped, navigation stays stopped.
        EXPECT_FALSE(reader.NextChunk()) << c.what;
    }
}

TEST(ChunkReader, FilesWithoutARootAreReadAsPlainBytes)
{
    for (bool rootCheck : {true, false}) {
        ChunkReader reader = ReaderOf("plain text that is long enough to fill a header", rootCheck);
        EXPECT_FALSE(reader.Cursor().InChunkMode());
        EXPECT_FALSE(reader.NextChunk());
        char first[5] = {};
        ASSERT_TRUE(reader.ReadBytes(first, 5));
        EXPECT_EQ(std::string(first, 5), "plain");
    }
    // With the root check off, even a valid root is just bytes, so there are no chunks to visit.
    ChunkReader rootIgnored = ReaderOf(Header("chunky", 1, 0, 1) + Header("one", 1, 0, 0), false);
    EXPECT_FALSE(rootIgnored.NextChunk());
    // Six bytes cannot hold a 22-byte header, so the data is plain and none of it is consumed.
    ChunkReader tiny = ReaderOf("chunky");
    EXPECT_FALSE(tiny.NextChunk());
    EXPECT_EQ(tiny.Cursor().Remaining(), 6u);
}

TEST(ChunkReader, ReadsThroughTheInstalledSource)
{
    Files files;
    files.files[InternedName("mesh.chunk")] = Header("chunky", 1, 0, 1) + Header("mesh", 4, 1, 2) + "mm";
    {
        ChunkReader reader(InternedName("MESH.chunk"), true);
        EXPECT_EQ(reader.Data(), nullptr); // no source installed
        EXPECT_FALSE(reader.NextChunk());
    }
    // The source is shared by all readers. The previous one is put back at the end because files
    // is a local that dies with this test.
    ChunkFileSource* previous = ChunkReader::SetFileSource(&files);
    ChunkReader reader(InternedName("MESH.chunk"), true);
    uint8_t major = 0, minor = 0;
    ASSERT_TRUE(reader.FindChunk("mesh", major, minor));
    EXPECT_EQ(Body(reader), "mm");
    // Opening again starts navigation over: the only chunk was already taken, yet one is left
    // again.
    EXPECT_TRUE(reader.Open());
    EXPECT_EQ(reader.GetChunksLeft(), 1u);
    ChunkReader missing(InternedName("none.chunk"), true);
    EXPECT_FALSE(missing.Open());
    ChunkReader::SetFileSource(previous);
}

TEST(ChunkReader, ForEachLineSkipsCommentsAndEmptyLinesAndCutsLongOnes)
{
    const std::string longLine(3000, 'L');
    // Of seven lines, the comment and the empty one are dropped. Only a "#" in the first column
    // starts a comment, so " #kept" stays.
    ChunkReader reader = ReaderOf("first\n#comment\n #kept\n\nwindows\r\n" + longLine + "\nlast", false);
    Lines lines;
    reader.ForEachLine(lines);
    ASSERT_EQ(lines.lines.size(), 5u);
    EXPECT_EQ(lines.lines[0], "first");
    EXPECT_EQ(lines.lines[1], " #kept");
    EXPECT_EQ(lines.lines[2], "windows\r");
    // The first 2,047 characters are kept and the other 953 are discarded, not delivered as a line
    // of their own.
    EXPECT_EQ(lines.lines[3], std::string(2047, 'L'));
    EXPECT_EQ(lines.lines[4], "last");

    ChunkCursor cursor;
    std::string text = "a\r\nb";
    cursor.Reset(reinterpret_cast<uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), false);
    Lines split;
    // With true, a carriage return does not stay on the line as it does above, and the pair "\r\n"
    // yields no empty line in between.
    cursor.ForEachLine(split, true);
    EXPECT_EQ(split.lines, (std::vector<std::string>{"a", "b"}));
}

TEST(Allocator, TrimsToTheBytesUsed)
{
    // The counters are shared by all allocators and may already be above zero, so the test
    // compares differences.
    const int32_t buffers = Allocator::TrimmedBuffers();
    const int64_t bytes = Allocator::TrimmedBytes();
    {
        Allocator used(1000);
        ASSERT_NE(used.Take(600), nullptr);
        // 400 bytes are left, so 401 is refused. The refused request must not count as used:
        // trimming still gives 600.
        EXPECT_EQ(used.Take(401), nullptr);
        used.Data()[599] = 7;
        used.Trim();
        EXPECT_EQ(used.Capacity(), 600u);
        EXPECT_EQ(used.Data()[599], 7);
        EXPECT_EQ(Allocator::TrimmedBuffers(), buffers + 1);
        // The total grows by the 600 bytes kept, not by the 400 given back.
        EXPECT_EQ(Allocator::TrimmedBytes(), bytes + 600);

        Allocator empty(500);
        // With nothing taken, trimming leaves no buffer at all.
        empty.Trim();
        EXPECT_EQ(empty.Data(), nullptr);
        EXPECT_EQ(empty.Capacity(), 0u);

        Allocator kept(100);
        // This flag turns trimming off: the capacity stays 100 though only 10 bytes are used.
        kept.keep = true;
        kept.Take(10);
        kept.Trim();
        EXPECT_EQ(kept.Capacity(), 100u);
    }
}
