// The mesh-system report: its text, its statistics record and the textures met while reporting.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

struct TextureBaseEntry;

// One texture a report met, counted once per name.
struct TextureUse {
    InternedName name;
    int32_t stage = 0;
    int32_t uses = 1;
    int32_t size = 0; // bytes
    const TextureBaseEntry* base = nullptr;

    int32_t Width() const;
    int32_t Height() const;
    const char* TypeName() const;
    const char* PriorityName() const;
};

// One object serves every report; each report starts from an empty text and zeroed statistics. The text is
// bounded: an append that would pass kTextCapacity is refused and a final marker line closes the text.
class MeshReport {
public:
    static constexpr size_t kTextCapacity = 20000000;
    static constexpr size_t kLineCapacity = 2048;
    static constexpr const char* kCutMarker = "*** Report cut: the text is full. ***\r\n";

    // Statistics words.
    enum Word : int {
        kName = 0,         // stays 0: an interned name does not fit 32 bits; see name
        kTotalMemory = 1,  // words 2 + 3 + 4
        kVertexMemory = 2, // vertices and indices
        kFurtherMemory = 3,
        kTextureMemory = 4,
        kBaseTextureMemory = 5, // stage 0
        kLightmapMemory = 6,    // other stages
        kVertices = 7,
        kIndices = 8,
        kUniqueTextures = 10,
        kMeshes = 11,
        kSkeletons = 14,
        kFirstSkeletonBones = 15,
        kContours = 16,
        kWordCount = 20,
    };

    // The report of the mesh system of that name (loaded when needed), with the texture report; the
    // statistics are copied out when a record is given. An unknown system gives an empty text and zero
    // statistics but the name.
    const std::string& Build(InternedName meshSystemName, int32_t* statistics = nullptr);
    // The statistics of the same report, without writing the texture report.
    const MeshReport& Measure(InternedName meshSystemName);

    // Formats one line (cut at kLineCapacity) onto the text.
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends text another part wrote (a skeleton's or a collision representation's report), bounded alike.
    void AppendText(const std::string& text);
    // The number with a comma before every group of three digits from the right: 1234567 gives 1,234,567.
    static std::string FormatThousands(int64_t number);

    // The textures of the material's stages 0 and 1. Materials give no texture-use entries, so the list
    // only holds what AddTextureUse was given.
    void AddMaterialTextures(const char* materialName);
    // Counts one more use of a texture already listed, else lists a copy.
    void AddTextureUse(const TextureUse& use);
    void ClearTextureUses() { m_textureUses.clear(); }
    // The texture report of the listed uses, sorted by name and stage.
    void AppendTextureReport();
    const std::vector<TextureUse>& GetTextureUses() const { return m_textureUses; }

    const std::string& GetText() const { return m_text; }
    bool IsCut() const { return m_cut; }

    InternedName name; // of the system last reported
    int32_t statistics[kWordCount] = {};

private:
    void Run(InternedName meshSystemName, bool withTextureReport);
    void AppendBytes(const char* bytes, size_t length);

    std::string m_text;
    bool m_cut = false;
    std::vector<TextureUse> m_textureUses;
};
