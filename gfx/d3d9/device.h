#ifndef QEL_GFX_D3D9_DEVICE_H
#define QEL_GFX_D3D9_DEVICE_H

namespace qel {
namespace gfx {
namespace d3d9 {

// The device-loss steps of this back end: the current target and the back
// buffer's surfaces given up, and made again on the reset device.
void release_surfaces();
void restore_surfaces();
// The back buffer at its new size; false (and the device marked lost) when
// the reset fails.
bool reset_for_size(int w, int h);
void report_counts();

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
