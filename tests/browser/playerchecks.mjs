// The player's controls, each found by its accessible name and tried, in
// whichever browser drives the page: the calls used here are the same in
// playwright's pages and puppeteer's. The page is scenes.html, opened
// without a moment in its address, with spies() run before its scripts.

import { check } from './websupport.mjs';

// scenes.lec: boards start at 0, 7.1, 12.2 and 15.3 s; the page lasts 15.4 s.
const LENGTH = 15.4;

// Run in the page before the player: counts the requests for full screen and
// keeps the handlers the player gives the media keys.
export function spies() {
  window.spied = { fullscreen: 0, actions: {} };
  const request = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (...args) {
    ++window.spied.fullscreen;
    return request.apply(this, args);
  };
  if (window.MediaSession) {
    const set = MediaSession.prototype.setActionHandler;
    MediaSession.prototype.setActionHandler = function (action, handler) {
      window.spied.actions[action] = handler;
      return set.call(this, action, handler);
    };
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(page, what, fn, arg) {
  for (let k = 0; k < 100; ++k) {
    if (await page.evaluate(fn, arg)) return true;
    await sleep(50);
  }
  if (what === null) return false;
  throw new Error(`gave up waiting: ${what}`);
}

// Whether the browser let the page go full screen: it either does, or the
// page says it was refused; a browser that does neither in 5 s counts as refusing.
const fullscreenGranted = (page) => until(page, null, () => {
  if (document.fullscreenElement) return true;
  return document.getElementById('message').textContent !== '';
}).then(() => page.evaluate(() => Boolean(document.fullscreenElement)));

export const waitReady = (page) => until(page, 'the player to start', () => document.documentElement.dataset.player === 'ready');

// The control of that accessible name that shows, and the middle of its box.
export async function control(page, name) {
  const found = await page.evaluate((label) => {
    const el = [...document.querySelectorAll('[aria-label]')]
      .find((e) => e.getAttribute('aria-label') === label && e.getClientRects().length > 0);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, left: r.left, top: r.top, width: r.width, height: r.height };
  }, name);
  check(found, `no control called "${name}" on the page`);
  return found;
}

// Fails on any control that shows without a name of its own.
export async function expectNamed(page, what) {
  const unnamed = await page.evaluate(() => [...document.querySelectorAll('button, input, [role="slider"]')]
    .filter((e) => e.getClientRects().length > 0 && !(e.getAttribute('aria-label') || '').trim())
    .map((e) => e.outerHTML.slice(0, 80)));
  check(unnamed.length === 0, `${what}: controls without a name: ${unnamed.join(' ')}`);
}

async function press(page, name) {
  const at = await control(page, name);
  await page.mouse.click(at.x, at.y);
}

const state = (page) => page.evaluate(() => {
  const audio = document.getElementById('sound');
  const tip = document.getElementById('tip');
  return {
    time: Number(document.getElementById('bar').getAttribute('aria-valuenow')),
    rate: audio.playbackRate, muted: audio.muted, volume: audio.volume, paused: audio.paused,
    slider: Number(document.getElementById('volume').value),
    tip: tip.hidden ? null : tip.textContent,
    fullscreen: Boolean(document.fullscreenElement), requests: window.spied.fullscreen,
  };
});

async function expectTime(page, t, what) {
  const at = (await state(page)).time;
  check(Math.abs(at - t) < 1e-3, `${what}: the play head is at ${at} s, not ${t} s`);
}

// names: the controls this page shows, all of which Tab must reach.
export async function checkControls(page, { names, reload }) {
  await expectNamed(page, 'the controls');
  // Every control by Tab, from the top of the page.
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const reached = new Set();
  for (let k = 0; k < 30; ++k) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent));
  }
  for (const name of names) {
    await control(page, name);
    check(reached.has(name), `Tab never reaches "${name}" (reached ${[...reached].join(', ')})`);
  }

  // The time and the board under the pointer, over the bar and while dragging it.
  const bar = await control(page, 'Position');
  await page.mouse.move(bar.left + bar.width * 0.25, bar.y);
  let s = await state(page);
  check(s.tip === '0:03 \u00b7 Board 1', `hovering a quarter along the bar shows ${JSON.stringify(s.tip)}`);
  check(s.time === 0, 'hovering the bar moved the play head');
  await page.mouse.down();
  await page.mouse.move(bar.left + bar.width * 0.75, bar.y, { steps: 5 });
  s = await state(page);
  check(s.tip === '0:11 \u00b7 Board 2', `dragging to three quarters shows ${JSON.stringify(s.tip)}`);
  await page.mouse.up();
  check(Math.abs(s.time - 0.75 * LENGTH) < LENGTH / 100, `the drag went to ${s.time} s`);
  await page.mouse.move(bar.x, bar.top - 60);
  check((await state(page)).tip === null, 'the time over the bar stays once the pointer has left it');

  // Speeds, by the button and by < and >, each no further than the ends.
  const SPEEDS = [
    ['Speed 1x', 1.25], ['>', 1.5], ['>', 2], ['>', 2], ['<', 1.5], ['<', 1.25], ['<', 1], ['<', 0.75], ['<', 0.75],
    ['Speed 0.75x', 1], ['Speed 1x', 1.25], ['Speed 1.25x', 1.5], ['Speed 1.5x', 2], ['Speed 2x', 0.75], ['>', 1],
  ];
  for (const [how, rate] of SPEEDS) {
    if (how.length === 1) await page.keyboard.press(how); else await press(page, how);
    s = await state(page);
    check(s.rate === rate, `${how}: the speed is ${s.rate}, not ${rate}`);
    await control(page, `Speed ${rate}x`);
  }

  // Mute by the button and M; the volume in tenths by the arrows, the slider following.
  const SOUND = [
    ['Mute', true, 1], ['m', false, 1], ['M', true, 1], ['m', false, 1],
    ['ArrowDown', false, 0.9], ['ArrowDown', false, 0.8], ['ArrowDown', false, 0.7], ['ArrowUp', false, 0.8],
  ];
  for (const [how, muted, volume] of SOUND) {
    if (how === 'Mute') await press(page, how); else await page.keyboard.press(how);
    s = await state(page);
    check(s.muted === muted && Math.abs(s.volume - volume) < 1e-9 && Math.abs(s.slider - volume) < 1e-9,
      `${how}: muted ${s.muted}, volume ${s.volume}, slider ${s.slider}; not ${muted}, ${volume}`);
    const pressed = await page.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed'));
    check(pressed === String(muted), `${how}: the mute button says pressed ${pressed}`);
  }

  // Full screen by the button and by F.
  await press(page, 'Fullscreen');
  s = await state(page);
  check(s.requests === 1, `the fullscreen button asked for full screen ${s.requests} times`);
  if (await fullscreenGranted(page)) {
    // The element is full screen a moment before the page hears of it.
    await until(page, 'the button to offer leaving full screen',
      () => document.getElementById('fullscreen').getAttribute('aria-label') === 'Leave fullscreen');
    await control(page, 'Leave fullscreen');
    await page.keyboard.press('f');
    await until(page, 'full screen to end by F', () => !document.fullscreenElement);
  }
  await page.keyboard.press('F');
  s = await state(page);
  check(s.requests === 2, `F asked for full screen ${s.requests - 1} times`);
  if (await fullscreenGranted(page)) {
    await page.evaluate(() => document.exitFullscreen());
    await until(page, 'full screen to end', () => !document.fullscreenElement);
  }

  // The media keys and the lock screen: what the player gave them, called as the system would.
  const meta = await page.evaluate(() => ({
    title: navigator.mediaSession?.metadata?.title, heading: document.getElementById('title').textContent,
    actions: Object.keys(window.spied.actions).sort().join(),
  }));
  check(meta.title === meta.heading, `the lock screen would show "${meta.title}", not "${meta.heading}"`);
  check(meta.actions === 'nexttrack,pause,play,previoustrack,seekbackward,seekforward,seekto,stop', `media actions: ${meta.actions}`);
  await page.keyboard.press('Home');
  const ACTIONS = [
    ['nexttrack', {}, 7.1], ['nexttrack', {}, 12.2], ['previoustrack', {}, 7.1], ['seekforward', {}, 12.1],
    ['seekbackward', { seekOffset: 10 }, 2.1], ['seekto', { seekTime: 9.5 }, 9.5],
  ];
  for (const [action, details, t] of ACTIONS) {
    await page.evaluate(([a, d]) => window.spied.actions[a]({ action: a, ...d }), [action, details]);
    await expectTime(page, t, `the media key ${action}`);
  }
  await page.evaluate(() => window.spied.actions.play({ action: 'play' }));
  await until(page, 'the media key play to play', () => !document.getElementById('sound').paused);
  await page.evaluate(() => window.spied.actions.pause({ action: 'pause' }));
  s = await state(page);
  check(s.paused, 'the media key pause did not pause');
  check(s.time >= 9.5 && s.time < 12, `played from 9.5 s to ${s.time} s`);

  // The place, kept and offered after a reload, taken only when asked.
  await page.evaluate(() => window.spied.actions.seekto({ action: 'seekto', seekTime: 11.04 }));
  await reload();
  await expectTime(page, 0, 'after a reload, before the offer is taken');
  await press(page, 'Resume at 0:11?');
  await expectTime(page, 11, 'the offer taken');
  check((await page.evaluate(() => document.getElementById('resume').hidden)), 'the offer stays once taken');
}
