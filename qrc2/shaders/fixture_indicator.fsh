// Olive for the depth-tested pass (overlay 1), light blue for the pass
// drawn over everything (overlay 0): hidden parts stay light blue.
uniform float overlay;

void main() {
  if (overlay > 0.5)
    gl_FragColor = vec4(0.4, 0.4, 0.0, 1.0);
  else
    gl_FragColor = vec4(0.6, 0.6, 1.0, 1.0);
}
