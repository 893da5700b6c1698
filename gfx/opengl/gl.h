#ifndef QEL_GFX_OPENGL_GL_H
#define QEL_GFX_OPENGL_GL_H

#include <string>
#include <vector>

#include <SDL2/SDL_opengl.h>

// The OpenGL entry points the engine calls, looked up by name through SDL
// when the context is made; the rendering code calls OpenGL only through
// them. The functions of OpenGL 1.1 take the type of their declaration.
namespace qel {
namespace gfx {

// Framebuffer objects.
extern PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer_ptr;
extern PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers_ptr;
extern PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers_ptr;
extern PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers_ptr;
extern PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer_ptr;
extern PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D_ptr;
extern PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage_ptr;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus_ptr;
extern PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers_ptr;
extern PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer_ptr;

// Programs and uniforms.
extern PFNGLUSEPROGRAMPROC glUseProgram_ptr;
extern PFNGLUNIFORM1FPROC glUniform1f_ptr;
extern PFNGLUNIFORM2FPROC glUniform2f_ptr;
extern PFNGLUNIFORM3FPROC glUniform3f_ptr;
extern PFNGLUNIFORM4FPROC glUniform4f_ptr;
extern PFNGLUNIFORM1IPROC glUniform1i_ptr;
extern PFNGLUNIFORM2IPROC glUniform2i_ptr;
extern PFNGLUNIFORM3IPROC glUniform3i_ptr;
extern PFNGLUNIFORM4IPROC glUniform4i_ptr;
extern PFNGLUNIFORM1FVPROC glUniform1fv_ptr;
extern PFNGLUNIFORM2FVPROC glUniform2fv_ptr;
extern PFNGLUNIFORM3FVPROC glUniform3fv_ptr;
extern PFNGLUNIFORM4FVPROC glUniform4fv_ptr;
extern PFNGLUNIFORM1IVPROC glUniform1iv_ptr;
extern PFNGLUNIFORM2IVPROC glUniform2iv_ptr;
extern PFNGLUNIFORM3IVPROC glUniform3iv_ptr;
extern PFNGLUNIFORM4IVPROC glUniform4iv_ptr;
extern PFNGLUNIFORMMATRIX2FVPROC glUniformMatrix2fv_ptr;
extern PFNGLUNIFORMMATRIX3FVPROC glUniformMatrix3fv_ptr;
extern PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv_ptr;
extern PFNGLDELETESHADERPROC glDeleteShader_ptr;
extern PFNGLCREATEPROGRAMPROC glCreateProgram_ptr;
extern PFNGLDELETEPROGRAMPROC glDeleteProgram_ptr;
extern PFNGLATTACHSHADERPROC glAttachShader_ptr;
extern PFNGLLINKPROGRAMPROC glLinkProgram_ptr;
extern PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation_ptr;
extern PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray_ptr;
extern PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer_ptr;
extern PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation_ptr;
extern PFNGLSHADERSOURCEPROC glShaderSource_ptr;
extern PFNGLCOMPILESHADERPROC glCompileShader_ptr;
extern PFNGLGETSHADERIVPROC glGetShaderiv_ptr;
extern PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog_ptr;
extern PFNGLCREATESHADERPROC glCreateShader_ptr;
// Beyond the engine's own 73: the link status of every program.
extern PFNGLGETPROGRAMIVPROC glGetProgramiv_ptr;
extern PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog_ptr;

// Fixed state.
extern decltype(&glBlendFunc) glBlendFunc_ptr;
extern decltype(&glEnable) glEnable_ptr;
extern decltype(&glDisable) glDisable_ptr;
extern decltype(&glFrontFace) glFrontFace_ptr;
extern decltype(&glCullFace) glCullFace_ptr;
extern decltype(&glScissor) glScissor_ptr;
extern decltype(&glViewport) glViewport_ptr;
extern decltype(&glColorMask) glColorMask_ptr;
extern decltype(&glDepthMask) glDepthMask_ptr;
extern decltype(&glDepthFunc) glDepthFunc_ptr;
extern decltype(&glStencilFunc) glStencilFunc_ptr;
extern decltype(&glStencilOp) glStencilOp_ptr;
extern PFNGLSTENCILFUNCSEPARATEPROC glStencilFuncSeparate_ptr;
extern PFNGLSTENCILOPSEPARATEPROC glStencilOpSeparate_ptr;

// Textures.
extern PFNGLACTIVETEXTUREPROC glActiveTexture_ptr;
extern decltype(&glDeleteTextures) glDeleteTextures_ptr;
extern decltype(&glGenTextures) glGenTextures_ptr;
extern decltype(&glBindTexture) glBindTexture_ptr;
extern decltype(&glTexImage2D) glTexImage2D_ptr;
extern decltype(&glTexParameteri) glTexParameteri_ptr;
extern decltype(&glGetTexImage) glGetTexImage_ptr;

// Clearing: only one of glClearDepthf and glClearDepth is set.
extern decltype(&glClearColor) glClearColor_ptr;
extern decltype(&glClear) glClear_ptr;
extern PFNGLCLEARDEPTHFPROC glClearDepthf_ptr;
extern decltype(&glClearDepth) glClearDepth_ptr;
extern decltype(&glClearStencil) glClearStencil_ptr;

// Other.
extern decltype(&glGetError) glGetError_ptr;
extern decltype(&glDrawArrays) glDrawArrays_ptr;
extern decltype(&glReadPixels) glReadPixels_ptr;
// Beyond the engine's own: the states that clearing a new render target puts back.
extern decltype(&glIsEnabled) glIsEnabled_ptr;
extern decltype(&glGetBooleanv) glGetBooleanv_ptr;

namespace internal {

// Looks every entry point up in the current context and answers the names
// that came back null. glClearDepthf is taken only when the context offers
// it (OpenGL 4.1, OpenGL ES or GL_ARB_ES2_compatibility; SDL answers an
// address for any name), else glClearDepth.
std::vector<std::string> load_gl_entry_points();
// Every entry point null again, for a context that is gone.
void clear_gl_entry_points();

} // namespace internal

} // namespace gfx
} // namespace qel

#endif
