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
const { parseOptions, check, exitWithChecks, playVideo } = require('./video_page');

const options = parseOptions(process.argv);

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'drivlook-mp4-'));
  const video = path.join(folder, 'event.mp4');
  try {
    const report = JSON.parse(execFileSync(options.cli, ['--program-folder', options.programFolder,
      'export-mp4', options.card, '--event', '0', '--layout', 'grid', '--out', video, '--json'],
      { stdio: ['ignore', 'pipe', 'ignore'] }).toString());
    const result = await playVideo(options.chromium, video);
    const expected = report.frames / report.rate;
    check(result.event === 'canplay', '<video> reaches canplay (' + result.event + (result.error ? ': ' + result.error : '') + ')');
    check(Math.abs(result.duration - expected) < 0.1, 'its duration is ' + expected + ' s (' + result.duration + ')');
    check(result.width === report.width && result.height === report.height,
      'its picture is ' + report.width + 'x' + report.height + ' (' + result.width + 'x' + result.height + ')');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  exitWithChecks();
}

main().catch((error) => { console.error(error); process.exit(1); });
