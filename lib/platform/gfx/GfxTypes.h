// Value codes and plain records of the graphics device layer: formats, states, transforms, lights, results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Result of a device call: 0 on success, a negative code on failure. The codes are the ones that game data,
// shell code and error tables compare against, so they keep their established numeric values.
using GfxResult = int32_t;

constexpr GfxResult kGfxOk = 0;
constexpr GfxResult kGfxFail = static_cast<GfxResult>(0x80004005u);
constexpr GfxResult kGfxNotImplemented = static_cast<GfxResult>(0x80004001u);
constexpr GfxResult kGfxOutOfMemory = static_cast<GfxResult>(0x8007000Eu);
constexpr GfxResult kGfxInvalidArgument = static_cast<GfxResult>(0x80070057u);
constexpr GfxResult kGfxInvalidCall = static_cast<GfxResult>(0x8876086Cu);
constexpr GfxResult kGfxNotAvailable = static_cast<GfxResult>(0x8876086Au);
constexpr GfxResult kGfxOutOfVideoMemory = static_cast<GfxResult>(0x8876017Cu);
constexpr GfxResult kGfxDeviceLost = static_cast<GfxResult>(0x88760868u);
constexpr GfxResult kGfxDeviceNotReset = static_cast<GfxResult>(0x88760869u);
constexpr GfxResult kGfxInvalidData = static_cast<GfxResult>(0x88760B59u);

inline bool GfxSucceeded(GfxResult r)
{
    return r >= 0;
}
inline bool GfxFailed(GfxResult r)
{
    return r < 0;
}

// Builds the four-character code that names compressed formats, first character in the low byte.
constexpr uint32_t FourCc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Pixel, depth and index formats. Colour channels are named from the most significant bits down, so
// A8R8G8B8 is a 32-bit 0xAARRGGBB value (bytes B, G, R, A in memory).
enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
    Dxt1 = FourCc('D', 'X', 'T', '1'),
    Dxt2 = FourCc('D', 'X', 'T', '2'),
    Dxt3 = FourCc('D', 'X', 'T', '3'),
    Dxt4 = FourCc('D', 'X', 'T', '4'),
    Dxt5 = FourCc('D', 'X', 'T', '5'),
};

// Where a resource lives: Default resources are lost on a device reset, Managed ones keep a system copy and
// survive it, SystemMem ones are never drawn from.
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };

// Resource usage bits.
constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageWriteOnly = 0x8;
constexpr uint32_t kUsageDynamic = 0x200;

// Lock flags.
constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockNoOverwrite = 0x1000;
constexpr uint32_t kLockDiscard = 0x2000;

// Clear flags.
constexpr uint32_t kClearTarget = 0x1;
constexpr uint32_t kClearZBuffer = 0x2;
constexpr uint32_t kClearStencil = 0x4;

// Gamma ramp flags: the ramp is used as given, or corrected by a calibrator.
constexpr uint32_t kGammaNoCalibration = 0;
constexpr uint32_t kGammaCalibrate = 1;

// Render states. Values that are floats travel as their bit pattern (see FloatBits).
enum class RenderStateId : uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    ZBias = 47,
    RangeFogEnable = 48,
    StencilEnable = 52,
    TextureFactor = 60,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    ColorWriteEnable = 168,
};
// Render states are stored by number below this bound; other numbers are refused.
constexpr uint32_t kRenderStateCount = 256;

// Values of the render states above.
enum FillModeValue : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum ShadeModeValue : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };
enum CullModeValue : uint32_t { kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3 };
enum CompareValue : uint32_t {
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};
enum BlendValue : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
    kBlendSrcAlphaSat = 11,
    kBlendBothSrcAlpha = 12,
    kBlendBothInvSrcAlpha = 13,
};
enum FogModeValue : uint32_t { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };
enum MaterialSourceValue : uint32_t {
    kMaterialSourceMaterial = 0,
    kMaterialSourceColor1 = 1,
    kMaterialSourceColor2 = 2
};

// Texture-stage states.
enum class StageStateId : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    BumpEnvMat00 = 7,
    BumpEnvMat01 = 8,
    BumpEnvMat10 = 9,
    BumpEnvMat11 = 10,
    TexCoordIndex = 11,
    AddressU = 13,
    AddressV = 14,
    BorderColor = 15,
    MagFilter = 16,
    MinFilter = 17,
    MipFilter = 18,
    MipMapLodBias = 19,
    MaxMipLevel = 20,
    MaxAnisotropy = 21,
    BumpEnvLScale = 22,
    BumpEnvLOffset = 23,
    TextureTransformFlags = 24,
    AddressW = 25,
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
};
// Stage states are stored by number below this bound; other numbers are refused.
constexpr uint32_t kStageStateCount = 32;
// Texture stages the layer keeps state for.
constexpr uint32_t kMaxTextureStages = 8;

// Texture-stage operations.
enum StageOpValue : uint32_t {
    kOpDisable = 1,
    kOpSelectArg1 = 2,
    kOpSelectArg2 = 3,
    kOpModulate = 4,
    kOpModulate2x = 5,
    kOpModulate4x = 6,
    kOpAdd = 7,
    kOpAddSigned = 8,
    kOpAddSigned2x = 9,
    kOpSubtract = 10,
    kOpAddSmooth = 11,
    kOpBlendDiffuseAlpha = 12,
    kOpBlendTextureAlpha = 13,
    kOpBlendFactorAlpha = 14,
    kOpBlendTextureAlphaPm = 15,
    kOpBlendCurrentAlpha = 16,
    kOpPremodulate = 17,
    kOpModulateAlphaAddColor = 18,
    kOpModulateColorAddAlpha = 19,
    kOpModulateInvAlphaAddColor = 20,
    kOpModulateInvColorAddAlpha = 21,
    kOpBumpEnvMap = 22,
    kOpBumpEnvMapLuminance = 23,
    kOpDotProduct3 = 24,
    kOpMultiplyAdd = 25,
    kOpLerp = 26,
};
// Texture-stage arguments, and the modifier bits that may be added to them.
enum StageArgValue : uint32_t {
    kArgDiffuse = 0,
    kArgCurrent = 1,
    kArgTexture = 2,
    kArgTFactor = 3,
    kArgSpecular = 4,
    kArgTemp = 5,
    kArgSelectMask = 15,
    kArgComplement = 16,
    kArgAlphaReplicate = 32,
};
enum TexAddressValue : uint32_t {
    kAddressWrap = 1,
    kAddressMirror = 2,
    kAddressClamp = 3,
    kAddressBorder = 4,
    kAddressMirrorOnce = 5,
};
enum TexFilterValue : uint32_t {
    kFilterNone = 0,
    kFilterPoint = 1,
    kFilterLinear = 2,
    kFilterAnisotropic = 3,
    kFilterFlatCubic = 4,
    kFilterGaussianCubic = 5,
};
// Texture-coordinate generation modes, added to the coordinate set number in TexCoordIndex.
constexpr uint32_t kTexGenCameraSpaceNormal = 0x10000;
constexpr uint32_t kTexGenCameraSpacePosition = 0x20000;
constexpr uint32_t kTexGenCameraSpaceReflection = 0x30000;
// TextureTransformFlags values: 0 off, 1..4 the number of output coordinates, plus the projected bit.
constexpr uint32_t kTexTransformDisable = 0;
constexpr uint32_t kTexTransformCount2 = 2;
constexpr uint32_t kTexTransformProjected = 256;

// Transform slots.
enum class TransformId : uint32_t {
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,
};

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Number of vertices (or indices) a draw of primCount primitives reads; 0 for an unknown type.
uint32_t VerticesForPrimitives(PrimitiveType type, uint32_t primCount);

// Flexible vertex format bits: which fields a vertex holds, in this order in memory.
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfXyzRhw = 0x004;
constexpr uint32_t kFvfPositionMask = 0x00E;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfPointSize = 0x020;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfSpecular = 0x080;
constexpr uint32_t kFvfTexCountMask = 0xF00;
constexpr uint32_t kFvfTexCountShift = 8;
constexpr uint32_t kFvfTex1 = 0x100;
constexpr uint32_t kFvfTex2 = 0x200;

// Bytes per vertex of a flexible vertex format with two-float texture coordinates; 0 when the format has
// no position, a position kind other than XYZ or XYZRHW, or more than 8 coordinate sets.
uint32_t FvfStride(uint32_t fvf);

// One input of a programmable vertex declaration: a stream, the input register it feeds and its type.
enum class DeclType : uint8_t { Float1 = 0, Float2 = 1, Float3 = 2, Float4 = 3, Color = 4 };
struct VertexElement {
    uint8_t stream = 0;
    uint8_t reg = 0;
    DeclType type = DeclType::Float3;
    bool operator==(const VertexElement&) const = default;
};
using VertexDeclaration = std::vector<VertexElement>;
// Input registers a declaration may feed.
constexpr uint32_t kMaxVertexRegisters = 16;

// Bytes of one declared input; the stride of a declaration is their sum.
uint32_t DeclTypeSize(DeclType type);
uint32_t DeclarationStride(const VertexDeclaration& decl);

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorValue&) const = default;
};

struct GfxVector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const GfxVector3&) const = default;
};

// A device light. Attenuation is 1 / (a0 + a1 d + a2 d^2) within range; spot lights use the inner cone
// theta, outer cone phi (radians) and falloff between them.
struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse, specular, ambient;
    GfxVector3 position, direction{0, 0, 1};
    float range = 0, falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
    bool operator==(const Light&) const = default;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
    bool operator==(const Material&) const = default;
};

// Pixels with y downward; depth range within 0..1.
struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
    bool operator==(const Viewport&) const = default;
};

// Row-vector matrix, translation in the fourth row, sent as given.
struct Matrix4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool operator==(const Matrix4&) const = default;
};

struct GammaRamp {
    uint16_t red[256] = {};
    uint16_t green[256] = {};
    uint16_t blue[256] = {};
    bool operator==(const GammaRamp&) const = default;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t width = 0, height = 0;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

enum class CubeFace : uint32_t {
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5
};
constexpr uint32_t kCubeFaceCount = 6;

enum class ProgramStage : uint32_t { Vertex = 0, Pixel = 1 };

// A uniform or varying parameter of a compiled program.
struct ProgramParameter {
    std::string name;     // full name, with members of structures as "IN.worldMatrix"
    bool uniform = false; // false for per-vertex inputs
    bool output = false;  // true for outputs of the program
    // Floats a uniform takes: 4 for a four-vector, 16 for a 4x4 matrix (given row by row), times the
    // elements of an array; 0 for samplers, inputs and outputs.
    uint32_t floats = 0;
};

// Device kinds an adapter may offer: hardware, or the reference rasteriser.
enum class DeviceKind : uint32_t { Hardware = 1, Reference = 2 };

// Vertex processing requested at device creation.
constexpr uint32_t kCreateFpuPreserve = 0x2;
constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;
constexpr uint32_t kCreateMixedVertexProcessing = 0x80;

// Presentation intervals.
constexpr uint32_t kPresentIntervalDefault = 0;
constexpr uint32_t kPresentIntervalOne = 1;
constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// Swap effects.
constexpr uint32_t kSwapDiscard = 1;

// How the device presents: back buffer, depth buffer, window and pacing.
struct PresentParams {
    uint32_t backBufferWidth = 0, backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    uint32_t backBufferCount = 1;
    uint32_t multiSampleType = 0;
    uint32_t swapEffect = kSwapDiscard;
    void* window = nullptr;
    bool windowed = true;
    bool autoDepthStencil = true;
    Format depthStencilFormat = Format::D24X8;
    uint32_t refreshRate = 0;
    uint32_t presentInterval = kPresentIntervalDefault;
};

// What a device can do.
constexpr uint32_t kCapsCanRenderWindowed = 0x80000;      // in caps2Flags
constexpr uint32_t kCapsNullReferenceDevice = 0x1000;     // in primitiveFlags
constexpr uint32_t kCapsHardwareTransformLight = 0x10000; // in deviceFlags
struct DeviceCaps {
    DeviceKind kind = DeviceKind::Hardware;
    uint32_t caps2Flags = kCapsCanRenderWindowed;
    uint32_t primitiveFlags = 0;
    uint32_t deviceFlags = kCapsHardwareTransformLight;
    uint32_t maxTextureWidth = 4096, maxTextureHeight = 4096;
    uint32_t maxTextureStages = kMaxTextureStages;
    uint32_t maxSimultaneousTextures = kMaxTextureStages;
    uint32_t maxActiveLights = 8;
    uint32_t vertexShaderVersion = 0; // major << 8 | minor; 0 when programs are not supported
    uint32_t pixelShaderVersion = 0;
};

// Display adapters and their modes.
struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = Format::Unknown;
    bool operator==(const DisplayMode&) const = default;
};
// The driver is the graphics library's vendor; its version parts are highest first, all 0 when the driver
// names no version. The API version is the graphics library's own text ("4.5 (Compatibility Profile) Mesa
// 22.3.6"), the shading language version its programs' ("4.50"); either is empty when unknown.
struct AdapterInfo {
    std::string driver, description;
    uint32_t vendorId = 0, deviceId = 0;
    uint16_t driverVersion[4] = {};
    std::string apiVersion, shadingLanguageVersion;
};

// Kinds of resource a format check asks about.
enum class ResourceKind : uint32_t { Surface = 1, Texture = 3, CubeTexture = 5 };

// The bit pattern of a float, as float-valued states travel; and back.
uint32_t FloatBits(float value);
float BitsToFloat(uint32_t bits);

// A short name for a format ("A8R8G8B8", "DXT5"), or its number as text.
std::string FormatName(Format format);

} // namespace platform
