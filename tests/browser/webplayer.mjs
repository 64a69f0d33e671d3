// The player's controls in chromium, on a screen between a phone's and a
// desktop's: see playerchecks.mjs. webfirefox.mjs runs the same in Firefox.

import { launch, run } from './harness.mjs';
import { checkControls, spies, waitReady } from './playerchecks.mjs';
import { exportPage, expectQuiet, makeLecture, openPlayer, workDir } from './websupport.mjs';

run(async () => {
  const dir = workDir('player');
  const html = exportPage(makeLecture(dir, 'scenes'), `${dir}/scenes.html`);
  const browser = await launch();
  const opened = await openPlayer(browser, html, { viewport: { width: 900, height: 700 }, init: spies });
  const { page } = opened;
  await checkControls(page, {
    names: ['Play', 'Position', 'Speed 1x', 'Mute', 'Volume', 'Fullscreen'],
    reload: async () => {
      await page.reload();
      await waitReady(page);
    },
  });
  expectQuiet(opened);
  await browser.close();
});
