// Logging categories of the controller link.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUsb)     // "usb": serial channels and the connection
Q_DECLARE_LOGGING_CATEGORY(lcTinyG)   // "tinyg": the controller driver
Q_DECLARE_LOGGING_CATEGORY(lcJob)     // "tinyg.job": jobs and the driver's job handling
Q_DECLARE_LOGGING_CATEGORY(lcWriter)  // "tinyg.writer": line writer and flow control
Q_DECLARE_LOGGING_CATEGORY(lcWriterTrace)  // "trace.tinyg.writer": the writer's detailed trace
Q_DECLARE_LOGGING_CATEGORY(lcTemplate)  // "runnable.template": command templates
