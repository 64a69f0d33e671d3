// The player's controls in Firefox (Debian's firefox-esr, driven over
// WebDriver BiDi by puppeteer-core), as webplayer.mjs checks them in
// chromium. Skipped where there is no Firefox.

import { existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

import { SKIP, run } from './harness.mjs';
import { checkControls, spies, waitReady } from './playerchecks.mjs';
import { check, exportPage, makeLecture, workDir } from './websupport.mjs';

const FIREFOX = process.env.MIRVANE_FIREFOX || '/usr/bin/firefox-esr';

if (!existsSync(FIREFOX)) {
  console.log(`SKIP: no Firefox at ${FIREFOX} (scripts/setup --test installs firefox-esr)`);
  process.exit(SKIP);
}

run(async () => {
  const dir = workDir('firefox');
  const html = exportPage(makeLecture(dir, 'scenes'), `${dir}/scenes.html`);
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: true,
    // The media keys' play is not a click on the page.
    extraPrefsFirefox: { 'media.autoplay.default': 0 },
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 700 });
    // What the page asks for beyond its own file and what it makes of it.
    const asked = [], said = [];
    page.on('request', (r) => {
      if (!/^(file|data|blob):/.test(r.url())) asked.push(r.url());
    });
    page.on('console', (m) => {
      if (m.type() === 'error' || m.type() === 'warn') said.push(m.text());
    });
    page.on('pageerror', (e) => said.push(String(e)));
    await page.evaluateOnNewDocument(spies);
    await page.goto(pathToFileURL(html).href);
    await waitReady(page);
    await checkControls(page, {
      names: ['Play', 'Position', 'Speed 1x', 'Mute', 'Volume', 'Fullscreen'],
      reload: async () => {
        await page.reload();
        await waitReady(page);
      },
    });
    check(asked.length === 0, `the page asked for ${asked.join(', ')}`);
    check(said.length === 0, `the page said: ${said.join(' | ')}`);
  } finally {
    await browser.close();
  }
});
