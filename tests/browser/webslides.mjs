// A slide from `mirvane-cli slides` under ink, on the exported page, against
// mirvane-cli render of the same board and frame: before the ink, while it
// is drawn and at the board's end.

import { launch, run } from './harness.mjs';
import {
  check, compareWithRender, expectQuiet, exportPage, makeLecture, matches, openPlayer, seekByHash, shown, workDir,
} from './websupport.mjs';

// slides.lec: one board of 30 frames; strokes from frame 2, the circle at 18.
const MOMENTS = [
  { what: 'the slide alone', t: 0.1, frame: 1 },
  { what: 'a stroke over the slide', t: 1.2, frame: 12 },
  { what: "the board's end", t: 3.0, frame: 30 },
];

run(async () => {
  const dir = workDir('slides');
  const lecture = makeLecture(dir, 'slides');
  const html = exportPage(lecture, `${dir}/slides.html`);
  const browser = await launch();
  const opened = await openPlayer(browser, html);
  for (const m of MOMENTS) {
    await seekByHash(opened.page, m.t);
    const at = await shown(opened.page);
    check(at.board === 0 && at.frame === m.frame, `${m.what}: the page shows frame ${at.frame}, not ${m.frame}`);
    const result = await compareWithRender(opened.page, lecture, 0, m.frame, dir);
    console.log(`${m.what}: ${(100 * result.all).toFixed(3)}% of all pixels, ` +
      `${(100 * result.ink).toFixed(2)}% of ${result.inkPixels} drawn`);
    check(matches(result), `${m.what}: the canvas differs from the render (${result.all}, ${result.ink})`);
  }
  // The slide itself is what is compared: a canvas without the ink must not pass for one with it.
  await seekByHash(opened.page, 0.1);
  check(!matches(await compareWithRender(opened.page, lecture, 0, 30, dir)), 'the bare slide passed for the inked board');
  expectQuiet(opened);
  await opened.context.close();
  await browser.close();
});
