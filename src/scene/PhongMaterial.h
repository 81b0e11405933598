// The Phong material family: one shared material per preset kind.
#pragma once

#include <array>
#include <memory>

class ORenderMaterial;

struct OPhongPreset {
  std::array<float, 4> color;  // r, g, b, a
  float diffuseBase;
  float specularBase;
  float specularExponent;
};

// The preset for a material kind; kinds without one of their own are white.
OPhongPreset materialPreset(int kind);

// A material of its own for the kind, built as the shared ones are.
std::shared_ptr<ORenderMaterial> makePhongMaterial(int kind);
// The current context's material for the kind, with the "phong_material"
// shaders and the preset's "matColor", "matDiffuseBase", "matSpecBase" and
// "matSpecExp"; its program is built by the first prepare.
std::shared_ptr<ORenderMaterial> phongMaterial(int kind);
