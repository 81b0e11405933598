// The cut stock's surface: discarded on the bottom and where a cut goes
// through; side walls face outwards; the top takes the normal of the grid
// triangle it lies in, so the facets show the sampling resolution.
uniform sampler2D heightmap_data;
uniform vec2 heightmap_resolution;
uniform mat3 normal_mtx;
uniform float stock_opacity;

varying vec3 fragment_sample_coords;
varying vec2 fragment_model_xy;

const float surface_eps = 0.0001;

float map_height(vec2 s) {
  float cut = texture2D(heightmap_data, (s + 0.5) / heightmap_resolution).r;
  return stock_max.z - (stock_max.z - stock_min.z) * cut / 0.95;
}

vec3 model_point(vec2 s) {
  vec2 xy = s * (stock_max.xy - stock_min.xy) / (heightmap_resolution - 1.0) + stock_min.xy;
  return vec3(xy, map_height(s));
}

void main() {
  if (frag_pos_model.z < stock_min.z + surface_eps) discard;
  vec3 normal;
  if (abs(fragment_sample_coords.x) < surface_eps) {
    normal = vec3(-1.0, 0.0, 0.0);
  } else if (abs(fragment_sample_coords.x - 1.0) < surface_eps) {
    normal = vec3(1.0, 0.0, 0.0);
  } else if (abs(fragment_sample_coords.y) < surface_eps) {
    normal = vec3(0.0, -1.0, 0.0);
  } else if (abs(fragment_sample_coords.y - 1.0) < surface_eps) {
    normal = vec3(0.0, 1.0, 0.0);
  } else {
    vec2 s = (fragment_model_xy - stock_min.xy) / (stock_max.xy - stock_min.xy) * (heightmap_resolution - 1.0);
    vec2 s0 = floor(s);
    vec3 c0 = model_point(s0);
    vec3 c1;
    vec3 c2;
    if (fract(s.x) < fract(s.y)) {
      c1 = model_point(s0 + vec2(1.0, 1.0));
      c2 = model_point(s0 + vec2(0.0, 1.0));
    } else {
      c1 = model_point(s0 + vec2(1.0, 0.0));
      c2 = model_point(s0 + vec2(1.0, 1.0));
    }
    normal = normalize(cross(c1 - c0, c2 - c0));
  }
  frag_normal_world = normalize(normal_mtx * normal);
  gl_FragColor = vec4(total_radiance(), stock_opacity);
}
