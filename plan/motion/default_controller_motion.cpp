#include "motion/default_controller.h"

namespace qvd {

// Lines, arcs and the rotary wrap come with the motion model; until then the
// axis words of a block move nothing.
void DefaultController::default_motion(const BlockParams&) {}

}  // namespace qvd
