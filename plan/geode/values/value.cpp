#include "geode/values/value.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace geode {

namespace {

// The action whose pulls are being recorded on this thread (null: none).
thread_local Action* current_reader = nullptr;

template<class T>
void erase_one(std::vector<T>& list, const T& item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

namespace detail {

// The listeners one signal has to run. Marking stale runs no user code, so
// the listeners are collected first and run afterwards: a listener then sees
// every value that depends on the change already stale. While the listeners
// run, the list is registered on this thread so that a subscription released
// by an earlier listener is skipped rather than run after its death.
class PendingListeners {
 public:
  PendingListeners() : outer_(innermost) { innermost = this; }
  ~PendingListeners() { innermost = outer_; }
  PendingListeners(const PendingListeners&) = delete;
  PendingListeners& operator=(const PendingListeners&) = delete;

  void add(Listen& listener) { listeners_.push_back(&listener); }

  // Called by a dying subscription.
  static void forget(const Listen& listener) {
    for (PendingListeners* p = innermost; p; p = p->outer_)
      std::replace(p->listeners_.begin(), p->listeners_.end(), const_cast<Listen*>(&listener),
                   static_cast<Listen*>(nullptr));
  }

  void run() {
    std::exception_ptr first_error;
    const Action::ReaderScope no_reader(nullptr);
    // Indexing, not iterators: entries are nulled while we run.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      Listen* listener = listeners_[i];
      if (!listener) continue;
      // A copy, so the callback survives a callback that drops its own subscription.
      const std::function<void()> callback = listener->callback_;
      try {
        callback();
      } catch (...) {
        if (!first_error) first_error = std::current_exception();
      }
    }
    if (first_error) std::rethrow_exception(first_error);
  }

 private:
  static thread_local PendingListeners* innermost;
  PendingListeners* const outer_;
  std::vector<Listen*> listeners_;
};

thread_local PendingListeners* PendingListeners::innermost = nullptr;

}  // namespace detail

ValueBase::ValueBase(std::string name) : name_(std::move(name)) {}

ValueBase::~ValueBase() {
  for (Action* reader : readers_) erase_one(reader->inputs_, static_cast<const ValueBase*>(this));
}

void ValueBase::pull() const {
  // Recorded before updating, so a reader that catches our failure still
  // hears when our inputs change.
  if (current_reader) current_reader->add_input(*this);
  update();
}

void ValueBase::signal() const {
  detail::PendingListeners pending;
  stale_readers(pending);
  pending.run();
}

void ValueBase::stale_readers(detail::PendingListeners& pending) const {
  for (Action* reader : readers_) reader->input_changed(pending);
}

Action::~Action() { clear_inputs(); }

void Action::add_input(const ValueBase& value) {
  if (std::find(inputs_.begin(), inputs_.end(), &value) != inputs_.end()) return;
  inputs_.push_back(&value);
  value.readers_.push_back(this);
}

void Action::clear_inputs() {
  for (const ValueBase* input : inputs_) erase_one(input->readers_, this);
  inputs_.clear();
}

Action::ReaderScope::ReaderScope(Action* reader) : outer_(current_reader) { current_reader = reader; }

Action::ReaderScope::~ReaderScope() { current_reader = outer_; }

Listen::Listen(const ValueBase& value, std::function<void()> callback)
    : callback_(std::move(callback)) {
  add_input(value);
}

Listen::~Listen() { detail::PendingListeners::forget(*this); }

void Listen::input_changed(detail::PendingListeners& pending) { pending.add(*this); }

Ref<Listen> listen(const ValueBase& value, std::function<void()> callback) {
  return new_<Listen>(value, std::move(callback));
}

}  // namespace geode
