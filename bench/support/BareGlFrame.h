// A captured frame drawn again with bare GL calls on the current context: the same vertex and index bytes
// in GL buffers, the same texels in GL textures, the same matrices, depth, culling, blending and stage-0
// colour operations, through one small program, into a colour and depth target of the viewport's size.
// A state is sent only when it differs from the draw before, as a hand-written renderer would.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/gl/GlHeaders.h"

#include "support/BareGl.h"
#include "support/DrawCaptureDevice.h"

#include <cstdint>
#include <vector>

namespace bench_support {

// The constructor copies the frame into GL objects and multiplies its matrices; Draw then replays
// the draws in order, and Pixels reads the result back. The frame itself is held by reference and
// read again in each Draw, so it must outlive this object and keep its draws, buffers and textures
// in place. The same GL context must be current from construction to destruction, because each
// method works on names made in it.
class BareGlFrame {
public:
    // Uploads the frame's buffers and textures; `width` x `height` is the target's size.
    BareGlFrame(const CapturedFrame& frame, uint32_t width, uint32_t height)
        : frame_(frame), width_(width), height_(height)
    {
        // No data is passed, so the texture's contents are undefined until something is drawn. A
        // repeatable picture depends on the captured frame's own clears.
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, nullptr);
        // The packed depth and stencil format matches the combined attachment point used below.
        // Clear and SendStates work on the depth part and leave the stencil part alone.
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        // The index buffer binding is part of the vertex array object, so the array has to be
        // bound before the upload loop binds index buffers.
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);

        // A buffer is an index buffer when any draw reads its indices from it.
        std::vector<bool> isIndices(frame.buffers.size(), false);
        // A negative number means the draw has no index buffer. A buffer used for both vertices
        // and indices is uploaded through the index target, and GL still lets it be bound as a
        // vertex buffer later.
        for (const CapturedDraw& draw : frame.draws)
            if (draw.indexBuffer >= 0)
                isIndices[size_t(draw.indexBuffer)] = true;
        // GL names stand at the same positions as the captured buffers, so a draw's buffer number
        // indexes this vector directly.
        buffers_.resize(frame.buffers.size());
        glGenBuffers(GLsizei(buffers_.size()), buffers_.data());
        for (size_t i = 0; i < buffers_.size(); ++i) {
            const GLenum target = isIndices[i] ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
            glBindBuffer(target, buffers_[i]);
            glBufferData(target, GLsizeiptr(frame.buffers[i].size()), frame.buffers[i].data(),
                         GL_STATIC_DRAW);
        }
        textures_.resize(frame.textures.size());
        glGenTextures(GLsizei(textures_.size()), textures_.data());
        for (size_t i = 0; i < textures_.size(); ++i) {
            const CapturedTexture& texture = frame.textures[i];
            const uint32_t white = 0xFFFFFFFFu;
            glBindTexture(GL_TEXTURE_2D, textures_[i]);
            // A texture captured without texels becomes one opaque white texel. Multiplying by it
            // leaves the other argument as it was, so such a draw keeps its diffuse colour under a
            // modulate operation.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(texture.texels.empty() ? 1 : texture.width),
                         GLsizei(texture.texels.empty() ? 1 : texture.height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         texture.texels.empty() ? &white : texture.texels.data());
            // GL's default minifying filter needs mipmaps. With level 0 alone uploaded, the
            // texture would count as incomplete and sample as black without this line.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        program_ = UseBareProgram(kVertexSource, kFragmentSource);
        // The order of the names fixes the numbers used elsewhere: locations_[0] is uMvp, [1]
        // uPretransformed, up to [7] uAlphaTest. A new name belongs at the end, or the numbers in
        // Draw, SendStates and BindVertices must move with it.
        for (const char* name : {"uMvp", "uPretransformed", "uViewport", "uPixelShift", "uDepthRange", "uOps",
                                 "uArgs", "uAlphaTest"})
            locations_.push_back(glGetUniformLocation(program_, name));
        // UseBareProgram left the program in use, which glUniform needs. The sampler reads unit 0,
        // and textures are bound without choosing a unit, so unit 0, GL's default, must be the
        // active one.
        glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);

        // Each draw's matrix is multiplied once, as a renderer keeps its objects' matrices.
        for (const CapturedDraw& draw : frame.draws)
            mvp_.push_back(Multiply(Multiply(draw.world, draw.view), draw.projection));
    }
    // The context must still be current here. GL only marks a program that is in use for deletion
    // and frees it once another one replaces it.
    ~BareGlFrame()
    {
        glDeleteProgram(program_);
        glDeleteTextures(GLsizei(textures_.size()), textures_.data());
        glDeleteBuffers(GLsizei(buffers_.size()), buffers_.data());
        glDeleteVertexArrays(1, &vao_);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &depth_);
        glDeleteTextures(1, &color_);
    }
    // A copy would hold the same GL names, and both destructors would delete them.
    BareGlFrame(const BareGlFrame&) = delete;
    BareGlFrame& operator=(const BareGlFrame&) = delete;

    // Draws the frame once; every state is sent again on the frame's first draw.
    void Draw()
    {
        // Other code may have bound its own objects since the last call, so the three bindings are
        // made again before any uniform or attribute is set.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glBindVertexArray(vao_);
        glUseProgram(program_);
        // The record is local to the call. Nothing is assumed about the state other code left
        // between two frames.
        Sent sent;
        for (size_t i = 0; i < frame_.draws.size(); ++i) {
            const CapturedDraw& draw = frame_.draws[i];
            if (!sent.viewportSent || !(draw.viewport == sent.viewport)) {
                const platform::Viewport& v = draw.viewport;
                glViewport(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
                glDepthRange(v.minZ, v.maxZ);
                // The shader subtracts this shifted origin from pretransformed positions, which
                // moves them right and down by kPixelShift. An empty viewport counts as one pixel
                // wide and high, so neither the shader nor the next line divides by zero.
                const float shifted[4] = {float(v.x) - kPixelShift, float(v.y) - kPixelShift,
                                          float(v.width ? v.width : 1), float(v.height ? v.height : 1)};
                glUniform4fv(locations_[2], 1, shifted);
                // The same shift for transformed vertices, in normalized device units, where the
                // viewport spans 2. At a width of 640 it is 0.984375 / 640, about 0.00154; the
                // shader multiplies it by w so that it survives the perspective divide.
                glUniform2f(locations_[3], 2.0f * kPixelShift / shifted[2], 2.0f * kPixelShift / shifted[3]);
                // Pretransformed vertices carry their final depth. The shader uses this range to
                // undo what glDepthRange will do: with 0.25 to 0.75, a depth of 0.5 becomes 0 in
                // device units and is mapped back to 0.5.
                glUniform2f(locations_[4], v.minZ, v.maxZ);
                sent.viewport = v;
                sent.viewportSent = true;
            }
            // Clear may open the depth and colour masks behind the record's back. Setting both
            // entries to -1 makes the next draw send its own masks, even if they equal those of
            // the draw before the clear.
            if (draw.kind == CapturedDraw::kClear) {
                Clear(draw);
                sent.depthWrite = -1;
                sent.colorWrite = -1;
                continue;
            }
            SendStates(draw, sent);
            // The matrices are stored by rows for row vectors. GL reads the untransposed floats as
            // columns, so the shader's uMvp * position gives the same result as position * matrix
            // here.
            glUniformMatrix4fv(locations_[0], 1, GL_FALSE, &mvp_[i].m[0][0]);
            BindVertices(draw, sent);
            const uint32_t count = platform::VerticesForPrimitives(draw.type, draw.primCount);
            if (draw.kind == CapturedDraw::kIndexed) {
                // The index buffer is compared apart from the vertex buffer, so a change of one
                // does not send the other again.
                if (sent.indices != draw.indexBuffer) {
                    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[size_t(draw.indexBuffer)]);
                    sent.indices = draw.indexBuffer;
                }
                // The first index becomes a byte offset: index 6 with 2-byte indices starts at
                // byte 12. GL adds baseVertex to each index it reads, so the attribute pointers
                // stay put when only the base changes.
                glDrawElementsBaseVertex(
                    Mode(draw.type), GLsizei(count),
                    draw.indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                    reinterpret_cast<const void*>(uintptr_t(draw.first) * draw.indexSize), draw.baseVertex);
            } else {
                // Without indices, first counts vertices and needs no scaling.
                glDrawArrays(Mode(draw.type), GLint(draw.first), GLsizei(count));
            }
        }
    }

    // The picture drawn last, 0xAARRGGBB, rows in the order the target stores them.
    std::vector<uint32_t> Pixels() const
    {
        // Each pixel takes four bytes, so rows meet GL's default pack alignment of 4 and fill the
        // vector without gaps.
        std::vector<uint32_t> pixels(size_t(width_) * height_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        // Bytes arrive as blue, green, red, alpha, which a little-endian machine reads as
        // 0xAARRGGBB. The call waits until GL has finished the draws, so it does not belong inside
        // a timed stretch of drawing.
        glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    // Direct3D 9 puts pixel centres at whole coordinates, GL at halves. The shift stops 1/128
    // short of a half, so whole coordinates miss GL's centres: an edge at 10 lands at 10.4921875,
    // just before the centre at 10.5. A shape from 10 to 20 therefore covers pixel 10 and leaves
    // out pixel 20.
    static constexpr float kPixelShift = 0.5f - 1.0f / 128.0f;

    // What the last draw left set; -1 means not yet sent.
    struct Sent {
        // A viewport has no value that could stand for unsent, so a separate flag forces the first
        // one through.
        bool viewportSent = false;
        platform::Viewport viewport;
        // The texture starts at -2 because -1 can come from a draw that has no texture.
        int depthTest = -1, depthWrite = -1, depthFunc = -1, cull = -1, blend = -1, blendFactors = -1,
            colorWrite = -1, texture = -2, vertices = -1, indices = -1;
        // These two mean something only once vertices is 0 or more.
        uint32_t fvf = 0, stride = 0;
        // Several fields are packed into one key each, so one comparison covers them all. The 64
        // bits leave room for -1 beside the packed values.
        int64_t ops = -1, args = -1, alphaTest = -1;
    };

    // Rows of a times columns of b. With row vectors a is applied first, which is why the
    // constructor multiplies world, then view, then projection.
    static platform::Matrix4 Multiply(const platform::Matrix4& a, const platform::Matrix4& b)
    {
        platform::Matrix4 product;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a.m[r][k] * b.m[k][c];
                product.m[r][c] = sum;
            }
        return product;
    }
    static GLenum Mode(platform::PrimitiveType type)
    {
        switch (type) {
        case platform::PrimitiveType::PointList:
            return GL_POINTS;
        case platform::PrimitiveType::LineList:
            return GL_LINES;
        case platform::PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case platform::PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case platform::PrimitiveType::TriangleFan:
            return GL_TRIANGLE_FAN;
        // Types not named above are drawn as separate triangles.
        default:
            return GL_TRIANGLES;
        }
    }
    // The table follows Direct3D's comparison numbers, so 4 gives GL_LEQUAL. The fragment shader's
    // alpha test uses the same numbering. Numbers past the table let everything through.
    static GLenum Compare(uint32_t value)
    {
        static constexpr GLenum kFunctions[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
        return value < 9 ? kFunctions[value] : GL_ALWAYS;
    }
    // Indexed by Direct3D's blend numbers: 5 gives GL_SRC_ALPHA and 6 gives
    // GL_ONE_MINUS_SRC_ALPHA. The modes that stand for a pair of factors have no entry, so
    // SendStates splits them before calling this.
    static GLenum Factor(uint32_t value)
    {
        static constexpr GLenum kFactors[] = {GL_ONE,
                                              GL_ZERO,
                                              GL_ONE,
                                              GL_SRC_COLOR,
                                              GL_ONE_MINUS_SRC_COLOR,
                                              GL_SRC_ALPHA,
                                              GL_ONE_MINUS_SRC_ALPHA,
                                              GL_DST_ALPHA,
                                              GL_ONE_MINUS_DST_ALPHA,
                                              GL_DST_COLOR,
                                              GL_ONE_MINUS_DST_COLOR,
                                              GL_SRC_ALPHA_SATURATE};
        return value < 12 ? kFactors[value] : GL_ONE;
    }

    void Clear(const CapturedDraw& clear)
    {
        const platform::Viewport& v = clear.viewport;
        GLbitfield mask = 0;
        if (clear.clearFlags & platform::kClearTarget) {
            // The colour is 0xAARRGGBB: 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
            glClearColor(float((clear.clearColor >> 16) & 0xFF) / 255.0f,
                         float((clear.clearColor >> 8) & 0xFF) / 255.0f,
                         float(clear.clearColor & 0xFF) / 255.0f, float(clear.clearColor >> 24) / 255.0f);
            // glClear obeys the colour mask, so a mask left by an earlier draw would keep channels
            // from being cleared. The depth mask below is opened for the same reason.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (clear.clearFlags & platform::kClearZBuffer) {
            glClearDepth(clear.clearZ);
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        // glClear ignores the viewport but obeys the scissor box, so the box confines the clear to
        // the draw's viewport. The test is switched off again, or it would cut later draws.
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
    }

    void SendStates(const CapturedDraw& draw, Sent& sent)
    {
        // Compares and records in one step. A call that returns true has already stored the new
        // value, so the matching GL call has to follow it.
        const auto change = [](auto& last, auto now) {
            if (last == now)
                return false;
            last = now;
            return true;
        };
        if (change(sent.depthTest, int(draw.zEnable != 0)))
            draw.zEnable ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        if (change(sent.depthWrite, int(draw.zWrite != 0)))
            glDepthMask(draw.zWrite ? GL_TRUE : GL_FALSE);
        if (change(sent.depthFunc, int(draw.zFunc)))
            glDepthFunc(Compare(draw.zFunc));
        if (change(sent.cull, int(draw.cull))) {
            // Rows are stored top first, so clockwise on screen is counter-clockwise to GL.
            if (draw.cull == platform::kCullClockwise || draw.cull == platform::kCullCounterClockwise) {
                glEnable(GL_CULL_FACE);
                // GL's front faces are counter-clockwise by default, and this class leaves that
                // setting alone. Faces that are counter-clockwise on screen are clockwise to GL,
                // hence its back faces.
                glCullFace(draw.cull == platform::kCullCounterClockwise ? GL_BACK : GL_FRONT);
            } else {
                glDisable(GL_CULL_FACE);
            }
        }
        if (change(sent.blend, int(draw.blend != 0)))
            draw.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        // The test of draw.blend must come first. Otherwise the factors of an unblended draw would
        // be recorded without being sent, and a later blended draw with the same factors would
        // skip them.
        if (draw.blend && change(sent.blendFactors, int(draw.srcBlend << 8 | draw.destBlend))) {
            uint32_t src = draw.srcBlend, dst = draw.destBlend;
            // A combined mode in the source factor sets both factors, and the draw's own
            // destination factor is ignored.
            if (src == platform::kBlendBothSrcAlpha)
                src = platform::kBlendSrcAlpha, dst = platform::kBlendInvSrcAlpha;
            else if (src == platform::kBlendBothInvSrcAlpha)
                src = platform::kBlendInvSrcAlpha, dst = platform::kBlendSrcAlpha;
            glBlendFunc(Factor(src), Factor(dst));
        }
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha, so 15 writes all channels and 7
        // keeps the stored alpha.
        if (change(sent.colorWrite, int(draw.colorWrite)))
            glColorMask((draw.colorWrite & 1) != 0, (draw.colorWrite & 2) != 0, (draw.colorWrite & 4) != 0,
                        (draw.colorWrite & 8) != 0);
        // Here the change is recorded even when the draw has no texture and nothing is bound. The
        // next textured draw then differs from the record and binds its texture.
        if (change(sent.texture, draw.texture) && draw.texture >= 0)
            glBindTexture(GL_TEXTURE_2D, textures_[size_t(draw.texture)]);
        const int64_t ops = int64_t(draw.colorOp) << 32 | draw.alphaOp;
        if (change(sent.ops, ops))
            glUniform2i(locations_[5], GLint(draw.colorOp), GLint(draw.alphaOp));
        // Each argument gets 16 bits of the key, so the values must stay below 65536 for different
        // sets to give different keys.
        const int64_t args = int64_t(draw.colorArg1) << 48 | int64_t(draw.colorArg2) << 32 |
                             int64_t(draw.alphaArg1) << 16 | draw.alphaArg2;
        if (change(sent.args, args))
            glUniform4i(locations_[6], GLint(draw.colorArg1), GLint(draw.colorArg2), GLint(draw.alphaArg1),
                        GLint(draw.alphaArg2));
        // A disabled test has key 0 and sends function 0, which the shader takes as no test, so a
        // changed reference sends nothing while the test is off. Function 5 with reference 128
        // gives 0x580 and keeps fragments whose alpha is above 128/255, about 0.502.
        const int64_t alphaTest = draw.alphaTest ? int64_t(draw.alphaFunc) << 8 | (draw.alphaRef & 0xFF) : 0;
        if (change(sent.alphaTest, alphaTest))
            glUniform2f(locations_[7], draw.alphaTest ? float(draw.alphaFunc) : 0.0f,
                        float(draw.alphaRef & 0xFF) / 255.0f);
    }

    // Points the attributes at the draw's vertices when the buffer or its layout changed.
    void BindVertices(const CapturedDraw& draw, Sent& sent)
    {
        // An attribute pointer remembers the buffer bound when it was set. A new buffer therefore
        // needs all pointers set again, even if the layout stays the same.
        if (sent.vertices == draw.vertexBuffer && sent.fvf == draw.fvf && sent.stride == draw.stride)
            return;
        // Both old values are read before the record is overwritten; they decide below whether
        // uPretransformed has to be sent.
        const bool hadLayout = sent.vertices >= 0;
        const uint32_t oldFvf = sent.fvf;
        sent.vertices = draw.vertexBuffer;
        sent.fvf = draw.fvf;
        sent.stride = draw.stride;
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[size_t(draw.vertexBuffer)]);
        const GLsizei stride = GLsizei(draw.stride);
        const bool pretransformed = (draw.fvf & platform::kFvfPositionMask) == platform::kFvfXyzRhw;
        // Fields lie in the fixed order position, normal, point size, diffuse, specular, texture
        // coordinates, and offset steps over each one present. Position, normal, diffuse and
        // texture coordinates give diffuse at 24 and coordinates at 28. The order of the tests
        // below must stay as it is.
        uintptr_t offset = 0;
        glVertexAttribPointer(0, pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        offset += pretransformed ? 16 : 12;
        if (!hadLayout || ((oldFvf ^ draw.fvf) & platform::kFvfPositionMask))
            glUniform1i(locations_[1], pretransformed ? 1 : 0);
        glEnableVertexAttribArray(0);
        if (draw.fvf & platform::kFvfNormal)
            offset += 12;
        if (draw.fvf & platform::kFvfPointSize)
            offset += 4;
        if (draw.fvf & platform::kFvfDiffuse) {
            // The GL_BGRA size swaps the bytes of a 0xAARRGGBB colour into red, green, blue, alpha
            // order. GL accepts it for byte data only when normalizing is on.
            glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<const void*>(offset));
            glEnableVertexAttribArray(1);
            offset += 4;
        } else {
            // With its array off, the attribute takes this constant, so vertices without a colour
            // count as opaque white.
            glDisableVertexAttribArray(1);
            glVertexAttrib4f(1, 1, 1, 1, 1);
        }
        // The program has no input for specular; its four bytes are skipped to reach the texture
        // coordinates.
        if (draw.fvf & platform::kFvfSpecular)
            offset += 4;
        if (draw.fvf & platform::kFvfTexCountMask) {
            // Only the first coordinate set is read, as two floats. Further sets are stepped over
            // by the stride.
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
            glEnableVertexAttribArray(2);
        } else {
            glDisableVertexAttribArray(2);
        }
    }

    // Pretransformed positions hold 1/w, so the shader multiplies by w to let GL's divide cancel
    // out: with 0.5 stored, w is 2, and 0.25 goes out as 0.5 and returns as 0.25. Other positions
    // have y flipped so the top row is stored first, and z moved from 0..w to GL's -w..w by 2z -
    // w.
    static constexpr const char* kVertexSource =
        "#version 330\n"
        "layout(location = 0) in vec4 aPosition;\n"
        "layout(location = 1) in vec4 aDiffuse;\n"
        "layout(location = 2) in vec2 aTex;\n"
        "uniform mat4 uMvp;\nuniform int uPretransformed;\nuniform vec4 uViewport;\nuniform vec2 "
        "uPixelShift;\n"
        "uniform vec2 uDepthRange;\n"
        "out vec4 vDiffuse;\nout vec2 vTex;\n"
        "void main() {\n"
        "    if (uPretransformed != 0) {\n"
        "        float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
        "        vec2 ndc = (aPosition.xy - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
        "        float span = uDepthRange.y - uDepthRange.x;\n"
        "        float z = span > 0.0 ? (aPosition.z - uDepthRange.x) / span * 2.0 - 1.0 : -1.0;\n"
        "        gl_Position = vec4(ndc * w, z * w, w);\n"
        "    } else {\n"
        "        vec4 clip = uMvp * vec4(aPosition.xyz, 1.0);\n"
        "        gl_Position = vec4(clip.xy * vec2(1.0, -1.0) + uPixelShift * clip.w, 2.0 * clip.z - clip.w,"
        " clip.w);\n"
        "    }\n"
        "    vDiffuse = aDiffuse;\n    vTex = aTex;\n"
        "}\n";
    // Stage 0's operation on its two arguments (diffuse, texture, their complements and alpha replicas);
    // alpha tested against the reference when asked.
    static constexpr const char* kFragmentSource =
        "#version 330\n"
        "in vec4 vDiffuse;\nin vec2 vTex;\nout vec4 oColor;\n"
        "uniform sampler2D uTexture;\nuniform ivec2 uOps;\nuniform ivec4 uArgs;\nuniform vec2 uAlphaTest;\n"
        "vec4 Arg(int a, vec4 texel) {\n"
        "    vec4 v = (a & 15) == 2 ? texel : vDiffuse;\n"
        "    if ((a & 16) != 0) v = 1.0 - v;\n"
        "    if ((a & 32) != 0) v = vec4(v.a);\n"
        "    return v;\n"
        "}\n"
        "vec4 Op(int op, vec4 a, vec4 b) {\n"
        "    if (op == 1 || op == 2) return op == 1 ? vDiffuse : a;\n"
        "    if (op == 3) return b;\n"
        "    if (op == 5) return clamp(a * b * 2.0, 0.0, 1.0);\n"
        "    if (op == 7) return clamp(a + b, 0.0, 1.0);\n"
        "    return a * b;\n"
        "}\n"
        "void main() {\n"
        "    vec4 texel = texture(uTexture, vTex);\n"
        "    vec3 colour = Op(uOps.x, Arg(uArgs.x, texel), Arg(uArgs.y, texel)).rgb;\n"
        "    float alpha = Op(uOps.y, Arg(uArgs.z, texel), Arg(uArgs.w, texel)).a;\n"
        "    int f = int(uAlphaTest.x);\n"
        "    if (f != 0) {\n"
        "        float r = uAlphaTest.y;\n"
        "        bool pass = f == 8 || (f == 2 && alpha < r) || (f == 3 && alpha == r) || (f == 4 && alpha "
        "<= r) ||"
        " (f == 5 && alpha > r) || (f == 6 && alpha != r) || (f == 7 && alpha >= r);\n"
        "        if (!pass) discard;\n"
        "    }\n"
        "    oColor = vec4(colour, alpha);\n"
        "}\n";

    const CapturedFrame& frame_;
    uint32_t width_, height_;
    GLuint color_ = 0, depth_ = 0, fbo_ = 0, vao_ = 0, program_ = 0;
    std::vector<GLuint> buffers_, textures_;
    std::vector<GLint> locations_;
    // One matrix per entry of the frame's draws, clears included, so that Draw can use the same
    // index for both.
    std::vector<platform::Matrix4> mvp_;
};

} // namespace bench_support
