// Compiling a program stage, listing its parameters through GL's program interface query, and sending its
// uniform values.
#include "platform/gfx/gl/GlProgram.h"

#include "platform/gfx/gl/GlDevice.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The uniform the device's own epilogue of a vertex program reads: the pixel-centre shift of the viewport.
constexpr const char* kPixelShiftName = "vlPixelShift";

// The program's main becomes vlUserMain; the device's main calls it and turns its clip-space position into
// GL's (depth -w..w, rows from the top of the target, pixel centres on integers).
std::string WrapVertexSource(const std::string& source)
{
    // The #define may not go before #version, which GLSL wants ahead of all other code, so
    // insertAt is the start of the line after it: for "#version 330\n" the newline is at 12 and
    // insertAt is 13. Without a #version it stays 0.
    size_t insertAt = 0;
    const size_t version = source.find("#version");
    if (version != std::string::npos) {
        const size_t end = source.find('\n', version);
        insertAt = end == std::string::npos ? source.size() : end + 1;
    }
    std::string text = source.substr(0, insertAt);
    // A #version line that ends the source without a newline would otherwise run into the #define,
    // and a directive must start on its own line.
    if (insertAt == source.size() && insertAt > 0 && text.back() != '\n')
        text += '\n';
    // The macro renames main in the caller's text only. It is undefined again before the device's
    // main, which would otherwise be renamed too and leave the shader without an entry point.
    text += "#define main vlUserMain\n";
    text += source.substr(insertAt);
    // The shift is multiplied by w so that it is a constant offset after the perspective divide.
    // Depth becomes 2z - w: with w = 2, z = 0 gives -2, z = 1 gives 0 and z = 2 gives 2. The
    // uniform's name must match kPixelShiftName, by which Compile keeps it out of the parameter
    // list.
    text += "\n#undef main\nuniform vec2 vlPixelShift;\nvoid main()\n{\n    vlUserMain();\n"
            "    gl_Position = vec4(gl_Position.x + vlPixelShift.x * gl_Position.w,\n"
            "                       -gl_Position.y + vlPixelShift.y * gl_Position.w,\n"
            "                       2.0 * gl_Position.z - gl_Position.w, gl_Position.w);\n}\n";
    return text;
}

// GL's length counts the terminating NUL and is 0 when there is no log. The string holds at least
// one character and is then cut at the first NUL, so no log gives an empty string.
std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// Works as ShaderLog does, but reads the linker's messages.
std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// Components of one value of a uniform type; 0 for samplers and types without float components.
uint32_t Components(GLenum type)
{
    switch (type) {
    case GL_FLOAT:
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_BOOL:
        return 1;
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_UNSIGNED_INT_VEC2:
    case GL_BOOL_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_UNSIGNED_INT_VEC3:
    case GL_BOOL_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
    case GL_INT_VEC4:
    case GL_UNSIGNED_INT_VEC4:
    case GL_BOOL_VEC4:
    case GL_FLOAT_MAT2:
        return 4;
    // The first number is the columns and the second the rows: 2 columns of 3 rows make 6 floats.
    case GL_FLOAT_MAT2x3:
    case GL_FLOAT_MAT3x2:
        return 6;
    case GL_FLOAT_MAT2x4:
    case GL_FLOAT_MAT4x2:
        return 8;
    case GL_FLOAT_MAT3:
        return 9;
    case GL_FLOAT_MAT3x4:
    case GL_FLOAT_MAT4x3:
        return 12;
    case GL_FLOAT_MAT4:
        return 16;
    // A count of 0 ends up in the parameter's floats, which makes SetValue refuse it.
    default:
        return 0;
    }
}

// Compile reads a texture unit for these types only; any other type keeps unit -1, which Locate
// skips.
bool IsSampler(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_ARRAY:
        return true;
    default:
        return false;
    }
}

// Calls fn(index, name) for every active resource of an interface, leaving out GL's own names.
template <class Fn> void ForEachResource(GLuint program, GLenum interface, Fn fn)
{
    GLint count = 0;
    glGetProgramInterfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        glGetProgramResourceName(program, interface, GLuint(i), sizeof name, nullptr, name);
        std::string text = name;
        if (text.starts_with("gl_"))
            continue;
        // GL lists an array under its first element, so "bones[0]" becomes "bones".
        // glGetUniformLocation accepts the short name as well.
        if (text.size() > 3 && text.ends_with("[0]"))
            text.resize(text.size() - 3);
        fn(GLuint(i), text);
    }
}

} // namespace

GlProgram::GlProgram(GlDevice* device, ProgramStage stage, uint32_t id)
    : GlResourceBase(device, Kind::Program, Pool::Managed), id_(id), stage_(stage)
{
}

GlProgram::~GlProgram() = default;

// The device drops the linked programs that contain this id before Finish deletes the shader and
// takes the resource off the device's list.
void GlProgram::OnFinalRelease()
{
    if (device_)
        device_->ForgetProgram(id_);
    Finish();
}

// Clearing the name makes a second call do nothing.
void GlProgram::DropGl()
{
    if (shader_)
        glDeleteShader(shader_);
    shader_ = 0;
}

// Links the stage alone into a temporary program and fills the lists from its interface: inputs
// first, then uniforms, then outputs. That order gives the parameter indices SetValue takes. Runs
// once per object, since it appends to the lists and overwrites shader_. After a failure shader_
// stays set for DropGl to delete; after success listing holds the compiler's log, which can carry
// warnings.
bool GlProgram::Compile(const std::string& source, std::string& listing)
{
    const bool vertex = stage_ == ProgramStage::Vertex;
    // The inserted #define moves the lines after it down by one, so line numbers in a vertex
    // program's log are one higher than in the caller's source.
    const std::string text = vertex ? WrapVertexSource(source) : source;
    shader_ = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const char* pointer = text.c_str();
    glShaderSource(shader_, 1, &pointer, nullptr);
    glCompileShader(shader_);
    GLint ok = 0;
    glGetShaderiv(shader_, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        listing = ShaderLog(shader_);
        return false;
    }

    // The stage linked alone tells its parameters; linked as a separable stage it keeps the inputs and
    // outputs that another stage would read, and the uniforms that feed them.
    const GLuint probe = glCreateProgram();
    // Takes effect at the next link, so it must come before glLinkProgram.
    glProgramParameteri(probe, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(probe, shader_);
    glLinkProgram(probe);
    glDetachShader(probe, shader_);
    glGetProgramiv(probe, GL_LINK_STATUS, &ok);
    if (!ok) {
        listing = ProgramLog(probe);
        glDeleteProgram(probe);
        return false;
    }
    listing = ShaderLog(shader_);
    // Inputs have no value, but the blank entry keeps uniforms_ at the same indices as
    // parameters_.
    ForEachResource(probe, GL_PROGRAM_INPUT, [&](GLuint, const std::string& name) {
        parameters_.push_back({name, false, false, 0});
        uniforms_.emplace_back();
    });
    ForEachResource(probe, GL_UNIFORM, [&](GLuint index, const std::string& name) {
        // The values come back in this order: type, array size, block index (-1 outside a block),
        // location.
        const GLenum properties[] = {GL_TYPE, GL_ARRAY_SIZE, GL_BLOCK_INDEX, GL_LOCATION};
        GLint values[4] = {};
        glGetProgramResourceiv(probe, GL_UNIFORM, index, 4, properties, 4, nullptr, values);
        // Members of uniform blocks take buffers, which nothing here fills.
        if (values[2] != -1 || name == kPixelShiftName)
            return;
        Uniform uniform;
        uniform.type = GLenum(values[0]);
        uniform.arraySize = std::max(values[1], 1);
        // A vec4 array of 3 takes 4 * 3 = 12 floats; a sampler takes 0.
        const uint32_t floats = Components(uniform.type) * uint32_t(uniform.arraySize);
        if (IsSampler(uniform.type))
            glGetUniformiv(probe, values[3], &uniform.unit);
        // The zeros are not sent until SetValue marks the uniform as set, so an initialiser
        // written in the GLSL source holds until then.
        uniform.values.assign(floats, 0.0f);
        parameters_.push_back({name, true, false, floats});
        uniforms_.push_back(std::move(uniform));
    });
    ForEachResource(probe, GL_PROGRAM_OUTPUT, [&](GLuint, const std::string& name) {
        parameters_.push_back({name, false, true, 0});
        uniforms_.emplace_back();
        outputs_.insert(name);
    });
    glDeleteProgram(probe);
    return true;
}

// Needs no GL context, as it changes only the kept copy. Inputs, outputs and samplers have no
// floats and are refused.
bool GlProgram::SetValue(uint32_t parameter, const float* values, uint32_t count)
{
    if (parameter >= parameters_.size() || !values || count == 0 || parameters_[parameter].floats == 0)
        return false;
    Uniform& uniform = uniforms_[parameter];
    // Surplus floats are dropped. Two floats for a vec4 replace x and y and leave z and w.
    std::copy(values, values + std::min<size_t>(count, uniform.values.size()), uniform.values.begin());
    uniform.set = true;
    // The device compares this with the generation it last sent to each linked program, so without
    // it a draw would keep the old value.
    ++generation_;
    return true;
}

// The result runs beside parameters_, with -1 for inputs, outputs and uniforms the linker removed.
// Locations are asked for again in each linked program because they can differ from the probe's.
std::vector<GLint> GlProgram::Locate(GLuint linked) const
{
    std::vector<GLint> locations(parameters_.size(), -1);
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (!parameters_[i].uniform)
            continue;
        locations[i] = glGetUniformLocation(linked, parameters_[i].name.c_str());
        // Samplers have no floats, so Upload never sends them; their units are set here.
        if (locations[i] >= 0 && uniforms_[i].unit >= 0)
            glProgramUniform1i(linked, locations[i], uniforms_[i].unit);
    }
    return locations;
}

// The glProgramUniform calls write to the linked program without binding it. The locations must
// come from Locate for that same program.
void GlProgram::Upload(GLuint linked, const std::vector<GLint>& locations) const
{
    for (size_t i = 0; i < uniforms_.size() && i < locations.size(); ++i) {
        const Uniform& u = uniforms_[i];
        const GLint at = locations[i];
        if (!u.set || at < 0)
            continue;
        const float* v = u.values.data();
        // GL counts array elements here, not floats: a vec4 array of 3 passes 3.
        const GLsizei n = u.arraySize;
        switch (u.type) {
        case GL_FLOAT:
            glProgramUniform1fv(linked, at, n, v);
            break;
        case GL_FLOAT_VEC2:
            glProgramUniform2fv(linked, at, n, v);
            break;
        case GL_FLOAT_VEC3:
            glProgramUniform3fv(linked, at, n, v);
            break;
        case GL_FLOAT_VEC4:
            glProgramUniform4fv(linked, at, n, v);
            break;
        // Matrices come row by row, so that a program multiplies them as matrix * vector.
        case GL_FLOAT_MAT2:
            glProgramUniformMatrix2fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_FLOAT_MAT3:
            glProgramUniformMatrix3fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_FLOAT_MAT4:
            glProgramUniformMatrix4fv(linked, at, n, GL_TRUE, v);
            break;
        // With 2 columns and 3 rows, the six floats are read as three rows of two.
        case GL_FLOAT_MAT2x3:
            glProgramUniformMatrix2x3fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_FLOAT_MAT3x2:
            glProgramUniformMatrix3x2fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_FLOAT_MAT2x4:
            glProgramUniformMatrix2x4fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_FLOAT_MAT4x2:
            glProgramUniformMatrix4x2fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_FLOAT_MAT3x4:
            glProgramUniformMatrix3x4fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_FLOAT_MAT4x3:
            glProgramUniformMatrix4x3fv(linked, at, n, GL_TRUE, v);
            break;
        case GL_UNSIGNED_INT:
        case GL_UNSIGNED_INT_VEC2:
        case GL_UNSIGNED_INT_VEC3:
        case GL_UNSIGNED_INT_VEC4: {
            std::vector<GLuint> whole(u.values.size());
            // Negative values become 0 because an unsigned uniform cannot hold them: -2.0 gives 0
            // and 2.6 gives 3.
            for (size_t k = 0; k < whole.size(); ++k)
                whole[k] = GLuint(std::max(0L, std::lround(u.values[k])));
            const uint32_t c = Components(u.type);
            (c == 1   ? glProgramUniform1uiv
             : c == 2 ? glProgramUniform2uiv
             : c == 3 ? glProgramUniform3uiv
                      : glProgramUniform4uiv)(linked, at, n, whole.data());
            break;
        }
        default: {
            // Integer and boolean uniforms take the values rounded.
            const uint32_t c = Components(u.type);
            if (c == 0 || c > 4)
                break;
            std::vector<GLint> whole(u.values.size());
            // lround takes halves away from zero: 1.5 gives 2 and -1.5 gives -2. For a boolean,
            // 0.4 gives false and 0.5 gives true.
            for (size_t k = 0; k < whole.size(); ++k)
                whole[k] = GLint(std::lround(u.values[k]));
            (c == 1   ? glProgramUniform1iv
             : c == 2 ? glProgramUniform2iv
             : c == 3 ? glProgramUniform3iv
                      : glProgramUniform4iv)(linked, at, n, whole.data());
            break;
        }
        }
    }
}

} // namespace platform
