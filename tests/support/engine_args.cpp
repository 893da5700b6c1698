#include "engine_args.h"

#include <string>

#include "qel/core/quarn.h"

namespace test {

namespace {

std::vector<std::string> arg_strings;
std::vector<char *> arg_pointers;

} // namespace

void set_args(const std::vector<const char *> &args)
{
	arg_strings.assign(args.begin(), args.end());
	arg_pointers.clear();
	for (auto &a : arg_strings) {
		arg_pointers.push_back(&a[0]);
	}
	arg_pointers.push_back(nullptr);
	qel::quarn::argc = static_cast<int>(args.size());
	qel::quarn::argv = arg_pointers.data();
}

} // namespace test
