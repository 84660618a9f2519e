/*
 * Compiles and links shader pairs, and holds the fragment shader that passes the vertex colour
 * through. GlBuildProgram sends both sources through Compile and links the results; the first
 * failure writes its message, frees what was created so far and returns 0, which is never a valid
 * GL name. A context must be current.
 */
#include "engine/render/gl_api.h"

namespace ih {
const char* const kGlVertexColorFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";
}  // namespace ih

#ifdef IH_HAVE_GL
namespace ih {

static GLuint Compile(GLenum kind, const char* src, std::string* error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit and stays terminated; error may be null.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint GlBuildProgram(const char* vertexSrc, const char* fragmentSrc, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSrc, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSrc, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // GL keeps an attached shader alive until its program goes, so from here deleting p frees
    // everything.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace ih
#endif
