// The interpolators of qel::math, step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "qel/core/interp.h"

using namespace qel::math;

namespace {

struct Interp_Case {
	const char *name;
	std::function<Interpolator *()> make;
	// start takes these four values in this order; the rows show the two-point kinds running from
	// b to c, with Hermite also using a and d as outer points.
	float a, b, c, d;
	int steps;
	float initial; // the value right after start
	std::vector<float> values; // after each interpolate(1)
};

const float pi = 3.14159265358979f;

} // namespace

TEST(Interpolator, ValuesPerStep)
{
	// Step k (counting from 1) sits at t = (k-1)/n. Linear from 10 to 20 in 4 steps reads 10,
	// 12.5, 15, 17.5, so it never reaches 20 within the run. Slow scales 16 by the square of t:
	// 16*(1/4)^2 = 1. Hermite curve at t = 0.5 gives the Catmull-Rom value 0.5*(2*2 + 3*0.5 +
	// 0*0.25 + 1*0.125) = 2.8125.
	const Interp_Case cases[] = {
		{"linear", [] { return new I_Linear; }, 0, 10, 20, 0, 4, 10, {10, 12.5f, 15, 17.5f}},
		{"linear down", [] { return new I_Linear; }, 0, 4, 0, 0, 2, 4, {4, 2}},
		{"slow", [] { return new I_Slow; }, 0, 0, 16, 0, 4, 0, {0, 1, 4, 9}},
		{"sin up", [] { return new I_Sin; }, 0, 0, 1, 0, 4, 0,
			{0, std::sin(pi / 8), std::sin(pi / 4), std::sin(3 * pi / 8)}},
		{"sin down", [] { return new I_Sin; }, 0, 1, 0, 0, 4, 1,
			{1, std::cos(pi / 8), std::cos(pi / 4), std::cos(3 * pi / 8)}},
		{"one", [] { return new I_One; }, 3, 2, 7, 9, 3, 7, {7, 7, 7}},
		{"zero", [] { return new I_Zero; }, 3, 2, 7, 9, 3, 2, {2, 2, 2}},
		{"pulse", [] { return new I_Pulse; }, 0, 1, 5, 0, 4, 1, {1, 5, 5, 5}},
		{"pulse odd", [] { return new I_Pulse; }, 0, 1, 5, 0, 5, 1, {1, 5, 5, 5, 5}},
		{"hermite flat", [] { return new I_Hermite; }, 3, 3, 3, 3, 4, 3, {3, 3, 3, 3}},
		{"hermite rise", [] { return new I_Hermite; }, 0, 0, 1, 1, 2, 0, {0, 0.5f}},
		{"hermite curve", [] { return new I_Hermite; }, 1, 2, 4, 8, 2, 2, {2, 2.8125f}},
		// Fewer than one step runs as one.
		{"linear no steps", [] { return new I_Linear; }, 0, 10, 20, 0, 0, 10, {10}},
		{"slow negative steps", [] { return new I_Slow; }, 0, 10, 20, 0, -3, 10, {10}},
		{"sin no steps", [] { return new I_Sin; }, 0, 10, 20, 0, 0, 10, {10}},
		{"sin down no steps", [] { return new I_Sin; }, 0, 20, 10, 0, 0, 20, {20}},
		{"pulse no steps", [] { return new I_Pulse; }, 0, 10, 20, 0, 0, 10, {20}},
		{"hermite no steps", [] { return new I_Hermite; }, 0, 10, 20, 0, 0, 10, {10}},
	};
	for (const Interp_Case &c : cases) {
		// make hands over a new object, which the unique_ptr owns and frees at the end of each
		// row.
		std::unique_ptr<Interpolator> in(c.make());
		EXPECT_TRUE(in->start(c.a, c.b, c.c, c.d, c.steps)) << c.name;
		EXPECT_FLOAT_EQ(in->get_value(), c.initial) << c.name;
		for (size_t i = 0; i < c.values.size(); i++) {
			bool more = in->interpolate(1);
			// interpolate returns true while steps remain, so only the last listed step may report
			// false.
			EXPECT_EQ(more, i + 1 < c.values.size()) << c.name << " step " << i;
			EXPECT_NEAR(in->get_value(), c.values[i], 1e-6) << c.name << " step " << i;
			EXPECT_FALSE(std::isnan(in->get_value())) << c.name;
		}
	}
}

TEST(Interpolator, BigStepsRestartsAndRunningPastTheEnd)
{
	I_Hermite h;
	h.start(0, 0, 1, 1, 1000000);
	// 500001 calls put t at 500000/1000000 = 0.5, and with the points 0, 0, 1, 1 the curve's value
	// there is 0.5.
	EXPECT_TRUE(h.interpolate(500001));
	EXPECT_FLOAT_EQ(h.get_value(), 0.5f);

	I_Linear l;
	l.start(0, 0, 8, 0, 4);
	for (int i = 0; i < 4; i++) {
		l.interpolate(1);
	}
	// Past the end interpolate returns false but keeps moving along the line: the fifth call gives
	// t = 4/4, value 8, and a step of 2 gives t = 6/4, value 12.
	EXPECT_FALSE(l.interpolate(1));
	EXPECT_FLOAT_EQ(l.get_value(), 8.0f);
	EXPECT_FALSE(l.interpolate(2));
	EXPECT_FLOAT_EQ(l.get_value(), 12.0f);

	// A new start forgets the old run.
	l.start(0, 100, 200, 0, 2);
	EXPECT_FLOAT_EQ(l.get_value(), 100.0f);
	EXPECT_TRUE(l.interpolate(1));
	// The first step after a restart still reads b, since it sits at t = 0.
	EXPECT_FLOAT_EQ(l.get_value(), 100.0f);
	EXPECT_FALSE(l.interpolate(1));
	EXPECT_FLOAT_EQ(l.get_value(), 150.0f);
}

TEST(Interpolator, KindsAreToldApartAtRunTime)
{
	std::unique_ptr<Interpolator> in(new I_Slow);
	// I_Slow is an I_Basic but not an I_Linear, while I_Hermite is not an I_Basic at all.
	EXPECT_NE(dynamic_cast<I_Basic *>(in.get()), nullptr);
	EXPECT_EQ(dynamic_cast<I_Linear *>(in.get()), nullptr);
	EXPECT_TRUE(typeid(*in) == typeid(I_Slow));
	std::unique_ptr<Interpolator> h(new I_Hermite);
	EXPECT_EQ(dynamic_cast<I_Basic *>(h.get()), nullptr);
}
