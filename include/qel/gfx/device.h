#ifndef QEL_GFX_DEVICE_H
#define QEL_GFX_DEVICE_H

namespace qel {
namespace gfx {

// The window's new drawable size: everything in video memory is given up
// and made again for it. A side below 1 (minimised) is ignored.
void resize_window(int w, int h);

} // namespace gfx
} // namespace qel

#endif
