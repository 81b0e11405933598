#include "link/OLinkLogging.h"

Q_LOGGING_CATEGORY(lcUsb, "usb")
