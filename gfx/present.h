#ifndef QEL_GFX_PRIVATE_PRESENT_H
#define QEL_GFX_PRIVATE_PRESENT_H

#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/core/types.h"

namespace qel {
namespace gui { class GUI; }
namespace gfx {
namespace internal {

// The first "quarn-screenshot-%06d.png" in the folder that does not exist
// yet; "" when all million do.
std::string next_screenshot_path(const std::string &folder);
// The command line for a restart at that window size: every argument but
// "+width", "+height" and their values, then the new ones and "+fullscreen".
std::vector<std::string> restart_arguments(int argc, char **argv, util::Size<int> size);
// One frame counted at that time; the rate is measured over 101 frames.
void count_frame(Uint32 now);
int get_fps();
// Starts a screen's transition clock before it first draws; set by the GUI
// module, which lies above the rendering core.
void set_gui_pre_draw_hook(void (*hook)(gui::GUI *gui));

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
