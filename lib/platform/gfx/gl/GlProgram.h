// A vertex or pixel program of the GL device: GLSL source compiled into one shader stage, its parameters
// and the uniform values set on it.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/gl/GlHeaders.h"
#include "platform/gfx/gl/GlResources.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The stage is linked, when drawn, with the device's generated fixed-function code for the other stage (or
// with the other stage's program). A vertex program reads its inputs from the attribute locations its
// declaration's registers name and writes gl_Position in the device's clip space (depth 0..w, y up, as the
// projection transform makes it); the device turns that into GL's. For the fixed-function fragment stage it
// may write vDiffuse, vSpecular (vec4), vFogDepth (float) and vTex0..vTex7 (vec4); what it does not write
// reads as white, none, the fragment's depth and zero. A pixel program may read those same values from the
// fixed-function vertex stage. Uniform values are kept here and sent when a draw uses the program; a sampler
// takes the texture stage its binding names (layout(binding = N), 0 without one).
class GlProgram final : public Program, public GlResourceBase {
public:
    static bool Accepts(Kind kind) { return kind == Kind::Program; }

    GlProgram(GlDevice* device, ProgramStage stage, uint32_t id);
    ~GlProgram() override;

    ProgramStage Stage() const override { return stage_; }
    const std::vector<ProgramParameter>& Parameters() const override { return parameters_; }
    void OnFinalRelease() override;
    void DropGl() override;

    // Compiles the source and lists its parameters; false with the compiler's or linker's log. The
    // context is current.
    bool Compile(const std::string& source, std::string& listing);
    // Stores a uniform's value (as many floats as it takes, the rest left as they were); false for a
    // parameter that is not a uniform with a value.
    bool SetValue(uint32_t parameter, const float* values, uint32_t count);
    // Sends every value set so far to the uniforms of a linked program that contains this stage; locations
    // holds the location of each parameter there (-1 for none).
    void Upload(GLuint linked, const std::vector<GLint>& locations) const;
    // The uniforms' locations in a linked program that contains this stage, and their samplers' units set.
    std::vector<GLint> Locate(GLuint linked) const;

    // What a uniform parameter is in GL terms.
    struct Uniform {
        GLenum type = 0;
        GLint arraySize = 1;
        GLint unit = -1; // texture stage of a sampler
        std::vector<float> values;
        bool set = false;
    };

    const uint32_t id_;
    const ProgramStage stage_;
    GLuint shader_ = 0;
    VertexDeclaration declaration_;
    std::vector<ProgramParameter> parameters_;
    std::vector<Uniform> uniforms_; // beside parameters_
    std::set<std::string> outputs_;
    uint64_t generation_ = 1; // advanced by every value set
};

} // namespace platform
