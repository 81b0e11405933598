// Swept cuts into the stock's height map: each quad covers the tool's
// footprint over one motion, placed in the stock's normalised square.
attribute vec2 position;
attribute vec3 cut_start;
attribute vec3 cut_end;
attribute float cut_start_time;
attribute float cut_end_time;

uniform mat3 stock_from_world;
uniform vec3 job_origin;
uniform float animation_time;

varying vec2 fragment_world_xy;
varying vec3 fragment_cut_start;
varying vec3 fragment_cut_end;
varying float fragment_cut_start_time;

void main() {
  vec2 corner = position + job_origin.xy;
  vec3 start = cut_start + job_origin;
  vec3 end = cut_end + job_origin;
  // A motion under way is cut up to where the tool is now.
  if (cut_start_time < animation_time && animation_time < cut_end_time) {
    float f = (animation_time - cut_start_time) / (cut_end_time - cut_start_time);
    end = mix(start, end, f);
  }
  fragment_world_xy = corner;
  fragment_cut_start = start;
  fragment_cut_end = end;
  fragment_cut_start_time = cut_start_time;
  gl_Position = vec4((stock_from_world * vec3(corner, 1.0)).xy, 0.5, 1.0);
}
