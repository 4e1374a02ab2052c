// Stand-ins for the Google and Naver map libraries: just enough of their classes for the
// map pages to run, with markers and click listeners kept where the test can reach them.
'use strict';

const google = `
window.stubMarkers = [];
window.google = { maps: {
  LatLng: function (lat, lng) { this.lat = lat; this.lng = lng; },
  Size: function (w, h) { this.w = w; this.h = h; },
  Point: function (x, y) { this.x = x; this.y = y; },
  MarkerImage: function (url, size, origin, anchor) {
    this.url = url; this.size = size; this.anchor = anchor; },
  MapTypeId: { ROADMAP: 'roadmap' },
  ZoomControlStyle: { SMALL: 1 },
  Map: function (element, options) {
    if (!element) throw new Error('no map element');
    this.center = options.center;
    this.panTo = function (p) { this.center = p; };
  },
  Marker: function (options) {
    this.position = options.position; this.map = options.map; this.icon = options.icon;
    this.listeners = {};
    this.setPosition = function (p) { this.position = p; };
    this.setMap = function (m) { this.map = m; };
    window.stubMarkers.push(this);
  },
  Polyline: function (options) { this.path = options.path; this.setMap = function (m) { this.map = m; }; },
  event: {
    addListener: function (target, name, handler) {
      target.listeners[name] = handler; return { target: target, name: name }; },
    removeListener: function (listener) { delete listener.target.listeners[listener.name]; }
  }
} };
window.stubClick = function (marker) { if (marker.listeners.click) marker.listeners.click(); };
window.stubLiveMarkers = function () {
  return window.stubMarkers.filter(function (m) { return m.map && m.icon && !/arrow/.test(m.icon.url); });
};
`;

const naver = `
window.stubMarkers = [];
window.nhn = { api: { map: {
  LatLng: function (lat, lng) { this.lat = lat; this.lng = lng; },
  Size: function (w, h) { this.w = w; this.h = h; },
  Icon: function (url, size, offset) { this.url = url; this.size = size; this.offset = offset; },
  ZoomControl: function () { this.setPosition = function (p) { this.position = p; }; },
  Map: function (id, options) {
    if (!document.getElementById(id)) throw new Error('no map element');
    var overlays = this.overlays = [];
    this.handlers = {};
    this.addControl = function () {};
    this.setSize = function (s) { this.size = s; };
    this.setCenter = function (p) { this.center = p; };
    this.attach = function (name, handler) { this.handlers[name] = handler; };
    this.addOverlay = function (o) { overlays.push(o); o.shown = true; };
    this.removeOverlay = function (o) { o.shown = false; };
    window.stubMap = this;
  },
  Marker: function (icon, options) {
    this.icon = icon; this.point = options.point;
    this.setPoint = function (p) { this.point = p; };
    window.stubMarkers.push(this);
  },
  Polyline: function (points, options) { this.points = points; this.options = options; }
} } };
window.stubClick = function (marker) { window.stubMap.handlers.click({ target: marker }); };
window.stubLiveMarkers = function () {
  return window.stubMarkers.filter(function (m) { return m.shown && !/arrow/.test(m.icon.url); });
};
`;

module.exports = { google, naver };
