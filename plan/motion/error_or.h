// A value or the error that stopped it from being made; errors are values
// here, never thrown.
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "motion/errors.h"

namespace qvd {

template<class T> class ErrorOr {
 public:
  ErrorOr(T value) : state_(std::move(value)) {}
  // Any error class; a null error is a programmer error.
  template<class E, std::enable_if_t<std::is_base_of<ErrorBase, E>::value, int> = 0>
  ErrorOr(std::shared_ptr<E> error) : state_(std::shared_ptr<const ErrorBase>(std::move(error))) {
    assert(std::get<1>(state_));
  }

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // Only when has_value().
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  // Null when there is a value.
  std::shared_ptr<const ErrorBase> error() const {
    return has_value() ? nullptr : std::get<1>(state_);
  }

 private:
  std::variant<T, std::shared_ptr<const ErrorBase>> state_;
};

}  // namespace qvd
