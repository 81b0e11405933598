// Setting a property's member only when the value changes.
#pragma once

// Stores a different value; false when it is the same.
template<class T> bool changeValue(T& member, T value) {
  if (member == value)
    return false;
  member = value;
  return true;
}
