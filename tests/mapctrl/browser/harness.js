// What the page tests share: drivlook-cli serve-map on a free port with what it prints,
// line by line; waiting; options; and the list of checks with its verdict.
'use strict';
const { spawn } = require('child_process');
const { sleep } = require('./cdp');

function startServer(cli, programFolder, args) {
  const server = spawn(cli, ['--program-folder', programFolder, 'serve-map', '--port', '0', ...args],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => server.kill('SIGKILL'));
  const state = { server, lines: [], port: 0 };
  let buffer = '';
  server.stdout.on('data', (chunk) => {
    buffer += chunk.toString();
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      state.lines.push(line);
      const serving = /127\.0\.0\.1:(\d+)\//.exec(line);
      if (serving && !state.port) state.port = Number(serving[1]);
    }
  });
  return state;
}

async function waitUntil(predicate, timeoutMs, what) {
  const start = Date.now();
  while (!predicate()) {
    if (Date.now() - start > timeoutMs) throw new Error('timed out waiting for ' + what);
    await sleep(25);
  }
}

// Command-line options "--some-name value" as { someName: value }.
function parseOptions(defaults) {
  const options = Object.assign({}, defaults);
  for (let i = 2; i < process.argv.length; i += 2)
    options[process.argv[i].replace(/^--/, '').replace(/-(\w)/g, (m, c) => c.toUpperCase())] = process.argv[i + 1];
  return options;
}

const failures = [];
let checks = 0;

function check(condition, what) {
  checks++;
  if (!condition) failures.push(what);
  console.log((condition ? 'ok   ' : 'FAIL ') + what);
}

// Ends the process with the verdict of main's promise and the checks.
function finish(promise) {
  promise.then(() => {
    console.log(`${checks - failures.length} passed, ${failures.length} failed`);
    process.exit(failures.length ? 1 : 0);
  }, (error) => {
    console.log('FAIL ' + error.message);
    process.exit(1);
  });
}

module.exports = { startServer, waitUntil, parseOptions, check, finish };
