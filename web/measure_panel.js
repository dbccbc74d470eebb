// The measure panel: a two-fold pattern from the camera, its spots found and its frame fitted by the
// program's own code in the page (pelorantis_find_spots: the batch tool's --image), which sets the
// transmitted beam (O) and the first spot of the ten-fold row (R); or three clicks (O, R and the
// reflection V), each snapped to the nearest spot found. ψ and ρ of V, from the frame or from the
// three points (pelorantis_measure_points), and the ranking of every (Q, P) of the phase
// (pelorantis_rank: the batch tool's --measure) are worked out whenever a marker moves. Over the
// image, the simulated G pattern of the phase at the frame's scale (pelorantis_simulate). Holder readings of zone
// axes on V's trace, the reading at G and eta (the ten-fold row on the screen from the holder's x
// axis) go with the measurement. A hypothesis clicked is run by the program on the canvas through
// Module.host.request, as "execute" runs it, and the panel shows its tilt plan. Every number shown
// is written by number_format.js.
(function() {
  'use strict';

  var Phases = ['T2', 'T4', 'T6', 'T8', 'T10', 'T12', 'T14', 'T16'];
  var QSymbols = ['t', '1', '1/t', '1/tt'];
  var Targets = ['origin', 'row', 'v'];
  var TargetNames = {origin: 'the transmitted beam', row: 'the first spot of the ten-fold row', v: 'the reflection V'};
  var MarkerColours = {origin: '#ffd54a', row: '#4ad8ff', v: '#ff6a6a'};
  var MarkerLabels = {origin: 'O', row: 'R', v: 'V'};
  var GrabRadius = 10;  // CSS pixels from a marker that take it rather than place another
  var significant = PelorantisFormat.significant, fixed = PelorantisFormat.fixed;

  var $ = function(id) { return document.getElementById(id); };
  var view = $('pattern-view');
  var rendered = document.createElement('canvas');  // the image at the view's contrast and zoom

  var panel = {
    image: null,
    name: '',
    zoom: 1,      // view pixels (device) per image pixel
    left: 0,      // image x at the view's left edge
    top: 0,
    markers: {origin: null, row: null, v: null},
    target: 'origin',
    measurement: null,
    ranking: null,
    request: null,  // the last request to the ranking, as sent
    answer: '',     // the last answer, as the program's code wrote it
    tilts: [],
    g: null,        // the holder's reading at the G pattern, {tx, ty}, or null: not named
    eta: null,      // degrees: the ten-fold row on the screen from the holder's x axis, or null
    chosen: 0,      // the place (from 1) of the hypothesis asked of the program, 0 none
    planned: null,  // {q, p} of the set whose tilt plan is shown: it follows the set as the ranking changes
    updateMs: [],   // marker move to ranking shown, the last thousand times
    asked: [],      // requests sent to the program: [phase, q, p]
    found: null,    // {image, answer}: the spots of the image and the frame, pelorantis_find_spots's answer
    frameShown: false,  // "find spots" pressed: the spots and the frame drawn, O and R the frame's
    rowByHand: false,   // R moved off the frame's: ψ and ρ from the three points
    findMs: 0,      // the last find and fit, in the page
    best: {},       // by phase: each spot's best (Q, P) (pelorantis_rank_spots), as it is first hovered
    hover: null,    // the index of the spot under the pointer
    simulated: {}   // by phase and zone axis: pelorantis_simulate's answers
  };
  window.MeasurePanel = panel;

  // `detail`: what a decoder said, shown after the panel's own words, smaller.
  function say(text, problem, detail) {
    var line = $('measure-message');
    line.textContent = text;
    if (detail) {
      var more = document.createElement('span');
      more.className = 'detail';
      more.textContent = ' (' + detail + ')';
      line.append(more);
    }
    line.className = problem ? 'problem' : '';
  }

  // ---- the program's computation ----------------------------------------------------------------

  function programReady() {
    return window.Module && Module.calledRun && Module.host && !Module.host.finished;
  }

  // psi and rho of three image points, and the ranking of a request (JSON, as pelorantis_rank
  // takes it): the answers as objects.
  function measurePoints(m) {
    return JSON.parse(Module.UTF8ToString(Module._pelorantis_measure_points(m.origin.x, m.origin.y, m.row.x, m.row.y,
                                                                      m.v.x, m.v.y, 1)));
  }
  function textCall(call, request) {
    var text = JSON.stringify(request), size = Module.lengthBytesUTF8(text) + 1, buffer = Module._malloc(size);
    try {
      Module.stringToUTF8(text, buffer, size);
      return Module.UTF8ToString(call(buffer));
    } finally {
      Module._free(buffer);
    }
  }
  function rankRequest(request) {
    panel.answer = textCall(Module._pelorantis_rank, request);
    return JSON.parse(panel.answer);
  }

  // The spots of the image and the frame fitted to them, found afresh or as found before. The
  // samples go into the program's memory for the call only.
  function findSpots(afresh) {
    var image = panel.image;
    if (!image || !programReady()) return null;
    if (!afresh && panel.found && panel.found.image === image) return panel.found.answer;
    var started = performance.now(), buffer = Module._malloc(image.data.length * 4), answer;
    if (!buffer) return {error: 'the page has not the memory to look for spots'};
    try {
      Module.HEAPF32.set(image.data, buffer >> 2);
      answer = JSON.parse(Module.UTF8ToString(Module._pelorantis_find_spots(buffer, image.width, image.height, 0)));
    } finally {
      Module._free(buffer);
    }
    panel.findMs = performance.now() - started;
    panel.found = {image: image, answer: answer};
    panel.best = {};
    return answer;
  }

  // The frame fitted again from the beam at (x, y): the spots stay those found.
  function refit(x, y) {
    var answer = JSON.parse(Module.UTF8ToString(Module._pelorantis_refit(x, y)));
    if (!answer.error) {
      panel.found.answer = answer;
      panel.best = {};
    }
    return answer;
  }

  // Each spot's best (Q, P) of the phase shown, worked out the first time a spot is hovered.
  function bestOf(phase) {
    if (!panel.best[phase]) {
      var answer = JSON.parse(Module.UTF8ToString(Module._pelorantis_rank_spots(Phases.indexOf(phase) + 1)));
      panel.best[phase] = answer.error ? [] : answer.spots.map(function(spot) { return spot.best; });
    }
    return panel.best[phase];
  }

  // The simulated pattern of a zone axis of the phase, with V(q, p) when they are given, at the
  // default settings or those of `settings` ({gmax, minIntensity}).
  function simulate(phase, zoneAxis, q, p, settings) {
    var key = [phase, zoneAxis.join(' '), q, p, JSON.stringify(settings || {})].join('/');
    if (!(key in panel.simulated)) {
      var request = Object.assign({phase: phase, zoneAxis: zoneAxis}, settings);
      if (q) {
        request.q = q;
        request.p = p;
      }
      panel.simulated[key] = JSON.parse(textCall(Module._pelorantis_simulate, request));
    }
    return panel.simulated[key];
  }

  // The frame of the spots found, when "find spots" has fitted one: {fit, phaseCheck, spots, ...}.
  function shownFrame() {
    var answer = panel.frameShown && panel.found && panel.found.image === panel.image ? panel.found.answer : null;
    return answer && answer.fit ? answer : null;
  }

  // ---- the view ---------------------------------------------------------------------------------

  function ratio() {
    return window.devicePixelRatio || 1;
  }

  function sizeView() {
    var box = view.getBoundingClientRect();
    var width = Math.max(1, Math.round(box.width * ratio()));
    var height = Math.max(1, Math.round(box.height * ratio()));
    if (view.width !== width || view.height !== height) {
      view.width = width;
      view.height = height;
    }
  }

  function fit() {
    if (!panel.image) return;
    sizeView();
    var image = panel.image;
    panel.zoom = Math.min(view.width / image.width, view.height / image.height);
    panel.left = -0.5 - (view.width / panel.zoom - image.width) / 2;
    panel.top = -0.5 - (view.height / panel.zoom - image.height) / 2;
    render();
  }

  // Image coordinates of a point of the view (device pixels) and back.
  function toImage(u, v) {
    return {x: u / panel.zoom + panel.left, y: v / panel.zoom + panel.top};
  }
  function toView(x, y) {
    return {u: (x - panel.left) * panel.zoom, v: (y - panel.top) * panel.zoom};
  }
  function eventPoint(event) {
    var box = view.getBoundingClientRect();
    return {u: (event.clientX - box.left) * ratio(), v: (event.clientY - box.top) * ratio()};
  }

  // For the page's tests: an image point as the page's (CSS) coordinates.
  panel.imageToClient = function(x, y) {
    var box = view.getBoundingClientRect(), p = toView(x, y);
    return [box.left + p.u / ratio(), box.top + p.v / ratio()];
  };

  function contrast() {
    var image = panel.image;
    var blackAt = Number($('black-point').value) / 1000, whiteAt = Number($('white-point').value) / 1000;
    var values = PatternImage.percentiles(image, [Math.min(blackAt, whiteAt), Math.max(blackAt, whiteAt)]);
    $('black-value').textContent = fixed(blackAt * 100, 1) + ' % (' + significant(values[0], 4) + ')';
    $('white-value').textContent = fixed(whiteAt * 100, 1) + ' % (' + significant(values[1], 4) + ')';
    return {mode: $('display-mode').value, gamma: Number($('display-gamma').value), black: values[0],
            white: values[1]};
  }

  function render() {
    if (!panel.image) return;
    sizeView();
    var image = panel.image;
    rendered.width = view.width;
    rendered.height = view.height;
    var context = rendered.getContext('2d');
    var out = context.createImageData(view.width, view.height);
    var level = PatternImage.levelMap(contrast());
    var lut = new Map();
    for (var v = 0; v < view.height; v++) {
      var y = Math.round((v + 0.5) / panel.zoom + panel.top);
      for (var u = 0; u < view.width; u++) {
        var x = Math.round((u + 0.5) / panel.zoom + panel.left);
        var k = 4 * (v * view.width + u);
        var g = 40;
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
          var value = image.data[y * image.width + x];
          g = lut.get(value);
          if (g === undefined) {
            g = level(value);
            if (lut.size < 70000) lut.set(value, g);
          }
        }
        out.data[k] = out.data[k + 1] = out.data[k + 2] = g;
        out.data[k + 3] = 255;
      }
    }
    context.putImageData(out, 0, 0);
    drawMarkers();
  }

  // The G zone axis, the two-fold axis a (e_1 - e_0), whose pattern holds the ten-fold axis.
  var GZoneAxis = [-1, 1, 0, 0, 0, 0];

  // A reflection's circle from its share of the transmitted beam: small at the weakest kept, larger
  // for each tenfold.
  function dotRadius(intensity, weakest) {
    return Math.min(Math.max(1.5 + 1.6 * Math.log10(Math.max(intensity, weakest) / weakest), 1.5), 9);
  }

  // The simulated G pattern of the phase chosen out to the image's corners, with reflections far
  // weaker than a pattern of its own keeps: a micrograph's spots near the beam are weak ones.
  var OverlayLeastIntensity = 1e-5;
  function overlayPattern(fit) {
    var phase = $('measure-phase').value, c = simulate(phase, GZoneAxis).c;
    var reach = Math.hypot(panel.image.width, panel.image.height) / (fit.layerSpacing * c);
    return simulate(phase, GZoneAxis, null, null,
                    {gmax: Math.min(Math.ceil(reach * 100) / 100, 3), minIntensity: OverlayLeastIntensity});
  }
  panel.overlayPattern = function() {
    var answer = shownFrame();
    return answer ? overlayPattern(answer.fit) : null;
  };

  // The spots found, the layer lines and the ten-fold axis of the frame, and (when asked) the
  // simulated G pattern of the phase at the frame's scale and turn: x of the pattern along the
  // ten-fold axis, 1/c of it one layer spacing.
  function drawFrame(context, scale) {
    var answer = shownFrame();
    if (!answer) return;
    var fit = answer.fit, t = fit.tenFoldAxis * Math.PI / 180;
    var ax = Math.cos(t), ay = Math.sin(t), o = {x: fit.origin[0], y: fit.origin[1]};
    var reach = Math.hypot(panel.image.width, panel.image.height);
    var layers = Math.ceil(reach / fit.layerSpacing);
    var line = function(x0, y0, x1, y1) {
      var a = toView(x0, y0), b = toView(x1, y1);
      context.moveTo(a.u, a.v);
      context.lineTo(b.u, b.v);
    };
    context.lineWidth = scale;
    context.strokeStyle = 'rgba(120, 200, 255, 0.28)';
    context.beginPath();
    for (var k = -layers; k <= layers; k++) {
      if (k === 0) continue;
      var cx = o.x + k * fit.layerSpacing * ax, cy = o.y + k * fit.layerSpacing * ay;
      line(cx - reach * ay, cy + reach * ax, cx + reach * ay, cy - reach * ax);
    }
    context.stroke();
    context.strokeStyle = 'rgba(120, 200, 255, 0.8)';
    context.lineWidth = 1.5 * scale;
    context.beginPath();
    line(o.x - reach * ax, o.y - reach * ay, o.x + reach * ax, o.y + reach * ay);
    context.stroke();

    if ($('overlay-on').checked) {
      var simulated = overlayPattern(fit);
      if (!simulated.error) {
        var k2 = fit.layerSpacing * simulated.c, weakest = simulated.settings.minIntensity;
        context.strokeStyle = 'rgba(255, 96, 255, 0.9)';
        context.lineWidth = 1.2 * scale;
        simulated.reflections.forEach(function(r) {
          var p = toView(o.x + k2 * (r.x * ax - r.y * ay), o.y + k2 * (r.x * ay + r.y * ax));
          if (p.u < -20 || p.v < -20 || p.u > view.width + 20 || p.v > view.height + 20) return;
          context.beginPath();
          context.arc(p.u, p.v, dotRadius(r.intensity, weakest) * scale, 0, 2 * Math.PI);
          context.stroke();
        });
      }
    }

    answer.spots.forEach(function(spot, index) {
      var p = toView(spot.x, spot.y);
      context.strokeStyle = spot.column === null ? '#ff9f40' : '#7dff7d';
      context.lineWidth = (index === panel.hover ? 2 : 1) * scale;
      context.beginPath();
      context.arc(p.u, p.v, Math.max(4 * scale, 2 * spot.width * panel.zoom), 0, 2 * Math.PI);
      context.stroke();
    });
  }

  // What the spot under the pointer is: its layer and column, ψ and ρ, and its best (Q, P) of the
  // phase chosen; beside it on the view and in the line under it.
  function drawHover(context, scale) {
    var answer = shownFrame(), line = $('spot-info');
    if (!answer || panel.hover === null || !answer.spots[panel.hover]) {
      line.textContent = answer ? 'Hover a spot for its best (Q, P); click one to rank it.' : '';
      return;
    }
    var spot = answer.spots[panel.hover], phase = $('measure-phase').value;
    var best = spot.column === null ? null : bestOf(phase)[panel.hover];
    var text = best ? '(' + best.q + ', ' + best.p + ')' : spot.column === null ? 'off the frame' : 'not ranked';
    line.textContent = 'spot ' + (panel.hover + 1) + ' at ' + fixed(spot.x, 1) + ', ' + fixed(spot.y, 1) +
        (spot.column === null ? '' : ': layer ' + spot.layer + ', ψ ' + fixed(spot.psi, 2) + '°, ρ ' + fixed(spot.rho, 3)) +
        '; best of ' + phase + ': ' + text;
    var p = toView(spot.x, spot.y);
    context.font = (13 * scale) + 'px sans-serif';
    var width = context.measureText(text).width;
    context.fillStyle = 'rgba(0, 0, 0, 0.7)';
    context.fillRect(p.u + 8 * scale, p.v - 24 * scale, width + 8 * scale, 18 * scale);
    context.fillStyle = '#fff';
    context.fillText(text, p.u + 12 * scale, p.v - 10 * scale);
  }

  function drawMarkers() {
    var context = view.getContext('2d');
    context.drawImage(rendered, 0, 0);
    var scale = ratio();
    drawFrame(context, scale);
    Targets.forEach(function(name) {
      var m = panel.markers[name];
      if (!m) return;
      var p = toView(m.x, m.y);
      context.strokeStyle = MarkerColours[name];
      context.lineWidth = 1.5 * scale;
      context.beginPath();
      context.arc(p.u, p.v, 7 * scale, 0, 2 * Math.PI);
      context.moveTo(p.u - 11 * scale, p.v);
      context.lineTo(p.u - 3 * scale, p.v);
      context.moveTo(p.u + 3 * scale, p.v);
      context.lineTo(p.u + 11 * scale, p.v);
      context.moveTo(p.u, p.v - 11 * scale);
      context.lineTo(p.u, p.v - 3 * scale);
      context.moveTo(p.u, p.v + 3 * scale);
      context.lineTo(p.u, p.v + 11 * scale);
      context.stroke();
      context.fillStyle = MarkerColours[name];
      context.font = (12 * scale) + 'px sans-serif';
      context.fillText(MarkerLabels[name], p.u + 9 * scale, p.v - 9 * scale);
    });
    // The row's direction and V, as lines from the origin.
    var o = panel.markers.origin;
    ['row', 'v'].forEach(function(name) {
      var m = panel.markers[name];
      if (!o || !m) return;
      var a = toView(o.x, o.y), b = toView(m.x, m.y);
      context.strokeStyle = MarkerColours[name];
      context.setLineDash([4 * scale, 4 * scale]);
      context.beginPath();
      context.moveTo(a.u, a.v);
      context.lineTo(b.u, b.v);
      context.stroke();
      context.setLineDash([]);
    });
    drawHover(context, scale);
  }

  // ---- opening an image -------------------------------------------------------------------------

  var opening = 0;  // the file opened last: one asked for before it that comes later is dropped

  function open(file) {
    if (!file) return;
    var ticket = ++opening;
    say('Opening ' + file.name + '…');
    return PatternImage.decodeFile(file).then(function(image) {
      if (ticket !== opening) return;
      panel.image = image;
      panel.name = file.name;
      panel.markers = {origin: null, row: null, v: null};
      setTarget('origin');
      panel.measurement = null;
      panel.found = null;
      panel.frameShown = false;
      panel.rowByHand = false;
      panel.hover = null;
      showFrame();
      $('measure-view').hidden = false;
      fit();
      say(file.name + ': ' + image.width + ' x ' + image.height + ' pixels, ' + image.kind +
          '. Click ' + TargetNames.origin + ', or "find spots".');
      update();
    }, function(error) {
      if (ticket !== opening) return;
      say(file.name + ': ' + (error && (error.reason || error.message) || error), true, error && error.detail);
    });
  }

  // ---- markers ----------------------------------------------------------------------------------

  function setTarget(name) {
    panel.target = name;
    document.querySelectorAll('input[name="target"]').forEach(function(radio) {
      radio.checked = radio.value === name;
    });
  }

  function snapSize() {
    var size = Number($('snap-size').value);
    return size >= 1 && size <= 99 ? size : 11;
  }

  // The spot found (or the transmitted beam) nearest (x, y), within the distance given, and never
  // less than the pointer's reach on the view: {x, y, spot: its index, or 'beam'}.
  function nearestSpot(x, y) {
    var answer = findSpots(false);
    if (!answer || answer.error) return null;
    var best = null, reach = Math.max(snapSize(), GrabRadius * ratio() / panel.zoom);
    var consider = function(spot, index) {
      var d = Math.hypot(spot.x - x, spot.y - y);
      if (d <= reach) {
        best = {x: spot.x, y: spot.y, spot: index};
        reach = d;
      }
    };
    answer.spots.forEach(consider);
    if (answer.beam) consider(answer.beam, 'beam');
    return best;
  }

  // The markers O and R where the frame puts them.
  function markersOfFrame() {
    var fit = shownFrame().fit;
    panel.markers.origin = {x: fit.origin[0], y: fit.origin[1], snapped: true, spot: 'frame'};
    panel.markers.row = {x: fit.rowSpot[0], y: fit.rowSpot[1], snapped: true, spot: 'frame'};
    panel.rowByHand = false;
  }

  // The marker goes to the spot found nearest (x, y), or to (x, y) when there is none. With the
  // frame shown, O moved fits the frame again from there, and R moved leaves ψ and ρ to the three
  // points.
  function place(name, x, y) {
    var found = $('snap-on').checked ? nearestSpot(x, y) : null;
    panel.markers[name] = found ? {x: found.x, y: found.y, snapped: true, spot: found.spot} :
                                  {x: x, y: y, snapped: false, spot: null};
    if (!shownFrame()) return;
    if (name === 'origin') {
      var answer = refit(panel.markers.origin.x, panel.markers.origin.y);
      if (answer.error || !answer.fit) {
        panel.frameShown = false;
        say('No frame from the beam there: ' + (answer.error || answer.refusal) + '.', true);
      } else {
        markersOfFrame();
      }
      showFrame();
    } else if (name === 'row') {
      panel.rowByHand = true;
      showFrame();
    }
  }

  // "find spots": every spot of the image and the frame fitted to them, by the program's code; O
  // and R go where the frame puts them, and the next click ranks a spot.
  function findAndFit() {
    if (!panel.image) return;
    if (!programReady()) {
      say('The program is not running: reload the page.', true);
      return;
    }
    var answer = findSpots(true);
    if (answer.error) {
      panel.frameShown = false;
      say('No spots: ' + answer.error + '.', true);
    } else if (!answer.fit) {
      panel.frameShown = false;
      say(answer.spots.length + ' spots found; ' + answer.refusal + '.', true);
    } else {
      panel.frameShown = true;
      markersOfFrame();
      var v = panel.markers.v;
      if (v && typeof v.spot !== 'number') panel.markers.v = null;
      setTarget('v');
      say(answer.spots.length + ' spots found and the frame fitted in ' + fixed(panel.findMs, 0) +
          ' ms: O and R are set. Click a spot to rank it.');
    }
    showFrame();
    drawMarkers();
    update();
  }

  // The frame's line and the phase check's, and a warning when the frame is in doubt.
  var MirrorScoreLow = 0.5, ResidualHigh = 0.5;
  function showFrame() {
    var answer = shownFrame(), frameLine = $('frame-line'), check = $('phase-check'), warning = $('frame-warning');
    frameLine.textContent = check.textContent = warning.textContent = '';
    warning.hidden = true;
    if (!answer) return;
    var fit = answer.fit, off = answer.spots.filter(function(spot) { return spot.column === null; }).length;
    frameLine.textContent = 'Frame: ten-fold axis at ' + fixed(fit.tenFoldAxis, 2) + ' ± ' + significant(fit.axisSigma, 2) +
        '°, layer lines ' + fixed(fit.layerSpacing, 3) + ' ± ' + significant(fit.spacingSigma, 2) + ' px apart, ' +
        fit.layers + ' layers, ' + answer.spots.length + ' spots (' + off + ' off the frame), residual ' +
        fixed(fit.residual, 2) + ' px, mirror score ' + fixed(fit.mirrorScore, 2) +
        (panel.rowByHand ? '; R moved by hand: ψ and ρ from the three points' : '') + '.';
    var phaseCheck = answer.phaseCheck, chosen = $('measure-phase').value;
    check.textContent = phaseCheck.refusal ? 'Phase check: ' + phaseCheck.refusal + '.' :
        'Phase check: c/a ' + fixed(phaseCheck.axialRatio, 3) + ' ± ' + significant(phaseCheck.axialRatioSigma, 2) +
        ', ' + phaseCheck.bestPhase + ' fits best' + (phaseCheck.bestPhase === chosen ? ', the phase chosen.' :
        '; ' + chosen + ' is chosen.');
    var doubts = [];
    if (fit.residual > ResidualHigh)
      doubts.push('the spots lie ' + fixed(fit.residual, 2) + ' px from the frame (more than ' + ResidualHigh + ')');
    if (fit.mirrorScore < MirrorScoreLow)
      doubts.push('few spots have their mirror images (mirror score ' + fixed(fit.mirrorScore, 2) +
                  '): is it a two-fold pattern?');
    if (doubts.length) {
      warning.hidden = false;
      warning.textContent = 'The frame is in doubt: ' + doubts.join('; ') + '.';
    }
  }

  function nearestMarker(point) {
    var best = null, bestDistance = GrabRadius * ratio();
    Targets.forEach(function(name) {
      var m = panel.markers[name];
      if (!m) return;
      var p = toView(m.x, m.y), d = Math.hypot(p.u - point.u, p.v - point.v);
      if (d <= bestDistance) {
        best = name;
        bestDistance = d;
      }
    });
    return best;
  }

  var gesture = null;  // {kind: 'drag' | 'press' | 'pan', marker, start, left, top}

  view.addEventListener('pointerdown', function(event) {
    if (!panel.image || event.button !== 0) return;
    event.preventDefault();
    view.setPointerCapture(event.pointerId);
    var point = eventPoint(event);
    var marker = nearestMarker(point);
    gesture = marker ? {kind: 'drag', marker: marker} :
                       {kind: 'press', start: point, left: panel.left, top: panel.top};
  });

  // The spot of the frame under the pointer, or null.
  function spotUnder(point) {
    var answer = shownFrame();
    if (!answer) return null;
    var best = null, reach = GrabRadius * ratio();
    answer.spots.forEach(function(spot, index) {
      var p = toView(spot.x, spot.y), d = Math.hypot(p.u - point.u, p.v - point.v);
      if (d <= reach) {
        best = index;
        reach = d;
      }
    });
    return best;
  }

  view.addEventListener('pointermove', function(event) {
    var point = eventPoint(event);
    if (!gesture) {
      var under = spotUnder(point);
      if (under !== panel.hover) {
        panel.hover = under;
        drawMarkers();
      }
      return;
    }
    if (gesture.kind === 'drag') {
      var at = toImage(point.u, point.v);
      panel.markers[gesture.marker] = {x: at.x, y: at.y, snapped: false, spot: null};
      drawMarkers();
      update();
    } else {
      if (gesture.kind === 'press' && Math.hypot(point.u - gesture.start.u, point.v - gesture.start.v) > 4 * ratio())
        gesture.kind = 'pan';
      if (gesture.kind === 'pan') {
        panel.left = gesture.left - (point.u - gesture.start.u) / panel.zoom;
        panel.top = gesture.top - (point.v - gesture.start.v) / panel.zoom;
        render();
      }
    }
  });

  function release(event) {
    if (!gesture) return;
    var point = eventPoint(event), at = toImage(point.u, point.v);
    if (gesture.kind === 'drag') {
      place(gesture.marker, at.x, at.y);
    } else if (gesture.kind === 'press') {
      place(panel.target, at.x, at.y);
      var next = Targets.filter(function(name) { return !panel.markers[name]; })[0];
      if (next) setTarget(next);
    }
    gesture = null;
    drawMarkers();
    update();
  }
  view.addEventListener('pointerup', release);
  view.addEventListener('pointercancel', function() { gesture = null; });
  view.addEventListener('pointerleave', function() {
    if (panel.hover === null) return;
    panel.hover = null;
    drawMarkers();
  });

  view.addEventListener('wheel', function(event) {
    if (!panel.image) return;
    event.preventDefault();
    var point = eventPoint(event), at = toImage(point.u, point.v);
    zoomAbout(at, point, Math.pow(1.2, -event.deltaY / 100));
  }, {passive: false});

  function zoomAbout(at, point, factor) {
    panel.zoom = Math.min(Math.max(panel.zoom * factor, 0.02), 64);
    panel.left = at.x - point.u / panel.zoom;
    panel.top = at.y - point.v / panel.zoom;
    render();
  }

  function zoomCentre(factor) {
    if (!panel.image) return;
    var centre = {u: view.width / 2, v: view.height / 2};
    zoomAbout(toImage(centre.u, centre.v), centre, factor);
  }

  // ---- the measurement and the ranking ----------------------------------------------------------

  function sigmas() {
    var angle = Number($('sigma-angle').value), share = Number($('sigma-ratio').value) / 100;
    var m = panel.measurement;
    if ($('sigma-snap').checked && m) {
      angle = Math.max(angle, m.sigmaPsi);
      share = Math.max(share, m.sigmaRho / m.rho);
    }
    return {angle: angle, share: share};
  }

  // ψ and ρ of V from the frame, when V is a spot on it and O and R are the frame's.
  function frameMeasurement() {
    var answer = shownFrame(), v = panel.markers.v, o = panel.markers.origin;
    if (!answer || panel.rowByHand || !v || typeof v.spot !== 'number') return null;
    var spot = answer.spots[v.spot];
    if (!spot || spot.psi === null) return null;
    return {psi: spot.psi, rho: spot.rho, sigmaPsi: spot.sigmaPsi, sigmaRho: spot.sigmaRho,
            layerSpacing: answer.fit.layerSpacing, length: Math.hypot(spot.x - o.x, spot.y - o.y), spot: v.spot + 1,
            layer: spot.layer};
  }

  // Called whenever a marker, the phase, a reading or an uncertainty changes.
  function update() {
    var started = performance.now();
    var m = panel.markers;
    panel.measurement = null;
    var readout = $('measured');
    readout.textContent = '';
    if (panel.image && m.origin && m.row && m.v && programReady()) {
      var measured = frameMeasurement() || measurePoints(m);
      if (measured.error) {
        readout.textContent = measured.error;
      } else {
        panel.measurement = measured;
        var text = 'ψ = ' + fixed(measured.psi, 2) + ' ± ' + significant(measured.sigmaPsi, 2) + '°   ρ = ' +
            fixed(measured.rho, 3) + ' ± ' + significant(measured.sigmaRho, 2) + '   (' +
            (measured.spot ? 'spot ' + measured.spot + ' on layer ' + measured.layer + ' of the frame; ' : '') + 'layer lines ' +
            fixed(measured.layerSpacing, 2) + ' px apart, V ' + fixed(measured.length, 2) + ' px';
        var calibration = Number($('pixel-size').value);
        if (calibration > 0) {
          text += ': ' + significant(measured.layerSpacing * calibration, 4) + ' and ' +
              significant(measured.length * calibration, 4) + ' nm⁻¹';
        }
        readout.textContent = text + ')';
      }
    } else if (panel.image) {
      var missing = Targets.filter(function(name) { return !m[name]; });
      readout.textContent = missing.length ? 'Still to click: ' + missing.map(function(name) {
        return TargetNames[name];
      }).join(', ') + '.' : programReady() ? '' : 'The program is not running: reload the page.';
    }
    rank();
    panel.updateMs.push(performance.now() - started);
    if (panel.updateMs.length > 1000) panel.updateMs.shift();
  }

  function rank() {
    var table = $('ranking');
    var body = table.querySelector('tbody');
    body.textContent = '';
    panel.ranking = null;
    var m = panel.measurement;
    // Whether a reading or G alone is enough is the program's to say: its refusal is the note.
    if (!programReady() || (!m && !panel.tilts.length && !panel.g)) {
      table.hidden = true;
      $('ranking-note').textContent = '';
      showPlan(null);
      return;
    }
    var s = sigmas();
    var request = {phase: $('measure-phase').value, sigmaAngle: s.angle, sigmaRatio: s.share,
                   tilts: panel.tilts.map(function(r) { return [r.tx, r.ty]; })};
    if (m) {
      request.psi = m.psi;
      request.rho = m.rho;
    }
    if (panel.g) request.g = [panel.g.tx, panel.g.ty];
    if (panel.eta !== null) request.eta = panel.eta;
    panel.request = request;
    var answer = rankRequest(request);
    if (answer.error) {
      table.hidden = true;
      $('ranking-note').textContent = answer.error;
      showPlan(null);
      return;
    }
    panel.ranking = answer;
    // The set whose plan is shown keeps it, at its new place, while it is among the ten shown.
    panel.chosen = 0;
    if (panel.planned) {
      answer.ranking.slice(0, 10).forEach(function(h, index) {
        if (h.q === panel.planned.q && h.p === panel.planned.p) panel.chosen = index + 1;
      });
      if (panel.chosen) {
        var planned = rankRequest(Object.assign({plan: panel.chosen}, request));
        showPlan(planned.plan, answer.ranking[panel.chosen - 1]);
      } else {
        showPlan(null);
      }
    }
    table.hidden = false;
    $('ranking-note').textContent = 'σ ' + fixed(s.angle, 2) + '° for the angles, ' + fixed(100 * s.share, 1) +
        ' % for ρ; ' + answer.ranking.length + ' sets of ' + request.phase + ', the ten best:';
    answer.ranking.slice(0, 10).forEach(function(h, index) {
      var row = document.createElement('tr');
      row.dataset.place = index + 1;
      if (panel.chosen === index + 1) row.className = 'chosen';
      [index + 1, h.q, h.p, fixed(h.alphaDegrees, 3), fixed(h.rho, 3), significant(h.chi2, 3),
       significant(h.weight, 3),
       h.ties.length ? '≈ ' + h.ties.join(', ') : ''].forEach(function(value) {
        var cell = document.createElement('td');
        cell.textContent = value;
        row.append(cell);
      });
      var cell = document.createElement('td');
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'run';
      button.title = 'V1 = (' + h.q + ', ' + h.p + ') of ' + request.phase + ' on the program, run as execute does';
      button.addEventListener('click', function() { choose(index + 1); });
      cell.append(button);
      row.append(cell);
      body.append(row);
    });
  }

  // The hypothesis at `place` (from 1): the program runs it; the panel shows its tilt plan.
  function choose(place) {
    if (!panel.ranking || !programReady()) return;
    var h = panel.ranking.ranking[place - 1];
    var phase = Phases.indexOf(panel.request.phase) + 1;
    var q = QSymbols.indexOf(h.q) + 1;
    Module.host.request(phase, q, h.p);
    panel.asked.push([phase, q, h.p]);
    panel.chosen = place;
    panel.planned = {q: h.q, p: h.p};
    document.querySelectorAll('#ranking tbody tr').forEach(function(row) {
      row.className = Number(row.dataset.place) === place ? 'chosen' : '';
    });
    var planned = rankRequest(Object.assign({plan: place}, panel.request));
    showPlan(planned.plan, h);
    // The screen is kept in view (beside the panel it is; above it, the page scrolls to it).
    var screen = $('screen'), box = screen.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight || box.left < 0 || box.right > window.innerWidth)
      screen.scrollIntoView({block: 'nearest', inline: 'nearest'});
    say('The program runs V1 = (' + h.q + ', ' + h.p + ') of ' + panel.request.phase +
        ' as execute does (when it waits on its main screen): the pattern on the screen ' + seenFromPanel(screen) +
        ', the files in the file panel ' + seenFromPanel($('files')) + '.');
  }

  // Where `element` lies from the panel: "above" or "below" when it is wholly so, else "to the left"
  // or "to the right".
  function seenFromPanel(element) {
    var box = element.getBoundingClientRect(), own = drop.getBoundingClientRect();
    if (box.bottom <= own.top) return 'above';
    if (box.top >= own.bottom) return 'below';
    return box.right <= own.left ? 'to the left' : 'to the right';
  }

  // What you will see at a zone axis: its simulated pattern, x (the ten-fold axis projected) to the
  // right, each reflection a dot sized by its intensity, V ringed in red where it is excited.
  var PictureSize = 96;
  function zoneAxisPicture(phase, indices, h) {
    var canvas = document.createElement('canvas'), scale = ratio();
    canvas.width = canvas.height = Math.round(PictureSize * scale);
    canvas.style.width = canvas.style.height = PictureSize + 'px';
    var pattern = simulate(phase, indices, QSymbols.indexOf(h.q) + 1, h.p);
    var context = canvas.getContext('2d'), middle = canvas.width / 2;
    if (pattern.error) {
      canvas.title = pattern.error;
      return canvas;
    }
    var reach = middle / pattern.settings.gmax, weakest = pattern.settings.minIntensity;
    var dot = function(x, y, radius) {
      context.beginPath();
      context.arc(middle + x * reach, middle - y * reach, radius * scale, 0, 2 * Math.PI);
    };
    context.fillStyle = '#fff';
    dot(0, 0, 3);
    context.fill();
    pattern.reflections.slice().reverse().forEach(function(r) {
      var level = Math.log10(Math.max(r.intensity, weakest) / weakest) / Math.log10(1 / weakest);
      context.fillStyle = 'rgb(' + [160, 200, 255].map(function(c) { return Math.round(c * (0.5 + level / 2)); }) + ')';
      dot(r.x, r.y, 0.8 + 2.4 * level);
      context.fill();
    });
    var v = pattern.v;
    if (v && v.excited) {
      context.strokeStyle = '#ff5050';
      context.lineWidth = 1.5 * scale;
      dot(v.x, v.y, 4.5);
      context.stroke();
    }
    canvas.title = '[' + indices.join(' ') + '] of ' + phase + ': ' + pattern.reflections.length + ' reflections up to ' +
        pattern.settings.gmax + ' 1/Å; V (' + h.q + ', ' + h.p + ') ' +
        (v && v.excited ? 'excited (ringed)' : 'not excited, |s| ' + fixed(Math.abs(v.excitationError), 4) + ' 1/Å');
    return canvas;
  }

  // `plan` null: none shown, and none followed.
  function showPlan(plan, h) {
    var section = $('plan');
    var body = section.querySelector('tbody');
    body.textContent = '';
    section.hidden = !plan;
    if (!plan) {
      panel.planned = null;
      return;
    }
    $('plan-title').textContent = 'Tilt plan of (' + h.q + ', ' + h.p + '): rows of its trace, from G';
    // Readings that fit more than one matching of rows leave the holder's plan open to doubt.
    var doubt = $('plan-ambiguity');
    doubt.hidden = !plan.ambiguous;
    doubt.textContent = plan.ambiguous ? 'Rows could also be ' + plan.alternativeRows.map(function(rows) {
      return rows.join(', ');
    }).join(' or ') + (panel.request.g ? ': add a reading.' : ': add a reading or name G.') : '';
    plan.rows.forEach(function(row) {
      var axis = row.zoneAxes[0];
      var tr = document.createElement('tr');
      [row.row, fixed(row.theta, 3), fixed(row.tiltFromG, 2),
       row.matchedReading ? row.matchedReading + ' (' + fixed(row.residual, 2) + ')' : '',
       row.holder ? fixed(row.holder.tx, 2) + ', ' + fixed(row.holder.ty, 2) : '',
       row.reachable === null ? '' : row.reachable ? 'yes' : 'no',
       axis ? '[' + axis.indices.join(' ') + ']' : ''].forEach(function(value) {
        var cell = document.createElement('td');
        cell.textContent = value;
        tr.append(cell);
      });
      var seen = document.createElement('td');
      if (axis) seen.append(zoneAxisPicture(panel.request.phase, axis.indices, h));
      tr.append(seen);
      body.append(tr);
    });
  }

  // ---- tilt readings ----------------------------------------------------------------------------

  function showTilts() {
    var list = $('tilt-list');
    list.textContent = '';
    panel.tilts.forEach(function(reading, index) {
      var item = document.createElement('li');
      item.textContent = significant(reading.tx, 6) + ', ' + significant(reading.ty, 6) + ' ';
      var remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = '×';
      remove.title = 'remove this reading';
      remove.addEventListener('click', function() {
        panel.tilts.splice(index, 1);
        showTilts();
        update();
      });
      item.append(remove);
      list.append(item);
    });
  }

  var ReadingForm = 'A holder reading is two angles in degrees, -90 to 90: "tx, ty".';

  // "tx, ty" as {tx, ty}, or null when it is not two angles of the holder.
  function parseReading(text) {
    var parts = text.split(',').map(function(part) { return part.trim(); });
    var numbers = parts.map(Number);
    if (parts.length !== 2 || parts.some(function(part) { return part === ''; }) ||
        numbers.some(function(n) { return !isFinite(n) || Math.abs(n) > 90; }))
      return null;
    return {tx: numbers[0], ty: numbers[1]};
  }

  $('tilt-form').addEventListener('submit', function(event) {
    event.preventDefault();
    var field = $('tilt-reading');
    var reading = parseReading(field.value);
    if (!reading) {
      say(ReadingForm, true);
      return;
    }
    if (panel.tilts.length >= 5) {
      say('Five readings at most.', true);
      return;
    }
    panel.tilts.push(reading);
    field.value = '';
    showTilts();
    update();
  });

  // G's reading and eta take effect as they are typed; a field left empty names nothing, and one
  // that does not read as a value names nothing either (marked, and said when it is left).
  function gReading() {
    var field = $('g-reading'), text = field.value.trim();
    var reading = text === '' ? null : parseReading(text);
    field.classList.toggle('invalid', text !== '' && !reading);
    return reading;
  }
  function etaValue() {
    var field = $('eta'), value = field.valueAsNumber;
    var named = field.value !== '' && isFinite(value);
    field.classList.toggle('invalid', field.validity.badInput);
    return named ? value : null;
  }
  $('g-reading').addEventListener('input', function() {
    panel.g = gReading();
    update();
  });
  $('g-reading').addEventListener('change', function() {
    if ($('g-reading').classList.contains('invalid')) say('G: ' + ReadingForm, true);
  });
  $('eta').addEventListener('input', function() {
    panel.eta = etaValue();
    update();
  });
  $('eta').addEventListener('change', function() {
    if ($('eta').classList.contains('invalid')) say('η is an angle in degrees.', true);
  });

  // ---- the controls -----------------------------------------------------------------------------

  $('pattern-file').addEventListener('change', function(event) {
    var file = event.target.files[0];
    event.target.value = '';
    open(file);
  });
  var drop = $('measure');
  drop.addEventListener('dragover', function(event) {
    event.preventDefault();
    drop.classList.add('dropping');
  });
  drop.addEventListener('dragleave', function() { drop.classList.remove('dropping'); });
  drop.addEventListener('drop', function(event) {
    event.preventDefault();
    drop.classList.remove('dropping');
    if (event.dataTransfer.files.length) open(event.dataTransfer.files[0]);
  });

  ['display-mode', 'display-gamma', 'black-point', 'white-point'].forEach(function(id) {
    $(id).addEventListener('input', render);
  });
  // Another phase has other sets: the plan shown is of none of them. (A choice of a select is
  // a change, whatever made it; not every driver of the page sends an input event with it.)
  $('measure-phase').addEventListener('change', function() {
    showPlan(null);
    showFrame();
    drawMarkers();
    update();
  });
  $('find-spots').addEventListener('click', findAndFit);
  $('overlay-on').addEventListener('change', drawMarkers);
  ['sigma-angle', 'sigma-ratio', 'sigma-snap', 'pixel-size'].forEach(function(id) {
    $(id).addEventListener('input', update);
  });
  document.querySelectorAll('input[name="target"]').forEach(function(radio) {
    radio.addEventListener('change', function() { setTarget(radio.value); });
  });
  $('zoom-fit').addEventListener('click', fit);
  $('zoom-in').addEventListener('click', function() { zoomCentre(1.5); });
  $('zoom-out').addEventListener('click', function() { zoomCentre(1 / 1.5); });
  $('clear-markers').addEventListener('click', function() {
    panel.markers = {origin: null, row: null, v: null};
    panel.frameShown = false;
    panel.hover = null;
    showFrame();
    setTarget('origin');
    drawMarkers();
    update();
  });
  // The screen gives room to the panel while it is open, and the page's layout makes it (the style
  // of main.measuring).
  drop.addEventListener('toggle', function() {
    drop.parentElement.classList.toggle('measuring', drop.open);
    window.dispatchEvent(new Event('resize'));
    if (drop.open) fit();
  });
  window.addEventListener('resize', function() {
    if (panel.image && drop.open) render();
  });

  // For the page: the ranking can run once the program has started.
  panel.programStarted = update;
})();
