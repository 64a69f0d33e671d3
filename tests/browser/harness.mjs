// Opens exported files in Debian's chromium, headless, with nothing allowed
// from the network: every request that is not a file:// load is aborted and
// recorded, so a check can fail on it. Console messages are kept likewise.

import { existsSync } from 'node:fs';
import { chromium } from 'playwright-core';

export const SKIP = 77;  // ctest's SKIP_RETURN_CODE for these checks
export const CHROMIUM = process.env.MIRVANE_CHROMIUM || '/usr/bin/chromium';

// Exits with SKIP when there is no browser to check with.
export function requireBrowser() {
  if (!existsSync(CHROMIUM)) {
    console.log(`SKIP: no browser at ${CHROMIUM} (scripts/setup --test installs chromium)`);
    process.exit(SKIP);
  }
}

export async function launch(extraArgs = []) {
  requireBrowser();
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', ...extraArgs],
  });
}

// A page in its own context; messages and blocked hold what it logged and
// what it tried to fetch from anywhere but the disk.
// touch: a phone's screen, a finger on it and no mouse; init: a function run
// in the page before its own scripts.
export async function openPage(browser, url, { viewport = { width: 1280, height: 960 }, touch = false, init } = {}) {
  const context = await browser.newContext({ viewport, ...(touch ? { hasTouch: true, isMobile: true } : {}) });
  if (init) await context.addInitScript(init);
  const messages = [];
  const blocked = [];
  await context.route('**/*', (route) => {
    const target = route.request().url();
    if (target.startsWith('file://')) return route.continue();
    blocked.push(target);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('console', (m) => messages.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => messages.push({ type: 'pageerror', text: String(e) }));
  page.on('requestfailed', (r) => {
    if (!r.url().startsWith('file://')) return;
    messages.push({ type: 'requestfailed', text: r.url() });
  });
  await page.goto(url);
  return { context, page, messages, blocked };
}

// Runs the checks; a thrown error or a failed check exits 1 with its message.
export async function run(main) {
  try {
    await main();
    console.log('PASS');
    process.exit(0);
  } catch (e) {
    console.error(`FAIL: ${e && e.stack ? e.stack : e}`);
    process.exit(1);
  }
}
