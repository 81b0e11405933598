// Small tuples with named members x, y, z, w (one to four elements).
#pragma once

#include <cstddef>
#include <ostream>
#include <tuple>
#include <type_traits>
#include <utility>

#include "geode/core/forward.h"

namespace geode {

// One specialisation for each length from one to four. Elements may differ in type, and the member
// order x, y, z, w is what get<0> to get<3> rely on.
template<class A> struct Tuple<A> {
  A x;
  Tuple() : x() {}
  // Explicit, so a lone value does not convert to a tuple unasked.
  explicit Tuple(A x) : x(std::move(x)) {}
};

template<class A, class B> struct Tuple<A, B> {
  A x;
  B y;
  Tuple() : x(), y() {}
  Tuple(A x, B y) : x(std::move(x)), y(std::move(y)) {}
};

template<class A, class B, class C> struct Tuple<A, B, C> {
  A x;
  B y;
  C z;
  Tuple() : x(), y(), z() {}
  Tuple(A x, B y, C z) : x(std::move(x)), y(std::move(y)), z(std::move(z)) {}
};

template<class A, class B, class C, class D> struct Tuple<A, B, C, D> {
  A x;
  B y;
  C z;
  D w;
  Tuple() : x(), y(), z(), w() {}
  Tuple(A x, B y, C z, D w) : x(std::move(x)), y(std::move(y)), z(std::move(z)), w(std::move(w)) {}
};

// Decay drops references and const and turns arrays into pointers, so tuple(1, "a") is a
// Tuple<int, const char*> holding its own values.
template<class... Ts> inline Tuple<std::decay_t<Ts>...> tuple(Ts&&... values) {
  return Tuple<std::decay_t<Ts>...>(std::forward<Ts>(values)...);
}

// Element i by index, also used by structured bindings (auto [a, b] = t).
template<std::size_t i, class... Ts> inline auto& get(Tuple<Ts...>& t) {
  static_assert(i < sizeof...(Ts), "tuple index out of range");
  // The branches must be if constexpr: a pair has no z or w, and discarded branches are not
  // instantiated.
  if constexpr (i == 0) return t.x;
  else if constexpr (i == 1) return t.y;
  else if constexpr (i == 2) return t.z;
  else return t.w;
}
template<std::size_t i, class... Ts> inline const auto& get(const Tuple<Ts...>& t) {
  // Borrows the mutable overload's member choice; the return type puts const back.
  return get<i>(const_cast<Tuple<Ts...>&>(t));
}
template<std::size_t i, class... Ts> inline auto&& get(Tuple<Ts...>&& t) {
  // The named parameter t is an lvalue here, so this calls the mutable overload and then makes the
  // element movable.
  return std::move(get<i>(t));
}

namespace detail {
template<class... Ts, std::size_t... i>
inline bool tuple_equal(const Tuple<Ts...>& a, const Tuple<Ts...>& b, std::index_sequence<i...>) {
  // The fold stops at the first unequal pair.
  return ((get<i>(a) == get<i>(b)) && ...);
}
}  // namespace detail

template<class... Ts> inline bool operator==(const Tuple<Ts...>& a, const Tuple<Ts...>& b) {
  return detail::tuple_equal(a, b, std::index_sequence_for<Ts...>());
}
template<class... Ts> inline bool operator!=(const Tuple<Ts...>& a, const Tuple<Ts...>& b) { return !(a == b); }

}  // namespace geode

// With tuple_element below, this makes structured bindings read a Tuple through get instead of its
// raw members.
template<class... Ts>
struct std::tuple_size<geode::Tuple<Ts...>> : std::integral_constant<std::size_t, sizeof...(Ts)> {};
template<std::size_t i, class... Ts> struct std::tuple_element<i, geode::Tuple<Ts...>> {
  using type = std::tuple_element_t<i, std::tuple<Ts...>>;
};
