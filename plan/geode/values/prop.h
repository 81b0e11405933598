// Named parameters (props) and the manager that lets operations share them.
// Including this header gives the whole value graph.
#pragma once

#include "geode/values/compute.h"
#include "geode/core/ref.h"
#include "geode/values/value.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace geode {

namespace detail {
[[noreturn]] void throw_not_allowed(const std::string& prop_name);
}

// Bounds of a floating-point prop; the primary template has none.
template<class T, bool enable>
class PropClamp {
 protected:
  // Returns whether `value` was changed.
  bool clamp(T&) const { return false; }
};

// Bounds start at -inf and +inf, so nothing is clamped until an owner sets
// one. A bound applies to later sets; the current value is left as it is.
// NaN passes unclamped.
template<class T>
class PropClamp<T, true> {
 public:
  T min() const { return min_; }
  T max() const { return max_; }
  void set_min(T min) { min_ = min; }
  void set_max(T max) { max_ = max; }

 protected:
  bool clamp(T& value) const {
    if (value < min_) {
      value = min_;
      return true;
    }
    if (value > max_) {
      value = max_;
      return true;
    }
    return false;
  }

 private:
  T min_ = -std::numeric_limits<T>::infinity();
  T max_ = std::numeric_limits<T>::infinity();
};

// A named value with a default. Equality is T's operator==: exact, so a
// double NaN never equals anything and setting NaN always signals.
template<class T>
class Prop : public Value<T>, public PropClamp<T, std::is_floating_point<T>::value> {
 public:
  Prop(std::string name, T default_value) : Value<T>(std::move(name)) {
    this->value_ = std::move(default_value);
  }

  // Setting an equal value does nothing. A value outside the allowed values
  // (when there are any) throws ValueError "value not in allowed values for "
  // + name and leaves the prop unchanged. Otherwise the value is clamped into
  // the bounds, stored if it still differs, and signalled; the listeners run
  // before set returns, and their exceptions leave set after the value was
  // stored.
  void set(T value) {
    if (*this->value_ == value) return;
    if (!allowed_.empty() && std::find(allowed_.begin(), allowed_.end(), value) == allowed_.end())
      detail::throw_not_allowed(this->name());
    if (this->clamp(value) && *this->value_ == value) return;
    this->value_ = std::move(value);
    this->signal();
  }

  // The value for changing in place without the checks of set; the owner
  // calls signal() when done.
  T& mutable_value() { return *this->value_; }

  // An empty list allows every value.
  const std::vector<T>& allowed() const { return allowed_; }
  void set_allowed(std::vector<T> values) { allowed_ = std::move(values); }

 private:
  std::vector<T> allowed_;
};

// The props of one operation (or of several that share them), found by name
// and exact value type; a name may be used once per type. Props made without
// a manager are free-standing: no lookup ever finds them.
class PropManager : public Object {
 public:
  // The prop of that name and exact value type, or null.
  Ptr<ValueBase> get_ptr(const std::string& name, const std::type_info& type) const;

  template<class T>
  Ptr<Prop<T>> get_ptr(const std::string& name) const {
    const Ptr<ValueBase> prop = get_ptr(name, typeid(T));
    return prop ? Ptr<Prop<T>>(static_cast<Prop<T>*>(prop.get())) : Ptr<Prop<T>>();
  }

  // Registers `prop` and returns it. Throws ValueError when a prop of the same
  // name and value type is registered already.
  template<class T>
  Ref<Prop<T>> add(const Ref<Prop<T>>& prop) {
    add_prop(Ref<ValueBase>(prop));
    return prop;
  }

  // The prop of that name and type, registered with `default_value` first
  // when absent. T is given explicitly: get_or_add<double>("depth", -0.1).
  template<class T>
  Ref<Prop<T>> get_or_add(const std::string& name, const std::common_type_t<T>& default_value) {
    if (const Ptr<Prop<T>> prop = get_ptr<T>(name)) return Ref<Prop<T>>(*prop);
    return add(new_<Prop<T>>(name, default_value));
  }

  // The text prop of that name, registered with `text` first when absent.
  Ref<Prop<std::string>> get_or_add(const std::string& name, const std::string& text);

 private:
  void add_prop(const Ref<ValueBase>& prop);

  std::map<std::pair<std::string, std::type_index>, Ref<ValueBase>> props_;
};

}  // namespace geode
