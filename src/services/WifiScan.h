// Reading the output of "iw <interface> scan" and checking what the user
// types before it reaches the wireless client's configuration.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// One network of a scan: the name shown for it and its own bytes.
struct ScannedNetwork {
  QString name;
  QByteArray ssid;
};

// The networks of the scan, in the order first seen, each once. iw's "\xNN"
// escapes are decoded, so names keep spaces, punctuation and non-ASCII
// letters. A name that is not UTF-8 is shown as Latin-1, or with its bytes
// above 127 as "\xNN" where a UTF-8 name already reads so. Empty and hidden
// names (zero bytes) are left out.
QVector<ScannedNetwork> parseScanNetworks(const QByteArray& iwOutput);

// Empty when acceptable, else the sentence for the user.
// A pass phrase: 8 to 63 printable ASCII characters, or 64 hex digits.
QString passPhraseProblem(const QString& passPhrase);
// A network name's bytes: 1 to 32, no control characters.
QString ssidProblem(const QByteArray& ssid);
