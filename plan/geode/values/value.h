// The value graph: values, the actions that read them, and listeners.
//
// A value is a prop (prop.h) or a computed value (compute.h). Whatever a
// computed value pulls while it evaluates becomes one of its inputs; when an
// input signals, the computed value turns stale, signals its own readers, and
// evaluates again on its next pull. A graph belongs to one thread at a time;
// different threads may run graphs of their own concurrently.
#pragma once

#include "geode/core/ref.h"

#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace geode {

class Action;
namespace detail {
class PendingListeners;
}

// A node of the value graph with a name (empty for computed values).
class ValueBase : public Object {
 public:
  const std::string& name() const { return name_; }

  // The type of the value held.
  virtual const std::type_info& type() const = 0;

  // Records this value as an input of the computation running on this thread
  // (if any), then brings the value up to date: a stale computed value
  // evaluates again, and rethrows when its evaluation throws. Cost when fresh:
  // a scan of the running computation's inputs.
  void pull() const;

  // Marks every computed value that read this one stale (transitively), then
  // runs the listeners of this value and of every value that turned stale, so
  // a listener finds everything that depends on the change stale already.
  // All listeners run even when one throws; the first exception is rethrown
  // afterwards. Cost: linear in the part of the graph that turns stale.
  void signal() const;

 protected:
  explicit ValueBase(std::string name);
  ~ValueBase() override;

  // Brings a stale value up to date. Props are never stale.
  virtual void update() const {}

  // Marks the readers of this value stale and queues their listeners.
  void stale_readers(detail::PendingListeners& pending) const;

 private:
  friend class Action;
  std::string name_;
  // Not owned; each reader unlinks itself when it forgets its inputs or dies.
  mutable std::vector<Action*> readers_;
};

// A value of type T.
template<class T>
class Value : public ValueBase {
 public:
  using value_type = T;

  const std::type_info& type() const override { return typeid(T); }

  // The current value after ValueBase::pull. The reference stays valid until
  // the value changes.
  const T& pull() const {
    ValueBase::pull();
    return *value_;
  }

 protected:
  using ValueBase::ValueBase;

  // Empty only for a computed value that never evaluated successfully.
  mutable std::optional<T> value_;
};

// Something that reads values: a computed value or a listener. Its inputs are
// the values it depends on; links in both directions are weak and are
// removed by whichever side dies first.
class Action {
 public:
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

 protected:
  Action() = default;
  virtual ~Action();

  // One of the inputs signalled. Runs while the graph is being marked stale,
  // so it must not run code of the graph's users; listeners queue themselves
  // in `pending` instead.
  virtual void input_changed(detail::PendingListeners& pending) = 0;

  void add_input(const ValueBase& value);
  void clear_inputs();

  // Makes an action (or nobody, for null) the reader that pulls on this thread
  // are recorded for, until the scope ends.
  class ReaderScope {
   public:
    explicit ReaderScope(Action* reader);
    ~ReaderScope();
    ReaderScope(const ReaderScope&) = delete;
    ReaderScope& operator=(const ReaderScope&) = delete;

   private:
    Action* const outer_;
  };

 private:
  friend class ValueBase;
  friend class detail::PendingListeners;
  std::vector<const ValueBase*> inputs_;
};

// A subscription to the signals of one value; see listen().
class Listen : public Object, public Action {
 public:
  Listen(const ValueBase& value, std::function<void()> callback);
  ~Listen() override;

 private:
  friend class detail::PendingListeners;
  void input_changed(detail::PendingListeners& pending) override;

  std::function<void()> callback_;
};

// Runs `callback` synchronously inside every signal of `value` (for a computed
// value: every time it turns stale) for as long as the returned subscription
// is held. Pulls made by the callback are not recorded as inputs of any
// computation; the callback may set props and create and pull values.
Ref<Listen> listen(const ValueBase& value, std::function<void()> callback);

}  // namespace geode
