/*
 * Answers a message box either from QEL_MESSAGE_BOX_ANSWER, logging the box without showing it, or
 * by showing an SDL message box with OK or Yes/No buttons whose ids are the returned values.
 */
#include "win32/message_box.h"

#include <cstdlib>
#include <cstring>

#include "qel/core/util.h"

namespace platform {

namespace {

// 0 when the variable names no button the box has.
int preset_answer(const char *answer, UINT type)
{
	// The comparison is exact and case-sensitive. Any type other than MB_YESNO accepts only "ok".
	if (type == MB_YESNO) {
		return strcmp(answer, "yes") == 0 ? IDYES : strcmp(answer, "no") == 0 ? IDNO : 0;
	}
	return strcmp(answer, "ok") == 0 ? IDOK : 0;
}

} // namespace

int message_box(HWND owner, const std::string &text, const std::string &caption, UINT type)
{
	const char *answer = getenv("QEL_MESSAGE_BOX_ANSWER");
	if (answer) {
		int id = preset_answer(answer, type);
		// The box is logged even when the preset names no button and 0 is returned.
		qel::util::infomsg("Message box \"%s\": %s (answered %s)\n", caption.c_str(), text.c_str(), answer);
		return id;
	}

	// With the single button, both Return and Escape choose OK. With Yes/No, Return chooses Yes
	// and Escape chooses No.
	SDL_MessageBoxButtonData ok[] = {
		{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
	};
	SDL_MessageBoxButtonData yes_no[] = {
		{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
		{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
	};
	SDL_MessageBoxData box = {};
	box.flags = SDL_MESSAGEBOX_INFORMATION;
	box.window = owner;
	box.title = caption.c_str();
	box.message = text.c_str();
	if (type == MB_YESNO) {
		box.numbuttons = 2;
		box.buttons = yes_no;
	}
	else {
		box.numbuttons = 1;
		box.buttons = ok;
	}
	int id = 0;
	// The button ids are IDOK, IDYES and IDNO themselves, so SDL's reported id is returned
	// unchanged.
	if (SDL_ShowMessageBox(&box, &id) != 0) {
		qel::util::infomsg("Message box \"%s\" not shown: %s\n", caption.c_str(), SDL_GetError());
		return 0;
	}
	return id;
}

} // namespace platform
