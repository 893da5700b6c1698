/*
 * Holds one global function pointer per OpenGL call the engine makes, all null until
 * load_gl_entry_points resolves them by name through SDL_GL_GetProcAddress. Loading must happen
 * with the context current, because the depth-clear choice reads that context's version string and
 * extension list. The loader returns the names that came back null, so an empty vector means every
 * pointer is set. clear_gl_entry_points nulls them all again, and a later load fills them from the
 * new context; between the two, nothing should call through them.
 */
#include "gfx/opengl/gl.h"

#include <cstdio>
#include <cstring>

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {

// Each pointer starts null and stays null for a name SDL could not resolve; the PFN...PROC types
// are the OpenGL extension header typedefs.
PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer_ptr = nullptr;
PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers_ptr = nullptr;
PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers_ptr = nullptr;
PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers_ptr = nullptr;
PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer_ptr = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D_ptr = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage_ptr = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus_ptr = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers_ptr = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer_ptr = nullptr;
// Program, shader and uniform calls used by shader.cpp; glGetProgramiv and glGetProgramInfoLog
// serve its link check.
PFNGLUSEPROGRAMPROC glUseProgram_ptr = nullptr;
PFNGLUNIFORM1FPROC glUniform1f_ptr = nullptr;
PFNGLUNIFORM2FPROC glUniform2f_ptr = nullptr;
PFNGLUNIFORM3FPROC glUniform3f_ptr = nullptr;
PFNGLUNIFORM4FPROC glUniform4f_ptr = nullptr;
PFNGLUNIFORM1IPROC glUniform1i_ptr = nullptr;
PFNGLUNIFORM2IPROC glUniform2i_ptr = nullptr;
PFNGLUNIFORM3IPROC glUniform3i_ptr = nullptr;
PFNGLUNIFORM4IPROC glUniform4i_ptr = nullptr;
PFNGLUNIFORM1FVPROC glUniform1fv_ptr = nullptr;
PFNGLUNIFORM2FVPROC glUniform2fv_ptr = nullptr;
PFNGLUNIFORM3FVPROC glUniform3fv_ptr = nullptr;
PFNGLUNIFORM4FVPROC glUniform4fv_ptr = nullptr;
PFNGLUNIFORM1IVPROC glUniform1iv_ptr = nullptr;
PFNGLUNIFORM2IVPROC glUniform2iv_ptr = nullptr;
PFNGLUNIFORM3IVPROC glUniform3iv_ptr = nullptr;
PFNGLUNIFORM4IVPROC glUniform4iv_ptr = nullptr;
PFNGLUNIFORMMATRIX2FVPROC glUniformMatrix2fv_ptr = nullptr;
PFNGLUNIFORMMATRIX3FVPROC glUniformMatrix3fv_ptr = nullptr;
PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv_ptr = nullptr;
PFNGLDELETESHADERPROC glDeleteShader_ptr = nullptr;
PFNGLCREATEPROGRAMPROC glCreateProgram_ptr = nullptr;
PFNGLDELETEPROGRAMPROC glDeleteProgram_ptr = nullptr;
PFNGLATTACHSHADERPROC glAttachShader_ptr = nullptr;
PFNGLLINKPROGRAMPROC glLinkProgram_ptr = nullptr;
PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation_ptr = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray_ptr = nullptr;
PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer_ptr = nullptr;
PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation_ptr = nullptr;
PFNGLSHADERSOURCEPROC glShaderSource_ptr = nullptr;
PFNGLCOMPILESHADERPROC glCompileShader_ptr = nullptr;
PFNGLGETSHADERIVPROC glGetShaderiv_ptr = nullptr;
PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog_ptr = nullptr;
PFNGLCREATESHADERPROC glCreateShader_ptr = nullptr;
PFNGLGETPROGRAMIVPROC glGetProgramiv_ptr = nullptr;
PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog_ptr = nullptr;
// decltype(&glBlendFunc) gives the exact type of the header's declaration, calling convention
// included, so the pointer has the type a direct call would use; only functions the header
// declares directly can be typed this way.
decltype(&glBlendFunc) glBlendFunc_ptr = nullptr;
decltype(&glEnable) glEnable_ptr = nullptr;
decltype(&glDisable) glDisable_ptr = nullptr;
decltype(&glFrontFace) glFrontFace_ptr = nullptr;
decltype(&glCullFace) glCullFace_ptr = nullptr;
decltype(&glScissor) glScissor_ptr = nullptr;
decltype(&glViewport) glViewport_ptr = nullptr;
decltype(&glColorMask) glColorMask_ptr = nullptr;
decltype(&glDepthMask) glDepthMask_ptr = nullptr;
decltype(&glDepthFunc) glDepthFunc_ptr = nullptr;
decltype(&glStencilFunc) glStencilFunc_ptr = nullptr;
decltype(&glStencilOp) glStencilOp_ptr = nullptr;
// The separate-face stencil calls are not OpenGL 1.1 functions, so they take PFN types rather than
// decltype.
PFNGLSTENCILFUNCSEPARATEPROC glStencilFuncSeparate_ptr = nullptr;
PFNGLSTENCILOPSEPARATEPROC glStencilOpSeparate_ptr = nullptr;
PFNGLACTIVETEXTUREPROC glActiveTexture_ptr = nullptr;
decltype(&glDeleteTextures) glDeleteTextures_ptr = nullptr;
decltype(&glGenTextures) glGenTextures_ptr = nullptr;
decltype(&glBindTexture) glBindTexture_ptr = nullptr;
decltype(&glTexImage2D) glTexImage2D_ptr = nullptr;
decltype(&glTexParameteri) glTexParameteri_ptr = nullptr;
decltype(&glGetTexImage) glGetTexImage_ptr = nullptr;
decltype(&glClearColor) glClearColor_ptr = nullptr;
decltype(&glClear) glClear_ptr = nullptr;
// At most one of glClearDepthf_ptr and glClearDepth_ptr is non-null after a load; clear_depth in
// present.cpp tests glClearDepthf_ptr first.
PFNGLCLEARDEPTHFPROC glClearDepthf_ptr = nullptr;
decltype(&glClearDepth) glClearDepth_ptr = nullptr;
decltype(&glClearStencil) glClearStencil_ptr = nullptr;
decltype(&glGetError) glGetError_ptr = nullptr;
decltype(&glDrawArrays) glDrawArrays_ptr = nullptr;
decltype(&glReadPixels) glReadPixels_ptr = nullptr;
decltype(&glIsEnabled) glIsEnabled_ptr = nullptr;
decltype(&glGetBooleanv) glGetBooleanv_ptr = nullptr;

namespace internal {

namespace {

// F is deduced from the pointer passed, so one helper serves every pointer type, and the void
// pointer SDL returns is cast straight to it. On failure the pointer is left null and the name is
// appended, so a failed name also wipes any address from an earlier load.
template <typename F> void look_up(F &pointer, const char *name, std::vector<std::string> &missing)
{
	pointer = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
	if (!pointer) {
		missing.push_back(name);
	}
}

// glClearDepthf came with OpenGL 4.1 and OpenGL ES; older desktop contexts
// may have it through the extension.
bool context_has_clear_depthf()
{
	// APIENTRY keeps the calling convention the GL headers use, which the cast pointer must match
	// where it differs from the default.
	typedef const GLubyte *(APIENTRY *Get_String)(GLenum);
	// glGetString is fetched through SDL like every other entry point rather than called by name.
	Get_String get_string = reinterpret_cast<Get_String>(SDL_GL_GetProcAddress("glGetString"));
	const char *version = get_string ? reinterpret_cast<const char *>(get_string(GL_VERSION)) : nullptr;
	// Without glGetString, or with a null version string (glGetString answers null on error), the
	// context counts as lacking glClearDepthf.
	if (!version) {
		return false;
	}
	// OpenGL ES version strings begin with the nine characters "OpenGL ES".
	if (strncmp(version, "OpenGL ES", 9) == 0) {
		return true;
	}
	int major = 0, minor = 0;
	// Desktop strings start with major.minor: "4.6.0 ..." reads 4 and 6 and passes, while "4.0
	// ..." and "3.3 ..." fall through, as does any string sscanf cannot read as two numbers.
	if (sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 4 || (major == 4 && minor >= 1))) {
		return true;
	}
	// Below 4.1 the extension decides; SDL_GL_ExtensionSupported checks the current context's
	// extension list.
	return SDL_GL_ExtensionSupported("GL_ARB_ES2_compatibility") == SDL_TRUE;
}

} // namespace

// Lookups run in a fixed order and never stop early, so the returned vector lists every unresolved
// name in that order, not only the first.
std::vector<std::string> load_gl_entry_points()
{
	std::vector<std::string> missing;
	look_up(glBindFramebuffer_ptr, "glBindFramebuffer", missing);
	look_up(glDeleteRenderbuffers_ptr, "glDeleteRenderbuffers", missing);
	look_up(glGenFramebuffers_ptr, "glGenFramebuffers", missing);
	look_up(glGenRenderbuffers_ptr, "glGenRenderbuffers", missing);
	look_up(glBindRenderbuffer_ptr, "glBindRenderbuffer", missing);
	look_up(glFramebufferTexture2D_ptr, "glFramebufferTexture2D", missing);
	look_up(glRenderbufferStorage_ptr, "glRenderbufferStorage", missing);
	look_up(glCheckFramebufferStatus_ptr, "glCheckFramebufferStatus", missing);
	look_up(glDeleteFramebuffers_ptr, "glDeleteFramebuffers", missing);
	look_up(glFramebufferRenderbuffer_ptr, "glFramebufferRenderbuffer", missing);
	look_up(glUseProgram_ptr, "glUseProgram", missing);
	look_up(glUniform1f_ptr, "glUniform1f", missing);
	look_up(glUniform2f_ptr, "glUniform2f", missing);
	look_up(glUniform3f_ptr, "glUniform3f", missing);
	look_up(glUniform4f_ptr, "glUniform4f", missing);
	look_up(glUniform1i_ptr, "glUniform1i", missing);
	look_up(glUniform2i_ptr, "glUniform2i", missing);
	look_up(glUniform3i_ptr, "glUniform3i", missing);
	look_up(glUniform4i_ptr, "glUniform4i", missing);
	look_up(glUniform1fv_ptr, "glUniform1fv", missing);
	look_up(glUniform2fv_ptr, "glUniform2fv", missing);
	look_up(glUniform3fv_ptr, "glUniform3fv", missing);
	look_up(glUniform4fv_ptr, "glUniform4fv", missing);
	look_up(glUniform1iv_ptr, "glUniform1iv", missing);
	look_up(glUniform2iv_ptr, "glUniform2iv", missing);
	look_up(glUniform3iv_ptr, "glUniform3iv", missing);
	look_up(glUniform4iv_ptr, "glUniform4iv", missing);
	look_up(glUniformMatrix2fv_ptr, "glUniformMatrix2fv", missing);
	look_up(glUniformMatrix3fv_ptr, "glUniformMatrix3fv", missing);
	look_up(glUniformMatrix4fv_ptr, "glUniformMatrix4fv", missing);
	look_up(glDeleteShader_ptr, "glDeleteShader", missing);
	look_up(glCreateProgram_ptr, "glCreateProgram", missing);
	look_up(glDeleteProgram_ptr, "glDeleteProgram", missing);
	look_up(glAttachShader_ptr, "glAttachShader", missing);
	look_up(glLinkProgram_ptr, "glLinkProgram", missing);
	look_up(glGetAttribLocation_ptr, "glGetAttribLocation", missing);
	look_up(glEnableVertexAttribArray_ptr, "glEnableVertexAttribArray", missing);
	look_up(glVertexAttribPointer_ptr, "glVertexAttribPointer", missing);
	look_up(glGetUniformLocation_ptr, "glGetUniformLocation", missing);
	look_up(glShaderSource_ptr, "glShaderSource", missing);
	look_up(glCompileShader_ptr, "glCompileShader", missing);
	look_up(glGetShaderiv_ptr, "glGetShaderiv", missing);
	look_up(glGetShaderInfoLog_ptr, "glGetShaderInfoLog", missing);
	look_up(glCreateShader_ptr, "glCreateShader", missing);
	look_up(glGetProgramiv_ptr, "glGetProgramiv", missing);
	look_up(glGetProgramInfoLog_ptr, "glGetProgramInfoLog", missing);
	look_up(glBlendFunc_ptr, "glBlendFunc", missing);
	look_up(glEnable_ptr, "glEnable", missing);
	look_up(glDisable_ptr, "glDisable", missing);
	look_up(glFrontFace_ptr, "glFrontFace", missing);
	look_up(glCullFace_ptr, "glCullFace", missing);
	look_up(glScissor_ptr, "glScissor", missing);
	look_up(glViewport_ptr, "glViewport", missing);
	look_up(glColorMask_ptr, "glColorMask", missing);
	look_up(glDepthMask_ptr, "glDepthMask", missing);
	look_up(glDepthFunc_ptr, "glDepthFunc", missing);
	look_up(glStencilFunc_ptr, "glStencilFunc", missing);
	look_up(glStencilOp_ptr, "glStencilOp", missing);
	look_up(glStencilFuncSeparate_ptr, "glStencilFuncSeparate", missing);
	look_up(glStencilOpSeparate_ptr, "glStencilOpSeparate", missing);
	look_up(glActiveTexture_ptr, "glActiveTexture", missing);
	look_up(glDeleteTextures_ptr, "glDeleteTextures", missing);
	look_up(glGenTextures_ptr, "glGenTextures", missing);
	look_up(glBindTexture_ptr, "glBindTexture", missing);
	look_up(glTexImage2D_ptr, "glTexImage2D", missing);
	look_up(glTexParameteri_ptr, "glTexParameteri", missing);
	look_up(glGetTexImage_ptr, "glGetTexImage", missing);
	look_up(glClearColor_ptr, "glClearColor", missing);
	look_up(glClear_ptr, "glClear", missing);
	// The pointer not chosen is set to null explicitly, so a reload on a different context cannot
	// leave both set; only the chosen name can be reported missing.
	if (context_has_clear_depthf()) {
		look_up(glClearDepthf_ptr, "glClearDepthf", missing);
		glClearDepth_ptr = nullptr;
	}
	else {
		glClearDepthf_ptr = nullptr;
		look_up(glClearDepth_ptr, "glClearDepth", missing);
	}
	look_up(glClearStencil_ptr, "glClearStencil", missing);
	look_up(glGetError_ptr, "glGetError", missing);
	look_up(glDrawArrays_ptr, "glDrawArrays", missing);
	look_up(glReadPixels_ptr, "glReadPixels", missing);
	look_up(glIsEnabled_ptr, "glIsEnabled", missing);
	look_up(glGetBooleanv_ptr, "glGetBooleanv", missing);
	return missing;
}

// Both depth-clear pointers are nulled too; after this no entry point may be called until
// load_gl_entry_points runs with a current context.
void clear_gl_entry_points()
{
	glBindFramebuffer_ptr = nullptr;
	glDeleteRenderbuffers_ptr = nullptr;
	glGenFramebuffers_ptr = nullptr;
	glGenRenderbuffers_ptr = nullptr;
	glBindRenderbuffer_ptr = nullptr;
	glFramebufferTexture2D_ptr = nullptr;
	glRenderbufferStorage_ptr = nullptr;
	glCheckFramebufferStatus_ptr = nullptr;
	glDeleteFramebuffers_ptr = nullptr;
	glFramebufferRenderbuffer_ptr = nullptr;
	glUseProgram_ptr = nullptr;
	glUniform1f_ptr = nullptr;
	glUniform2f_ptr = nullptr;
	glUniform3f_ptr = nullptr;
	glUniform4f_ptr = nullptr;
	glUniform1i_ptr = nullptr;
	glUniform2i_ptr = nullptr;
	glUniform3i_ptr = nullptr;
	glUniform4i_ptr = nullptr;
	glUniform1fv_ptr = nullptr;
	glUniform2fv_ptr = nullptr;
	glUniform3fv_ptr = nullptr;
	glUniform4fv_ptr = nullptr;
	glUniform1iv_ptr = nullptr;
	glUniform2iv_ptr = nullptr;
	glUniform3iv_ptr = nullptr;
	glUniform4iv_ptr = nullptr;
	glUniformMatrix2fv_ptr = nullptr;
	glUniformMatrix3fv_ptr = nullptr;
	glUniformMatrix4fv_ptr = nullptr;
	glDeleteShader_ptr = nullptr;
	glCreateProgram_ptr = nullptr;
	glDeleteProgram_ptr = nullptr;
	glAttachShader_ptr = nullptr;
	glLinkProgram_ptr = nullptr;
	glGetAttribLocation_ptr = nullptr;
	glEnableVertexAttribArray_ptr = nullptr;
	glVertexAttribPointer_ptr = nullptr;
	glGetUniformLocation_ptr = nullptr;
	glShaderSource_ptr = nullptr;
	glCompileShader_ptr = nullptr;
	glGetShaderiv_ptr = nullptr;
	glGetShaderInfoLog_ptr = nullptr;
	glCreateShader_ptr = nullptr;
	glGetProgramiv_ptr = nullptr;
	glGetProgramInfoLog_ptr = nullptr;
	glBlendFunc_ptr = nullptr;
	glEnable_ptr = nullptr;
	glDisable_ptr = nullptr;
	glFrontFace_ptr = nullptr;
	glCullFace_ptr = nullptr;
	glScissor_ptr = nullptr;
	glViewport_ptr = nullptr;
	glColorMask_ptr = nullptr;
	glDepthMask_ptr = nullptr;
	glDepthFunc_ptr = nullptr;
	glStencilFunc_ptr = nullptr;
	glStencilOp_ptr = nullptr;
	glStencilFuncSeparate_ptr = nullptr;
	glStencilOpSeparate_ptr = nullptr;
	glActiveTexture_ptr = nullptr;
	glDeleteTextures_ptr = nullptr;
	glGenTextures_ptr = nullptr;
	glBindTexture_ptr = nullptr;
	glTexImage2D_ptr = nullptr;
	glTexParameteri_ptr = nullptr;
	glGetTexImage_ptr = nullptr;
	glClearColor_ptr = nullptr;
	glClear_ptr = nullptr;
	glClearDepthf_ptr = nullptr;
	glClearDepth_ptr = nullptr;
	glClearStencil_ptr = nullptr;
	glGetError_ptr = nullptr;
	glDrawArrays_ptr = nullptr;
	glReadPixels_ptr = nullptr;
	glIsEnabled_ptr = nullptr;
	glGetBooleanv_ptr = nullptr;
}

} // namespace internal

} // namespace gfx
} // namespace qel
