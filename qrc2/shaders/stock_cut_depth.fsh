// The lowest height the tool tip reaches above this texel during one motion,
// written as the fraction of the stock cut away (red) and as depth, so that
// the deepest cut of all motions stays.
#ifdef QVD_USING_GLES
#extension GL_EXT_frag_depth : enable
#define gl_FragDepth gl_FragDepthEXT
#endif

uniform float stock_min_z;
uniform float stock_max_z;
uniform float tool_radius;
uniform float cone_tip_radius;
uniform float cone_slope;
uniform int tool_type;
uniform float animation_time;

varying vec2 fragment_world_xy;
varying vec3 fragment_cut_start;
varying vec3 fragment_cut_end;
varying float fragment_cut_start_time;

// No cut.
const float no_height = 1.0e30;
const float eps = 1.0e-7;

float copysign_of(float m, float s) { return s < 0.0 ? -abs(m) : abs(m); }

// Height of the tool's surface above this texel for a tip offset q.
float tool_height(vec3 q) {
  float r2 = tool_radius * tool_radius;
  float d2 = dot(q.xy, q.xy);
  if (tool_type == 0) return d2 <= r2 ? q.z : no_height;
  if (tool_type == 1) return d2 <= r2 ? (tool_radius - sqrt(r2 - d2)) + q.z : no_height;
  if (tool_type == 2)
    return d2 < r2 ? q.z + max(length(q.xy) - cone_tip_radius, 0.0) * cone_slope : no_height;
  return no_height;
}

void main() {
  if (animation_time < fragment_cut_start_time) discard;
  float R = tool_radius;
  vec2 u = fragment_cut_start.xy - fragment_world_xy;
  vec2 v = fragment_cut_end.xy - fragment_cut_start.xy;
  float z0 = fragment_cut_start.z;
  float z = fragment_cut_end.z - z0;
  float vv = dot(v, v);
  float uv = dot(u, v);
  float uu = dot(u, u);
  float disc = uv * uv - vv * (uu - R * R);
  if (disc < 0.0) discard;

  float h = min(tool_height(vec3(u, z0)), tool_height(vec3(u + v, z0 + z)));
  if (abs(vv) >= eps) {
    if (tool_type == 0) {
      float t = (-uv - copysign_of(sqrt(disc), z)) / vv;
      if (0.0 < t && t < 1.0) h = min(h, z0 + t * z);
    } else if (tool_type == 1) {
      float a = vv * (vv + z * z);
      float b = uv * (vv + z * z);
      float c = uv * uv - z * z * (R * R - uu);
      float t = (-b - copysign_of(sqrt(max(b * b - a * c, 0.0)), z)) / a;
      if (0.0 < t && t < 1.0) h = min(h, tool_height(vec3(u + t * v, z0 + t * z)));
    } else if (tool_type == 2) {
      float t = (-uv - copysign_of(sqrt(disc), z)) / vv;
      if (0.0 < t && t < 1.0) h = min(h, z0 + t * z + cone_slope * R);
      float s2 = cone_slope * cone_slope;
      float d = s2 * vv - z * z;
      float a = vv * d;
      if (abs(a) >= eps) {
        float b = uv * d;
        float c = s2 * uv * uv - z * z * uu;
        t = (-b - copysign_of(sqrt(max(b * b - a * c, 0.0)), z)) / a;
        if (0.0 < t && t < 1.0) h = min(h, tool_height(vec3(u + t * v, z0 + t * z)));
      }
      float disc_tip = uv * uv - vv * (uu - cone_tip_radius * cone_tip_radius);
      if (disc_tip >= 0.0) {
        t = (-uv - copysign_of(sqrt(disc_tip), z)) / vv;
        if (0.0 < t && t < 1.0) h = min(h, z0 + t * z);
      }
    }
  }

  if (h >= no_height || h >= stock_max_z) discard;
  float cut = (stock_max_z - h) / (stock_max_z - stock_min_z);
  if (cut < 0.0) discard;
  // Kept below 1 at the stock bottom so that deeper cuts still show; the
  // height-map shader divides by the same 0.95.
  cut = min(cut * 0.95, 1.0);
  gl_FragDepth = 0.999 - 0.999 * cut;
  gl_FragColor = vec4(cut, 0.0, 0.0, 1.0);
}
