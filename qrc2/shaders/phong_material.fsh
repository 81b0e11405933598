// Phong shading with one white point light and a warm specular highlight.
uniform vec3 lightPosWorld;
uniform vec3 eyePosWorld;
uniform vec4 matColor;
uniform float matDiffuseBase;
uniform float matSpecBase;
uniform float matSpecExp;
uniform float opacity;

varying vec3 vertexNormalWorld;
varying vec3 vertexPosWorld;

const vec4 specColor = vec4(1.0, 0.8, 0.6, 1.0);
const vec4 lightColor = vec4(1.0, 1.0, 1.0, 1.0);

void main() {
  vec3 N = normalize(vertexNormalWorld);
  vec3 L = normalize(lightPosWorld - vertexPosWorld);
  vec3 V = normalize(eyePosWorld - vertexPosWorld);
  float d = clamp(max(0.0, dot(N, L)), 0.0, 1.0);
  vec4 color = matColor + lightColor * matDiffuseBase * d;
  if (d > 0.0) {
    vec3 R = normalize(-reflect(L, N));
    float s = clamp(pow(max(0.0, dot(R, V)), matSpecExp), 0.0, 1.0);
    color += specColor * matSpecBase * s;
  }
  gl_FragColor = vec4(color.rgb, opacity);
}
