// A full-screen quad in clip space: clip-space y from -1..1 becomes 0..1.
attribute highp vec2 position;

varying float interpGradient;

void main() {
  interpGradient = (position.y + 1.0) / 2.0;
  gl_Position = vec4(position.x, position.y, 0.0, 1.0);
}
