/*
 * Registers the compiled-in resources on the first call; later calls do nothing.
 */
#include "documents/DocumentResources.h"

#include <QtGlobal>

void initDocumentResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(projects);
    return true;
  }();
  (void)registered;
}
