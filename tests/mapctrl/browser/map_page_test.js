// Loads a map page from drivlook-cli serve-map in headless Chromium and checks its
// contract: the page comes from our server, every page function runs without a script
// error (Google and Naver run on stand-in libraries), a marker click sends exactly one
// position request, and the loading state ends with doMoveCenter or noData.
//
// node map_page_test.js --cli PATH --program-folder DIR --map-type 1|2|5 [--chromium PATH]
//   [--card DIR]   (the page calls for the card's first event instead of the built-in route)
'use strict';
const { Browser, sleep } = require('./cdp');
const { startServer, waitUntil, parseOptions, openOfflinePage, check, finish } = require('./harness');
const stubs = require('./stubs');

const options = parseOptions({ chromium: '/usr/bin/chromium' });
const mapType = Number(options.mapType);

function scriptFor(call) {
  return call[0] + '(' + call.slice(1).map((a) => JSON.stringify(a)).join(',') + ')';
}

async function main() {
  const route = options.card ? ['--card', options.card, '--load', 'event:0,1'] : ['--demo-route'];
  const served = startServer(options.cli, options.programFolder, ['--map-type', String(mapType), ...route]);
  await waitUntil(() => served.lines.some((l) => /^CALL \["(doMoveCenter|noData)"/.test(l)), 10000, 'serve-map');
  const port = served.port;
  const origin = 'http://127.0.0.1:' + port;
  const calls = served.lines.filter((l) => l.startsWith('CALL ')).map((l) => JSON.parse(l.slice(5)));
  const positions = () => served.lines.filter((l) => l.startsWith('POSITION '));

  const browser = Browser.launch(options.chromium);
  try {
    const stubFor = (url) => /maps\/api\/js/.test(url) ? stubs.google : /naverMap\.naver/.test(url) ? stubs.naver : null;
    const page = await openOfflinePage(browser, origin, { stubFor });
    const { evaluate, fetched, errors } = page;
    const loadingShown = async () => { await sleep(400); return evaluate('document.getElementById("loadingMessage").style.display'); };

    check(fetched[0] === origin + '/', 'the page is loaded from our server');
    const functions = ['initialize', 'noData', 'doMoveCenter', 'addRoute', 'addSingleRoute', 'drawRoute', 'clearRoute'];
    check(await evaluate('[' + functions.map((f) => 'typeof ' + f).join(',') + '].every(t => t === "function")'), 'the page has the seven functions');

    for (const call of calls) {
      await evaluate("void " + scriptFor(call));
      if (call[0] === 'initialize') check(await loadingShown() === 'block', 'initialize shows the loading message');
    }
    check(await loadingShown() === 'none', 'doMoveCenter ends the loading state');
    // The event markers are placed before the route is cleared and drawn: they stay.
    const eventCount = calls.filter((c) => c[0] === 'addRoute').length;
    const markerCount = eventCount + calls.filter((c) => c[0] === 'addSingleRoute').length;
    const liveMarkers = mapType === 5 ? 'document.querySelectorAll(".dl-event, .dl-node").length' : 'stubLiveMarkers().length';
    const liveEvents = mapType === 5 ? 'document.querySelectorAll(".dl-event").length' : 'stubLiveMarkers().filter(m => /camera/.test(m.icon.url)).length';
    check(await evaluate(liveMarkers) === markerCount, 'every marker and route node is on the map (' + markerCount + ')');
    if (mapType === 5) {
      const notice = await evaluate('(async () => { for (let i = 0; i < 50 && document.getElementById("tileNotice").style.display !== "block"; i++) await new Promise(r => setTimeout(r, 100)); return document.getElementById("tileNotice").textContent; })()');
      check(/need the Internet or an offline map file/.test(notice), 'without the Internet the page says where tiles come from: ' + notice);
    }

    // Two clicks on one marker: the second comes while the page is loading.
    const clickTarget = calls.filter((c) => c[0] === 'addRoute')[1];
    const clickOnce = async () => {
      if (mapType !== 5) return evaluate('void stubClick(stubLiveMarkers().filter(m => /camera/.test(m.icon.url))[1])');
      await evaluate('void map.setView(eventMarkers[1].getLatLng(), 16, {animate: false})');
      const [x, y] = await evaluate('(() => { const r = eventMarkers[1].getElement().getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()');
      for (const type of ['mousePressed', 'mouseReleased'])
        await page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    };
    await clickOnce();
    await sleep(150);
    await clickOnce();
    await waitUntil(() => positions().length > 0, 5000, 'the position request');
    await sleep(500);
    check(positions().length === 1, 'a marker click sends the position request exactly once');
    const [lat, lng, entry, frame] = clickTarget.slice(1, 5);
    check(positions()[0] === ['POSITION', lat, lng, entry, frame].join(' '), 'the request carries the marker\'s values: ' + positions()[0]);
    check(fetched.some((u) => u === origin + '/POSITION/' + [lat, lng, entry, frame].join('/') + '/'), 'the request path is /POSITION/lat/lng/entry/frame/');
    check(await loadingShown() === 'block', 'the click puts the page into its loading state');
    await evaluate('noData()');
    check(await loadingShown() === 'none', 'noData ends the loading state');
    await clickOnce();
    await waitUntil(() => positions().length === 2, 5000, 'the second position request');
    check(true, 'after noData a click is sent again');

    await evaluate('clearRoute()');
    await evaluate('noData()');
    const nodesLeft = mapType === 5 ? 'document.querySelectorAll(".dl-node").length' : 'stubLiveMarkers().filter(m => /node/.test(m.icon.url)).length';
    check(await evaluate(nodesLeft) === 0, 'clearRoute removes the route nodes');
    check(await evaluate(liveEvents) === eventCount, 'clearRoute leaves the event markers (' + eventCount + ')');
    await evaluate('drawRoute("0")');
    check(errors.length === 0, 'no script error' + (errors.length ? ': ' + errors.join(' | ') : ''));
  } finally {
    served.server.kill('SIGKILL');
    await browser.close();
  }
}

finish(main());
