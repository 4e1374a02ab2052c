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
const { parseOptions, check, exitWithChecks, playVideo } =
  require('../../export/browser/video_page');

const options = parseOptions(process.argv);

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'drivlook-evidence-'));
  const pack = path.join(folder, 'pack');
  try {
    // The four seconds before the trigger of the sample card's first event.
    execFileSync(options.cli, ['--program-folder', options.programFolder, 'evidence-pack',
      options.card, '--event', '0', '--from', '2012.05.01 10:21:44', '--to', '2012.05.01 10:21:47',
      '--out', pack], {
      stdio: ['ignore', 'ignore', 'inherit'],
      env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(folder, 'data'),
                                            XDG_CONFIG_HOME: path.join(folder, 'config') }) });
    // A copy: the page written beside the video is not part of the pack.
    const video = path.join(folder, 'cameras.mp4');
    fs.copyFileSync(path.join(pack, 'video', 'cameras.mp4'), video);
    const result = await playVideo(options.chromium, video);
    check(result.event === 'canplay', '<video> reaches canplay (' + result.event + (result.error ? ': ' + result.error : '') + ')');
    check(Math.abs(result.duration - 4) < 0.2, 'its duration is the 4 s stretch (' + result.duration + ')');
    check(result.width > 0, 'it has a picture (' + result.width + ' wide)');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  exitWithChecks();
}

main().catch((error) => { console.error(error); process.exit(1); });
