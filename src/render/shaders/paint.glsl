// Arena paint over the overlay quads: team 0's colour where the coverage texel's red is set,
// team 1's where its green is, and nothing where neither is, so the surface 1.5 cm behind shows.
// The coverage texture is filtered linearly, so cutting at half coverage rounds the cells'
// staircase into soft blobs. Its opacity is the base colour's, which a see-through draw lowers.
layout(std140) uniform Extension {
  vec4 team_a;
  vec4 team_b;
  vec4 params;  // x: one texel in texture coordinates; y: coverage of full colour; z: rim shade
};

void main() {
  vec2 cover = texture(extension_texture, v_uv0).rg;
  float amount = max(cover.r, cover.g);
  if (amount < 0.5) discard;
  vec4 base = (cover.r >= cover.g ? team_a : team_b) * u_base_color;
  // A slightly darker rim where the paint thins out toward its edge.
  float inner = smoothstep(0.5, params.y, amount);
  base.rgb *= 1.0 - params.z * (1.0 - inner);
  frag_color = vec4(standard_color(base, vec3(0.0)), u_base_color.a);
}
