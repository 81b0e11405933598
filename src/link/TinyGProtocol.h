// Words of the controller's JSON protocol that more than one part of the
// link sends or reads.
#pragma once

#include <QString>

namespace TinyGProtocol {

// The "homed" state of a status report once the machine is homed.
constexpr int kHomed = 1;
// Asks for a status report.
inline const QString kStatusRequest = QStringLiteral("{\"sr\":\"\"}\n");
// The axes' keys of the coordinate objects, in axis order.
constexpr const char* kAxisKeys[6] = {"x", "y", "z", "a", "b", "c"};

}  // namespace TinyGProtocol
