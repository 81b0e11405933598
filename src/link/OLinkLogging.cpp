/*
 * Defines the link's logging categories; logging filter rules match on the quoted names.
 */
#include "link/OLinkLogging.h"

Q_LOGGING_CATEGORY(lcUsb, "usb")
Q_LOGGING_CATEGORY(lcTinyG, "tinyg")
Q_LOGGING_CATEGORY(lcJob, "tinyg.job")
Q_LOGGING_CATEGORY(lcWriter, "tinyg.writer")
Q_LOGGING_CATEGORY(lcWriterTrace, "trace.tinyg.writer")
Q_LOGGING_CATEGORY(lcTemplate, "runnable.template")
