/*
 * Formats a double with %g through geode's own format function.
 */
#include "motion/number_text.h"

#include "geode/core/format.h"

namespace qvd {

std::string number_text(double value) { return geode::format("%g", value); }

}  // namespace qvd
