// An operation of the CAM core, made with a property manager of its own.
#pragma once

#include "geode/core/ref.h"
#include "geode/values/prop.h"

template<class Operation> geode::Ref<Operation> makeOperation() {
  const geode::Ref<geode::PropManager> manager = geode::new_<geode::PropManager>();
  return geode::new_<Operation>(*manager);
}
