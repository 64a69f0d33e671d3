// The page's sound is in step with its drawing: a tone that starts at a known
// frame is heard at the moment the page's clock gives that frame, once the
// encoder's delay the page declares is taken off, and the sound lasts the
// whole lecture.

import { readFileSync } from 'node:fs';

import { launch, run } from './harness.mjs';
import { check, exportPage, expectQuiet, makeLecture, openPlayer, workDir } from './websupport.mjs';

// scenes.lec: the tone starts at frame 10 of board 1, which starts at 7.1 s;
// all before it is silence. The page lasts 15.4 s.
const TONE_AT = 8.1;
const LENGTH = 15.4;
const WITHIN = 0.003;  // seconds; a frame is 0.1 s, the encoder's delay 0.05 s

run(async () => {
  const dir = workDir('sound');
  const html = exportPage(makeLecture(dir, 'scenes'), `${dir}/scenes.html`);
  const text = readFileSync(html, 'utf8');
  const mp3 = /<script type="application\/octet-stream" id="mp3">([^<]*)<\/script>/.exec(text)[1];
  const browser = await launch();
  const opened = await openPlayer(browser, html);
  // Decoded as the page's audio element decodes it, at the recording's rate.
  const heard = await opened.page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const context = new OfflineAudioContext(1, 22050, 22050);
    const sound = await context.decodeAudioData(bytes.buffer);
    const samples = sound.getChannelData(0);
    const onset = samples.findIndex((v) => Math.abs(v) > 0.05);
    const delay = JSON.parse(document.getElementById('lecture').textContent).soundDelay;
    return { onset: onset / sound.sampleRate, delay, duration: sound.duration, rate: sound.sampleRate };
  }, mp3);
  console.log(JSON.stringify(heard));
  check(heard.rate === 22050, `decoded at ${heard.rate} Hz`);
  check(heard.delay > 0, 'the page declares no delay in front of its sound');
  check(Math.abs(heard.onset - heard.delay - TONE_AT) <= WITHIN,
    `the tone is heard at ${heard.onset} s, which the page's clock takes for ${heard.onset - heard.delay} s, not ${TONE_AT} s`);
  check(heard.duration >= LENGTH + heard.delay, `the sound lasts ${heard.duration} s, less than the lecture's ${LENGTH} s`);
  expectQuiet(opened);
  await browser.close();
});
