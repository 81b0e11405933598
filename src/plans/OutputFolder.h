// The application's folder for files it writes for the user beside the
// plans (wrapped programs, relief files).
#pragma once

#include <QString>

namespace OutputFolder {

// The folder "output" in the application's local data folder, created when
// missing; empty when it cannot be created.
QString path();
// An absolute name as it is; a relative one inside path(); empty when the
// folder cannot be created.
QString resolve(const QString& fileName);

}  // namespace OutputFolder
