// The program of the document benchmarks: a header, straight feed moves over
// a small field and the spindle stop, `lines` lines in all.
#pragma once

#include <QByteArray>

inline QByteArray benchProgram(int lines) {
  QByteArray text = "G21\nG90\nT1 M6\nS10000 M3\n";
  for (int i = 5; i < lines; ++i)
    text += "G1 X" + QByteArray::number(10 + (i % 50) * 0.5, 'f', 3) + " Y" +
            QByteArray::number(5 + (i % 37) * 0.25, 'f', 3) + " Z-0.1 F600\n";
  return text + "M5\n";
}
