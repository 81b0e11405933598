// Reading the output of "iw <interface> scan" and checking what the user
// types before it reaches the wireless client's configuration.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The network names of the scan, in the order first seen, each once. iw's
// "\xNN" escapes are decoded and the bytes read as UTF-8, so names keep
// spaces, punctuation and non-ASCII letters. Empty and hidden names (zero
// bytes) are left out.
QStringList parseScanSsids(const QByteArray& iwOutput);

// Empty when acceptable, else the sentence for the user.
// A pass phrase: 8 to 63 printable ASCII characters, or 64 hex digits.
QString passPhraseProblem(const QString& passPhrase);
// A network name: 1 to 32 bytes of UTF-8 without control characters.
QString ssidProblem(const QString& ssid);
