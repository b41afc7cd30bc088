// Fuzzes program files through the program binding on the recording device: the input is read as a vertex
// program of each vertex format type (through the engine host) and as a pixel program (by its path); every
// program made is bound with its parameters set from an owner that answers every bind type with values of
// every length.
#include "EngineHostInput.h"

#include "ScratchFolder.h"

#include "game_engine/core/Matrix.h"
#include "game_engine/render/CgBinding.h"
#include "game_engine/render/MeshRender.h"
#include "platform/gfx/RecordingDevice.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A queue that only carries the hardware class.
class ClassOnly final : public MeshRender {
public:
    ClassOnly()
    {
        hardwareClass = 2;
        Install(this);
    }
    void Flush() override {}
    void FlushSorted() override {}
    void ResetMatrixRing() override {}
    void ResetBatchCounter() override {}
    void Queue(MeshSection*, const Matrix*, ::Material*, CustomMaterial*) override {}
    void RegisterDeformBatch(DynamicMeshUnlitVertex*) override {}
    void FlushDeformBatches() override {}
    Matrix* NextMatrix() override { return &matrix; }
    CustomMaterial* NextCustomMaterial() override { return nullptr; }
    Matrix matrix;
};

// Accepts every other bind type; a value holds as many floats as the bind type's remainder by 20.
class Owner final : public CgBinding {
public:
    bool CanBind(int32_t type) override { return type % 2 == 1; }
    const float* GetVertexValue(int32_t type, Material*, CustomMaterial*, uint32_t& floats) override
    {
        floats = uint32_t(type % 20);
        return floats ? values : nullptr;
    }
    bool CanBindPixel(int32_t) override { return true; }
    const void* GetPixelValue(int32_t type, void*, void*, uint32_t& floats) override
    {
        floats = uint32_t(type % 20);
        return type >= kFirstSampler && type <= kLastSampler ? nullptr : values;
    }
    float values[19] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchFolder scratch;
    static const bool inScratch = [] {
        std::error_code error;
        std::filesystem::current_path(scratch.Path(), error);
        return !error;
    }();
    static EngineHostInput host;
    static ClassOnly queue;
    static platform::RecordingDevice device;
    if (!inScratch)
        return 0;
    SetEngineHost(&host);
    host.input = reinterpret_cast<const char*>(data);
    host.size = size;

    Owner owner;
    for (int32_t type = 0; type <= 4; ++type)
        if (CgVertexShader* shader = owner.CreateVertexShader("fuzz.cg", type, &device)) {
            shader->SetUniforms(owner, nullptr, nullptr);
            shader->Bind();
        }
    {
        std::ofstream file("fuzz.ps", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (CgPixelShader* shader = owner.CreatePixelShader("fuzz.ps", &device)) {
        shader->SetUniforms(owner, nullptr, nullptr);
        shader->Bind();
        if (!owner.ReleasePixelShader(shader) || owner.ReleasePixelShader(shader))
            __builtin_trap();
    }
    device.SetProgram(platform::ProgramStage::Vertex, nullptr);
    device.SetProgram(platform::ProgramStage::Pixel, nullptr);
    device.ClearCalls();
    return 0;
}
