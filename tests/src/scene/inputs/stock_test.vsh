// A stock-material vertex template for the tests: feeds what the lighting
// library reads under every flag combination.
attribute highp vec4 position;
attribute mediump vec4 normal;

uniform mat4 mvMtx;
uniform mat4 pMtx;

#if !PER_FRAGMENT_NORMALS
varying vec3 frag_normal_world;
#endif
#if VARYING_MATERIAL
varying vec3 frag_pos_model;
#endif
varying vec3 frag_pos_world;

void main() {
#if !PER_FRAGMENT_NORMALS
  frag_normal_world = normalize(mvMtx * normal).xyz;
#endif
#if VARYING_MATERIAL
  frag_pos_model = position.xyz;
#endif
  frag_pos_world = (mvMtx * position).xyz;
  gl_Position = pMtx * vec4(frag_pos_world, 1.0);
}
