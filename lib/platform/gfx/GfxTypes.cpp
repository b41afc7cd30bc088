// Small helpers over the graphics value codes: primitive counts, vertex sizes, float bits and format names.
#include "platform/gfx/GfxTypes.h"

#include <cstdio>
#include <cstring>

namespace platform {

// Stateless conversions over the layer's numeric codes: vertices per draw, bytes per vertex, float
// bit patterns and format names. Vertex size comes either from the bits of a flexible format or
// from the summed elements of a declaration. The counting and size functions answer 0 for codes
// they do not know, while format naming falls back to the number.
uint32_t VerticesForPrimitives(PrimitiveType type, uint32_t primCount)
{
    // Without this check, an empty strip or fan would still ask for 1 or 2 vertices.
    if (primCount == 0)
        return 0;
    switch (type) {
    case PrimitiveType::PointList:
        return primCount;
    case PrimitiveType::LineList:
        return primCount * 2;
    case PrimitiveType::LineStrip:
        return primCount + 1;
    case PrimitiveType::TriangleList:
        return primCount * 3;
    // Each triangle after the first adds one vertex, so 4 triangles read 6 vertices where a list
    // reads 12.
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primCount + 2;
    }
    return 0;
}

uint32_t FvfStride(uint32_t fvf)
{
    uint32_t stride = 0;
    // The masked bits are compared as a whole, so a format with both the XYZ and XYZRHW bits set
    // is refused too.
    switch (fvf & kFvfPositionMask) {
    case kFvfXyz:
        stride = 12;
        break;
    case kFvfXyzRhw:
        stride = 16;
        break;
    default:
        return 0;
    }
    if (fvf & kFvfNormal)
        stride += 12;
    if (fvf & kFvfPointSize)
        stride += 4;
    if (fvf & kFvfDiffuse)
        stride += 4;
    if (fvf & kFvfSpecular)
        stride += 4;
    // The four-bit field can hold up to 15, hence the check. For example, 0x142 is XYZ, diffuse
    // and one set: 12 + 4 + 8 = 24 bytes.
    const uint32_t texSets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    if (texSets > 8)
        return 0;
    return stride + texSets * 8;
}

uint32_t DeclTypeSize(DeclType type)
{
    switch (type) {
    case DeclType::Float1:
        return 4;
    case DeclType::Float2:
        return 8;
    case DeclType::Float3:
        return 12;
    case DeclType::Float4:
        return 16;
    case DeclType::Color:
        return 4;
    }
    return 0;
}

uint32_t DeclarationStride(const VertexDeclaration& decl)
{
    uint32_t stride = 0;
    // The stream number is not looked at, so elements of different streams add up to one total.
    for (const VertexElement& e : decl)
        stride += DeclTypeSize(e.type);
    return stride;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    // Copying the bytes keeps the exact pattern, where a cast would convert the number: 1.0f gives
    // 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsToFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string FormatName(Format format)
{
    switch (format) {
    case Format::Unknown:
        return "UNKNOWN";
    case Format::R8G8B8:
        return "R8G8B8";
    case Format::A8R8G8B8:
        return "A8R8G8B8";
    case Format::X8R8G8B8:
        return "X8R8G8B8";
    case Format::R5G6B5:
        return "R5G6B5";
    case Format::X1R5G5B5:
        return "X1R5G5B5";
    case Format::A1R5G5B5:
        return "A1R5G5B5";
    case Format::A4R4G4B4:
        return "A4R4G4B4";
    case Format::D16Lockable:
        return "D16_LOCKABLE";
    case Format::D32:
        return "D32";
    case Format::D15S1:
        return "D15S1";
    case Format::D24S8:
        return "D24S8";
    case Format::D24X8:
        return "D24X8";
    case Format::D24X4S4:
        return "D24X4S4";
    case Format::D16:
        return "D16";
    case Format::Index16:
        return "INDEX16";
    case Format::Index32:
        return "INDEX32";
    case Format::Dxt1:
        return "DXT1";
    case Format::Dxt2:
        return "DXT2";
    case Format::Dxt3:
        return "DXT3";
    case Format::Dxt4:
        return "DXT4";
    case Format::Dxt5:
        return "DXT5";
    }
    // Any 32-bit number has at most 10 decimal digits, so it fits with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(format));
    return text;
}

} // namespace platform
