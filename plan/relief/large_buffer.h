// Room for the large arrays of a mesh being read. Their pages may be huge
// pages: filling tens of megabytes then takes a few page faults instead of
// thousands.
#pragma once

#include <cstddef>
#include <vector>

namespace qvd::CT_Geometry {

// A hint to the kernel; nothing happens where huge pages are not offered.
void adviseHugePages(const void* data, size_t bytes);

// Reserves room for count elements (the vector must be empty) and advises
// huge pages for it before any element is made.
template <class T>
void reserveLarge(std::vector<T>& v, size_t count) {
  v.reserve(count);
  adviseHugePages(v.data(), count * sizeof(T));
}

}  // namespace qvd::CT_Geometry
