// Built into every program of a sanitizer build, nowhere else. Mesa unloads
// its software driver when SDL ends OpenGL, and LeakSanitizer then reports
// as leaks the allocations that only the driver's own globals reach; opened
// here once more and never unloaded, the driver stays for the whole process.
#include <dlfcn.h>

namespace {

struct Keep_Mesa_Loaded {
	Keep_Mesa_Loaded()
	{
		dlopen(QEL_MESA_SOFTWARE_DRIVER, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
	}
} keep_mesa_loaded;

} // namespace
