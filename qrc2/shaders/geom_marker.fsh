// The marker kind's colour; the alpha shows only in the transparency passes.
uniform vec3 color;

void main() {
  gl_FragColor = vec4(color, 0.8);
}
