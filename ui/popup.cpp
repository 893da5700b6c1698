// Message boxes over the game window.
#include <string>

#include "gfx/context.h"
#include "qel/ui/gui.h"
#include "win32/message_box.h"

namespace qel {
namespace gui {

int popup(std::string caption, std::string text, Popup_Type type)
{
	// Only OK and yes/no boxes are shown; other types return -1.
	if (type != POPUP_OK && type != POPUP_YES_NO) {
		return -1;
	}
	UINT flags = type == POPUP_YES_NO ? platform::MB_YESNO : platform::MB_OK;
	int answer = platform::message_box(gfx::internal::gfx_context.hwnd, text, caption, flags);
	// 1 only for a yes answer, so an OK box gives 0.
	return type == POPUP_YES_NO && answer == platform::IDYES ? 1 : 0;
}

} // namespace gui
} // namespace qel
