/*
 * Registers and finds props under one key, name plus exact value type, so the header's templates
 * can downcast a found prop without a check.
 */
#include "geode/values/prop.h"

#include "geode/core/error.h"
#include "geode/core/format.h"

namespace geode {

namespace detail {

void throw_not_allowed(const std::string& prop_name) {
  throw ValueError("value not in allowed values for " + prop_name);
}

}  // namespace detail

Ptr<ValueBase> PropManager::get_ptr(const std::string& name, const std::type_info& type) const {
  const auto it = props_.find({name, std::type_index(type)});
  return it == props_.end() ? Ptr<ValueBase>() : Ptr<ValueBase>(it->second);
}

Ref<Prop<std::string>> PropManager::get_or_add(const std::string& name, const std::string& text) {
  // Without the explicit template argument this overload would call itself forever.
  return get_or_add<std::string>(name, text);
}

void PropManager::add_prop(const Ref<ValueBase>& prop) {
  // emplace keeps an existing entry, so a duplicate throws with the map unchanged.
  const bool added = props_.emplace(std::make_pair(prop->name(), std::type_index(prop->type())), prop).second;
  if (!added) throw ValueError(format("a prop named '%s' of this type is registered already", prop->name()));
}

}  // namespace geode
