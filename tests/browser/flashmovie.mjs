// The exported Flash movie played by the emulator's web build in chromium:
// a board marker works before any backward seek, and the sound decoder warns
// of nothing through a seek, a marker jump and Play after Stop.
//
// The lecture: three boards of eight seconds of a tone, each with a line at a
// height of its own. Where the player is comes from the picture: the
// progress marker's place on the bar gives the frame, the line the board.
// MIRVANE_MOVIE=FILE.swf plays that movie of the same lecture instead.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, openPage, requireBrowser, run } from './harness.mjs';

const BOARDS = 3;
const SECONDS = 8;
const CHUNKS = SECONDS * 10;
const GAP = 30;
// Each board: its chunks and the frame past them; a pause between boards.
const STARTS = Array.from({ length: BOARDS }, (_, b) => b * (CHUNKS + 1 + GAP));
const TOTAL = STARTS[BOARDS - 1] + CHUNKS + 1;

// Movie geometry in pixels (twips / 20) and the scale it is shown at.
const SCALE = 2;
const WIDTH = 500;
const HEIGHT = 390;
const BAR_LEFT = 25;
const BAR_WIDTH = 420;
const BAR_Y = 382.5;
const MARKER_Y = 387.5;  // the board markers' triangles hang under the bar
const STOP = { x: 460, y: 381.5 };
const PLAY = { x: 470, y: 381.5 };
const lineY = (b) => (300 + 400 * b) / 4;  // board units to pixels

// Words of the decoder's complaints, as the player logs them.
const DECODER_WARNING = /main_data|underflow|mpa:|symphonia|mp3|decod/i;

function movieBytes() {
  if (process.env.MIRVANE_MOVIE) return readFileSync(process.env.MIRVANE_MOVIE);
  if (!process.env.MIRVANE_CLI || !process.env.MIRVANE_BROWSER_LECTURE)
    throw new Error('MIRVANE_CLI and MIRVANE_BROWSER_LECTURE name the programs that make the movie (ctest sets them)');
  const tmp = mkdtempSync(join(process.env.MIRVANE_TEST_TMP || '/tmp', 'flashmovie-'));
  try {
    const lecture = join(tmp, 'lecture.lec');
    const movie = join(tmp, 'lecture.swf');
    execFileSync(process.env.MIRVANE_BROWSER_LECTURE, [lecture, String(BOARDS), String(SECONDS)]);
    execFileSync(process.env.MIRVANE_CLI, ['export', lecture, movie]);
    return readFileSync(movie);
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
}

// Runs in the page: what a screenshot of the player shows, in movie pixels.
async function readPicture({ png, scale, width, barY, lines }) {
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
  const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
  g.drawImage(bitmap, 0, 0);
  const { data } = g.getImageData(0, 0, bitmap.width, bitmap.height);
  const at = (x, y) => (Math.round(y * scale) * bitmap.width + Math.round(x * scale)) * 4;
  // Across the grey bar the progress marker shows its white middle, which
  // lies 2 pixels right of the marker's place.
  let sum = 0;
  let n = 0;
  for (let x = 26; x < 444; x += 1 / scale) {
    const i = at(x, barY);
    if (data[i] > 230 && data[i + 1] > 230 && data[i + 2] > 230) {
      sum += x;
      n++;
    }
  }
  const marker = n ? sum / n - 2 : null;
  // A board shows when its line runs across most of the picture.
  const shown = lines.map((y) => {
    let dark = 0;
    let all = 0;
    for (let x = 30; x < width - 30; x += 1 / scale, all++) {
      const i = at(x, y);
      if (data[i] + data[i + 1] + data[i + 2] < 3 * 160) dark++;
    }
    return dark > 0.8 * all;
  });
  return { marker, shown };
}

run(async () => {
  requireBrowser();
  const movie = movieBytes().toString('base64');
  const browser = await launch(['--allow-file-access-from-files']);
  try {
    const pageUrl = pathToFileURL(join(import.meta.dirname, 'flashplayer.html')).href;
    const { page, messages, blocked } = await openPage(browser, pageUrl);
    await page.evaluate(([m, w, h]) => window.loadMovie(m, w, h), [movie, WIDTH * SCALE, HEIGHT * SCALE]);
    const box = await page.locator('#player').boundingBox();

    // Where the player is: its frame and the board whose line shows.
    let lastShot;
    const where = async () => {
      lastShot = await page.screenshot({ clip: box });
      const lines = Array.from({ length: BOARDS }, (_, b) => lineY(b));
      const p = await page.evaluate(readPicture,
        { png: lastShot.toString('base64'), scale: SCALE, width: WIDTH, barY: BAR_Y, lines });
      const frame = p.marker === null ? null : Math.round(((p.marker - BAR_LEFT) * TOTAL) / BAR_WIDTH);
      const boards = p.shown.flatMap((s, b) => (s ? [b] : []));
      return { frame, boards };
    };
    // A bounded wait against a hang; the player's pace is not measured.
    const waitFor = async (what, test, seconds = 30) => {
      let last;
      for (const end = Date.now() + seconds * 1000; Date.now() < end; ) {
        last = await where();
        if (test(last)) return last;
        await page.waitForTimeout(100);
      }
      const picture = join(process.env.MIRVANE_TEST_TMP || '/tmp', 'flashmovie-failure.png');
      writeFileSync(picture, lastShot);
      throw new Error(`${what}: the player stayed at ${JSON.stringify(last)} (its picture: ${picture})`);
    };
    const click = (x, y) => page.mouse.click(box.x + x * SCALE, box.y + y * SCALE);
    // The decoder's warnings, by the step after which they were logged.
    const steps = [];
    const step = async (name, action) => {
      const from = messages.length;
      await action();
      // Long enough for the sound of a few frames to be decoded.
      await page.waitForTimeout(1500);
      steps.push({ name, warnings: messages.slice(from).filter((m) => DECODER_WARNING.test(m.text)) });
    };
    const inBoard = (b) => (w) => w.frame !== null && w.frame >= STARTS[b] && w.frame <= STARTS[b] + CHUNKS &&
      w.boards.length === 1 && w.boards[0] === b;

    await step('playing from the start', () => waitFor('playing board 1', (w) => inBoard(0)(w) && w.frame >= 5));
    // The player takes its first click for itself, wherever it lands; this
    // one lands on the board, where the movie has nothing to click.
    await click(WIDTH / 2, lineY(1) + 50);

    // Board 3's marker, before any backward seek: the movie goes to board 3.
    await step('a click on board 3\'s marker', async () => {
      await click(BAR_LEFT + (STARTS[2] * BAR_WIDTH) / TOTAL, MARKER_Y);
      await waitFor('after board 3\'s marker', inBoard(2), 10);
    });

    // Back to the start of board 2's sound by the seek bar, so that Stop
    // and Play below still fall in it on a slow machine.
    const target = STARTS[1] + 5;
    await step('a backward seek', async () => {
      await click(BAR_LEFT + ((target - 1 + 0.5) * BAR_WIDTH) / TOTAL, BAR_Y);
      await waitFor('after the seek', (w) => inBoard(1)(w) && w.frame >= target - 2 && w.frame <= target + 20, 10);
    });

    // Stop holds the frame; Play goes on from it, in the sound.
    let stoppedAt;
    await step('Stop', async () => {
      await click(STOP.x, STOP.y);
      await page.waitForTimeout(500);
      stoppedAt = await where();
      await page.waitForTimeout(1000);
      const later = await where();
      if (later.frame !== stoppedAt.frame) throw new Error(`Stop: the movie went on from ${stoppedAt.frame} to ${later.frame}`);
      if (!inBoard(1)(stoppedAt)) throw new Error(`Stop: not in board 2's sound: ${JSON.stringify(stoppedAt)}`);
    });
    await step('Play after Stop', async () => {
      await click(PLAY.x, PLAY.y);
      await waitFor('after Play', (w) => w.frame >= stoppedAt.frame + 3, 10);
    });

    const sound = await page.evaluate(() => window.soundState());
    if (!sound.contexts.some((c) => c.state === 'running' && c.time > 1))
      throw new Error(`the player's sound never ran: ${JSON.stringify(sound)}`);
    if (!(sound.peak > 0.05)) throw new Error(`the player queued no sound of the tone: ${JSON.stringify(sound)}`);
    if (blocked.length) throw new Error(`the page asked the network for ${blocked.join(', ')}`);
    const failedLoads = messages.filter((m) => m.type === 'pageerror' || m.type === 'requestfailed');
    if (failedLoads.length) throw new Error(`the page failed: ${JSON.stringify(failedLoads)}`);
    const warned = steps.filter((s) => s.warnings.length);
    if (warned.length) {
      const report = warned.map((s) => `after ${s.name}: ${s.warnings.length}, first: ${s.warnings[0].text.replace(/%c/g, '').split('\n')[0].trim()}`);
      throw new Error(`the sound decoder warned:\n  ${report.join('\n  ')}`);
    }
  } finally {
    await browser.close();
  }
});
