// An hour of dense handwriting as one page: the page stays close to the size
// of its sound, and a seek anywhere, forwards or back, lands where asked and
// shows the right picture; how long each took is printed, not judged.

import { readFileSync, rmSync, statSync } from 'node:fs';

import { launch, run } from './harness.mjs';
import {
  check, compareWithRender, DENSE_HOUR_LENGTH, DENSE_HOUR_SEEKS, exportPage, expectQuiet, makeLecture, matches, openPlayer,
  SEEK_BUDGET_MS, shown, timedSeek, workDir,
} from './websupport.mjs';

const MAX_SIZE_RATIO = 1.45;  // base64 alone costs 4/3

run(async () => {
  const dir = workDir('dense');
  const lecture = makeLecture(dir, 'dense-hour');
  const html = exportPage(lecture, `${dir}/dense-hour.html`);

  const text = readFileSync(html, 'latin1');
  const base64 = /<script type="application\/octet-stream" id="mp3">([^<]*)<\/script>/.exec(text)[1];
  const mp3Bytes = (base64.length * 3) / 4 - (base64.endsWith('==') ? 2 : base64.endsWith('=') ? 1 : 0);
  const pageBytes = statSync(html).size;
  console.log(`page ${pageBytes} bytes, its MP3 ${mp3Bytes} bytes: ${(pageBytes / mp3Bytes).toFixed(3)}x`);
  check(mp3Bytes > 14e6, `an hour of sound in only ${mp3Bytes} bytes of MP3`);
  check(pageBytes <= MAX_SIZE_RATIO * mp3Bytes, `the page is ${pageBytes / mp3Bytes} times its MP3, more than ${MAX_SIZE_RATIO}`);

  const browser = await launch();
  const opened = await openPlayer(browser, html);
  const { page } = opened;
  await page.waitForFunction(() => document.getElementById('stage').dataset.snapshots === 'ready', null, { timeout: 300000 });

  const took = [];
  for (const t of DENSE_HOUR_SEEKS) {
    const ms = await timedSeek(page, t);
    const at = await shown(page);
    check(Math.abs(at.time - Math.min(t, DENSE_HOUR_LENGTH)) < 1e-3, `a seek to ${t} s went to ${at.time} s`);
    took.push(ms);
  }
  // How long each seek took is for a reader of the log: a time depends on the
  // machine's load, so it is no verdict here (bench/run holds it to its budget).
  console.log(`seeks took ${took.map((ms) => ms.toFixed(1)).join(', ')} ms (aim: ${SEEK_BUDGET_MS} ms)`);

  // The pictures the seeks showed are the right ones: one far on, then one back.
  for (const t of [3500, 1210.5]) {
    await page.evaluate((seconds) => { location.hash = `#t=${seconds}`; }, t);
    await page.waitForFunction((s) => Number(document.getElementById('bar').getAttribute('aria-valuenow')) === s, t);
    const at = await shown(page);
    const result = await compareWithRender(page, lecture, at.board, at.frame, dir);
    console.log(`at ${t} s, board ${at.board} frame ${at.frame}: ${(100 * result.all).toFixed(3)}% of all pixels, ` +
      `${(100 * result.ink).toFixed(2)}% of ${result.inkPixels} drawn`);
    check(matches(result), `at ${t} s the page differs from the render of board ${at.board} frame ${at.frame}`);
  }

  expectQuiet(opened);
  await browser.close();
  // An hour of sound takes 160 MB as a lecture: not kept in the build tree.
  rmSync(lecture);
});
