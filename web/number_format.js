// How the measure panel writes a number: every value it shows goes through here, so that a χ² of
// 110 does not read as 11 and a residual of -0.001 does not read as "-0.00". No DOM: node tests it
// (tests/web/number_format.test.js).
(function(root) {
  'use strict';

  // Drops the zeros that end the decimals (and the point when nothing is left after it); the
  // integer part and an exponent stay as they are.
  function trimDecimals(text) {
    return text.replace(/^(-?\d+)\.(\d*?)0*(e.*)?$/, function(whole, integer, decimals, exponent) {
      return integer + (decimals ? '.' + decimals : '') + (exponent || '');
    });
  }

  // "-0", "-0.00": a value that rounds to zero has no sign to show.
  function unsignedZero(text) {
    return /^-0(\.0*)?$/.test(text) ? text.slice(1) : text;
  }

  function shown(value) {
    return typeof value === 'number' && isFinite(value);
  }

  // `value` to `digits` significant digits (default 3), the zeros that end the decimals dropped:
  // 0.5 -> "0.5", 9.99 -> "9.99", 110.199 -> "110", 1.234e-7 -> "1.23e-7". A value of `digits` or
  // more integer digits is shown whole, rounded to the unit, never cut to its first digits:
  // 2000 -> "2000", 1e6 -> "1000000", 999.7 -> "1000"; only from 1e21 on, past where whole digits
  // mean anything, does an exponent keep the value ("1.23e+21"). Below 1e-6 the exponent form
  // is kept too ("1e-7"), as it says the size at a glance. No number (null, undefined, NaN,
  // infinite, or not a number at all): "", an empty cell.
  function significant(value, digits) {
    if (!shown(value)) return '';
    digits = digits === undefined ? 3 : digits;
    var text = value.toPrecision(digits);
    if (/e\+/.test(text) && Math.abs(value) < 1e21) text = (value < 0 ? -1 : 1) * Math.round(Math.abs(value)) + '';
    return unsignedZero(trimDecimals(text));
  }

  // `value` with `places` decimals, kept (the angles and ratios whose uncertainty is a set place):
  // 55.4 with 2 -> "55.40". The same empty text for no number, and no sign on a zero.
  function fixed(value, places) {
    if (!shown(value)) return '';
    return unsignedZero(value.toFixed(places));
  }

  var api = {significant: significant, fixed: fixed};
  root.PelorantisFormat = api;
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
})(typeof window !== 'undefined' ? window : globalThis);
