/*
 * Copies a test's C-string arguments into strings for quarn::set_arguments.
 */
#include "engine_args.h"

#include <string>

#include "qel/core/quarn.h"

namespace test {

void set_args(const std::vector<const char *> &args)
{
	qel::quarn::set_arguments(std::vector<std::string>(args.begin(), args.end()));
}

} // namespace test
