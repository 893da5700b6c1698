#ifndef QEL_TEST_ENGINE_ARGS_H
#define QEL_TEST_ENGINE_ARGS_H

#include <vector>

namespace test {

// The engine's command line becomes these arguments (kept until the next call).
void set_args(const std::vector<const char *> &args);

} // namespace test

#endif
