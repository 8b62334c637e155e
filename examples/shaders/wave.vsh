// The waving water: every vertex lifted by a wave that runs across the surface as the
// game sends the time, placed by the World matrix, seen through the camera's View and
// Projection (the platform's matrices: row vectors, mul(p, M)), and shaded by its height.
float4x4 World, View, Projection;
float time;

struct Wave {
  float4 position : POSITION;
  float4 colour : COLOR0;
  float2 uv : TEXCOORD0;
};

Wave main(float3 p : POSITION, float2 uv : TEXCOORD0)
{
  Wave o;
  float lift = sin(p.x * 0.5 + time * 2.0) * cos(p.z * 0.3 + time);
  float4 world = mul(float4(p.x, p.y + 0.8 * lift, p.z, 1), World);
  o.position = mul(mul(world, View), Projection);
  float light = 0.5 + 0.5 * lift;
  o.colour = float4(0.10 + 0.25 * light, 0.30 + 0.30 * light, 0.55 + 0.35 * light, 1);
  o.uv = uv;
  return o;
}
