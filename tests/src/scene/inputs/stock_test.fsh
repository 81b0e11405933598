void main() {
#if PER_FRAGMENT_NORMALS
  frag_normal_world = normalize(cross(dFdx(frag_pos_world), dFdy(frag_pos_world)));
#endif
  gl_FragColor = vec4(total_radiance(), 1.0);
}
