/*
 * Moves a value from a start to an end over a number of steps. start sets the count to zero and
 * records the ends. Each interpolate call adds its step to the count, updates value and returns
 * true until the count reaches steps.
 */
#include "qel/core/interp.h"

#include <cmath>

namespace qel {
namespace math {

namespace {

// Fewer than one step would divide by zero.
int at_least_one(int steps)
{
	return steps < 1 ? 1 : steps;
}

} // namespace

Interpolator::~Interpolator()
{
}

float Interpolator::get_value()
{
	return value;
}

double Interpolator::advance(int step)
{
	count += step;
	// The first call with step 1 gives t = 0; with steps = 4 the calls give 0, 0.25, 0.5 and 0.75,
	// the last returning false.
	return (static_cast<double>(count) - 1.0) / steps;
}

// Only b and c, the two ends, are used; at_least_one turns zero or negative steps into 1.
bool I_Basic::start(float, float b, float c, float, int steps)
{
	count = 0;
	this->steps = at_least_one(steps);
	value = b;
	start_value = b;
	end_value = c;
	return true;
}

bool I_Linear::interpolate(int step)
{
	double t = advance(step);
	value = static_cast<float>(start_value + t * (end_value - start_value));
	return count < steps;
}

bool I_Slow::interpolate(int step)
{
	double t = advance(step);
	value = static_cast<float>(start_value + (end_value - start_value) * (t * t));
	return count < steps;
}

bool I_Sin::interpolate(int step)
{
	double u = advance(step) * M_PI / 2.0;
	double d = end_value - start_value;
	// Rising follows sin over a quarter turn, fast at first; falling uses 1 − cos, slow at first;
	// t = 0.5 covers 0.707 or 0.293 of the distance.
	if (end_value >= start_value) {
		value = static_cast<float>(start_value + std::sin(static_cast<float>(u)) * d);
	}
	else {
		float cosine = std::sin(static_cast<float>(u + M_PI / 2.0));
		value = static_cast<float>(start_value + (1.0f - cosine) * d);
	}
	return count < steps;
}

bool I_One::start(float a, float b, float c, float d, int steps)
{
	I_Basic::start(a, b, c, d, steps);
	// The value jumps to the end at once; interpolate only counts the steps.
	value = c;
	return true;
}

bool I_One::interpolate(int step)
{
	count += step;
	return count < steps;
}

bool I_Zero::interpolate(int step)
{
	count += step;
	return count < steps;
}

bool I_Pulse::interpolate(int step)
{
	count += step;
	// steps / 2 is integer division: with steps 5 the end value holds from count 2.
	value = count < steps / 2 ? start_value : end_value;
	return count < steps;
}

bool I_Hermite::start(float a, float b, float c, float d, int steps)
{
	count = 0;
	this->steps = at_least_one(steps);
	value = b;
	start_value = b;
	end_value = c;
	// a and d are the points beyond each end, which give the Catmull-Rom curve its slopes.
	before = a;
	after = d;
	return true;
}

bool I_Hermite::interpolate(int step)
{
	value = static_cast<float>(catmull_rom<double>(before, start_value, end_value, after, advance(step)));
	return count < steps;
}

} // namespace math
} // namespace qel
