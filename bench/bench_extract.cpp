// The extraction tool against unzip, both as whole processes run side by
// side in one go on the same 64 members of 1 MiB (half random bytes, half
// repetitive text) at the same compression level: wall time and peak memory
// of each, and their ratios. The tool on a one-member archive shows how much
// of its time is the engine's start-up. Goal: the whole tool within 1.5
// times unzip's wall time.
// Usage: bench_extract [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "process_run.h"
#include "test_support.h"
#include "zok_writer.h"

namespace {

const int level = 6;
const int members = 64;
const size_t member_size = 1 << 20;

std::string member_name(int i)
{
	return (i % 2 ? "noise/m" : "text/m") + std::to_string(i) + (i % 2 ? ".bin" : ".txt");
}

std::string member_bytes(int i)
{
	std::mt19937 random(1000 + i);
	std::string s;
	if (i % 2) {
		s.resize(member_size);
		for (char &c : s) {
			c = static_cast<char>(random());
		}
		return s;
	}
	static const char *vocabulary[] = {"quarn ", "tile ", "sprite ", "shader ", "model ",
		"sample ", "music ", "level ", "\n", "{\"x\": ", "12, ", "345, ", "-0.5, ", "} "};
	while (s.size() < member_size) {
		s += vocabulary[random() % (sizeof vocabulary / sizeof vocabulary[0])];
	}
	s.resize(member_size);
	return s;
}

// The source files, the archive, the zip and the one-member archive. Made
// in a child process, so that this one stays small: a child's peak memory
// starts from what it shared with its parent.
void make_content(const test::Temp_Dir &work)
{
	pid_t pid = fork();
	if (pid == 0) {
		for (const char *dir : {"src", "src/text", "src/noise", "zok", "zip", "one"}) {
			mkdir((work / dir).c_str(), 0777);
		}
		std::string data;
		std::string info;
		for (int i = 0; i < members; i++) {
			std::string bytes = member_bytes(i);
			test::write_file(work / "src/" + member_name(i), bytes);
			std::string stored = test::zlib_compress(bytes, level);
			data += stored;
			info += std::to_string(bytes.size()) + " " + std::to_string(stored.size()) + " " +
				member_name(i) + "\n";
		}
		test::write_file(work / "zok/bench.zok", test::zok_from_parts(data, info));
		test::write_file(work / "one/one.zok", test::make_zok({{"one.txt", "one"}}, level));
		std::string zip = "cd '" + work / "src" + "' && zip -q -r -" + std::to_string(level) +
			" '" + work / "zip/bench.zip" + "' text noise";
		_exit(system(zip.c_str()) == 0 ? 0 : 1);
	}
	int status = 0;
	if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		fprintf(stderr, "bench_extract: could not make the archives (is zip installed?)\n");
		exit(1);
	}
}

using bench::median;

// A run that fails ends the benchmark.
bench::Process_Run run(const std::vector<std::string> &command, const std::string &cwd)
{
	bench::Process_Run r = bench::run_process(command, cwd);
	if (!r.ok()) {
		fprintf(stderr, "bench_extract: %s failed\n", command[0].c_str());
		exit(1);
	}
	return r;
}

struct Series {
	const char *name;
	std::vector<double> seconds;
	std::vector<double> peaks;
	void add(const bench::Process_Run &r)
	{
		seconds.push_back(r.seconds);
		peaks.push_back(r.peak_kb / 1024.0);
	}
	double time() const { return median(seconds); }
	double peak() const { return median(peaks); }
};

// Both outputs hold every member's bytes.
bool outputs_match(const test::Temp_Dir &work)
{
	for (int i = 0; i < members; i++) {
		std::string bytes = member_bytes(i);
		if (test::read_file(work / "zok/data/" + member_name(i)) != bytes ||
				test::read_file(work / "zip/" + member_name(i)) != bytes) {
			fprintf(stderr, "bench_extract: %s differs\n", member_name(i).c_str());
			return false;
		}
	}
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	int runs = argc > 1 ? atoi(argv[1]) : 7;
	if (runs < 1) {
		fprintf(stderr, "usage: bench_extract [runs]\n");
		return 1;
	}
	test::Temp_Dir work;
	make_content(work);

	Series tool = {"zok-extract, 64 MiB", {}, {}};
	Series unzip = {"unzip, 64 MiB", {}, {}};
	Series start = {"zok-extract, one member", {}, {}};
	for (int i = 0; i < runs; i++) {
		test::remove_tree(work / "zok/data");
		tool.add(run({QEL_TOOL_PATH}, work / "zok"));
		test::remove_tree(work / "zip/text");
		test::remove_tree(work / "zip/noise");
		unzip.add(run({"unzip", "-o", "-q", "bench.zip"}, work / "zip"));
		test::remove_tree(work / "one/data");
		start.add(run({QEL_TOOL_PATH}, work / "one"));
	}
	if (!outputs_match(work)) {
		return 1;
	}

	printf("%d runs each, medians (%u cores)\n", runs, std::thread::hardware_concurrency());
	for (const Series *s : {&tool, &unzip, &start}) {
		printf("  %-26s %8.1f ms  %8.1f MB peak\n", s->name, s->time() * 1000, s->peak());
	}
	// Paired runs: the start-up of the same moment taken off each.
	std::vector<double> extracting;
	for (int i = 0; i < runs; i++) {
		extracting.push_back(tool.seconds[i] - start.seconds[i]);
	}
	double extract = median(extracting);
	printf("tool / unzip:             %5.2f wall (goal 1.50), %6.1f peak memory\n",
		tool.time() / unzip.time(), tool.peak() / unzip.peak());
	printf("start-up / unzip:         %5.2f wall; start-up is %.0f%% of the tool's time\n",
		start.time() / unzip.time(), 100 * start.time() / tool.time());
	printf("tool without start-up / unzip: %5.2f wall\n", extract / unzip.time());
	return 0;
}
