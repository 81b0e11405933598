/*
 * Registers the settings resource once, through the initialiser of a static local.
 */
#include "libraries/LibraryResources.h"

#include <QtGlobal>

void initLibraryResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(settings);
    return true;
  }();
  (void)registered;
}
