// Plays the MP4 of an evidence pack written by drivlook-cli evidence-pack in headless
// Chromium: the <video> element reaches "canplay" with the stretch's duration, so the pack's
// video plays in a browser as it would for whoever receives it.
//
// node evidence_video_test.js --cli PATH --program-folder DIR --card DIR [--chromium PATH]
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
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'drivlook-evidence-'));
  const pack = path.join(folder, 'pack');
  // The four seconds before the first event's trigger of the sample card.
  execFileSync(options.cli, ['--program-folder', options.programFolder, 'evidence-pack',
    options.card, '--event', '0', '--from', '2012.05.01 10:21:44', '--to', '2012.05.01 10:21:47',
    '--out', pack], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(folder, 'data'),
                                          XDG_CONFIG_HOME: path.join(folder, 'config') }) });
  fs.writeFileSync(path.join(pack, 'video', 'page.html'),
    '<!doctype html><video id="v" src="cameras.mp4" preload="auto" muted></video>');
  const browser = Browser.launch(options.chromium);
  try {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    await browser.send('Page.enable', {}, sessionId);
    const loaded = browser.waitFor((m) => m.method === 'Page.loadEventFired', 15000, 'page load');
    await browser.send('Page.navigate', { url: 'file://' + path.join(pack, 'video', 'page.html') }, sessionId);
    await loaded;
    const played = await browser.send('Runtime.evaluate', {
      expression: `new Promise((resolve) => {
        const v = document.getElementById('v');
        const done = (event) => resolve({ event, duration: v.duration, width: v.videoWidth,
                                          error: v.error && v.error.message });
        if (v.readyState >= 3) done('canplay');
        v.addEventListener('canplay', () => done('canplay'));
        v.addEventListener('error', () => done('error'));
        setTimeout(() => done('timeout'), 20000);
      })`, awaitPromise: true, returnByValue: true }, sessionId);
    const result = played.result.value;
    check(result.event === 'canplay', '<video> reaches canplay (' + result.event + (result.error ? ': ' + result.error : '') + ')');
    check(Math.abs(result.duration - 4) < 0.2, 'its duration is the 4 s stretch (' + result.duration + ')');
    check(result.width > 0, 'it has a picture (' + result.width + ' wide)');
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  if (failures.length) { console.log(failures.length + ' failed'); process.exit(1); }
}

main().catch((error) => { console.error(error); process.exit(1); });
