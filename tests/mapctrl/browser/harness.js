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

// Opens origin + '/' in a new tab of browser with no network beyond origin: requests for
// origin go through, a request that stubFor(url) answers gets that script, everything
// else fails as it would offline. Returns the tab: what it fetched, its script errors,
// evaluate(expression) and send(method, params).
async function openOfflinePage(browser, origin, { stubFor = () => null, viewport = null } = {}) {
  const page = { fetched: [], errors: [], session: undefined };
  browser.on((message) => {
    if (message.method === 'Runtime.exceptionThrown')
      page.errors.push(message.params.exceptionDetails.exception?.description || message.params.exceptionDetails.text);
    if (message.method !== 'Fetch.requestPaused') return;
    const { requestId, request } = message.params;
    page.fetched.push(request.url);
    const stub = stubFor(request.url);
    if (request.url.startsWith(origin + '/'))
      browser.send('Fetch.continueRequest', { requestId }, page.session);
    else if (stub)
      browser.send('Fetch.fulfillRequest', { requestId, responseCode: 200,
        responseHeaders: [{ name: 'Content-Type', value: 'application/javascript' }],
        body: Buffer.from(stub).toString('base64') }, page.session);
    else
      browser.send('Fetch.failRequest', { requestId, errorReason: 'InternetDisconnected' }, page.session);
  });
  const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
  ({ sessionId: page.session } = await browser.send('Target.attachToTarget', { targetId, flatten: true }));
  page.send = (method, params = {}) => browser.send(method, params, page.session);
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  if (viewport)
    await page.send('Emulation.setDeviceMetricsOverride', { ...viewport, deviceScaleFactor: 1, mobile: false });
  await page.send('Fetch.enable', { patterns: [{ urlPattern: '*' }] });
  const loaded = browser.waitFor((m) => m.method === 'Page.loadEventFired', 15000, 'page load');
  await page.send('Page.navigate', { url: origin + '/' });
  await loaded;
  page.evaluate = async (expression) => {
    const result = await page.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails)
      throw new Error(expression + ': ' + (result.exceptionDetails.exception?.description || result.exceptionDetails.text));
    return result.result.value;
  };
  return page;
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

module.exports = { startServer, waitUntil, parseOptions, openOfflinePage, check, finish };
