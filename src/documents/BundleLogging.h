#pragma once

#include <QLoggingCategory>

// "kxm-bundle": the bundle writer and loader.
Q_DECLARE_LOGGING_CATEGORY(lcBundle)
