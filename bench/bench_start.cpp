// The engine's whole start and end, as the extraction tool makes them on a
// one-member archive, beside the bare program (bare_start.cpp): SDL's video
// and audio, a hidden 100 by 100 window with a four-sample OpenGL context,
// one cleared frame. Both run as child processes, taking turns; the medians
// of wall time and peak memory are set beside each other. Goal: the tool
// within 1.3 times the bare program in both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "process_run.h"
#include "test_support.h"
#include "zok_writer.h"

namespace {

struct Samples {
	std::vector<double> seconds;
	std::vector<long> peak_kb;
};

test::Temp_Dir *work;
Samples tool_samples, bare_samples;

void measure(benchmark::State &state, const std::vector<std::string> &command, Samples &samples)
{
	for (auto _ : state) {
		bench::Process_Run r = bench::run_process(command, work->path());
		if (!r.ok()) {
			state.SkipWithError("the program failed");
			break;
		}
		state.SetIterationTime(r.seconds);
		samples.seconds.push_back(r.seconds);
		samples.peak_kb.push_back(r.peak_kb);
	}
	state.counters["peak_MiB"] = bench::median(samples.peak_kb) / 1024.0;
}

void BM_tool(benchmark::State &state)
{
	test::remove_tree(work->path() + "/data");
	measure(state, {QEL_TOOL_PATH}, tool_samples);
}

void BM_bare(benchmark::State &state)
{
	measure(state, {QEL_BARE_START_PATH}, bare_samples);
}

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	work = new test::Temp_Dir();
	test::write_file(work->path() + "/start.zok", test::make_zok({{"one.txt", "one"}}));
	// Turns of a few runs each, so a load that comes and goes meets both.
	for (int turn = 0; turn < 4; turn++) {
		benchmark::RegisterBenchmark("zok_extract_start_and_end", BM_tool)
			->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
		benchmark::RegisterBenchmark("bare_start_and_end", BM_bare)
			->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	if (!tool_samples.seconds.empty() && !bare_samples.seconds.empty()) {
		double tool_ms = bench::median(tool_samples.seconds) * 1000, bare_ms = bench::median(bare_samples.seconds) * 1000;
		double tool_mib = bench::median(tool_samples.peak_kb) / 1024.0, bare_mib = bench::median(bare_samples.peak_kb) / 1024.0;
		printf("medians of %zu runs each: wall %.1f ms against %.1f ms, ratio %.2f; "
			"peak %.1f MiB against %.1f MiB, ratio %.2f (goal: both within 1.3)\n",
			tool_samples.seconds.size(), tool_ms, bare_ms, tool_ms / bare_ms, tool_mib, bare_mib, tool_mib / bare_mib);
	}
	delete work;
	return 0;
}
