/*
 * Defines the logging categories, whose strings select them in logging rules.
 */
#include "machine/mill/MillLogging.h"

Q_LOGGING_CATEGORY(lcGCodeState, "gcodestate")
Q_LOGGING_CATEGORY(lcTimeline, "timeline")
