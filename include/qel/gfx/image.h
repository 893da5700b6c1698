#ifndef QEL_GFX_IMAGE_H
#define QEL_GFX_IMAGE_H

#include <cstddef>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include "qel/core/types.h"
#include "qel/gfx/png.h"
#include "qel/gfx/tga.h"

class IDirect3DTexture9;
class IDirect3DSurface9;

namespace qel {
namespace gfx {

// The unit of 2D drawing: a texture on the current back end and its size.
// Pixels are 4 bytes (red, green, blue, alpha), rows bottom-up, colour
// premultiplied by alpha; positions given to images count y from the top.
//
// Kinds: file images (shared by file name, one reference-counted record),
// render targets, pixel images, surface images and sub-images (rectangles
// of another image, which must outlive them).
class Image {
public:
	// The texture record: shared by the images of one file, owned by its
	// image otherwise.
	struct Internal {
		// An empty record.
		Internal();
		// filename "--NOT LOADED--"; the pixels are uploaded and stay the caller's.
		Internal(unsigned char *pixels, util::Size<int> size, bool is_target);
		// refcount 1; the file is read and uploaded, its pixels kept with keep_data.
		Internal(const std::string &filename, bool keep_data, bool is_target, bool from_filesystem);
		// Releases the textures (none for a sub-image's record) and the kept pixels.
		~Internal();
		Internal(const Internal &) = delete;
		Internal &operator=(const Internal &) = delete;

		// Creates the texture objects on the current back end, unless the
		// record holds them already; pixels may be null for render targets.
		// On an error nothing is left created.
		void upload(unsigned char *pixels);
		// Uploads, without pixels, a render target that waits for its first
		// use; an error is logged, and the record then holds no texture.
		void make_on_first_use();
		// Reads the file again and uploads it; the pixels with keep, else null.
		unsigned char *reload(bool keep, bool from_filesystem);
		// Unbinds the record and releases its device objects.
		void release();
		// Clears every texture unit the shaders bound to the record.
		void unbind();
		void destroy_data();
		// The kept pixel at position (y from the top) has alpha 0; false
		// without kept pixels and outside the texture.
		bool is_transparent(util::Point<int> position);

		unsigned char *loaded_data;
		std::string filename;
		util::Size<int> size;
		int refcount;
		bool is_target;
		bool from_filesystem; // the file is read by plain path, now and on every reload
		IDirect3DTexture9 *video_texture;
		IDirect3DTexture9 *system_texture;
		IDirect3DSurface9 *render_target;
		IDirect3DSurface9 *depth_stencil_buffer;
		GLuint opengl_texture;
		GLuint fbo;
		GLuint depth_renderbuffer;
		Image *parent;
		util::Point<int> offset;
		// Smallest and largest x and y of the pixels that are not fully
		// transparent; (-1, -1) when there are none or they are unknown.
		util::Point<int> opaque_top_left, opaque_bottom_right;
		bool with_depth_buffer, with_stencil_buffer;
		bool alpha_present;
		bool waits_for_first_use; // a render target whose texture objects are not made yet
	};

	// A file image: "gfx/images/" goes in front of the name unless
	// is_full_path or from_filesystem; from_filesystem reads a plain path.
	Image(const std::string &filename, bool is_full_path = false, bool from_filesystem = false);
	// A render target cleared to transparent black.
	explicit Image(util::Size<int> size);
	// A render target whose texture objects are made, transparent black,
	// when it is first drawn into, drawn or read: the engine's work image,
	// made with a tag defined beside the engine's sources.
	struct First_Use;
	Image(util::Size<int> size, const First_Use &);
	// A render target with the caller's pixels (which stay the caller's);
	// with null pixels its contents are undefined.
	Image(util::Size<int> size, unsigned char *pixels);
	// A pixel image; with keep the image takes the new[] pixels and frees them.
	Image(unsigned char *pixels, util::Size<int> size, bool keep);
	// A surface image, rows in the surface's order; the surface is not changed.
	explicit Image(SDL_Surface *surface);
	// A rectangle of parent (offset in the root image's coordinates).
	Image(Image *parent, util::Point<int> offset, util::Size<int> size);
	virtual ~Image();
	Image(const Image &) = delete;
	Image &operator=(const Image &) = delete;

	// Gives the record up; a second call does nothing.
	void release();
	// The loading step of a file image again; nothing for other kinds.
	void reload(bool from_filesystem);
	Image *get_root();
	bool is_sub_image();
	util::Point<int> get_offset();
	GLuint get_opengl_texture();
	unsigned char *get_loaded_data();
	void get_bounds(util::Point<int> &top_left, util::Point<int> &bottom_right);
	void set_bounds(util::Point<int> top_left, util::Point<int> bottom_right);
	void destroy_data();
	// Drawing goes into the image, and back to the back buffer.
	void set_target();
	void release_target();
	// Writes the kept pixels, PNG when the name contains ".png", else TGA.
	bool save(const std::string &filename);

	// Drawing through the vertex cache, positions in the current
	// projection's units. Colour arrays give the corners top-left,
	// top-right, bottom-right, bottom-left; flags bit 0 mirrors
	// horizontally, bit 1 vertically; angles are radians, clockwise on
	// screen, about a pivot in the image's own pixels. Outside a batch each
	// draw is one draw call.
	void draw_region_lit_z_range(SDL_Color *colours, util::Point<float> source, util::Size<int> size,
		util::Point<float> dest, float z_top, float z_bottom, int flags = 0);
	void draw_region_lit_z(SDL_Color *colours, util::Point<float> source, util::Size<int> size,
		util::Point<float> dest, float z, int flags = 0);
	void draw_region_tinted_z_range(SDL_Color tint, util::Point<float> source, util::Size<int> size,
		util::Point<float> dest, float z_top, float z_bottom, int flags = 0);
	void draw_region_tinted_z(SDL_Color tint, util::Point<float> source, util::Size<int> size,
		util::Point<float> dest, float z, int flags = 0);
	void draw_region_tinted(SDL_Color tint, util::Point<float> source, util::Size<int> size,
		util::Point<float> dest, int flags = 0);
	void draw_region_z_range(util::Point<float> source, util::Size<int> size, util::Point<float> dest,
		float z_top, float z_bottom, int flags = 0);
	void draw_region_z(util::Point<float> source, util::Size<int> size, util::Point<float> dest, float z,
		int flags = 0);
	void draw_region(util::Point<float> source, util::Size<int> size, util::Point<float> dest, int flags = 0);
	void draw_z(util::Point<float> dest, float z, int flags = 0);
	void draw_tinted(SDL_Color tint, util::Point<float> dest, int flags = 0);
	void draw(util::Point<float> dest, int flags = 0);

	void stretch_region_tinted(SDL_Color tint, util::Point<float> source, util::Size<int> source_size,
		util::Point<float> dest, util::Size<int> dest_size, int flags = 0);
	void stretch_region(util::Point<float> source, util::Size<int> source_size, util::Point<float> dest,
		util::Size<int> dest_size, int flags = 0);
	// Tiles the source over the destination; partial tiles at the right and
	// bottom show the source's top-left part.
	void stretch_region_tinted_repeat(SDL_Color tint, util::Point<float> source, util::Size<int> source_size,
		util::Point<float> dest, util::Size<int> dest_size, int flags = 0);

	void draw_tinted_rotated_scaledxy_z(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
		float angle, float scale_x, float scale_y, float z, int flags = 0);
	void draw_tinted_rotated_scaled_z(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
		float angle, float scale, float z, int flags = 0);
	void draw_rotated_scaled_z(util::Point<float> pivot, util::Point<float> dest, float angle, float scale,
		float z, int flags = 0);
	void draw_tinted_rotated_scaledxy(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
		float angle, float scale_x, float scale_y, int flags = 0);
	void draw_tinted_rotated_scaled(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
		float angle, float scale, int flags = 0);
	void draw_rotated_scaled(util::Point<float> pivot, util::Point<float> dest, float angle, float scale,
		int flags = 0);
	void draw_tinted_rotated(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest, float angle,
		int flags = 0);
	void draw_rotated(util::Point<float> pivot, util::Point<float> dest, float angle, int flags = 0);

	// Draws of this image's root between the two become one draw call;
	// with repeat the axis-aligned ones tile the texture.
	void start_batch(bool repeat = false);
	void end_batch();

	static void static_start();
	static void release_all(bool full);
	static void reload_all(bool full);
	static void audit();
	// Number of image files still loaded; each is logged.
	static int get_unfreed_count();
	// New[] buffers the caller frees: the texture's pixels, rows bottom-up;
	// the back buffer's (whole window, or the game area), rows top first,
	// or null.
	static unsigned char *read_texture(Image *image);
	static unsigned char *read_backbuffer(bool whole_window, int *width, int *height);

	// The file readers by name: through the data layer, or by plain path
	// with from_filesystem. read_png answers null for any failure; read_tga
	// answers null when the file cannot be opened and throws for a file it
	// cannot read.
	static unsigned char *read_png(const std::string &filename, util::Size<int> &size, SDL_Color *palette,
		util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present, bool from_filesystem);
	static unsigned char *read_tga(const std::string &filename, util::Size<int> &size, SDL_Color *palette,
		util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present, bool from_filesystem);
	static bool save_png(const std::string &filename, const unsigned char *pixels, util::Size<int> size, bool alpha)
	{
		return gfx::save_png(filename, pixels, size, alpha);
	}
	static bool save_tga(const std::string &filename, const unsigned char *pixels, util::Size<int> size, bool rgba)
	{
		return gfx::save_tga(filename, pixels, size, rgba);
	}
	static bool merge_bytes(unsigned char *dest, const unsigned char *src, int bytes_per_pixel,
		const TGA_Header *header, bool *partial_alpha)
	{
		return gfx::merge_bytes(dest, src, bytes_per_pixel, header, partial_alpha);
	}
	static int find_colour_in_palette(const unsigned char *pixel)
	{
		return gfx::find_colour_in_palette(pixel);
	}

	// The shared file records, in load order.
	static std::vector<Internal *> loaded_images;
	static bool dumping_colours; // uploads print their colours
	static bool keep_data;       // file images keep their pixels
	static bool create_depth_buffer, create_stencil_buffer; // for new render targets
	static bool save_rgba;       // TGAs are saved in true colour
	// The TGA reader's and writers' settings.
	static bool save_rle;          // colour-mapped TGAs are written run-length encoded
	static bool ignore_palette;    // colour-mapped TGAs use quarn::palette
	static bool premultiply_alpha; // TGA colour is premultiplied when read
	static bool save_palettes;     // colour-mapped TGAs carry quarn::palette
	// Live Direct3D objects made for images.
	static int d3d_depth_buffer_count, d3d_video_texture_count, d3d_system_texture_count,
		d3d_surface_level_count;

	std::string filename = "--NOT LOADED--"; // the file's name for file images
	util::Size<int> size = {0, 0};
	bool batching = false;
	Internal *internal_data = nullptr;
	bool flipped = true; // rows are stored bottom-up: every kind but render targets
	unsigned char *data = nullptr; // pixels the image took with keep
};

// The framebuffer bound by set_target, 0 for the default one.
extern GLuint bound_fbo;
// The Direct3D depth-stencil surface images last made current, and whether
// that is known.
extern IDirect3DSurface9 *bound_depth_buffer;
extern bool depth_buffer_bound;

} // namespace gfx
} // namespace qel

#endif
