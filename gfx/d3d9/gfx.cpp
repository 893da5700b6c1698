// The Direct3D side of the video start: the Direct3D object, the new
// device's first state and the built-in shaders.
#include "gfx/d3d9/gfx.h"

#include "gfx/context.h"
#include "gfx/d3d9/window.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {
namespace d3d9 {

using internal::gfx_context;

// d3d_count goes up only once the object exists; release_object brings it back down.
void create_object()
{
	internal::d3d = Direct3DCreate9(D3D_SDK_VERSION);
	if (!internal::d3d) {
		throw util::Error("Direct3D9Create failed");
	}
	internal::d3d_count++;
}

void release_object()
{
	// Calling this twice, or before create_object, does nothing.
	if (!internal::d3d) {
		return;
	}
	ULONG left = internal::d3d->Release();
	util::verbosemsg("d3d->Release=%d\n", static_cast<int>(left));
	internal::d3d = nullptr;
	internal::d3d_count--;
}

// These are the same steps as restore_surfaces, with a different message when the back buffer
// cannot be fetched.
void prepare_device()
{
	create_depth_stencil_surface();
	set_initial_state();
	if (!gfx_context.render_target &&
		FAILED(quarn::d3d_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx_context.render_target))) {
		gfx_context.render_target = nullptr;
		util::infomsg("GetBackBuffer failed after CreateDevice.\n");
	}
}

void build_shaders()
{
	// All three shaders below share this one vertex stage; only the default shader is built with
	// true as its first flag.
	Shader::D3D_Vertex_Shader *vertex = Shader::load_d3d_vertex_shader("qel_default_vertex");
	Shader::D3D_Fragment_Shader *fragment;
	try {
		fragment = Shader::load_d3d_fragment_shader("qel_default_fragment");
	}
	catch (util::Error &) {
		// Nothing holds the vertex stage yet, so it is deleted here before the error is rethrown.
		delete vertex;
		throw;
	}
	quarn::default_shader = new Shader(vertex, fragment, true, true);
	gfx_context.default_shader = quarn::default_shader;
	gfx_context.textured_shader =
		new Shader(vertex, Shader::load_d3d_fragment_shader("qel_default_textured_fragment"), false, true);
	quarn::model_shader = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_model_fragment"), false, true);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
