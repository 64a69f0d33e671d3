// The page's controls move the play head where they should: the address's
// #t, the seek bar, the board markers and list, the keys, a click on a
// stroke; playing moves the picture with the sound's clock.

import { launch, run } from './harness.mjs';
import {
  check, compareWithRender, expectQuiet, exportPage, makeLecture, matches, openPlayer, seekByHash, shown, workDir,
} from './websupport.mjs';

// scenes.lec: boards start at 0, 7.1, 12.2 and 15.3 s; the page lasts 15.4 s.
const STARTS = [0, 7.1, 12.2, 15.3];
const LENGTH = 15.4;

const near = (a, b, within = 1e-3) => Math.abs(a - b) <= within;

async function expectAt(page, t, what, within = 1e-3) {
  const at = await shown(page);
  check(near(at.time, t, within), `${what}: the play head is at ${at.time} s, not ${t} s`);
  return at;
}

// The CSS pixel on the page where a board point is drawn.
async function pagePoint(page, x, y) {
  return page.evaluate(([bx, by]) => {
    const board = document.getElementById('board');
    const r = board.getBoundingClientRect();
    const px = Math.trunc((bx * board.width) / 2000) + 0.5, py = Math.trunc((by * board.height) / 1500) + 0.5;
    return { x: r.left + (px * r.width) / board.width, y: r.top + (py * r.height) / board.height };
  }, [x, y]);
}

async function clickBoard(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

run(async () => {
  const dir = workDir('controls');
  const lecture = makeLecture(dir, 'scenes');
  const html = exportPage(lecture, `${dir}/scenes.html`);
  const browser = await launch();
  const opened = await openPlayer(browser, html, { hash: '#t=7.6' });
  const { page } = opened;

  // The address's moment, at the start and when it changes.
  let at = await expectAt(page, 7.6, '#t=7.6');
  check(at.board === 1 && at.frame === 5, `#t=7.6 shows board ${at.board} frame ${at.frame}`);
  await seekByHash(page, 2.35);
  at = await shown(page);
  check(at.board === 0 && at.frame === 23, `#t=2.35 shows board ${at.board} frame ${at.frame}`);

  // The seek bar: a click, and a drag.
  const bar = await page.locator('#bar').boundingBox();
  const barY = bar.y + bar.height / 2;
  const perPixel = LENGTH / bar.width;
  await page.mouse.click(bar.x + bar.width / 2, barY);
  await expectAt(page, LENGTH / 2, 'a click in the middle of the seek bar', perPixel);
  await page.mouse.move(bar.x + bar.width * 0.2, barY);
  await page.mouse.down();
  await page.mouse.move(bar.x + bar.width * 0.4, barY, { steps: 4 });
  await page.mouse.move(bar.x + bar.width * 0.6, barY, { steps: 4 });
  await page.mouse.up();
  await expectAt(page, LENGTH * 0.6, 'a drag along the seek bar', perPixel);
  const head = await page.locator('#head').boundingBox();
  check(near(head.x + head.width / 2, bar.x + bar.width * 0.6, 1.5), 'the seek bar\'s knob is not where it was dragged to');

  // The markers on the bar and the board list.
  for (const [b, start] of STARTS.entries()) {
    await seekByHash(page, 0.3);
    await page.locator('#markers .marker').nth(b).click();
    at = await expectAt(page, start, `the marker of board ${b + 1}`);
    check(at.board === b && at.frame === 0, `the marker of board ${b + 1} shows board ${at.board} frame ${at.frame}`);
    await seekByHash(page, 0.3);
    await page.locator('#boards button').nth(b).click();
    await expectAt(page, start, `board ${b + 1} in the list`);
    check(await page.locator('#boards button').nth(b).getAttribute('aria-current') === 'true', `board ${b + 1} is not marked current in the list`);
  }

  // Keys, each from where the last one left the play head.
  await page.evaluate(() => document.activeElement.blur());
  const KEYS = [
    ['Home', 0], ['ArrowRight', 5], ['ArrowRight', 10], ['ArrowLeft', 5], ['ArrowLeft', 0], ['ArrowLeft', 0],
    ['End', LENGTH], ['ArrowRight', LENGTH], ['PageUp', 12.2], ['PageUp', 7.1], ['PageUp', 0], ['PageUp', 0],
    ['PageDown', 7.1], ['PageDown', 12.2], ['PageDown', 15.3], ['PageDown', LENGTH],
  ];
  for (const [key, t] of KEYS) {
    await page.keyboard.press(key);
    await expectAt(page, t, key);
  }

  // Space plays and pauses, also with the play button focused by a click on it.
  await page.keyboard.press('Home');
  await page.keyboard.press(' ');
  check(!(await shown(page)).paused, 'space does not play');
  await page.keyboard.press(' ');
  check((await shown(page)).paused, 'space does not pause');
  await page.locator('#play').click();
  check(!(await shown(page)).paused, 'the play button does not play');
  await page.keyboard.press(' ');
  check((await shown(page)).paused, 'space on the focused play button plays again or does nothing');

  // While paused, a click on a stroke goes to the frame that drew that part of it.
  await page.keyboard.press('PageDown');
  await seekByHash(page, 4.0);
  const CLICKS = [
    { what: 'the thick line', x: 1500, y: 1200, then: 2.1 },
    { what: 'the third piece of the thick stroke', x: 600, y: 940, then: 1.4 },
    { what: 'the thick circle', x: 600, y: 830, then: 2.3 },
    { what: 'an erased part of the first stroke', x: 760, y: 380, then: null },
    { what: 'nothing', x: 1000, y: 1450, then: null },
    { what: 'the picture', x: 400, y: 300, from: 9.1, then: 7.4 },
    { what: 'the stroke over the picture', x: 550, y: 800, from: 9.1, then: 7.1 + 0.9 },
    { what: 'the erased part of the picture', x: 1200, y: 850, from: 9.1, then: null },
  ];
  for (const c of CLICKS) {
    const from = c.from ?? 4.0;
    await seekByHash(page, from);
    await clickBoard(page, c.x, c.y);
    await expectAt(page, c.then ?? from, `a click on ${c.what}`);
  }
  // Not while playing.
  await seekByHash(page, 4.0);
  await page.locator('#play').click();
  await clickBoard(page, 1500, 1200);
  check((await shown(page)).time >= 4.0, 'a click while playing moved the play head back');
  await page.keyboard.press(' ');

  // Speeds are the sound's playback rate.
  for (const rate of ['2', '1.5', '1']) {
    await page.locator(`#speeds button[data-rate="${rate}"]`).click();
    const state = await page.evaluate(() => ({
      rate: document.getElementById('sound').playbackRate,
      pressed: [...document.querySelectorAll('#speeds button')].filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset.rate),
    }));
    check(state.rate === Number(rate) && state.pressed.join() === rate, `speed ${rate}x: ${JSON.stringify(state)}`);
  }

  // Playing: each picture is the frame of the sound's clock it was drawn at,
  // less the page's sound delay, and that clock is audio.currentTime.
  await page.keyboard.press('Home');
  await page.keyboard.press(' ');
  const samples = [];
  for (let k = 0; k < 8; ++k) {
    await page.waitForTimeout(250);
    samples.push(await page.evaluate(async () => {
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const delay = JSON.parse(document.getElementById('lecture').textContent).soundDelay;
      const board = document.getElementById('board');
      return {
        current: document.getElementById('sound').currentTime, clock: Number(board.dataset.clock), delay,
        board: Number(board.dataset.board), frame: Number(board.dataset.frame),
      };
    }));
  }
  await page.keyboard.press(' ');
  for (const s of samples) {
    const expected = Math.floor((s.clock - s.delay) * 10 + 1e-6);
    check(s.board === 0 && s.frame === expected, `while playing, the page drew frame ${s.frame} at the sound's ${s.clock} s, not ${expected}`);
    check(s.clock <= s.current && s.current - s.clock < 0.5, `the picture was drawn at the sound's ${s.clock} s, and the sound is at ${s.current} s`);
  }
  check(samples[samples.length - 1].clock - samples[0].clock > 1, `the sound's clock did not run: ${JSON.stringify(samples)}`);
  // Paused, the picture is that of the sound's clock where it stopped.
  const stopped = await page.evaluate(() => ({
    current: document.getElementById('sound').currentTime, clock: Number(document.getElementById('board').dataset.clock),
  }));
  check(stopped.clock === Number(stopped.current.toFixed(6)), `paused at the sound's ${stopped.current} s, the picture is of ${stopped.clock} s`);
  at = await shown(page);
  const result = await compareWithRender(page, lecture, at.board, at.frame, dir);
  check(matches(result), `the picture drawn while playing differs from the render of frame ${at.frame}: ${JSON.stringify(result)}`);

  expectQuiet(opened);
  await browser.close();
});
