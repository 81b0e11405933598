// Reference-counted objects: Object, Ref (never null), Ptr (nullable), new_.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "geode/core/error.h"
#include "geode/core/forward.h"

namespace geode {

// Base of objects shared through Ref and Ptr. The count is intrusive and
// atomic, so handles may be copied on different threads; the object itself is
// not made thread-safe by it. Objects are made with new_ and deleted when the
// last handle goes.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The dynamic type's mangled name, e.g. "N3qvd16ProfileOperationE".
  const char* type_name() const { return typeid(*this).name(); }

 protected:
  Object() = default;
  virtual ~Object() = default;

 private:
  template<class T> friend class Ref;
  template<class T> friend class Ptr;
  void add_reference() const { count_.fetch_add(1, std::memory_order_relaxed); }
  void remove_reference() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  mutable std::atomic<int> count_{0};
};

// The mangled name of a type, as Object::type_name gives it for objects.
template<class T> inline const char* type_name() { return typeid(T).name(); }

// A counted handle that always points to an object.
template<class T> class Ref {
 public:
  using element_type = T;

  // Takes a new handle on an object that is already owned by handles (for
  // instance `Ref<Foo>(*this)` inside a member function). Never use it on an
  // object that was not made by new_: the last handle deletes the object.
  explicit Ref(T& object) : object_(&object) { object_->add_reference(); }
  Ref(const Ref& other) : object_(other.object_) { object_->add_reference(); }
  template<class S, std::enable_if_t<std::is_convertible<S*, T*>::value, int> = 0>
  Ref(const Ref<S>& other) : object_(other.get()) { object_->add_reference(); }
  ~Ref() { object_->remove_reference(); }

  Ref& operator=(const Ref& other) {
    Ref copy(other);
    std::swap(object_, copy.object_);
    return *this;
  }

  T* get() const { return object_; }
  T& operator*() const { return *object_; }
  T* operator->() const { return object_; }
  operator T&() const { return *object_; }

 private:
  T* object_;
};

// A counted handle that may be null.
template<class T> class Ptr {
 public:
  using element_type = T;

  Ptr() = default;
  Ptr(std::nullptr_t) {}
  explicit Ptr(T* object) : object_(object) { acquire(); }
  Ptr(const Ptr& other) : object_(other.object_) { acquire(); }
  Ptr(Ptr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  template<class S, std::enable_if_t<std::is_convertible<S*, T*>::value, int> = 0>
  Ptr(const Ptr<S>& other) : object_(other.get()) { acquire(); }
  template<class S, std::enable_if_t<std::is_convertible<S*, T*>::value, int> = 0>
  Ptr(const Ref<S>& other) : object_(other.get()) { acquire(); }
  ~Ptr() { release(); }

  Ptr& operator=(Ptr other) {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  T& operator*() const {
    GEODE_ASSERT(object_);
    return *object_;
  }
  T* operator->() const {
    GEODE_ASSERT(object_);
    return object_;
  }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() { *this = Ptr(); }

 private:
  void acquire() const {
    if (object_) object_->add_reference();
  }
  void release() const {
    if (object_) object_->remove_reference();
  }
  T* object_ = nullptr;
};

// The handle of a non-null Ptr (asserts it is not null).
template<class T> inline Ref<T> ref(const Ptr<T>& p) {
  GEODE_ASSERT(p, "ref of a null Ptr");
  return Ref<T>(*p);
}
template<class T, std::enable_if_t<std::is_base_of<Object, T>::value, int> = 0>
inline Ref<T> ref(T& object) {
  return Ref<T>(object);
}

// Makes a new object owned by the returned handle. Classes whose constructors
// are not public declare GEODE_NEW_FRIEND.
template<class T, class... Args> inline Ref<T> new_(Args&&... args) {
  return Ref<T>(*new T(std::forward<Args>(args)...));
}

#define GEODE_NEW_FRIEND \
  template<class NewT_, class... NewArgs_> friend ::geode::Ref<NewT_> geode::new_(NewArgs_&&...);

// Checked downcast; null when the object is not a T.
template<class T, class S> inline Ptr<T> dynamic_cast_ptr(const Ptr<S>& p) {
  return Ptr<T>(dynamic_cast<T*>(p.get()));
}

template<class T, class S> inline bool operator==(const Ref<T>& a, const Ref<S>& b) { return a.get() == b.get(); }
template<class T, class S> inline bool operator!=(const Ref<T>& a, const Ref<S>& b) { return a.get() != b.get(); }
template<class T, class S> inline bool operator==(const Ptr<T>& a, const Ptr<S>& b) { return a.get() == b.get(); }
template<class T, class S> inline bool operator!=(const Ptr<T>& a, const Ptr<S>& b) { return a.get() != b.get(); }
template<class T> inline bool operator==(const Ptr<T>& a, std::nullptr_t) { return !a; }
template<class T> inline bool operator!=(const Ptr<T>& a, std::nullptr_t) { return bool(a); }
template<class T> inline bool operator<(const Ref<T>& a, const Ref<T>& b) { return std::less<T*>()(a.get(), b.get()); }
template<class T> inline bool operator<(const Ptr<T>& a, const Ptr<T>& b) { return std::less<T*>()(a.get(), b.get()); }

}  // namespace geode

template<class T> struct std::hash<geode::Ref<T>> {
  size_t operator()(const geode::Ref<T>& r) const { return std::hash<T*>()(r.get()); }
};
template<class T> struct std::hash<geode::Ptr<T>> {
  size_t operator()(const geode::Ptr<T>& p) const { return std::hash<T*>()(p.get()); }
};
