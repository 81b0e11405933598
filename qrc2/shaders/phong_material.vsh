// Phong shading: positions and normals to world space (mvMtx), then to the
// window (pMtx).
attribute highp vec4 position;
attribute mediump vec4 normal;

uniform mat4 mvMtx;
uniform mat4 pMtx;

varying vec3 vertexNormalWorld;
varying vec3 vertexPosWorld;

void main() {
  vertexNormalWorld = normalize(mvMtx * normal).xyz;
  vertexPosWorld = (mvMtx * position).xyz;
  gl_Position = pMtx * vec4(vertexPosWorld, 1.0);
}
