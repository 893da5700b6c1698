// Reading a 1 MB configuration-style document from memory, beside a widely
// used JSON library as the yardstick.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "qel/core/json.h"

namespace {

// While counting, every operator new and delete of the program is tallied:
// blocks, bytes asked for, and the heap's bytes held (its own block sizes).
struct Heap_Counts {
	bool counting = false;
	size_t blocks = 0;
	size_t bytes = 0;
	size_t live = 0;
	size_t peak = 0;
};
Heap_Counts heap;

void *allocate(size_t size, size_t alignment = alignof(std::max_align_t))
{
	size = size ? size : 1;
	void *block = nullptr;
	if (alignment <= alignof(std::max_align_t)) {
		block = malloc(size);
	}
	else if (posix_memalign(&block, alignment, size) != 0) {
		block = nullptr;
	}
	if (!block) {
		throw std::bad_alloc();
	}
	if (heap.counting) {
		heap.blocks++;
		heap.bytes += size;
		heap.live += malloc_usable_size(block);
		if (heap.live > heap.peak) {
			heap.peak = heap.live;
		}
	}
	return block;
}

void release(void *block)
{
	if (heap.counting && block) {
		heap.live -= malloc_usable_size(block);
	}
	free(block);
}

} // namespace

void *operator new(size_t size) { return allocate(size); }
void operator delete(void *block) noexcept { release(block); }
void operator delete(void *block, size_t) noexcept { release(block); }
// The pools behind the engine's records take their chunks this way.
void *operator new(size_t size, std::align_val_t alignment)
{
	return allocate(size, static_cast<size_t>(alignment));
}
void operator delete(void *block, std::align_val_t) noexcept { release(block); }
void operator delete(void *block, size_t, std::align_val_t) noexcept { release(block); }

namespace {

// One read and free outside the timing: its blocks, bytes and peak heap
// bytes, beside the timings of the same form.
template <typename Read> void count_one_read(benchmark::State &state, Read read)
{
	heap = Heap_Counts();
	heap.counting = true;
	read();
	heap.counting = false;
	state.counters["blocks"] = static_cast<double>(heap.blocks);
	state.counters["bytes"] = static_cast<double>(heap.bytes);
	state.counters["peak"] = static_cast<double>(heap.peak);
}

// Sections of settings (numbers, booleans, strings, colours, lists) under
// "quarn": all in one hash, or in groups of group_size sections.
std::string make_document(size_t size, int group_size)
{
	std::string text = "{\n\t\"quarn\": {\n";
	for (int section = 0; text.size() < size; section++) {
		std::string n = std::to_string(section);
		if (group_size && section % group_size == 0) {
			text += section ? "\n\t\t},\n" : "";
			text += "\t\t\"group" + n + "\": {\n";
		}
		else if (section) {
			text += ",\n";
		}
		text += "\t\t\"section" + n + "\": {\n";
		text += "\t\t\t\"enabled\": true,\n";
		text += "\t\t\t\"count\": " + std::to_string(section * 37 % 1000) + ",\n";
		text += "\t\t\t\"volume\": 0." + std::to_string(section % 97) + ",\n";
		text += "\t\t\t\"title\": \"Section number " + n + "\",\n";
		text += "\t\t\t\"colour.r\": 255, \"colour.g\": 128, \"colour.b\": 0, \"colour.a\": 255,\n";
		text += "\t\t\t\"keys\": [1073741904, 1073741903, 1073741906, 1073741905],\n";
		text += "\t\t\t\"window\": {\"w\": 1280, \"h\": 720, \"fullscreen\": false}\n";
		text += "\t\t}";
	}
	text += group_size ? "\n\t\t}\n\t}\n}\n" : "\n\t}\n}\n";
	return text;
}

const std::string &document(int group_size)
{
	static const std::string flat = make_document(1 << 20, 0);
	static const std::string grouped = make_document(1 << 20, 64);
	return group_size ? grouped : flat;
}

// Arguments: the group size (0: one hash of every section), and whether
// freeing the tree is timed too (1) or left out (0).
void BM_qel_json(benchmark::State &state)
{
	const std::string &text = document(static_cast<int>(state.range(0)));
	bool time_free = state.range(1) != 0;
	count_one_read(state, [&text] {
		SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
		delete new qel::util::JSON(rw);
		SDL_RWclose(rw);
	});
	for (auto _ : state) {
		SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
		qel::util::JSON *json = new qel::util::JSON(rw);
		SDL_RWclose(rw);
		benchmark::DoNotOptimize(json->get_root());
		if (!time_free) {
			state.PauseTiming();
		}
		delete json;
		if (!time_free) {
			state.ResumeTiming();
		}
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_qel_json)->ArgsProduct({{0, 64}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_nlohmann_json(benchmark::State &state)
{
	const std::string &text = document(static_cast<int>(state.range(0)));
	bool time_free = state.range(1) != 0;
	count_one_read(state, [&text] { nlohmann::json json = nlohmann::json::parse(text); });
	for (auto _ : state) {
		nlohmann::json *json = new nlohmann::json(nlohmann::json::parse(text));
		benchmark::DoNotOptimize(json);
		if (!time_free) {
			state.PauseTiming();
		}
		delete json;
		if (!time_free) {
			state.ResumeTiming();
		}
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_nlohmann_json)->ArgsProduct({{0, 64}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
