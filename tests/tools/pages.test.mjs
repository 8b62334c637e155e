// The generated pages in a real browser: headless Chromium opens play reports and the
// authors' reference, as an author would, with no network and a new empty profile.
// Screenshots go to OMBRIX_PAGES_OUT for a person to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { longPlayScene } from '../../bench/tools/long_play_scene.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require(path.join(process.env.OMBRIX_NODE_MODULES, 'playwright-core'));

const player = process.env.OMBRIX_PLAYER;
const plugins = process.env.OMBRIX_PLUGINS;
const examples = process.env.OMBRIX_EXAMPLES;
const data = process.env.OMBRIX_TEST_DATA;
const reference = process.env.OMBRIX_REFERENCE;
const out = process.env.OMBRIX_PAGES_OUT;

// The browser on PATH; none is ever downloaded.
function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (the Debian package chromium)');
}

// A report of the scene; the player's exit status is the play's, not the page's.
function report(scene, name, extra = []) {
  const file = path.join(out, name);
  const run = spawnSync(player, ['--quiet', '--plugins', plugins, '--report', file, ...extra, scene], {encoding: 'utf8'});
  assert.ok(run.status === 0 || run.status === 1, `player: ${run.status}\n${run.stderr}`);
  return file;
}

let context, profile;
before(async () => {
  fs.mkdirSync(out, {recursive: true});
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrix-pages-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(), headless: true, args, viewport: {width: 1280, height: 900}});
});
after(async () => {
  await context?.close();
  fs.rmSync(profile, {recursive: true, force: true});
});

// Opens a page and records what should never happen: script errors, console errors,
// and requests for anything not inside the page.
async function open(file) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('script error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push('console: ' + m.text()); });
  page.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) problems.push('request: ' + r.url()); });
  await page.goto('file://' + file);
  return {page, problems};
}

// Opens a frame of the timeline and gives its text. The page builds a frame's calls in
// the handler of the element's toggle event, which the browser runs after the click has
// returned, so the body is read once that handler has filled it.
async function openPhase(page, n) {
  await page.locator(`#phase-${n} > summary`).click();
  await page.locator(`#phase-${n} .body > *`).first().waitFor();
  return page.locator(`#phase-${n} .body`).textContent();
}

test('the report of the showcase shows objects, a timeline, charts, pictures and a frame opened', async () => {
  const pictures = path.join(out, 'pictures');
  const {page, problems} = await open(report(path.join(examples, 'showcase.scene'), 'showcase.html', ['--render', pictures]));
  const objects = await page.locator('section.objects td.name').allTextContents();
  assert.deepEqual(objects, ['scene', 'cache', 'cube', 'ball', 'lake', 'cone', 'eye', 'heavens']);
  const phases = await page.locator('#timeline details.phase summary .title').allTextContents();
  assert.deepEqual(phases, ['start', 'frame 1', 'frame 2', 'frame 3', 'frame 4', 'frame 5', 'frame 6', 'end', 'teardown']);
  // A chart per object whose settings changed, drawn by the chart library.
  assert.ok(await page.locator('.chart[data-object="lake#4"] canvas').count() > 0, 'the water surface has a chart');
  const lake = await page.locator('.chart[data-object="lake#4"] .u-legend').textContent();
  assert.match(lake, /waveHeight/);
  // A frame's calls are built when it opens: the wave height set on frame 3.
  const frame3 = await openPhase(page, 3);
  assert.match(frame3, /lake: Set Wave Height: 1\.25/);
  assert.match(frame3, /waveHeight0\.5→1\.25/);
  assert.match(frame3, /=> UpdateWater lake#4 waveHeight=1\.25/);
  // The picture beside the timeline is the opened frame's, from inside the page.
  assert.equal(await page.locator('aside.picture h3').textContent(), 'Picture of frame 3');
  const frame3Picture = await page.locator('aside.picture img').getAttribute('src');
  assert.match(frame3Picture, /^data:image\/png;base64,/);
  await openPhase(page, 1);
  assert.equal(await page.locator('aside.picture h3').textContent(), 'Picture of frame 1');
  assert.notEqual(await page.locator('aside.picture img').getAttribute('src'), frame3Picture);
  await page.locator('#phase-3 > summary').scrollIntoViewIfNeeded();
  await page.screenshot({path: path.join(out, 'report.png'), fullPage: true});
  assert.deepEqual(problems, []);
});

test('a failed expect and a warning are marked and lead to their scene lines', async () => {
  const {page, problems} = await open(report(path.join(data, 'report_problems.scene'), 'problems.html'));
  const items = await page.locator('#problems li').allTextContents();
  assert.equal(items.length, 2);
  assert.equal(items[0], 'line 9 expect cube: XPosition() = 5 does not hold: got 6 in frame 2');
  assert.match(items[1], /^line 10 'on frame 4:' never runs/);
  assert.equal(await page.locator('#phase-2').getAttribute('class'), 'phase fail');
  assert.equal(await page.locator('aside.picture').count(), 0, 'a play without --render has no pictures');
  await page.locator('#problems li.fail a.line-link').click();
  assert.equal(await page.locator('#L9').getAttribute('class'), 'line fail marked');
  assert.equal(await page.locator('#L10').getAttribute('class'), 'line warn');
  // The step link opens the frame at the failed expect.
  await page.locator('#problems li.fail a.step-link').click();
  assert.match(await page.locator('#phase-2 .step.fail').textContent(), /expect failedcube: XPosition\(\) = 5.*failedgot 6/);
  await page.screenshot({path: path.join(out, 'problems.png')});
  assert.deepEqual(problems, []);
});

test('a long play of many objects opens with a window of each list, and a late frame expands from its block', async () => {
  const frames = 400, scene = path.join(out, 'long.scene');
  fs.writeFileSync(scene, longPlayScene({objects: 220, frames}));
  const {page, problems} = await open(report(scene, 'long.html'));
  // Of each long list the page holds the rows near the screen, not the list.
  const rows = (selector) => page.locator(selector).count();
  const few = async () => {
    assert.ok(await rows('#timeline details.phase') < 150, 'a window of the timeline');
    assert.ok(await rows('section.objects tbody tr:not(.spacer)') < 150, 'a window of the objects');
    assert.ok(await rows('.source .line') < 300, 'a window of the scene');
  };
  await few();
  // The failed expect near the end leads to its step, the frame expanded from its block.
  const late = frames - 3;
  await page.locator('#problems li.fail a.step-link').click();
  assert.match(await page.locator(`#phase-${late} .step.fail`).textContent(), new RegExp(`^expect failedc0: YRotation\\(\\) = ${late + 1}`));
  // Scrolled to the end of the timeline, the last frames are laid out, and one opens.
  await page.evaluate(() => {
    const timeline = document.getElementById('timeline');
    window.scrollTo(0, window.scrollY + timeline.getBoundingClientRect().bottom - window.innerHeight);
  });
  const last = frames - 1;
  assert.match(await openPhase(page, last), new RegExp(`c7: Set Y Angle to ${8 * last} .*rotation\\.y${8 * last - 8}\u2192${8 * last}`));
  assert.match(await page.locator('#timeline details.phase').last().locator('.title').textContent(), /^teardown$/);
  await few();
  await page.screenshot({path: path.join(out, 'long.png')});
  assert.deepEqual(problems, []);
});

test('the reference finds "Field of View" with its search box, the setting in radians and the action in degrees', async () => {
  const {page, problems} = await open(reference);
  await page.locator('#search').fill('Field of View');
  assert.equal(await page.locator('section.plugin:not(.hidden)').getAttribute('id'), 'camera');
  // The editor's setting: its unit, and the value a new camera starts with.
  const setting = page.locator('#camera table.settings tr.row:not(.hidden)');
  assert.equal(await setting.count(), 1);
  const cells = await setting.locator('td').allTextContents();
  const column = async (name) => cells[(await page.locator('#camera table.settings th').allTextContents()).indexOf(name)];
  assert.equal(cells[0], 'Field of View');
  assert.equal(await column('unit'), 'radians');
  assert.match(await column('starts at'), /^72 degrees, stored as 1\.2566371 radians \(the editor's\)$/);
  // The action takes degrees.
  const rows = await page.locator('tr.row:not(.hidden)').allTextContents();
  assert.ok(rows.some((r) => /^31Set Field of View to %0.*degrees/.test(r)), rows.join('\n'));
  assert.match(await page.locator('#count').textContent(), new RegExp(`^${rows.length} of \\d+ rows$`));
  await page.screenshot({path: path.join(out, 'reference.png')});
  assert.deepEqual(problems, []);
});

// The pixels of the nodes in a picture of the showcase: the sky and the water are blue,
// the cube (its checker squares), the ball and the cone grey, white or black.
function nodeMask(rgba) {
  const mask = new Uint8Array(rgba.length / 4);
  for (let i = 0; i < mask.length; i++) {
    const r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
    mask[i] = Math.max(r, g, b) - Math.min(r, g, b) < 50 ? 1 : 0;
  }
  return mask;
}

test('the 3D view of a frame: a drawn canvas, the game camera matching the picture, a click selecting the cube', async (t) => {
  const pictures = path.join(out, 'pictures3d'), gltf = path.join(out, 'gltf3d');
  const file = report(path.join(examples, 'showcase.scene'), 'scene3d.html', ['--render', pictures, '--export-gltf', gltf]);
  const {page, problems} = await open(file);
  // Nothing of the view runs before its panel is opened.
  assert.equal(await page.evaluate(() => typeof window.OmbrixScene3D), 'undefined');
  await page.locator('#scene3d > details > summary').click();
  await page.waitForFunction(() => document.querySelector('#scene3d .stage').dataset.frame === '1');
  const colours = () => page.evaluate(() => {
    const c = document.querySelector('#scene3d canvas');
    const copy = Object.assign(document.createElement('canvas'), {width: c.width, height: c.height});
    const ctx = copy.getContext('2d');
    ctx.drawImage(c, 0, 0);
    const px = ctx.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  });
  assert.ok(await colours() > 20, 'the WebGL canvas shows the frame');

  // Frame 4 through the game's camera "eye", against the engine's picture of frame 4:
  // the lighting differs, so what is compared is where the nodes cover the picture.
  await page.locator('#scene3d select.frame').selectOption({label: 'frame 4 (scene)'});
  await page.waitForFunction(() => document.querySelector('#scene3d .stage').dataset.frame === '4');
  await page.locator('#scene3d select.camera').selectOption('eye');
  const overlap = await page.evaluate(async (pictureUrl) => {
    const c = document.querySelector('#scene3d canvas');
    const read = (source, w, h) => {
      const copy = Object.assign(document.createElement('canvas'), {width: w, height: h});
      const ctx = copy.getContext('2d');
      ctx.drawImage(source, 0, 0, w, h);
      return ctx.getImageData(0, 0, w, h).data;
    };
    const img = new Image();
    img.src = pictureUrl;
    await img.decode();
    return {view: Array.from(read(c, 320, 240)), picture: Array.from(read(img, 320, 240))};
  }, await page.locator('#scene3d .beside img').getAttribute('src'));
  const a = nodeMask(overlap.view), b = nodeMask(overlap.picture);
  let both = 0, either = 0;
  // The outermost pixels are left out: scaled down, the canvas's edge blends with what
  // lies beyond it.
  for (let y = 2; y < 238; y++)
    for (let x = 2; x < 318; x++) {
      const i = y * 320 + x;
      both += a[i] & b[i];
      either += a[i] | b[i];
    }
  t.diagnostic(`node coverage: ${either} pixels, overlap ${(both / either).toFixed(3)}`);
  // The nodes cover some of the picture in both, and mostly the same pixels. The view
  // draws every material in its fixed colours, where the engine runs the showcase's
  // shaders (the tinted cube, the waving water): the overlap measured here is 0.76.
  assert.ok(either > 300, `the nodes cover ${either} pixels`);
  assert.ok(both / either >= 0.7, `the nodes' coverage overlaps by ${(both / either).toFixed(2)} (at least 0.7)`);

  // A click on the cube selects it and shows its fields as the frame ended.
  const at = await page.evaluate(() => window.OmbrixScene3D.shown.where('cube'));
  await page.locator('#scene3d canvas').click({position: {x: at.x, y: at.y}});
  assert.equal(await page.locator('#scene3d .selected').getAttribute('data-node'), 'cube');
  assert.match(await page.locator('#scene3d .selected').textContent(), /fixedValue.*handle/);
  // Stepping on keeps looking through the game's camera.
  await page.locator('#scene3d button', {hasText: 'next'}).click();
  await page.waitForFunction(() => document.querySelector('#scene3d .stage').dataset.frame === '5');
  assert.equal(await page.locator('#scene3d select.camera').inputValue(), 'eye');
  // The debugging groups hide one by one.
  const toggles = page.locator('#scene3d .toggles input');
  assert.equal(await toggles.count(), 4);
  await toggles.first().uncheck();
  await page.locator('#scene3d').screenshot({path: path.join(out, 'scene3d.png')});
  // The driver's performance notes when the canvas is read back are no fault of the page.
  assert.deepEqual(problems.filter((p) => !/GL Driver Message/.test(p)), []);
});
