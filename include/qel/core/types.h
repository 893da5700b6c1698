/*
 * Plain aggregates for points, sizes and 3D vectors of any component type, with no constructors.
 */
#ifndef QEL_CORE_TYPES_H
#define QEL_CORE_TYPES_H

namespace qel {
namespace util {

template <typename T> struct Point {
	T x;
	T y;
};

template <typename T> struct Size {
	T w;
	T h;
};

template <typename T> struct Vec3D {
	T x;
	T y;
	T z;
};

} // namespace util
} // namespace qel

#endif
