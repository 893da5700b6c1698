/*
 * Keeps images as handles on shared records: each record holds one texture's state, its size,
 * opaque bounds and, when asked, the loaded pixels. Records read from files are listed in
 * loaded_images and shared by filename through a reference count. An Image is made from a file,
 * raw pixels, an SDL surface, a size for a render target, or as a rectangle of a parent whose
 * texture it reaches through get_root. release drops an image's hold and reload finds or loads its
 * record again; release_all and reload_all walk the list to give up and remake textures. read_png
 * and read_tga open a file and return the reader's pixels, or null when it cannot be opened.
 */
#include "qel/gfx/image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/context.h"
#include "gfx/d3d9/texture.h"
#include "gfx/image.h"
#include "gfx/pixels.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/strings.h"
#include "qel/core/util.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {

// Only records made by reload are pushed here. Records from pixels, first-use targets and
// sub-images are never listed.
std::vector<Image::Internal *> Image::loaded_images;
bool Image::dumping_colours = false;
bool Image::keep_data = false;
bool Image::create_depth_buffer = true;
bool Image::create_stencil_buffer = false;
bool Image::save_rgba = true;
bool Image::save_rle = true;
bool Image::ignore_palette = false;
bool Image::premultiply_alpha = true;
bool Image::save_palettes = true;
int Image::d3d_depth_buffer_count = 0;
int Image::d3d_video_texture_count = 0;
int Image::d3d_system_texture_count = 0;
int Image::d3d_surface_level_count = 0;

namespace {

// Filename given to records made from pixels or at first use. release and reload treat an image
// whose filename equals it as unshared.
const char *const not_loaded = "--NOT LOADED--";

// The file kind by the last three letters; short names count as TGA.
bool is_tga_name(const std::string &filename)
{
	// The comparison is made after uppercase, so x.Tga counts as TGA and x.png does not.
	return filename.size() < 3 || util::uppercase(filename.substr(filename.size() - 3)) == "TGA";
}

// Clears the texture units whose image matches, through the shader in use,
// so that no unit keeps an image that is going away.
template <typename Match> void clear_bound_images(Match match)
{
	// A reference to the shader's own list, so the entries nulled below stay nulled for later
	// binds.
	std::vector<std::pair<std::string, Image *>> &bound = Shader::get_bound_images();
	for (size_t i = 0; i < bound.size(); i++) {
		if (!bound[i].second || !match(bound[i].second)) {
			continue;
		}
		if (quarn::current_shader) {
			// The unit's index in the list is passed as the texture unit.
			quarn::current_shader->set_texture(bound[i].first, nullptr, static_cast<int>(i));
		}
		bound[i].second = nullptr;
	}
}

bool some_alpha_below_255(const unsigned char *pixels, size_t bytes)
{
	// Only every fourth byte, from index 3, is an alpha: 8 bytes check indexes 3 and 7. Null
	// pixels give false.
	for (size_t i = 3; pixels && i < bytes; i += 4) {
		if (pixels[i] != 255) {
			return true;
		}
	}
	return false;
}

// The file through the data layer or by plain path; null when it cannot be
// opened.
SDL_RWops *open_image(const std::string &filename, bool from_filesystem)
{
	if (from_filesystem) {
		return SDL_RWFromFile(filename.c_str(), "rb");
	}
	try {
		return util::open_file(filename, nullptr, false);
	}
	catch (util::Error &) {
		// Open errors become null, which read_png and read_tga pass on as a failed read.
		return nullptr;
	}
}

} // namespace

namespace internal {

size_t image_bytes(util::Size<int> size)
{
	// Products are taken in size_t, so 50000x50000 cannot wrap an int before the limit check.
	if (size.w < 0 || size.h < 0 || size_t(size.w) * size_t(size.h) > max_image_pixels) {
		throw util::Error(util::string_printf("Image size %dx%d out of range", size.w, size.h));
	}
	// Four bytes a pixel: 2x3 gives 24.
	return size_t(size.w) * size_t(size.h) * 4;
}

} // namespace internal

// The depth and stencil choices are copied from the statics now, so later config changes only
// reach records made later.
Image::Internal::Internal()
	: loaded_data(nullptr), size{0, 0}, refcount(0), is_target(false), from_filesystem(false),
	video_texture(nullptr), system_texture(nullptr), render_target(nullptr), depth_stencil_buffer(nullptr),
	opengl_texture(0), fbo(0), depth_renderbuffer(0), parent(nullptr), offset{0, 0},
	opaque_top_left{-1, -1}, opaque_bottom_right{-1, -1},
	with_depth_buffer(Image::create_depth_buffer), with_stencil_buffer(Image::create_stencil_buffer),
	alpha_present(false), waits_for_first_use(false)
{
}

Image::Internal::Internal(unsigned char *pixels, util::Size<int> size, bool is_target) : Internal()
{
	// Checked before anything is uploaded, so a bad size throws with nothing made.
	internal::image_bytes(size);
	filename = not_loaded;
	this->size = size;
	refcount = 1;
	this->is_target = is_target;
	upload(pixels);
}

Image::Internal::Internal(const std::string &filename, bool keep_data, bool is_target, bool from_filesystem)
	: Internal()
{
	this->filename = filename;
	refcount = 1;
	this->is_target = is_target;
	// With keep_data off, reload frees the pixels and loaded_data stays null.
	loaded_data = reload(keep_data, from_filesystem);
}

Image::Internal::~Internal()
{
	if (!parent) {
		// Sub-image records are never uploaded, so they have no textures to release.
		release();
	}
	delete[] loaded_data;
}

unsigned char *Image::Internal::reload(bool keep, bool from_filesystem)
{
	this->from_filesystem = from_filesystem;
	util::Size<int> file_size = {0, 0};
	util::Point<int> top_left = {-1, -1}, bottom_right = {-1, -1};
	bool alpha = false;
	unsigned char *pixels = is_tga_name(filename) ?
		Image::read_tga(filename, file_size, nullptr, &top_left, &bottom_right, &alpha, from_filesystem) :
		Image::read_png(filename, file_size, nullptr, &top_left, &bottom_right, &alpha, from_filesystem);
	if (!pixels) {
		// Thrown before any field changes, so a failed read leaves the old size and bounds.
		throw util::LoadError("Could not read " + filename);
	}
	size = file_size;
	opaque_top_left = top_left;
	opaque_bottom_right = bottom_right;
	alpha_present = alpha;
	try {
		upload(pixels);
	}
	catch (...) {
		// The pixels are not yet owned by anyone, so they are freed here before the error goes on.
		delete[] pixels;
		throw;
	}
	if (keep) {
		return pixels;
	}
	delete[] pixels;
	return nullptr;
}

void Image::Internal::unbind()
{
	// Matches every Image whose handle points at this record, not just one image.
	clear_bound_images([this](Image *image) { return image->internal_data == this; });
}

void Image::Internal::destroy_data()
{
	delete[] loaded_data;
	loaded_data = nullptr;
}

bool Image::Internal::is_transparent(util::Point<int> position)
{
	if (!loaded_data || position.x < 0 || position.y < 0 || position.x >= size.w || position.y >= size.h) {
		return false;
	}
	// Kept rows are bottom-up. For a 4x2 image, point (1,0) reads row 1, byte (1*4+1)*4+3 = 23.
	size_t row = size_t(size.h - 1 - position.y);
	return loaded_data[(row * size_t(size.w) + size_t(position.x)) * 4 + 3] == 0;
}

Image::Image(const std::string &filename, bool is_full_path, bool from_filesystem)
	: filename(is_full_path || from_filesystem ? filename : "gfx/images/" + filename)
{
	// A relative name such as x.png becomes gfx/images/x.png before it is looked up.
	reload(from_filesystem);
}

// Without pixels the target is cleared: no zero buffer is made or uploaded.
Image::Image(util::Size<int> size) : size(size), flipped(false)
{
	internal_data = new Internal(nullptr, size, true);
	internal_data->alpha_present = true;
}

Image::Image(util::Size<int> size, const First_Use &) : size(size), flipped(false)
{
	// Only the size is checked here. No texture is made until make_on_first_use, which
	// get_opengl_texture calls.
	internal::image_bytes(size);
	internal_data = new Internal();
	internal_data->filename = not_loaded;
	internal_data->size = size;
	internal_data->refcount = 1;
	internal_data->is_target = true;
	internal_data->alpha_present = true;
	internal_data->waits_for_first_use = true;
}

Image::Image(util::Size<int> size, unsigned char *pixels) : size(size), flipped(false)
{
	internal_data = new Internal(pixels, size, true);
	internal_data->alpha_present = true;
}

Image::Image(unsigned char *pixels, util::Size<int> size, bool keep) : size(size)
{
	// With keep, the image owns pixels: they go to data, which the destructor frees, and they are
	// deleted here if the record cannot be made. Without keep, they stay the caller's.
	try {
		internal_data = new Internal(pixels, size, false);
	}
	catch (...) {
		if (keep) {
			delete[] pixels;
		}
		throw;
	}
	internal_data->alpha_present = some_alpha_below_255(pixels, internal::image_bytes(size));
	if (keep) {
		data = pixels;
	}
}

Image::Image(SDL_Surface *surface) : size{surface->w, surface->h}
{
	size_t bytes = internal::image_bytes(size);
	SDL_Surface *converted = nullptr;
	if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
		converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
		if (!converted) {
			throw util::Error("SDL_ConvertSurface returned 0");
		}
	}
	SDL_Surface *source = converted ? converted : surface;

	// Always a copy: the caller's surface stays as it was.
	std::vector<unsigned char> pixels(bytes);
	size_t row = size_t(size.w) * 4;
	// Row by row, because a surface's pitch may be wider than w*4 bytes.
	SDL_LockSurface(source);
	for (int y = 0; y < size.h; y++) {
		const unsigned char *from = static_cast<const unsigned char *>(source->pixels) + size_t(y) * source->pitch;
		std::copy(from, from + row, pixels.begin() + size_t(y) * row);
	}
	SDL_UnlockSurface(source);
	// converted is null when no conversion was needed, and SDL_FreeSurface ignores null.
	SDL_FreeSurface(converted);

	// Premultiplied before the upload, so the texture gets premultiplied colour.
	premultiply_pixels(pixels.data(), bytes / 4);
	internal_data = new Internal(pixels.data(), size, false);
	internal_data->alpha_present = some_alpha_below_255(pixels.data(), bytes);
}

Image::Image(Image *parent, util::Point<int> offset, util::Size<int> size) : size(size)
{
	internal::image_bytes(size);
	const Internal *from = parent->internal_data;
	Internal *record = new Internal();
	record->parent = parent;
	record->offset = offset;
	record->size = size;
	record->alpha_present = from->alpha_present;
	internal_data = record;

	// Only the part of the rectangle inside the parent counts; a parent
	// that is a sub-image lies at its own offset in the root.
	util::Point<int> origin = from->parent ? from->offset : util::Point<int>{0, 0};
	// The overlap in root coordinates. With a 10x10 root and offset (8,8) size 4x4, x and y run 8
	// to 10, a 2x2 part.
	int64_t x0 = std::max<int64_t>(offset.x, origin.x);
	int64_t y0 = std::max<int64_t>(offset.y, origin.y);
	int64_t x1 = std::min<int64_t>(int64_t(offset.x) + size.w, int64_t(origin.x) + from->size.w);
	int64_t y1 = std::min<int64_t>(int64_t(offset.y) + size.h, int64_t(origin.y) + from->size.h);
	// No overlap leaves the bounds at their defaults.
	if (x0 >= x1 || y0 >= y1) {
		return;
	}
	const unsigned char *pixels = from->loaded_data;
	// Sub-image records never hold loaded data, so a sub-image of a sub-image always takes this
	// branch. Without data the whole overlap counts as opaque: (0,0) to (1,1) in the example.
	if (!pixels) {
		record->opaque_top_left = {int(x0 - offset.x), int(y0 - offset.y)};
		record->opaque_bottom_right = {int(x1 - 1 - offset.x), int(y1 - 1 - offset.y)};
		return;
	}
	util::Point<int> &top_left = record->opaque_top_left;
	util::Point<int> &bottom_right = record->opaque_bottom_right;
	for (int64_t y = y0; y < y1; y++) {
		// The parent's rows are bottom-up, so row y is read from the far end.
		const unsigned char *row = pixels + size_t(from->size.h - 1 - y) * size_t(from->size.w) * 4;
		for (int64_t x = x0; x < x1; x++) {
			if (row[x * 4 + 3] == 0) {
				continue;
			}
			internal::widen_bounds(top_left, bottom_right, int(x - offset.x), int(y - offset.y));
		}
	}
}

Image::~Image()
{
	release();
	delete[] data;
}

void Image::release()
{
	if (!internal_data) {
		return;
	}
	// Units showing this image are cleared before its record can be freed.
	clear_bound_images([this](Image *image) { return image == this; });
	Internal *record = internal_data;
	// Detached first, so a second release returns at once.
	internal_data = nullptr;
	if (filename == not_loaded) {
		delete record;
		return;
	}
	// Other images still share the record, so it stays listed.
	if (--record->refcount > 0) {
		return;
	}
	loaded_images.erase(std::find(loaded_images.begin(), loaded_images.end(), record));
	delete record;
}

void Image::reload(bool from_filesystem)
{
	if (filename == not_loaded) {
		return;
	}
	// A record still held would keep a count that nobody gives back.
	release();
	// The first record with the same filename is shared, so each file is loaded once while any
	// image holds it.
	for (Internal *record : loaded_images) {
		if (record->filename == filename) {
			record->refcount++;
			internal_data = record;
			size = record->size;
			return;
		}
	}
	Internal *record = new Internal(filename, keep_data, false, from_filesystem);
	loaded_images.push_back(record);
	internal_data = record;
	size = record->size;
}

Image *Image::get_root()
{
	Image *image = this;
	while (image->internal_data && image->internal_data->parent) {
		image = image->internal_data->parent;
	}
	return image;
}

bool Image::is_sub_image()
{
	return internal_data && internal_data->parent;
}

util::Point<int> Image::get_offset()
{
	return internal_data->offset;
}

GLuint Image::get_opengl_texture()
{
	// Sub-images draw with their root's texture.
	Internal *record = get_root()->internal_data;
	if (!record) {
		return 0;
	}
	record->make_on_first_use();
	return record->opengl_texture;
}

unsigned char *Image::get_loaded_data()
{
	return internal_data->loaded_data;
}

void Image::get_bounds(util::Point<int> &top_left, util::Point<int> &bottom_right)
{
	top_left = internal_data->opaque_top_left;
	bottom_right = internal_data->opaque_bottom_right;
}

void Image::set_bounds(util::Point<int> top_left, util::Point<int> bottom_right)
{
	internal_data->opaque_top_left = top_left;
	internal_data->opaque_bottom_right = bottom_right;
}

void Image::destroy_data()
{
	if (internal_data) {
		internal_data->destroy_data();
	}
}

bool Image::save(const std::string &filename)
{
	if (!internal_data || !internal_data->loaded_data) {
		return false;
	}
	const Internal *record = internal_data;
	size_t count = internal::image_bytes(record->size) / 4;
	// A copy, so the kept pixels are not unpremultiplied in place.
	std::vector<unsigned char> pixels(record->loaded_data, record->loaded_data + count * 4);
	// Files hold straight colour; kept TGA pixels are straight already
	// unless the reader premultiplies them.
	if (!is_tga_name(record->filename) || premultiply_alpha) {
		unpremultiply_alpha(pixels.data(), count);
	}
	bool alpha = record->alpha_present || save_rgba;
	// Any name without .png anywhere is written as TGA.
	if (filename.find(".png") == std::string::npos) {
		return gfx::save_tga(filename, pixels.data(), record->size, alpha);
	}
	size_t row = size_t(record->size.w) * 4;
	std::vector<unsigned char> top_first(pixels.size());
	// Row 0 of a 3-row image goes to place 2, so the PNG is written top row first.
	for (int y = 0; y < record->size.h; y++) {
		std::copy(pixels.begin() + size_t(y) * row, pixels.begin() + size_t(y + 1) * row,
			top_first.begin() + size_t(record->size.h - 1 - y) * row);
	}
	return gfx::save_png(filename, top_first.data(), record->size, alpha);
}

void Image::static_start()
{
	bound_fbo = 0;
	bound_depth_buffer = nullptr;
	depth_buffer_bound = false;
	d3d_depth_buffer_count = 0;
	d3d_video_texture_count = 0;
	d3d_system_texture_count = 0;
	d3d_surface_level_count = 0;

	using internal::config_bool;
	// Each flag is read from the config key, with the default given as the third argument.
	dumping_colours = config_bool("quarn>gfx>image>dumping_colours", &dumping_colours, false, false);
	keep_data = config_bool("quarn>gfx>image>keep_data", &keep_data, false, false);
	save_rle = config_bool("quarn>gfx>image>save_rle", &save_rle, true, false);
	ignore_palette = config_bool("quarn>gfx>image>ignore_palette", &ignore_palette, false, false);
	create_depth_buffer = config_bool("quarn>gfx>image>create_depth_buffer", &create_depth_buffer, true, false);
	create_stencil_buffer = config_bool("quarn>gfx>image>create_stencil_buffer", &create_stencil_buffer, false, false);
	premultiply_alpha = config_bool("quarn>gfx>image>premultiply_alpha", &premultiply_alpha, true, false);
	save_rgba = config_bool("quarn>gfx>image>save_rgba", &save_rgba, true, false);
	save_palettes = config_bool("quarn>gfx>image>save_palettes", &save_palettes, true, false);
}

void Image::release_all(bool full)
{
	util::infomsg("Releasing %d textures...\n", static_cast<int>(loaded_images.size()));
	for (Internal *record : loaded_images) {
		if (record->parent) {
			continue;
		}
		// Under Direct3D 9, a texture that d3d9::keeps_texture keeps is only taken off its units.
		if (quarn::opengl || !d3d9::keeps_texture(*record, full)) {
			record->release();
		}
		else {
			record->unbind();
		}
	}
}

void Image::reload_all(bool full)
{
	for (Internal *record : loaded_images) {
		if (quarn::opengl || d3d9::reloads_texture(*record, full)) {
			// Called with keep false, so loaded_data is left as it was and the newly read pixels
			// are freed.
			record->reload(false, record->from_filesystem);
		}
	}
}

void Image::audit()
{
	if (!quarn::opengl) {
		d3d9::audit_textures();
	}
}

int Image::get_unfreed_count()
{
	// Logs each record still listed, i.e. still held by some image.
	for (Internal *record : loaded_images) {
		util::infomsg("Unfreed: %s.\n", record->filename.c_str());
	}
	return static_cast<int>(loaded_images.size());
}

unsigned char *Image::read_png(const std::string &filename, util::Size<int> &size, SDL_Color *palette,
	util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present, bool from_filesystem)
{
	SDL_RWops *file = open_image(filename, from_filesystem);
	if (!file) {
		return nullptr;
	}
	unsigned char *pixels = gfx::read_png(file, size, palette, top_left, bottom_right, alpha_present);
	util::close_file(file);
	return pixels;
}

unsigned char *Image::read_tga(const std::string &filename, util::Size<int> &size, SDL_Color *palette,
	util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present, bool from_filesystem)
{
	SDL_RWops *file = open_image(filename, from_filesystem);
	if (!file) {
		return nullptr;
	}
	unsigned char *pixels;
	try {
		pixels = gfx::read_tga(file, size, palette, top_left, bottom_right, alpha_present);
	}
	catch (...) {
		// The file is closed on a throw as well as on return.
		util::close_file(file);
		throw;
	}
	util::close_file(file);
	return pixels;
}

} // namespace gfx
} // namespace qel
