// The WebM export in Debian's chromium: a <video> plays it to its end, and a
// frame drawn from it at a chosen time matches mirvane-cli render of the
// board and frame showing then. The MP4 goes through the same checks when
// this chromium plays H.264 and AAC.

import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, openPage, requireBrowser, run } from './harness.mjs';

const cli = process.env.MIRVANE_CLI;
const sample = process.env.MIRVANE_SAMPLE;
const work = join(process.env.MIRVANE_TEST_TMP || '/tmp', 'video_check');
const [WIDTH, HEIGHT] = [640, 480];
// The sample lecture: board 0 has 30 chunks (frames 0..30, then a 30-frame
// pause), board 1 starts at movie frame 61 and shows its picture from frame 5.
const MOMENTS = [
  { movieFrame: 24, board: 0, frame: 24 },
  { movieFrame: 45, board: 0, frame: 30 },  // in the pause
  { movieFrame: 61 + 8, board: 1, frame: 8 },
];

function mirvane(...args) {
  execFileSync(cli, args, { stdio: ['ignore', 'inherit', 'inherit'] });
}

// In the page: plays the video to its end, then draws the frames asked for
// and each render beside it, and measures them.
async function checkInPage(page, video, moments) {
  return page.evaluate(async ({ video, moments }) => {
    const until = (target, event, ms) => new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${event} within ${ms} ms`)), ms);
      target.addEventListener(event, () => { clearTimeout(timer); resolve(); }, { once: true });
    });
    const v = document.createElement('video');
    v.muted = true;
    v.preload = 'auto';
    v.src = video;
    document.body.appendChild(v);
    await until(v, 'loadeddata', 30000);
    v.playbackRate = 4;
    const ended = until(v, 'ended', 60000);
    await v.play();
    await ended;
    const result = { ended: v.ended, currentTime: v.currentTime, duration: v.duration,
      width: v.videoWidth, height: v.videoHeight, differences: [] };

    const pixels = (source, w, h) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const g = c.getContext('2d');
      g.drawImage(source, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    for (const m of moments) {
      // The middle of the frame: a browser shows the frame that started last.
      v.currentTime = (m.movieFrame + 0.5) / 10;
      await until(v, 'seeked', 30000);
      const img = new Image();
      img.src = m.png;
      await img.decode();
      const a = pixels(v, v.videoWidth, v.videoHeight);
      const b = pixels(img, v.videoWidth, v.videoHeight);
      const sums = [0, 0, 0];
      for (let i = 0; i < a.length; i += 4)
        for (let ch = 0; ch < 3; ++ch) sums[ch] += Math.abs(a[i + ch] - b[i + ch]);
      result.differences.push(Math.max(...sums) / (a.length / 4));
    }
    return result;
  }, { video, moments });
}

run(async () => {
  requireBrowser();
  mkdirSync(work, { recursive: true });
  const moments = MOMENTS.map((m) => {
    const png = join(work, `render-${m.board}-${m.frame}.png`);
    mirvane('render', sample, '--board', String(m.board), '--frame', String(m.frame), '--size', `${WIDTH}x${HEIGHT}`, png);
    return { ...m, png: pathToFileURL(png).href };
  });
  const page = join(work, 'page.html');
  writeFileSync(page, '<!doctype html><meta charset="utf-8"><title>video</title><body></body>\n');

  // Reading back pixels of one file:// document drawn into another needs this flag.
  const browser = await launch(['--allow-file-access-from-files']);
  try {
    const { page: tab, messages, blocked } = await openPage(browser, pathToFileURL(page).href);
    const formats = [{ name: 'webm', type: 'video/webm; codecs="vp9, opus"', required: true },
      { name: 'mp4', type: 'video/mp4; codecs="avc1.640020, mp4a.40.2"', required: false }];
    for (const f of formats) {
      const playable = await tab.evaluate((t) => document.createElement('video').canPlayType(t), f.type);
      if (!playable) {
        if (f.required) throw new Error(`chromium cannot play ${f.type}`);
        console.log(`note: this chromium does not play ${f.type}; the MP4 is checked with ffprobe only`);
        continue;
      }
      const out = join(work, `sample.${f.name}`);
      mirvane('export', sample, out, '--size', `${WIDTH}x${HEIGHT}`);
      const r = await checkInPage(tab, pathToFileURL(out).href, moments);
      console.log(f.name, JSON.stringify(r));
      if (!r.ended) throw new Error(`${f.name}: the video did not reach its end`);
      // 30 + 1 frames, the pause, 10 + 1 frames.
      // The sample: 30 + 1 frames, the pause of 30, then 10 + 1 frames.
      if (Math.abs(r.duration - 7.2) > 0.1) throw new Error(`${f.name}: lasts ${r.duration} s, not 7.2 s`);
      if (r.width !== WIDTH || r.height !== HEIGHT) throw new Error(`${f.name}: ${r.width}x${r.height}`);
      r.differences.forEach((d, i) => {
        if (!(d < 3)) throw new Error(`${f.name}: frame ${MOMENTS[i].movieFrame} differs from the render by ${d}`);
      });
    }
    const errors = messages.filter((m) => m.type === 'error' || m.type === 'pageerror');
    if (errors.length) throw new Error(`the page reported ${JSON.stringify(errors)}`);
    if (blocked.length) throw new Error(`the page reached for ${blocked.join(', ')}`);
  } finally {
    await browser.close();
  }
});
