#ifndef QEL_ASSETS_IMAGE_SETTING_H
#define QEL_ASSETS_IMAGE_SETTING_H

namespace qel {
namespace gfx {
namespace internal {

// Sets one of the image module's switches while it lives, then restores it.
class Image_Setting {
public:
	Image_Setting(bool &setting, bool value) : setting(setting), saved(setting) { setting = value; }
	~Image_Setting() { setting = saved; }
	Image_Setting(const Image_Setting &) = delete;
	Image_Setting &operator=(const Image_Setting &) = delete;

private:
	bool &setting;
	bool saved;
};

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
