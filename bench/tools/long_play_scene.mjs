// The scene of a long play with many objects, whose report page must still open at
// once: an engine, a camera and cubes in rows, eight of them turned every frame (with an
// expect), twenty moved every 50 frames, and one expect that fails three frames before
// the end (so that the page's list of problems leads to a late frame).
//   node bench/tools/long_play_scene.mjs OBJECTS FRAMES > long.scene
import { fileURLToPath } from 'node:url';

export function longPlayScene({objects, frames}) {
  const cubes = Math.max(1, objects - 2);
  const lines = [`frames ${frames}`, `max objects ${Math.max(objects, 10)}`, '', 'engine scene', '',
                 'camera eye', '    Auto Add to Engine = on', '    Position Z = -40', '    Up Vector Position Y = 1', ''];
  for (let i = 0; i < cubes; i++) {
    lines.push(`primitive c${i} at ${(i % 50) * 10}, ${Math.floor(i / 50) * 10}`, '    Primitive Type = Cube', '    Size = 1',
               `    Position X = ${(i % 50) * 2}`, `    Position Y = ${Math.floor(i / 50) * 2}`, '    Visible = on',
               '    Auto Add to Engine = on', '');
  }
  const turned = Math.min(cubes, 8);
  lines.push('every frame:');
  for (let i = 0; i < turned; i++) lines.push(`    c${i}: Set Y Angle to frame * ${i + 1}`);
  lines.push(`    expect c0: YRotation() ~ frame`, '');
  lines.push('every 50 frames:');
  for (let i = 0; i < Math.min(cubes, 20); i++) lines.push(`    c${cubes - 1 - i}: Set X Coordinate to frame / 50`);
  lines.push('');
  const late = Math.max(1, frames - 3);
  lines.push(`on frame ${late}:`, `    expect c0: YRotation() = ${late + 1}`, '');
  return lines.join('\n');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [objects, frames] = process.argv.slice(2).map(Number);
  if (!(objects > 0 && frames > 0)) {
    process.stderr.write('usage: node long_play_scene.mjs OBJECTS FRAMES > long.scene\n');
    process.exit(2);
  }
  process.stdout.write(longPlayScene({objects, frames}) + '\n');
}
