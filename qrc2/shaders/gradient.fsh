// Ground at the bottom edge, sky at the top; always opaque.
uniform vec4 skyColor;
uniform vec4 groundColor;

varying float interpGradient;

void main() {
  vec4 mixed = interpGradient * skyColor + (1.0 - interpGradient) * groundColor;
  gl_FragColor = vec4(mixed.r, mixed.g, mixed.b, 1.0);
}
