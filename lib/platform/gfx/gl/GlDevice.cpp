// The OpenGL graphics device: state, draws, targets, resources and state blocks.
#include "platform/gfx/gl/GlDevice.h"

#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/gl/GlProgram.h"
#include "platform/gfx/gl/GlResources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Texture memory reported when the GL cannot tell: a common card of the time.
constexpr uint64_t kAssumedTextureMemory = 256ull * 1024 * 1024;
// Pixel centres sit on integer coordinates; GL's are half a pixel in. The shift stops just short of a half
// so that edges through pixel centres fall on the same side as the device's top-left fill rule says.
constexpr float kPixelShift = 0.5f - 1.0f / 128.0f;

// Several devices may live in one process (tests, tools); calls switch to their own device's context.
GlDevice* g_current = nullptr;

// Values outside the listed ones, like the "always" value itself, fall to GL_ALWAYS, so an
// unexpected setting lets the depth test pass instead of hiding the picture.
GLenum CompareFunc(uint32_t value)
{
    switch (value) {
    case kCmpNever:
        return GL_NEVER;
    case kCmpLess:
        return GL_LESS;
    case kCmpEqual:
        return GL_EQUAL;
    case kCmpLessEqual:
        return GL_LEQUAL;
    case kCmpGreater:
        return GL_GREATER;
    case kCmpNotEqual:
        return GL_NOTEQUAL;
    case kCmpGreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// The two combined source settings, kBlendBothSrcAlpha and kBlendBothInvSrcAlpha, have no case
// here and would come out as GL_ONE. ApplyRenderState replaces them with a plain source and
// destination pair before it calls this.
GLenum BlendFactor(uint32_t value)
{
    switch (value) {
    case kBlendZero:
        return GL_ZERO;
    case kBlendOne:
        return GL_ONE;
    case kBlendSrcColor:
        return GL_SRC_COLOR;
    case kBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
        return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
        return GL_DST_COLOR;
    case kBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// Triangle lists take the default branch, as does a value outside the enumeration. Callers size
// the draw separately with VerticesForPrimitives, so the mode chosen here and that count have to
// describe the same primitive type.
GLenum PrimitiveMode(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Repeat is both the answer for its own value and the fallback for unknown ones. ApplySamplerState
// runs this once for each of the three texture axes.
GLenum AddressMode(uint32_t value)
{
    switch (value) {
    case kAddressMirror:
        return GL_MIRRORED_REPEAT;
    case kAddressClamp:
        return GL_CLAMP_TO_EDGE;
    case kAddressBorder:
        return GL_CLAMP_TO_BORDER;
    case kAddressMirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Row-vector product a * b.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    // With row vectors the left matrix acts first: Multiply(world, view) moves a point through the
    // world matrix and then through the view. Swapping the arguments would apply the view first.
    // The result is built in a local, so an argument may also be the variable that receives it.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// The matrix that carries normals through m's upper 3x3 (its inverse transpose), as GLSL reads a mat3
// uploaded without transposing: element [c * 3 + r] is row r, column c of the column-vector form.
void NormalMatrix(const Matrix4& m, float out[9])
{
    // The nine cofactors divided by the determinant give the inverse transpose directly, with no
    // separate transposing step. A uniform scale by 2 has cofactors of 4 on the diagonal and a
    // determinant of 8, so the result scales normals by 0.5.
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float co[9] = {e * i - f * h,    -(d * i - f * g), d * h - e * g,
                         -(b * i - c * h), a * i - c * g,    -(a * h - b * g),
                         b * f - c * e,    -(a * f - c * d), a * e - b * d};
    const float det = a * co[0] + b * co[1] + c * co[2];
    // A matrix that flattens space has no inverse. Its determinant is near zero, and the factor of
    // 0 then yields an all-zero matrix instead of infinities or NaNs in the shader.
    const float inv = std::fabs(det) > 1e-30f ? 1.0f / det : 0.0f;
    // Row vector n times inverse-transpose: n'_j = sum_i n_i * cofactor(i, j) / det; GLSL computes
    // M * n with M[row j][col i] stored at [i * 3 + j].
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[row * 3 + col] = co[row * 3 + col] * inv;
}

// The point counts as a row vector with w = 1, so row 3 of the matrix is the translation. With an
// identity upper part and row 3 holding (5, 0, 0), the point (1, 2, 3) becomes (6, 2, 3). The
// fourth column is ignored, so no perspective divide takes place.
void TransformPoint(const Matrix4& m, const GfxVector3& v, float out[3])
{
    for (int j = 0; j < 3; ++j)
        out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
}

// Row 3 is left out because a direction has no place to be moved from. The result is scaled to
// length 1, which removes any scale in the matrix; a zero vector stays zero because the division
// is skipped.
void TransformDirection(const Matrix4& m, const GfxVector3& v, float out[3])
{
    for (int j = 0; j < 3; ++j)
        out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j];
    const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len > 0)
        for (int j = 0; j < 3; ++j)
            out[j] /= len;
}

// Alpha sits in the top byte and blue in the lowest, while the output order is red, green, blue,
// alpha. For example 0x80FF0000 gives (1, 0, 0, 0.502), the last being 128 / 255.
void ColorFromArgb(uint32_t argb, float out[4])
{
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

// On success the caller owns the returned shader name and `log` is left untouched. On failure the
// shader is deleted, 0 is returned and `log` holds the driver's message, cut to what fits in 2047
// characters.
GLuint CompileShader(GLenum kind, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log = buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// A uniform the linker dropped as unused is simply not in the map and gives -1. Callers test for a
// negative location before they upload, so a program needs only the uniforms its state makes use
// of.
GLint GlDevice::ProgramEntry::Location(const std::string& name) const
{
    auto it = uniforms.find(name);
    return it == uniforms.end() ? -1 : it->second;
}

// No GL call is made here, as the context may not be current yet; Initialise does that work.
// Diagnostics go to stderr until `diagnostic_` is given another function.
GlDevice::GlDevice(std::unique_ptr<GlContext> context, const PresentParams& params)
    : context_(std::move(context)), params_(params)
{
    diagnostic_ = [](const std::string& line) { std::fprintf(stderr, "GlDevice: %s\n", line.c_str()); };
}

std::unique_ptr<GlDevice> GlDevice::Create(std::unique_ptr<GlContext> context, const PresentParams& params,
                                           std::string& error)
{
    if (!context) {
        error = "no GL context";
        return nullptr;
    }
    // From here on the unique_ptr owns the device, so a failed Initialise runs the destructor,
    // which releases whatever had been made up to that point. The text in `error` then tells which
    // step failed.
    std::unique_ptr<GlDevice> device(new GlDevice(std::move(context), params));
    if (!device->Initialise(error))
        return nullptr;
    return device;
}

bool GlDevice::Initialise(std::string& error)
{
    // The context has to be current before the first query. After that the order is: version and
    // extensions, limits, the long-lived GL objects, the back buffer, and at last the whole
    // default state, which needs the samplers and the target to exist.
    MakeCurrent();
    // A context older than 3.0 does not know these two queries and leaves the variables alone, so
    // they start at 0 and such a context fails the test below. Version 3.3 gives 3 * 10 + 3 = 33,
    // which just passes.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        error = std::string("OpenGL 3.3 is needed, the context offers ") + (version ? version : "none");
        return false;
    }
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    bool anisotropy = false, interfaceQuery = false, separateStages = false;
    for (GLint i = 0; i < extensions; ++i) {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!name)
            continue;
        if (!std::strcmp(name, "GL_EXT_texture_compression_s3tc"))
            s3tc_ = true;
        if (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") ||
            !std::strcmp(name, "GL_ARB_texture_filter_anisotropic"))
            anisotropy = true;
        if (!std::strcmp(name, "GL_ARB_program_interface_query"))
            interfaceQuery = true;
        if (!std::strcmp(name, "GL_ARB_separate_shader_objects"))
            separateStages = true;
    }
    // Programs list their parameters through the program interface query and take their values through
    // the program uniform calls.
    programsOffered_ = major * 10 + minor >= 43 || (interfaceQuery && separateStages);
    if (anisotropy)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The reported limit is the smaller of the driver's own and 4096, so a driver offering 16384
    // still reports 4096. CreateTexture and CreateCubeTexture refuse sizes above these caps.
    caps_.maxTextureWidth = caps_.maxTextureHeight = static_cast<uint32_t>(std::min(maxSize, 4096));
    caps_.vertexShaderVersion = programsOffered_ ? 0x101 : 0;
    caps_.pixelShaderVersion = programsOffered_ ? 0x104 : 0;

    // One vertex array object stays bound for the life of the device. It stores the attribute
    // pointers, the enabled attributes and the element buffer binding, which is what lets
    // BindVertices, BindElements and EnableAttributes skip work already done.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    glGenFramebuffers(1, &targetFbo_);
    // Each texture unit gets its own sampler object, bound once here. A bound sampler takes
    // precedence over the filter and wrap settings stored in a texture, so stage states stay with
    // the stage whichever texture is put there.
    glGenSamplers(kMaxTextureStages, samplers_);
    for (uint32_t s = 0; s < kMaxTextureStages; ++s)
        glBindSampler(s, samplers_[s]);
    glFrontFace(GL_CCW);
    glEnable(GL_PROGRAM_POINT_SIZE);
    if (!CreateBackBuffer()) {
        error = "the back buffer could not be made as a framebuffer object";
        return false;
    }
    // CreateBackBuffer has just set the viewport to the full buffer, and this pushes that together
    // with the default render and stage states to GL. GL's own defaults differ in places, so
    // skipping it would leave the driver out of step with state_.
    ApplyAllState();
    context_->SetSwapInterval(params_.presentInterval == kPresentIntervalImmediate ? 0 : 1);
    return true;
}

GlDevice::~GlDevice()
{
    // Order matters here. References held by bindings, state blocks and targets go first, then the
    // back buffer, and only then are the resources still listed in live_ cut loose. The GL
    // deletions need this device's context, hence the switch at the top.
    MakeCurrent();
    ReleaseBindings();
    blocks_.clear();
    recording_.reset();
    Hold(renderTarget_, nullptr);
    Hold(depthStencil_, nullptr);
    DestroyBackBuffer();
    // Resources the caller still holds outlive the device; their GL objects go with the context.
    for (auto& [resource, record] : live_) {
        // Clearing `device_` tells a resource that outlives the device that there is no device
        // left to report to when its last reference goes.
        record->DropGl();
        record->device_ = nullptr;
    }
    live_.clear();
    // Entries whose link failed hold program 0, which glDeleteProgram ignores.
    for (auto& [key, entry] : programs_)
        glDeleteProgram(entry.program);
    glDeleteSamplers(kMaxTextureStages, samplers_);
    glDeleteFramebuffers(1, &targetFbo_);
    glDeleteBuffers(1, &streamVbo_);
    glDeleteBuffers(1, &streamIbo_);
    glDeleteVertexArrays(1, &vao_);
    // A later device could be allocated at this same address. Were the pointer left in place,
    // MakeCurrent would take that device's context for the current one and skip the switch.
    g_current = nullptr;
}

void GlDevice::MakeCurrent()
{
    // The switch is skipped when this device was the last to ask for its context. That holds as
    // long as contexts are changed through this method, so code which makes another context
    // current by itself has to keep g_current in step.
    if (g_current != this) {
        context_->MakeCurrent();
        g_current = this;
    }
}

// Each distinct text is passed on once, which keeps a condition met in every draw from flooding
// the output. A message with varying details, such as a shader log, counts as new whenever its
// text differs. The texts also stay in diagnostics_ in the order they were first seen.
void GlDevice::Diagnose(const std::string& line)
{
    if (!reported_.insert(line).second)
        return;
    diagnostics_.push_back(line);
    if (diagnostic_)
        diagnostic_(line);
}

bool GlDevice::CreateBackBuffer()
{
    // Sizes are settled in steps. With a window, a zero in either dimension takes both from the
    // drawable, so 800 x 0 on a 1024 x 768 window becomes 1024 x 768. Without a window only the
    // missing one is filled in, and 800 x 0 becomes 800 x 480.
    backWidth_ = params_.backBufferWidth;
    backHeight_ = params_.backBufferHeight;
    if (context_->HasWindow() && (!backWidth_ || !backHeight_))
        context_->DrawableSize(backWidth_, backHeight_);
    if (!backWidth_)
        backWidth_ = 640;
    if (!backHeight_)
        backHeight_ = 480;
    Format format = params_.backBufferFormat;
    // Taken from the format as requested, before the fallback below replaces it. Both accepted
    // formats are stored as GL_RGBA8, so this flag is what tells CopyFrontBuffer whether the
    // stored alpha means anything.
    backHasAlpha_ = format == Format::A8R8G8B8;
    if (format != Format::A8R8G8B8 && format != Format::X8R8G8B8) {
        if (format != Format::Unknown)
            Diagnose("back buffer format " + FormatName(format) + " is kept as X8R8G8B8");
        format = Format::X8R8G8B8;
    }
    auto makeColor = [&](GLuint& texture) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 exists. Without this limit GL would expect a full mipmap chain and treat
        // the texture as incomplete when it is sampled with a mipmapping filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(backWidth_),
                     static_cast<GLsizei>(backHeight_), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    };
    GLuint color = 0;
    makeColor(color);
    makeColor(frontTexture_);
    // Only the front framebuffer gets its attachment here. The back one is filled by BindTarget
    // further down, once the surfaces are held as the current targets.
    glGenFramebuffers(1, &backFbo_);
    glGenFramebuffers(1, &frontFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, frontFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frontTexture_, 0);
    // Storage allocated from a null pointer has undefined contents, and CopyFrontBuffer may read
    // the front picture before the first Present has filled it.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    backBuffer_ = new GlSurface(
        this, SurfaceDesc{format, kUsageRenderTarget, Pool::Default, backWidth_, backHeight_}, color, 0);
    // Marks a surface the device made for itself. Reset would otherwise count it among the
    // caller's default-pool resources and refuse to run.
    backBuffer_->implicit_ = true;
    Register(backBuffer_, backBuffer_);
    // Two claims on the surface exist now: the one from its creation, which DestroyBackBuffer
    // gives up, and this one for being the current target, which must be dropped separately. The
    // destructor and Reset do both.
    Hold(renderTarget_, backBuffer_);
    if (params_.autoDepthStencil) {
        GLuint depth = 0;
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // The storage is 24-bit depth with 8-bit stencil whatever `depthStencilFormat` asks for.
        // The surface description below still reports the requested format to the caller.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(backWidth_),
                              static_cast<GLsizei>(backHeight_));
        depthBuffer_ = new GlSurface(this,
                                     SurfaceDesc{params_.depthStencilFormat, kUsageDepthStencil,
                                                 Pool::Default, backWidth_, backHeight_},
                                     0, depth);
        depthBuffer_->implicit_ = true;
        Register(depthBuffer_, depthBuffer_);
        Hold(depthStencil_, depthBuffer_);
    }
    // The viewport has to be set before BindTarget, which passes it to GL. On a Reset this
    // replaces the old size, so it also has to come after state_.Reset().
    state_.viewport = Viewport{0, 0, backWidth_, backHeight_, 0, 1};
    BindTarget();
    // The textures made above were bound on whichever unit was active, which displaced the texture
    // a stage had there.
    RestoreTextureBinding();
    // The draw framebuffer checked here is the back one, as BindTarget has just bound it with the
    // new surfaces. The result becomes an error in Initialise and kGfxDeviceLost in Reset.
    return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlDevice::DestroyBackBuffer()
{
    // The members are cleared before the references are released, so they do not point at surfaces
    // which may already be gone. A caller that obtained the surface through GetRenderTarget can
    // keep it alive beyond this. The names are set to 0 at the end, which makes a second call
    // harmless.
    GfxResource* back = backBuffer_;
    GfxResource* depth = depthBuffer_;
    backBuffer_ = depthBuffer_ = nullptr;
    if (back)
        back->Release();
    if (depth)
        depth->Release();
    if (frontTexture_)
        glDeleteTextures(1, &frontTexture_);
    if (backFbo_)
        glDeleteFramebuffers(1, &backFbo_);
    if (frontFbo_)
        glDeleteFramebuffers(1, &frontFbo_);
    frontTexture_ = backFbo_ = frontFbo_ = 0;
}

// Gives the size of the current colour target and falls back to the back buffer's when no live
// surface is set as the target.
void GlDevice::TargetSize(uint32_t& width, uint32_t& height) const
{
    width = backWidth_;
    height = backHeight_;
    if (auto* target = Find<GlSurface>(renderTarget_)) {
        const SurfaceDesc desc = target->GetDesc();
        width = desc.width;
        height = desc.height;
    }
}

// Attaches the current colour and depth surfaces to a framebuffer and binds it.
void GlDevice::BindTarget()
{
    // The back framebuffer serves only the back buffer colour with its own depth surface or with
    // none; other combinations go through targetFbo_. Present reads from backFbo_, so attaching a
    // foreign colour surface there would make it show the wrong picture.
    auto* color = Find<GlSurface>(renderTarget_);
    auto* depth = Find<GlSurface>(depthStencil_);
    const bool onBack = color == backBuffer_ && (depth == depthBuffer_ || !depth);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, onBack ? backFbo_ : targetFbo_);
    if (color)
        color->AttachColor();
    // A framebuffer object remembers its attachments between binds. With no depth surface the old
    // one must be detached explicitly, or draws would go on testing against the depth buffer of an
    // earlier target.
    if (depth)
        depth->AttachDepth();
    else
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    ApplyViewport();
}

void GlDevice::ApplyViewport()
{
    const Viewport& v = state_.viewport;
    // Rows are stored top first, so the viewport's y counts rows from row 0 as it does on screen.
    glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    glDepthRange(v.minZ, v.maxZ);
    // The shader receives the viewport, the depth range and the pixel shift as uniforms, all
    // derived from this viewport, so they have to be uploaded again.
    ++uniformGeneration_;
}

void GlDevice::RestoreTextureBinding()
{
    // Needed after work that binds textures for its own ends, such as creating one, because GL
    // would otherwise sample that texture in the next draw. Unit 0 is left active, as it is after
    // SetTexture.
    for (uint32_t s = 0; s < kMaxTextureStages; ++s)
        BindStageTexture(s);
    glActiveTexture(GL_TEXTURE0);
}

// A unit has separate 2D and cube bindings, and both are written: the one that fits the texture
// gets its name, the other gets 0. This keeps a cube texture from lingering behind a 2D one. The
// unit stays active afterwards, so callers go back to unit 0 themselves.
void GlDevice::BindStageTexture(uint32_t stage)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    auto* core = Find<GlTextureCore>(textures_[stage]);
    glBindTexture(GL_TEXTURE_2D, core && core->target_ == GL_TEXTURE_2D ? core->name_ : 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, core && core->target_ == GL_TEXTURE_CUBE_MAP ? core->name_ : 0);
}

// The pointer is only looked up in live_, not followed, until it is known to belong to this
// device. Null, a resource of another device, one no longer registered and one of the wrong kind
// all give null. The cast goes through the stored record because the resource's interface and its
// record are separate base classes.
template <class T> T* GlDevice::Find(const GfxResource* resource) const
{
    if (!resource)
        return nullptr;
    auto it = live_.find(resource);
    if (it == live_.end() || !T::Accepts(it->second->kind_))
        return nullptr;
    return static_cast<T*>(it->second);
}

// The key is the address callers pass in and the value is the device's record of the same object.
// With several base classes the two addresses can differ, which is why both are given.
void GlDevice::Register(GlResourceBase* resource, GfxResource* asResource)
{
    live_[asResource] = resource;
}

// Only the record's address is known here and the map is keyed by the interface address, so it has
// to be searched. The loop returns right after erasing, as the iterator is no longer valid then.
void GlDevice::Forget(GlResourceBase* resource)
{
    for (auto it = live_.begin(); it != live_.end(); ++it)
        if (it->second == resource) {
            live_.erase(it);
            return;
        }
}

// Drops the device's references to programs, textures and buffers, but not to the render targets.
// Programs and texture kinds are part of the program key, so the key must be rebuilt before the
// next draw.
void GlDevice::ReleaseBindings()
{
    for (GfxResource*& p : boundPrograms_)
        Hold(p, nullptr);
    keyDirty_ = true;
    for (GfxResource*& t : textures_)
        Hold(t, nullptr);
    Hold(stream_, nullptr);
    Hold(indices_, nullptr);
}

// ---- Life cycle ----

GfxResult GlDevice::Reset(const PresentParams& params)
{
    // The device's own bindings are released before the check, so a resource that lived on only
    // through being bound does not block the reset. If the check then refuses, those bindings stay
    // empty and the caller has to set them again. The targets, the states and the back buffer are
    // untouched in that case.
    MakeCurrent();
    ReleaseBindings();
    // Default-pool resources must all be gone before the buffers are made anew; those in other
    // pools survive. The surfaces of the back buffer are exempt, as they are replaced just below.
    for (const auto& [resource, record] : live_)
        if (!record->implicit_ && record->pool_ == Pool::Default)
            return kGfxInvalidCall;
    blocks_.clear();
    recording_.reset();
    Hold(renderTarget_, nullptr);
    Hold(depthStencil_, nullptr);
    DestroyBackBuffer();
    params_ = params;
    // This has to precede CreateBackBuffer, which writes the new full-size viewport into state_.
    // The other way round, the viewport would fall back to its default.
    state_.Reset();
    inScene_ = false;
    if (!CreateBackBuffer())
        return kGfxDeviceLost;
    ApplyAllState();
    keyDirty_ = true;
    context_->SetSwapInterval(params_.presentInterval == kPresentIntervalImmediate ? 0 : 1);
    return kGfxOk;
}

GfxResult GlDevice::Present()
{
    MakeCurrent();
    // The finished picture is first copied to the front texture and then, if there is a window, to
    // its default framebuffer. The front copy keeps the last presented picture readable for
    // CopyFrontBuffer while new draws change the back buffer. The back buffer itself is left as it
    // was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFbo_);
    const auto w = static_cast<GLint>(backWidth_), h = static_cast<GLint>(backHeight_);
    // A blit is cropped by the scissor box, so the test must be off for the whole picture to
    // arrive.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (context_->HasWindow()) {
        uint32_t ww = 0, wh = 0;
        // The window may differ in size from the back buffer, so the second blit scales, with
        // linear filtering. For a 640 x 480 buffer on an 800 x 600 window, row 0 lands at y = 600,
        // the top edge in GL's window coordinates.
        context_->DrawableSize(ww, wh);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The window shows its bottom row first: turn the picture over on the way.
        glBlitFramebuffer(0, 0, w, h, 0, static_cast<GLint>(wh), static_cast<GLint>(ww), 0,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        context_->Swap();
    }
    // Puts back the caller's write mask and, with BindTarget, the draw framebuffer that were
    // changed for the blits. Draws after Present would otherwise go to the window or to the front
    // copy.
    ApplyRenderState(static_cast<uint32_t>(RenderStateId::ColorWriteEnable));
    BindTarget();
    return kGfxOk;
}

// The figure is an estimate: the assumed total less what the live resources report and 12 bytes
// per pixel for the device's own buffers, 4 each for back, front and depth. At 640 x 480 those
// take 3,686,400 bytes. Once the use reaches the total the result is 0, so the subtraction cannot
// wrap.
uint32_t GlDevice::GetAvailableTextureMem()
{
    uint64_t used = 0;
    for (const auto& [resource, record] : live_)
        used += record->textureBytes_;
    used += uint64_t(backWidth_) * backHeight_ * 12; // back, front and depth buffers
    return used >= kAssumedTextureMemory ? 0 : static_cast<uint32_t>(kAssumedTextureMemory - used);
}

void GlDevice::SetCursorPosition(int32_t, int32_t)
{
    // The window layer owns the pointer; the device draws no cursor of its own.
}

bool GlDevice::ShowCursor(bool show)
{
    // Only a flag is kept, and the previous value is returned so that the caller can restore it
    // later.
    const bool was = cursorShown_;
    cursorShown_ = show;
    return was;
}

GfxResult GlDevice::BeginScene()
{
    // Scenes do not nest: a second BeginScene without an EndScene is refused. The flag is checked
    // by PrepareDraw, so draws fail outside a scene, whereas Clear and Present do not look at it.
    if (inScene_)
        return kGfxInvalidCall;
    inScene_ = true;
    return kGfxOk;
}

GfxResult GlDevice::EndScene()
{
    if (!inScene_)
        return kGfxInvalidCall;
    inScene_ = false;
    return kGfxOk;
}

GfxResult GlDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    // Clearing goes through the GL write masks, so each mask is opened for the buffers concerned
    // and the caller's settings are restored at the end. Without that, a depth clear while
    // ZWriteEnable is off would do nothing.
    MakeCurrent();
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        float c[4];
        ColorFromArgb(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil requests are quietly skipped when no depth surface is set; the colour part
    // of the same call still takes place.
    if ((flags & kClearZBuffer) && depthStencil_) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) && depthStencil_) {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Only the viewport's part of the target is cleared.
    const Viewport& v = state_.viewport;
    // GL ignores the viewport when it clears and obeys the scissor box. The box is therefore set
    // to the viewport for this one call and switched off again, as draws do not use it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
              static_cast<GLsizei>(v.height));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (mask)
        glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    // Rereads the caller's masks from state_. The stencil mask has no such step because no render
    // state here drives it.
    ApplyRenderState(static_cast<uint32_t>(RenderStateId::ColorWriteEnable));
    ApplyRenderState(static_cast<uint32_t>(RenderStateId::ZWriteEnable));
    return kGfxOk;
}

// ---- States ----

void GlDevice::ApplyAllState()
{
    // Sends every stored state to GL without comparing, for use when the GL state is unknown or
    // out of date: after start-up and after a Reset. The generation is raised so that programs
    // already linked also receive the values again.
    for (uint32_t s = 0; s < kRenderStateCount; ++s)
        ApplyRenderState(s);
    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
        ApplySamplerState(stage);
    ApplyViewport();
    keyDirty_ = true;
    ++uniformGeneration_;
}

// Takes the number of a state, not a value: what is applied is read from state_, so callers store
// first and call this afterwards. That also makes it the means to undo temporary changes, as Clear
// and Present do. A state ends in a GL call, in a new program key, or in a new uniform upload.
void GlDevice::ApplyRenderState(uint32_t state)
{
    const uint32_t* rs = state_.renderStates;
    auto value = [&](RenderStateId id) { return rs[static_cast<uint32_t>(id)]; };
    switch (static_cast<RenderStateId>(state)) {
    case RenderStateId::ZEnable:
        value(RenderStateId::ZEnable) ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        break;
    case RenderStateId::FillMode: {
        const uint32_t v = value(RenderStateId::FillMode);
        glPolygonMode(GL_FRONT_AND_BACK, v == kFillPoint       ? GL_POINT
                                         : v == kFillWireframe ? GL_LINE
                                                               : GL_FILL);
        break;
    }
    case RenderStateId::ShadeMode:
        // Flat shading is built into the generated program through the key. The convention set
        // here decides which vertex supplies the flat colour, namely the first one of each
        // primitive.
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        keyDirty_ = true;
        break;
    case RenderStateId::ZWriteEnable:
        glDepthMask(value(RenderStateId::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        break;
    case RenderStateId::SrcBlend:
    case RenderStateId::DestBlend:
    case RenderStateId::AlphaBlendEnable: {
        // GL takes both factors in one call, so a change to either one sends the pair. A combined
        // source setting overrides the stored destination: kBlendBothSrcAlpha with a destination
        // of one still gives source alpha and one minus source alpha.
        uint32_t src = value(RenderStateId::SrcBlend), dst = value(RenderStateId::DestBlend);
        if (src == kBlendBothSrcAlpha)
            src = kBlendSrcAlpha, dst = kBlendInvSrcAlpha;
        else if (src == kBlendBothInvSrcAlpha)
            src = kBlendInvSrcAlpha, dst = kBlendSrcAlpha;
        glBlendFunc(BlendFactor(src), BlendFactor(dst));
        value(RenderStateId::AlphaBlendEnable) ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        break;
    }
    case RenderStateId::CullMode: {
        // Targets hold the picture with the rows as on screen, so a triangle that turns clockwise on screen
        // is counter-clockwise to GL.
        const uint32_t v = value(RenderStateId::CullMode);
        // Front faces are counter-clockwise to GL, which is clockwise on screen. Culling
        // counter-clockwise triangles therefore means removing GL's back faces. Values other than
        // these two switch culling off.
        if (v == kCullClockwise || v == kCullCounterClockwise) {
            glEnable(GL_CULL_FACE);
            glCullFace(v == kCullCounterClockwise ? GL_BACK : GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
        break;
    }
    case RenderStateId::ZFunc:
        glDepthFunc(CompareFunc(value(RenderStateId::ZFunc)));
        break;
    case RenderStateId::ZBias: {
        const auto bias = static_cast<float>(value(RenderStateId::ZBias));
        if (bias != 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            // A negative offset draws the surface as if it were nearer, so a larger bias wins over
            // coplanar geometry with a smaller one. A bias of 2 gives a slope factor of -1 and -4
            // depth units. The line variant is enabled too, so that wireframe fill gets the same
            // offset.
            glPolygonOffset(-bias * 0.5f, -bias * 2.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
        }
        break;
    }
    case RenderStateId::ColorWriteEnable: {
        const uint32_t v = value(RenderStateId::ColorWriteEnable);
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha. A value of 7 thus writes the
        // colour and leaves the alpha in the target alone.
        glColorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0);
        break;
    }
    case RenderStateId::StencilEnable:
        if (value(RenderStateId::StencilEnable))
            Diagnose("stencil tests are not drawn: only the enable state is known");
        break;
    case RenderStateId::AlphaTestEnable:
    case RenderStateId::AlphaFunc:
    case RenderStateId::FogEnable:
    case RenderStateId::SpecularEnable:
    case RenderStateId::FogTableMode:
    case RenderStateId::FogVertexMode:
    case RenderStateId::RangeFogEnable:
    case RenderStateId::Lighting:
    case RenderStateId::ColorVertex:
    case RenderStateId::LocalViewer:
    case RenderStateId::NormalizeNormals:
    case RenderStateId::DiffuseMaterialSource:
    case RenderStateId::SpecularMaterialSource:
    case RenderStateId::AmbientMaterialSource:
    case RenderStateId::EmissiveMaterialSource:
        // These settings change the code of the generated shaders, so the next draw has to look up
        // or build a program for them.
        keyDirty_ = true;
        ++uniformGeneration_;
        break;
    default:
        ++uniformGeneration_; // factors, references, fog values and colours are uniforms
        break;
    }
}

void GlDevice::ApplySamplerState(uint32_t stage)
{
    // All parameters of the stage's sampler are written again whichever one changed, since several
    // stage states combine into one GL setting, as with the minification filter.
    const uint32_t* ss = state_.stageStates[stage];
    auto value = [&](StageStateId id) { return ss[static_cast<uint32_t>(id)]; };
    const GLuint sampler = samplers_[stage];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                        static_cast<GLint>(AddressMode(value(StageStateId::AddressU))));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                        static_cast<GLint>(AddressMode(value(StageStateId::AddressV))));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                        static_cast<GLint>(AddressMode(value(StageStateId::AddressW))));
    float border[4];
    ColorFromArgb(value(StageStateId::BorderColor), border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    const uint32_t mag = value(StageStateId::MagFilter), min = value(StageStateId::MinFilter);
    const uint32_t mip = value(StageStateId::MipFilter);
    // Anisotropic filtering counts as linear here. The comparison relies on the filter values
    // being ordered, with none and point below linear.
    const bool minLinear = min >= kFilterLinear;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
    GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    // GL folds the filter inside a level and the filter between levels into one value. Linear with
    // a mip filter of point becomes GL_LINEAR_MIPMAP_NEAREST. If the mip filter is below point,
    // the plain filter stays and only the base level is sampled.
    if (mip == kFilterPoint)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip >= kFilterLinear)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    // The bias is a float whose bits travel in the 32-bit state value, so it is reinterpreted, not
    // converted.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsToFloat(value(StageStateId::MipMapLodBias)));
    // The largest level a stage may use is its first level of detail.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(value(StageStateId::MaxMipLevel)));
    // The limit keeps its initial value when the extension is missing, and the parameter is then
    // not touched. GL rejects values below 1, so a stage asking for 0 gets 1, and one asking for
    // more than the driver offers gets the driver's maximum.
    if (maxAnisotropy_ > 1) {
        const float anisotropy =
            (min == kFilterAnisotropic || mag == kFilterAnisotropic)
                ? std::min(maxAnisotropy_, float(std::max(1u, value(StageStateId::MaxAnisotropy))))
                : 1.0f;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    }
}

GfxResult GlDevice::SetRenderState(RenderStateId state, uint32_t value)
{
    // While a block is being recorded the value goes into the block alone, and the live state
    // stays as it is. The test for an unchanged value comes after that, so a block also captures
    // values equal to the current ones.
    const uint32_t s = static_cast<uint32_t>(state);
    if (s >= kRenderStateCount)
        return kGfxInvalidCall;
    if (recording_) {
        recording_->renderStates[s] = value;
        return kGfxOk;
    }
    if (state_.renderStates[s] == value)
        return kGfxOk;
    // The value must be stored before ApplyRenderState runs, because that reads it from state_.
    state_.renderStates[s] = value;
    MakeCurrent();
    ApplyRenderState(s);
    return kGfxOk;
}

GfxResult GlDevice::SetTextureStageState(uint32_t stage, StageStateId state, uint32_t value)
{
    // States split into two groups. Addressing, filtering and border colour live in the stage's
    // sampler object and are applied at once. The rest describe how stages combine and become
    // shader code, so they only mark the key for the next draw.
    const uint32_t s = static_cast<uint32_t>(state);
    if (stage >= kMaxTextureStages || s >= kStageStateCount)
        return kGfxInvalidCall;
    if (recording_) {
        recording_->stageStates[{stage, s}] = value;
        return kGfxOk;
    }
    if (state_.stageStates[stage][s] == value)
        return kGfxOk;
    state_.stageStates[stage][s] = value;
    switch (state) {
    case StageStateId::AddressU:
    case StageStateId::AddressV:
    case StageStateId::AddressW:
    case StageStateId::BorderColor:
    case StageStateId::MagFilter:
    case StageStateId::MinFilter:
    case StageStateId::MipFilter:
    case StageStateId::MipMapLodBias:
    case StageStateId::MaxMipLevel:
    case StageStateId::MaxAnisotropy:
        MakeCurrent();
        ApplySamplerState(stage);
        break;
    default:
        keyDirty_ = true;
        break;
    }
    return kGfxOk;
}

GfxResult GlDevice::SetTransform(TransformId which, const Matrix4& matrix)
{
    // The lookup comes before the recording branch, so an unknown transform is refused there as
    // well and does not enter a block.
    Matrix4* slot = state_.Transform(which);
    if (!slot)
        return kGfxInvalidCall;
    if (recording_) {
        recording_->transforms[static_cast<uint32_t>(which)] = matrix;
    } else if (!(*slot == matrix)) {
        *slot = matrix;
        // The world matrix has its own counter because it tends to change between draws.
        // UploadUniforms can then send just the two matrices that depend on it and leave the
        // lights, materials and other values alone.
        ++(which == TransformId::World ? worldGeneration_ : uniformGeneration_);
    }
    return kGfxOk;
}

GfxResult GlDevice::SetViewport(const Viewport& v)
{
    // Depth limits must lie within 0 to 1 and in order; equal ones are allowed. The rectangle is
    // not compared with the target. A later SetRenderTarget with a colour surface replaces the
    // viewport by one that covers that surface.
    if (v.minZ < 0 || v.maxZ > 1 || v.minZ > v.maxZ)
        return kGfxInvalidCall;
    if (recording_) {
        recording_->viewport = v;
        return kGfxOk;
    }
    state_.viewport = v;
    MakeCurrent();
    ApplyViewport();
    return kGfxOk;
}

GfxResult GlDevice::SetGammaRamp(uint32_t, const GammaRamp& ramp)
{
    // The ramp is remembered only once the display has taken it, so gamma_ does not hold one that
    // was refused.
    if (!context_->SetGammaRamp(ramp.red, ramp.green, ramp.blue))
        return kGfxNotAvailable;
    gamma_ = ramp;
    return kGfxOk;
}

GfxResult GlDevice::SetLight(uint32_t index, const Light& light)
{
    // Indexing creates the light if it is new. The type of an enabled light is part of the program
    // key, hence the dirty mark besides the uniform counter.
    if (recording_)
        recording_->lights[index] = light;
    else
        state_.lights[index].light = light, ++uniformGeneration_, keyDirty_ = true;
    return kGfxOk;
}

GfxResult GlDevice::LightEnable(uint32_t index, bool enable)
{
    // An index not set before gets an entry with default light values. Switching lights shifts
    // which one lands in which shader slot, so both the key and the uniforms have to be renewed.
    if (recording_)
        recording_->lightEnables[index] = enable;
    else
        state_.lights[index].enabled = enable, ++uniformGeneration_, keyDirty_ = true;
    return kGfxOk;
}

GfxResult GlDevice::SetMaterial(const Material& material)
{
    // Material colours and power reach the shader as uniforms only, so unlike lights they do not
    // call for another program.
    if (recording_)
        recording_->material = material;
    else
        state_.material = material, ++uniformGeneration_;
    return kGfxOk;
}

// ---- State blocks ----

// ---- Vertex input and draws ----

GfxResult GlDevice::SetVertexFormat(uint32_t fvf)
{
    // A stride of 0 marks a format that cannot be laid out, and refusing it here keeps it out of
    // recorded blocks too. The format decides which inputs the generated vertex stage reads, so a
    // change marks the key.
    if (FvfStride(fvf) == 0)
        return kGfxInvalidCall;
    if (recording_)
        recording_->fvf = fvf;
    else if (state_.fvf != fvf)
        state_.fvf = fvf, keyDirty_ = true;
    return kGfxOk;
}

GfxResult GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    // There is a single stream, number 0. A null buffer unbinds it. The stride is stored unchecked
    // at this point; PrepareDraw compares it with the vertex format or the declaration when a draw
    // comes.
    if (stream != 0 || (buffer && !Find<GlVertexBuffer>(buffer)))
        return kGfxInvalidCall;
    Hold(stream_, buffer);
    streamStride_ = stride;
    return kGfxOk;
}

GfxResult GlDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertex)
{
    // The base vertex is added to each index at draw time, which lets several meshes share one
    // vertex buffer while their indices start at 0.
    if (buffer && !Find<GlIndexBuffer>(buffer))
        return kGfxInvalidCall;
    Hold(indices_, buffer);
    baseVertex_ = baseVertex;
    return kGfxOk;
}

// Condenses the current state to the parts that influence shader code, so that states differing
// only in values share one program. Settings without effect keep their defaults: light types are
// not filled in while lighting is off, and nothing is copied from stages after the last active
// one. Anything the stage generators depend on must be represented here, or a cached program would
// be reused for the wrong state.
FixedFunctionKey GlDevice::BuildKey(const GlProgram* vertex, const GlProgram* pixel) const
{
    FixedFunctionKey key;
    const uint32_t* rs = state_.renderStates;
    auto value = [&](RenderStateId id) { return rs[static_cast<uint32_t>(id)]; };
    const uint32_t fvf = state_.fvf;
    key.pretransformed = (fvf & kFvfPositionMask) == kFvfXyzRhw;
    key.hasNormal = (fvf & kFvfNormal) != 0;
    key.hasDiffuse = (fvf & kFvfDiffuse) != 0;
    key.hasSpecular = (fvf & kFvfSpecular) != 0;
    key.texCoordSets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    // Vertices that arrive already transformed also carry their final colours, so they are not lit
    // whatever the render state says.
    key.lighting = value(RenderStateId::Lighting) != 0 && !key.pretransformed;
    key.specular = value(RenderStateId::SpecularEnable) != 0;
    key.localViewer = value(RenderStateId::LocalViewer) != 0;
    key.normalize = value(RenderStateId::NormalizeNormals) != 0;
    if (key.lighting) {
        // Enabled lights fill the slots in the container's order and those after the eighth are
        // dropped. UploadUniforms walks the same container by the same rule; if the two differed,
        // a light's values would meet code made for another light's type.
        uint32_t slot = 0;
        for (const auto& [index, light] : state_.lights)
            if (light.enabled && slot < 8)
                key.lightTypes[slot++] = static_cast<uint32_t>(light.light.type);
        // With vertex colours off, the four sources are forced to 0, so that differing source
        // settings which have no effect do not produce separate programs.
        const bool colorVertex = value(RenderStateId::ColorVertex) != 0;
        key.diffuseSource = colorVertex ? value(RenderStateId::DiffuseMaterialSource) : 0;
        key.ambientSource = colorVertex ? value(RenderStateId::AmbientMaterialSource) : 0;
        key.specularSource = colorVertex ? value(RenderStateId::SpecularMaterialSource) : 0;
        key.emissiveSource = colorVertex ? value(RenderStateId::EmissiveMaterialSource) : 0;
    }
    if (value(RenderStateId::FogEnable)) {
        // Table fog takes precedence over vertex fog when both are set. With the table mode at
        // none and the vertex mode linear, fog is linear and computed per vertex. Modes beyond
        // linear count as no fog.
        const uint32_t table = value(RenderStateId::FogTableMode),
                       vertex = value(RenderStateId::FogVertexMode);
        key.fogPerPixel = table != kFogNone;
        key.fogMode = table != kFogNone ? table : vertex;
        key.rangeFog = value(RenderStateId::RangeFogEnable) != 0;
        if (key.fogMode > kFogLinear)
            key.fogMode = kFogNone;
    }
    key.flatShading = value(RenderStateId::ShadeMode) == kShadeFlat;
    // A disabled alpha test and one that passes everything look the same, so both map to
    // kCmpAlways and share a program.
    key.alphaFunc = value(RenderStateId::AlphaTestEnable) ? value(RenderStateId::AlphaFunc) : kCmpAlways;
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        const uint32_t* ss = state_.stageStates[s];
        auto stage = [&](StageStateId id) { return ss[static_cast<uint32_t>(id)]; };
        // The first disabled stage ends the chain, even if later ones are set up. With stage 0
        // active and stage 1 disabled, stageCount is 1 and stage 2 is not looked at.
        if (stage(StageStateId::ColorOp) == kOpDisable)
            break;
        FixedFunctionKey::Stage& st = key.stages[s];
        st.colorOp = stage(StageStateId::ColorOp);
        st.colorArg[0] = stage(StageStateId::ColorArg0);
        st.colorArg[1] = stage(StageStateId::ColorArg1);
        st.colorArg[2] = stage(StageStateId::ColorArg2);
        st.alphaOp = stage(StageStateId::AlphaOp);
        st.alphaArg[0] = stage(StageStateId::AlphaArg0);
        st.alphaArg[1] = stage(StageStateId::AlphaArg1);
        st.alphaArg[2] = stage(StageStateId::AlphaArg2);
        st.resultArg = stage(StageStateId::ResultArg);
        st.texCoordIndex = stage(StageStateId::TexCoordIndex);
        st.transformFlags = stage(StageStateId::TextureTransformFlags);
        // The texture kind is 0 for none, 1 for 2D and 2 for cube, since each needs different
        // sampling code. SetTexture marks the key when this value would change.
        if (auto* core = Find<GlTextureCore>(textures_[s]))
            st.textureKind = core->target_ == GL_TEXTURE_CUBE_MAP ? 2 : 1;
        key.stageCount = s + 1;
    }
    if (pixel) {
        // A pixel program may read the coordinates of every stage.
        key.stageCount = kMaxTextureStages;
        for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
            const uint32_t* ss = state_.stageStates[s];
            key.stages[s].texCoordIndex = ss[static_cast<uint32_t>(StageStateId::TexCoordIndex)];
            key.stages[s].transformFlags = ss[static_cast<uint32_t>(StageStateId::TextureTransformFlags)];
        }
    }
    if (vertex) {
        // The fixed-function fragment stage reads what the vertex program writes.
        const std::set<std::string>& out = vertex->outputs_;
        // Collects, as one bit each, the values a fragment stage may expect but this vertex
        // program does not write. Unlike the rest of the key these bits come from the program and
        // not from the state. A program writing all but vFogDepth yields just kVaryingFogDepth.
        key.missingVaryings = (out.count("vDiffuse") ? 0 : kVaryingDiffuse) |
                              (out.count("vSpecular") ? 0 : kVaryingSpecular) |
                              (out.count("vFogDepth") ? 0 : kVaryingFogDepth);
        for (uint32_t s = 0; s < key.stageCount; ++s)
            if (!out.count("vTex" + std::to_string(s)))
                key.missingVaryings |= kVaryingTex0 << s;
    }
    return key;
}

// Returns the linked program for a key and a pair of caller programs, building it on first use.
// Null means that it could not be built. PrepareDraw keeps the returned pointer in program_, so
// entries must stay at their address while others are added.
GlDevice::ProgramEntry* GlDevice::ProgramFor(const FixedFunctionKey& key, GlProgram* vertex, GlProgram* pixel)
{
    std::vector<uint32_t> words = key.Words();
    // The program ids extend the key, with 0 meaning that the stage is generated by the device.
    // Two caller programs used under the same state therefore get separate entries.
    words.push_back(vertex ? vertex->id_ : 0);
    words.push_back(pixel ? pixel->id_ : 0);
    auto it = programs_.find(words);
    if (it != programs_.end())
        return it->second.program ? &it->second : nullptr;
    // The entry is stored before anything is compiled. If a later step fails it stays behind with
    // program 0, and the lookup above returns null for it instead of compiling the same broken
    // program again.
    ProgramEntry& entry = programs_[words];
    entry.programIds[0] = vertex ? vertex->id_ : 0;
    entry.programIds[1] = pixel ? pixel->id_ : 0;

    // The caller's stages are compiled already; the device's own are generated for the state.
    std::string log;
    GLuint vs = vertex ? vertex->shader_ : 0, fs = pixel ? pixel->shader_ : 0;
    GLuint generatedVs = 0, generatedFs = 0;
    if (!vertex)
        vs = generatedVs = CompileShader(GL_VERTEX_SHADER, GenerateFixedFunctionVertexStage(key), log);
    // The fragment stage is not generated when the vertex stage has failed, so `log` keeps the
    // first error.
    if (vs && !pixel) {
        std::vector<std::string> notes;
        fs = generatedFs =
            CompileShader(GL_FRAGMENT_SHADER, GenerateFixedFunctionFragmentStage(key, notes), log);
        for (const std::string& note : notes)
            Diagnose(note);
    }
    // Only a generated vertex stage can be left over here, since a generated fragment stage that
    // compiled means both are present. Shaders belonging to the caller's programs are not deleted.
    if (!vs || !fs) {
        Diagnose("generated program does not compile: " + log);
        if (generatedVs)
            glDeleteShader(generatedVs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Linking has copied what the program needs. Detaching lets the generated shaders be freed at
    // once by the deletes below, and it leaves the caller's shaders free to be linked into further
    // programs.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    if (generatedVs)
        glDeleteShader(generatedVs);
    if (generatedFs)
        glDeleteShader(generatedFs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        Diagnose(std::string(vertex || pixel ? "program stages do not link: "
                                             : "generated program does not link: ") +
                 buffer);
        glDeleteProgram(program);
        return nullptr;
    }
    entry.program = program;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        // GL lists an array under the name of its first element. Cutting the suffix turns
        // "uLightPos[0]" into "uLightPos", the name used for lookups, and its location is that of
        // element 0.
        std::string n = name;
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0)
            n.resize(n.size() - 3);
        entry.uniforms[n] = glGetUniformLocation(program, n.c_str());
    }
    // The table is indexed by the Uniform enumeration, so its order has to match that one exactly.
    // The locations are resolved once here, which spares a string lookup for each uniform in each
    // draw.
    static constexpr const char* kUniformNames[kUniformCount] = {
        "uWorldView",    "uProj",          "uNormalMatrix",  "uTexMatrix",   "uViewport",    "uDepthRange",
        "uPixelShift",   "vlPixelShift",   "uGlobalAmbient", "uTFactor",     "uFogColor",    "uFogParams",
        "uAlphaRef",     "uMatDiffuse",    "uMatAmbient",    "uMatSpecular", "uMatEmissive", "uMatPower",
        "uLightDiffuse", "uLightSpecular", "uLightAmbient",  "uLightPos",    "uLightDir",    "uLightAtten",
        "uLightSpot",    "uLightRange"};
    for (uint32_t u = 0; u < kUniformCount; ++u)
        entry.slots[u] = entry.Location(kUniformNames[u]);
    // Texture uniform N is tied to unit N once and for all, as stages and units share their
    // numbers. Setting a uniform needs the program to be in use; PrepareDraw selects the program
    // again afterwards because program_ has not changed yet.
    glUseProgram(program);
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        const GLint location = entry.Location("uTex" + std::to_string(s));
        if (location >= 0)
            glUniform1i(location, static_cast<GLint>(s));
    }
    if (vertex)
        entry.programLocations[0] = vertex->Locate(program);
    if (pixel)
        entry.programLocations[1] = pixel->Locate(program);
    return &entry;
}

void GlDevice::ForgetProgram(uint32_t id)
{
    // Removes each linked program that contains the given caller program, whatever state it was
    // linked for. The id must not be 0, since 0 marks the device's own stages and would match many
    // entries.
    MakeCurrent();
    for (auto it = programs_.begin(); it != programs_.end();) {
        ProgramEntry& entry = it->second;
        if (entry.programIds[0] != id && entry.programIds[1] != id) {
            ++it;
            continue;
        }
        // The entry in use is about to be destroyed, so program_ must not keep pointing at it. The
        // dirty mark makes the next draw choose a new one.
        if (program_ == &entry) {
            program_ = nullptr;
            glUseProgram(0);
            keyDirty_ = true;
        }
        glDeleteProgram(entry.program);
        it = programs_.erase(it);
        // Cached vertex bindings are compared by the program's address, which a later program with
        // another declaration could be given.
        ForgetVertexBindings();
    }
}

void GlDevice::UploadProgramValues(ProgramEntry& entry, const GlProgram* vertex, const GlProgram* pixel)
{
    // Uniform values belong to a linked program, and one caller program may be linked into
    // several. Each entry therefore remembers the generation it last received per stage and
    // catches up when it is next drawn with.
    const GlProgram* stages[2] = {vertex, pixel};
    for (int i = 0; i < 2; ++i)
        if (stages[i] && entry.programUploaded[i] != stages[i]->generation_) {
            stages[i]->Upload(entry.program, entry.programLocations[i]);
            entry.programUploaded[i] = stages[i]->generation_;
        }
}

// Sends state values to the program in use, which has to be this entry's. Two counters decide how
// much: both equal means nothing to do, only the world counter different means two matrices, and
// otherwise all of it. With uploads at 7 and 3 and counters at 7 and 4, the call stops after the
// matrices.
void GlDevice::UploadUniforms(ProgramEntry& entry)
{
    const bool worldOnly = entry.uploaded == uniformGeneration_;
    if (worldOnly && entry.worldUploaded == worldGeneration_)
        return;
    entry.uploaded = uniformGeneration_;
    entry.worldUploaded = worldGeneration_;
    const uint32_t* rs = state_.renderStates;
    auto value = [&](RenderStateId id) { return rs[static_cast<uint32_t>(id)]; };
    auto set4 = [&](Uniform name, const float* v) {
        const GLint l = entry.slots[name];
        if (l >= 0)
            glUniform4fv(l, 1, v);
    };
    auto setColor = [&](Uniform name, const ColorValue& c) {
        const float v[4] = {c.r, c.g, c.b, c.a};
        set4(name, v);
    };
    const Matrix4 worldView = Multiply(state_.world, state_.view);
    GLint l = entry.slots[kSlotWorldView];
    // No transposing is asked for. The matrices are stored by rows for row vectors, and that
    // memory layout is the same as the column layout GLSL expects for column vectors.
    if (l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, &worldView.m[0][0]);
    if ((l = entry.slots[kSlotNormalMatrix]) >= 0) {
        float n[9];
        NormalMatrix(worldView, n);
        glUniformMatrix3fv(l, 1, GL_FALSE, n);
    }
    if (worldOnly)
        return;
    if ((l = entry.slots[kSlotProj]) >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, &state_.projection.m[0][0]);
    if ((l = entry.slots[kSlotTexMatrix]) >= 0)
        glUniformMatrix4fv(l, kMaxTextureStages, GL_FALSE, &state_.texture[0].m[0][0]);
    const Viewport& v = state_.viewport;
    // The origin is moved back by the pixel shift, so a viewport at 0 is sent as -0.4921875. Width
    // and height are at least 1 because the lines below divide by them.
    const float viewport[4] = {float(v.x) - kPixelShift, float(v.y) - kPixelShift,
                               float(std::max(1u, v.width)), float(std::max(1u, v.height))};
    set4(kSlotViewport, viewport);
    if ((l = entry.slots[kSlotDepthRange]) >= 0)
        glUniform2f(l, v.minZ, v.maxZ);
    // Clip space is 2 units wide across the viewport, so a shift in pixels is scaled by 2 over the
    // size. For a width of 640 that is 2 * 0.4921875 / 640, or about 0.00154.
    if ((l = entry.slots[kSlotPixelShift]) >= 0)
        glUniform2f(l, 2.0f * kPixelShift / viewport[2], 2.0f * kPixelShift / viewport[3]);
    if ((l = entry.slots[kSlotVlPixelShift]) >= 0)
        glUniform2f(l, 2.0f * kPixelShift / viewport[2], 2.0f * kPixelShift / viewport[3]);
    float c[4];
    ColorFromArgb(value(RenderStateId::Ambient), c);
    set4(kSlotGlobalAmbient, c);
    ColorFromArgb(value(RenderStateId::TextureFactor), c);
    set4(kSlotTFactor, c);
    ColorFromArgb(value(RenderStateId::FogColor), c);
    set4(kSlotFogColor, c);
    // Fog start, end and density are floats kept as raw bits in the render states.
    if ((l = entry.slots[kSlotFogParams]) >= 0)
        glUniform3f(l, BitsToFloat(value(RenderStateId::FogStart)), BitsToFloat(value(RenderStateId::FogEnd)),
                    BitsToFloat(value(RenderStateId::FogDensity)));
    // The reference is sent on the scale of 0 to 255 and not as a fraction; bits above the lowest
    // eight are dropped.
    if ((l = entry.slots[kSlotAlphaRef]) >= 0)
        glUniform1f(l, float(value(RenderStateId::AlphaRef) & 0xFF));
    setColor(kSlotMatDiffuse, state_.material.diffuse);
    setColor(kSlotMatAmbient, state_.material.ambient);
    setColor(kSlotMatSpecular, state_.material.specular);
    setColor(kSlotMatEmissive, state_.material.emissive);
    if ((l = entry.slots[kSlotMatPower]) >= 0)
        glUniform1f(l, state_.material.power);
    // A program without this uniform is taken to be unlit, which saves the work of gathering the
    // lights.
    if (entry.slots[kSlotLightDiffuse] < 0)
        return;
    // Slots without a light stay zero, so whole arrays can be sent without leaving values from an
    // earlier upload behind.
    float diffuse[8][4] = {}, specular[8][4] = {}, ambient[8][4] = {}, pos[8][3] = {}, dir[8][3] = {};
    float range[8] = {}, atten[8][3] = {}, spot[8][3] = {};
    uint32_t slot = 0;
    for (const auto& [index, entryLight] : state_.lights) {
        // The same choice as in BuildKey: disabled lights are passed over without using up a slot,
        // and those after the eighth are ignored. With lights 0 and 5 enabled, they land in slots
        // 0 and 1.
        if (!entryLight.enabled || slot >= 8)
            continue;
        const Light& li = entryLight.light;
        const ColorValue* colors[3] = {&li.diffuse, &li.specular, &li.ambient};
        float(*targets[3])[4] = {diffuse, specular, ambient};
        for (int k = 0; k < 3; ++k) {
            targets[k][slot][0] = colors[k]->r;
            targets[k][slot][1] = colors[k]->g;
            targets[k][slot][2] = colors[k]->b;
            targets[k][slot][3] = colors[k]->a;
        }
        // Lights are given in world space and lit in camera space.
        TransformPoint(state_.view, li.position, pos[slot]);
        TransformDirection(state_.view, li.direction, dir[slot]);
        range[slot] = li.range;
        atten[slot][0] = li.attenuation0;
        atten[slot][1] = li.attenuation1;
        atten[slot][2] = li.attenuation2;
        // Both cone angles are full angles, so they are halved before the cosine is taken. An
        // inner angle of 90 degrees, for example, is sent as cos(45°), about 0.707.
        spot[slot][0] = std::cos(li.theta * 0.5f);
        spot[slot][1] = std::cos(li.phi * 0.5f);
        spot[slot][2] = li.falloff;
        ++slot;
    }
    auto setArray4 = [&](Uniform name, const float(*values)[4]) {
        if ((l = entry.slots[name]) >= 0)
            glUniform4fv(l, 8, &values[0][0]);
    };
    auto setArray3 = [&](Uniform name, const float(*values)[3]) {
        if ((l = entry.slots[name]) >= 0)
            glUniform3fv(l, 8, &values[0][0]);
    };
    setArray4(kSlotLightDiffuse, diffuse);
    setArray4(kSlotLightSpecular, specular);
    setArray4(kSlotLightAmbient, ambient);
    setArray3(kSlotLightPos, pos);
    setArray3(kSlotLightDir, dir);
    setArray3(kSlotLightAtten, atten);
    setArray3(kSlotLightSpot, spot);
    if ((l = entry.slots[kSlotLightRange]) >= 0)
        glUniform1fv(l, 8, range);
}

// Checks a draw and makes the program and uniforms of the current state ready.
GfxResult GlDevice::PrepareDraw(PrimitiveType type, uint32_t primCount, uint32_t stride)
{
    // A draw of no primitives is let through. If the count is not zero but the number of vertices
    // comes out as 0, the type or the count is unusable and the draw is refused.
    if (!inScene_ || (primCount != 0 && VerticesForPrimitives(type, primCount) == 0))
        return kGfxInvalidCall;
    // Find gives null both for an empty slot and for a program that is no longer registered, and
    // that stage is then generated by the device.
    GlProgram* vertex = Find<GlProgram>(boundPrograms_[0]);
    GlProgram* pixel = Find<GlProgram>(boundPrograms_[1]);
    // A vertex program reads its vertices as its declaration lays them out, the fixed path as the format.
    if (vertex ? stride < DeclarationStride(vertex->declaration_)
               : state_.fvf == 0 || FvfStride(state_.fvf) != stride)
        return kGfxInvalidCall;
    MakeCurrent();
    // The key is built only after a change that affects it, so a run of draws under the same state
    // skips the lookup.
    if (keyDirty_) {
        ProgramEntry* entry = ProgramFor(BuildKey(vertex, pixel), vertex, pixel);
        if (entry != program_) {
            program_ = entry;
            glUseProgram(entry ? entry->program : 0);
        }
        // Cleared even when no program could be made. Draws then fail at the test below without
        // another attempt until some state change marks the key again.
        keyDirty_ = false;
    }
    if (!program_)
        return kGfxInvalidCall;
    // Both uploads come after glUseProgram, as plain uniform calls write to the program in use.
    UploadUniforms(*program_);
    UploadProgramValues(*program_, vertex, pixel);
    return kGfxOk;
}

// Points the vertex attributes at the bound array buffer, `base` bytes in, as the vertex format lays
// vertices out.
void GlDevice::SetupAttributes(uintptr_t base, uint32_t stride)
{
    // With a buffer bound, GL reads this pointer argument as a byte offset into the buffer. The
    // buffer must therefore be bound to GL_ARRAY_BUFFER before this runs, and each attribute
    // remembers the one that was bound at the time.
    const auto pointer = [&](uint32_t offset) { return reinterpret_cast<const void*>(base + offset); };
    const auto s = static_cast<GLsizei>(stride);
    uint32_t offset = 0;
    if (const GlProgram* vertex = Find<GlProgram>(boundPrograms_[0])) {
        // Each declared input feeds the attribute location of its register.
        uint32_t wanted = 0;
        // Elements follow each other without gaps, so the offset grows by the size of each. Float
        // types are numbered from 0 for one component, hence the + 1. CreateProgram has already
        // rejected registers beyond the limit and types past Color.
        for (const VertexElement& element : vertex->declaration_) {
            if (element.type == DeclType::Color)
                glVertexAttribPointer(element.reg, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, pointer(offset));
            else
                glVertexAttribPointer(element.reg, GLint(element.type) + 1, GL_FLOAT, GL_FALSE, s,
                                      pointer(offset));
            wanted |= 1u << element.reg;
            offset += DeclTypeSize(element.type);
        }
        EnableAttributes(wanted);
        return;
    }
    // The format's parts come in a fixed order: position, normal, point size, diffuse, specular,
    // texture coordinates. A position, a normal and one coordinate set lie at 0, 12 and 24, for a
    // stride of 32. The order of the blocks below has to follow this.
    const uint32_t fvf = state_.fvf;
    uint32_t wanted = 1u << kAttribPosition;
    if ((fvf & kFvfPositionMask) == kFvfXyzRhw) {
        glVertexAttribPointer(kAttribPosition, 4, GL_FLOAT, GL_FALSE, s, pointer(offset));
        offset += 16;
    } else {
        glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, s, pointer(offset));
        offset += 12;
    }
    if (fvf & kFvfNormal) {
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, s, pointer(offset));
        wanted |= 1u << kAttribNormal;
        offset += 12;
    }
    // The point size is stepped over without being fed to an attribute; leaving this out would
    // shift all the parts that come after it.
    if (fvf & kFvfPointSize)
        offset += 4;
    if (fvf & kFvfDiffuse) {
        // Colours are packed as 0xAARRGGBB, which lies in memory as blue, green, red, alpha on a
        // little-endian machine. GL_BGRA restores the order and the normalising flag maps bytes to
        // the range 0 to 1.
        glVertexAttribPointer(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, pointer(offset));
        wanted |= 1u << kAttribDiffuse;
        offset += 4;
    }
    if (fvf & kFvfSpecular) {
        glVertexAttribPointer(kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, pointer(offset));
        wanted |= 1u << kAttribSpecular;
        offset += 4;
    }
    const uint32_t sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    for (uint32_t i = 0; i < sets; ++i) {
        // Each coordinate set is taken as two floats, 8 bytes.
        glVertexAttribPointer(kAttribTexCoord0 + i, 2, GL_FLOAT, GL_FALSE, s, pointer(offset));
        wanted |= 1u << (kAttribTexCoord0 + i);
        offset += 8;
    }
    EnableAttributes(wanted);
}

void GlDevice::BindVertices(GLuint buffer, uint32_t stride)
{
    // The layout depends on the buffer, the stride, the vertex format and the vertex program, so
    // the pointers are set again when one of these differs. A new input to SetupAttributes would
    // have to be added to this comparison.
    const VertexBinding wanted{buffer, stride, state_.fvf, boundPrograms_[0]};
    // Bound even when the layout is already known, because callers may fill the buffer through
    // this target next, as DrawPrimitiveUP does.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (vertexBindingKnown_ && vertexBinding_ == wanted)
        return;
    SetupAttributes(0, stride);
    vertexBinding_ = wanted;
    vertexBindingKnown_ = true;
}

void GlDevice::BindElements(GLuint buffer)
{
    // The element buffer binding is part of the vertex array object that stays bound, so it lasts
    // between draws. Code that binds an element buffer by other means must clear the known flag,
    // or a draw would read indices from the wrong buffer.
    if (elementBindingKnown_ && elementBinding_ == buffer)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    elementBinding_ = buffer;
    elementBindingKnown_ = true;
}

void GlDevice::EnableAttributes(uint32_t wanted)
{
    // Only differences are sent. Going from attributes 0 and 1 to 0 and 2 enables 2 and disables
    // 1. An attribute left enabled would go on reading from the buffer of an earlier layout.
    for (uint32_t a = 0; a < kMaxVertexRegisters; ++a) {
        const uint32_t bit = 1u << a;
        if ((wanted & bit) && !(enabledAttributes_ & bit))
            glEnableVertexAttribArray(a);
        else if (!(wanted & bit) && (enabledAttributes_ & bit))
            glDisableVertexAttribArray(a);
    }
    enabledAttributes_ = wanted;
}

GfxResult GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primCount)
{
    // Success is zero, so a nonzero result is an error to pass on.
    if (GfxResult r = PrepareDraw(type, primCount, streamStride_))
        return r;
    auto* vb = Find<GlVertexBuffer>(stream_);
    const uint64_t count = VerticesForPrimitives(type, primCount);
    // The range is computed in 64 bits, so a huge start cannot wrap around and slip past the test.
    // Starting at vertex 10, two listed triangles with a stride of 32 need (10 + 6) * 32 = 512
    // bytes. A buffer that is still locked is refused.
    if (!vb || vb->locked_ || streamStride_ == 0 ||
        (uint64_t(startVertex) + count) * streamStride_ > vb->bytes_.size())
        return kGfxInvalidCall;
    // The GL buffer is made again from the copy in memory if it does not exist at this point.
    if (!vb->name_)
        vb->UploadAll();
    BindVertices(vb->name_, streamStride_);
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    primitives_ += primCount;
    return kGfxOk;
}

GfxResult GlDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t startIndex, uint32_t primCount)
{
    if (GfxResult r = PrepareDraw(type, primCount, streamStride_))
        return r;
    auto* vb = Find<GlVertexBuffer>(stream_);
    auto* ib = Find<GlIndexBuffer>(indices_);
    if (!vb || !ib || vb->locked_ || ib->locked_ || streamStride_ == 0)
        return kGfxInvalidCall;
    const uint64_t count = VerticesForPrimitives(type, primCount);
    const uint32_t indexSize = ib->indexSize_;
    const uint64_t vertexCount = vb->bytes_.size() / streamStride_;
    // Two separate limits: the indices read must lie within the index buffer, and the declared
    // vertex range, moved by the base vertex, within the vertex buffer. The sums are in 64 bits so
    // that they cannot wrap.
    if ((uint64_t(startIndex) + count) * indexSize > ib->bytes_.size() ||
        (uint64_t(baseVertex_) + minIndex + numVertices) > vertexCount)
        return kGfxInvalidCall;
    // Every index must lie within the declared range; the whole-buffer maximum settles most draws at once.
    if (uint64_t(ib->maxIndex_) >= uint64_t(minIndex) + numVertices || minIndex > 0) {
        // The buffer keeps a maximum but the test uses no minimum, so a draw with minIndex above 0
        // has its indices read one by one. The order of the comparison matters: once index is
        // known to be at least minIndex, the subtraction cannot go below zero.
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            std::memcpy(&index, &ib->bytes_[size_t((startIndex + i) * indexSize)], indexSize);
            if (index < minIndex || index - minIndex >= numVertices)
                return kGfxInvalidCall;
        }
    }
    if (!vb->name_)
        vb->UploadAll();
    if (!ib->name_)
        ib->UploadAll();
    BindVertices(vb->name_, streamStride_);
    BindElements(ib->name_);
    // The range given to GL concerns the indices as stored, before the base vertex is added. The
    // start is passed as a byte offset: index 30 with 16-bit indices is offset 60.
    glDrawRangeElementsBaseVertex(
        PrimitiveMode(type), minIndex, minIndex + numVertices - 1, static_cast<GLsizei>(count),
        indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize), static_cast<GLint>(baseVertex_));
    primitives_ += primCount;
    return kGfxOk;
}

GfxResult GlDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primCount, const void* vertices,
                                    uint32_t stride)
{
    if (GfxResult r = PrepareDraw(type, primCount, stride))
        return r;
    if (!vertices || stride == 0)
        return kGfxInvalidCall;
    // Drawing from the caller's memory takes the place of the bound buffers. The stream, the
    // indices and the stride are cleared, so a later DrawPrimitive needs SetStreamSource again.
    Hold(stream_, nullptr);
    Hold(indices_, nullptr);
    streamStride_ = 0;
    const uint32_t count = VerticesForPrimitives(type, primCount);
    // Binding comes first because glBufferData fills whatever is bound to the target. The
    // attribute pointers refer to the buffer by name and stay valid when its storage is replaced,
    // while GL keeps the old storage for draws still under way.
    BindVertices(streamVbo_, stride);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
    primitives_ += primCount;
    return kGfxOk;
}

GfxResult GlDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                           uint32_t primCount, const void* indices, Format indexFormat,
                                           const void* vertices, uint32_t stride)
{
    if (GfxResult r = PrepareDraw(type, primCount, stride))
        return r;
    if (!indices || !vertices || stride == 0 || numVertices == 0 ||
        (indexFormat != Format::Index16 && indexFormat != Format::Index32))
        return kGfxInvalidCall;
    const uint32_t indexSize = indexFormat == Format::Index32 ? 4 : 2;
    const uint32_t count = VerticesForPrimitives(type, primCount);
    // All indices are checked before any device state changes, so a draw refused here leaves the
    // bound buffers as they were. Copying through memcpy allows index data at an unaligned
    // address.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        std::memcpy(&index, static_cast<const uint8_t*>(indices) + size_t(i) * indexSize, indexSize);
        if (index < minIndex || index - minIndex >= numVertices)
            return kGfxInvalidCall;
    }
    Hold(stream_, nullptr);
    Hold(indices_, nullptr);
    streamStride_ = 0;
    // Only the declared vertex range is copied; indices stay relative to vertex 0 through a base of
    // -minIndex.
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    // With minIndex 100 and 4 vertices, vertices 100 to 103 are copied to the start of the buffer.
    // An index of 102 then has the base of -100 added and reads vertex 2.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(numVertices) * stride,
                 static_cast<const uint8_t*>(vertices) + size_t(minIndex) * stride, GL_STREAM_DRAW);
    // The index buffer must be the bound one before it is filled, or the data would overwrite the
    // caller's index buffer from an earlier draw.
    BindElements(streamIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count) * indexSize, indices, GL_STREAM_DRAW);
    BindVertices(streamVbo_, stride);
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count),
                             indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr,
                             -static_cast<GLint>(minIndex));
    primitives_ += primCount;
    return kGfxOk;
}

// ---- Resources ----

GfxResult GlDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool,
                                       VertexBuffer** out)
{
    // A format of 0 is accepted and means that none is declared; a nonzero one must be valid.
    if (!out || bytes == 0 || (fvf != 0 && FvfStride(fvf) == 0))
        return kGfxInvalidCall;
    MakeCurrent();
    auto* vb = new GlVertexBuffer(this, bytes, usage, fvf, pool);
    // Registering makes the buffer known to Find, without which SetStreamSource would refuse it.
    // The caller receives the reference from creation.
    Register(vb, vb);
    vb->UploadAll();
    *out = vb;
    return kGfxOk;
}

GfxResult GlDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool,
                                      IndexBuffer** out)
{
    // The two index formats are the only ones accepted, which is what lets the draw code tell them
    // apart by an index size of 4 or 2.
    if (!out || bytes == 0 || (format != Format::Index16 && format != Format::Index32))
        return kGfxInvalidCall;
    MakeCurrent();
    auto* ib = new GlIndexBuffer(this, bytes, usage, format, pool);
    Register(ib, ib);
    ib->UploadAll();
    *out = ib;
    return kGfxOk;
}

GfxResult GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  Format format, Pool pool, Texture** out)
{
    // A texture to be drawn into must be in the default pool and must not be block compressed.
    // Size and format are also checked before anything is allocated.
    const bool renderTarget = (usage & kUsageRenderTarget) != 0;
    if (!out || width == 0 || height == 0 || width > caps_.maxTextureWidth ||
        height > caps_.maxTextureHeight || !IsColorFormat(format) ||
        (renderTarget && (pool != Pool::Default || IsBlockCompressed(format))))
        return kGfxInvalidCall;
    GlPixelFormat gl;
    // A valid format may still lack a GL counterpart on this driver, with s3tc_ telling whether
    // compressed ones can be used. That case gets its own result, so a caller can try another
    // format.
    if (!GlPixelFormatOf(format, s3tc_, gl))
        return kGfxNotAvailable;
    MakeCurrent();
    // A level count of 0, or one beyond the chain, means the full chain down to 1 x 1. For 256 x
    // 64 that is 9 levels, counted along the longer side.
    const uint32_t chain = MipChainLength(width, height);
    auto* texture = new GlTexture(this, pool);
    Register(texture, texture);
    const bool made =
        texture->Create(width, height, levels == 0 || levels > chain ? chain : levels, 1, format, usage, gl);
    // Creating the texture has changed GL's bindings, and they are put back whether or not it
    // succeeded.
    RestoreTextureBinding();
    if (!made) {
        texture->Release();
        return kGfxOutOfVideoMemory;
    }
    *out = texture;
    return kGfxOk;
}

GfxResult GlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                                      Pool pool, CubeTexture** out)
{
    // Cube faces are square, so one edge is checked against the width limit alone. The rest
    // follows CreateTexture, with six faces in place of one.
    if (!out || edge == 0 || edge > caps_.maxTextureWidth || !IsColorFormat(format) ||
        ((usage & kUsageRenderTarget) && pool != Pool::Default))
        return kGfxInvalidCall;
    GlPixelFormat gl;
    if (!GlPixelFormatOf(format, s3tc_, gl))
        return kGfxNotAvailable;
    MakeCurrent();
    const uint32_t chain = MipChainLength(edge, edge);
    auto* cube = new GlCubeTexture(this, pool);
    Register(cube, cube);
    const bool made = cube->Create(edge, edge, levels == 0 || levels > chain ? chain : levels, kCubeFaceCount,
                                   format, usage, gl);
    RestoreTextureBinding();
    if (!made) {
        cube->Release();
        return kGfxOutOfVideoMemory;
    }
    *out = cube;
    return kGfxOk;
}

GfxResult GlDevice::CreateImageSurface(uint32_t width, uint32_t height, Format format, Surface** out)
{
    if (!out || width == 0 || height == 0 || !IsColorFormat(format))
        return kGfxInvalidCall;
    // The surface lives in plain memory, without a texture or renderbuffer, which is why the
    // context is not needed. This is the sort of surface CopyFrontBuffer can write to.
    auto* surface = new GlSurface(this, SurfaceDesc{format, 0, Pool::SystemMem, width, height}, 0, 0);
    Register(surface, surface);
    *out = surface;
    return kGfxOk;
}

GfxResult GlDevice::SetTexture(uint32_t stage, BaseTexture* texture)
{
    // A null texture empties the stage. The check comes before recording, so a block does not take
    // in a texture of another device.
    if (stage >= kMaxTextureStages || (texture && !Find<GlTextureCore>(texture)))
        return kGfxInvalidCall;
    if (recording_) {
        recording_->SetTexture(stage, texture);
        return kGfxOk;
    }
    if (textures_[stage] == texture)
        return kGfxOk;
    auto* before = Find<GlTextureCore>(textures_[stage]);
    auto* after = Find<GlTextureCore>(texture);
    // Only the kind of texture is part of the key. Swapping one 2D texture for another changes the
    // binding but keeps the program, while going from none to some, or from 2D to cube, calls for
    // a new one.
    if (!before || !after || before->target_ != after->target_)
        keyDirty_ = true;
    Hold(textures_[stage], texture);
    MakeCurrent();
    BindStageTexture(stage);
    glActiveTexture(GL_TEXTURE0);
    return kGfxOk;
}

BaseTexture* GlDevice::GetTexture(uint32_t stage) const
{
    if (stage >= kMaxTextureStages)
        return nullptr;
    // The result carries no extra reference, unlike those of GetRenderTarget and
    // GetDepthStencilSurface, so the caller must not release it. The kind decides the cast because
    // the two texture classes reach BaseTexture by different paths.
    auto* core = Find<GlTextureCore>(textures_[stage]);
    if (!core)
        return nullptr;
    if (core->kind_ == GlResourceBase::Kind::Texture)
        return static_cast<GlTexture*>(core);
    return static_cast<GlCubeTexture*>(core);
}

// ---- Targets ----

GfxResult GlDevice::GetRenderTarget(Surface** out)
{
    auto* target = Find<GlSurface>(renderTarget_);
    if (!out || !target)
        return kGfxInvalidCall;
    // The caller gets a reference of its own and has to release it. While a back buffer surface is
    // held this way it outlives a Reset, but it is no longer the device's back buffer then.
    target->AddRef();
    *out = target;
    return kGfxOk;
}

GfxResult GlDevice::GetDepthStencilSurface(Surface** out)
{
    auto* depth = Find<GlSurface>(depthStencil_);
    // Having no depth surface is a normal state, after SetRenderTarget with a null depth for one,
    // and so has a result of its own.
    if (!out || !depth)
        return kGfxNotAvailable;
    depth->AddRef();
    *out = depth;
    return kGfxOk;
}

GfxResult GlDevice::SetRenderTarget(Surface* color, Surface* depth)
{
    // The two arguments treat null differently: a null colour keeps the current target, while a
    // null depth removes the depth surface. Each surface given must belong to this device and have
    // been made for that use, and both are checked before either is changed.
    auto* c = Find<GlSurface>(color);
    auto* d = Find<GlSurface>(depth);
    if ((color && (!c || !(c->GetDesc().usage & kUsageRenderTarget))) ||
        (depth && (!d || !(d->GetDesc().usage & kUsageDepthStencil))))
        return kGfxInvalidCall;
    MakeCurrent();
    if (c) {
        Hold(renderTarget_, c);
        const SurfaceDesc desc = c->GetDesc();
        // A new colour target resets the viewport to cover all of it, with depth 0 to 1. This
        // comes before BindTarget, which sends the viewport to GL. Callers wanting a smaller
        // viewport set it after the target.
        state_.viewport = Viewport{0, 0, desc.width, desc.height, 0, 1};
    }
    Hold(depthStencil_, d);
    BindTarget();
    // An incomplete combination is reported as a diagnostic and the call still succeeds; the new
    // targets stay set.
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Diagnose("render target framebuffer is incomplete");
    return kGfxOk;
}

GfxResult GlDevice::CopyFrontBuffer(Surface* destination)
{
    auto* dest = Find<GlSurface>(destination);
    // The destination must be a surface in plain memory, not one that belongs to a texture or has
    // GL storage, because the pixels are written straight into its bytes. Format and size must
    // match exactly, as nothing is converted or scaled.
    if (!dest || dest->parent_ || dest->texture_ || dest->renderbuffer_)
        return kGfxInvalidCall;
    const SurfaceDesc desc = dest->GetDesc();
    if (desc.format != Format::A8R8G8B8 || desc.width != backWidth_ || desc.height != backHeight_)
        return kGfxInvalidCall;
    MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frontFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t>& memory = dest->Memory();
    // The front picture is stored top row first, the order the surface uses, so no flipping is
    // needed. GL_BGRA bytes match A8R8G8B8 as it lies in little-endian memory.
    glReadPixels(0, 0, static_cast<GLsizei>(backWidth_), static_cast<GLsizei>(backHeight_), GL_BGRA,
                 GL_UNSIGNED_BYTE, memory.data());
    // A back buffer without alpha still has an alpha channel in GL, holding whatever draws left
    // there. Each fourth byte, from byte 3 on, is set to 0xFF so that the copy is opaque.
    if (!backHasAlpha_)
        for (size_t i = 3; i < memory.size(); i += 4)
            memory[i] = 0xFF;
    return kGfxOk;
}

// ---- Programs ----

GfxResult GlDevice::CreateProgram(ProgramStage stage, const std::string& source, const std::string& entry,
                                  const VertexDeclaration* declaration, Program** out, std::string* listing)
{
    // The checks form one chain in which the first failure decides both the result and the text.
    // Every element of a vertex declaration is looked at, which is what allows SetupAttributes to
    // use registers and types without checks of its own.
    std::string text;
    GfxResult result = kGfxOk;
    if (!out)
        result = kGfxInvalidCall;
    else if (!programsOffered_)
        result = kGfxNotAvailable, text = "programs are not supported by this device (OpenGL 4.3 is needed)";
    else if (entry != "main")
        result = kGfxFail, text = "the entry point must be main";
    else if (stage == ProgramStage::Vertex && (!declaration || DeclarationStride(*declaration) == 0))
        result = kGfxInvalidCall, text = "a vertex program needs a vertex declaration";
    else if (stage == ProgramStage::Vertex)
        for (const VertexElement& element : *declaration)
            if (element.stream != 0 || element.reg >= kMaxVertexRegisters || element.type > DeclType::Color)
                result = kGfxInvalidCall, text = "a vertex declaration reads stream 0 into registers 0 to 15";
    // Set before any return, so a caller with a failed creation finds null and not an old pointer.
    if (out)
        *out = nullptr;
    if (result) {
        if (listing)
            *listing = text;
        return result;
    }
    MakeCurrent();
    // Ids are handed out in rising order and not given back, so a linked program cached for an
    // earlier caller program is not mistaken for one with a new program.
    auto* program = new GlProgram(this, stage, nextProgramId_++);
    // A declaration given along with a pixel program is ignored. It has to be in place for vertex
    // programs before use, because the draw checks and the attribute layout read it.
    if (declaration && stage == ProgramStage::Vertex)
        program->declaration_ = *declaration;
    const bool compiled = program->Compile(source, text);
    // The text is passed on after success too, so warnings from the compiler reach the caller.
    if (listing)
        *listing = text;
    if (!compiled) {
        program->Release();
        return kGfxFail;
    }
    // Registration comes after compiling, so Find, and with it SetProgram, knows only programs
    // that compiled. A failed one is released before it becomes known.
    Register(program, program);
    *out = program;
    return kGfxOk;
}

GfxResult GlDevice::SetProgram(ProgramStage stage, Program* program)
{
    const uint32_t slot = static_cast<uint32_t>(stage);
    // A program fits only the slot of its own stage. Null empties the slot, and the device
    // generates that stage again from the fixed-function state.
    if (slot > 1 || (program && (!Find<GlProgram>(program) || program->Stage() != stage)))
        return kGfxInvalidCall;
    if (boundPrograms_[slot] != program) {
        Hold(boundPrograms_[slot], program);
        keyDirty_ = true;
    }
    return kGfxOk;
}

GfxResult GlDevice::SetProgramUniform(Program* program, uint32_t parameter, const float* values,
                                      uint32_t count)
{
    // The new value reaches GL at a later draw, when UploadProgramValues sees that the program's
    // generation differs from the one last sent.
    auto* p = Find<GlProgram>(program);
    return p && p->SetValue(parameter, values, count) ? kGfxOk : kGfxInvalidCall;
}

GfxResult GlDevice::SetProgramTexture(Program* program, uint32_t parameter, BaseTexture* texture)
{
    auto* p = Find<GlProgram>(program);
    // A unit below 0 marks a parameter that is not a texture.
    if (!p || parameter >= p->uniforms_.size() || p->uniforms_[parameter].unit < 0)
        return kGfxInvalidCall;
    // The texture goes to the stage whose number is the parameter's unit, and not to the program.
    // It therefore replaces what SetTexture put there, is shared by other programs reading that
    // unit, and enters a state block while one is being recorded.
    return SetTexture(static_cast<uint32_t>(p->uniforms_[parameter].unit), texture);
}

} // namespace platform
