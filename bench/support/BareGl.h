// The plain OpenGL side of device benchmarks: an off-screen colour target and a linked GLSL program, made
// with bare GL calls on the current context so the reference pays no device layer.
#pragma once

#include "platform/gfx/gl/GlHeaders.h"

#include <utility>

namespace bench_support {

// A square RGBA colour texture bound as the draw framebuffer, with a vertex array and a vertex buffer bound.
struct BareGlTarget {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint vao = 0;
    GLuint vbo = 0;

    explicit BareGlTarget(GLsizei size)
    {
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glViewport(0, 0, size, size);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
    }
    ~BareGlTarget()
    {
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
    }
    BareGlTarget(const BareGlTarget&) = delete;
    BareGlTarget& operator=(const BareGlTarget&) = delete;
};

// A program linked from a vertex and a fragment source and put in use; delete it with glDeleteProgram.
inline GLuint UseBareProgram(const char* vertexSource, const char* fragmentSource)
{
    GLuint program = glCreateProgram();
    for (auto [kind, text] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, {GL_FRAGMENT_SHADER, fragmentSource}}) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    glUseProgram(program);
    return program;
}

} // namespace bench_support
