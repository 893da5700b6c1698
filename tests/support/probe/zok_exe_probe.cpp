// Reads the archive appended to a copy of this program and prints every
// member as [name=bytes]; the executable-form tests run it.
// QEL_TEST_EXTRA_BYTES gives the bytes that follow the trailer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SDL2/SDL.h>

#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "test_support.h"

using namespace qel;
using test::read_all;

int main()
{
	const char *extra = getenv("QEL_TEST_EXTRA_BYTES");
	quarn::zok_extra_bytes_after_exe_data = extra ? atoi(extra) : 0;
	quarn::error_level = 2;
	quarn::log_tags = false;
	try {
		util::ZOK zok("ignored");
		for (const std::string &name : zok.get_all_filenames()) {
			SDL_RWops *f = zok.open(name, nullptr, false);
			printf("[%s=%s]\n", name.c_str(), f ? read_all(f).c_str() : "(null)");
			if (f) {
				zok.close(f);
			}
		}
	}
	catch (util::Error &e) {
		printf("error: %s\n", e.error_message.c_str());
	}
	return 0;
}
