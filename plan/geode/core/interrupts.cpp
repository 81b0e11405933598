/*
 * Keeps the throw itself out of the inlined check_interrupts().
 */
#include "geode/core/interrupts.h"

namespace geode::detail {

void throw_interrupt() { throw InterruptError("interrupted"); }

}  // namespace geode::detail
