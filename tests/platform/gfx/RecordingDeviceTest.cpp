// The recording device logs calls exactly, keeps memory behind locks, checks draws and honours refusals.
#include "platform/gfx/RecordingDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Drives a device that keeps a log and copies of its data in place of drawing, and checks what it
// remembers. Each test builds its own device, makes calls on it and then inspects the call log,
// the draw records, the primitive count or the number of live resources. Resources are counted by
// reference: bindings and surfaces hold references too, so several tests depend on the order of
// releases. Draws succeed between BeginScene and EndScene once an unlocked buffer and a matching
// vertex format are set. The 8x4 screen made here keeps pixel positions easy to work out by hand.
PresentParams SmallScreen()
{
    PresentParams p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 4;
    p.backBufferFormat = Format::X8R8G8B8;
    return p;
}

// Takes 24 bytes, the stride that the device accepts together with format 0x142 in the draws
// below. Changing a field means changing the sizes 72 and 24 that are written out in the tests.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

} // namespace

TEST(RecordingDevice, ScriptedFrameGivesTheExactCallLog)
{
    RecordingDevice device(SmallScreen());
    Matrix4 world;
    // The other elements keep their default identity values, as the logged matrix shows. The
    // translation sits in the fourth row.
    world.m[3][0] = -5;
    device.SetRenderState(RenderStateId::ZEnable, 1);
    // Render states hold 32-bit integers, so a float is passed by its bit pattern: 1.0f is
    // 0x3F800000, logged as 1065353216.
    device.SetRenderState(RenderStateId::FogEnd, FloatBits(1.0f));
    device.SetTextureStageState(0, StageStateId::ColorOp, kOpModulate);
    device.SetTransform(TransformId::World, world);
    device.SetViewport(Viewport{0, 0, 8, 4, 0, 1});
    device.Clear(kClearTarget | kClearZBuffer, 0xFF6574D5, 1.0f, 0);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(3 * sizeof(Vertex), kUsageDynamic | kUsageWriteOnly, 0x142,
                                        Pool::Default, &vb),
              kGfxOk);
    void* p = nullptr;
    // Offset 0 and size 0 lock the whole buffer, so all 72 bytes may be written.
    ASSERT_EQ(vb->Lock(0, 0, &p, kLockDiscard), kGfxOk);
    std::memset(p, 0, 3 * sizeof(Vertex));
    vb->Unlock();
    device.BeginScene();
    device.SetVertexFormat(0x142);
    device.SetStreamSource(0, vb, sizeof(Vertex));
    device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
    device.EndScene();
    device.Present();
    // This release leaves no entry in the log compared below, because the stream still has a
    // reference.
    vb->Release();

    // ElementsAre wants exactly these entries in this order, so an extra, missing or differently
    // formatted call fails the test.
    EXPECT_THAT(device.Calls(), ElementsAre("SetRenderState(7, 1)", "SetRenderState(37, 1065353216)",
                                            "SetTextureStageState(0, 1, 4)",
                                            "SetTransform(256, [1 0 0 0 | 0 1 0 0 | 0 0 1 0 | -5 0 0 1])",
                                            "SetViewport(0, 0, 8, 4, 0, 1)", "Clear(3, 0xff6574d5, 1, 0)",
                                            "CreateVertexBuffer(72, 0x208, 0x142, 0) -> vb3",
                                            "Lock(vb3, 0, 0, 0x2000)", "Unlock(vb3)", "BeginScene()",
                                            "SetVertexFormat(0x142)", "SetStreamSource(0, vb3, 24)",
                                            "DrawPrimitive(4, 0, 1)", "EndScene()", "Present()"));
    EXPECT_EQ(device.PrimitivesSubmitted(), 1u);
    // The stream still holds the buffer; unbinding it lets the last reference go.
    device.SetStreamSource(0, nullptr, 0);
    // The entry comes after the one for SetStreamSource, since unbinding is what drops the last
    // reference.
    EXPECT_EQ(device.Calls().back(), "Release(vb3)");
}

TEST(RecordingDevice, LockedMemoryIsSeenByLaterLocksAndDraws)
{
    RecordingDevice device(SmallScreen());
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(4 * sizeof(Vertex), kUsageWriteOnly, 0x142, Pool::Default, &vb),
              kGfxOk);
    ASSERT_EQ(device.CreateIndexBuffer(6 * 2, kUsageWriteOnly, Format::Index16, Pool::Managed, &ib), kGfxOk);

    Vertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0), kGfxOk);
    // Each vertex carries its number in x and in the low byte of its colour, so later checks can
    // tell which one they are reading.
    for (int i = 0; i < 4; ++i)
        v[i] = Vertex{float(i), 0, 0, 0xFF000000u + uint32_t(i), 0, 0};
    vb->Unlock();
    uint16_t* idx = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), kGfxOk);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, quad, sizeof quad);
    ib->Unlock();

    // A plain lock sees what the last one wrote; a lock of part of the buffer starts at its offset.
    Vertex* again = nullptr;
    // Offset 48 is the start of vertex 2, whose colour is 0xFF000002.
    ASSERT_EQ(vb->Lock(2 * sizeof(Vertex), sizeof(Vertex), reinterpret_cast<void**>(&again), kLockReadOnly),
              kGfxOk);
    EXPECT_EQ(again->color, 0xFF000002u);
    vb->Unlock();

    device.BeginScene();
    device.SetVertexFormat(0x142);
    device.SetStreamSource(0, vb, sizeof(Vertex));
    device.SetIndices(ib, 0);
    // Two triangles read six indices, and these stay within the four vertices the call announces.
    ASSERT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), kGfxOk);
    ASSERT_EQ(device.Draws().size(), 1u);
    const DrawRecord& draw = device.Draws()[0];
    EXPECT_THAT(draw.indices, ElementsAre(0, 1, 2, 2, 1, 3));
    // The record holds raw bytes for all four vertices, 96 in total, taken from what was written
    // under the lock.
    ASSERT_EQ(draw.vertices.size(), 4 * sizeof(Vertex));
    Vertex last;
    // The bytes are copied into a Vertex instead of being read through a cast pointer, which
    // avoids alignment and aliasing trouble. Vertex 3 starts at byte 72.
    std::memcpy(&last, &draw.vertices[3 * sizeof(Vertex)], sizeof last);
    EXPECT_EQ(last.x, 3.0f);

    // A discarding lock hands out memory whose old content is gone.
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), kLockDiscard), kGfxOk);
    // The test does not fix what a discarding lock contains, just that the old colour is no longer
    // there.
    EXPECT_NE(v[3].color, 0xFF000003u);
    vb->Unlock();
    device.EndScene();
    vb->Release();
    ib->Release();
}

TEST(RecordingDevice, TextureLevelsKeepTheirPixelsThroughSurfaces)
{
    RecordingDevice device(SmallScreen());
    Texture* tex = nullptr;
    // A level count of 0 asks for the full chain down to 1x1.
    ASSERT_EQ(device.CreateTexture(8, 4, 0, 0, Format::A8R8G8B8, Pool::Managed, &tex), kGfxOk);
    EXPECT_EQ(tex->GetLevelCount(), 4u); // 8x4, 4x2, 2x1, 1x1
    SurfaceDesc desc;
    ASSERT_EQ(tex->GetLevelDesc(2, desc), kGfxOk);
    EXPECT_EQ(desc.width, 2u);
    EXPECT_EQ(desc.height, 1u);

    LockedRect rect;
    ASSERT_EQ(tex->LockRect(1, rect, 0), kGfxOk);
    // Level 1 is 4 pixels wide at 4 bytes each, which makes 16 bytes a row. Pixel index 4 + 3 is
    // therefore column 3 of row 1.
    EXPECT_EQ(rect.pitch, 16);
    static_cast<uint32_t*>(rect.bits)[4 + 3] = 0x11223344; // row 1, column 3
    tex->UnlockRect(1);

    Surface* level1 = nullptr;
    Surface* same = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(1, &level1), kGfxOk);
    ASSERT_EQ(tex->GetSurfaceLevel(1, &same), kGfxOk);
    // Asking twice gives the same object with one more reference, so releasing same leaves level1
    // usable.
    EXPECT_EQ(level1, same);
    same->Release();
    ASSERT_EQ(level1->LockRect(rect, kLockReadOnly), kGfxOk);
    EXPECT_EQ(static_cast<uint32_t*>(rect.bits)[4 + 3], 0x11223344u);
    level1->UnlockRect();
    // The surface keeps its texture alive until both are released.
    tex->Release();
    // The texture and its surface both still count, although the test has given up its own
    // reference to the texture.
    EXPECT_EQ(device.LiveResourceCount(Pool::Managed), 2u);
    level1->Release();
    EXPECT_EQ(device.LiveResourceCount(Pool::Managed), 0u);

    // Compressed levels are stored as 4x4 blocks: a row of blocks is the pitch.
    ASSERT_EQ(device.CreateTexture(8, 8, 1, 0, Format::Dxt1, Pool::Managed, &tex), kGfxOk);
    ASSERT_EQ(tex->LockRect(0, rect, 0), kGfxOk);
    // Eight pixels make two blocks across, and a Dxt1 block takes 8 bytes, so the pitch is 16.
    EXPECT_EQ(rect.pitch, 16);
    tex->UnlockRect(0);
    tex->Release();
}

TEST(RecordingDevice, MisuseIsRefusedAndLogged)
{
    RecordingDevice device(SmallScreen());
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(3 * 24, 0, 0x142, Pool::Default, &vb), kGfxOk);
    ASSERT_EQ(device.CreateIndexBuffer(6 * 2, 0, Format::Index16, Pool::Default, &ib), kGfxOk);
    uint16_t* idx = nullptr;
    ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3}; // index 3 is past a three-vertex range
    std::memcpy(idx, indices, sizeof indices);
    ib->Unlock();
    device.SetStreamSource(0, vb, 24);
    device.SetIndices(ib, 0);

    // The next calls repeat the same draw while the reasons to refuse it are removed one by one:
    // the scene is opened, a format is set, then a format that fits the stride.
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kGfxInvalidCall); // outside a scene
    device.BeginScene();
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kGfxInvalidCall); // no vertex format
    device.SetVertexFormat(0x112);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1),
              kGfxInvalidCall); // 32-byte format, stride 24
    device.SetVertexFormat(0x142);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kGfxOk);
    // Starting at vertex 1, a triangle needs vertices 1 to 3, but the buffer ends with vertex 2.
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 1, 1), kGfxInvalidCall); // reads past the end
    // Two triangles reach index value 3, outside the announced range of three vertices. One
    // triangle uses 0, 1 and 2 and passes. Starting at index 4 would need indices 4 to 6, and the
    // buffer has six, numbered 0 to 5.
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 2), kGfxInvalidCall);
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 0, 1), kGfxOk);
    EXPECT_EQ(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 4, 1), kGfxInvalidCall);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), kGfxOk);
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), kGfxInvalidCall); // already locked
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1),
              kGfxInvalidCall); // drawing a locked buffer
    vb->Unlock();
    // The buffer is 72 bytes long, and 8 + 72 ends at 80.
    EXPECT_EQ(vb->Lock(8, 3 * 24, &p, 0), kGfxInvalidCall); // lock past the end
    // Stages count from 0, so kMaxTextureStages is the first number out of range.
    EXPECT_EQ(device.SetTextureStageState(kMaxTextureStages, StageStateId::ColorOp, 1), kGfxInvalidCall);
    EXPECT_EQ(device.SetVertexFormat(0x1000), kGfxInvalidCall);
    device.EndScene();

    // The two accepted draws had one triangle each; refused draws add nothing.
    EXPECT_EQ(device.PrimitivesSubmitted(), 2u);
    // EndScene is the last entry, so the refused call is the one before it. Refused calls are
    // logged too, with their error code.
    EXPECT_EQ(device.Calls()[device.Calls().size() - 2], "SetVertexFormat(0x1000) -> error 0x8876086c");
    vb->Release();
    ib->Release();
}

TEST(RecordingDevice, UserPointerDrawsCopyTheirDataAndUnbindTheStream)
{
    RecordingDevice device(SmallScreen());
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(72, 0, 0x142, Pool::Default, &vb), kGfxOk);
    device.SetStreamSource(0, vb, 24);
    // From here on the stream has the sole reference to the buffer, so unbinding it frees the
    // buffer.
    vb->Release();
    const Vertex quad[4] = {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 0, 0}, {0, 1, 0, 3, 0, 0}, {1, 1, 0, 4, 0, 0}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    device.BeginScene();
    device.SetVertexFormat(0x142);
    ASSERT_EQ(device.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, indices, Format::Index16,
                                            quad, sizeof(Vertex)),
              kGfxOk);
    // The buffer bound before is no longer held.
    EXPECT_EQ(device.LiveResourceCount(Pool::Default), 0u);
    // The draw from user memory left stream 0 empty, so a draw from the stream has nothing to
    // read.
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kGfxInvalidCall);
    // Four vertices are announced, numbered 0 to 3, so index 4 is out of range.
    const uint16_t bad[3] = {0, 1, 4};
    EXPECT_EQ(
        device.DrawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 1, bad, Format::Index16, quad, 24),
        kGfxInvalidCall);
    ASSERT_EQ(device.DrawPrimitiveUP(PrimitiveType::LineStrip, 3, quad, sizeof(Vertex)), kGfxOk);
    device.EndScene();
    // The two refused draws in between leave no record.
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].vertices.size(), sizeof quad);
    EXPECT_EQ(device.Draws()[1].vertices.size(), sizeof quad); // a strip of 3 lines reads 4 vertices
    // Two triangles from the indexed draw and three lines from the strip.
    EXPECT_EQ(device.PrimitivesSubmitted(), 5u);
}

TEST(RecordingDevice, RefusedCapabilitiesMakeCreationFail)
{
    RecordingDevice device;
    device.RefuseFormat(Format::Dxt5);
    Texture* tex = nullptr;
    EXPECT_EQ(device.CreateTexture(256, 256, 1, 0, Format::Dxt5, Pool::Managed, &tex), kGfxNotAvailable);
    EXPECT_EQ(tex, nullptr);
    // The refusal applies to the named format, so the same call with Dxt1 succeeds.
    ASSERT_EQ(device.CreateTexture(256, 256, 1, 0, Format::Dxt1, Pool::Managed, &tex), kGfxOk);
    tex->Release();
    CubeTexture* cube = nullptr;
    EXPECT_EQ(device.CreateCubeTexture(64, 0, 0, Format::Dxt5, Pool::Managed, &cube), kGfxNotAvailable);

    // A render target must be uncompressed and in the default pool.
    EXPECT_EQ(device.CreateTexture(64, 64, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Managed, &tex),
              kGfxInvalidCall);

    const VertexDeclaration decl = {
        {0, 0, DeclType::Float3}, {0, 3, DeclType::Float3}, {0, 7, DeclType::Float2}};
    Program* program = nullptr;
    std::string listing;
    EXPECT_EQ(device.GetCaps().vertexShaderVersion, 0x101u);
    device.RefusePrograms(true);
    // Refusing programs also sets the reported version to 0, so a caller that looks at the caps
    // first learns of it without trying to create one.
    EXPECT_EQ(device.GetCaps().vertexShaderVersion, 0u);
    EXPECT_EQ(device.CreateProgram(ProgramStage::Vertex, "void main() {}", "main", &decl, &program, &listing),
              kGfxNotAvailable);
    // A refusal fills the listing as a compile error does, so callers have text to show in both
    // cases.
    EXPECT_FALSE(listing.empty());
}

TEST(RecordingDevice, ProgramsReportTheirParametersAndTakeUniforms)
{
    RecordingDevice device;
    const VertexDeclaration decl = {
        {0, 0, DeclType::Float3}, {0, 7, DeclType::Float2}, {0, 5, DeclType::Color}};
    const std::string source = "layout(location = 0) in vec3 position;\n"
                               "uniform mat4 WorldViewProj;\n"
                               "uniform vec4 Time; // seconds\n"
                               "out vec2 uv;\n"
                               "void main() { gl_Position = WorldViewProj * vec4(position, 1.0); }\n";
    Program* program = nullptr;
    std::string listing;
    ASSERT_EQ(device.CreateProgram(ProgramStage::Vertex, source, "main", &decl, &program, &listing), kGfxOk);
    const auto& params = program->Parameters();
    // The four parameters come from the source in the order they are written: position,
    // WorldViewProj, Time, uv. Registers 7 and 5 of the declaration add none, and the comment
    // after Time does not disturb the reading.
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[1].name, "WorldViewProj");
    EXPECT_TRUE(params[1].uniform);
    EXPECT_FALSE(params[0].uniform);
    EXPECT_TRUE(params[3].output);

    const float time[4] = {2.5f, 2.5f, 2.5f, 2.5f};
    // Index 2 is Time, a vec4, so four floats are given.
    ASSERT_EQ(device.SetProgramUniform(program, 2, time, 4), kGfxOk);
    EXPECT_THAT(device.ProgramUniform(program, 2), ElementsAre(2.5f, 2.5f, 2.5f, 2.5f));
    EXPECT_EQ(device.SetProgramUniform(program, 0, time, 4), kGfxInvalidCall); // an input, not a uniform
    EXPECT_EQ(device.SetProgram(ProgramStage::Pixel, program), kGfxInvalidCall);
    program->Release();

    EXPECT_EQ(
        device.CreateProgram(ProgramStage::Pixel, "#error broken\n", "main", nullptr, &program, &listing),
        kGfxFail);
    EXPECT_EQ(listing, "line 1: #error broken");
    // The source was accepted above, so the missing declaration is what makes this call invalid.
    EXPECT_EQ(device.CreateProgram(ProgramStage::Vertex, source, "main", nullptr, &program, &listing),
              kGfxInvalidCall);
}

TEST(RecordingDevice, StateBlocksRecordApplyAndCapture)
{
    RecordingDevice device;
    StateBlockHandle block = 0;
    // Until EndStateBlock, the state calls go into the block and not to the device.
    device.BeginStateBlock();
    device.SetRenderState(RenderStateId::CullMode, kCullNone);
    device.SetTextureStageState(0, StageStateId::AlphaOp, kOpModulate2x);
    ASSERT_EQ(device.EndStateBlock(&block), kGfxOk);
    // Recording does not change the device.
    uint32_t value = 0;
    device.GetRenderState(RenderStateId::CullMode, value);
    EXPECT_EQ(value, kCullCounterClockwise);

    // Emptying the log lets the expected list start at ApplyStateBlock.
    device.ClearCalls();
    ASSERT_EQ(device.ApplyStateBlock(block), kGfxOk);
    // Applying logs the call and then one entry per recorded state, in recording order.
    EXPECT_THAT(device.Calls(), ElementsAre("ApplyStateBlock(sb1)", "SetRenderState(22, 1)",
                                            "SetTextureStageState(0, 4, 5)"));

    // Capture takes the current values of the recorded entries only.
    device.SetRenderState(RenderStateId::CullMode, kCullClockwise);
    // Lighting was not part of the recording, so the capture leaves it out and the list below does
    // not show it.
    device.SetRenderState(RenderStateId::Lighting, 0);
    device.CaptureStateBlock(block);
    // The cull mode is changed again after the capture, so the 2 logged on applying must come from
    // the block and not from the device's present state.
    device.SetRenderState(RenderStateId::CullMode, kCullNone);
    device.ClearCalls();
    device.ApplyStateBlock(block);
    EXPECT_THAT(device.Calls(), ElementsAre("ApplyStateBlock(sb1)", "SetRenderState(22, 2)",
                                            "SetTextureStageState(0, 4, 5)"));
    EXPECT_EQ(device.DeleteStateBlock(block), kGfxOk);
    EXPECT_EQ(device.ApplyStateBlock(block), kGfxInvalidCall);
}

TEST(RecordingDevice, ResetNeedsDefaultResourcesReleasedAndKeepsManagedOnes)
{
    RecordingDevice device(SmallScreen());
    VertexBuffer* dynamic = nullptr;
    Texture* managed = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer(240, kUsageDynamic, 0x142, Pool::Default, &dynamic), kGfxOk);
    ASSERT_EQ(device.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &managed), kGfxOk);
    LockedRect rect;
    managed->LockRect(0, rect, 0);
    static_cast<uint32_t*>(rect.bits)[0] = 0xCAFEF00D;
    managed->UnlockRect(0);
    device.SetRenderState(RenderStateId::Lighting, 0);

    PresentParams bigger = SmallScreen();
    bigger.backBufferWidth = 16;
    // The dynamic buffer in the default pool is still alive, and that alone blocks the reset, as
    // the device is not lost yet.
    EXPECT_EQ(device.Reset(bigger), kGfxInvalidCall);
    dynamic->Release();
    device.SetCooperativeLevel(kGfxDeviceLost);
    EXPECT_EQ(device.TestCooperativeLevel(), kGfxDeviceLost);
    // A lost device refuses to reset even with the buffer gone. The reset works once the level is
    // kGfxDeviceNotReset, and it brings the level back to kGfxOk.
    EXPECT_EQ(device.Reset(bigger), kGfxDeviceLost);
    device.SetCooperativeLevel(kGfxDeviceNotReset);
    ASSERT_EQ(device.Reset(bigger), kGfxOk);
    EXPECT_EQ(device.TestCooperativeLevel(), kGfxOk);

    uint32_t lighting = 0;
    device.GetRenderState(RenderStateId::Lighting, lighting);
    // Lighting was set to 0 before the reset, so a 1 shows that render states return to their
    // defaults.
    EXPECT_EQ(lighting, 1u);
    managed->LockRect(0, rect, kLockReadOnly);
    EXPECT_EQ(static_cast<uint32_t*>(rect.bits)[0], 0xCAFEF00Du);
    managed->UnlockRect(0);
    managed->Release();
    Surface* back = nullptr;
    ASSERT_EQ(device.GetRenderTarget(&back), kGfxOk);
    // The back buffer was made anew at the width of 16 asked for in the reset.
    EXPECT_EQ(back->GetDesc().width, 16u);
    back->Release();
}

TEST(RecordingDevice, RenderTargetsSwitchAndClearsReachTheScreenshot)
{
    RecordingDevice device(SmallScreen());
    Texture* target = nullptr;
    ASSERT_EQ(device.CreateTexture(4, 4, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &target),
              kGfxOk);
    Surface* back = nullptr;
    Surface* depth = nullptr;
    Surface* level0 = nullptr;
    ASSERT_EQ(device.GetRenderTarget(&back), kGfxOk);
    ASSERT_EQ(device.GetDepthStencilSurface(&depth), kGfxOk);
    LockedRect depthBits;
    EXPECT_EQ(depth->LockRect(depthBits, 0), kGfxInvalidCall); // depth buffers are not lockable
    ASSERT_EQ(target->GetSurfaceLevel(0, &level0), kGfxOk);

    // A null depth surface leaves the device with none, so asking for it afterwards gives
    // kGfxNotAvailable.
    ASSERT_EQ(device.SetRenderTarget(level0, nullptr), kGfxOk);
    Surface* none = nullptr;
    EXPECT_EQ(device.GetDepthStencilSurface(&none), kGfxNotAvailable);
    Viewport viewport;
    device.GetViewport(viewport);
    EXPECT_EQ(viewport, (Viewport{0, 0, 4, 4, 0, 1})); // the whole new target
    device.Clear(kClearTarget, 0x80FF0000, 1.0f, 0);
    LockedRect rect;
    ASSERT_EQ(target->LockRect(0, rect, kLockReadOnly), kGfxOk);
    // Index 15 is the last pixel of the 4x4 target, so the clear reached the far corner. The
    // format has alpha, and the 80 is kept.
    EXPECT_EQ(static_cast<uint32_t*>(rect.bits)[15], 0x80FF0000u);
    target->UnlockRect(0);

    ASSERT_EQ(device.SetRenderTarget(back, depth), kGfxOk);
    EXPECT_EQ(device.SetRenderTarget(depth, nullptr), kGfxInvalidCall); // a depth surface is no colour target
    device.Clear(kClearTarget, 0x000000FF, 1.0f, 0);
    // The cleared picture is presented first, because CopyFrontBuffer takes its copy from the
    // front.
    device.Present();
    Surface* shot = nullptr;
    ASSERT_EQ(device.CreateImageSurface(8, 4, Format::A8R8G8B8, &shot), kGfxOk);
    ASSERT_EQ(device.CopyFrontBuffer(shot), kGfxOk);
    ASSERT_EQ(shot->LockRect(rect, kLockReadOnly), kGfxOk);
    // Index 31 is row 3, column 7, the last pixel of the 8x4 screen. The clear colour had alpha
    // 00, but the copy reads FF.
    EXPECT_EQ(static_cast<uint32_t*>(rect.bits)[31], 0xFF0000FFu); // X8 back buffer reads as opaque
    shot->UnlockRect();

    // The getters handed out references, so these surfaces are released as well as the texture. If
    // level0 were kept, it would hold target alive and the count would not reach 0.
    for (Surface* s : {back, depth, level0, shot})
        s->Release();
    target->Release();
    EXPECT_EQ(device.LiveResourceCount(Pool::Default), 0u);
}

TEST(RecordingDevice, LightsMaterialGammaAndMemoryAreKept)
{
    RecordingDevice device;
    Light sun;
    sun.type = LightType::Directional;
    sun.diffuse = {1, 0.5f, 0.25f, 1};
    sun.direction = {0, -1, 0};
    device.SetLight(0, sun);
    device.LightEnable(0, true);
    Light back;
    bool enabled = false;
    ASSERT_EQ(device.GetLight(0, back), kGfxOk);
    EXPECT_EQ(back, sun);
    device.GetLightEnable(0, enabled);
    EXPECT_TRUE(enabled);
    // No light was set at index 5, so there is nothing to return.
    EXPECT_EQ(device.GetLight(5, back), kGfxInvalidCall);

    GammaRamp ramp;
    ramp.red[255] = 1234;
    ASSERT_EQ(device.SetGammaRamp(kGammaNoCalibration, ramp), kGfxOk);
    device.SetGammaAvailable(false);
    // The refused call passes an empty ramp; reading 1234 below shows that it did not replace the
    // one set before.
    EXPECT_EQ(device.SetGammaRamp(kGammaNoCalibration, GammaRamp{}), kGfxNotAvailable);
    GammaRamp kept;
    device.GetGammaRamp(kept);
    EXPECT_EQ(kept.red[255], 1234);

    device.SetTextureMemory(1000000);
    Texture* tex = nullptr;
    ASSERT_EQ(device.CreateTexture(256, 256, 1, 0, Format::A8R8G8B8, Pool::Managed, &tex), kGfxOk);
    // The texture takes 256 * 256 * 4 = 262144 bytes, leaving 737856 of the million. Releasing it
    // gives the memory back.
    EXPECT_EQ(device.GetAvailableTextureMem(), 1000000u - 256 * 256 * 4);
    tex->Release();
    EXPECT_EQ(device.GetAvailableTextureMem(), 1000000u);
}
