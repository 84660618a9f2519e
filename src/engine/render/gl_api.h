#pragma once
// OpenGL 3.3 core entry points from the system's glcorearb.h. The functions resolve through the
// vendor-neutral libOpenGL, which only the window build links: nothing headless pulls the gl_*
// objects in. Without the header (a machine with no GL development files) they compile empty.
#if __has_include(<GL/glcorearb.h>)
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#define IH_HAVE_GL 1
#endif

#include <string>

namespace ih {

#ifdef IH_HAVE_GL
// Compiles and links a vertex and fragment shader pair; 0 and a message on failure.
GLuint GlBuildProgram(const char* vertexSrc, const char* fragmentSrc, std::string* error);
#endif
// The fragment shader of every pass here: the colour worked out per vertex.
extern const char* const kGlVertexColorFragment;

}  // namespace ih
