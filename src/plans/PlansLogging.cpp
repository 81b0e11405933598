/*
 * Defines the logging categories under the names that filter rules match.
 */
#include "plans/PlansLogging.h"

Q_LOGGING_CATEGORY(lcPlans, "plans")
Q_LOGGING_CATEGORY(lcWorkplanGraph, "workplangraph")
