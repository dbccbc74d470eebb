// The measure panel's numbers (web/number_format.js): every case a row of the table, the value, the
// digits or places asked for, and the text the panel must show.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const format = require(path.join(__dirname, '..', '..', 'web', 'number_format.js'));

const significant = [
  // [value, digits, text]
  [0, 3, '0'],
  [-0, 3, '0'],
  [0.5, 3, '0.5'],
  [1, 3, '1'],
  [9.99, 3, '9.99'],
  [10, 3, '10'],
  [100, 3, '100'],
  [110.199, 3, '110'],
  [110.199, 4, '110.2'],
  [2000, 3, '2000'],
  [2000, 4, '2000'],
  [1e6, 3, '1000000'],
  [999.7, 3, '1000'],
  [1234.5, 3, '1235'],
  [1.5, 1, '2'],
  [12.5, 1, '13'],
  [-2000.5, 3, '-2001'],
  [3e21, 3, '3e+21'],
  [1.234e21, 3, '1.23e+21'],
  [-0.5, 3, '-0.5'],
  [-9.99, 3, '-9.99'],
  [-110.199, 3, '-110'],
  [-1e6, 3, '-1000000'],
  [-0.0001, 3, '-0.0001'],
  [-1e-12, 3, '-1e-12'],
  [1.234e-7, 3, '1.23e-7'],
  [1e-7, 3, '1e-7'],
  [1.2e-30, 3, '1.2e-30'],
  [0.000001, 3, '0.000001'],
  [0.0123, 3, '0.0123'],
  [0.1 + 0.2, 3, '0.3'],
  [2 / 3, 3, '0.667'],
  [2 / 3, 4, '0.6667'],
  [12.3456, 4, '12.35'],
  [0.99996, 4, '1'],
  [42, undefined, '42'],
  [3.14159, undefined, '3.14'],
  [null, 3, ''],
  [undefined, 3, ''],
  [NaN, 3, ''],
  [Infinity, 3, ''],
  [-Infinity, 3, ''],
  ['12', 3, ''],
];

const fixed = [
  // [value, places, text]
  [55.4, 2, '55.40'],
  [0, 2, '0.00'],
  [-0, 2, '0.00'],
  [-0.001, 2, '0.00'],
  [-0.004, 2, '0.00'],
  [-0.006, 2, '-0.01'],
  [-17.7, 2, '-17.70'],
  [12.5, 0, '13'],
  [-0.4, 0, '0'],
  [2000, 1, '2000.0'],
  [99.95, 1, '100.0'],
  [null, 2, ''],
  [undefined, 2, ''],
  [NaN, 2, ''],
  [Infinity, 2, ''],
];

test('significant digits: no integer digit dropped, no trailing zero after the point', () => {
  for (const [value, digits, text] of significant)
    assert.strictEqual(format.significant(value, digits), text, `significant(${value}, ${digits})`);
});

test('fixed places: the places kept, no sign on a zero', () => {
  for (const [value, places, text] of fixed)
    assert.strictEqual(format.fixed(value, places), text, `fixed(${value}, ${places})`);
});

test('what is shown reads back as the value to its digits', () => {
  for (const [value, digits] of significant) {
    if (typeof value !== 'number' || !isFinite(value)) continue;
    const shown = Number(format.significant(value, digits));
    const d = digits === undefined ? 3 : digits;
    const whole = Math.abs(value) >= 10 ** d && Math.abs(value) < 1e21;
    const step = whole ? 0.5 : Math.abs(value) * 10 ** (1 - d) / 2;
    assert.ok(Math.abs(shown - value) <= step * (1 + 1e-12) + Number.MIN_VALUE,
              `significant(${value}, ${digits}) = ${format.significant(value, digits)}`);
  }
});

test('the page finds it as a global', () => {
  assert.strictEqual(globalThis.PelorantisFormat, format);
});
