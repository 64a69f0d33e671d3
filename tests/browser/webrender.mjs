// The exported page's board against mirvane-cli render of the same board and
// frame at the same size, at moments that show each kind of drawing.

import { launch, run } from './harness.mjs';
import {
  ALL_PIXELS, INK_PIXELS, check, compareWithRender, expectQuiet, exportPage, makeLecture, matches,
  openPlayer, seekByHash, shown, workDir,
} from './websupport.mjs';

// scenes.lec: board 0 has 40 frames of sound and starts at 0 s; board 1 has
// 20 and starts at 7.1 s (41 frames and the 3 s pause after board 0); board
// 2 has none and starts at 12.2 s, board 3 (damaged Events) at 15.3 s.
const MOMENTS = [
  { what: 'the first stroke half drawn', t: 0.5, board: 0, frame: 5 },
  { what: 'a thick stroke and a dot', t: 1.7, board: 0, frame: 17 },
  { what: 'thin and thick lines and circles', t: 2.35, board: 0, frame: 23 },
  { what: 'after an erase rectangle', t: 2.8, board: 0, frame: 28 },
  { what: 'the pointer moving', t: 3.2, board: 0, frame: 32 },
  { what: "the board's end", t: 4.0, board: 0, frame: 40 },
  { what: 'the pause after a board', t: 5.6, board: 0, frame: 40 },
  { what: 'a picture', t: 7.6, board: 1, frame: 5 },
  { what: 'a stroke over a picture, partly erased', t: 9.1, board: 1, frame: 20 },
  { what: 'a board without sound', t: 12.2, board: 2, frame: 0 },
  { what: 'Events only a damaged file holds', t: 15.3, board: 3, frame: 0 },
];

run(async () => {
  const dir = workDir('render');
  const lecture = makeLecture(dir, 'scenes');
  const html = exportPage(lecture, `${dir}/scenes.html`);
  const browser = await launch();
  for (const viewport of [{ width: 1280, height: 960 }, { width: 700, height: 620 }]) {
    const opened = await openPlayer(browser, html, { viewport });
    for (const m of MOMENTS) {
      await seekByHash(opened.page, m.t);
      const at = await shown(opened.page);
      check(at.board === m.board && at.frame === m.frame,
        `${m.what}: the page shows board ${at.board} frame ${at.frame} at ${m.t} s, not board ${m.board} frame ${m.frame}`);
      const result = await compareWithRender(opened.page, lecture, m.board, m.frame, dir);
      console.log(`${viewport.width}x${viewport.height} ${m.what}: ${(100 * result.all).toFixed(3)}% of all pixels, ` +
        `${(100 * result.ink).toFixed(2)}% of ${result.inkPixels} drawn, ${(100 * result.exact).toFixed(3)}% exact`);
      check(matches(result), `${m.what}: the canvas differs from the render ` +
        `(${result.all} of all pixels, ${result.ink} of the drawn ones; at least ${ALL_PIXELS} and ${INK_PIXELS} wanted)`);
    }

    // The comparison itself must see a wrong picture: the moment before the
    // erase against the render after it, and a stroke's first frame against its second.
    await seekByHash(opened.page, 2.7);
    check(!matches(await compareWithRender(opened.page, lecture, 0, 28, dir)), 'a canvas before the erase passed for the render after it');
    await seekByHash(opened.page, 0.4);
    check(!matches(await compareWithRender(opened.page, lecture, 0, 5, dir)), 'a stroke one frame short passed for the whole');

    // The arrow stands on the pointer's last point while the pointer is held, and not after.
    await seekByHash(opened.page, 3.2);
    const held = await shown(opened.page);
    const x = Math.trunc((700 * held.width) / 2000), y = Math.trunc((520 * held.height) / 1500);
    check(held.pointer === `${x},${y}`, `the pointer shows at ${held.pointer}, not ${x},${y}`);
    await seekByHash(opened.page, 3.5);
    check((await shown(opened.page)).pointer === '', 'the pointer still shows after it was let go');

    expectQuiet(opened);
    await opened.context.close();
  }
  await browser.close();
});
