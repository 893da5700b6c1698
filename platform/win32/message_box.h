#ifndef QEL_PLATFORM_WIN32_MESSAGE_BOX_H
#define QEL_PLATFORM_WIN32_MESSAGE_BOX_H

#include <string>

#include "win32/types.h"

// Stands in for the system's message box: SDL's message box over the
// window. With QEL_MESSAGE_BOX_ANSWER set ("ok", "yes" or "no") nothing is
// shown: the box is logged and answered with that button, for tests and
// headless runs.
namespace platform {

const UINT MB_OK = 0x0;
const UINT MB_YESNO = 0x4;

const int IDOK = 1;
const int IDYES = 6;
const int IDNO = 7;

// The button pressed; 0 when no box could be shown.
int message_box(HWND owner, const std::string &text, const std::string &caption, UINT type);

} // namespace platform

#endif
