// Logging categories of the controller link.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUsb)  // "usb": serial channels and the connection
