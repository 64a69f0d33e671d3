// How long a seek takes on the page of an hour of dense handwriting: from
// the new address to the board showing the moment, across the hour and back,
// in chromium. A benchmark, not a check: bench/run prints its line.
//
//   node tests/browser/seektimes.mjs
// Makes dense-hour.lec with MIRVANE_WEB_LECTURES and exports it with
// MIRVANE_CLI into MIRVANE_BENCH_DIR, or the system's temporary folder.

import { existsSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launch } from './harness.mjs';
import {
  DENSE_HOUR_SEEKS, exportPage, makeLecture, openPlayer, SEEK_BUDGET_MS, timedSeek,
} from './websupport.mjs';

process.env.QT_QPA_PLATFORM ??= 'offscreen';  // for the lecture maker and mirvane-cli

const dir = join(process.env.MIRVANE_BENCH_DIR || tmpdir(), 'web-seek');
mkdirSync(dir, { recursive: true });
const lecture = existsSync(join(dir, 'dense-hour.lec')) ? join(dir, 'dense-hour.lec') : makeLecture(dir, 'dense-hour');
const html = exportPage(lecture, join(dir, 'dense-hour.html'));

const browser = await launch();
const { page } = await openPlayer(browser, html);
await page.waitForFunction(() => document.getElementById('stage').dataset.snapshots === 'ready', null, { timeout: 300000 });
const took = [];
for (const t of DENSE_HOUR_SEEKS) took.push(await timedSeek(page, t));
await browser.close();
// Every seek is held to the budget: the slowest one is the line.
const worst = Math.max(...took);
console.log(`${'slowest seek, 1 h dense web page'.padEnd(40)} ${worst.toFixed(1).padStart(10)} ms ` +
  `${''.padStart(10)} ${SEEK_BUDGET_MS} ms ${worst <= SEEK_BUDGET_MS ? 'ok' : 'OVER'}  (seeks: ${took.map((ms) => ms.toFixed(0)).join(', ')} ms)`);
process.exit(worst <= SEEK_BUDGET_MS ? 0 : 1);
