// The extraction tool against unzip on the same 64 MB of mixed members at
// the same compression level, both as real processes: throughput and peak
// memory. The tool's peak is set beside its bound: its own start-up (the
// tool on a one-member archive) plus the largest member's inflated and
// stored bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_support.h"
#include "zok_writer.h"

namespace {

const int level = 6;

struct Content {
	test::Temp_Dir work;
	size_t members = 0;
	size_t total = 0;
	size_t largest_inflated = 0;
	size_t largest_stored = 0;
};

Content *content;

std::string words(std::mt19937 &random, size_t n)
{
	static const char *vocabulary[] = {"quarn ", "tile ", "sprite ", "shader ", "model ",
		"sample ", "music ", "level ", "\n", "{\"x\": ", "12, ", "345, ", "-0.5, ", "} "};
	std::string s;
	while (s.size() < n) {
		s += vocabulary[random() % (sizeof vocabulary / sizeof vocabulary[0])];
	}
	s.resize(n);
	return s;
}

std::string noise(std::mt19937 &random, size_t n)
{
	std::string s(n, '\0');
	for (char &c : s) {
		c = static_cast<char>(random());
	}
	return s;
}

// 64 MB: two large members (text, noise), medium ones of both kinds, and
// many small text files in nested folders. Only the numbers stay in memory:
// a child's peak memory counts what it shared with this process at fork.
void make_content()
{
	content = new Content();
	std::vector<test::Zok_Member> members;
	std::mt19937 random(42);
	auto add = [&members](const std::string &name, std::string bytes) {
		content->total += bytes.size();
		content->largest_inflated = std::max(content->largest_inflated, bytes.size());
		members.push_back({name, std::move(bytes)});
	};
	add("big/text.json", words(random, 16 << 20));
	add("big/noise.bin", noise(random, 8 << 20));
	for (int i = 0; i < 40; i++) {
		std::string name = "medium/m" + std::to_string(i) + (i % 2 ? ".ogg" : ".txt");
		add(name, i % 2 ? noise(random, 512 << 10) : words(random, 512 << 10));
	}
	for (int i = 0; i < 2048; i++) {
		std::string name = "small/d" + std::to_string(i % 32) + "/f" + std::to_string(i) + ".txt";
		add(name, words(random, 10 << 10));
	}

	const test::Temp_Dir &w = content->work;
	for (const char *dir : {"src", "zok", "zip", "start"}) {
		test::remove_tree(w / dir);
		mkdir((w / dir).c_str(), 0777);
	}
	for (const test::Zok_Member &m : members) {
		std::string path = w / "src/" + m.name;
		for (size_t i = path.find('/', w.path().size() + 5); i != std::string::npos; i = path.find('/', i + 1)) {
			mkdir(path.substr(0, i).c_str(), 0777);
		}
		test::write_file(path, m.bytes);
		content->largest_stored = std::max(content->largest_stored, test::zlib_compress(m.bytes, level).size());
	}
	test::write_file(w / "zok/bench.zok", test::make_zok(members, level));
	content->members = members.size();
	members.clear();
	members.shrink_to_fit();
	malloc_trim(0);
	test::write_file(w / "start/start.zok", test::make_zok({{"one.txt", "one"}}, level));
	std::string zip = "cd '" + w / "src" + "' && zip -q -r -" + std::to_string(level) + " '" +
		w / "zip/bench.zip" + "' .";
	if (system(zip.c_str()) != 0) {
		fprintf(stderr, "zip failed\n");
		exit(1);
	}
}

struct Run {
	double seconds;
	long peak_kb;
	int status;
};

Run run(const std::vector<std::string> &command, const std::string &cwd)
{
	auto start = std::chrono::steady_clock::now();
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(cwd.c_str()) != 0) {
			_exit(127);
		}
		if (!freopen("/dev/null", "w", stdout)) {
			_exit(127);
		}
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		std::vector<char *> argv;
		for (const std::string &a : command) {
			argv.push_back(const_cast<char *>(a.c_str()));
		}
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	struct rusage usage;
	wait4(pid, &status, 0, &usage);
	std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
	return {took.count(), usage.ru_maxrss, status};
}

void measure(benchmark::State &state, const std::vector<std::string> &command,
	const std::string &cwd, const std::string &output, size_t bytes)
{
	long peak = 0;
	for (auto _ : state) {
		test::remove_tree(cwd + "/" + output);
		Run r = run(command, cwd);
		if (r.status != 0) {
			state.SkipWithError("the command failed");
			break;
		}
		state.SetIterationTime(r.seconds);
		peak = std::max(peak, r.peak_kb);
	}
	test::remove_tree(cwd + "/" + output);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
	state.counters["peak_MB"] = peak / 1024.0;
}

void BM_zok_extract(benchmark::State &state)
{
	measure(state, {QEL_TOOL_PATH}, content->work / "zok", "data", content->total);
}

void BM_unzip(benchmark::State &state)
{
	measure(state, {"unzip", "-o", "-q", "bench.zip"}, content->work / "zip", "big", content->total);
	for (const char *dir : {"medium", "small"}) {
		test::remove_tree(content->work / "zip/" + dir);
	}
}

// The tool's own start-up, for the memory bound.
void BM_zok_extract_start_up(benchmark::State &state)
{
	measure(state, {QEL_TOOL_PATH}, content->work / "start", "data", 3);
	double bound = state.counters["peak_MB"] +
		(content->largest_inflated + content->largest_stored) / 1048576.0;
	state.counters["bound_MB"] = bound;
}

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	make_content();
	benchmark::RegisterBenchmark("zok_extract_start_up", BM_zok_extract_start_up)
		->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
	benchmark::RegisterBenchmark("zok_extract_64MB", BM_zok_extract)
		->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
	benchmark::RegisterBenchmark("unzip_64MB", BM_unzip)
		->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	printf("members %zu, %zu bytes; largest member %zu inflated, %zu stored\n",
		content->members, content->total, content->largest_inflated, content->largest_stored);
	delete content;
	return 0;
}
