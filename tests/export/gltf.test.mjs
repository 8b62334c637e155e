// The player's glTF frames (--export-gltf) of the example scenes: every file passes the
// Khronos validator without an error, and holds the scene as the frame left it, in
// glTF's right-handed space. The player may run through a wrapper (the Windows build's
// under wine): OMBRIX_PLAYER_RUN names it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const validator = require(path.join(process.env.OMBRIX_NODE_MODULES, 'gltf-validator'));

const player = process.env.OMBRIX_PLAYER;
const plugins = process.env.OMBRIX_PLUGINS;
const examples = process.env.OMBRIX_EXAMPLES;
const out = process.env.OMBRIX_GLTF_OUT;
const runner = process.env.OMBRIX_PLAYER_RUN;

// Plays a scene with --export-gltf into a folder of its own; the files it wrote.
function exported(scene, extra = []) {
  const dir = path.join(out, path.basename(scene, '.scene') + (extra.length ? '-' + extra.join('').replace(/\W/g, '') : ''));
  fs.rmSync(dir, {recursive: true, force: true});
  const args = ['--quiet', '--plugins', plugins, '--export-gltf', dir, ...extra, path.join(examples, scene)];
  const run = runner ? spawnSync(runner, [player, ...args], {encoding: 'utf8'}) : spawnSync(player, args, {encoding: 'utf8'});
  assert.equal(run.status, 0, `player: ${run.status}\n${run.stdout}\n${run.stderr}`);
  return fs.readdirSync(dir).sort().map((name) => path.join(dir, name));
}

// The JSON chunk of a .glb and its binary chunk.
function parse(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.toString('latin1', 0, 4), 'glTF');
  const jsonLength = bytes.readUInt32LE(12);
  const json = JSON.parse(bytes.toString('utf8', 20, 20 + jsonLength));
  const binStart = 20 + jsonLength + 8;
  return {json, bin: bytes.subarray(binStart)};
}

function floats(glb, accessorIndex) {
  const a = glb.json.accessors[accessorIndex];
  const v = glb.json.bufferViews[a.bufferView];
  const size = {SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4}[a.type];
  const start = (v.byteOffset || 0) + (a.byteOffset || 0);
  return new Float32Array(glb.bin.buffer.slice(glb.bin.byteOffset + start, glb.bin.byteOffset + start + a.count * size * 4));
}

function indices(glb, accessorIndex) {
  const a = glb.json.accessors[accessorIndex];
  const v = glb.json.bufferViews[a.bufferView];
  const start = (v.byteOffset || 0) + (a.byteOffset || 0);
  return new Uint32Array(glb.bin.buffer.slice(glb.bin.byteOffset + start, glb.bin.byteOffset + start + a.count * 4));
}

const byName = (glb, name) => glb.json.nodes.find((n) => n.name === name);

// Column-major 4x4 matrices, as glTF stores them.
const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
function multiply(a, b) {
  const m = new Array(16).fill(0);
  for (let c = 0; c < 4; ++c) for (let r = 0; r < 4; ++r) for (let k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}
function worldOf(glb, index) {
  const parent = glb.json.nodes.findIndex((n) => (n.children || []).includes(index));
  const own = glb.json.nodes[index].matrix || identity;
  return parent < 0 ? own : multiply(worldOf(glb, parent), own);
}

const scenes = ['showcase.scene', 'shapes.scene', 'materials.scene', 'sky.scene', 'water.scene', 'parents.scene',
                'camera.scene', 'collisions.scene', 'gallery.scene', 'engine.scene'];

test('every exported frame of the examples passes the glTF validator without an error', async () => {
  for (const scene of scenes) {
    const files = exported(scene);
    assert.ok(files.length > 0, `${scene}: no file`);
    for (const file of files) {
      const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)));
      const errors = report.issues.messages.filter((m) => m.severity === 0);
      assert.deepEqual(errors, [], `${path.basename(file)}: ${JSON.stringify(errors.slice(0, 5))}`);
    }
  }
});

test('--render-frames chooses the frames written', () => {
  const files = exported('showcase.scene', ['--render-frames', '2,5']).map((f) => path.basename(f));
  assert.deepEqual(files, ['scene-0002.glb', 'scene-0005.glb']);
});

test('a folder that cannot be made stops the play before it starts', () => {
  const args = ['--quiet', '--plugins', plugins, '--export-gltf', '/proc/no-such-folder', path.join(examples, 'shapes.scene')];
  const run = runner ? spawnSync(runner, [player, ...args], {encoding: 'utf8'}) : spawnSync(player, args, {encoding: 'utf8'});
  assert.equal(run.status, 2);
  assert.match(run.stderr, /cannot make the glTF folder/);
});

test('the showcase frame: named nodes, the cone under the cube, cameras, textures and the sky', () => {
  const glb = parse(exported('showcase.scene', ['--render-frames', '3'])[0]);
  const cube = byName(glb, 'cube'), cone = byName(glb, 'cone');
  assert.ok(cube && cube.mesh !== undefined, 'the cube is a mesh');
  assert.ok(cone && cone.mesh !== undefined, 'the cone is a mesh');
  assert.ok((cube.children || []).includes(glb.json.nodes.indexOf(cone)), 'the cone hangs under the cube');
  assert.ok(glb.json.cameras.length >= 1 && glb.json.cameras[0].type === 'perspective');
  const camera = glb.json.nodes.find((n) => n.camera !== undefined);
  assert.ok(camera, 'a node holds the camera');
  const p = glb.json.cameras[camera.camera].perspective;
  assert.ok(p.yfov > 0 && p.yfov < Math.PI && p.znear > 0 && p.zfar > p.znear && p.aspectRatio > 0);
  // The checker texture, embedded as PNG.
  assert.ok(glb.json.images.length >= 1 && glb.json.images.every((i) => i.mimeType === 'image/png'));
  const cubeMaterial = glb.json.materials[glb.json.meshes[cube.mesh].primitives[0].material];
  assert.ok(cubeMaterial.pbrMetallicRoughness.baseColorTexture, 'the cube shows its texture');
  const sky = byName(glb, 'heavens');
  assert.ok(sky && sky.mesh !== undefined, 'the sky is a mesh');

  // The camera "eye" stands at (0, 6, -16) in the engine's space: (0, 6, 16) in glTF's,
  // looking back towards the origin along its node's -Z.
  const eye = worldOf(glb, glb.json.nodes.indexOf(byName(glb, 'eye')));
  assert.deepEqual(eye.slice(12, 15).map((v) => Math.round(v * 1e4) / 1e4 + 0), [0, 6, 16]);
  assert.ok(eye[10] > 0.5, `the camera looks along -Z towards the scene: ${eye.slice(8, 11)}`);
  // The sky dome (radius 1000) around the camera, inside its far plane (2000).
  const around = worldOf(glb, glb.json.nodes.indexOf(sky));
  assert.deepEqual(around.slice(12, 15).map((v) => Math.round(v * 1e4) / 1e4 + 0), [0, 6, 16]);
  const radius = 1000 * Math.hypot(around[0], around[1], around[2]);
  assert.ok(radius < p.zfar && radius > p.zfar / 4, `sky radius ${radius}, far plane ${p.zfar}`);
});

test('space is converted to glTF: z mirrored, the triangles still facing out', () => {
  const glb = parse(exported('shapes.scene', ['--render-frames', '1'])[0]);
  for (const node of glb.json.nodes) {
    if (node.mesh === undefined || (node.name || '').startsWith('sky')) continue;
    for (const primitive of glb.json.meshes[node.mesh].primitives) {
      if (primitive.mode !== undefined && primitive.mode !== 4) continue;
      const pos = floats(glb, primitive.attributes.POSITION), nrm = floats(glb, primitive.attributes.NORMAL);
      const idx = indices(glb, primitive.indices);
      let agree = 0, total = 0;
      for (let t = 0; t + 2 < idx.length; t += 3) {
        const [a, b, c] = [idx[t], idx[t + 1], idx[t + 2]].map((i) => [pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]]);
        const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]], v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
        const face = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
        if (Math.hypot(...face) < 1e-9) continue;
        const i = idx[t];
        const dot = face[0] * nrm[3 * i] + face[1] * nrm[3 * i + 1] + face[2] * nrm[3 * i + 2];
        total += 1;
        if (dot > 0) agree += 1;
      }
      // Counter-clockwise seen from outside, as glTF's front faces are.
      assert.ok(total === 0 || agree / total > 0.95, `${node.name}: ${agree} of ${total} triangles face their normals`);
    }
  }
});


test('the debugging extras: named groups of ellipsoids, frustums, pick rays and contacts; the nodes\' fields', () => {
  const glb = parse(exported('engine.scene', ['--render-frames', '4'])[0]);
  const groups = glb.json.nodes.filter((n) => n.extras && n.extras.debug);
  assert.deepEqual(groups.map((g) => g.name), ['collision ellipsoids', 'camera frustums', 'pick rays', 'collision contacts']);
  const roots = glb.json.scenes[0].nodes;
  for (const g of groups) {
    assert.ok(roots.includes(glb.json.nodes.indexOf(g)), `${g.name} stands at the root, to be hidden at once`);
    assert.ok((g.children || []).length > 0, `${g.name} holds something in this frame`);
    for (const c of g.children) {
      const primitive = glb.json.meshes[glb.json.nodes[c].mesh].primitives[0];
      assert.equal(primitive.mode, 1, `${glb.json.nodes[c].name} is drawn with lines`);
    }
  }
  const main = byName(glb, 'main'), box = byName(glb, 'box');
  // The engine's FixedValues and handles, and what it keeps of each node.
  assert.ok(main.extras.fixedValue !== 0 && main.extras.handle !== 0 && main.extras.kind === 'camera');
  assert.ok(box.extras.handle !== main.extras.handle && Array.isArray(box.extras.position));
  assert.deepEqual(glb.json.extras.frame, 4);
  // The camera's last pick, named after the camera.
  const ray = byName(glb, 'main pick ray and point');
  assert.equal(ray.extras.fixedValue, main.extras.fixedValue);
  assert.ok(groups[3].children.every((c) => / meets /.test(glb.json.nodes[c].name)));
});
