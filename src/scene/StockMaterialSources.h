// Shader sources of the stock materials: the lighting library with one
// material body per stock kind, switched by flag bits.
#pragma once

#include <QByteArray>
#include <utility>

#include "motion/error_or.h"

// Flag bits of the composer, one "#define NAME (0|1)" line each.
enum OStockMaterialFlag : int {
  UseStockBounds = 1 << 0,       // USE_STOCK_BOUNDS
  PerFragmentNormals = 1 << 1,   // PER_FRAGMENT_NORMALS
  VaryingMaterial = 1 << 2,      // VARYING_MATERIAL
};

// (vertex source, fragment source) for the kind; kinds above 10 get an empty
// material body. Numbers are written the same under any locale. A missing
// "common_inc.fsh" gives a ContextualError "Error loading material setup
// source file".
qvd::ErrorOr<std::pair<QByteArray, QByteArray>> composeStockMaterialSources(
    int kind, const QByteArray& vertexTemplate, const QByteArray& fragmentTemplate, int bits);
