// Lighting of the stock materials: ambient light dimmed under the mill's
// top, six point lights and a rim light, with a two-lobe normalised Blinn
// specular and Schlick's Fresnel term. The composer puts the flag defines in
// front and init_frag_material() behind this text.

const float pi = 3.1415926535897932384626433832795;
const vec3 ones3 = vec3(1.0, 1.0, 1.0);
const int num_point_lights = 6;
const float ambient_light = 0.75;

float sqr(float x) { return x * x; }
float sqr_length(vec3 v) { return dot(v, v); }

uniform vec3 point_light_pos_world[num_point_lights];
uniform vec3 mill_top_occlusion_center_world;
uniform vec3 rim_light_direction_world;

#if USE_STOCK_BOUNDS
uniform vec3 stock_min;
uniform vec3 stock_max;
#else
// Without bounds no fragment lies in a top or bottom zone.
const vec3 stock_min = vec3(-1.0e30);
const vec3 stock_max = vec3(1.0e30);
#endif

#if PER_FRAGMENT_NORMALS
// Filled by the including shader before total_radiance().
vec3 frag_normal_world;
#else
varying vec3 frag_normal_world;
#endif

#if VARYING_MATERIAL
varying vec3 frag_pos_model;
#else
// The including shader may fill it; the zones of a material read it.
vec3 frag_pos_model = vec3(0.0);
#endif

varying vec3 frag_pos_world;

// Orthographic viewing: the same view direction everywhere.
const vec3 view_direction = vec3(0.0, 0.0, 1.0);

struct Material {
  vec3 specular_color;
  vec3 diffuse_color;
  float specular0;
  float specular1;
  float specular1_weight;
};

Material frag_material;

void init_frag_material();

vec3 ambient_radiance(vec3 N) {
  vec3 to_center = mill_top_occlusion_center_world - frag_pos_world;
  float d = length(to_center);
  vec3 L = normalize(to_center);
  float blocking = clamp(dot(N, L) * sqr(200.0 / d) / pi, 0.0, 0.5);
  vec3 net_color = frag_material.specular_color +
                   (ones3 - frag_material.specular_color) * frag_material.diffuse_color;
  return net_color * ambient_light * (1.0 - blocking);
}

vec3 fresnel_schlick(vec3 c, float cos_theta) {
  return c + (ones3 - c) * pow(1.0 - cos_theta, 5.0);
}

float specular_normalization(float m) {
  return (m + 2.0) / (4.0 * pi * (2.0 - pow(2.0, -m / 2.0)));
}

vec3 reflected_radiance(vec3 N, vec3 L, vec3 irradiance) {
  float LN = dot(L, N);
  if (LN <= 0.0) return vec3(0.0);
  vec3 V = view_direction;
  vec3 H = normalize(L + V);
  float HN = max(0.0, dot(H, N));
  float HV = max(0.0, dot(H, V));
  float k0 = (1.0 - frag_material.specular1_weight) * specular_normalization(frag_material.specular0);
  float k1 = frag_material.specular1_weight * specular_normalization(frag_material.specular1);
  float lobes = k0 * pow(HN, frag_material.specular0) + k1 * pow(HN, frag_material.specular1);
  vec3 reflectance = frag_material.diffuse_color / pi +
                     (lobes / max(LN, max(0.0, dot(V, N)))) *
                         fresnel_schlick(frag_material.specular_color, HV);
  return reflectance * irradiance * LN;
}

vec3 total_radiance() {
  init_frag_material();
  vec3 N = normalize(frag_normal_world);
  vec3 radiance = ambient_radiance(N);
  for (int i = 0; i < num_point_lights; ++i) {
    vec3 to_light = point_light_pos_world[i] - frag_pos_world;
    radiance += reflected_radiance(N, normalize(to_light), vec3(7000.0 / sqr_length(to_light)));
  }
  radiance += reflected_radiance(N, rim_light_direction_world, vec3(0.4));
  return radiance;
}
