// Forward declarations of the geometry layer's value types.
#pragma once

namespace geode {

using real = double;

template<class T, int d> struct Vector;
// Takes a whole vector type instead of a scalar and a dimension: Box3 below is Box<Vec3>.
template<class TV> struct Box;
template<class T> class RawArray;
template<class T> class Array;
template<class T> class Nested;
template<class TV> struct Frame;
template<class TV> struct Rotation;
// With n left out the matrix is square: Matrix<real, 3> is Matrix<real, 3, 3>. The language allows
// a default argument only once per scope, so the definition must not repeat it.
template<class T, int m, int n = m> struct Matrix;
template<class TV> struct Segment;
template<class... Ts> struct Tuple;
struct CircleArc;
struct ArcSegment;
class Object;
template<class T> class Ref;
template<class T> class Ptr;

using Vec2 = Vector<real, 2>;
using Vec3 = Vector<real, 3>;
using Vec4 = Vector<real, 4>;
using Vec2i = Vector<int, 2>;
using Vec3i = Vector<int, 3>;
using Vec4i = Vector<int, 4>;
using Vec2f = Vector<float, 2>;
using Vec3f = Vector<float, 3>;
using Vec4f = Vector<float, 4>;
using Vec2i64 = Vector<long long, 2>;
using Vec3i64 = Vector<long long, 3>;
using Box2 = Box<Vec2>;
using Box3 = Box<Vec3>;
using Frame2 = Frame<Vec2>;
using Frame3 = Frame<Vec3>;

}  // namespace geode
