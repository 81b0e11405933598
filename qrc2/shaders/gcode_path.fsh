// A highlight with a period of 5 s runs along the path at the simulated
// machine's speed; without it, segments brighten towards their ends.
uniform float animation_time;
uniform bool show_highlight;

varying vec3 fragment_color;
varying float fragment_t;
varying float segment_fraction;

const float two_pi = 6.283185307179586;

void main() {
  vec3 colour;
  if (show_highlight) {
    float phase = max(0.0, sin((animation_time - fragment_t) * two_pi / 5.0));
    colour = fragment_color * 0.8 + vec3(0.2, 0.2, 0.2) * pow(phase, 50.0);
  } else {
    colour = fragment_color * (0.6 + 0.4 * segment_fraction);
  }
  gl_FragColor = vec4(colour, 0.8);
}
