/*
 * Defines the logging category whose messages Qt's logging rules can filter.
 */
#include "documents/BundleLogging.h"

Q_LOGGING_CATEGORY(lcBundle, "kxm-bundle")
