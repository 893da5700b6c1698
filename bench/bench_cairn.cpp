// Layout and focus moves on trees of 100 to 10,000 widgets; per_widget is
// the time of one layout (or one move) divided by the number of widgets.
//
// The cost per widget stays flat except where a rule makes a widget look at
// its siblings or adds layout passes; those benchmarks carry a label naming
// the rule:
// - centre_x, float_right, float_bottom: each such widget walks its
//   siblings to find its place (quadratic in the siblings);
// - a negative width or height fraction (a share of the rest of the line or
//   column) walks the siblings to measure the rest (quadratic);
// - fitted widgets nested in fitted widgets: one more pass over the whole
//   tree per level.
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "qel/ui/cairn6.h"

namespace {

using Make = std::function<Cairn_Widget *(int index)>;

// The main widget and n - 1 children.
Cairn_Widget *flat_tree(int n, const Make &make)
{
	Cairn_Widget *main = new Cairn_Widget(1.0f, 1.0f);
	for (int i = 1; i < n; i++) {
		make(i)->set_parent(main);
	}
	return main;
}

// Node i of a tree of n widgets with ten children to a node, numbered
// level by level. Made depth first, as code builds a tree, so that the
// widgets lie in memory in the order the toolkit walks them.
Cairn_Widget *nested_node(int i, int n, const Make &inner, const Make &leaf)
{
	int first = i * 10 + 1;
	if (first >= n) {
		return leaf(i);
	}
	Cairn_Widget *w = inner(i);
	for (int c = first; c < first + 10 && c < n; c++) {
		nested_node(c, n, inner, leaf)->set_parent(w);
	}
	return w;
}

Cairn_Widget *nested_tree(int n, const Make &inner, const Make &leaf)
{
	return nested_node(0, n, inner, leaf);
}

Cairn_Widget *fixed(int)
{
	return new Cairn_Widget(10, 10);
}

Cairn_Widget *focusable(int)
{
	Cairn_Widget *w = new Cairn_Widget(10, 10);
	w->set_accepts_focus(true);
	return w;
}

Cairn_Widget *fraction(int)
{
	return new Cairn_Widget(0.1f, 0.1f);
}

Cairn_Widget *fitted(int)
{
	return new Cairn_Widget();
}

Cairn_Widget *with_flag(void (Cairn_Widget::*set)(bool))
{
	Cairn_Widget *w = new Cairn_Widget(10, 10);
	(w->*set)(true);
	return w;
}

void per_widget(benchmark::State &state, int n)
{
	state.counters["per_widget"] = benchmark::Counter(n,
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void run_layout(benchmark::State &state, Cairn_Widget *main, const char *grows)
{
	int n = static_cast<int>(state.range(0));
	Cairn cairn(main, 1000, 1000);
	for (auto _ : state) {
		cairn.layout();
		benchmark::DoNotOptimize(main->get_width());
	}
	per_widget(state, n);
	if (grows) {
		state.SetLabel(grows);
	}
}

void BM_layout_flat(benchmark::State &state)
{
	run_layout(state, flat_tree(static_cast<int>(state.range(0)), fixed), nullptr);
}

void BM_layout_nested(benchmark::State &state)
{
	run_layout(state, nested_tree(static_cast<int>(state.range(0)), fraction, fixed), nullptr);
}

void BM_layout_nested_fitted(benchmark::State &state)
{
	run_layout(state, nested_tree(static_cast<int>(state.range(0)), fitted, fixed),
		"grows: one pass per level of nested fitted widgets");
}

void BM_layout_flat_centre_x(benchmark::State &state)
{
	run_layout(state, flat_tree(static_cast<int>(state.range(0)),
		[](int) { return with_flag(&Cairn_Widget::set_centre_x); }),
		"grows: centre_x walks the siblings");
}

void BM_layout_flat_float_right(benchmark::State &state)
{
	run_layout(state, flat_tree(static_cast<int>(state.range(0)),
		[](int) { return with_flag(&Cairn_Widget::set_float_right); }),
		"grows: float_right walks the siblings before it");
}

void BM_layout_flat_float_bottom(benchmark::State &state)
{
	run_layout(state, flat_tree(static_cast<int>(state.range(0)),
		[](int) { return with_flag(&Cairn_Widget::set_float_bottom); }),
		"grows: float_bottom walks the siblings before it");
}

void BM_layout_flat_rest_of_line(benchmark::State &state)
{
	run_layout(state, flat_tree(static_cast<int>(state.range(0)),
		[](int) { return new Cairn_Widget(-0.5f, 10); }),
		"grows: a share of the rest of the line walks the siblings");
}

void BM_layout_flat_rest_of_column(benchmark::State &state)
{
	run_layout(state, flat_tree(static_cast<int>(state.range(0)),
		[](int) { return new Cairn_Widget(10, -0.5f); }),
		"grows: a share of the rest of the column walks the siblings");
}

// One move to the right from the first focusable widget.
void run_focus(benchmark::State &state, Cairn_Widget *main)
{
	int n = static_cast<int>(state.range(0));
	Cairn cairn(main, 1000, 1000);
	Cairn_Widget *start = cairn.get_focus();
	Cairn_Event event;
	for (auto _ : state) {
		cairn.set_focus(start);
		event.type = CAIRN_FOCUS;
		event.focus.type = CAIRN_FOCUS_RIGHT;
		cairn.handle_event(&event);
		benchmark::DoNotOptimize(cairn.get_focus());
	}
	per_widget(state, n);
}

void BM_focus_flat(benchmark::State &state)
{
	run_focus(state, flat_tree(static_cast<int>(state.range(0)), focusable));
}

void BM_focus_nested(benchmark::State &state)
{
	run_focus(state, nested_tree(static_cast<int>(state.range(0)), focusable, focusable));
}

} // namespace

BENCHMARK(BM_layout_flat)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_layout_nested)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_layout_nested_fitted)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_layout_flat_centre_x)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_layout_flat_float_right)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_layout_flat_float_bottom)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_layout_flat_rest_of_line)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_layout_flat_rest_of_column)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_focus_flat)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_focus_nested)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
