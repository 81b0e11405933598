// Marker outlines: positions in the node's frame straight to the window.
attribute highp vec3 vertex_position_model;

uniform mat4 mvMtx;
uniform mat4 pMtx;

void main() {
  gl_Position = pMtx * (mvMtx * vec4(vertex_position_model, 1.0));
}
