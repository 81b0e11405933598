// Shader texts the scene tests compose and build.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray readTestFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stock-material templates under tests/src/scene/inputs.
inline QByteArray stockTestVertexTemplate() {
  return readTestFile(QStringLiteral(TEST_SOURCE_DIR "/inputs/stock_test.vsh"));
}
inline QByteArray stockTestFragmentTemplate() {
  return readTestFile(QStringLiteral(TEST_SOURCE_DIR "/inputs/stock_test.fsh"));
}

// A source file of the shader resource set, read from the source tree.
inline QByteArray shaderSourceFile(const char* name) {
  return readTestFile(QStringLiteral(PROJECT_SOURCE_DIR "/qrc2/shaders/") + name);
}
