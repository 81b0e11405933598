// Bulk mesh work split over the machine's cores. Work is cut into
// contiguous parts, so results joined in part order equal the
// single-threaded result whatever the number of parts.
#pragma once

#include <cstddef>
#include <functional>

namespace qvd::CT_Geometry {

// One part per core, but no part smaller than minimum items: small meshes
// stay on the calling thread.
size_t partCount(size_t items, size_t minimum);

// The first item of part p; part p ends where part p + 1 begins.
inline size_t partBegin(size_t items, size_t parts, size_t p) { return items / parts * p + items % parts * p / parts; }

// Runs work(p) for every part, part 0 on the calling thread, and returns
// when all are done; the first exception a part threw is thrown again here.
void runParts(size_t parts, const std::function<void(size_t)>& work);

}  // namespace qvd::CT_Geometry
