// Shader records by name and the renderer's values for the uniforms of their programs.
#include "game_engine/render/ShaderFactory.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/RenderCore.h"

#include <cmath>

namespace {

// Set by the constructor, so the factory built last is the registered one. The destructor clears
// it only while it still points to the dying factory, which keeps a newer registration intact.
ShaderFactory* g_factory = nullptr;

// Given out by address for bind type 11 and equal for all draws, so it needs no buffer in the
// factory.
constexpr float kLightDirection[4] = {1.0f, 0.0f, 0.0f, 0.0f};

// out = the transpose of m, row by row.
void Transpose(const Matrix& m, float out[16])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = m.m[j][i];
}

// The determinant of the 3 x 3 minor of m without row r and column c.
float Minor(const Matrix& m, int r, int c)
{
    // The nine kept elements are packed in row order, so a[0] to a[2] are the minor's top row and
    // the result expands along it. For r = 0 and c = 0, a[0] is m.m[1][1] and a[8] is m.m[3][3].
    float a[9];
    int k = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != r && j != c)
                a[k++] = m.m[i][j];
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// out = the inverse of m as the adjugate over the determinant; false for a singular m.
bool Invert(const Matrix& m, Matrix& out)
{
    // All sixteen cofactors are finished before out is written, so out may be the same matrix as
    // m, and a singular m leaves out unchanged.
    float cofactor[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cofactor[i][j] = ((i + j) % 2 ? -1.0f : 1.0f) * Minor(m, i, j);
    float determinant = 0.0f;
    // Expanding along row 0 reuses cofactors already computed instead of working out further
    // minors.
    for (int j = 0; j < 4; ++j)
        determinant += m.m[0][j] * cofactor[0][j];
    // Only an exact zero, an infinity or a NaN is refused; a tiny determinant still passes and
    // gives very large elements.
    if (determinant == 0.0f || !std::isfinite(determinant))
        return false;
    // The adjugate is the transpose of the cofactor matrix.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = cofactor[j][i] / determinant;
    return true;
}

// Without a world transform in the core, geometry counts as already placed in the world, so the
// identity stands in.
Matrix WorldOf(const RenderCore& core)
{
    if (const Matrix* world = core.GetWorldTransform())
        return *world;
    Matrix identity;
    identity.SetIdentity();
    return identity;
}

} // namespace

bool VertexShader::Bind(Material* material, CustomMaterial* override)
{
    // A record outlives a failed load with a null program, so this test is what turns the failure
    // into a false at draw time.
    if (!program || !factory)
        return false;
    program->SetUniforms(*factory, material, override);
    program->Bind();
    return true;
}

ShaderFactory::ShaderFactory()
{
    g_factory = this;
}

ShaderFactory::~ShaderFactory()
{
    // Each program is released before its record is deleted, because the record holds the pointer
    // to it. Records of failed loads have no program and are only deleted.
    for (auto& [name, shader] : m_vertexShaders) {
        if (shader->program)
            ReleaseVertexShader(shader->program);
        delete shader;
    }
    for (auto& [name, shader] : m_pixelShaders) {
        if (shader->program)
            ReleasePixelShader(shader->program);
        delete shader;
    }
    if (g_factory == this)
        g_factory = nullptr;
    m_vertexShaders.clear();
    m_pixelShaders.clear();
}

ShaderFactory* ShaderFactory::Get()
{
    return g_factory;
}

VertexShader* ShaderFactory::GetVertexShader(InternedName fileName, int32_t vertexType)
{
    // The reference is to the map's own slot: a new name inserts a null there, and the assignment
    // below fills it without a second lookup. The key is the file name alone, so the vertex type
    // of the first request decides for all later ones.
    VertexShader*& shader = m_vertexShaders[fileName];
    if (shader)
        return shader;
    shader = new VertexShader;
    shader->name = fileName;
    shader->factory = this;
    RenderCore* core = RenderCore::Get();
    shader->program = CreateVertexShader(fileName.Text(), vertexType, core ? core->GetDevice() : nullptr);
    if (!shader->program)
        EngineLogPrintf(GetEngineLog(), "VertexShader Failed: %s\n", fileName.Text());
    return shader;
}

PixelShader* ShaderFactory::GetPixelShader(InternedName fileName)
{
    PixelShader*& shader = m_pixelShaders[fileName];
    if (shader)
        return shader;
    shader = new PixelShader;
    shader->name = fileName;
    shader->factory = this;
    RenderCore* core = RenderCore::Get();
    shader->program = CreatePixelShader(fileName.Text(), core ? core->GetDevice() : nullptr);
    if (!shader->program)
        EngineLogPrintf(GetEngineLog(), "PixelShader Failed: %s\n", fileName.Text());
    return shader;
}

// These are exactly the bind types GetVertexValue answers; a type added to one has to be added to
// the other.
bool ShaderFactory::CanBind(int32_t bindType)
{
    switch (bindType) {
    case 1:
    case 2:
    case 5:
    case 7:
    case 8:
    case 11:
    case 13:
    case 17:
    case 47:
        return true;
    default:
        return false;
    }
}

const float* ShaderFactory::GetVertexValue(int32_t bindType, Material* material, CustomMaterial* context,
                                           uint32_t& floats)
{
    // Cleared first, so the null returns below that fill no buffer also report a length of 0.
    floats = 0;
    // These three come from the material's owner. They and type 11 are settled before the render
    // core is looked up, so they work without one.
    if (bindType == 8 || bindType == 13 || bindType == 47)
        return material && material->userData
                   ? material->userData->GetVertexValue(bindType, material, context, floats)
                   : nullptr;
    if (bindType == 11) {
        floats = 4;
        return kLightDirection;
    }
    RenderCore* core = RenderCore::Get();
    if (!core)
        return nullptr;
    switch (bindType) {
    case 1:
        // Transposing moves m.m[3][0] to index 3 of the buffer, so the fourth row of the matrix
        // becomes the fourth column.
        Transpose(WorldOf(*core), m_world);
        floats = 16;
        return m_world;
    case 2: {
        Matrix inverse;
        // A world matrix that flattens an axis, such as a scale of 0, has no inverse; the caller
        // gets null and the previous buffer contents stay.
        if (!Invert(WorldOf(*core), inverse))
            return nullptr;
        Transpose(inverse, m_worldInverseTranspose);
        floats = 16;
        return m_worldInverseTranspose;
    }
    case 5:
        Transpose(*core->GetWorldViewProjection(), m_worldViewProjection);
        floats = 16;
        return m_worldViewProjection;
    case 7: {
        const Vector3d& eye = core->GetCameraOrigin();
        m_eye[0] = eye.x;
        m_eye[1] = eye.y;
        m_eye[2] = eye.z;
        floats = 3;
        return m_eye;
    }
    case 17:
        // All four components carry the same time, so a program can read whichever it likes.
        for (float& component : m_time)
            component = core->GetEngineTime();
        floats = 4;
        return m_time;
    default:
        return nullptr;
    }
}
