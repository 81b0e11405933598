/*
 * Registers the nc resources on the first call; the function-local static makes later calls do
 * nothing.
 */
#include "link/LinkResources.h"

#include <QtGlobal>

void initLinkResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(nc);
    return true;
  }();
  (void)registered;
}
