/*
 * Turns a material kind into a Phong material: materialPreset picks the numbers, makePhongMaterial
 * copies them into uniforms, and phongMaterial passes that builder to the context cache. Geometry
 * drawn with the result must follow the attribute order of OVertexWithNormal.
 */
#include "scene/PhongMaterial.h"

#include "scene/ContextCache.h"
#include "scene/ORenderMaterial.h"
#include "scene/OVertexWithNormal.h"

OPhongPreset materialPreset(int kind) {
  switch (kind) {
  case 0: return {{0.0f, 0.62f, 0.87f, 1.0f}, 0.25f, 0.1f, 2.0f};
  case 1: return {{0.0f, 0.42f, 0.67f, 1.0f}, 0.25f, 0.1f, 4.0f};
  case 2:
  case 3:
  case 8:
  case 9: return {{1.0f, 0.65f, 0.58f, 1.0f}, 0.25f, 0.1f, 2.0f};
  case 4: return {{0.7f, 0.7f, 0.7f, 1.0f}, 0.25f, 0.1f, 2.0f};
  case 5: return {{0.5f, 0.5f, 0.52f, 1.0f}, 0.3f, 0.2f, 4.0f};
  case 6: return {{0.35f, 0.35f, 0.35f, 1.0f}, 0.3f, 0.1f, 1.5f};
  case 7: return {{0.5f, 0.5f, 0.5f, 1.0f}, 0.3f, 0.2f, 4.0f};
  case 10: return {{0.35f, 0.35f, 0.4f, 1.0f}, 0.25f, 0.1f, 3.0f};
  }
  return {{1.0f, 1.0f, 1.0f, 1.0f}, 0.25f, 0.1f, 2.0f};
}

std::shared_ptr<ORenderMaterial> makePhongMaterial(int kind) {
  auto material = std::make_shared<ORenderMaterial>();
  material->setShaders(":shaders/phong_material.vsh", ":shaders/phong_material.fsh",
                       qvd::OVertexWithNormal::attributes());
  const OPhongPreset preset = materialPreset(kind);
  const auto& c = preset.color;
  // Kind 0 ends up with matColor (0, 0.62, 0.87, 1), matDiffuseBase 0.25, matSpecBase 0.1 and
  // matSpecExp 2.
  material->uniforms["matColor"] = OUniformValue::vec4(c[0], c[1], c[2], c[3]);
  material->uniforms["matDiffuseBase"] = OUniformValue::scalar(preset.diffuseBase);
  material->uniforms["matSpecBase"] = OUniformValue::scalar(preset.specularBase);
  material->uniforms["matSpecExp"] = OUniformValue::scalar(preset.specularExponent);
  return material;
}

// Changing a uniform on this material affects its other users; makePhongMaterial gives a separate
// one.
std::shared_ptr<ORenderMaterial> phongMaterial(int kind) {
  return ContextCache::phongMaterial(kind, [kind] { return makePhongMaterial(kind); });
}
