/*
 * Writes GLSL text that assigns a stock's material and joins it with the caller's templates. The
 * kind selects constants from the table, materialBody turns them into one assignment or an
 * if/else, and composeStockMaterialSources wraps that in init_frag_material. The result has no
 * version line.
 */
#include "scene/StockMaterialSources.h"

#include "motion/errors.h"
#include "scene/ShaderProgram.h"

namespace {

// The values are printed by material() in its own fixed order, which must match the Material
// constructor in the shader. Only two decimals survive, so 0.004 would arrive as 0.00.
struct StockMaterial {
  double specular[3];
  double diffuse[3];
  double specular0, specular1, specular1Weight;
};

const StockMaterial kBlueTop{{0.04, 0.04, 0.04}, {0.00, 0.42, 0.67}, 10, 1, 0};
const StockMaterial kBlue{{0.04, 0.04, 0.04}, {0.00, 0.62, 0.87}, 10, 1, 0};
const StockMaterial kCopper{{0.92, 0.64, 0.54}, {0, 0, 0}, 15, 2000, 0.02};
const StockMaterial kLaminate{{0.04, 0.04, 0.04}, {0.63, 0.47, 0.17}, 15, 1, 0};
const StockMaterial kGrey{{0.04, 0.04, 0.04}, {0.70, 0.70, 0.70}, 1000, 1, 0};
const StockMaterial kAluminium{{0.91, 0.91, 0.92}, {0, 0, 0}, 15, 2000, 0.02};
const StockMaterial kDullMetal{{0.69, 0.70, 0.70}, {0, 0, 0}, 15, 0, 0};
const StockMaterial kBrightMetal{{0.77, 0.78, 0.78}, {0, 0, 0}, 15, 2000, 0.02};
const StockMaterial kSlate{{0.04, 0.04, 0.04}, {0.45, 0.45, 0.50}, 15, 1, 0};

// Fixed notation, two decimals, always a point: the same under any locale.
QByteArray number(double value) { return QByteArray::number(value, 'f', 2); }

QByteArray vec3(const double (&v)[3]) {
  return "vec3(" + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) + ")";
}

// kCopper becomes Material(vec3(0.92, 0.64, 0.54), vec3(0.00, 0.00, 0.00), 15.00, 2000.00, 0.02).
QByteArray material(const StockMaterial& m) {
  return "Material(" + vec3(m.specular) + ", " + vec3(m.diffuse) + ", " + number(m.specular0) +
         ", " + number(m.specular1) + ", " + number(m.specular1Weight) + ")";
}

QByteArray singleZone(const StockMaterial& m) { return "  frag_material = " + material(m) + ";\n"; }

// The condition is pasted in as GLSL and decided in the shader, so the names in it must be
// declared there.
QByteArray twoZones(const char* condition, const StockMaterial& inside, const StockMaterial& outside) {
  return QByteArray("  if(") + condition + ") {\n" + "    frag_material = " + material(inside) +
         ";\n" + "  }\n" + "  else {\n" + "    frag_material = " + material(outside) + ";\n" +
         "  }\n";
}

QByteArray materialBody(int kind) {
  switch (kind) {
  // With stock_max.z at 10, fragments above 9.98 get kBlueTop and the rest, 9.98 included, kBlue.
  case 0: return twoZones("frag_pos_model.z > stock_max.z - 0.02", kBlueTop, kBlue);
  case 1: return singleZone(kBlueTop);
  case 2: return singleZone(kCopper);
  case 3: return singleZone(kLaminate);
  case 4: return singleZone(kGrey);
  case 5: return singleZone(kAluminium);
  case 6: return singleZone(kDullMetal);
  case 7: return singleZone(kBrightMetal);
  case 8: return twoZones("frag_pos_model.z > stock_max.z - 0.1", kCopper, kLaminate);
  case 9:
    // Both faces count here: for stock from 0 to 1.6, kCopper applies below 0.1 and above 1.5,
    // kLaminate between.
    return twoZones("(frag_pos_model.z > stock_max.z - 0.1) || (frag_pos_model.z < stock_min.z + 0.1)",
                    kCopper, kLaminate);
  case 10: return singleZone(kSlate);
  }
  return {};
}

QByteArray defines(int bits) {
  QByteArray text;
  // The order follows the bits of OStockMaterialFlag: bits = 5 sets the first and third to 1 and
  // the second to 0. Higher bits are ignored.
  const char* const names[] = {"USE_STOCK_BOUNDS", "PER_FRAGMENT_NORMALS", "VARYING_MATERIAL"};
  for (int bit = 0; bit < 3; bit++)
    text += QByteArray("#define ") + names[bit] + " (" + ((bits >> bit) & 1 ? "1" : "0") + ")\n";
  return text;
}

}  // namespace

qvd::ErrorOr<std::pair<QByteArray, QByteArray>> composeStockMaterialSources(
    int kind, const QByteArray& vertexTemplate, const QByteArray& fragmentTemplate, int bits) {
  const auto common = readShaderFile(":shaders/common_inc.fsh");
  if (!common)
    return std::make_shared<qvd::ContextualError>("Error loading material setup source file",
                                                  *common.error());
  const QByteArray header = defines(bits);
  // The defines lead so that everything after them can test the flags, and init_frag_material
  // stands before the fragment template so that the template can call it. For an unlisted kind the
  // function is still there, with an empty body.
  return std::make_pair(header + vertexTemplate,
                        header + common.value() + "\nvoid init_frag_material() {\n" +
                            materialBody(kind) + "}\n" + fragmentTemplate);
}
