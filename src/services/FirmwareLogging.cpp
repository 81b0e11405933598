/*
 * Defines the logging category that the boot loader and flashing code share.
 */
#include "services/FirmwareLogging.h"

Q_LOGGING_CATEGORY(lcFirmware, "firmware")
