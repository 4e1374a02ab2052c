// Other web pages try to move the viewer through the map server, in headless Chromium:
// - a page served from another local port sends a no-cors fetch, a no-cors POST, a form
//   POST and an image to the position path, and tries to read the map page;
// - a site whose name the browser resolves to 127.0.0.1 (DNS rebinding, made here with the
//   browser's resolver rules) loads the map server's page under its own name.
// Each request reaches the server and is refused; nothing moves. Then the viewer's own page
// sends a click, which moves the viewer.
//
// node foreign_page_test.js --cli PATH --program-folder DIR --map-type 1|2|5 [--chromium PATH]
'use strict';
const http = require('http');
const { Browser, sleep } = require('./cdp');
const { startServer, waitUntil, parseOptions, openOfflinePage, check, finish } = require('./harness');
const stubs = require('./stubs');

const options = parseOptions({ chromium: '/usr/bin/chromium' });
const mapType = Number(options.mapType);
const reboundName = 'rebound.example';

function attackPage(bridge) {
  const click = bridge + '/POSITION/35.000000/136.000000/1/2/';
  return `<!DOCTYPE html><html><body>
<iframe name="sink"></iframe>
<form id="form" method="POST" action="${click}" target="sink" enctype="text/plain">
<input name="a" value="b"></form>
<script>
window.attempts = { read: 'pending' };
fetch('${click}', { mode: 'no-cors' }).catch(() => {});
fetch('${click}', { mode: 'no-cors', method: 'POST', body: 'x' }).catch(() => {});
new Image().src = '${click}';
fetch('${bridge}/').then((r) => r.text()).then((t) => { window.attempts.read = t; },
  () => { window.attempts.read = 'blocked'; });
document.getElementById('form').submit();
</script></body></html>`;
}

async function main() {
  const served = startServer(options.cli, options.programFolder,
    ['--map-type', String(mapType), '--demo-route', '--port-log']);
  await waitUntil(() => served.port, 10000, 'serve-map');
  const port = served.port;
  const origin = 'http://127.0.0.1:' + port;
  const positions = () => served.lines.filter((l) => l.startsWith('POSITION '));
  const requests = (pattern) => served.lines.filter((l) => l.startsWith('REQUEST ') && pattern.test(l));

  const attacker = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(attackPage(origin));
  });
  await new Promise((resolve) => attacker.listen(0, '127.0.0.1', resolve));
  const attackerOrigin = 'http://127.0.0.1:' + attacker.address().port;

  const browser = Browser.launch(options.chromium, ['--host-resolver-rules=MAP ' + reboundName + ' 127.0.0.1']);
  try {
    // The viewer's page, as the viewer shows it (map libraries stood in for).
    const stubFor = (url) => /maps\/api\/js/.test(url) ? stubs.google : /naverMap\.naver/.test(url) ? stubs.naver : null;
    const page = await openOfflinePage(browser, origin, { stubFor });
    check(await page.evaluate('typeof mapBridgeSecret === "string" && /^[0-9a-f]{32}$/.test(mapBridgeSecret)'),
      'the viewer\'s page holds the secret of this run');

    // Another local site's page.
    const { targetId } = await browser.send('Target.createTarget', { url: attackerOrigin + '/' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const evaluate = async (expression) => (await browser.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true }, sessionId)).result.value;
    await waitUntil(() => requests(/POSITION/).length >= 4, 10000, 'the other site\'s requests at the server');
    await waitUntil(() => requests(/ \/ HTTP/).length >= 2, 10000, 'the other site\'s read of the page');
    await sleep(500);
    check(positions().length === 0, 'no-cors fetch, POST, form and image move nothing');
    const refused = requests(/POSITION/).every((l) => Number(/^REQUEST (-?\d+) /.exec(l)[1]) > 0);
    check(refused && requests(/POSITION/).length >= 4, 'each of them got a refusal: ' + requests(/POSITION/).length + ' requests');
    await waitUntil(async () => (await evaluate('window.attempts.read')) !== 'pending', 5000, 'the read');
    check(await evaluate('window.attempts.read') === 'blocked', 'the other site cannot read the map page');

    // A site whose name now points at 127.0.0.1.
    await browser.send('Page.enable', {}, sessionId);
    const loaded = browser.waitFor((m) => m.method === 'Page.loadEventFired' && m.sessionId === sessionId, 15000, 'rebound page');
    await browser.send('Page.navigate', { url: 'http://' + reboundName + ':' + port + '/' }, sessionId);
    await loaded;
    const reboundText = await evaluate('document.body ? document.body.innerText : ""');
    check(!/mapBridgeSecret|map_canvas/.test(await evaluate('document.documentElement.outerHTML')),
      'the rebound site gets no map page: "' + reboundText.trim() + '"');
    await evaluate(`fetch('/POSITION/35.1/136.1/1/2/', { headers: { 'X-Drivlook-Secret': '0'.repeat(32) } }).catch(() => {})`);
    await sleep(500);
    check(positions().length === 0, 'the rebound site moves nothing');

    // The viewer's own page still moves the viewer.
    await page.evaluate('void initialize(' + JSON.stringify(origin) + ')');
    await page.evaluate('noData()');
    await page.evaluate('sendPosition("35.170000", "136.880000", "3", "120")');
    await waitUntil(() => positions().length === 1, 5000, 'the viewer page\'s position');
    check(positions()[0] === 'POSITION 35.170000 136.880000 3 120', 'the viewer\'s page moves the viewer: ' + positions()[0]);
    check(page.errors.length === 0, 'no script error' + (page.errors.length ? ': ' + page.errors.join(' | ') : ''));
  } finally {
    served.server.kill('SIGKILL');
    attacker.close();
    await browser.close();
  }
}

finish(main());
