// Text from the lecture stays text on the page, and the page loads nothing
// from anywhere: its policy refuses any request, whatever runs in it.

import { copyFileSync } from 'node:fs';
import { join } from 'node:path';

import { launch, run } from './harness.mjs';
import { check, exportPage, expectQuiet, makeLecture, openPlayer, workDir } from './websupport.mjs';

// Names that would run script, open a comment that swallows the script's
// end, or name a part of the page's template, were they pasted in as they are.
const NAMES = ['<img src=x onerror=alert(1)>.lec', '<!--<script>{{SOUND}}&amp;.lec'];

run(async () => {
  const dir = workDir('safety');
  const scenes = makeLecture(dir, 'scenes');
  const browser = await launch();
  for (const [k, name] of NAMES.entries()) {
    const lecture = join(dir, name);
    copyFileSync(scenes, lecture);
    const opened = await openPlayer(browser, exportPage(lecture, join(dir, `named-${k}.html`)));
    const { page } = opened;
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(d.message());
      d.dismiss();
    });
    const seen = await page.evaluate(() => ({
      heading: document.getElementById('title').textContent,
      title: document.title,
      images: document.images.length,
      scripts: document.scripts.length,
      boards: document.querySelectorAll('#boards button').length,
    }));
    check(seen.heading === name && seen.title === name, `the name shows as ${JSON.stringify(seen)}, not ${name}`);
    check(seen.images === 0 && seen.scripts === 3, `the name added elements to the page: ${JSON.stringify(seen)}`);
    check(seen.boards === 4, 'the player did not start');
    await page.waitForTimeout(200);
    check(dialogs.length === 0, `the page opened dialogs: ${dialogs}`);
    expectQuiet(opened);

    // What a script in the page might try: every way out is refused before any request is made.
    const tried = await page.evaluate(async () => {
      const outcomes = [];
      try {
        await fetch('http://127.0.0.1:9/data');
        outcomes.push('fetch went out');
      } catch {
        outcomes.push('fetch refused');
      }
      const img = new Image();
      img.src = 'http://127.0.0.1:9/picture.png';
      document.body.append(img);
      const style = document.createElement('link');
      style.rel = 'stylesheet';
      style.href = 'http://127.0.0.1:9/style.css';
      document.head.append(style);
      await new Promise((r) => setTimeout(r, 300));
      return outcomes;
    });
    check(tried.join() === 'fetch refused', `from the page: ${tried}`);
    check(opened.blocked.length === 0, `requests left the page: ${opened.blocked.join(', ')}`);
    const policy = await page.evaluate(() =>
      document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content'));
    check(/default-src 'none'/.test(policy) && !/unsafe-inline|unsafe-eval|https?:|\*/.test(policy), `the page's policy: ${policy}`);
    await opened.context.close();
  }
  await browser.close();
});
