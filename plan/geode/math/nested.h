// Lists of lists stored as one flat array plus offsets.
#pragma once

#include <initializer_list>

#include "geode/math/array.h"

namespace geode {

// Offsets of lists with the given lengths: 0, l0, l0 + l1, ...; one more entry
// than lengths. An empty length list gives the offsets {0} of an empty set.
inline Array<int> nested_array_offsets(RawArray<const int> lengths) {
  Array<int> offsets;
  offsets.reserve(lengths.size() + 1);
  offsets.append(0);
  for (int n : lengths) {
    GEODE_ASSERT(n >= 0);
    offsets.append(offsets.back() + n);
  }
  return offsets;
}

// List i holds flat[offsets[i]] .. flat[offsets[i+1] - 1]; offsets[0] is 0 and
// offsets has size() + 1 entries. Value semantics, like Array.
template<class T> class Nested {
 public:
  Array<int> offsets;
  Array<T> flat;

  Nested() : offsets{0} {}
  // Lists of the given lengths with default-constructed elements.
  explicit Nested(RawArray<const int> lengths)
      : offsets(nested_array_offsets(lengths)), flat(offsets.back()) {}
  Nested(Array<int> offsets, Array<T> flat) : offsets(std::move(offsets)), flat(std::move(flat)) {
    GEODE_ASSERT(!this->offsets.empty() && this->offsets.front() == 0 &&
                 this->offsets.back() == this->flat.size());
  }
  Nested(std::initializer_list<std::initializer_list<T>> lists) : offsets{0} {
    for (const auto& list : lists) append(RawArray<const T>(list.begin(), int(list.size())));
  }

  // Number of lists.
  int size() const { return offsets.size() - 1; }
  bool empty() const { return size() == 0; }
  // Number of elements over all lists.
  int total_size() const { return flat.size(); }
  // Length of list i.
  int size(int i) const { return offsets[i + 1] - offsets[i]; }

  RawArray<T> operator[](int i) { return flat.slice(offsets[i], offsets[i + 1]); }
  RawArray<const T> operator[](int i) const { return flat.slice(offsets[i], offsets[i + 1]); }
  // Element j of list i.
  T& operator()(int i, int j) {
    GEODE_ASSERT(unsigned(j) < unsigned(size(i)));
    return flat[offsets[i] + j];
  }
  const T& operator()(int i, int j) const {
    GEODE_ASSERT(unsigned(j) < unsigned(size(i)));
    return flat[offsets[i] + j];
  }
  RawArray<T> back() { return (*this)[size() - 1]; }
  RawArray<const T> back() const { return (*this)[size() - 1]; }

  // Adds a list at the end.
  void append(RawArray<const T> list) {
    flat.extend(list);
    offsets.append(flat.size());
  }
  void append(const Array<T>& list) { append(list.raw()); }
  // Adds every list of other at the end.
  void extend(const Nested& other) {
    const int base = flat.size();
    flat.extend(other.flat);
    for (int i = 1; i < other.offsets.size(); i++) offsets.append(base + other.offsets[i]);
  }
  // Starts a new empty list at the end; append_to_back then fills it.
  void append_empty() { offsets.append(flat.size()); }
  void append_to_back(const T& x) {
    GEODE_ASSERT(!empty());
    flat.append(x);
    offsets.back()++;
  }
  void extend_back(RawArray<const T> values) {
    GEODE_ASSERT(!empty());
    flat.extend(values);
    offsets.back() = flat.size();
  }
  void clear() {
    offsets = Array<int>{0};
    flat.clear();
  }

  class iterator;
  class const_iterator;
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  friend bool operator==(const Nested& a, const Nested& b) {
    return a.offsets == b.offsets && a.flat == b.flat;
  }
  friend bool operator!=(const Nested& a, const Nested& b) { return !(a == b); }
};

// Iteration over the lists, each one a view.
template<class T> class Nested<T>::iterator {
 public:
  iterator(Nested* nested, int i) : nested_(nested), i_(i) {}
  RawArray<T> operator*() const { return (*nested_)[i_]; }
  iterator& operator++() { ++i_; return *this; }
  bool operator==(const iterator& o) const { return i_ == o.i_; }
  bool operator!=(const iterator& o) const { return i_ != o.i_; }

 private:
  Nested* nested_;
  int i_;
};

template<class T> class Nested<T>::const_iterator {
 public:
  const_iterator(const Nested* nested, int i) : nested_(nested), i_(i) {}
  RawArray<const T> operator*() const { return (*nested_)[i_]; }
  const_iterator& operator++() { ++i_; return *this; }
  bool operator==(const const_iterator& o) const { return i_ == o.i_; }
  bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

 private:
  const Nested* nested_;
  int i_;
};

// Concatenation of the lists of a and then b.
template<class T> inline Nested<T> concatenate(const Nested<T>& a, const Nested<T>& b) {
  Nested<T> r = a;
  r.extend(b);
  return r;
}

template<class T> inline std::ostream& operator<<(std::ostream& out, const Nested<T>& a) {
  out << '[';
  for (int i = 0; i < a.size(); i++) out << (i ? "," : "") << a[i];
  return out << ']';
}

}  // namespace geode
