#ifndef QEL_BENCH_PROCESS_RUN_H
#define QEL_BENCH_PROCESS_RUN_H

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// One run of a program as a child process.
struct Process_Run {
	double seconds; // wall time from fork to the end of wait4
	long peak_kb;   // the child's peak resident memory (ru_maxrss), KiB
	int status;     // as wait4 gives it
	// Exited with 0.
	bool ok() const;
};

// Runs command (searched on PATH) in folder cwd with its standard output
// thrown away and the headless video and audio drivers unless already set.
Process_Run run_process(const std::vector<std::string> &command, const std::string &cwd);

template <typename T> T median(std::vector<T> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? T() : values[values.size() / 2];
}

} // namespace bench

#endif
