/*
 * Switches only the C library's LC_NUMERIC category; the other locale categories stay as they are.
 */
#include "frame/ONumericLocale.h"

#include <clocale>

void useCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
