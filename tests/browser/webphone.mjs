// The page on a phone, held upright and on its side, and on the smallest
// screen: the board over the width, the bar a finger can tap and drag along,
// the markers in their own places, no control over another; and the board
// list keeping the current board in view.

import { launch, run } from './harness.mjs';
import { control, expectNamed } from './playerchecks.mjs';
import { check, exportPage, expectQuiet, makeLecture, openPlayer, shown, workDir } from './websupport.mjs';

// boards-100.lec: a hundred boards of 2 s, the frame past each, and 3 s after all but the last.
const BOARD_STARTS = Array.from({ length: 100 }, (_, b) => b * 5.1);
const LENGTH = 99 * 5.1 + 2.1;
const STAGE_MARGIN = 8;

const UPRIGHT = [{ width: 390, height: 844 }, { width: 320, height: 568 }];
const ON_ITS_SIDE = { width: 844, height: 390 };

// The boxes of what shows: every control, the board and the list.
const boxes = (page) => page.evaluate(() => {
  const shown = [...document.querySelectorAll('#controls > *, #board, #boardlist, #resume')]
    .filter((e) => e.getClientRects().length > 0);
  return shown.map((e) => {
    const r = e.getBoundingClientRect();
    return { name: e.getAttribute('aria-label') || e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
});

function expectApart(list, what) {
  for (const [i, a] of list.entries()) for (const b of list.slice(i + 1)) {
    const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5
      && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
    check(!overlap, `${what}: "${a.name}" and "${b.name}" overlap: ${JSON.stringify([a, b])}`);
  }
}

async function touchDrag(page, from, to, y) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: x === null ? [] : [{ x, y }] });
  await touch('touchStart', from);
  for (let k = 1; k <= 8; ++k) await touch('touchMove', from + ((to - from) * k) / 8);
  // Held still before it is lifted: a finger lifted while moving flings, and
  // the next tap only stops the fling.
  await new Promise((r) => setTimeout(r, 150));
  await touch('touchMove', to);
  await touch('touchEnd', null);
  await cdp.detach();
}

const timeOf = async (page) => (await shown(page)).time;

async function expectCurrentInList(page, b, what) {
  const seen = await page.evaluate((k) => {
    const entry = document.querySelectorAll('#boards button')[k];
    const list = document.getElementById('boardlist').getBoundingClientRect();
    const r = entry.getBoundingClientRect();
    return { current: entry.getAttribute('aria-current'), inside: r.top >= list.top - 0.5 && r.bottom <= list.bottom + 0.5 };
  }, b);
  check(seen.current === 'true', `${what}: board ${b + 1} is not marked current in the list`);
  check(seen.inside, `${what}: board ${b + 1} is out of the list's view`);
}

run(async () => {
  const dir = workDir('phone');
  const html = exportPage(makeLecture(dir, 'boards-100'), `${dir}/boards-100.html`);
  const browser = await launch();

  for (const viewport of UPRIGHT) {
    const what = `${viewport.width}x${viewport.height}`;
    const opened = await openPlayer(browser, html, { viewport, touch: true });
    const { page } = opened;
    const bar = await control(page, 'Position');
    const board = await page.locator('#board').boundingBox();
    check(bar.width >= 0.8 * viewport.width, `${what}: the bar is ${bar.width} px of ${viewport.width}`);
    check(board.width >= 0.9 * viewport.width, `${what}: the board is ${board.width} px of ${viewport.width}`);
    expectApart(await boxes(page), what);
    await expectNamed(page, what);

    // The markers each at their own board's start.
    const markers = await page.evaluate(() => [...document.querySelectorAll('#markers .marker')].map((m) => {
      const r = m.getBoundingClientRect();
      return r.left + r.width / 2;
    }));
    for (const [b, x] of markers.entries()) {
      const expected = bar.left + (bar.width * BOARD_STARTS[b]) / LENGTH;
      check(Math.abs(x - expected) <= 1.5, `${what}: the marker of board ${b + 1} is at ${x} px, not ${expected} px`);
    }

    // Taps land where they are made, markers or not.
    for (const share of [0.25, 0.5, 0.75]) {
      await page.touchscreen.tap(bar.left + share * bar.width, bar.y);
      const t = await timeOf(page);
      check(Math.abs(t - share * LENGTH) <= 0.02 * LENGTH, `${what}: a tap at ${share * 100}% of the bar went to ${t} s of ${LENGTH}`);
    }
    await touchDrag(page, bar.left + 0.2 * bar.width, bar.left + 0.6 * bar.width, bar.y);
    let t = await timeOf(page);
    check(Math.abs(t - 0.6 * LENGTH) <= 0.02 * LENGTH, `${what}: a drag to 60% of the bar went to ${t} s`);
    const head = await page.locator('#head').boundingBox();
    check(Math.abs(head.x + head.width / 2 - (bar.left + 0.6 * bar.width)) <= 0.02 * bar.width, `${what}: the knob is not where the finger left it`);

    // The skip buttons a finger has instead of the arrow keys.
    const before = await timeOf(page);
    await page.touchscreen.tap((await control(page, 'Forward 5 seconds')).x, (await control(page, 'Forward 5 seconds')).y);
    t = await timeOf(page);
    check(Math.abs(t - (before + 5)) < 1e-3, `${what}: forward 5 seconds went from ${before} s to ${t} s`);
    const back = await control(page, 'Back 5 seconds');
    await page.touchscreen.tap(back.x, back.y);
    await page.touchscreen.tap(back.x, back.y);
    t = await timeOf(page);
    check(Math.abs(t - (before - 5)) < 1e-3, `${what}: back twice went from ${before + 5} s to ${t} s`);

    // The list under the board follows the play head to the end.
    await page.evaluate(() => { location.hash = `#t=${99 * 5.1 + 1}`; });
    await page.waitForFunction(() => document.getElementById('board').dataset.board === '99');
    await expectCurrentInList(page, 99, what);
    expectQuiet(opened);
    await opened.context.close();
  }

  // Every width from the smallest phone's up, with a finger and with a mouse:
  // nothing over anything else, nothing wider than the screen, a bar to seek on.
  for (const touch of [true, false]) {
    const opened = await openPlayer(browser, html, { viewport: { width: 320, height: 700 }, touch });
    const { page } = opened;
    for (const width of [320, 360, 414, 480, 600, 700, 701, 768, 900, 1024, 1199, 1200, 1440]) {
      const what = `${width} px wide${touch ? ' by touch' : ''}`;
      await page.setViewportSize({ width, height: 700 });
      // The page's own resize handling runs before the frame after next.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      expectApart(await boxes(page), what);
      const seen = await page.evaluate(() => ({
        scroll: document.documentElement.scrollWidth,
        bar: document.getElementById('bar').getBoundingClientRect().width,
        board: document.getElementById('board').getBoundingClientRect().width,
      }));
      check(seen.scroll <= width, `${what}: the page is ${seen.scroll} px wide`);
      check(seen.bar >= Math.min(0.8 * width, 160), `${what}: the bar is ${seen.bar} px`);
      check(width > 700 || seen.board >= 0.9 * width, `${what}: the board is ${seen.board} px`);
    }
    await opened.context.close();
  }

  // On its side: the board as large as the room above the controls allows.
  {
    const opened = await openPlayer(browser, html, { viewport: ON_ITS_SIDE, touch: true });
    const { page } = opened;
    const stage = await page.locator('#stage').boundingBox();
    const board = await page.locator('#board').boundingBox();
    const controls = await page.locator('#controls').boundingBox();
    const room = { width: stage.width - 2 * STAGE_MARGIN, height: stage.height - 2 * STAGE_MARGIN };
    check(board.y + board.height <= controls.y + 0.5, 'on its side, the board runs under the controls');
    check(board.height >= Math.min(room.height, (room.width * 3) / 4) - 1.5,
      `on its side, the board is ${board.width}x${board.height} in ${room.width}x${room.height}`);
    const bar = await control(page, 'Position');
    check(bar.width >= 0.3 * ON_ITS_SIDE.width, `on its side, the bar is only ${bar.width} px`);
    expectApart(await boxes(page), 'on its side');
    await opened.context.close();
  }

  // A desktop's list at End: scrolled to the last board.
  {
    const opened = await openPlayer(browser, html);
    const { page } = opened;
    await expectNamed(page, 'on a desktop');
    await page.keyboard.press('End');
    await expectCurrentInList(opened.page, 99, 'after End');
    await page.keyboard.press('Home');
    await expectCurrentInList(opened.page, 0, 'after Home');
    await opened.context.close();
  }
  await browser.close();
});
