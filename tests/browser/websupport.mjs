// What the web page checks share: the lectures they export, the exported
// page opened in the browser, and the board canvas compared with
// mirvane-cli render of the same board and frame at the same size.

import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { openPage } from './harness.mjs';

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// A folder of the check's own, so that checks running side by side never share files.
export function workDir(name) {
  const dir = join(process.env.MIRVANE_TEST_TMP || '/tmp', 'web', name);
  mkdirSync(dir, { recursive: true });
  return dir;
}

function run(program, args) {
  const r = spawnSync(program, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.status !== 0) throw new Error(`${program} ${args.join(' ')} failed (${r.status}): ${r.stderr}`);
  return r.stdout;
}

export function cli(...args) {
  return run(process.env.MIRVANE_CLI, args);
}

// Writes the named test lecture (scenes or dense-hour) into dir.
export function makeLecture(dir, name) {
  run(process.env.MIRVANE_WEB_LECTURES, [dir, name]);
  return join(dir, `${name}.lec`);
}

export function exportPage(lecture, html) {
  cli('export', lecture, html);
  return html;
}

// The page opened from the disk, its player started; fails on a request
// anywhere else.
export async function openPlayer(browser, html, { hash = '', viewport, touch = false, init } = {}) {
  const opened = await openPage(browser, pathToFileURL(html).href + hash, { ...(viewport ? { viewport } : {}), touch, init });
  await opened.page.waitForFunction(() => document.documentElement.dataset.player === 'ready');
  return opened;
}

export function expectQuiet({ messages, blocked }) {
  check(blocked.length === 0, `the page asked the network for ${blocked.join(', ')}`);
  const noisy = messages.filter((m) => m.type !== 'log' && m.type !== 'info' && m.type !== 'debug');
  check(noisy.length === 0, `the page said: ${JSON.stringify(noisy)}`);
}

export async function shown(page) {
  return page.evaluate(() => {
    const board = document.getElementById('board');
    return {
      board: Number(board.dataset.board),
      frame: Number(board.dataset.frame),
      time: Number(document.getElementById('bar').getAttribute('aria-valuenow')),
      width: board.width,
      height: board.height,
      pointer: document.getElementById('pointer').dataset.at,
      paused: document.getElementById('sound').paused,
    };
  });
}

// Seeks through the address and returns the milliseconds until the board shows it.
export async function timedSeek(page, seconds) {
  return page.evaluate(async (t) => {
    const board = document.getElementById('board');
    const probe = document.createElement('canvas');
    probe.width = probe.height = 1;
    const ctx = probe.getContext('2d', { willReadFrequently: true });
    // Registered after the player's own listener, so it runs once the seek is drawn;
    // reading a pixel back waits for the drawing to be done.
    const drawn = new Promise((resolve) => window.addEventListener('hashchange', () => {
      ctx.drawImage(board, 0, 0, 1, 1, 0, 0, 1, 1);
      ctx.getImageData(0, 0, 1, 1);
      resolve(performance.now());
    }, { once: true }));
    const start = performance.now();
    location.hash = `#t=${t}`;
    return (await drawn) - start;
  }, seconds);
}

// What a seek may take at most, from the new address to the board showing it.
export const SEEK_BUDGET_MS = 100;

// Across a dense hour (dense-hour.lec) and back again, landing on boards'
// starts, middles, pauses and ends.
export const DENSE_HOUR_LENGTH = 6 * 600.1 + 5 * 3;
const DENSE_BOARD_SECONDS = 600.1 + 3;
export const DENSE_HOUR_SEEKS = [DENSE_HOUR_LENGTH, 30, 3000, 1210.5, 2400, 5, 3500, 1800.3, DENSE_BOARD_SECONDS - 1,
  2 * DENSE_BOARD_SECONDS + 100, 900, 3615, 60];

export async function seekByHash(page, seconds) {
  // Through an empty address first: the same #t again would not be news to the page.
  await page.evaluate((t) => {
    location.hash = '';
    location.hash = `#t=${t}`;
  }, seconds);
  await page.waitForFunction((t) => Math.abs(Number(document.getElementById('bar').getAttribute('aria-valuenow')) - t) < 1e-3, seconds);
}

// The comparison, run in the page on both pictures. A pixel passes when each
// channel is within TOLERANCE of the other picture's, or, on an edge the
// browser smooths and the program does not, lies within the range of the
// other picture's 3 x 3 neighbourhood both ways round. "all": the share of
// all pixels that pass; "ink": the share of those either picture has drawn
// on, so that a missing or misplaced line shows however small it is;
// "exact": the share within TOLERANCE as they stand, edges and all.
function comparePixels(png) {
  const TOLERANCE = 8;
  return (async () => {
    const board = document.getElementById('board');
    const w = board.width, h = board.height;
    const read = (source) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d', { willReadFrequently: true });
      ctx.drawImage(source, 0, 0);
      return ctx.getImageData(0, 0, w, h).data;
    };
    const img = new Image();
    img.src = `data:image/png;base64,${png}`;
    await img.decode();
    if (img.naturalWidth !== w || img.naturalHeight !== h) return { error: `reference is ${img.naturalWidth}x${img.naturalHeight}, canvas ${w}x${h}` };
    const a = read(board), b = read(img);
    const near = (p, q, at) => {
      for (let ch = 0; ch < 3; ++ch) if (Math.abs(p[at + ch] - q[at + ch]) > TOLERANCE) return false;
      return true;
    };
    const within = (v, other, x, y, ch) => {
      let lo = 255, hi = 0;
      for (let dy = -1; dy <= 1; ++dy) for (let dx = -1; dx <= 1; ++dx) {
        const xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        const o = other[(yy * w + xx) * 4 + ch];
        lo = Math.min(lo, o);
        hi = Math.max(hi, o);
      }
      return v >= lo - TOLERANCE && v <= hi + TOLERANCE;
    };
    const white = (p, at) => p[at] > 255 - TOLERANCE && p[at + 1] > 255 - TOLERANCE && p[at + 2] > 255 - TOLERANCE;
    let strict = 0, passedAll = 0, ink = 0, inkPassed = 0;
    for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) {
      const at = (y * w + x) * 4;
      const same = near(a, b, at);
      strict += same;
      const drawn = !(white(a, at) && white(b, at));
      let passed = same;
      if (!passed) {
        passed = true;
        for (let ch = 0; ch < 3 && passed; ++ch)
          passed = within(a[at + ch], b, x, y, ch) && within(b[at + ch], a, x, y, ch);
      }
      passedAll += passed;
      ink += drawn;
      inkPassed += drawn && passed;
    }
    return { all: passedAll / (w * h), ink: ink ? inkPassed / ink : 1, exact: strict / (w * h), inkPixels: ink };
  })();
}

export async function compareWithRender(page, lecture, board, frame, dir) {
  const { width, height } = await shown(page);
  const png = join(dir, `render-${board}-${frame}-${width}x${height}.png`);
  cli('render', lecture, '--board', String(board), '--frame', String(frame), '--size', `${width}x${height}`, png);
  const result = await page.evaluate(comparePixels, readFileSync(png).toString('base64'));
  if (result.error) throw new Error(result.error);
  return result;
}

export const ALL_PIXELS = 0.99;
export const INK_PIXELS = 0.99;

export function matches(result) {
  return result.all >= ALL_PIXELS && result.ink >= INK_PIXELS;
}
