// The report page of a long play of many objects, in headless Chromium: writes the scene
// (long_play_scene.mjs), plays it with --report, opens the page and prints its size, the
// time it takes to open, the browser's memory once it is open, and the time a late frame
// takes to expand. Run from the repository after a build:
//   node bench/tools/long_report.mjs [--objects 2000] [--frames 20000] [--out DIR]
//        [--player build/tools/player/ombrix-player] [--plugins build/plugins] [--page FILE]
// --page opens a page written before instead of playing.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { longPlayScene } from './long_play_scene.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);
const { chromium } = require(path.join(root, 'node_modules', 'playwright-core'));

const options = {objects: 2000, frames: 20000, out: path.join(os.tmpdir(), 'ombrix-long-report'),
                 player: path.join(root, 'build/tools/player/ombrix-player'), plugins: path.join(root, 'build/plugins'),
                 page: '', timeout: 120};
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options)) {
    process.stderr.write(`unknown option ${process.argv[i]}\n`);
    process.exit(2);
  }
  options[name] = typeof options[name] === 'number' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}

const say = (text) => process.stdout.write(text + '\n');
const mb = (bytes) => (bytes / 1e6).toFixed(1) + ' MB';

let file = options.page;
if (!file) {
  fs.mkdirSync(options.out, {recursive: true});
  const scene = path.join(options.out, `long-${options.objects}x${options.frames}.scene`);
  fs.writeFileSync(scene, longPlayScene(options));
  file = scene.replace(/\.scene$/, '.html');
  const started = Date.now();
  const run = spawnSync(options.player, ['--quiet', '--plugins', options.plugins, '--report', file, scene], {encoding: 'utf8'});
  if (run.status !== 0 && run.status !== 1) {
    process.stderr.write(`player: status ${run.status}\n${run.stderr}`);
    process.exit(1);
  }
  say(`play of ${options.objects} objects over ${options.frames} frames: ${((Date.now() - started) / 1000).toFixed(1)} s`);
}
say(`page: ${mb(fs.statSync(file).size)} (${file})`);

// The memory of a renderer of its own (anonymous resident pages, not the libraries and
// fonts every renderer shares), from the kernel.
function ownMemoryOf(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number((/^RssAnon:\s+(\d+)/m.exec(status) || [0, 0])[1]) * 1024;
  } catch {
    return 0;
  }
}

const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const chromiumPath = (process.env.PATH || '').split(path.delimiter).map((d) => path.join(d, 'chromium')).find((f) => fs.existsSync(f));
const browser = await chromium.launch({executablePath: chromiumPath, headless: true, args});
const page = await browser.newPage({viewport: {width: 1280, height: 900}});
const errors = [];
page.on('pageerror', (e) => errors.push(e.message));
const cdp = await page.context().newCDPSession(page);
// The page's renderer's memory (the largest of the renderers), sampled as the page opens:
// a renderer that crashed takes its peak with it.
const browserCdp = await browser.newBrowserCDPSession();
const rendererMemory = async () => {
  const all = (await browserCdp.send('SystemInfo.getProcessInfo')).processInfo.filter((p) => p.type === 'renderer');
  return Math.max(0, ...all.map((p) => ownMemoryOf(p.id)));
};
let sampledPeak = 0;
const sampler = setInterval(() => rendererMemory().then((m) => { sampledPeak = Math.max(sampledPeak, m); }, () => {}), 100);
const started = Date.now();
let opened = true;
try {
  await page.goto('file://' + file, {timeout: options.timeout * 1000, waitUntil: 'load'});
  // Laid out and painted.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
} catch (e) {
  opened = false;
  say(`not open (${((Date.now() - started) / 1000).toFixed(1)} s): ${e.message.split("\n")[0]}`);
}
const openTime = (Date.now() - started) / 1000;
clearInterval(sampler);
if (opened) {
  say(`open: ${openTime.toFixed(2)} s`);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');
  const dom = await cdp.send('Memory.getDOMCounters');
  say(`JavaScript heap: ${mb(heap.usedSize)} used of ${mb(heap.totalSize)}; DOM: ${dom.nodes} nodes`);
  // The last frame but three: scrolled to, opened and expanded.
  const late = await page.evaluate(() => {
    const t = document.getElementById('timeline');
    window.scrollTo(0, window.scrollY + t.getBoundingClientRect().bottom - window.innerHeight);
  }).then(async () => {
    const p = options.frames - 3;
    const at = Date.now();
    await page.locator(`#phase-${p} > summary`).click({timeout: 30000});
    await page.locator(`#phase-${p} .body > *`).first().waitFor({timeout: 30000});
    return {p, seconds: (Date.now() - at) / 1000};
  }).catch((e) => ({error: e.message.split('\n')[0]}));
  if (late.error) say(`late frame: ${late.error}`);
  else say(`late frame (phase ${late.p}) opened and expanded: ${late.seconds.toFixed(2)} s`);
}
say(`the page's renderer's own memory: ${mb(await rendererMemory())} at the end, ${mb(sampledPeak)} at most while opening`);
if (errors.length) say('script errors: ' + errors.join('; '));
await browser.close();
