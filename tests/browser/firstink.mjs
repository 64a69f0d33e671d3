// How soon the two-hour page of a hundred boards shows its first board's
// ink: from the start of the navigation to the first animation frame whose
// board canvas has ink on it, the median of five loads in chromium. A
// benchmark, not a check: bench/run prints its line.
//
//   node tests/browser/firstink.mjs [PAGE.html]
// Without a page, exports two-hours.lec (made by MIRVANE_WEB_LECTURES) with
// MIRVANE_CLI into MIRVANE_BENCH_DIR, or the system's temporary folder.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch } from './harness.mjs';

const BUDGET_MS = 500;
const LOADS = 5;

function make() {
  const dir = join(process.env.MIRVANE_BENCH_DIR || tmpdir(), 'web-first-ink');
  mkdirSync(dir, { recursive: true });
  const lecture = join(dir, 'two-hours.lec'), html = join(dir, 'two-hours.html');
  const runs = [];
  if (!existsSync(lecture)) runs.push([process.env.MIRVANE_WEB_LECTURES, [dir, 'two-hours']]);
  runs.push([process.env.MIRVANE_CLI, ['export', lecture, html]]);
  for (const [program, args] of runs) {
    const r = spawnSync(program, args, { encoding: 'utf8', env: { QT_QPA_PLATFORM: 'offscreen', ...process.env } });
    if (r.status !== 0) throw new Error(`${program} ${args.join(' ')}: ${r.stderr}`);
  }
  return html;
}

// In the page before its scripts: watches every animation frame for ink on the board.
function watchInk() {
  const probe = document.createElement('canvas');
  probe.width = 128;
  probe.height = 96;
  const ctx = probe.getContext('2d', { willReadFrequently: true });
  const look = () => {
    const board = document.getElementById('board');
    if (board && board.width > 1) {
      ctx.fillStyle = '#fff';
      ctx.fillRect(0, 0, 128, 96);
      ctx.drawImage(board, 0, 0, 128, 96);
      const px = ctx.getImageData(0, 0, 128, 96).data;
      for (let i = 0; i < px.length; i += 4) {
        if (px[i] < 250 || px[i + 1] < 250 || px[i + 2] < 250) {
          window.firstInk = performance.now();
          return;
        }
      }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

const html = process.argv[2] || make();
const browser = await launch();
const times = [];
for (let k = 0; k < LOADS; ++k) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 960 } });
  await context.addInitScript(watchInk);
  const page = await context.newPage();
  await page.goto(pathToFileURL(html).href, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.firstInk !== undefined, null, { timeout: 60000, polling: 50 });
  times.push(await page.evaluate(() => window.firstInk));
  await context.close();
}
await browser.close();
const median = times.sort((a, b) => a - b)[LOADS >> 1];
console.log(`${"first board's ink, 2 h page of 100 boards".padEnd(40)} ${median.toFixed(1).padStart(10)} ms ` +
  `${''.padStart(10)} ${BUDGET_MS} ms ${median <= BUDGET_MS ? 'ok' : 'OVER'}  (loads: ${times.map((t) => t.toFixed(0)).join(', ')} ms)`);
process.exit(median <= BUDGET_MS ? 0 : 1);
