#ifndef QEL_CORE_INTERP_H
#define QEL_CORE_INTERP_H

namespace qel {
namespace math {

// The Catmull-Rom spline through a, b, c, d, between b (t = 0) and c
// (t = 1); of floats, doubles, or vectors of floats.
template <typename T>
inline T catmull_rom(T a, T b, T c, T d, T t)
{
	T c1 = 0.5f * (c - a);
	T c3 = 0.5f * (d - a) + 1.5f * (b - c);
	T c2 = (a - b) + c1 - c3;
	return b + t * (c1 + t * (c2 + t * c3));
}

// Steps a value from b to c over a number of steps along a curve; a and d
// are the neighbouring points, used only by the spline.
class Interpolator {
public:
	virtual ~Interpolator();
	virtual bool start(float a, float b, float c, float d, int steps) = 0;
	// Advances by step steps; answers whether the run goes on.
	virtual bool interpolate(int step) = 0;

	float get_value();

protected:
	// The curve's parameter after advancing: (count - 1) / steps.
	double advance(int step);

	float value = 0.0f;
	int steps = 1;
	int count = 0;
	float start_value = 0.0f;
	float end_value = 0.0f;
};

class I_Basic : public Interpolator {
public:
	bool start(float a, float b, float c, float d, int steps) override;
};

class I_Linear : public I_Basic {
public:
	bool interpolate(int step) override;
};

// Square of t: slow at first.
class I_Slow : public I_Basic {
public:
	bool interpolate(int step) override;
};

class I_Sin : public I_Basic {
public:
	bool interpolate(int step) override;
};

// Holds the end value.
class I_One : public I_Basic {
public:
	bool start(float a, float b, float c, float d, int steps) override;
	bool interpolate(int step) override;
};

// Holds the start value.
class I_Zero : public I_Basic {
public:
	bool interpolate(int step) override;
};

// The start value for the first half of the steps, then the end value.
class I_Pulse : public I_Basic {
public:
	bool interpolate(int step) override;
};

// The Catmull-Rom spline through a, b, c, d between b and c.
class I_Hermite : public Interpolator {
public:
	bool start(float a, float b, float c, float d, int steps) override;
	bool interpolate(int step) override;

protected:
	float before = 0.0f;
	float after = 0.0f;
};

} // namespace math
} // namespace qel

#endif
