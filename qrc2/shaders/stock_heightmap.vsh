// The cut stock as a grid of samples: top vertices sink to the height read
// from the cut map, bottom vertices (sample z 0) stay on the stock bottom.
attribute vec3 vertex_sample_coords;

uniform mat4 mv_mtx;
uniform mat4 p_mtx;
uniform sampler2D heightmap_data;
uniform vec2 heightmap_resolution;
uniform vec3 stock_max;
uniform vec3 stock_min;

varying vec3 fragment_sample_coords;
varying vec2 fragment_model_xy;
#if VARYING_MATERIAL
varying vec3 frag_pos_model;
#endif
varying vec3 frag_pos_world;

float height_at(vec2 m) {
  vec2 s = (m - stock_min.xy) / (stock_max.xy - stock_min.xy) * (heightmap_resolution - 1.0);
  float cut = texture2D(heightmap_data, (s + 0.5) / heightmap_resolution).r;
  return stock_max.z - (stock_max.z - stock_min.z) * cut / 0.95;
}

void main() {
  vec3 model = stock_min + (stock_max - stock_min) * vertex_sample_coords;
  fragment_sample_coords = vertex_sample_coords;
  fragment_model_xy = model.xy;
  if (vertex_sample_coords.z > 0.5) model.z = height_at(model.xy);
#if VARYING_MATERIAL
  frag_pos_model = model;
#endif
  frag_pos_world = (mv_mtx * vec4(model, 1.0)).xyz;
  gl_Position = p_mtx * vec4(frag_pos_world, 1.0);
}
