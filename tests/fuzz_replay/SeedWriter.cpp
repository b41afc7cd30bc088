// Writes the seed inputs of the fuzz targets that have none written by hand, each through the project's own
// writer of its format where it has one: the keyword-database writer, the settings setters and option store,
// the DDS builder, the pack builder and blocks, a live transport session, the game objects' description
// writer. Run by hand when a format changes:
//     fuzz_seed_writer tests/fixtures/fuzz
// It replaces the files it writes and leaves every other seed alone; targets named after the folder limit it to
// their seeds:
//     fuzz_seed_writer tests/fixtures/fuzz WorldMessages
#include "InWorldSeeds.h"
#include "TransportRecording.h"

#include "../game_engine/AnimationDataFiles.h"
#include "../game_engine/MemoryUberMesh.h"
#include "../game_engine/PortalTestKit.h"
#include "../game_objects/support/ObjectCreateSeeds.h"

#include "game_engine/anim/Animation.h"
#include "game_engine/anim/AnimationFactory.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/mesh/AddendumFactory.h"
#include "game_engine/mesh/LodCurveFactory.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/mesh/MeshRecordReader.h"
#include "game_engine/mesh/Sphere.h"
#include "game_engine/spatial/PortalSystem.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"

#include "messages/CharacterStatusMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/FriendsResponseMessage.h"
#include "messages/MapOverlayMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/OutfitMessages.h"
#include "messages/PlayerSearchMessages.h"
#include "messages/SocialCommandMessages.h"
#include "messages/SquadMessages.h"
#include "messages/WorldStateMessages.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/sys/FileSystem.h"
#include "platform/video/VideoClipWriter.h"
#include "testkit/AdbWriter.h"
#include "testkit/DdsBuilder.h"
#include "testkit/SourceTree.h"
#include "testkit/TempDir.h"
#include "testkit/ZoneGridFiles.h"
#include "udp/PacketKind.h"
#include "udp/WtlsSession.h"
#include "utils/CommandParser.h"
#include "utils/LittleEndian.h"
#include "utils/LzoBlock.h"
#include "utils/LzoPackBuilder.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/ZoneTable.h"
#include "vlengine/MapContents.h"
#include "vlengine/SurfaceTile.h"
#include "vlengine/TerrainSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Made absolute once in main, because some writers move the working directory while they run: the
// settings and pack writers change into the scratch folder, and the animation writer's folder is
// the working directory while it lives. A relative root would then lead somewhere below that
// folder.
fs::path g_root;
// Counted up by Save and by the writers that cannot make their input. Nothing stops at the first
// failure, so the other seeds are still written, and main turns any count above zero into exit
// code 1.
int g_failures = 0;
// The targets whose seeds are written; all when empty.
std::vector<std::string> g_targets;

// The one way a seed reaches the disk, for the writers here and, passed as a SeedSaver, for those
// declared in InWorldSeeds.h. The filter compares whole target names and drops only the writing. A
// run limited to WorldMessages still records the transport session and builds the animations, and
// a failure on the way there still makes the exit code 1.
void Save(const std::string& target, const std::string& name, const Bytes& bytes)
{
    if (!g_targets.empty() && std::find(g_targets.begin(), g_targets.end(), target) == g_targets.end())
        return;
    const fs::path folder = g_root / target;
    // The error code is not looked at. A folder that could not be made leaves the stream below
    // unopened, and the check after the write reports it under the seed's name.
    std::error_code error;
    fs::create_directories(folder, error);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // An empty seed counts as a failure although the stream is fine. ReadAll returns no bytes for
    // a file that is not there, so this is where a writer that produced nothing shows up. The old
    // seed has already been truncated by then.
    if (!file || bytes.empty()) {
        std::fprintf(stderr, "could not write %s/%s\n", target.c_str(), name.c_str());
        ++g_failures;
    }
}

// The file, and a copy cut short, for readers to meet a file that ends too soon.
void SaveWithCut(const std::string& target, const std::string& name, const Bytes& bytes, size_t keep)
{
    // The cut copy keeps the first bytes of the seed, up to the number in keep. Callers often pass
    // size() minus a few, which wraps round to a huge number when the file is shorter than that;
    // the minimum then keeps the whole file. With a size of 10 and keep = size() - 30, all 10
    // bytes are copied and nothing is read past the end.
    Save(target, name, bytes);
    Save(target, "cut_" + name, Bytes(bytes.begin(), bytes.begin() + long(std::min(keep, bytes.size()))));
}

// The characters are written as they stand, through a binary stream and without a closing zero, so
// the lists below can mix "\r\n" and "\n" and can end in the middle of a line.
void SaveText(const std::string& target, const std::string& name, const std::string& text)
{
    Save(target, name, Bytes(text.begin(), text.end()));
}

// A missing or unreadable file gives an empty vector and no error. Callers that hand the result
// straight to Save rely on its check for empty seeds to have this counted.
Bytes ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadAllText(const std::string& path)
{
    const Bytes bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

// Low byte first whatever the machine's own order, with no byte order mark in front and no zero
// behind. The unit 0xE000 becomes the bytes 00 E0. A character outside the basic plane is two
// units in the string and so takes four bytes.
void AppendUtf16(Bytes& out, const std::u16string& text)
{
    for (char16_t c : text) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
}

// Four bytes, lowest first: a count of 3 is appended as 03 00 00 00.
void AppendU32(Bytes& out, uint32_t value)
{
    uint8_t bytes[4];
    PutU32LE(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// ---------------------------------------------------------------------------------------------------------

void WriteAdbSeeds(const testkit::TempDir& scratch)
{
    // The second section names the first as its parent, so that one small file holds a parent link
    // beside property lines of a word, of one number, of two and of three.
    testkit::AdbWriter adb;
    adb.Section("base_object")
        .Line("add_property base_object mass 10")
        .Line("add_property base_object colour 255 128 0")
        .Line("add_property base_object visible true");
    adb.Section("vehicle")
        .Line("set_resource_parent game_objects vehicle base_object")
        .Line("add_property vehicle type ground")
        .Line("add_property vehicle offset 1.5 -2 0.25")
        .Line("add_property vehicle spread 2 5")
        .Line("add_property vehicle value1 3.5")
        .Line("add_property vehicle value2 4");
    const std::string path = scratch.File("objects.adb");
    if (adb.Write(path)) {
        const Bytes bytes = ReadAll(path);
        // Multiplied before it is divided, so that rounding happens only once: of 100 bytes the
        // cut copy keeps 66.
        SaveWithCut("AdbReader", "objects.adb", bytes, bytes.size() * 2 / 3);
    }
}

// Keyword lists as the compiler reads them, one that the families' lists share, and addendum files: one
// written by the addendum's own save, one with the malformed lines its reader must pass over.
void WriteKeywordListSeeds(const testkit::TempDir& scratch)
{
    // One line of 32 words, the keyword and w1 to w31, so that the list below also has a line far
    // longer than its others.
    std::string wide = "mat_texture";
    for (int i = 1; i < 32; ++i)
        wide += " w" + std::to_string(i);
    // The order matters here. A texture line comes before any section is open, "rock" is begun a
    // second time later on, one mat_begin has no name and one has two, and "last" is left open by
    // a text that ends without a newline.
    SaveText("KeywordListCompile", "materials.lst",
             "# materials\r\n\nmat_texture stray\nmat_begin rock\r\nmat_texture Rock_D \"two words\" a\\ b\n" +
                 wide + "\nmat_end\nmat_begin sand\nMAT_TEXTURE ROCK_D\nmat_begin\nmat_begin x y\n"
                        "mat_begin rock\nmat_end\nmat_begin last");
    SaveText("KeywordFamilies", "families.lst",
             "rsc_begin glass\nrsc_alpha\nrsc_sourceblend srcalpha\nrsc_destblend one\nrsc_zbias -2\n"
             "rsc_tfactor_distance 10 50 80ffffff\nrsc_cullnone\nrsc_end\n"
             "sc_begin scroll\nsc_colorop modulate\nsc_colorarg2 complement\nsc_texcoordindex uv2\n"
             "sc_texgen 0.1 0 0 0 0 0\nsc_rotate 360 0.5 0.5\nsc_texturetransformflags count2\nsc_end\n"
             "sc_begin fixed\nsc_transform 1 0 0 0 0 1 0 0 0 0 1 0 0.5 0.5 0 1\nsc_addressu clamp\nsc_end\n"
             "lod_begin tank\nlod_curve 10 20 30 40\nlod_begin flat\nlod_curve 0\n"
             "btc_begin upper\nbtc_bone spine 0.5\nbtc_bone arm -1\nbtc_end\n"
             "ar_begin tank+turret+gun+base\nar_rot 4000 0 ff\nar_end\n"
             "ar_begin default+turret+gun+base\nar_rot 12z 0x7 FFFF\nar_end\n");

    // Not named again in this function. As it is declared ahead of the factory, it exists before
    // the factory does and is destroyed after it.
    EngineCommandParser parser;
    AddendumFactory addendum;
    const int32_t rotation[3] = {0x4000, 0, 0xFF};
    addendum.AddBone(InternedName("tank"), InternedName("light_bone"), InternedName("hull"), {0.5f, 1, 2},
                     rotation);
    // The number of points is passed beside the array, so the two have to change together.
    const Vector3d outline[3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    addendum.SetOutline(InternedName("tank"), 3, outline, 2.5f);
    addendum.SetAlias(InternedName("old_tank"), InternedName("tank"));
    addendum.AddEffectInstance(InternedName("tank"), InternedName("smoke"), {1.25f, -2, 0}, rotation, {0, 0, 0});
    const std::string saved = scratch.File("addendum.lst");
    if (addendum.Save(saved.c_str()))
        Save("AddendumLines", "saved.lst", ReadAll(saved));
    // The outline of 2 is followed by three point lines, one more than it announces; the later
    // outlines give the counts 0 and 70000. The alias "a" is given twice with different targets,
    // and the first effect line stands before any package has been named.
    SaveText("AddendumLines", "malformed.lst",
             "addendum_embedded_effect early 1 2 3 0 0 0\naddendum_package buggy\n"
             "addendum_bone_reprogram turret 1 2 3 0 0 0.7071 0.7071\naddendum_outline 2 1\n"
             "addendum_outline_point 5 5 5\naddendum_outline_point 1 1 1\naddendum_outline_point 9 9 9\n"
             "addendum_outline 0 7\naddendum_outline 70000 7\nalias a b\nalias a c\n"
             "nudge rock 0 1\nnudge rock 3 1.5\nrsc_begin not_ours\nprobe\n");
}

// One list that the lighting families share, one of lines their handlers must pass over, and program
// files of the shapes the binding meets: parameters it binds, warns about and refuses, and text that does
// not compile.
void WriteLightingSeeds()
{
    // The references run both ways: "noon" names "dusk" in its cycle before "dusk" has been begun,
    // and "dusk" names "noon" back. The time-of-day section "gap" refers to "nowhere", which no
    // section defines. The fog colour 12g4 has a letter that is no hex digit.
    SaveText(
        "LightingKeywords", "lighting.lst",
        "lc_begin noon\nlc_type directional\nlc_diffuse ffffeedd\nlc_ambient 40202020\n"
        "lc_direction 30 -45 90\nlc_fogcolor ff8090a0\nlc_yon 900\nlc_fogstart 0.1\nlc_fogend 0.9\n"
        "lc_light_cycle dusk 2 1 3\nlc_end\n"
        "lc_begin dusk\nlc_diffuse ff804020\nlc_fogcolor 12g4\nlc_light_cycle noon 0 0 0\nlc_end\n"
        "lc_begin lamp\nlc_type point\nlc_range 20\nlc_attenuation0 0\nlc_attenuation1 0.5\n"
        "lc_position 1 2 3\nlc_flicker 0.25\nlc_light_cycle noon 2 0 3\nlc_end\n"
        "lc_begin spot\nlc_type SPOT\nlc_theta 0.5\nlc_phi 1\nlc_falloff 2\nlc_specular ff0000ff\nlc_end\n"
        "tod_begin day\ntod_time noon 12pm 1\ntod_time dusk 6PM 0\ntod_time lamp 3am x\ntod_end\n"
        "tod_begin gap\ntod_time noon 6am 0\ntod_time nowhere 12pm 0\ntod_time dusk 11pm 0\ntod_end\n"
        "lpc_begin shiny\nlpc_set ff336699 80102030 ffffffff ff000000 12.5\n"
        "lpc_begin plain\n");
    // The value 1e39 is past the largest float, about 3.4e38, while 1e38 still fits, so the list
    // has a number on each side of that limit. The hours 13pm and 24am do not exist on a
    // twelve-hour clock, and a time line and a colour line stand outside any section.
    SaveText(
        "LightingKeywords", "malformed.lst",
        "lc_range 5\nlc_begin\nlc_begin a b\nlc_begin odd\nlc_type\nlc_position 1 2\nlc_direction x y z\n"
        "lc_light_cycle odd -5 -1 -1\nlc_light_cycle odd 1e38 1e38 1e38\nlc_light_cycle missing 1 1 1\n"
        "lc_range 1e39\nlc_end\ntod_time noon 6am 0\ntod_begin odd\ntod_time noon 13pm 0\n"
        "tod_time noon 6am\ntod_time noon 24am 0 0\nlpc_set 1 2 3 4 5\nlpc_begin odd\nlpc_set 1 2 3 4\n"
        "lpc_set zz ffffffff -1 0x10 nan\n");

    SaveText("CgProgramText", "lit.cg",
             "in vec3 position;\nuniform mat4 IN.worldMatrix;\nuniform mat4 WorldViewProj[4];\n"
             "uniform vec4 LightDir;\nuniform float4 Time;\nuniform vec3 EyePos;\nuniform vec4 Kd;\n"
             "uniform sampler2D tex2;\nuniform vec4 base_color0;\nout vec4 colour;\n");
    SaveText("CgProgramText", "unknown.cg", "uniform mat4 World;\nuniform vec4 Wobble;\n");
    SaveText("CgProgramText", "broken.cg", "uniform mat4 World;\n#error does not compile\n");
    // The dotted names are reduced to their edge cases: lit.cg has IN.worldMatrix with text on
    // both sides of the dot, while here one name is a dot alone and one ends in its dot.
    SaveText(
        "CgProgramText", "layout.ps",
        "layout(binding = 1) uniform sampler2D tex1;\nuniform float height[1000000];\nuniform mat3x4 I;\n"
        "uniform .;\nuniform vec4 IN.;\n");
}

// One file holds both settings files' sections, as the target reads its input as either.
void WriteClientSettingsSeeds(const testkit::TempDir& scratch)
{
    const std::string ini = scratch.File("settings.ini");
    ClientOptions options;
    // Both paths are the same file, so that what the setters write for either one ends up
    // together. The explicit WriteString, WriteInt and WriteBool calls further down go through the
    // two ini objects, but to that one file as well.
    options.SetIniFiles(ini, ini);
    options.SetPerformance(4, true);
    options.SetMeshDetail(1, true);
    options.SetTextureQuality(0, true);
    options.SetShadows(2, true);
    options.SetDecals(0, true);
    options.SetDetailWeb(true, true);
    options.SetPrefetch(3, true);
    options.SetVsync(true, true);
    options.SetTripleBuffer(false, true);
    options.SetWarpgateEffect(true, true);
    options.SetDetailFlora(500, true);
    options.SetEffectsQuality(2, true);
    options.SetGammaBrightness(1.25f, true);
    options.SetGammaContrast(0.5f, true);
    options.SetFullResMaxBuffer(24, true);
    options.SetMaxTextureMemoryPerFrame(48, true);
    options.SetMaxYon(800, true);
    options.SetFullResFlags(0x4 | 0x100 | 0x40000000, true);
    options.SetTextureType(true, true);
    options.SetWidth(1280, true);
    options.SetHeight(1024, true);
    options.SetColorDepth(16, true);
    options.SetUseMemoryMappedFiles(true, true);
    options.SetUseVehicleAnims(false, true);
    options.SetCloudEffects(false, true);
    options.SetParticleEffects(true, true);
    options.SetWindowed(true, true);
    options.ClientIni().WriteString("network", "login0", "login.example.net:7000");
    options.ClientIni().WriteString("network", "login1", "backup.example.net");
    options.MachineIni().WriteInt("Audio", "max2dsamples", 24);
    options.MachineIni().WriteBool("Audio", "play_music", false);
    // Read while the options object is still alive, so the seed holds what has reached the disk by
    // now. Settings added to this function for the ini seed belong above this line.
    Save("ClientSettings", "machine_and_client.ini", ReadAll(ini));

    // An option file as the option store saves it, in the folder it saves to.
    const std::string previous = platform::CurrentDirectory();
    // When the scratch folder cannot be entered there is nothing to change back, so the function
    // may simply leave. Past this point each path has to reach the ChangeDirectory at the end, or
    // the later writers would run in the wrong folder.
    if (!platform::ChangeDirectory(scratch.Path()))
        return;
    {
        // The inner block ends the parser and the store before the working directory is put back,
        // so anything they do while they are destroyed still happens in the scratch folder.
        CommandParser parser;
        UserOptions store(options, UserOptionsServices{});
        store.PullVideoSettings();
        if (store.Save()) {
            // The sound provider names a device of the machine it was saved on; the seed keeps the rest.
            std::istringstream saved(ReadAllText(scratch.File(store.OptionFileName())));
            std::string text;
            // getline takes the newline off and the loop puts one back, so the last line of the
            // seed ends in a newline even if the saved file's did not. The search is for
            // lower-case "provider" anywhere in the line, in a key or in a value.
            for (std::string line; std::getline(saved, line);)
                if (line.find("provider") == std::string::npos)
                    text += line + "\n";
            SaveText("ClientSettings", "options.opt", text);
        }
    }
    platform::ChangeDirectory(previous);
}

// One file for each shape a decoder has to size differently: block-compressed levels with and
// without alpha, plain 32-bit pixels and the six faces of a cube. In each case the header has to
// promise exactly the levels that are appended after it.
void WriteDdsSeeds()
{
    using platform::Format;
    // DXT1 packs a square of 4 by 4 pixels into 8 bytes and DXT5 into 16, which is why the arrays
    // have these lengths. The second half of the DXT5 block repeats the DXT1 block.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0xE0, 0x07, 0x1B, 0xE4, 0x1B, 0xE4};
    const uint8_t dxt5[16] = {0xFF, 0x00, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24,
                              0x00, 0xF8, 0xE0, 0x07, 0x1B, 0xE4, 0x1B, 0xE4};
    const uint8_t argb[4] = {0x40, 0x80, 0xC0, 0xFF};

    // Four levels of 8, 4, 2 and 1 pixels a side. A level smaller than a block still takes a whole
    // one, so the sizes are 32, 8, 8 and 8 bytes, 56 in all. Cutting 20 takes away the last two
    // levels and half of the 4 by 4 one, so the file ends inside a block.
    Bytes mips = testkit::DdsHeader(Format::Dxt1, 8, 8, 4);
    testkit::AppendMipChain(mips, Format::Dxt1, 8, 8, 4, dxt1);
    SaveWithCut("DdsDecode", "dxt1_8x8_mips.dds", mips, mips.size() - 20);

    Bytes alpha = testkit::DdsHeader(Format::Dxt5, 4, 4, 1);
    testkit::AppendLevel(alpha, Format::Dxt5, 4, 4, dxt5);
    Save("DdsDecode", "dxt5_4x4.dds", alpha);

    // Wider than it is high, so that a mix-up of the two shows: 4 by 2 pixels of four bytes each
    // need 32 bytes.
    Bytes plain = testkit::DdsHeader(Format::A8R8G8B8, 4, 2, 1);
    testkit::AppendLevel(plain, Format::A8R8G8B8, 4, 2, argb);
    Save("DdsDecode", "argb_4x2.dds", plain);

    // The last argument marks the header as a cube's, which promises six faces. Each is one 4 by 4
    // level of 8 bytes, so 48 bytes must follow the header, and leaving out a pass of the loop
    // would leave the file short.
    Bytes cube = testkit::DdsHeader(Format::Dxt1, 4, 4, 1, true);
    for (int face = 0; face < 6; ++face)
        testkit::AppendLevel(cube, Format::Dxt1, 4, 4, dxt1);
    Save("DdsDecode", "cube_dxt1_4x4.dds", cube);
}

// Pack files as the builder writes them, behind the target's mode byte 0; and the same entries in the
// target's plain layout (mode 1), whose checksums the target fills in.
void WritePackSeeds(const testkit::TempDir& scratch)
{
    const std::string previous = platform::CurrentDirectory();
    // The builder is given a bare name, so its file lands in the working directory, while ReadAll
    // below looks for it under the scratch folder. The two agree only while that folder is the
    // current one. The previous folder is put back as soon as the last pack has been read.
    if (!platform::ChangeDirectory(scratch.Path()))
        return;
    // Three kinds of contents for the compressor: a short text with little to repeat, a text that
    // repeats a word, and a run of 64 zeros. The zeros are made by count, because a string built
    // from a plain literal would end at the first of them.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Readme.txt", "A short text entry."},
        {"ui/page.ui", "<Page name='P'><Text name='T'>repeated repeated repeated repeated</Text></Page>"},
        {"data/zero.bin", std::string(64, '\0')},
    };
    for (uint32_t version : {0u, 1u, 2u}) {
        const std::string name = "seed" + std::to_string(version);
        LzoPackBuilder builder(name, version);
        for (const auto& [entry, contents] : entries)
            builder.AddMemoryFile(InternedName(entry.c_str()),
                                  reinterpret_cast<const uint8_t*>(contents.data()),
                                  uint32_t(contents.size()));
        builder.Write();
        // The braces make a vector of one byte with the value 0, the mode byte; round brackets
        // would ask for a vector of no bytes. The single-byte headers of the message seeds further
        // down are written in the same way.
        Bytes seed{0};
        const Bytes pack = ReadAll(scratch.File(name + ".pak"));
        seed.insert(seed.end(), pack.begin(), pack.end());
        // Only the newest layout also gets a cut copy. The cut is at the end, so the mode byte in
        // front stays and the target still takes the input for a pack file.
        if (version == 2)
            SaveWithCut("PackReader", "v2.pak", seed, seed.size() - 30);
        else
            Save("PackReader", "v" + std::to_string(version) + ".pak", seed);
    }
    platform::ChangeDirectory(previous);

    for (uint8_t version : {uint8_t(0), uint8_t(2)}) {
        // The index and the data area grow side by side, because an index entry has to hold its
        // block's offset in the area while the area itself comes after the whole index in the
        // seed.
        Bytes index;
        Bytes area;
        for (const auto& [entry, contents] : entries) {
            uint32_t blockLength = 0;
            std::unique_ptr<uint8_t[]> block = LzoBlock::Compress(
                reinterpret_cast<const uint8_t*>(contents.data()), uint32_t(contents.size()), blockLength);
            if (!block)
                continue;
            index.insert(index.end(), entry.begin(), entry.end());
            index.push_back(0);
            // The second word is the block's offset, taken as the size of the area before the
            // block is added; appending the block first would point each entry at the next one's
            // data. If the first block took 20 bytes, the first entry would have offset 0 and the
            // second 20. The fourth word is the compressed length and the fifth the plain one.
            for (uint32_t word : {0u, uint32_t(area.size()), 0u, blockLength, uint32_t(contents.size()), 0u})
                AppendU32(index, word);
            area.insert(area.end(), block.get(), block.get() + blockLength);
        }
        // The mode byte and the version are followed by two 32-bit numbers, the count of entries
        // and the length of the index in bytes, then the index and the data. An entry takes its
        // name, a zero and six words: Readme.txt needs 10 + 1 + 24 = 35 bytes, and the three
        // entries together 35 + 35 + 38 = 108.
        Bytes seed{1, version};
        AppendU32(seed, uint32_t(entries.size()));
        AppendU32(seed, uint32_t(index.size()));
        seed.insert(seed.end(), index.begin(), index.end());
        seed.insert(seed.end(), area.begin(), area.end());
        Save("PackReader", "plain_v" + std::to_string(version), seed);
    }
}

// One short text for each reader of a line or markup language. They are mostly well formed, with a
// few lines that the reader has to refuse, so that changes to them start from input that gets deep
// into the parser.
void WriteTextSeeds()
{
    SaveText("CommandBatch", "batch.lst",
             "cmd first second\n"
             "set \"quoted value\" 3\n"
             "; a comment line\n"
             "cmd\ttabbed\targs\r\n"
             "unknown_command x\n"
             "batch input.lst\n");
    SaveText("EngineKeywordList", "materials.lst",
             "mat_begin \"Stone Wall\"\n"
             "  a 1 2 3\n"
             "  a \"quoted word\" 4.5 -6\n"
             "  a escaped\\ space \\\"q\\\"\n"
             "mat_end\n"
             "unknown_keyword 1\n");
    // The "S" binding is removed after it has been added, so the removal has something to find.
    // Moving that line to the top would turn it into the removal of an unknown key.
    SaveText("KeyMapScript", "global_keymap.lst",
             "km_addbinding \"W\" \"Forward\"\n"
             "km_addbinding \"S\" \"Backward\"\n"
             "km_addbinding \"Shift+W\" \"Walk/Run\"\n"
             "km_addstickybinding \"Ctrl+Alt+F1\" \"Use Quickslot 1\"\n"
             "km_addbinding \"Num Pad +\" \"Jump\"\n"
             "km_addbinding \"Mouse Button 1\" \"Weapon Fire\"\n"
             "km_removebinding \"S\"\n"
             "setoption \"mousespeed\" \"5\"\n");
    // The third line divides by zero and the fourth compares a fraction with itself, so that
    // expression evaluation meets both and not just assignments of constants.
    SaveText("UIScript", "onpress.txt",
             "Visible = false\n"
             "Text = 'Fire' == Name\n"
             "X = (1 + 2) * 3 / 0\n"
             "Y = ! a && b || 0.1 > 0.1\n"
             "probe Label \"two words\" -5\n");
    SaveText(
        "UILoaderMarkup", "page.ui",
        "<Namespace name='Front'>\n"
        "  <TextStyle name='Font' Leading='12'><FontCharacter Code='65' Advance='7'/></TextStyle>\n"
        "  <Page name='Login' Size='640,480' Visible='true'>\n"
        "    <Text name='Title' Location='10,10' Size='200,20' Style='Font'>Welcome \\#FF8000back</Text>\n"
        "    <Button name='Go' Location='10,40' Size='80,20' OnPress='Login'/>\n"
        "    <Template name='Row'><Text name='$name$'>$text$</Text></Template>\n"
        "    <include>fuzz.ui</include>\n"
        "  </Page>\n"
        "</Namespace>\n");
}

// UTF-16LE texts, one per seed, for every value parser.
void WriteValueCodecSeeds()
{
    // The first string only names the file; the seed is the text alone, so nothing in the input
    // says which parser it was meant for.
    const std::pair<const char*, std::u16string> values[] = {
        {"boolean", u"true"},    {"integer", u"-42"},          {"float", u"3.25"},
        {"pair", u"1.5,-2"},     {"rect", u"1,2,30,40"},       {"points", u"0,0 10,5 20,-5"},
        {"color", u"#FF8040C0"}, {"orientation", u"vertical"},
    };
    for (const auto& [name, text] : values) {
        Bytes seed;
        AppendUtf16(seed, text);
        Save("UIValueCodec", name, seed);
    }
}

// The target's four parameter bytes, then chat-like text in UTF-16LE.
void WriteTextLayoutSeeds()
{
    // The wrap width needs 16 bits and the other two parameters one byte each, which together make
    // the four bytes in front of the text. A doubled backslash in these literals is a single one
    // in the seed, so the colour marks begin with \# there.
    const struct {
        const char* name;
        uint16_t wrap;
        uint8_t alignment;
        uint8_t switches;
        std::u16string text;
    } seeds[] = {
        {"chat_colours", 220, 0, 0x10,
         u"\\#FFC040[Squad]\\#FFFFFF Rally at the north tower, then push to the relay-station; bring "
         u"\\#40FF40medics\\#FFFFFF.\nSecond line\twith a tab and a literal \\\\ backslash \\x."},
        {"ellipsis_centred", 90, 1, 0x0A,
         u"A long line that cannot fit in two lines of ninety pixels at all"},
        {"private_glyphs", 0, 2, 0x40, u"Score \uE000 12 \uE001 3\n\n\\#00FF"},
    };
    for (const auto& seed : seeds) {
        // The width goes in low byte first. The centred seed, 90 wide, begins with 5A 00 01 0A,
        // and its text follows from the fifth byte on. A new parameter would move the text of all
        // the seeds here and has to be added in the target too.
        Bytes bytes{uint8_t(seed.wrap), uint8_t(seed.wrap >> 8), seed.alignment, seed.switches};
        AppendUtf16(bytes, seed.text);
        Save("UITextLayout", seed.name, bytes);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Datagram seeds: the configuration byte, then records of a control byte, a 16-bit length and the bytes.

void AppendRecord(Bytes& seed, uint8_t control, const Bytes& bytes)
{
    // The order is fixed by the target's reader: control, low length byte, high length byte, data.
    // A datagram of 300 bytes gets the length 2C 01. The length field has 16 bits, so the bytes
    // passed in must number fewer than 65536.
    seed.push_back(control);
    seed.push_back(uint8_t(bytes.size()));
    seed.push_back(uint8_t(bytes.size() >> 8));
    seed.insert(seed.end(), bytes.begin(), bytes.end());
}

// The clock step that moves the target's clock about as far as the recording's did (step squared times 4
// milliseconds), in the control byte's upper six bits.
uint8_t ClockBits(uint32_t elapsedMs)
{
    // Turns the target's rule round: step = square root of (time / 4). 100 ms gives the root of
    // 25, step 5, and 2500 ms gives step 25, both exactly; 30 ms gives 2.7, rounded to step 3,
    // which the target plays as 36 ms. The largest step is 63, so pauses past 15876 ms are
    // shortened to that.
    const int step = std::min(63, int(std::lround(std::sqrt(double(elapsedMs) / 4.0))));
    // The two low bits stay clear for the kind of record, which the callers put in with an "or"; a
    // value of 0 there is what the recorded datagrams use.
    return uint8_t(step << 2);
}

// What one side received after the handshake, as packets for the target to frame.
Bytes DatagramSeed(uint8_t configuration, const std::vector<fuzzseeds::RecordedDatagram>& recording,
                   bool toServer)
{
    Bytes seed{configuration};
    bool handshakeSeen = false;
    uint32_t last = 0;
    for (const auto& datagram : recording) {
        // A datagram is kept when the other side sent it, so for a server target only the client's
        // are left.
        if (datagram.fromServer == toServer)
            continue;
        // The target makes the connect request and the confirm itself.
        if (!handshakeSeen) {
            // The first datagram towards this side is dropped, but its time is kept as the
            // starting point. Without that the first record would be timed from zero, and a large
            // tick would give it the longest step.
            handshakeSeen = true;
            last = datagram.tick;
            continue;
        }
        // Each delay is counted from the datagram before it in the same direction. Traffic the
        // other way is skipped above and does not move the clock base.
        AppendRecord(seed, ClockBits(datagram.tick - last), datagram.bytes);
        last = datagram.tick;
    }
    return seed;
}

// All four start at zero and stay so when the handshake cannot even be started, so the seeds built
// on them are still well-formed records, only with no bytes in the overlay.
struct HandshakeLengths {
    size_t clientHello = 0;
    size_t serverFlight = 0;
    size_t clientFlight = 0;
    size_t serverFinished = 0;
};

// The lengths of the four secure handshake records, from a handshake between two sessions.
HandshakeLengths MeasureHandshake()
{
    HandshakeLengths lengths;
    WtlsSession client(WtlsSession::RoleClient);
    WtlsSession server(WtlsSession::RoleServer);
    Bytes record(256);
    // Goes in as the room in the record and comes back as the length of the hello, which is why
    // the record is shrunk to it before it is measured and passed on.
    int length = int(record.size());
    if (client.StartClient(record.data(), length) != WtlsSession::ResultAccepted)
        return lengths;
    record.resize(size_t(length));
    lengths.clientHello = record.size();
    // Listed in the order the replies arise. The server answers the hello with its flight, the
    // client answers that with its own, and the server answers with its finish. The loop index
    // picks both the receiver, the server at stages 0 and 2, and the place for the length.
    size_t* replies[] = {&lengths.serverFlight, &lengths.clientFlight, &lengths.serverFinished};
    for (int stage = 0; stage < 3; ++stage) {
        WtlsSession& receiver = stage % 2 == 0 ? server : client;
        Bytes out(2048);
        int produced = 0;
        std::vector<uint8_t> reply;
        receiver.DecodeRecord(record.data(), int(record.size()), out.data(), int(out.size()), produced, reply,
                              0);
        *replies[stage] = reply.size();
        // The reply of this stage is what the other side receives at the next one, so it may
        // replace the record only after the decoding is done.
        record = reply;
    }
    return lengths;
}

// One recorded session is the source of all the traffic seeds. Each target's configuration selects
// the side whose incoming datagrams are copied, and handshake overlays and a list of actions are
// added for paths that a normal session would not reach.
void WriteDatagramSeeds()
{
    const std::vector<fuzzseeds::RecordedDatagram> recording = fuzzseeds::RecordLoopbackSession();
    if (recording.empty()) {
        std::fprintf(stderr, "no transport session could be recorded\n");
        // Without a recording there is no traffic to put behind the overlays either, so the
        // function leaves without writing any seed for this target and the run ends in failure.
        ++g_failures;
        return;
    }
    const char* roles[] = {"client", "server"};
    const char* framings[] = {"plain", "secure"};
    // Bit 0 of the configuration selects the server and bit 1 the secure framing: 0 is
    // client_plain, 1 server_plain, 2 client_secure and 3 server_secure. The names are put
    // together from the same bits, so a name cannot drift from its configuration.
    for (uint8_t configuration = 0; configuration < 4; ++configuration) {
        const bool server = configuration & 1;
        const std::string name = std::string(roles[server]) + "_" + framings[configuration >> 1];
        Save("UdpManagerDatagram", name, DatagramSeed(configuration, recording, server));
    }
    // Handshake messages for mutations to work on: each seed's first record is as long as the message it
    // reshapes and all zeros, which leaves it as it is; the "_cut" seeds deliver it cut short first.
    const HandshakeLengths lengths = MeasureHandshake();
    // The low two bits keep the meaning they have above: 0x0E and 0x16 are a secure client, 0x0F
    // and 0x17 a secure server. Bit 0x04 says that an overlay record comes first;
    // client_secure_refresh is the one entry without it, so its length of 0 is not used.
    const struct {
        const char* name;
        uint8_t configuration;
        size_t length;
    } overlays[] = {
        {"client_confirm", 0x04, kConfirmPacketBytes},
        {"client_confirm_cut", 0x04, kConfirmPacketBytes - 7},
        {"server_connect", 0x05, kConnectPacketBytes},
        {"server_connect_cut", 0x05, kConnectPacketBytes - 5},
        {"client_secure_flight1", 0x0E, lengths.serverFlight},
        {"client_secure_flight1_cut", 0x0E, lengths.serverFlight / 2},
        {"client_secure_flight2", 0x16, lengths.serverFinished},
        {"server_secure_hello", 0x0F, lengths.clientHello},
        {"server_secure_hello_cut", 0x0F, lengths.clientHello / 2},
        {"server_secure_flight2", 0x17, lengths.clientFlight},
        {"client_secure_refresh", 0x22, 0},
    };
    for (const auto& overlay : overlays) {
        Bytes seed{overlay.configuration};
        // This test has to agree with the target's own reading of the bit. If the record were
        // added without the bit, or the bit set without the record, the records after it would be
        // taken for something else.
        if (overlay.configuration & 4)
            AppendRecord(seed, 0, Bytes(overlay.length, 0));
        const Bytes traffic =
            DatagramSeed(overlay.configuration, recording, (overlay.configuration & 1) != 0);
        // The traffic starts with a configuration byte of its own, which is skipped, as the seed
        // already has one. At most the first 600 bytes of the traffic count, that byte included,
        // so up to 599 are copied. This keeps the seeds small, and the last record may end in the
        // middle.
        seed.insert(seed.end(), traffic.begin() + 1,
                    traffic.begin() + std::min<long>(long(traffic.size()), 600));
        Save("UdpManagerDatagram", overlay.name, seed);
    }
    // The actions, and datagrams framed without encoding and left bare.
    Bytes actions{0x00};
    // With 3 in the control byte's low bits the data is an action; the values 1 and 2 mark the two
    // datagrams the heading speaks of. The clock bits share the same byte: 3 | ClockBits(100) is 3
    // + 20 = 23.
    AppendRecord(actions, 3, {1, 4, 'p', 'i', 'n', 'g'});
    AppendRecord(actions, 3 | ClockBits(100), {5});
    AppendRecord(actions, 3, {3});
    AppendRecord(actions, 3 | ClockBits(2500), {4});
    AppendRecord(actions, 1, {0, 5, 1, 2, 3});
    AppendRecord(actions, 2, {0, 2, 0, 0, 0, 0});
    AppendRecord(actions, 3, {0});
    AppendRecord(actions, 3, {2, 20});
    AppendRecord(actions, 3 | ClockBits(400), {0});
    Save("UdpManagerDatagram", "actions", actions);
    // Only the configuration byte changes, to a secure server, and the records behind it are used
    // again as they are. The first version must therefore be saved before this line.
    actions[0] = 0x03;
    Save("UdpManagerDatagram", "actions_secure_server", actions);
}

// Weapon, armour, projectile, implant and ammunition definitions as key and value lines, each with keys at
// and beyond the bounds of their numbers.
void WriteArmamentDefinitionSeeds()
{
    // Neighbouring numbers such as firemode63 and firemode64 stand on either side of a bound and
    // have to move with it. Some keys are in capitals, one is negative, one has no value, and
    // autolock is given twice with opposite values. The word %s%n is ordinary text here that would
    // act as directives if it reached a printf format.
    SaveText("ArmamentPropertiesFill", "weapon",
             "animationtype rifle\n"
             "animationtype %s%n\n"
             "firemode0_ammo_types bullet_9mm bullet_9mm_ap\n"
             "FIREMODE1_AMMO_MAX 30\n"
             "firemode1_use_common_ammo true\n"
             "firemode0_autolock true\n"
             "firemode0_autolock false\n"
             "firemode0_add_damage3 5\n"
             "firemode0_add_damage333 7\n"
             "firemode0_add_damage1000 7\n"
             "firemode0_zoomlevel2 4\n"
             "firemode0_zoomlevel16 4\n"
             "firemode63_refiretime 250.5\n"
             "firemode64_refiretime 100\n"
             "firemode-1_recoil 2\n"
             "firemode2\n"
             "firemode3_no_such_subkey 1\n"
             "firemode4_autofiretime 1e20\n"
             "zoomlevel1 2\n"
             "heal_time 800\n"
             "weaponloadoutid 12abc\n"
             "hasinfiniteammo 1\n");
    // The weapon slots are tried at 1, 64, 65 and 0, so both ends of their range are crossed. The
    // multiplier key appears with two values, with one, bare, and with nothing behind its
    // underscore.
    SaveText("ArmamentPropertiesFill", "armor",
             "armortype HEAVY\n"
             "armortype tank\n"
             "weapon1 trhev_dualcycler\n"
             "weapon3 suppressor\n"
             "weapon64 knife\n"
             "weapon65 knife\n"
             "weapon0 knife\n"
             "firemodefireratemultipliers1_trhev_dualcycler 1.5 0.5\n"
             "firemodefireratemultipliers2_trhev_dualcycler 2.0\n"
             "firemodefireratemultipliers\n"
             "firemodefireratemultipliers9_ \n"
             "can_anchor TRUE\n"
             "max_integrity 80\n"
             "inventory_x_dim -3\n"
             "air_control 0.5\n");
    // One text holds the keys of three kinds of definition, so whichever kind reads it also meets
    // keys that belong to the others.
    SaveText("ArmamentPropertiesFill", "projectile_implant_ammunition",
             "bounce_restitution 1.5\n"
             "on_impact_terrain Bounce\n"
             "on_life_expired explode\n"
             "hasgravity false\n"
             "stamina_consumption_interval 10\n"
             "stamina_consumption_interval3 20\n"
             "stamina_consumption_interval7 30\n"
             "effect_data63 1.5\n"
             "effect_data64 1.5\n"
             "interferes_with surge silent_run jetpack\n"
             "activate_sound implant_on 0.9 35\n"
             "projectile3 rocket\n"
             "projectile64 rocket\n");
}

// One set of bytes serves up to three targets, and Save decides for each of them whether it is
// wanted. The folder of ObjectMessageReceive is therefore filled from two places, here and in
// WriteObjectMessageSeeds; two seeds with the same name would overwrite each other.
void WriteObjectCreateSeeds()
{
    for (const auto& [name, bytes] : testkit::ObjectCreateSeeds()) {
        Save("ObjectCreateMessages", name, bytes);
        // The client's manager makes its client objects of the same messages.
        Save("ClientObjectCreate", name, bytes);
        // The receiving target's vehicles arrive the same way.
        if (name.starts_with("vehicles"))
            Save("ObjectMessageReceive", name, bytes);
    }
}

// Animations saved by the animation writer, the uber animation file of them, a reference pose written with
// the chunk writer and a package list.
void WriteAnimationSeeds()
{
    using namespace animdata;
    AnimationFolder folder; // the working directory while it lives: saves land there
    // Not named again below. It is declared after the folder and ahead of the factory, so the
    // factory is destroyed first, then the memory, and the folder last.
    MyMem memory(1 << 22, {0, 0, 0, 0, 0, 0, 0, 0, 256});
    AnimationFactory factory;
    const Keys p = SmoothKeys(6, 0.25f, 3, 0.0f);
    const Keys q = SmoothKeys(5, 0.3f, 4, 0.5f);
    const Keys s = SmoothKeys(3, 0.6f, 9, 1.0f);
    Animation* walk = factory.CreateAnimation(InternedName("walk"));
    walk->SetTiming(1.25f, 0.05f);
    // The hip has keys on position, rotation and scale. The knee below has only starting values
    // and no scale curve, so the file holds full and nearly empty tracks side by side. The knee's
    // rotation is of unit length, as 0.6 squared plus 0.8 squared is 1.
    walk->AddTrack(Track("hip", Curve(kCurvePosition, {1, 2, 3}, p.knots, p.points),
                         Curve(kCurveRotation, {0, 0, 0, 1}, q.knots, q.points),
                         Curve(kCurveScale, {1, 0, 0, 0, 1, 0, 0, 0, 1}, s.knots, s.points)));
    walk->AddTrack(
        Track("knee", Curve(kCurvePosition, {0, 0, 4}), Curve(kCurveRotation, {0, 0.6f, 0, 0.8f})));
    walk->Save();
    Animation* still = factory.CreateAnimation(InternedName("still"));
    still->SetTiming(1.0f, 0.1f);
    still->AddTrack(Track("root", Curve(kCurvePosition, {0, 0, 0}), Curve(kCurveRotation, {0, 0, 0, 1}),
                          Curve(kCurveScale, {2, 0, 0, 0, 2, 0, 0, 0, 2})));
    still->Save();
    // Both animations have been saved by now, and from here on they are referred to by name alone.
    // The uber file is put together from those names, so the saves have to come before it.
    factory.ReleaseAnimation(walk);
    factory.ReleaseAnimation(still);
    const Bytes walkFile = folder.Read("walk.anm");
    SaveWithCut("AnimationFile", "walk.anm", walkFile, walkFile.size() / 2);
    Save("AnimationFile", "still.anm", folder.Read("still.anm"));

    factory.BeginUberAnimations(InternedName("anims"));
    factory.AddUberAnimation(InternedName("walk"));
    factory.AddUberAnimation(InternedName("still"));
    factory.SaveUberAnimations();
    const Bytes uber = folder.Read("anims.ubr");
    SaveWithCut("UberAnimFile", "anims.ubr", uber, uber.size() - 7);

    // Each of the two lists has nine numbers for a count of 3, three apiece, so a change of the
    // count means a change of both lists.
    WriteRefPose(folder.dir.File("aim.ref"), "aim", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8},
                 {9, 8, 7, 6, 5, 4, 3, 2, 1});
    const Bytes pose = folder.Read("aim.ref");
    SaveWithCut("RefPoseFile", "aim.ref", pose, pose.size() - 4);

    // The comma lists are the delicate part: "a,,b" has an empty name in the middle and "hum," one
    // at the end. The turret is added twice to the same package, and ap_audio_local comes without
    // arguments.
    SaveText("AnimationPackageLines", "apackage.lst",
             "ap_begin soldier\n"
             "ap_add walk walk_key true step1,step2 loop 0.5\n"
             "ap_add fire fire_key false a,,b play_once 0 gunshots\n"
             "ap_add crouch crouch_key false none blended_refpose\n"
             "ap_audio walk 40 12\n"
             "ap_audio_callback walk run\n"
             "ap_audio_local\n"
             "ap_end\n"
             "ap_begin tank\n"
             "ap_add turret turn true none loop_audio_intermittent 0 none\n"
             "ap_add turret turn false hum, freeze_frame_last\n"
             "ap_end\n");
    // "boom" is begun twice with different files. "steps" is still open when the next section
    // begins, and the text ends inside "open", so sections are closed by their end line, by
    // another beginning and by the end of the file.
    SaveText("WaveLists", "waves.lst",
             "wav_file stray\nwav_begin boom\nwav_file boom_a.wav\nwav_file boom_b.wav\nwav_end\n"
             "wav_begin boom\nwav_file boom_c.wav\nwav_end\nwav_begin steps\nwav_file step1\n"
             "wav_file step2 extra\nwav_file\nwav_begin odd one\nwav_end ignored\nwav_begin open\n"
             "wav_file left_open\n");
}


// Material definitions of every kind the factory meets (name conventions, overlays on listed bases, variants,
// every keyword with good and bad argument counts), with the stage, state and lighting records they name;
// and short clips of our own clip writer, one cut short.
void WriteMaterialSeeds(testkit::TempDir& scratch)
{
    // The stage, state and lighting records come first, so they are known when the materials name
    // them, and map01 comes before its overlay map01+grass. The light "lamp" and the shader file
    // water.cg are named but not defined in this text.
    SaveText("MaterialKeywords", "materials.lst",
             "sc_begin default0\nsc_end\nsc_begin stage1\nsc_colorop add\nsc_end\n"
             "sc_begin map_detail4\nsc_texgen 0.1 0 0 0 0 0\nsc_end\nsc_begin detail_fade\nsc_end\n"
             "rsc_begin glass\nrsc_alpha\nrsc_end\nrsc_begin user_interface\nrsc_nolighting\nrsc_end\n"
             "lpc_begin default_lighting\nlpc_set ffffffff ff808080 0 0 0\n"
             "mat_version 1.5\n"
             "mat_begin rock\nmat_surface rock\nmat_texture1 rock\nmat_stage1 default0\nmat_tilerate 4\n"
             "mat_detail grain\nmat_detail_stage map_detail4\nmat_anim_offset -7\nmat_end\n"
             "mat_begin rock_gf3\nmat_texture1 rock_fine\nmat_texture2 rock\nmat_stage2 stage1\nmat_end\n"
             "mat_begin rock_at2\nmat_select rock_at2\nmat_end\n"
             "mat_begin map01\nmat_surface default\nmat_texture1 map01\nmat_end\n"
             "mat_begin map01+grass\nmat_state glass\nmat_pipeline alpha_blend\nmat_sortalpha\nmat_end\n"
             "mat_begin glass\nmat_state glass\nmat_sortalpha 3\nmat_anim1 ripple\nmat_video2 intro\n"
             "mat_none3\nmat_stage4 DISABLE\nmat_vertex_format bogus\nmat_vertexshader water.cg\n"
             "mat_pixelshader water.cg\nmat_explicit_light lamp\nmat_global_light TRUE\nmat_end\n"
             "mat_begin ui_panel\nmat_uindex 1 2\nmat_vindex 1\nmat_explicit_sort -4\nmat_nodownsample\n"
             "mat_lighting nothing\nmat_end\n");
    // Names at the edge of the conventions: "x+" has nothing after the plus sign, "+" has nothing
    // on either side, and "_gf3" is a variant's ending without a base. The offset -2147483648 is
    // the lowest 32-bit number, whose negative does not fit in 32 bits.
    SaveText("MaterialKeywords", "malformed.lst",
             "mat_sortkey 5\nmat_end\nmat_begin\nmat_begin a b\nmat_begin x+\nmat_tilerate 1e39\n"
             "mat_tilerate nan\nmat_anim_offset -2147483648\nmat_sortalpha 1 2\nmat_stage9 default0\n"
             "mat_texture1\nmat_end extra\nmat_begin +\nmat_surface\nmat_end\nmat_begin _gf3\nmat_end\n"
             "mat_begin map05\nmat_surface nocollide\nmat_end\n");

    std::string error;
    // The frame number goes into bits 16 to 23, x into bits 8 to 15 and y into the lowest eight,
    // so that pixels and frames all differ. The largest values here are 2 * 50 = 100 and 7 * 30 =
    // 210. A side above 9 pixels or more than 6 frames would pass 255 and spill into the next
    // field.
    const auto pixel = [](int32_t frame, int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(frame * 50) << 16 | uint32_t(x * 30) << 8 | uint32_t(y * 30);
    };
    // One clip has an even side and one an odd side, 8 and 5 pixels. When a clip cannot be
    // written, the failure is counted and the loop goes on with the other.
    for (const auto& [name, side, frames] : {std::tuple{"square.bik", 8, 3}, {"odd.bik", 5, 2}}) {
        const std::string path = scratch.File(name);
        if (!platform::WriteVideoClip(path, side, side, frames, 10, pixel, error)) {
            std::fprintf(stderr, "could not write the clip %s: %s\n", name, error.c_str());
            ++g_failures;
            continue;
        }
        const Bytes bytes = ReadAll(path);
        SaveWithCut("VideoClip", name, bytes, bytes.size() * 2 / 3);
    }
    SaveText("VideoClip", "not_a_clip.bik", "BIKi not really a video");
}

// Building definitions and vehicle mount records as key and value lines, with zone numbers at and beyond
// their bounds, seat-number ranges and armour words.
void WriteMountDefinitionSeeds()
{
    // Zones 256 and 257 stand on either side of the upper bound, 0 and -4 below the lower one. The
    // child_remap key comes with two names, with one, and with an empty quoted name.
    SaveText("MountPropertiesFill", "building",
             "mountzone1_location 1 2 3\n"
             "MOUNTZONE2_zorient 90\n"
             "mountzone256_location 0 0 1\n"
             "mountzone257_location 1 1 1\n"
             "mountzone0_zorient 5\n"
             "mountzone3\n"
             "mountzone-4_location 1 1 1\n"
             "basetype VT_BUILDING\n"
             "basetype outpost\n"
             "child_remap gen_a gen_b\n"
             "child_remap gen_a\n"
             "child_remap \"\" x\n"
             "soi_radius 400\n"
             "points 1 2\n");
    // The ranges go from ordinary to extreme: 4 to 1 runs backwards, 10 to 267 names 258 seats,
    // and the last covers all 32-bit integers, so that the difference of its two ends no longer
    // fits in one.
    SaveText("MountPropertiesFill", "vehicle_records",
             "validarmortypes hev+ lit- med\n"
             "validarmortypes std stl xyz- l- hev\n"
             "mountpointindexes range 1 4\n"
             "mountpointindexes range 4 1\n"
             "mountpointindexes range 10 267\n"
             "mountpointindexes range -2147483648 2147483647\n"
             "mountpointindexes 1 2 5\n"
             "weaponmountpointindexes 3 1 2\n"
             "leftaof 45\n"
             "defaultorientation 0 90 180\n"
             "cargomountpointindexes 1 2\n"
             "equipmentmountpointindexes 1 2 3\n"
             "requiresdeployment true\n"
             "stoppointoffset 0 -4 1.5\n"
             "name driver seat\n");
}

// The effect lists of the effect system's tests, and one of lines the compiler must drop or survive: lines
// outside sections, wrong counts, unknown words, a section reopened inside itself, long name lists.
void WriteEffectSeeds()
{
    // The effects refer to one another in circles: parent and child each name the other, and
    // "self" names itself. Whoever follows these links needs a stop of its own. The "ramp" effect
    // names "nothing", which the list does not define.
    SaveText("EffectDefinitions", "effects.lst",
             "ef_begin parent\nef_effect child parent\nef_emitter child 1\nef_end\n"
             "ef_begin child\nef_lifespan 1\nef_effect parent child\nef_end\n"
             "ef_begin self\nef_lifespan 1\nef_effect self\nef_end\n"
             "ef_begin ramp\nef_color 11223344\nef_color_ramp_loop\nef_color_ramp1 ff0000 1\n"
             "ef_color_ramp2 00ff00 2\nef_color_ramp_fixup\nef_effect nothing\nef_end\n"
             "ef_begin pong\nef_color_ramp_ping_pong\nef_color_ramp1 ff 1\nef_color_ramp2 ee 2\n"
             "ef_color_ramp_fixup\nef_lifespan 1\nef_fadeoutend 0.5\nef_angle 90\nef_random_alpha 300\n"
             "ef_spin_up 4\nef_end\n"
             "ef_begin kept\nef_fadeoutend 0.5\nef_startdelay 2\nef_audio_volume 99.6\n"
             "ef_point_trail 9 0.01 2 planexz\nef_end\n"
             "ef_begin many\nef_emit_count 2000\nef_offset_orientation 0:10 0 !0:90\nef_end\n"
             "ef_begin debris\nef_collision\nef_lifespan 5:1<1:>\nef_bounce_death\nef_gravity -9.8\nef_end\n"
             "ef_begin events\nef_effect_on glow 1 2 ROOM\nef_set_swap_package pack 1 null object\n"
             "ef_remove_swap_package 1 pack building\nef_spin 1 2 3\nef_fade_distance 500 100\nef_end\n"
             "ef_begin sparks\nef_lifespan 1.5:0.2\nef_size 0.25:0.05<0.1:0.4>\nef_color ffffeecc ffddbb99\n"
             "ef_audio spark_a spark_b\nef_emit_count 3\nef_wave_package waves\nef_every_other 2\n"
             "ef_emitter_immediate child 0.1:0.02\nef_joltcamera shake 1 2 3\nef_layer\nef_end\n"
             "ef_begin placed\nef_lifespan 1\nef_execute child 1 2 3\nef_end\n");
    // The names m0 to m299, each with a blank in front, make 1390 characters. With the keyword the
    // line has 301 words and 1401 characters.
    std::string names;
    for (int i = 0; i < 300; ++i)
        names += " m" + std::to_string(i);
    // The numbers fail in different ways: 99999999999 is too big for 32 bits, 1e30 fits a float
    // but no integer type of usual size, and 1e39 does not fit a float either. At the end loop and
    // loop2 name each other, with "loop" opened again while "loop2" is still open.
    SaveText("EffectDefinitions", "malformed.lst",
             "ef_size 1\nef_end\nef_begin\nef_begin a b\nef_begin odd\nef_size\nef_size 1 2\n"
             "ef_color\nef_color 0x12 FFG0 123456789abc\nef_point_trail -1 x y sideways\n"
             "ef_point_trail 2 1\nef_gravity 1 2\nef_effect_on x 1 1 tree\nef_audio_priority 99999999999\n"
             "ef_fade_distance nan -5\nef_emit_count 1e30\nef_every_other -3\nef_lifespan -1\n"
             "ef_material" +
                 names +
                 "\nef_begin odd\nef_effect odd odd odd\nef_emitter odd 0\n"
                 "ef_execute odd 1e39 0 0\nef_end\nef_end\nef_begin loop\nef_effect loop2\nef_end\n"
                 "ef_begin loop2\nef_begin loop\nef_effect loop\nef_end\n");
}

// Client definition keys: wheels, the throttle and critical health lists, deploy angles, fire modes with
// their muzzles and clip textures, projectile effects, building lists, seat sounds and quoted cookies, with
// numbers at and beyond their bounds.
void WriteClientDefinitionSeeds()
{
    // Here too the pairs stand at a bound: throttle values 64 and 65, critical health entries 4095
    // and 4096, and a throttle time numbered 0. One length and one time are given as zero.
    SaveText("ClientPropertiesFill", "vehicle",
             "wheel2_radius 0.5\n"
             "WHEEL2_rollmatname tread\n"
             "wheel2_rollmatlen 0\n"
             "wheel5\n"
             "wheel_tread 3\n"
             "secondstothrottle3 2\n"
             "throttlevalue64 0.9\n"
             "throttlevalue65 1\n"
             "secondstothrottle0 1\n"
             "criticalhealthvalue_randomperiod4095 3\n"
             "criticalhealthvalue_randomvariance4096 1\n"
             "deploymaxangle2 90 45\n"
             "deployrate 10 20 30 40\n"
             "secondstomaxwheel 0\n"
             "spawndoormaxangle 45\n"
             "engineidlevolumecrossover 1\n"
             "flightwatermaxentryangle_y 90\n"
             "sound_range 150\n"
             "alternate_dismount_mz_id none\n"
             "meshsequence body turret\n"
             "ambient_noise hum.wav\n"
             "usesphysics yes\n");
    // Two numbers in one key are tested together: fire mode 63 with clip texture 4095 has both at
    // the top of their ranges, while fire mode 64 is one past. Muzzle 10 has two digits where
    // muzzle 2 has one.
    SaveText("ClientPropertiesFill", "weapon_projectile",
             "clientfiremode1_fire_sound weapon_fire.wav 0.9\n"
             "clientfiremode1_muzzle2 muzzle_b\n"
             "clientfiremode1_muzzle10 muzzle_far\n"
             "clientfiremode63_cliptexturename4095 clip\n"
             "clientfiremode64_crosshair x\n"
             "clientfiremode0_play_fire_animation false\n"
             "clientfiremode0_recoilsXYZ true\n"
             "clientfiremode0_recoilbone slide\n"
             "clientfiremode2\n"
             "useable_object_types locker door\n"
             "basepose RifleLong\n"
             "size_class Medium\n"
             "projectile_effect plasma_trail\n"
             "empire_effect TRUE\n"
             "spawnprojectileat Eye\n"
             "sound whiz_a whiz_b\n");
    // The accepted buildings use single quotes and the physics cookies double ones, each round a
    // name with a blank in it. Barrier 0 and angle barrier -1 lie below the first valid number,
    // and sound_heavy_mount has no value.
    SaveText("ClientPropertiesFill", "building_records",
             "barrier3 1 2 3\n"
             "barrier0 1 1 1\n"
             "physicshingemax1 90\n"
             "physicshinge2 true\n"
             "buildinganimobject4096 fan\n"
             "anglebarrier-1 5\n"
             "mountzone1_acceptedBuildings 'tower b' tower_c\n"
             "sound_heavy_mount\n"
             "sound_mount in.wav\n"
             "lookuplimit 45\n"
             "physicsbodycookies crate \"left door\"\n"
             "AttachBones gun_a gun_b\n"
             "HasPopupDialog true\n"
             "forsale1 rifle 100\n"
             "armor_effects shine glow\n"
             "turn_rate 90\n");
}

// Runs of raw object messages packed by the message classes: an avatar and a crate created, the avatar's
// state, a held slot, a projectile state for a crate, a destroyed object, a deletion, an unknown type and a
// deletion cut short.
void WriteObjectMessageSeeds()
{
    testkit::ObjectCreateWorld world;
    // The numbers 40 and 41 tie the run together: the messages below refer to the soldier and the
    // crate by them. A change here has to be carried through all of those messages.
    GameObject* soldier = world.Manager().Create("soldier", 40);
    GameObject* crate = world.Manager().Create("crate", 41);
    // The bytes and their length are read only after Pack has filled them. The message is taken by
    // non-const reference because packing changes it, which is why the messages below are named
    // variables and not temporaries.
    const auto packed = [](GameMessage& message) {
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    };
    PlayerStateMessage::State state;
    state.guid = 40;
    state.position = {100.0f, 200.0f, 10.0f};
    state.heading = 8192;
    state.crouched = true;
    state.pathNum = 5;
    PlayerStateMessage player(state);
    ObjectHeldMessage held(2, 40, false);
    ProjectileStateMessage projectile(41, {1.0f, 2.0f, 3.0f}, {0.5f, 0.0f, 0.0f}, {0, 0, 0}, 1);
    DestroyMessage destroyed(41, 40, 0, {});
    ObjectDeleteMessage deleted(41, false);
    // No object has the number 999, so this deletion has nothing to find.
    ObjectDeleteMessage unknown(999, true);
    const Bytes strange{200, 1, 2, 3};
    const Bytes cut{25};
    // The order is the scenario. Both creations come first so that the later messages find their
    // objects, the crate is destroyed before it is deleted, and the malformed records come last,
    // where they cannot hide the sound ones from a reader that gives up.
    Save("ObjectMessageReceive", "mixed",
         testkit::FrameMessages({testkit::ObjectCreateBytes(*soldier, true),
                                 testkit::ObjectCreateBytes(*crate, false), packed(player), packed(held),
                                 packed(projectile), packed(destroyed), packed(deleted), packed(unknown),
                                 strange, cut}));
}

// Statistics updates as the server sends them, behind the player's empire byte: a baseline, increments
// and a decrement of kill and hack counters, and one of a statistic past the table.
void WritePlayerStatisticsSeeds()
{
    // The message is taken by value, so a temporary can be passed and the copy packed. The length
    // in front of the body is a single byte, so a body must stay below 256 bytes; a longer
    // statistic record would need a wider field here and in the target.
    const auto record = [](Bytes& seed, AvatarStatisticsMessage message) {
        message.Pack();
        // The body behind the type byte, after its length.
        const Bytes body(message.GetBytes() + 1, message.GetBytes() + message.GetByteLength());
        seed.push_back(static_cast<uint8_t>(body.size()));
        seed.insert(seed.end(), body.begin(), body.end());
    };
    // The first byte is the player's empire, here 2 and in the second seed 0. The baseline is
    // recorded ahead of the increments and the decrement, so these change known values.
    Bytes session{2};
    record(session, AvatarStatisticsMessage(0, 1, 1, {5, 7, 9}));
    record(session, AvatarStatisticsMessage(1, 1, 1, {1, 0, 2}));
    record(session, AvatarStatisticsMessage(2, 1, 1, {10, 1, 0}));
    record(session, AvatarStatisticsMessage(1, 0, 5, {1, 0, 0}));
    Save("PlayerStatisticsMessages", "session", session);
    Bytes outside{0};
    record(outside, AvatarStatisticsMessage(1, 1, 31, {1, 1, 1}));
    record(outside, AvatarStatisticsMessage(0, 2, 3, {-1, -1, -1}));
    Save("PlayerStatisticsMessages", "outside", outside);
}

// A squad session as the server sends it: the player (character 1, the first byte) joins, a member joins and
// is promoted, replies, a state, a voice host and its end, the player leaves; and a squad too full.
void WriteSquadMessageSeeds()
{
    const auto packed = [](GameMessage& message) {
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    };
    SquadMemberEventMessage addMe(SquadMemberEventMessage::kAdd, 5, 1, u"Me", 0, 0, 3, 0);
    SquadMemberEventMessage addBo(SquadMemberEventMessage::kAdd, 5, 2, u"Bo", 1, 1, 3, 0);
    SquadMemberEventMessage promote(SquadMemberEventMessage::kPromote, 5, 2, u"", 0, 0, 0, 0);
    SquadMemberEventMessage wing(SquadMemberEventMessage::kChangeWing, 5, 1, u"", 0, 3, 0, 0);
    SquadMemberEventMessage leave(SquadMemberEventMessage::kDelete, 5, 1, u"", 0, 0, 0, 0);
    SquadMembershipResponseMessage invited(SquadMembershipResponseMessage::kInvite, 0, 0, 2, 1, u"Bo");
    SquadMembershipResponseMessage refused(SquadMembershipResponseMessage::kInvite, 4, 0, 1, 2, u"Bo");
    SquadMembershipResponseMessage rejected(SquadMembershipResponseMessage::kReject, 0, 2, 2, 1, u"Bo");
    // AddMember runs first, as the argument, and its result tells SetMember which entry to fill.
    // The id 2 is given both there and in the member record, and the two have to match.
    SquadStateMessage state(5);
    SquadStateMessage::Member bo;
    bo.character = 2;
    bo.health = 50.0f;
    bo.armor = 30.0f;
    state.SetMember(state.AddMember(2), bo);
    VoiceHostInfoMessage host(1);
    host.SetAddress("127.0.0.1");
    host.SetPort(37000);
    VoiceHostInfoMessage gone(VoiceHostInfoMessage::kNoHost);
    // This byte makes character 1 the player. That is what turns the add of "Me" into the player's
    // own joining and the delete at the end into his leaving, after which the squad's other
    // messages would mean nothing. Bo has to be added before he is promoted.
    Bytes session{1};
    const Bytes records = testkit::FrameMessages(
        {packed(addMe), packed(addBo), packed(invited), packed(refused), packed(rejected), packed(state),
         packed(promote), packed(wing), packed(host), packed(gone), packed(leave)});
    session.insert(session.end(), records.begin(), records.end());
    Save("SquadMessages", "session", session);

    std::vector<Bytes> adds;
    // Twelve adds to the same squad with ids from 1 to 12. The player is character 3 in this seed,
    // so he joins partway through and not first, and the squad overflows after he is in it.
    for (uint32_t character = 1; character <= 12; ++character) {
        SquadMemberEventMessage add(SquadMemberEventMessage::kAdd, 5, character, u"M", int32_t(character), 0,
                                    0, 0);
        adds.push_back(packed(add));
    }
    Bytes full{3};
    const Bytes addRecords = testkit::FrameMessages(adds);
    full.insert(full.end(), addRecords.begin(), addRecords.end());
    Save("SquadMessages", "full_squad", full);

    // The leader (character 2) sets, moves and removes squad waypoints of the player (character 1): the
    // player's own echo, a slot past the squad's and another squad's event among them.
    SquadWaypointEventMessage set(SquadWaypointEventMessage::kSet, 5, 0, 3, {100.0f, 200.0f, 0.0f}, 0, 2);
    SquadWaypointEventMessage echo(SquadWaypointEventMessage::kSet, 5, 1, 3, {110.0f, 210.0f, 0.0f}, 0, 1);
    SquadWaypointEventMessage past(SquadWaypointEventMessage::kSet, 5, 7, 3, {120.0f, 220.0f, 0.0f}, 0, 2);
    SquadWaypointEventMessage other(SquadWaypointEventMessage::kSet, 6, 2, 3, {130.0f, 230.0f, 0.0f}, 0, 2);
    SquadWaypointEventMessage removed(SquadWaypointEventMessage::kRemove, 5, 0, 0, {}, 0, 2);
    Bytes waypoints{1};
    // Bo is added before the player this time, the other way round from the session seed, so the
    // player joins a squad that already has a member.
    const Bytes waypointRecords = testkit::FrameMessages(
        {packed(addBo), packed(addMe), packed(set), packed(echo), packed(past), packed(other), packed(removed)});
    waypoints.insert(waypoints.end(), waypointRecords.begin(), waypointRecords.end());
    Save("SquadMessages", "waypoints", waypoints);
}

// A command-uplink block as the server sends it, the clock at 100 s: a result, the block's start, a friendly,
// an enemy and a jamming position, the block's end and both clears; and a jamming radius that is no number.
void WriteUplinkMessageSeeds()
{
    const auto packed = [](GameMessage& message) {
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    };
    using Position = UplinkPositionEventMessage;
    UplinkResponseMessage result(0, 0);
    Position start(Position::kStartBlock, {}, 0, 0.0f, 0.0f, 0, 0);
    Position friendly(Position::kFriendly, {1000.0f, 2000.0f, 10.0f}, 3, 0.0f, 25.0f, 60000, 60000);
    Position enemy(Position::kEnemy, {1100.0f, 2100.0f, 10.0f}, 3, 0.0f, 40.0f, 60000, 50000);
    Position jamming(Position::kJamming, {1200.0f, 2200.0f, 0.0f}, 3, 150.0f, 0.0f, 30000, 30000);
    Position end(Position::kEndBlock, {}, 0, 0.0f, 0.0f, 0, 0);
    Position friendlyClear(Position::kFriendlyClear, {}, 3, 0.0f, 0.0f, 0, 0);
    Position enemyClear(Position::kEnemyClear, {}, 3, 0.0f, 0.0f, 0, 0);
    // The first byte is the clock in seconds. The positions are framed between the start and the
    // end of the block, and the two clears come after the end, when there is something for them to
    // clear.
    Bytes block{100};
    const Bytes records =
        testkit::FrameMessages({packed(result), packed(start), packed(friendly), packed(enemy), packed(jamming),
                                packed(end), packed(friendlyClear), packed(enemyClear)});
    block.insert(block.end(), records.begin(), records.end());
    Save("UplinkMessages", "block", block);

    // The field that holds 150 in the ordinary jamming position is not a number here, and the one
    // after it is infinite. Comparisons with the first are false whichever way they are written,
    // so range checks on it can go either way.
    Position notANumber(Position::kJamming, {1.0f, 2.0f, 0.0f}, 3, std::nanf(""), INFINITY, 60000, 0);
    Bytes bad{200};
    const Bytes badRecords = testkit::FrameMessages({packed(notANumber)});
    bad.insert(bad.end(), badRecords.begin(), badRecords.end());
    Save("UplinkMessages", "not_a_number", bad);
}

// Friends replies (a list in two parts, an add, a case-only remove, an update, errors) and search results in
// two parts, for the player's avatar (guid 1).
void WriteFriendsAndSearchSeeds()
{
    const auto packed = [](GameMessage& message) {
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    };
    FriendsResponseMessage first;
    // The two parts of the list are joined by flags: the first says that more is to come, and the
    // second asks not to clear what is already there. Without SetClearList(false) on the second,
    // it would ask for the first two friends to be dropped.
    first.SetListComplete(false);
    first.AddFriend(u"Alice", true);
    first.AddFriend(u"bob", false);
    FriendsResponseMessage last;
    last.SetClearList(false);
    last.SetListComplete(true);
    last.AddFriend(u"Zed", true);
    FriendsResponseMessage add;
    add.SetAction(FriendsResponseMessage::kAddFriend);
    add.AddFriend(u"Al", false);
    FriendsResponseMessage remove;
    remove.SetAction(FriendsResponseMessage::kRemoveFriend);
    // Written in lower case although the list has "Alice", so the removal succeeds only where
    // names are compared without regard to case.
    remove.AddFriend(u"alice", false);
    FriendsResponseMessage update;
    update.SetAction(FriendsResponseMessage::kUpdateFriend);
    update.AddFriend(u"bob", true);
    FriendsResponseMessage refused;
    refused.SetAction(FriendsResponseMessage::kAddFriend);
    refused.SetErrorCode(FriendsResponseMessage::kFriendNotFound);
    // The 1 is the avatar's guid and matches the first byte of the session. The second result
    // message repeats it and switches clearing off, so that it adds to the first instead of
    // replacing it.
    AvatarSearchResponseMessage found(1);
    found.AddAvatar(u"Lead", 0, {u"line one", u"line two"});
    found.AddAvatar(u"solo", 0x04000001u, {});
    AvatarSearchResponseMessage more(1);
    more.SetClearResults(false);
    more.AddAvatar(u"Amy", 0x200u, {});
    Bytes session{1};
    const Bytes records = testkit::FrameMessages({packed(first), packed(last), packed(add), packed(remove),
                                                  packed(update), packed(refused), packed(found), packed(more)});
    session.insert(session.end(), records.begin(), records.end());
    Save("FriendsAndSearchMessages", "session", session);
}

// An outfit session as the server sends it: the player (character 1, the first byte) founds outfit 77 in a
// state burst with two members, his standing, answers of every side, a listing burst with a removal, a
// renumbering and the outfit's end.
void WriteOutfitMessageSeeds()
{
    const auto packed = [](GameMessage& message) {
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    };
    // The helpers below capture this list by reference and each appends one packed message to it.
    // The order of the calls is therefore the order in which the target receives the messages.
    std::vector<Bytes> records;
    const auto state = [&](int32_t kind, bool formed) {
        OutfitEventMessage event;
        event.SetAction(kind);
        event.SetOutfitId(77);
        event.SetOutfitName(u"Red Dawn");
        event.SetMessageOfTheDay(u"Hold the line");
        event.SetPoints(1500000);
        event.SetFormed(formed);
        event.SetFormationTimeLeft(120000);
        records.push_back(packed(event));
    };
    const auto member = [&](uint32_t id, const char16_t* name, int32_t rank, bool accepted,
                            uint32_t offline) {
        OutfitMemberEventMessage event;
        event.SetOutfitId(77);
        event.SetCharacterId(id);
        event.SetMemberName(name);
        event.SetRank(rank);
        event.SetPoints(12345);
        event.SetLastOnline(offline);
        event.SetMember(accepted);
        // Only a member who has not accepted yet carries an inviter, character 1; for a full
        // member it is 0.
        event.SetInviterId(accepted ? 0 : 1);
        records.push_back(packed(event));
    };
    const auto answer = [&](int32_t kind, int32_t code, uint32_t actor, uint32_t other, int32_t reason) {
        OutfitMembershipResponseMessage response;
        response.SetAction(kind);
        response.SetResult(code);
        response.SetReason(reason);
        response.SetFirstId(actor);
        response.SetSecondId(other);
        response.SetName(u"Zed");
        records.push_back(packed(response));
    };
    const auto listing = [&](int32_t kind, uint32_t id) {
        OutfitListEventMessage event;
        event.SetAction(kind);
        event.SetOutfitId(id);
        event.SetOutfitName(u"Alpha");
        event.SetLeaderName(u"Boss");
        event.SetPoints(4000);
        event.SetMemberCount(3);
        records.push_back(packed(event));
    };
    // The founding is answered first, and then the state burst follows. Its member and standing
    // messages have to lie between the begin and end calls to be part of the batch. The outfit is
    // marked as formed only in the single state message after it.
    answer(0, 0, 1, 0, 0);
    state(OutfitEventMessage::kBeginBatch, false);
    member(1, u"Me", 7, true, 0);
    member(2, u"Ann", 0, false, 0);
    OutfitMemberUpdateMessage standing;
    standing.SetOutfitId(77);
    standing.SetCharacterId(1);
    standing.SetRank(7);
    standing.SetMember(true);
    records.push_back(packed(standing));
    state(OutfitEventMessage::kEndBatch, false);
    state(OutfitEventMessage::kState, true);
    member(3, u"Bo", 4, true, 172800);
    answer(1, 0, 1, 3, 0);
    answer(3, 0, 3, 1, 4);
    answer(5, 0, 1, 1, 0);
    answer(1, 7, 1, 3, 0);
    // The listing runs from its begin to its complete message. Outfits 10 and 11 are added and 10
    // is removed again before the end, so one entry is left.
    listing(OutfitListEventMessage::kBeginList, 0);
    listing(OutfitListEventMessage::kAddOrUpdate, 10);
    listing(OutfitListEventMessage::kAddOrUpdate, 11);
    listing(OutfitListEventMessage::kRemove, 10);
    listing(OutfitListEventMessage::kListComplete, 0);
    OutfitMemberEventMessage gone;
    gone.SetAction(OutfitMemberEventMessage::kRemove);
    gone.SetOutfitId(77);
    gone.SetCharacterId(2);
    records.push_back(packed(gone));
    OutfitEventMessage renumbered;
    renumbered.SetAction(OutfitEventMessage::kNewValue);
    renumbered.SetOutfitId(77);
    // From here on the outfit goes by 78, so the message of its end below must use the new number;
    // with 77 it would name an outfit that is no longer known.
    renumbered.SetNewValue(78);
    records.push_back(packed(renumbered));
    OutfitEventMessage removed;
    removed.SetAction(OutfitEventMessage::kGone);
    removed.SetOutfitId(78);
    records.push_back(packed(removed));
    Bytes session{1};
    const Bytes framed = testkit::FrameMessages(records);
    session.insert(session.end(), framed.begin(), framed.end());
    Save("OutfitMessages", "session", session);
}

// A map contents file from its writer, whole and cut; water and drop-pod grids from the test kit's writers.
void WriteZoneFileSeeds(const testkit::TempDir& scratch)
{
    MapContents contents("seedmap");
    contents.headerValue1 = 12.0f;
    contents.names = {InternedName("tech_plant"), InternedName("warpgate"), InternedName("gate_north")};
    contents.lakes = {InternedName("lake01")};
    contents.sections = {0, 37, 1023};
    contents.waterSections = {5};
    MapObjectRecord record;
    record.position = {100.0f, 200.0f, 30.0f};
    record.scale = {1.0f, 1.0f, 1.0f};
    contents.objects.push_back(record);
    // The same record is pushed twice with changes in between, so both objects share position and
    // scale. The name index counts from 0 and the instance index from 1: index 1 is "warpgate",
    // and instance 3 is the third name, "gate_north".
    record.nameIndex = 1;
    record.instanceIndex = 3;
    contents.objects.push_back(record);
    contents.Write(scratch.Path());
    const Bytes file = ReadAll(scratch.File("contents_seedmap.mpo"));
    SaveWithCut("MapContentsFile", "contents.mpo", file, file.size() - 30);

    testkit::WaterLayer first = testkit::DryLayer(16);
    // The palette is indexed by a run's second number: the runs of row 1 use entries 0 and 1, and
    // their lengths 10 and 6 fill the 16 cells that 8192 / 512 gives.
    first.palette = {3.0f, 12.5f};
    first.rows[1] = {testkit::WaterRun{0, 0, 10}, testkit::WaterRun{1, 1, 6}};
    testkit::WaterLayer second = testkit::DryLayer(16);
    // A palette of 130 entries, so that the run below can use index 129, the last valid one and
    // one that no longer fits in seven bits.
    second.palette.assign(130, 40.0f);
    second.rows[1] = {testkit::WaterRun{1, 129, 16}};
    const std::string water = testkit::WaterFile(8192, 512, first, &second);
    SaveWithCut("ZoneGridFiles", "map.water", Bytes(water.begin(), water.end()), water.size() / 2);
    std::vector<std::pair<float, float>> cells;
    // The centres of an 8 by 8 grid with cells 1024 wide, row by row. The division i / 8 is meant
    // to be a whole-number one, as it gives the row. Cell 9 is column 1 of row 1, at 1536, 1536.
    for (int i = 0; i < 64; ++i)
        cells.emplace_back(float(i % 8) * 1024.0f + 512.0f, float(i / 8) * 1024.0f + 512.0f);
    const std::string drops = testkit::DropPodFile(8192, 1024, cells);
    SaveWithCut("ZoneGridFiles", "map.droppod", Bytes(drops.begin(), drops.end()), drops.size() - 5);
}

// A surface name list and a surface tile from their writers, the list also cut.
void WriteSurfaceSeeds(const testkit::TempDir& scratch)
{
    // The path is given without an ending and the file is read back with .srf, which the writer
    // adds. The tile below works the same way.
    TerrainSurfaces::WriteNames(scratch.File("seedmap"), {"grass", "base", "road", "lakebed", "default"});
    const Bytes names = ReadAll(scratch.File("seedmap.srf"));
    SaveWithCut("TerrainSurfaceFiles", "names.srf", names, names.size() - 9);
    SurfaceTile tile;
    tile.originX = 256;
    tile.originY = 512;
    // Only the cells on the diagonal are filled. The first byte runs from 1 to 5 and the second
    // from 0 to 2, so that they fall out of step: at i = 7 they are 3 and 1. The third byte is
    // left as the tile made it.
    for (int32_t i = 0; i < 128; ++i) {
        uint8_t* cell = tile.CellAtIndex(i, i);
        cell[0] = uint8_t(1 + i % 5);
        cell[1] = uint8_t(i % 3);
        cell[3] = 0x80;
    }
    tile.Write(scratch.File("seedmap0102"));
    Save("TerrainSurfaceFiles", "tile.srf", ReadAll(scratch.File("seedmap0102.srf")));
}

// Mesh item records as the portal system's chunk holds them, and the same records in the uber mesh form.
void WriteMeshItemSeeds(const testkit::TempDir& scratch)
{
    MyMem memory{16 << 20, {16, 0, 0, 0, 0, 0, 0, 0, 0}};
    MeshItem door, pane;
    door.InitFromName("door_o_3_12");
    door.ParseSpaceName();
    door.baseName = InternedName("door");
    // These indices refer to the name table that the records are loaded with further down, so that
    // table must have at least two names.
    door.materialIndices = {0, 1};
    door.matrix.m[3][0] = 10.0f;
    pane.InitFromName("pane");
    pane.baseName = InternedName("pane");
    const std::string path = scratch.File("items.chk");
    ChunkWriter writer;
    if (!writer.Open(path, true))
        ++g_failures;
    // The items are written inside one chunk, and the chunk has to be ended before the file is
    // closed. The reader below looks for this same chunk name, so the two must change together.
    writer.BeginChunk("portal_system", 6, 0);
    door.Save(writer);
    pane.Save(writer);
    writer.EndChunk();
    writer.Close();
    const Bytes chunk = ReadAll(path);
    SaveWithCut("MeshItemRecords", "items.chk", chunk, chunk.size() - 30);

    // The reader takes over the buffer, so it gets a copy in a unique_ptr of its own and the
    // vector remains free for the seed.
    auto data = std::make_unique<uint8_t[]>(chunk.size());
    std::memcpy(data.get(), chunk.data(), chunk.size());
    ChunkReader reader(InternedName("items.chk"), std::move(data), uint32_t(chunk.size()), true);
    uint8_t major = 0, minor = 0;
    testmesh::MemoryUberMesh uber;
    if (reader.FindChunk("portal_system", major, minor)) {
        ChunkRecordReader records(reader);
        const std::vector<InternedName> table{InternedName("glass+broken"), InternedName("steel")};
        MeshItem first, second;
        // The records are read one after the other in the order they were saved, so the first is
        // the door and the second the pane. Their uber form is collected in the same order as a
        // side effect of loading, and the loaded items themselves are not used further.
        first.Load(records, table, &uber);
        second.Load(records, table, &uber);
    }
    Save("MeshItemRecords", "items.uber", uber.bytes);
}

// A building authored through the mesh system's entries and saved: its mesh file, and the portal system's
// uber record made while that file is read.
void WritePortalSystemSeeds()
{
    meshtest::MeshWorld world;
    EngineLog engineLog{"engine3d.txt"};
    LodCurveFactory curves;
    MeshSystem* hall = portaltest::BuildHall(world);
    // The hall has to be saved before its file can be read back below. The null check comes first
    // in the condition, so a hall that could not be built is not touched.
    if (!hall || !hall->Save(false)) {
        ++g_failures;
        return;
    }
    const Bytes file = ReadAll(world.dir.File("hall.msh"));
    Save("PortalSystemRecords", "hall.msh", file);
    auto data = std::make_unique<uint8_t[]>(file.size());
    std::memcpy(data.get(), file.data(), file.size());
    ChunkReader reader(InternedName("hall.msh"), std::move(data), uint32_t(file.size()), true);
    testmesh::MemoryUberMesh uber;
    // A second portal system, for the same hall, reads the saved file from its start. The uber
    // bytes arise during that reading, which is why the object is handed to Read and saved only
    // afterwards.
    PortalSystem portals(hall);
    if (!portals.Read(reader, *hall, &uber))
        ++g_failures;
    Save("PortalSystemRecords", "hall.uber", uber.bytes);
}

// Spheres written by the sphere's own writer without a root chunk: one, a row of them, and the row cut
// inside its last value.
void WriteSphereSeeds(const testkit::TempDir& scratch)
{
    // The same scratch file is used for both calls. That works because the bytes are read back and
    // returned before the next call writes over it. The writer is closed before the reading, so
    // that what it holds back has reached the file.
    const auto write = [&scratch](const std::vector<Sphere>& spheres) {
        const std::string path = scratch.File("spheres.bin");
        ChunkWriter writer;
        if (!writer.Open(path, false))
            ++g_failures;
        for (const Sphere& sphere : spheres)
            sphere.Write(writer);
        writer.Close();
        return ReadAll(path);
    };
    Sphere unit;
    unit.Set({0.0f, 0.0f, 0.0f}, 1.0f);
    Sphere far;
    far.Set({4096.5f, -200.25f, 35.0f}, 12.5f);
    Sphere point;
    point.Set({3.0f, 4.0f, 0.0f}, 0.0f);
    Save("SphereRecords", "one", write({unit}));
    // The far sphere stands at both ends and one of radius 0 between them, so the row has a repeat
    // and a sphere that is only a point. With 3 bytes gone, a single byte of the last four-byte
    // number is left.
    const Bytes row = write({far, unit, point, far});
    SaveWithCut("SphereRecords", "row", row, row.size() - 3);
}

// The first zone's map contents as the map writer makes them, then hot-spot, building and continent-lock
// messages as the server packs them, each framed behind its length.
void WriteZoneDataSeeds(const testkit::TempDir& scratch)
{
    const char* mapName = ZoneTable::GetMapNameById(1);
    MapContents contents(mapName);
    for (const auto& [mesh, instance] :
         std::vector<std::pair<const char*, const char*>>{{"amp_station", "Amp"},
                                                          {"tech_plant", "TP_A"},
                                                          {"tower_a", "T"},
                                                          {"warpgate", "WG"},
                                                          {"tree", ""}}) {
        MapObjectRecord record;
        contents.names.emplace_back(mesh);
        // The two indices count differently. The name index is taken from 0 and the instance index
        // from 1, as the size after the name was added. "amp_station" is the first name and gets
        // 0, "Amp" the second and gets 2; then come 2 for "tech_plant" and 4 for "TP_A". An object
        // without an instance name keeps the record's default.
        record.nameIndex = uint16_t(contents.names.size() - 1);
        if (*instance != '\0') {
            contents.names.emplace_back(instance);
            record.instanceIndex = int16_t(contents.names.size());
        }
        // The size is taken before the object is added, so the objects stand at x = 100, 200, 300
        // and so on along one line. The hot spots further down, at 120, 260 and 410, 240, are
        // placed close to the first and the fourth of them.
        record.position.x = float(contents.objects.size() + 1) * 100.0f;
        record.position.y = 250.0f;
        contents.objects.push_back(record);
    }
    if (!contents.Write(scratch.Path())) {
        ++g_failures;
        return;
    }
    const Bytes map = ReadAll(scratch.File(MapContents::FileName(mapName)));
    const auto packed = [](GameMessage& message) {
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    };
    HotspotUpdateMessage hotSpots(1);
    hotSpots.SetFlags(1);
    hotSpots.SetZonePriority(3);
    hotSpots.AddHotSpot(120.0f, 260.0f);
    hotSpots.AddHotSpot(410.0f, 240.0f);
    HotspotUpdateMessage otherZone(2);
    otherZone.SetZonePriority(1);
    otherZone.AddHotSpot(5.0f, 6.0f);
    BuildingInfo info;
    info.zoneId = 1;
    info.mapGuid = 2;
    info.ownership = 1;
    info.hackEmpire = 2;
    info.generatorState = 1;
    info.resourceLevelIndicator = 3;
    info.spawnTubesActive = true;
    BuildingInfoUpdateMessage building(info);
    // The same structure is used for the second message, so the fields not set again, such as the
    // zone and the generator state, stay as in the first. Here the hacking empire is -1 instead of
    // 2.
    info.mapGuid = 1;
    info.ownership = 1;
    info.hackEmpire = -1;
    BuildingInfoUpdateMessage amp(info);
    ContinentalLockUpdateMessage lock(1, 0);
    ContinentalLockUpdateMessage unlock(1, -1);
    // The map's length goes in front as two bytes, low byte first, so that the target can tell
    // where the map ends and the messages begin. The map file therefore has to stay below 65536
    // bytes.
    Bytes input{uint8_t(map.size()), uint8_t(map.size() >> 8)};
    input.insert(input.end(), map.begin(), map.end());
    const Bytes messages = testkit::FrameMessages(
        {packed(hotSpots), packed(otherZone), packed(building), packed(amp), packed(lock), packed(unlock)});
    input.insert(input.end(), messages.begin(), messages.end());
    Save("ZoneDataMessages", "zone_updates", input);
    // The messages over a map that is no map.
    Bytes foreign{4, 0, 'n', 'o', 'p', 'e'};
    // The first two bytes above are the length 4 of the word that stands in for the map. The
    // messages are the same as in the first seed, so the two inputs differ only in their map.
    foreign.insert(foreign.end(), messages.begin(), messages.end());
    Save("ZoneDataMessages", "foreign_map", foreign);
}

// A continent's contents as the world controller loads them: terrain and water sections, a lake, buildings
// with doors, trees and a warpgate, with and without instance names; one naming past its name table.
void WriteMapLoadSeeds(const testkit::TempDir& scratch)
{
    MapContents contents("map05");
    contents.headerValue1 = 6.5f;
    for (int32_t code : {0, 1, 33, 1023})
        contents.sections.push_back(code);
    contents.waterSections = {2, 34};
    contents.lakes = {InternedName("lake_small")};
    const std::vector<std::pair<const char*, const char*>> objects{
        {"bunker", "Bunker_A"}, {"bunker", ""}, {"tree", ""}, {"warpgate", "WG"}, {"bridge_start", ""}};
    // A mesh name is added for each object without looking for an earlier one, so "bunker" is in
    // the table twice. The five objects and two instance names make seven names in all.
    for (const auto& [mesh, instance] : objects) {
        MapObjectRecord record;
        contents.names.emplace_back(mesh);
        record.nameIndex = uint16_t(contents.names.size() - 1);
        if (*instance != '\0') {
            contents.names.emplace_back(instance);
            record.instanceIndex = int16_t(contents.names.size());
        }
        record.position = {float(contents.objects.size() + 1) * 64.0f, 300.0f, 20.0f};
        record.scale = {1.0f, 1.0f, 1.0f};
        // The size before the object is added gives each one a different turn, from 0 for the
        // first to 4 * 4096 = 16384 for the last.
        record.rotation[2] = int32_t(contents.objects.size()) * 4096;
        contents.objects.push_back(record);
    }
    if (!contents.Write(scratch.Path())) {
        ++g_failures;
        return;
    }
    const Bytes map = ReadAll(scratch.File(MapContents::FileName("map05")));
    SaveWithCut("MapLoad", "continent.mpo", map, map.size() * 2 / 3);
    // Both indices lie far past the seven names in the table. The stray object is added only after
    // the good map has been read, because the second Write uses the same map name and so replaces
    // the file.
    MapObjectRecord stray;
    stray.nameIndex = 400;
    stray.instanceIndex = 401;
    contents.objects.push_back(stray);
    if (contents.Write(scratch.Path()))
        Save("MapLoad", "stray_names.mpo", ReadAll(scratch.File(MapContents::FileName("map05"))));
    else
        ++g_failures;
}

// The credits file: UTF-16, one line per row, tagged headings and titles; a CRLF line, a bare "<" and an odd
// last byte.
void WriteCreditsSeeds()
{
    Bytes credits;
    AppendUtf16(credits, u"<heading>Team\n<title>Lead\n<role>Team\nTeam\r\n<\n\nLast");
    // One byte behind the 16-bit units makes the length odd, so the last character is only half
    // there. It has to be added after the text, as in front it would shift all the units by a
    // byte.
    credits.push_back('x');
    Save("CreditsFile", "credits.txt", credits);
}

} // namespace

// Runs the writers one after the other and returns 2 for a missing folder argument, 1 when
// anything failed and 0 otherwise. The same scratch folder is lent to the writers that need files,
// so a new writer should use file names of its own there.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <tests/fixtures/fuzz folder> [target...]\n", argv[0]);
        return 2;
    }
    g_root = fs::absolute(argv[1]);
    // Empty when only the folder was given, which Save takes to mean all targets. It has to be
    // filled before the first writer runs, since Save reads it on each call.
    g_targets.assign(argv + 2, argv + argc);
    testkit::TempDir scratch;
    WriteAdbSeeds(scratch);
    WriteKeywordListSeeds(scratch);
    WriteLightingSeeds();
    WriteClientSettingsSeeds(scratch);
    WriteDdsSeeds();
    WritePackSeeds(scratch);
    WriteTextSeeds();
    WriteValueCodecSeeds();
    WriteTextLayoutSeeds();
    WriteDatagramSeeds();
    WriteObjectCreateSeeds();
    WriteAnimationSeeds();
    WriteArmamentDefinitionSeeds();
    WriteClientDefinitionSeeds();
    WriteObjectMessageSeeds();
    WriteSquadMessageSeeds();
    WriteUplinkMessageSeeds();
    WriteFriendsAndSearchSeeds();
    WritePlayerStatisticsSeeds();
    WriteOutfitMessageSeeds();
    WriteMaterialSeeds(scratch);
    WriteMountDefinitionSeeds();
    WriteEffectSeeds();
    WriteZoneFileSeeds(scratch);
    WriteSurfaceSeeds(scratch);
    WriteMeshItemSeeds(scratch);
    WritePortalSystemSeeds();
    WriteSphereSeeds(scratch);
    WriteZoneDataSeeds(scratch);
    WriteMapLoadSeeds(scratch);
    WriteCreditsSeeds();
    // The writers from the other sources are given Save itself, so the target filter and the
    // failure count hold for their seeds as well.
    fuzzseeds::WriteWorldMessageSeeds(Save);
    fuzzseeds::WriteMapOrderSeeds(Save, scratch.Path());
    fuzzseeds::WriteChatWindowSeeds(Save, testkit::DataDir());
    fuzzseeds::WriteMissionWorldSeeds(Save);
    fuzzseeds::WriteLayoutFileSeeds(Save, scratch.Path());
    return g_failures == 0 ? 0 : 1;
}
