#ifndef QEL_GFX_PRIVATE_DEVICE_H
#define QEL_GFX_PRIVATE_DEVICE_H

namespace qel {
namespace gfx {
namespace internal {

// Release and rebuild what lives in video memory around device loss,
// resizes and restarts.
void handle_lost_device(bool full, bool force);
void handle_found_device(bool full, bool force);
// A new 4096 by 4096 work image with a depth buffer, the old one deleted.
void recreate_work_image();

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
