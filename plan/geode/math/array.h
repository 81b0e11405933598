// Contiguous arrays: RawArray (a view) and Array (a growable owning array).
#pragma once

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <type_traits>
#include <vector>

#include "geode/core/error.h"
#include "geode/core/forward.h"

namespace geode {

// A view of n contiguous elements owned elsewhere; RawArray<const T> is the
// read-only form. It stays valid only while the owner keeps its storage.
template<class T> class RawArray {
 public:
  using value_type = std::remove_const_t<T>;
  using iterator = T*;
  using const_iterator = T*;

  // An empty view: null data and size 0, so begin() equals end() and loops over it do nothing.
  RawArray() = default;
  // Nothing is copied or checked here; the caller vouches that data points at size elements.
  RawArray(T* data, int size) : data_(data), size_(size) {}
  // A mutable view converts to a read-only one.
  template<class S, std::enable_if_t<std::is_same<const S, T>::value, int> = 0>
  RawArray(const RawArray<S>& other) : data_(other.data()), size_(other.size()) {}
  // Not explicit, so a vector can be passed directly where a view is wanted. Growth that makes the
  // vector reallocate leaves the view dangling.
  RawArray(std::vector<value_type>& v) : data_(v.data()), size_(int(v.size())) {}
  // The defaulted parameter S delays the const test to overload resolution. A plain is_const<T>
  // condition would be a hard error as soon as RawArray of a mutable type was instantiated.
  template<class S = T, std::enable_if_t<std::is_const<S>::value, int> = 0>
  RawArray(const std::vector<value_type>& v) : data_(v.data()), size_(int(v.size())) {}

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() const { return data_; }
  // Constness is shallow: a const RawArray<T> still hands out mutable elements. Only
  // RawArray<const T> protects them.
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }

  T& operator[](int i) const {
    // One unsigned comparison covers both bounds: i = -1 turns into 4294967295, which is not below
    // any int size.
    GEODE_ASSERT(unsigned(i) < unsigned(size_));
    return data_[i];
  }
  T& front() const { return (*this)[0]; }
  // On an empty view this asks for index -1, which the assertion in operator[] rejects.
  T& back() const { return (*this)[size_ - 1]; }
  // Elements lo .. hi-1 as a view.
  RawArray slice(int lo, int hi) const {
    // lo == hi is allowed and gives an empty view, even at the very end (lo == hi == size_).
    GEODE_ASSERT(0 <= lo && lo <= hi && hi <= size_);
    return RawArray(data_ + lo, hi - lo);
  }

 private:
  T* data_ = nullptr;
  int size_ = 0;
};

// A growable contiguous array with value semantics (copies are deep).
// Indices are ints; indexing is bounds-checked with GEODE_ASSERT.
template<class T> class Array {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  Array() = default;
  // Explicit, so an int never turns silently into an array. Elements are value-initialised. Braces
  // choose the list constructor instead: Array<int>(3) holds three zeros, Array<int>{3} holds the
  // single value 3.
  explicit Array(int size) : data_(size_t(size)) {}
  Array(int size, const T& value) : data_(size_t(size), value) {}
  Array(std::initializer_list<T> values) : data_(values) {}
  Array(std::vector<T> values) : data_(std::move(values)) {}
  // Copies the elements, so the new array does not depend on the storage behind the view.
  Array(RawArray<const T> values) : data_(values.begin(), values.end()) {}
  Array(RawArray<T> values) : data_(values.begin(), values.end()) {}
  // The unnamed parameter drops this overload for types that are not iterators. Without it
  // Array<int>(3, 7) would be drawn here instead of to the size and value constructor.
  template<class It, class = typename std::iterator_traits<It>::iterator_category>
  Array(It first, It last) : data_(first, last) {}

  // Sizes are reported as int, so the element count must stay within int range.
  int size() const { return int(data_.size()); }
  bool empty() const { return data_.empty(); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  iterator begin() { return data_.begin(); }
  iterator end() { return data_.end(); }
  const_iterator begin() const { return data_.begin(); }
  const_iterator end() const { return data_.end(); }

  T& operator[](int i) {
    GEODE_ASSERT(unsigned(i) < unsigned(data_.size()));
    return data_[size_t(i)];
  }
  const T& operator[](int i) const {
    GEODE_ASSERT(unsigned(i) < unsigned(data_.size()));
    return data_[size_t(i)];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size() - 1]; }
  const T& back() const { return (*this)[size() - 1]; }

  // Views of the whole array or of elements lo .. hi-1.
  RawArray<T> raw() { return RawArray<T>(data(), size()); }
  RawArray<const T> raw() const { return RawArray<const T>(data(), size()); }
  // These conversions let an Array be passed to functions that take a view. Template deduction
  // ignores them, which is why some callers write raw() themselves.
  operator RawArray<T>() { return raw(); }
  operator RawArray<const T>() const { return raw(); }
  RawArray<T> slice(int lo, int hi) { return raw().slice(lo, hi); }
  RawArray<const T> slice(int lo, int hi) const { return raw().slice(lo, hi); }

  // Appending may reallocate, which invalidates earlier views, iterators and element references.
  void append(const T& x) { data_.push_back(x); }
  void append(T&& x) { data_.push_back(std::move(x)); }
  template<class... Args> T& emplace_back(Args&&... args) { return data_.emplace_back(std::forward<Args>(args)...); }
  // The values must not be a view of this same array, since vector::insert forbids a range taken
  // from its own elements.
  void extend(RawArray<const T> values) { data_.insert(data_.end(), values.begin(), values.end()); }
  void extend(const Array& values) { data_.insert(data_.end(), values.begin(), values.end()); }
  void insert(int i, const T& x) {
    // i == size() is valid and appends at the end.
    GEODE_ASSERT(0 <= i && i <= size());
    data_.insert(data_.begin() + i, x);
  }
  void remove_index(int i) {
    GEODE_ASSERT(unsigned(i) < unsigned(data_.size()));
    data_.erase(data_.begin() + i);
  }
  // Removes and returns the last element.
  T pop() {
    GEODE_ASSERT(!data_.empty());
    // The element is moved out first because pop_back destroys it.
    T x = std::move(data_.back());
    data_.pop_back();
    return x;
  }
  void clear() { data_.clear(); }
  void reserve(int n) { data_.reserve(size_t(n)); }
  void resize(int n) { data_.resize(size_t(n)); }
  void resize(int n, const T& value) { data_.resize(size_t(n), value); }
  // Exact reverse of the element order, in place.
  void reverse() { std::reverse(data_.begin(), data_.end()); }

  const std::vector<T>& vector() const { return data_; }

  friend bool operator==(const Array& a, const Array& b) { return a.data_ == b.data_; }
  friend bool operator!=(const Array& a, const Array& b) { return a.data_ != b.data_; }

 private:
  std::vector<T> data_;
};

// Concatenation of two arrays.
template<class T> inline Array<T> concatenate(const Array<T>& a, const Array<T>& b) {
  Array<T> r;
  // Reserving the total up front lets both extends run without a second allocation.
  r.reserve(a.size() + b.size());
  r.extend(a);
  r.extend(b);
  return r;
}

template<class T> inline std::ostream& operator<<(std::ostream& out, RawArray<T> a) {
  out << '[';
  for (int i = 0; i < a.size(); i++) out << (i ? "," : "") << a[i];
  return out << ']';
}
// Needed besides the view version: that one deduces T from a RawArray, and an Array argument would
// not match it.
template<class T> inline std::ostream& operator<<(std::ostream& out, const Array<T>& a) {
  return out << a.raw();
}

}  // namespace geode
