/*
 * Declares the logging categories shared by sources that include it.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGCodeState)
Q_DECLARE_LOGGING_CATEGORY(lcTimeline)
