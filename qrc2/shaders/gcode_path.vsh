// Tool path lines: one independent segment per two vertices, coloured by
// motion kind; the time along the path drives the travelling highlight.
attribute vec3 offset;
attribute vec3 other_offset;
attribute float path_t;
attribute vec3 color;
attribute float flags;

uniform mat4 mv_mtx;
uniform mat4 p_mtx;
uniform float animation_time;
uniform bool show_highlight;

varying vec3 fragment_color;
varying float fragment_t;
varying float segment_fraction;

void main() {
  fragment_color = color;
  fragment_t = path_t;
  // Flag bit 1 marks the end vertex of a segment.
  segment_fraction = mod(floor(flags / 2.0), 2.0) > 0.0 ? 1.0 : 0.0;
  gl_Position = p_mtx * (mv_mtx * vec4(offset, 1.0));
}
