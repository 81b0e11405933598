// Computed values: cached results of a function that reads other values.
#pragma once

#include "geode/core/error.h"
#include "geode/values/value.h"

#include <functional>
#include <string>
#include <utility>

namespace geode {

// An unnamed value computed by `evaluate`, typically a member function of the
// owner bound through a lambda (a virtual one, so a subclass's override is
// what runs). Nothing is evaluated before the first pull. A pull evaluates
// again only when a value read during the last evaluation has signalled
// since; the values read are recorded afresh each time, so only the inputs
// of the branch taken count. An evaluation that throws leaves the value
// stale: the exception goes to the puller and the next pull tries again.
// Pulling a value from its own evaluation is a cycle and throws
// AssertionError.
template<class T>
class Compute : public Value<T>, public Action {
 public:
  explicit Compute(std::function<T()> evaluate)
      : Value<T>(std::string()), evaluate_(std::move(evaluate)) {}

 private:
  void update() const override {
    GEODE_ASSERT(!evaluating_, "value graph cycle: a computed value pulled itself");
    if (!stale_) return;
    // The cache is logically const: pulling never changes what the value means.
    auto& self = const_cast<Compute&>(*this);
    self.clear_inputs();
    // An input that signals during the evaluation makes the value stale again.
    stale_ = false;
    evaluating_ = true;
    try {
      const ReaderScope reader(&self);
      this->value_ = evaluate_();
    } catch (...) {
      evaluating_ = false;
      stale_ = true;
      failed_ = true;
      throw;
    }
    evaluating_ = false;
    failed_ = false;
  }

  void input_changed(detail::PendingListeners& pending) override {
    // The readers of a stale value are stale already, except those that
    // caught its failure and kept a result of their own.
    if (stale_ && !failed_) return;
    stale_ = true;
    failed_ = false;
    this->stale_readers(pending);
  }

  const std::function<T()> evaluate_;
  mutable bool stale_ = true;
  mutable bool failed_ = false;
  mutable bool evaluating_ = false;
};

}  // namespace geode
