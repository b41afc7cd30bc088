// The recording device and its resources: call log, CPU memory behind locks, checked draws, refusals.
#include "platform/gfx/RecordingDevice.h"

#include "platform/gfx/FormatInfo.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Formats like printf into a 512-byte stack buffer, so a result longer than 511 characters is cut
// there. The attribute makes the compiler check the arguments against the format; it stands on a
// separate declaration because GCC does not accept it on a function definition.
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string ColorText(const ColorValue& c)
{
    return Text("%g %g %g %g", c.r, c.g, c.b, c.a);
}
std::string VectorText(const GfxVector3& v)
{
    return Text("%g %g %g", v.x, v.y, v.z);
}

std::string MatrixText(const Matrix4& m)
{
    // Bars separate the rows: the identity gives "[1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0 0 0 1]".
    std::string text = "[";
    for (int r = 0; r < 4; ++r) {
        if (r)
            text += " |";
        for (int c = 0; c < 4; ++c)
            text += Text(r == 0 && c == 0 ? "%g" : " %g", m.m[r][c]);
    }
    return text + "]";
}

std::string ResultText(GfxResult r)
{
    return Text("0x%08x", static_cast<uint32_t>(r));
}

// Bytes filled into a buffer on a discarding lock: the old content is gone, as on a real device.
constexpr uint8_t kDiscardedByte = 0xCD;

} // namespace

// The bookkeeping every recording resource has: its device (null once the device is gone), its log name,
// its pool and the texture bytes it occupies.
class RecordingResource {
public:
    // The kind serves as a run-time type: Find asks T::Accepts(kind_) before it casts a
    // RecordingResource down to a concrete class.
    enum class Kind { VertexBuffer, IndexBuffer, Texture, CubeTexture, Surface, Program };

    RecordingResource(RecordingDevice* device, Kind kind, Pool pool)
        : device_(device), kind_(kind), pool_(pool)
    {
    }
    virtual ~RecordingResource() = default;

    RecordingDevice* device_;
    std::string name_;
    Kind kind_;
    Pool pool_;
    bool implicit_ = false; // back buffer and depth buffer: owned by the device, not by the caller
    // Set by CreateTexture and CreateCubeTexture and left 0 for other resources, so
    // GetAvailableTextureMem does not count a level twice when a surface for it exists.
    uint64_t textureBytes_ = 0;

protected:
    // Called from the OnFinalRelease of each resource class. It logs the release, then takes the
    // resource out of the device's maps, so a later lookup of the same address no longer finds it.
    void Finish()
    {
        if (device_) {
            device_->Log("Release(" + name_ + ")");
            device_->Forget(this);
        }
    }
    // A resource keeps working after its device is gone: locks still succeed, they just leave no
    // log line.
    void LogCall(const std::string& line)
    {
        if (device_)
            device_->Log(line);
    }
};

namespace {

// The levels (and faces) of a texture or the one level of a standalone surface, in CPU memory.
struct LevelStore {
    struct Level {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> bytes;
        bool locked = false;
    };

    Format format = Format::Unknown;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t levels = 0;
    uint32_t faces = 1;
    // Ordered by face, then level: index = face * levels + level. In a cube with 3 levels, level 1
    // of face 2 is entry 7.
    std::vector<Level> data;

    // Sizes the levels and fills them with zero bytes. The format member must be set before the
    // call, because LevelBytes computes each level's size from it.
    void Init(uint32_t width, uint32_t height, uint32_t levelCount, uint32_t faceCount)
    {
        levels = levelCount;
        faces = faceCount;
        data.resize(size_t(levels) * faces);
        for (uint32_t f = 0; f < faces; ++f)
            for (uint32_t l = 0; l < levels; ++l) {
                Level& level = data[size_t(f) * levels + l];
                level.width = MipDimension(width, l);
                level.height = MipDimension(height, l);
                level.bytes.assign(size_t(LevelBytes(format, level.width, level.height)), 0);
            }
    }
    // Gives null for a face or level out of range. Both are checked, since level 3 of face 0 in a
    // cube with 3 levels would otherwise land on level 0 of face 1.
    Level* Get(uint32_t face, uint32_t level)
    {
        if (face >= faces || level >= levels)
            return nullptr;
        return &data[size_t(face) * levels + level];
    }
    uint64_t TotalBytes() const
    {
        uint64_t total = 0;
        for (const Level& l : data)
            total += l.bytes.size();
        return total;
    }
    GfxResult Desc(uint32_t level, SurfaceDesc& out) const
    {
        if (level >= levels)
            return kGfxInvalidCall;
        // Face 0 stands for the other faces too, as Init gave them the same sizes.
        const Level& l = data[level];
        out = SurfaceDesc{format, usage, pool, l.width, l.height};
        return kGfxOk;
    }
    GfxResult Lock(uint32_t face, uint32_t level, LockedRect& out)
    {
        Level* l = Get(face, level);
        // Refuses a missing level, a second lock before Unlock, and a level without bytes, which
        // is how depth surfaces are kept from being locked. out is not written then.
        if (!l || l->locked || l->bytes.empty())
            return kGfxInvalidCall;
        l->locked = true;
        out.bits = l->bytes.data();
        out.pitch = static_cast<int32_t>(LevelPitch(format, l->width));
        return kGfxOk;
    }
    GfxResult Unlock(uint32_t face, uint32_t level)
    {
        Level* l = Get(face, level);
        if (!l || !l->locked)
            return kGfxInvalidCall;
        l->locked = false;
        return kGfxOk;
    }
};

// A linear buffer of vertex or index bytes.
struct BufferStore {
    std::vector<uint8_t> bytes;
    bool locked = false;

    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags)
    {
        // The range test subtracts instead of adding, because offset + size could wrap in 32 bits.
        // With 100 bytes and offset 90, a size of 10 passes and 11 fails. Testing offset first
        // keeps the subtraction from wrapping in turn.
        if (!out || locked || offset > bytes.size() || size > bytes.size() - offset)
            return kGfxInvalidCall;
        // The whole buffer is overwritten, not just the locked range, so code that discards and
        // yet relies on old vertices reads 0xCD bytes.
        if (flags & kLockDiscard)
            std::fill(bytes.begin(), bytes.end(), kDiscardedByte);
        locked = true;
        *out = bytes.data() + offset;
        return kGfxOk;
    }
    GfxResult Unlock()
    {
        if (!locked)
            return kGfxInvalidCall;
        locked = false;
        return kGfxOk;
    }
};

// VertexBuffer is the interface handed to callers, RecordingResource the device's bookkeeping. The
// two are separate bases at different addresses, which is why live_ maps a pointer to the one onto
// a pointer to the other.
class RecordingVertexBuffer final : public VertexBuffer, public RecordingResource {
public:
    static bool Accepts(Kind kind) { return kind == Kind::VertexBuffer; }
    RecordingVertexBuffer(RecordingDevice* device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool)
        : RecordingResource(device, Kind::VertexBuffer, pool), usage_(usage), fvf_(fvf)
    {
        store_.bytes.assign(bytes, 0);
    }
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override
    {
        const GfxResult r = store_.Lock(offset, size, out, flags);
        // Logged after the call has run, so the line can carry the outcome. Any non-zero result
        // counts as an error, which relies on kGfxOk being 0.
        LogCall(Text("Lock(%s, %u, %u, 0x%x)%s", name_.c_str(), offset, size, flags, r ? " -> error" : ""));
        return r;
    }
    GfxResult Unlock() override
    {
        const GfxResult r = store_.Unlock();
        LogCall(Text("Unlock(%s)%s", name_.c_str(), r ? " -> error" : ""));
        return r;
    }
    uint32_t Size() const override { return static_cast<uint32_t>(store_.bytes.size()); }
    uint32_t Usage() const override { return usage_; }
    uint32_t Fvf() const override { return fvf_; }
    Pool GetPool() const override { return pool_; }
    void OnFinalRelease() override { Finish(); }

    BufferStore store_;

private:
    uint32_t usage_, fvf_;
};

class RecordingIndexBuffer final : public IndexBuffer, public RecordingResource {
public:
    static bool Accepts(Kind kind) { return kind == Kind::IndexBuffer; }
    RecordingIndexBuffer(RecordingDevice* device, uint32_t bytes, uint32_t usage, Format format, Pool pool)
        : RecordingResource(device, Kind::IndexBuffer, pool), usage_(usage), format_(format)
    {
        store_.bytes.assign(bytes, 0);
    }
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override
    {
        const GfxResult r = store_.Lock(offset, size, out, flags);
        LogCall(Text("Lock(%s, %u, %u, 0x%x)%s", name_.c_str(), offset, size, flags, r ? " -> error" : ""));
        return r;
    }
    GfxResult Unlock() override
    {
        const GfxResult r = store_.Unlock();
        LogCall(Text("Unlock(%s)%s", name_.c_str(), r ? " -> error" : ""));
        return r;
    }
    uint32_t Size() const override { return static_cast<uint32_t>(store_.bytes.size()); }
    uint32_t Usage() const override { return usage_; }
    Format GetFormat() const override { return format_; }
    Pool GetPool() const override { return pool_; }
    void OnFinalRelease() override { Finish(); }
    // CreateIndexBuffer admits no formats but Index16 and Index32, so anything else than Index32
    // means 2 bytes.
    uint32_t IndexSize() const { return format_ == Format::Index32 ? 4 : 2; }

    BufferStore store_;

private:
    uint32_t usage_;
    Format format_;
};

class RecordingSurface;

// What plain and cube textures share: their levels and the surface objects handed out for them.
class TextureCore : public RecordingResource {
public:
    static bool Accepts(Kind kind) { return kind == Kind::Texture || kind == Kind::CubeTexture; }
    TextureCore(RecordingDevice* device, Kind kind, Pool pool) : RecordingResource(device, kind, pool) {}
    LevelStore store_;
    // A surface in here holds a reference to its texture; a reference back would make a cycle and
    // neither would be freed. RecordingSurface::OnFinalRelease removes the entry.
    std::map<std::pair<uint32_t, uint32_t>, RecordingSurface*> surfaces_; // not holding references
    // TextureCore does not derive from GfxResource, so a surface, which knows its parent as a
    // TextureCore, reaches AddRef and Release through this.
    virtual GfxResource* AsResource() = 0;
};

// A surface: either one level of a texture (holding a reference to it) or memory of its own.
class RecordingSurface final : public Surface, public RecordingResource {
public:
    static bool Accepts(Kind kind) { return kind == Kind::Surface; }
    // A standalone surface.
    RecordingSurface(RecordingDevice* device, uint32_t width, uint32_t height, Format format, uint32_t usage,
                     Pool pool)
        : RecordingResource(device, Kind::Surface, pool)
    {
        own_.format = format;
        own_.usage = usage;
        own_.pool = pool;
        own_.Init(width, height, 1, 1);
        // Depth surfaces get a size but no memory: they cannot be locked.
        if (!IsColorFormat(format))
            own_.data[0].bytes.clear();
    }
    // A level of a texture.
    RecordingSurface(RecordingDevice* device, TextureCore* parent, uint32_t face, uint32_t level)
        : RecordingResource(device, Kind::Surface, parent->pool_), parent_(parent), face_(face), level_(level)
    {
        // Keeps the texture, and so the memory behind the level, alive as long as the surface
        // exists. OnFinalRelease gives the reference back.
        parent_->AsResource()->AddRef();
    }

    SurfaceDesc GetDesc() const override
    {
        SurfaceDesc desc;
        if (parent_)
            parent_->store_.Desc(level_, desc);
        else
            own_.Desc(0, desc);
        return desc;
    }
    // The flags are logged but do not change the lock. A texture level locks the texture's own
    // store, so a lock through the texture and one through its surface exclude each other.
    GfxResult LockRect(LockedRect& out, uint32_t flags) override
    {
        const GfxResult r = Store().Lock(parent_ ? face_ : 0, parent_ ? level_ : 0, out);
        LogCall(Text("LockRect(%s, 0x%x)%s", name_.c_str(), flags, r ? " -> error" : ""));
        return r;
    }
    GfxResult UnlockRect() override
    {
        const GfxResult r = Store().Unlock(parent_ ? face_ : 0, parent_ ? level_ : 0);
        LogCall(Text("UnlockRect(%s)%s", name_.c_str(), r ? " -> error" : ""));
        return r;
    }
    // The order matters: the surface leaves the device first, then the cache, and the texture is
    // released last, since that may be its final reference and would take the surfaces_ map with
    // it.
    void OnFinalRelease() override
    {
        Finish();
        if (parent_) {
            parent_->surfaces_.erase({face_, level_});
            parent_->AsResource()->Release();
        }
    }
    LevelStore::Level* Memory() { return Store().Get(parent_ ? face_ : 0, parent_ ? level_ : 0); }
    Format PixelFormat() { return Store().format; }

private:
    LevelStore& Store() { return parent_ ? parent_->store_ : own_; }

    TextureCore* parent_ = nullptr;
    uint32_t face_ = 0, level_ = 0;
    LevelStore own_;
};

// Hands out the (cached) surface object of one level of a texture, with a reference for the caller.
GfxResult SurfaceOf(RecordingDevice* device, TextureCore* texture, uint32_t face, uint32_t level,
                    Surface** out, std::string& name)
{
    if (!out || !texture->store_.Get(face, level))
        return kGfxInvalidCall;
    // Asking twice for a level gives the same object with one more reference, as long as somebody
    // still holds it. After its final release the entry is gone, and the next call makes a new
    // surface with a new name.
    auto it = texture->surfaces_.find({face, level});
    if (it != texture->surfaces_.end()) {
        it->second->AddRef();
        *out = it->second;
        name = it->second->name_;
        return kGfxOk;
    }
    // The reference from construction becomes the caller's, so there is no AddRef on this path.
    auto* surface = new RecordingSurface(device, texture, face, level);
    texture->surfaces_[{face, level}] = surface;
    *out = surface;
    name = device->Register(surface, surface, "surf");
    return kGfxOk;
}

class RecordingTexture final : public Texture, public TextureCore {
public:
    RecordingTexture(RecordingDevice* device, Pool pool) : TextureCore(device, Kind::Texture, pool) {}
    GfxResource* AsResource() override { return this; }
    uint32_t GetLevelCount() const override { return store_.levels; }
    GfxResult GetLevelDesc(uint32_t level, SurfaceDesc& out) const override
    {
        return store_.Desc(level, out);
    }
    GfxResult GetSurfaceLevel(uint32_t level, Surface** out) override
    {
        std::string surface;
        // A texture that outlived its device makes no surfaces, since they would have to be
        // registered there.
        const GfxResult r = device_ ? SurfaceOf(device_, this, 0, level, out, surface) : kGfxInvalidCall;
        LogCall(Text("GetSurfaceLevel(%s, %u) -> %s", name_.c_str(), level, r ? "error" : surface.c_str()));
        return r;
    }
    GfxResult LockRect(uint32_t level, LockedRect& out, uint32_t flags) override
    {
        const GfxResult r = store_.Lock(0, level, out);
        LogCall(Text("LockRect(%s, %u, 0x%x)%s", name_.c_str(), level, flags, r ? " -> error" : ""));
        return r;
    }
    GfxResult UnlockRect(uint32_t level) override
    {
        const GfxResult r = store_.Unlock(0, level);
        LogCall(Text("UnlockRect(%s, %u)%s", name_.c_str(), level, r ? " -> error" : ""));
        return r;
    }
    void OnFinalRelease() override { Finish(); }
};

class RecordingCubeTexture final : public CubeTexture, public TextureCore {
public:
    RecordingCubeTexture(RecordingDevice* device, Pool pool) : TextureCore(device, Kind::CubeTexture, pool) {}
    GfxResource* AsResource() override { return this; }
    uint32_t GetLevelCount() const override { return store_.levels; }
    GfxResult GetLevelDesc(uint32_t level, SurfaceDesc& out) const override
    {
        return store_.Desc(level, out);
    }
    GfxResult GetCubeMapSurface(CubeFace face, uint32_t level, Surface** out) override
    {
        std::string surface;
        // A face outside the cube becomes an index that LevelStore::Get refuses, so the enum value
        // needs no check here.
        const uint32_t f = static_cast<uint32_t>(face);
        const GfxResult r = device_ ? SurfaceOf(device_, this, f, level, out, surface) : kGfxInvalidCall;
        LogCall(Text("GetCubeMapSurface(%s, %u, %u) -> %s", name_.c_str(), f, level,
                     r ? "error" : surface.c_str()));
        return r;
    }
    GfxResult LockRect(CubeFace face, uint32_t level, LockedRect& out, uint32_t flags) override
    {
        const uint32_t f = static_cast<uint32_t>(face);
        const GfxResult r = store_.Lock(f, level, out);
        LogCall(Text("LockRect(%s, %u, %u, 0x%x)%s", name_.c_str(), f, level, flags, r ? " -> error" : ""));
        return r;
    }
    GfxResult UnlockRect(CubeFace face, uint32_t level) override
    {
        const uint32_t f = static_cast<uint32_t>(face);
        const GfxResult r = store_.Unlock(f, level);
        LogCall(Text("UnlockRect(%s, %u, %u)%s", name_.c_str(), f, level, r ? " -> error" : ""));
        return r;
    }
    void OnFinalRelease() override { Finish(); }
};

class RecordingProgram final : public Program, public RecordingResource {
public:
    static bool Accepts(Kind kind) { return kind == Kind::Program; }
    // Programs count as managed, so they do not stand in the way of Reset, which looks at the
    // default pool.
    RecordingProgram(RecordingDevice* device, ProgramStage stage, std::vector<ProgramParameter> parameters)
        : RecordingResource(device, Kind::Program, Pool::Managed), stage_(stage),
          parameters_(std::move(parameters))
    {
    }
    ProgramStage Stage() const override { return stage_; }
    const std::vector<ProgramParameter>& Parameters() const override { return parameters_; }
    void OnFinalRelease() override { Finish(); }

private:
    ProgramStage stage_;
    std::vector<ProgramParameter> parameters_;
};

// Floats of one value of a type named in GLSL or Cg spelling ("vec3", "float3", "mat4", "float4x4"); 0 for
// samplers and names it does not know.
uint32_t TypeFloats(const std::string& type)
{
    // rows is 1 for the scalar names, which may stand alone or take dimensions ("float", "float3",
    // "float3x4"), and 0 for the vec names, which need one digit and take no second.
    static const struct {
        const char* prefix;
        uint32_t rows;
    } kScalars[] = {{"float", 1}, {"half", 1}, {"int", 1},  {"uint", 1}, {"bool", 1},
                    {"vec", 0},   {"ivec", 0}, {"uvec", 0}, {"bvec", 0}};
    auto digit = [&](size_t at) { return at < type.size() && type[at] >= '1' && type[at] <= '4'; };
    // A single digit means a square matrix: "mat3" gives 3 * 3 = 9, while "mat4x3" gives 4 * 3 =
    // 12.
    if (type.starts_with("mat") && digit(3)) {
        const uint32_t columns = uint32_t(type[3] - '0');
        const uint32_t rows =
            type.size() == 6 && type[4] == 'x' && digit(5) ? uint32_t(type[5] - '0') : columns;
        return type.size() == 4 || type.size() == 6 ? columns * rows : 0;
    }
    // The first matching prefix decides. "float3x4" matches "float", reads 3 and then 4, and gives
    // 12; "vec3" gives 3, "float" 1 and "vec" 0. "sampler2D" matches no prefix and gives 0.
    for (const auto& scalar : kScalars) {
        const size_t n = std::strlen(scalar.prefix);
        if (type.compare(0, n, scalar.prefix) != 0)
            continue;
        if (type.size() == n)
            return scalar.rows ? 1 : 0;
        if (!digit(n))
            return 0;
        const uint32_t first = uint32_t(type[n] - '0');
        if (type.size() == n + 1)
            return first;
        if (scalar.rows && type.size() == n + 3 && type[n + 1] == 'x' && digit(n + 2))
            return first * uint32_t(type[n + 2] - '0');
        return 0;
    }
    return 0;
}

// Reads the parameter declarations of a program text: "uniform TYPE NAME;" gives a uniform, "in" or
// "attribute" an input and "out" or "varying" an output; "NAME[N]" declares an array of N. A line holding
// "#error" fails the compile, so tests can stand in for a program that does not compile.
bool ReadProgramParameters(const std::string& source, std::vector<ProgramParameter>& parameters,
                           std::string& listing)
{
    size_t start = 0;
    int lineNumber = 0;
    // The <= gives a last line without a newline its turn; start then moves past the size and the
    // loop ends. An empty source is read as one empty line.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos)
            end = source.size();
        std::string line = source.substr(start, end - start);
        // A layout qualifier ahead of a declaration says nothing about the parameter itself.
        const size_t layout = line.find("layout");
        // "layout(location = 0) in vec4 pos;" becomes " in vec4 pos;". A qualifier whose bracket
        // closes on a later line leaves this line empty, so it declares nothing.
        if (layout != std::string::npos && line.find_first_not_of(" \t") == layout) {
            const size_t close = line.find(')', layout);
            line = close == std::string::npos ? std::string() : line.substr(close + 1);
        }
        start = end + 1;
        ++lineNumber;
        // Line numbers in the listing start at 1. Parameters from earlier lines stay in the
        // vector, but CreateProgram drops them when the compile fails.
        if (line.find("#error") != std::string::npos) {
            listing = Text("line %d: %s", lineNumber, line.c_str());
            return false;
        }
        std::vector<std::string> words;
        std::string word;
        // Splits the line into words up to the first ; [ = ( or /, so array sizes, initial values
        // and trailing comments add no words. "uniform vec4 lights[8];" gives uniform, vec4 and
        // lights.
        for (char c : line) {
            const bool nameChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == '_' || c == '.';
            if (nameChar) {
                word += c;
                continue;
            }
            // The pending word is stored before the test for an end character, because in "pos;"
            // the name runs right up to it.
            if (!word.empty())
                words.push_back(word), word.clear();
            if (c == ';' || c == '[' || c == '=' || c == '(' || c == '/')
                break;
        }
        if (!word.empty())
            words.push_back(word);
        // Qualifier, type and name make three words. More words may stand between them, such as a
        // precision, since the name is taken from the end and the type from just before it.
        if (words.size() < 3)
            continue;
        const std::string& qualifier = words[0];
        ProgramParameter p;
        p.name = words.back();
        if (qualifier == "uniform") {
            p.uniform = true;
            p.floats = TypeFloats(words[words.size() - 2]);
            // An array multiplies the floats: "vec4 lights[8]" gives 4 * 8 = 32. A size that does
            // not start with a number, such as a named constant, reads as 0.
            const size_t bracket = line.find('[', line.find(p.name));
            if (bracket != std::string::npos)
                p.floats *= uint32_t(std::max(0, std::atoi(line.c_str() + bracket + 1)));
        } else if (qualifier == "out" || qualifier == "varying")
            p.output = true;
        else if (qualifier != "in" && qualifier != "attribute")
            continue;
        // The position in this vector is the parameter number that SetProgramUniform and
        // SetProgramTexture take. Inputs and outputs use up numbers as well, in the order of the
        // source.
        parameters.push_back(p);
    }
    return true;
}

} // namespace

RecordingDevice::RecordingDevice(const PresentParams& params, const DeviceCaps& caps)
    : caps_(caps), params_(params)
{
    // Caps that report neither shader version make the device refuse programs from the start;
    // RefusePrograms can change that later.
    programsRefused_ = caps_.vertexShaderVersion == 0 && caps_.pixelShaderVersion == 0;
    CreateImplicitSurfaces();
}

RecordingDevice::~RecordingDevice()
{
    // Bindings, state blocks and the implicit surfaces are dropped while live_ is still intact, so
    // a resource that loses its last reference here can still log its release and leave the maps.
    // What remains afterwards is held by callers and must lose its device pointer, or its own
    // release would call into a destroyed device.
    ReleaseBindings();
    blocks_.clear();
    recording_.reset();
    for (GfxResource** slot : {&renderTarget_, &depthStencil_, &backBuffer_, &depthBuffer_})
        Hold(*slot, nullptr);
    // Resources the caller still holds outlive the device; they stop reporting to it.
    for (auto& [resource, record] : live_)
        record->device_ = nullptr;
    live_.clear();
}

void RecordingDevice::CreateImplicitSurfaces()
{
    // A size of 0 falls back to 640 by 480 and an unknown format to X8R8G8B8, so the surfaces get
    // a real size even when the parameters leave these open.
    const uint32_t width = params_.backBufferWidth ? params_.backBufferWidth : 640;
    const uint32_t height = params_.backBufferHeight ? params_.backBufferHeight : 480;
    const Format format =
        params_.backBufferFormat == Format::Unknown ? Format::X8R8G8B8 : params_.backBufferFormat;
    auto* back = new RecordingSurface(this, width, height, format, kUsageRenderTarget, Pool::Default);
    // LiveResourceCount leaves implicit surfaces out; without the mark, the device's own back
    // buffer would make Reset fail.
    back->implicit_ = true;
    Register(back, back, "surf");
    Hold(backBuffer_, back);
    Hold(renderTarget_, back);
    // Both slots hold the surface by now, so the reference from construction is given up and its
    // life depends on the slots and on callers.
    back->Release();
    // The front buffer starts as zero bytes in the size of the back buffer; CopyFrontBuffer
    // depends on the two sizes being equal.
    frontBuffer_.assign(back->Memory()->bytes.size(), 0);
    // Without autoDepthStencil both depth slots stay empty, and GetDepthStencilSurface answers
    // kGfxNotAvailable until SetRenderTarget binds a depth surface.
    if (params_.autoDepthStencil) {
        auto* depth = new RecordingSurface(this, width, height, params_.depthStencilFormat,
                                           kUsageDepthStencil, Pool::Default);
        depth->implicit_ = true;
        Register(depth, depth, "surf");
        Hold(depthBuffer_, depth);
        Hold(depthStencil_, depth);
        depth->Release();
    }
}

// A log line has its outcome at the end, so a prefix such as "CreateTexture(" finds successful and
// failed calls alike, in call order.
std::vector<std::string> RecordingDevice::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : calls_)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

DeviceCaps RecordingDevice::DefaultCaps()
{
    DeviceCaps caps;
    caps.vertexShaderVersion = caps.pixelShaderVersion = 0x101;
    return caps;
}

void RecordingDevice::RefusePrograms(bool refuse)
{
    // The flag and the reported versions change together, so asking the caps and simply trying
    // CreateProgram give the same answer. Programs created earlier can still be bound.
    programsRefused_ = refuse;
    caps_.vertexShaderVersion = caps_.pixelShaderVersion = refuse ? 0 : 0x101;
}

size_t RecordingDevice::LiveResourceCount(Pool pool) const
{
    // A surface of a texture level has the pool of its texture and counts beside it: one
    // default-pool texture with one held level makes 2.
    size_t count = 0;
    for (const auto& [resource, record] : live_)
        if (!record->implicit_ && record->pool_ == pool)
            ++count;
    return count;
}

std::string RecordingDevice::Register(RecordingResource* resource, GfxResource* asResource,
                                      const char* prefix)
{
    // One counter serves the different prefixes, so "vb3" may be followed by "tex4", and Reset
    // does not restart it. The name is returned for the caller's log line, which is why creation
    // registers first and logs second.
    resource->name_ = Text("%s%u", prefix, nextId_++);
    live_[asResource] = resource;
    return resource->name_;
}

void RecordingDevice::Forget(RecordingResource* resource)
{
    // The map is keyed by the GfxResource address, which a RecordingResource does not know, so the
    // search goes by value.
    for (auto it = live_.begin(); it != live_.end(); ++it)
        if (it->second == resource) {
            const GfxResource* key = it->first;
            // Uniform values are keyed by address too; left behind, they would show up on a new
            // program that happens to be allocated at the same place.
            for (auto u = uniforms_.begin(); u != uniforms_.end();)
                u = u->first.first == key ? uniforms_.erase(u) : std::next(u);
            live_.erase(it);
            return;
        }
}

// The pointer is looked up, not followed, so one that the device does not know can still be
// logged, as "unknown".
std::string RecordingDevice::NameOf(const GfxResource* resource) const
{
    if (!resource)
        return "null";
    auto it = live_.find(resource);
    return it == live_.end() ? "unknown" : it->second->name_;
}

// Turns a caller's pointer into a concrete class: live_ must know it and T must accept its kind,
// otherwise the result is null. The kind test is needed because static_cast checks nothing at run
// time. Setters and draws use this to refuse foreign or wrongly typed resources before touching
// them.
template <class T> T* RecordingDevice::Find(const GfxResource* resource) const
{
    if (!resource)
        return nullptr;
    auto it = live_.find(resource);
    if (it == live_.end() || !T::Accepts(it->second->kind_))
        return nullptr;
    return static_cast<T*>(it->second);
}

// Clears textures, stream, indices and programs. The render target and depth surface stay bound;
// the destructor and Reset empty those slots themselves.
void RecordingDevice::ReleaseBindings()
{
    for (GfxResource*& t : textures_)
        Hold(t, nullptr);
    Hold(stream_, nullptr);
    Hold(indices_, nullptr);
    for (GfxResource*& p : programs_)
        Hold(p, nullptr);
}

GfxResult RecordingDevice::Fail(const std::string& call, GfxResult result)
{
    // Returning the result lets a method log its failure and leave in one statement.
    Log(call + " -> error " + ResultText(result));
    return result;
}

void RecordingDevice::NoteStateBlockCall(const std::string& call, GfxResult result)
{
    if (result == kGfxOk)
        Log(call);
    else
        Fail(call, result);
}

GfxResult RecordingDevice::TestCooperativeLevel()
{
    Log("TestCooperativeLevel()");
    return cooperativeLevel_;
}

GfxResult RecordingDevice::Reset(const PresentParams& params)
{
    const std::string call =
        Text("Reset(%u, %u, %s, %u, %d)", params.backBufferWidth, params.backBufferHeight,
             FormatName(params.backBufferFormat).c_str(), params.backBufferCount, params.windowed ? 1 : 0);
    // A device that is lost cannot be reset yet. A level that is neither this nor kGfxOk goes on
    // and is cleared below.
    if (cooperativeLevel_ == kGfxDeviceLost)
        return Fail(call, kGfxDeviceLost);
    // The device's own bindings do not keep a resource alive across a reset; the caller's references do.
    ReleaseBindings();
    // Default-pool resources still alive make the reset fail, while managed and system-memory ones
    // survive it. The bindings released above stay released even when the call fails here.
    if (LiveResourceCount(Pool::Default) != 0)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    // State blocks and an unfinished recording end with the reset. The old implicit surfaces are
    // let go before CreateImplicitSurfaces makes new ones, and params_ must be assigned before
    // that call because it reads the size and formats from there.
    blocks_.clear();
    recording_.reset();
    for (GfxResource** slot : {&renderTarget_, &depthStencil_, &backBuffer_, &depthBuffer_})
        Hold(*slot, nullptr);
    params_ = params;
    state_.Reset();
    inScene_ = false;
    cooperativeLevel_ = kGfxOk;
    CreateImplicitSurfaces();
    return kGfxOk;
}

GfxResult RecordingDevice::Present()
{
    Log("Present()");
    ++presents_;
    // The back buffer is copied, not swapped, so its content is still there after Present. With
    // keepRecords_ off the copy is skipped and the front buffer keeps its old bytes.
    auto* back = keepRecords_ ? Find<RecordingSurface>(backBuffer_) : nullptr;
    if (back != nullptr)
        frontBuffer_ = back->Memory()->bytes;
    // A level other than kGfxOk reads as lost here, whereas TestCooperativeLevel tells the exact
    // one.
    return cooperativeLevel_ == kGfxOk ? kGfxOk : kGfxDeviceLost;
}

uint32_t RecordingDevice::GetAvailableTextureMem()
{
    Log("GetAvailableTextureMem()");
    // Adds up in 64 bits and answers 0 once the textures reach the budget, as the unsigned
    // difference would otherwise wrap to a huge number. Buffers and standalone surfaces cost
    // nothing here.
    uint64_t used = 0;
    for (const auto& [resource, record] : live_)
        used += record->textureBytes_;
    return used >= textureMemory_ ? 0 : static_cast<uint32_t>(textureMemory_ - used);
}

void RecordingDevice::SetCursorPosition(int32_t x, int32_t y)
{
    Log(Text("SetCursorPosition(%d, %d)", x, y));
}

bool RecordingDevice::ShowCursor(bool show)
{
    Log(Text("ShowCursor(%d)", show ? 1 : 0));
    const bool was = cursorShown_;
    cursorShown_ = show;
    return was;
}

GfxResult RecordingDevice::BeginScene()
{
    // Scenes do not nest, and the draw methods test the same flag through CheckDraw.
    if (inScene_)
        return Fail("BeginScene()", kGfxInvalidCall);
    Log("BeginScene()");
    inScene_ = true;
    return kGfxOk;
}

GfxResult RecordingDevice::EndScene()
{
    if (!inScene_)
        return Fail("EndScene()", kGfxInvalidCall);
    Log("EndScene()");
    inScene_ = false;
    return kGfxOk;
}

GfxResult RecordingDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    Log(Text("Clear(%u, 0x%08x, %g, %u)", flags, color, z, stencil));
    auto* target = Find<RecordingSurface>(renderTarget_);
    // Depth and stencil values go no further than the log. Pixels are written if the flags ask for
    // it, a target is bound and records are kept; the call reports success either way.
    if (!(flags & kClearTarget) || !target || !keepRecords_)
        return kGfxOk;
    const Format format = target->PixelFormat();
    LevelStore::Level* level = target->Memory();
    // The fill below writes 4 bytes a pixel, so targets in other formats are left as they are.
    if (!level || (format != Format::A8R8G8B8 && format != Format::X8R8G8B8))
        return kGfxOk;
    // Fill the viewport's part of the target.
    const Viewport& vp = state_.viewport;
    // The viewport is cut to the target, and a width or height of 0 reaches to the edge. On a
    // target 640 wide, x 600 and width 100 give x0 600 and x1 640, so 40 pixels a row. A viewport
    // that starts beyond the edge leaves nothing to fill.
    const uint32_t x0 = std::min(vp.x, level->width), y0 = std::min(vp.y, level->height);
    const uint32_t x1 = vp.width ? std::min(level->width, x0 + vp.width) : level->width;
    const uint32_t y1 = vp.height ? std::min(level->height, y0 + vp.height) : level->height;
    if (x0 >= x1 || y0 >= y1)
        return kGfxOk;
    // The first row pixel by pixel, then the others copied from it.
    uint8_t* first = &level->bytes[(size_t(y0) * level->width + x0) * 4];
    // Pixel (x, y) lies at byte (y * width + x) * 4, with no padding between rows: in a target 640
    // wide, (10, 2) is at 5160.
    for (uint32_t x = x0; x < x1; ++x)
        std::memcpy(first + size_t(x - x0) * 4, &color, 4);
    for (uint32_t y = y0 + 1; y < y1; ++y)
        std::memcpy(&level->bytes[(size_t(y) * level->width + x0) * 4], first, size_t(x1 - x0) * 4);
    return kGfxOk;
}

GfxResult RecordingDevice::SetRenderState(RenderStateId state, uint32_t value)
{
    const uint32_t s = static_cast<uint32_t>(state);
    const std::string call = Text("SetRenderState(%u, %u)", s, value);
    if (s >= kRenderStateCount)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    // While a state block is being recorded, the value goes into the block and the current state
    // stays as it is. The setters for stage states, transforms, viewport, lights, material, vertex
    // format and textures work the same way.
    if (recording_)
        recording_->renderStates[s] = value;
    else
        state_.renderStates[s] = value;
    return kGfxOk;
}

GfxResult RecordingDevice::SetTextureStageState(uint32_t stage, StageStateId state, uint32_t value)
{
    const uint32_t s = static_cast<uint32_t>(state);
    const std::string call = Text("SetTextureStageState(%u, %u, %u)", stage, s, value);
    if (stage >= kMaxTextureStages || s >= kStageStateCount)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    if (recording_)
        recording_->stageStates[{stage, s}] = value;
    else
        state_.stageStates[stage][s] = value;
    return kGfxOk;
}

GfxResult RecordingDevice::SetTransform(TransformId which, const Matrix4& matrix)
{
    const std::string call =
        Text("SetTransform(%u, %s)", static_cast<uint32_t>(which), MatrixText(matrix).c_str());
    // Asking for the slot doubles as the check of the id: null means that the state has no such
    // transform. During recording the slot is found but not written.
    Matrix4* slot = state_.Transform(which);
    if (!slot)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    if (recording_)
        recording_->transforms[static_cast<uint32_t>(which)] = matrix;
    else
        *slot = matrix;
    return kGfxOk;
}

GfxResult RecordingDevice::SetViewport(const Viewport& v)
{
    const std::string call =
        Text("SetViewport(%u, %u, %u, %u, %g, %g)", v.x, v.y, v.width, v.height, v.minZ, v.maxZ);
    // The depths must satisfy 0 <= minZ <= maxZ <= 1. The rectangle is not compared with the
    // target here; Clear cuts it to fit.
    if (v.minZ < 0 || v.maxZ > 1 || v.minZ > v.maxZ)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    if (recording_)
        recording_->viewport = v;
    else
        state_.viewport = v;
    return kGfxOk;
}

GfxResult RecordingDevice::SetGammaRamp(uint32_t flags, const GammaRamp& ramp)
{
    // The log line shows entries 0 and 255 of each colour; the full ramp is kept in gamma_.
    const std::string call = Text("SetGammaRamp(%u, %u %u %u .. %u %u %u)", flags, ramp.red[0], ramp.green[0],
                                  ramp.blue[0], ramp.red[255], ramp.green[255], ramp.blue[255]);
    if (!gammaAvailable_)
        return Fail(call, kGfxNotAvailable);
    Log(call);
    gamma_ = ramp;
    return kGfxOk;
}

GfxResult RecordingDevice::SetLight(uint32_t index, const Light& l)
{
    Log(Text("SetLight(%u, {%u d(%s) s(%s) a(%s) p(%s) dir(%s) r %g f %g att(%g %g %g) th %g ph %g})", index,
             static_cast<uint32_t>(l.type), ColorText(l.diffuse).c_str(), ColorText(l.specular).c_str(),
             ColorText(l.ambient).c_str(), VectorText(l.position).c_str(), VectorText(l.direction).c_str(),
             l.range, l.falloff, l.attenuation0, l.attenuation1, l.attenuation2, l.theta, l.phi));
    // Setting a light replaces its values and leaves its enabled flag alone, so a light that is on
    // stays on.
    if (recording_)
        recording_->lights[index] = l;
    else
        state_.lights[index].light = l;
    return kGfxOk;
}

GfxResult RecordingDevice::LightEnable(uint32_t index, bool enable)
{
    Log(Text("LightEnable(%u, %d)", index, enable ? 1 : 0));
    if (recording_)
        recording_->lightEnables[index] = enable;
    else
        state_.lights[index].enabled = enable; // enabling a light never set gives the default light
    return kGfxOk;
}

GfxResult RecordingDevice::SetMaterial(const Material& m)
{
    Log(Text("SetMaterial({d(%s) a(%s) s(%s) e(%s) p %g})", ColorText(m.diffuse).c_str(),
             ColorText(m.ambient).c_str(), ColorText(m.specular).c_str(), ColorText(m.emissive).c_str(),
             m.power));
    if (recording_)
        recording_->material = m;
    else
        state_.material = m;
    return kGfxOk;
}

GfxResult RecordingDevice::SetVertexFormat(uint32_t fvf)
{
    const std::string call = Text("SetVertexFormat(0x%x)", fvf);
    if (FvfStride(fvf) == 0)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    if (recording_)
        recording_->fvf = fvf;
    else
        state_.fvf = fvf;
    return kGfxOk;
}

GfxResult RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    const std::string call = Text("SetStreamSource(%u, %s, %u)", stream, NameOf(buffer).c_str(), stride);
    // Stream 0 is the one stream accepted. A null buffer unbinds it. The stride is stored
    // unchecked and compared with the vertex format at the draw.
    if (stream != 0 || (buffer && !Find<RecordingVertexBuffer>(buffer)))
        return Fail(call, kGfxInvalidCall);
    Log(call);
    Hold(stream_, buffer);
    streamStride_ = stride;
    return kGfxOk;
}

GfxResult RecordingDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertex)
{
    const std::string call = Text("SetIndices(%s, %u)", NameOf(buffer).c_str(), baseVertex);
    if (buffer && !Find<RecordingIndexBuffer>(buffer))
        return Fail(call, kGfxInvalidCall);
    Log(call);
    Hold(indices_, buffer);
    // DrawIndexedPrimitive adds this to the index values; the other draws do not use it.
    baseVertex_ = baseVertex;
    return kGfxOk;
}

GfxResult RecordingDevice::CheckDraw(const std::string& call, PrimitiveType type, uint32_t primCount,
                                     uint32_t stride)
{
    // A primCount of 0 passes, but a higher count that yields no vertices is refused. Failures are
    // logged here, so the draw methods just hand the result on.
    if (!inScene_ || (primCount != 0 && VerticesForPrimitives(type, primCount) == 0))
        return Fail(call, kGfxInvalidCall);
    // Without a vertex program the vertices are read as the vertex format says, so the stride must match it.
    if (!programs_[0] && (state_.fvf == 0 || FvfStride(state_.fvf) != stride))
        return Fail(call, kGfxInvalidCall);
    return kGfxOk;
}

void RecordingDevice::RecordDraw(DrawRecord record, uint32_t primCount)
{
    // Fills in the field that the draws leave at 0. With a vertex program bound it stays 0, since
    // the vertex format plays no part then.
    record.fvf = programs_[0] ? 0 : state_.fvf;
    primitives_ += primCount;
    if (keepRecords_)
        draws_.push_back(std::move(record));
}

GfxResult RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primCount)
{
    const std::string call =
        Text("DrawPrimitive(%u, %u, %u)", static_cast<uint32_t>(type), startVertex, primCount);
    if (GfxResult r = CheckDraw(call, type, primCount, streamStride_))
        return r;
    auto* vb = Find<RecordingVertexBuffer>(stream_);
    const uint64_t count = VerticesForPrimitives(type, primCount);
    // A locked buffer cannot be drawn from. The end of the range is computed in 64 bits, as it
    // could wrap in 32: 6 vertices from vertex 3 at stride 20 need (3 + 6) * 20 = 180 bytes.
    if (!vb || vb->store_.locked || streamStride_ == 0 ||
        (uint64_t(startVertex) + count) * streamStride_ > vb->store_.bytes.size())
        return Fail(call, kGfxInvalidCall);
    Log(call);
    DrawRecord record{type, primCount, streamStride_, 0, startVertex, {}, {}};
    // The vertices are copied, so the record keeps what was drawn even if the buffer is rewritten
    // later. In the example above the copy starts at byte 60 and takes 120.
    const uint8_t* from = vb->store_.bytes.data() + size_t(startVertex) * streamStride_;
    record.vertices.assign(from, from + size_t(count) * streamStride_);
    RecordDraw(std::move(record), primCount);
    return kGfxOk;
}

GfxResult RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                                uint32_t startIndex, uint32_t primCount)
{
    const std::string call = Text("DrawIndexedPrimitive(%u, %u, %u, %u, %u)", static_cast<uint32_t>(type),
                                  minIndex, numVertices, startIndex, primCount);
    if (GfxResult r = CheckDraw(call, type, primCount, streamStride_))
        return r;
    auto* vb = Find<RecordingVertexBuffer>(stream_);
    auto* ib = Find<RecordingIndexBuffer>(indices_);
    if (!vb || !ib || vb->store_.locked || ib->store_.locked || streamStride_ == 0)
        return Fail(call, kGfxInvalidCall);
    const uint64_t count = VerticesForPrimitives(type, primCount);
    const uint32_t indexSize = ib->IndexSize();
    // Index values count from baseVertex_, so the range starts at baseVertex_ + minIndex. With
    // baseVertex_ 100, minIndex 4 and numVertices 8, vertices 104 to 111 are used.
    const uint64_t first = uint64_t(baseVertex_) + minIndex;
    if ((uint64_t(startIndex) + count) * indexSize > ib->store_.bytes.size() ||
        (first + numVertices) * streamStride_ > vb->store_.bytes.size())
        return Fail(call, kGfxInvalidCall);
    DrawRecord record{type, primCount, streamStride_, 0, static_cast<uint32_t>(first), {}, {}};
    for (uint64_t i = 0; i < count; ++i) {
        // Starts at 0 because a 16-bit index fills just two of the four bytes, the low ones on a
        // little-endian machine.
        uint32_t index = 0;
        std::memcpy(&index, &ib->store_.bytes[size_t((startIndex + i) * indexSize)], indexSize);
        // Every index must lie within the vertex range the draw declares.
        if (index < minIndex || index - minIndex >= numVertices)
            return Fail(call, kGfxInvalidCall);
        // Stored as read, not rebased: an index refers to recorded vertex index - minIndex, so
        // with minIndex 4, index 6 means the third one.
        record.indices.push_back(index);
    }
    // Logged once the indices have passed, so a refused draw leaves a single error line and no
    // success before it.
    Log(call);
    const uint8_t* from = vb->store_.bytes.data() + size_t(first) * streamStride_;
    record.vertices.assign(from, from + size_t(numVertices) * streamStride_);
    RecordDraw(std::move(record), primCount);
    return kGfxOk;
}

GfxResult RecordingDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primCount, const void* vertices,
                                           uint32_t stride)
{
    const std::string call =
        Text("DrawPrimitiveUP(%u, %u, %u)", static_cast<uint32_t>(type), primCount, stride);
    if (GfxResult r = CheckDraw(call, type, primCount, stride))
        return r;
    // Caller memory has no known size to check against; the pointer must cover
    // VerticesForPrimitives(type, primCount) * stride bytes.
    if (!vertices || stride == 0)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    // A draw from caller memory leaves no stream, no indices and a stride of 0 behind, so a later
    // DrawPrimitive fails until SetStreamSource is called again.
    Hold(stream_, nullptr);
    Hold(indices_, nullptr);
    streamStride_ = 0;
    const size_t bytes = size_t(VerticesForPrimitives(type, primCount)) * stride;
    const auto* from = static_cast<const uint8_t*>(vertices);
    RecordDraw(DrawRecord{type, primCount, stride, 0, 0, std::vector<uint8_t>(from, from + bytes), {}},
               primCount);
    return kGfxOk;
}

GfxResult RecordingDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                                  uint32_t primCount, const void* indices, Format indexFormat,
                                                  const void* vertices, uint32_t stride)
{
    const std::string call =
        Text("DrawIndexedPrimitiveUP(%u, %u, %u, %u, %s, %u)", static_cast<uint32_t>(type), minIndex,
             numVertices, primCount, FormatName(indexFormat).c_str(), stride);
    if (GfxResult r = CheckDraw(call, type, primCount, stride))
        return r;
    if (!indices || !vertices || stride == 0 ||
        (indexFormat != Format::Index16 && indexFormat != Format::Index32))
        return Fail(call, kGfxInvalidCall);
    const uint32_t indexSize = indexFormat == Format::Index32 ? 4 : 2;
    const uint32_t count = VerticesForPrimitives(type, primCount);
    DrawRecord record{type, primCount, stride, 0, minIndex, {}, {}};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        std::memcpy(&index, static_cast<const uint8_t*>(indices) + size_t(i) * indexSize, indexSize);
        // With minIndex 4 and numVertices 8, the values 4 to 11 pass. The first comparison keeps
        // index - minIndex from wrapping for a smaller index.
        if (index < minIndex || index - minIndex >= numVertices)
            return Fail(call, kGfxInvalidCall);
        record.indices.push_back(index);
    }
    Log(call);
    Hold(stream_, nullptr);
    Hold(indices_, nullptr);
    streamStride_ = 0;
    // vertices points at vertex 0, not at minIndex, so the copy skips the vertices before the
    // range: at minIndex 4 and stride 20 it starts at byte 80.
    const auto* from = static_cast<const uint8_t*>(vertices) + size_t(minIndex) * stride;
    record.vertices.assign(from, from + size_t(numVertices) * stride);
    RecordDraw(std::move(record), primCount);
    return kGfxOk;
}

GfxResult RecordingDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool,
                                              VertexBuffer** out)
{
    const std::string call =
        Text("CreateVertexBuffer(%u, 0x%x, 0x%x, %u)", bytes, usage, fvf, static_cast<uint32_t>(pool));
    // An fvf of 0 is accepted and leaves the buffer without a vertex format; another value must
    // describe a vertex. On failure out is not written.
    if (!out || bytes == 0 || (fvf != 0 && FvfStride(fvf) == 0))
        return Fail(call, kGfxInvalidCall);
    auto* vb = new RecordingVertexBuffer(this, bytes, usage, fvf, pool);
    Log(call + " -> " + Register(vb, vb, "vb"));
    *out = vb;
    return kGfxOk;
}

GfxResult RecordingDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool,
                                             IndexBuffer** out)
{
    const std::string call = Text("CreateIndexBuffer(%u, 0x%x, %s, %u)", bytes, usage,
                                  FormatName(format).c_str(), static_cast<uint32_t>(pool));
    if (!out || bytes == 0 || (format != Format::Index16 && format != Format::Index32))
        return Fail(call, kGfxInvalidCall);
    auto* ib = new RecordingIndexBuffer(this, bytes, usage, format, pool);
    Log(call + " -> " + Register(ib, ib, "ib"));
    *out = ib;
    return kGfxOk;
}

GfxResult RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                         Format format, Pool pool, Texture** out)
{
    const std::string call = Text("CreateTexture(%u, %u, %u, 0x%x, %s, %u)", width, height, levels, usage,
                                  FormatName(format).c_str(), static_cast<uint32_t>(pool));
    const bool renderTarget = (usage & kUsageRenderTarget) != 0;
    if (!out || width == 0 || height == 0 || width > caps_.maxTextureWidth ||
        height > caps_.maxTextureHeight || !IsColorFormat(format) ||
        (renderTarget && (pool != Pool::Default || IsBlockCompressed(format))))
        return Fail(call, kGfxInvalidCall);
    // Tested after the arguments, so a call that is wrong in itself gives kGfxInvalidCall even for
    // a refused format.
    if (refusedFormats_.count(format))
        return Fail(call, kGfxNotAvailable);
    // Zero levels, or more than the full chain, mean the full chain: with a chain of 9, levels 0
    // and 12 give 9 and levels 3 gives 3.
    const uint32_t chain = MipChainLength(width, height);
    auto* texture = new RecordingTexture(this, pool);
    texture->store_.format = format;
    texture->store_.usage = usage;
    texture->store_.pool = pool;
    texture->store_.Init(width, height, levels == 0 || levels > chain ? chain : levels, 1);
    texture->textureBytes_ = texture->store_.TotalBytes();
    Log(call + " -> " + Register(texture, texture, "tex"));
    *out = texture;
    return kGfxOk;
}

GfxResult RecordingDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                                             Pool pool, CubeTexture** out)
{
    const std::string call = Text("CreateCubeTexture(%u, %u, 0x%x, %s, %u)", edge, levels, usage,
                                  FormatName(format).c_str(), static_cast<uint32_t>(pool));
    if (!out || edge == 0 || edge > caps_.maxTextureWidth || !IsColorFormat(format) ||
        ((usage & kUsageRenderTarget) && pool != Pool::Default))
        return Fail(call, kGfxInvalidCall);
    if (refusedFormats_.count(format))
        return Fail(call, kGfxNotAvailable);
    const uint32_t chain = MipChainLength(edge, edge);
    auto* cube = new RecordingCubeTexture(this, pool);
    cube->store_.format = format;
    cube->store_.usage = usage;
    cube->store_.pool = pool;
    // The levels are stored once per face, so the bytes counted next cover the whole cube.
    cube->store_.Init(edge, edge, levels == 0 || levels > chain ? chain : levels, kCubeFaceCount);
    cube->textureBytes_ = cube->store_.TotalBytes();
    Log(call + " -> " + Register(cube, cube, "cube"));
    *out = cube;
    return kGfxOk;
}

GfxResult RecordingDevice::CreateImageSurface(uint32_t width, uint32_t height, Format format, Surface** out)
{
    const std::string call =
        Text("CreateImageSurface(%u, %u, %s)", width, height, FormatName(format).c_str());
    if (!out || width == 0 || height == 0 || !IsColorFormat(format))
        return Fail(call, kGfxInvalidCall);
    // With usage 0 and system memory, such a surface cannot become a render target, does not hold
    // up Reset and does not count as texture memory.
    auto* surface = new RecordingSurface(this, width, height, format, 0, Pool::SystemMem);
    Log(call + " -> " + Register(surface, surface, "surf"));
    *out = surface;
    return kGfxOk;
}

GfxResult RecordingDevice::SetTexture(uint32_t stage, BaseTexture* texture)
{
    const std::string call = Text("SetTexture(%u, %s)", stage, NameOf(texture).c_str());
    if (stage >= kMaxTextureStages || (texture && !Find<TextureCore>(texture)))
        return Fail(call, kGfxInvalidCall);
    Log(call);
    if (recording_)
        recording_->SetTexture(stage, texture);
    else
        Hold(textures_[stage], texture);
    return kGfxOk;
}

BaseTexture* RecordingDevice::GetTexture(uint32_t stage) const
{
    if (stage >= kMaxTextureStages || !textures_[stage])
        return nullptr;
    auto* core = Find<TextureCore>(textures_[stage]);
    if (!core)
        return nullptr;
    // TextureCore and BaseTexture are unrelated bases, so the way from one to the other leads
    // through the concrete class, chosen by kind_. No reference is added for the caller.
    if (core->kind_ == RecordingResource::Kind::Texture)
        return static_cast<RecordingTexture*>(core);
    return static_cast<RecordingCubeTexture*>(core);
}

GfxResult RecordingDevice::GetRenderTarget(Surface** out)
{
    auto* target = Find<RecordingSurface>(renderTarget_);
    if (!out || !target)
        return Fail("GetRenderTarget()", kGfxInvalidCall);
    // The caller gets a reference of its own and has to release it.
    target->AddRef();
    *out = target;
    Log("GetRenderTarget() -> " + target->name_);
    return kGfxOk;
}

GfxResult RecordingDevice::GetDepthStencilSurface(Surface** out)
{
    auto* depth = Find<RecordingSurface>(depthStencil_);
    // Having no depth surface is a normal state, hence kGfxNotAvailable where GetRenderTarget
    // gives kGfxInvalidCall.
    if (!out || !depth)
        return Fail("GetDepthStencilSurface()", kGfxNotAvailable);
    depth->AddRef();
    *out = depth;
    Log("GetDepthStencilSurface() -> " + depth->name_);
    return kGfxOk;
}

GfxResult RecordingDevice::SetRenderTarget(Surface* color, Surface* depth)
{
    const std::string call = Text("SetRenderTarget(%s, %s)", NameOf(color).c_str(), NameOf(depth).c_str());
    auto* c = Find<RecordingSurface>(color);
    auto* d = Find<RecordingSurface>(depth);
    // Null skips the test for either surface. One that is given must belong to this device and
    // carry the matching usage bit; a texture level reports the usage of its texture.
    if ((color && (!c || !(c->GetDesc().usage & kUsageRenderTarget))) ||
        (depth && (!d || !(d->GetDesc().usage & kUsageDepthStencil))))
        return Fail(call, kGfxInvalidCall);
    Log(call);
    // A null color keeps the current target and viewport. A new target sets the viewport to its
    // full size, so one set before this call is lost.
    if (c) {
        Hold(renderTarget_, c);
        const SurfaceDesc desc = c->GetDesc();
        state_.viewport = Viewport{0, 0, desc.width, desc.height, 0, 1};
    }
    // Unlike color, a null depth is taken literally and leaves no depth surface bound.
    Hold(depthStencil_, d);
    return kGfxOk;
}

GfxResult RecordingDevice::CopyFrontBuffer(Surface* destination)
{
    const std::string call = Text("CopyFrontBuffer(%s)", NameOf(destination).c_str());
    auto* dest = Find<RecordingSurface>(destination);
    auto* back = Find<RecordingSurface>(backBuffer_);
    if (!dest || !back || dest->PixelFormat() != Format::A8R8G8B8)
        return Fail(call, kGfxInvalidCall);
    LevelStore::Level* to = dest->Memory();
    LevelStore::Level* from = back->Memory();
    // The byte sizes are compared as well, because the front buffer has the back buffer's format:
    // 640 by 480 at 2 bytes a pixel is 614400 bytes, against 1228800 in the destination.
    if (to->width != from->width || to->height != from->height || frontBuffer_.size() != to->bytes.size())
        return Fail(call, kGfxInvalidCall);
    Log(call);
    // This is the image kept by Present, not what has been drawn into the back buffer since.
    to->bytes = frontBuffer_;
    // The fourth byte of an X8R8G8B8 pixel carries no meaning, but in the A8R8G8B8 destination it
    // is alpha, so it is made opaque.
    if (back->PixelFormat() == Format::X8R8G8B8)
        for (size_t i = 3; i < to->bytes.size(); i += 4)
            to->bytes[i] = 0xFF;
    return kGfxOk;
}

GfxResult RecordingDevice::CreateProgram(ProgramStage stage, const std::string& source,
                                         const std::string& entry, const VertexDeclaration* declaration,
                                         Program** out, std::string* listing)
{
    const char* stageName = stage == ProgramStage::Vertex ? "vertex" : "pixel";
    const std::string call =
        Text("CreateProgram(%s, %zu bytes, %s)", stageName, source.size(), entry.c_str());
    std::string text;
    // The first failing test decides the result and its text. Parsing comes last, so its messages
    // appear just for calls that are otherwise valid.
    GfxResult result = kGfxOk;
    std::vector<ProgramParameter> parameters;
    if (!out)
        result = kGfxInvalidCall;
    else if (programsRefused_)
        result = kGfxNotAvailable, text = "programs are not supported by this device";
    else if (entry != "main")
        result = kGfxFail, text = "the entry point must be main";
    else if (stage == ProgramStage::Vertex && (!declaration || DeclarationStride(*declaration) == 0))
        result = kGfxInvalidCall, text = "a vertex program needs a vertex declaration";
    else if (!ReadProgramParameters(source, parameters, text))
        result = kGfxFail;
    // Written on success too, as empty text, so a listing from an earlier call does not linger.
    if (listing)
        *listing = text;
    if (result)
        return Fail(call, result);
    auto* program = new RecordingProgram(this, stage, std::move(parameters));
    Log(call + " -> " + Register(program, program, "prog"));
    *out = program;
    return kGfxOk;
}

GfxResult RecordingDevice::SetProgram(ProgramStage stage, Program* program)
{
    const std::string call = Text("SetProgram(%s, %s)", stage == ProgramStage::Vertex ? "vertex" : "pixel",
                                  NameOf(program).c_str());
    // Find comes first, so Stage() is called just on a program that this device knows. A null
    // program unbinds the stage.
    if (program && (!Find<RecordingProgram>(program) || program->Stage() != stage))
        return Fail(call, kGfxInvalidCall);
    Log(call);
    Hold(programs_[static_cast<uint32_t>(stage)], program);
    return kGfxOk;
}

GfxResult RecordingDevice::SetProgramUniform(Program* program, uint32_t parameter, const float* values,
                                             uint32_t count)
{
    // Built by appending, so a long list of values is not cut by the limit in Text. The loop tests
    // values so that a call with a null pointer can be logged before it is refused.
    std::string call = Text("SetProgramUniform(%s, %u,", NameOf(program).c_str(), parameter);
    for (uint32_t i = 0; values && i < count; ++i)
        call += Text(" %g", values[i]);
    call += ")";
    auto* p = Find<RecordingProgram>(program);
    if (!p || !values || count == 0 || parameter >= p->Parameters().size() ||
        !p->Parameters()[parameter].uniform)
        return Fail(call, kGfxInvalidCall);
    Log(call);
    // The values are copied and replace what was set before, in length too. They stay until Forget
    // removes them with the program.
    uniforms_[{program, parameter}].assign(values, values + count);
    return kGfxOk;
}

GfxResult RecordingDevice::SetProgramTexture(Program* program, uint32_t parameter, BaseTexture* texture)
{
    const std::string call =
        Text("SetProgramTexture(%s, %u, %s)", NameOf(program).c_str(), parameter, NameOf(texture).c_str());
    auto* p = Find<RecordingProgram>(program);
    if (!p || parameter >= p->Parameters().size() || (texture && !Find<TextureCore>(texture)))
        return Fail(call, kGfxInvalidCall);
    // The call is checked and logged, and nothing is held, so the texture's lifetime stays with
    // its other owners.
    Log(call);
    return kGfxOk;
}

std::vector<float> RecordingDevice::ProgramUniform(const Program* program, uint32_t parameter) const
{
    auto it = uniforms_.find({program, parameter});
    // An empty vector means that no value was set for this parameter, or that the program has been
    // released.
    return it == uniforms_.end() ? std::vector<float>() : it->second;
}

} // namespace platform
