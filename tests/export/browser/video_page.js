// Shared by the tests that play an exported MP4 in headless Chromium: the command line's
// options, a check that prints and counts, and one page with a <video> played to "canplay".
'use strict';
const fs = require('fs');
const path = require('path');
const { Browser } = require('../../mapctrl/browser/cdp');

// "--cli PATH --program-folder DIR ..." as { cli, programFolder, ..., chromium }.
function parseOptions(argv) {
  const options = { chromium: '/usr/bin/chromium' };
  for (let i = 2; i < argv.length; i += 2)
    options[argv[i].replace(/^--/, '').replace(/-(\w)/g, (m, c) => c.toUpperCase())] = argv[i + 1];
  return options;
}

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  console.log((condition ? 'ok   ' : 'FAIL ') + what);
}
function exitWithChecks() {
  if (failures.length) { console.log(failures.length + ' failed'); process.exit(1); }
}

// Loads a page beside the video (in its folder) and waits for canplay, an error or 20 s:
// { event, duration, width, height, error }.
async function playVideo(chromium, videoPath) {
  const page = path.join(path.dirname(videoPath), 'page.html');
  fs.writeFileSync(page, '<!doctype html><video id="v" src="' + path.basename(videoPath) +
    '" preload="auto" muted></video>');
  const browser = Browser.launch(chromium);
  try {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    await browser.send('Page.enable', {}, sessionId);
    const loaded = browser.waitFor((m) => m.method === 'Page.loadEventFired', 15000, 'page load');
    await browser.send('Page.navigate', { url: 'file://' + page }, sessionId);
    await loaded;
    const played = await browser.send('Runtime.evaluate', {
      expression: `new Promise((resolve) => {
        const v = document.getElementById('v');
        const done = (event) => resolve({ event, duration: v.duration, width: v.videoWidth,
                                          height: v.videoHeight, error: v.error && v.error.message });
        if (v.readyState >= 3) done('canplay');
        v.addEventListener('canplay', () => done('canplay'));
        v.addEventListener('error', () => done('error'));
        setTimeout(() => done('timeout'), 20000);
      })`, awaitPromise: true, returnByValue: true }, sessionId);
    return played.result.value;
  } finally {
    await browser.close();
  }
}

module.exports = { parseOptions, check, exitWithChecks, playVideo };
