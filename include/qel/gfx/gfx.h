#ifndef QEL_GFX_GFX_H
#define QEL_GFX_GFX_H

namespace qel {
namespace gfx {

bool static_start();
bool start(int w, int h, bool force_integer_scaling, int window_w, int window_h);
void end();
void static_end();

} // namespace gfx
} // namespace qel

#endif
