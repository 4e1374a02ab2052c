// Plays an MP4 written by drivlook-cli export-mp4 in headless Chromium: the <video> element
// reaches "canplay" with the file's duration and picture size, so the file plays in a browser
// as it would when shared.
//
// node mp4_video_test.js --cli PATH --program-folder DIR --card DIR [--chromium PATH]
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser } = require('../../mapctrl/browser/cdp');

const options = { chromium: '/usr/bin/chromium' };
for (let i = 2; i < process.argv.length; i += 2)
  options[process.argv[i].replace(/^--/, '').replace(/-(\w)/g, (m, c) => c.toUpperCase())] = process.argv[i + 1];
const failures = [];

function check(condition, what) {
  if (!condition) failures.push(what);
  console.log((condition ? 'ok   ' : 'FAIL ') + what);
}

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'drivlook-mp4-'));
  const video = path.join(folder, 'event.mp4');
  const report = JSON.parse(execFileSync(options.cli, ['--program-folder', options.programFolder,
    'export-mp4', options.card, '--event', '0', '--layout', 'grid', '--out', video, '--json'],
    { stdio: ['ignore', 'pipe', 'ignore'] }).toString());
  fs.writeFileSync(path.join(folder, 'page.html'),
    '<!doctype html><video id="v" src="event.mp4" preload="auto" muted></video>');
  const browser = Browser.launch(options.chromium);
  try {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    await browser.send('Page.enable', {}, sessionId);
    const loaded = browser.waitFor((m) => m.method === 'Page.loadEventFired', 15000, 'page load');
    await browser.send('Page.navigate', { url: 'file://' + path.join(folder, 'page.html') }, sessionId);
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
    const result = played.result.value;
    const expected = report.frames / report.rate;
    check(result.event === 'canplay', '<video> reaches canplay (' + result.event + (result.error ? ': ' + result.error : '') + ')');
    check(Math.abs(result.duration - expected) < 0.1, 'its duration is ' + expected + ' s (' + result.duration + ')');
    check(result.width === report.width && result.height === report.height,
      'its picture is ' + report.width + 'x' + report.height + ' (' + result.width + 'x' + result.height + ')');
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  if (failures.length) { console.log(failures.length + ' failed'); process.exit(1); }
}

main().catch((error) => { console.error(error); process.exit(1); });
