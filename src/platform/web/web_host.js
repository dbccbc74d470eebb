// The browser's side of the web backend (src/platform/web/web_backend.cpp calls into WebHost): the
// canvas, the page's mouse and keyboard events, the beep, the working directory and its storage.
//
// The program runs as it does natively, in the current directory /work, made before main starts
// from the packaged template (/template). INPUT, OUTPUT and PS are kept in the browser's IndexedDB:
// they are read back before main starts and written out whenever their files change.

var WebHost = {
  width: 640,
  height: 480,
  canvas: null,
  context: null,
  image: null,
  events: [],  // [kind, a, b, c]; the kinds are those of web_backend.cpp
  wake: null,  // resolves the wait in progress
  held: 0,     // buttons the page has seen go down and not up
  audio: null,
  tone: null,
  firstFrameMs: -1,
  firstWaitMs: -1,
  frames: 0,
  rowsPut: 0,  // rows put on the canvas, over all frames
  pollsSincePresent: 0,
  finished: false,

  // ---- the canvas -------------------------------------------------------------------------------

  open: function() {
    if (WebHost.canvas) return;
    var canvas = Module['canvas'] || document.getElementById('screen');
    canvas.width = WebHost.width;
    canvas.height = WebHost.height;
    WebHost.canvas = canvas;
    // Only ever written by putImageData (and read back by the tests): a canvas kept in memory takes
    // a put at once, where one kept for the compositor first copied its whole picture at the first
    // put after each frame was shown (0.08 ms a frame).
    WebHost.context = canvas.getContext('2d', {alpha: false, willReadFrequently: true});
    WebHost.listen(canvas);
    WebHost.fit();
    window.addEventListener('resize', WebHost.fit);
  },

  // The largest whole number of device pixels per screen pixel that fits beside the file panel.
  fit: function() {
    var canvas = WebHost.canvas;
    var ratio = window.devicePixelRatio || 1;
    var room = Module['screenRoom'] ? Module['screenRoom']() : {
      width: window.innerWidth,
      height: window.innerHeight
    };
    var scale = Math.floor(Math.min(room.width * ratio / WebHost.width, room.height * ratio / WebHost.height));
    scale = Math.max(scale, 1);
    canvas.style.width = (WebHost.width * scale / ratio) + 'px';
    canvas.style.height = (WebHost.height * scale / ratio) + 'px';
  },

  // The picture is read where it lies in the program's memory, without a copy; the view is made
  // again when the memory has grown (which replaces its buffer) or the picture has moved. Only the
  // bands of rows that changed are put on the canvas: `count` pairs of ints at `bands`, the first
  // row of each and the row after its last.
  present: function(rgba, bands, count) {
    if (!WebHost.context) return;
    var image = WebHost.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba) {
      var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, WebHost.width * WebHost.height * 4);
      image = WebHost.image = new ImageData(bytes, WebHost.width, WebHost.height);
    }
    for (var i = 0; i < count; i++) {
      var first = HEAP32[(bands >> 2) + 2 * i], last = HEAP32[(bands >> 2) + 2 * i + 1];
      WebHost.context.putImageData(image, 0, 0, 0, first, WebHost.width, last - first);
      WebHost.rowsPut += last - first;
    }
    if (WebHost.firstFrameMs < 0) WebHost.firstFrameMs = performance.now();
    WebHost.frames++;
    WebHost.pollsSincePresent = 0;
  },

  // ---- input ------------------------------------------------------------------------------------

  push: function(kind, a, b, c) {
    if (WebHost.finished) return;  // nobody reads them any more
    WebHost.events.push([kind, a, b, c]);
    if (WebHost.wake) WebHost.wake();
  },

  point: function(event) {
    var box = WebHost.canvas.getBoundingClientRect();
    return [Math.floor((event.clientX - box.left) * WebHost.width / box.width),
            Math.floor((event.clientY - box.top) * WebHost.height / box.height)];
  },

  // The page's buttons 0 left, 1 middle, 2 right as the program counts them (0 left, 1 right, 2 middle).
  button: function(event) {
    return [0, 2, 1][event.button];
  },

  listen: function(canvas) {
    // Kinds: 1 move (x, y), 2 press (button, x, y), 3 release (button, x, y), 4 key (code point or
    // control code), 5 the picture must be drawn again, 6 a run asked for (phase, q, p).
    canvas.addEventListener('mousedown', function(event) {
      var button = WebHost.button(event);
      event.preventDefault();
      canvas.focus();
      WebHost.startAudio();
      if (button === undefined) return;
      var p = WebHost.point(event);
      WebHost.held |= 1 << button;
      // The browser counts the clicks of a double click by the system's double-click time.
      WebHost.push(2, button + 4 * Math.min(Math.max(event.detail | 0, 0), 255), p[0], p[1]);
    });
    // Releases and moves outside the canvas count while a button is down, as a captured mouse.
    window.addEventListener('mouseup', function(event) {
      var button = WebHost.button(event);
      if (button === undefined || !(WebHost.held & (1 << button))) return;
      var p = WebHost.point(event);
      WebHost.held &= ~(1 << button);
      WebHost.push(3, button, p[0], p[1]);
    });
    window.addEventListener('mousemove', function(event) {
      if (event.target !== canvas && !WebHost.held) return;
      var p = WebHost.point(event);
      WebHost.push(1, p[0], p[1], 0);
    });
    // A button let go while the page had no focus never sends its mouseup.
    window.addEventListener('blur', function() {
      for (var button = 0; button < 3; button++) {
        if (WebHost.held & (1 << button)) WebHost.push(3, button, -1, -1);
      }
      WebHost.held = 0;
    });
    canvas.addEventListener('contextmenu', function(event) {
      event.preventDefault();
    });
    window.addEventListener('keydown', WebHost.key);
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'visible') WebHost.push(5, 0, 0, 0);
      else WebHost.persist(true);
    });
    window.addEventListener('pagehide', function() {
      WebHost.persist(true);
    });
  },

  key: function(event) {
    var target = event.target;
    if (target && /^(INPUT|TEXTAREA|SELECT|BUTTON|A)$/.test(target.tagName)) return;
    if (event.metaKey || (event.ctrlKey && !event.altKey)) return;  // the browser's own shortcuts
    // The arrow keys go to the program once the screen has been clicked (it has the focus); the
    // page scrolls with them otherwise.
    var arrows = {ArrowUp: 1, ArrowDown: 2, ArrowLeft: 3, ArrowRight: 4};
    if (arrows[event.key]) {
      if (document.activeElement !== WebHost.canvas) return;
      event.preventDefault();
      WebHost.push(4, arrows[event.key], 1, 0);
      return;
    }
    var code = -1;
    if (event.key === 'Enter') code = 13;
    else if (event.key === 'Backspace') code = 8;
    else if (event.key === 'Escape') code = 27;
    else if (Array.from(event.key).length === 1) code = event.key.codePointAt(0);
    if (code < 0) return;
    event.preventDefault();
    WebHost.startAudio();
    WebHost.push(4, code, 0, 0);
  },

  takeEvents: function(buffer, capacity) {
    var count = Math.min(capacity, WebHost.events.length);
    for (var i = 0; i < count; i++) {
      var event = WebHost.events[i];
      for (var j = 0; j < 4; j++) HEAP32[(buffer >> 2) + i * 4 + j] = event[j] | 0;
    }
    WebHost.events.splice(0, count);
    return count;
  },

  // Gives the browser the turn for up to `ms`, or until an event arrives. A wait of some length with
  // no event pending is one the program would sleep through: the files are looked at then.
  wait: function(ms) {
    if (ms > 0 && !WebHost.events.length) WebHost.persistWhileWaiting();
    return new Promise(function(resolve) {
      var timer = 0;
      var done = function() {
        clearTimeout(timer);
        WebHost.wake = null;
        resolve();
      };
      timer = setTimeout(done, WebHost.events.length ? 0 : Math.max(ms, 0));
      WebHost.wake = done;
    });
  },

  // After each poll: what the tests and the page read. The files are kept from the program's waits
  // (persistWhileWaiting), not here, where the program is about to act on what the poll found; here
  // only when that has not happened for a while (a button held down polls without waiting).
  polled: function() {
    if (WebHost.firstWaitMs < 0) WebHost.firstWaitMs = performance.now();
    WebHost.pollsSincePresent++;
    if (performance.now() - WebHost.lastCheck >= 2000) WebHost.persist(false);
  },

  // ---- sound ------------------------------------------------------------------------------------

  // Browsers let a page make sound only after the user has done something on it.
  startAudio: function() {
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!WebHost.audio && Context) WebHost.audio = new Context();
      if (WebHost.audio && WebHost.audio.state === 'suspended') WebHost.audio.resume();
    } catch (e) {
      WebHost.audio = null;
    }
  },

  soundOn: function(frequency) {
    WebHost.soundOff();
    var audio = WebHost.audio;
    if (!audio || audio.state !== 'running' || frequency <= 0) return;
    var oscillator = audio.createOscillator();
    var gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    gain.gain.value = 0.08;
    oscillator.connect(gain);
    gain.connect(audio.destination);
    oscillator.start();
    WebHost.tone = {oscillator: oscillator, since: performance.now(), at: audio.currentTime};
  },

  // The tone lasts as long as it was on, however late the audio started on it.
  soundOff: function() {
    var tone = WebHost.tone;
    if (!tone) return;
    WebHost.tone = null;
    tone.oscillator.stop(tone.at + (performance.now() - tone.since) / 1000);
  },

  // ---- the clock --------------------------------------------------------------------------------

  now: function(out) {
    var d = new Date();
    var values = [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(),
                  Math.floor(d.getMilliseconds() / 10), d.getDay()];
    for (var i = 0; i < values.length; i++) HEAP32[(out >> 2) + i] = values[i];
  },

  // ---- the working directory and its storage ----------------------------------------------------

  root: '/work',
  kept: ['INPUT', 'OUTPUT', 'PS'],
  storage: 'loading',  // loading, saved, saving, unavailable
  storedSignature: null,
  shownSignature: null,
  syncing: false,
  lastCheck: 0,
  persistTimer: 0,

  // Before main: the kept directories are mounted and read back from IndexedDB.
  mount: function() {
    WebHost.keepStorage();
    FS.mkdir(WebHost.root);
    WebHost.kept.forEach(function(name) {
      FS.mkdir(WebHost.root + '/' + name);
      FS.mount(IDBFS, {}, WebHost.root + '/' + name);
    });
    addRunDependency('pelorantis-storage');
    FS.syncfs(true, function(error) {
      WebHost.storage = error ? 'unavailable' : 'saved';
      if (error) err('pelorantis: the browser keeps no files here (' + error + '); they last until the page closes');
      removeRunDependency('pelorantis-storage');
    });
    addOnPreMain(WebHost.prepare);
    addOnPostRun(WebHost.start);
  },

  // main runs as in the window. Every wait unwinds it, so what it returns comes at the end of a
  // promise; the exit then runs the program's exit hooks and tells the page.
  start: function() {
    try {
      var status = Module['_main'](0, 0);
      if (!Asyncify.currData) {
        exit(status);
        return;
      }
      Asyncify.whenDone().then(exit).catch(WebHost.unlessExit);
    } catch (e) {
      WebHost.unlessExit(e);
    }
  },

  // The end of the program unwinds its stack by throwing ExitStatus: that is no error. An error stop
  // leaves the program as a C++ exception, the address of the thrown object (the page catches none
  // in C++): the program ends it as the window does, with its report and code (app/web_stop.cpp).
  // The runtime keeps the thrown object's type 12 bytes before it.
  unlessExit: function(e) {
    if (e instanceof ExitStatus) return;
    if (typeof e === 'number') {
      try {
        if (Module['_pelorantis_stop'](e, HEAP32[(e - 12) >> 2])) return;
      } catch (end) {
        if (end instanceof ExitStatus) return;
        throw end;
      }
    }
    throw e;
  },

  // Files of the template that the working directory lacks are copied into it: on the first visit
  // everything, later only what the user has not replaced (a saved INPUT\pelor.inp stays).
  prepare: function() {
    var copy = function(from, to) {
      FS.readdir(from).forEach(function(name) {
        if (name === '.' || name === '..' || name.charAt(0) === '.') return;
        var source = from + '/' + name;
        var target = to + '/' + name;
        if (FS.isDir(FS.stat(source).mode)) {
          if (!FS.analyzePath(target).exists) FS.mkdir(target);
          copy(source, target);
        } else if (!FS.analyzePath(target).exists) {
          FS.writeFile(target, FS.readFile(source));
        }
      });
    };
    copy('/template', WebHost.root);
    FS.chdir(WebHost.root);
    WebHost.persist(true);
  },

  // ---- the in-memory files ----------------------------------------------------------------------

  spare: [],  // the storage of replaced files, for the next files written whole
  spareLimit: 8,
  spareLargest: 8 * 1024 * 1024,  // bytes: a larger file's storage is let go with it

  // Emscripten's rename leaves the file it replaces in its table of names for good, so every run
  // kept the page and the report it replaced: here the replaced file is let go. Its storage, when
  // no descriptor has it open, serves the next file written whole from its start: memory that is
  // written for the first time costs its pages (0.05 ms for a run's page), memory used again does
  // not. The part of it beyond the file is cleared, as new storage is.
  keepStorage: function() {
    var rename = FS.rename;
    FS.rename = function(from, to) {
      var replaced = null, dir = null, name = PATH.basename(to);
      try {
        dir = FS.lookupPath(to, {parent: true}).node;
        replaced = FS.lookupNode(dir, name);
      } catch (e) {
        replaced = null;  // nothing there: the rename says what is wrong
      }
      rename(from, to);
      if (!replaced || FS.lookupNode(dir, name) === replaced) return;
      FS.hashRemoveNode(replaced);
      var contents = replaced.contents;
      if (!FS.isFile(replaced.mode) || !ArrayBuffer.isView(contents) || contents.buffer === HEAP8.buffer ||
          contents.buffer.byteLength > WebHost.spareLargest) return;
      for (var fd = 0; fd < FS.streams.length; fd++) {
        if (FS.streams[fd] && FS.streams[fd].node === replaced) return;  // still read or written
      }
      replaced.contents = null;
      WebHost.spare.push(contents.buffer);
      if (WebHost.spare.length > WebHost.spareLimit) WebHost.spare.shift();
    };
    var write = MEMFS.stream_ops.write;
    var writeWhole = function(stream, buffer, offset, length, position, canOwn) {
      var node = stream.node;
      if (length > 0 && position === 0 && node.usedBytes === 0 && !canOwn && buffer.BYTES_PER_ELEMENT === 1) {
        for (var i = 0; i < WebHost.spare.length; i++) {
          var spare = WebHost.spare[i];
          if (spare.byteLength < length || spare.byteLength > Math.max(2 * length, 65536)) continue;
          WebHost.spare.splice(i, 1);
          var contents = new buffer.constructor(spare);  // as the slice of it would be
          contents.set(buffer.subarray(offset, offset + length));
          contents.fill(0, length);
          node.contents = contents;
          node.usedBytes = length;
          node.timestamp = Date.now();
          return length;
        }
      }
      return write.apply(this, arguments);
    };
    MEMFS.stream_ops.write = writeWhole;
    if (MEMFS.ops_table) MEMFS.ops_table.file.stream.write = writeWhole;
  },

  signature: function() {
    var parts = [];
    WebHost.kept.forEach(function(dir) {
      FS.readdir(WebHost.root + '/' + dir).sort().forEach(function(name) {
        if (name === '.' || name === '..') return;
        var stat = FS.stat(WebHost.root + '/' + dir + '/' + name);
        parts.push(dir + '/' + name + ':' + stat.size + ':' + stat.mtime.getTime());
      });
    });
    return parts.join('\n');
  },

  // Looks at the files in a task of its own, which the browser runs within the wait beginning.
  persistWhileWaiting: function() {
    if (WebHost.persistTimer || performance.now() - WebHost.lastCheck < 250) return;
    WebHost.persistTimer = setTimeout(function() {
      WebHost.persistTimer = 0;
      WebHost.persist(false);
    }, 0);
  },

  // Writes the kept directories to IndexedDB when their files have changed; `now` skips the pause
  // between two looks. Tells the page when the list of files changed.
  persist: function(now) {
    var time = performance.now();
    if (!now && time - WebHost.lastCheck < 250) return;
    WebHost.lastCheck = time;
    var signature;
    try {
      signature = WebHost.signature();
    } catch (e) {
      return;  // not mounted yet, or already torn down
    }
    if (signature !== WebHost.shownSignature) {
      WebHost.shownSignature = signature;
      if (Module['onFilesChanged']) Module['onFilesChanged']();
    }
    if (WebHost.storage === 'unavailable' || WebHost.storage === 'loading' || WebHost.syncing) return;
    if (signature === WebHost.storedSignature) return;
    WebHost.syncing = true;
    WebHost.storage = 'saving';
    FS.syncfs(false, function(error) {
      WebHost.syncing = false;
      if (error) {
        WebHost.storage = 'unavailable';
        err('pelorantis: the files could not be kept in the browser (' + error + ')');
      } else {
        WebHost.storedSignature = signature;
        WebHost.storage = 'saved';
        WebHost.persist(true);  // anything written meanwhile
      }
      if (Module['onFilesChanged']) Module['onFilesChanged']();
    });
  },

  // For the page: the files of one kept directory, and reading and adding them.
  list: function(dir) {
    var path = WebHost.root + '/' + dir;
    return FS.readdir(path).filter(function(name) {
      return name.charAt(0) !== '.' && FS.isFile(FS.stat(path + '/' + name).mode);
    }).sort().map(function(name) {
      return {name: name, size: FS.stat(path + '/' + name).size};
    });
  },

  read: function(dir, name) {
    return FS.readFile(WebHost.root + '/' + dir + '/' + name);
  },

  modified: function(dir, name) {
    return FS.stat(WebHost.root + '/' + dir + '/' + name).mtime;
  },

  // The program's own rule for a file's name (base::FileNameProblem, which the batch tool applies):
  // {problem: why it takes no file of that name, or '', shown: the name as its messages show it}.
  fileName: function(name) {
    var bytes = new TextEncoder().encode(name);
    var buffer = _malloc(bytes.length + 1);
    try {
      HEAPU8.set(bytes, buffer);
      return JSON.parse(UTF8ToString(Module['_pelorantis_file_name_problem'](buffer, bytes.length)));
    } finally {
      _free(buffer);
    }
  },

  // What stands in the way of an uploaded parameter file: {problem: the refusal, a sentence, or '';
  // existing: the file of INPUT it would replace, or ''}. The program finds a file whatever the
  // case of its name, so "PELOR.INP" would replace pelor.inp.
  uploadCheck: function(name, bytes) {
    var checked = WebHost.fileName(name), quoted = '"' + checked.shown + '" ';
    var problem = checked.problem ? quoted + checked.problem :
        !/^[^\\/:*?"<>|.][^\\/:*?"<>|]*\.inp$/i.test(name) ? quoted + 'is not a parameter file name (NAME.inp)' :
        bytes.length > 64 * 1024 ? quoted + 'is too large for a parameter file (64 KB at most)' : '';
    var existing = problem ? [] : WebHost.list('INPUT').filter(function(file) {
      return file.name.toLowerCase() === name.toLowerCase();
    });
    return {problem: problem, existing: existing.length ? existing[0].name : ''};
  },

  // An uploaded parameter file goes into INPUT under its own name; a file it would replace is
  // replaced only when `replace` says so. Returns what is wrong, or ''.
  upload: function(name, bytes, replace) {
    var check = WebHost.uploadCheck(name, bytes);
    if (check.problem) return check.problem;
    if (check.existing && !replace) return 'INPUT already holds ' + check.existing;
    var dir = WebHost.root + '/INPUT/';
    try {
      FS.writeFile(dir + name, bytes);
      if (check.existing && check.existing !== name) FS.unlink(dir + check.existing);
    } catch (e) {
      return '"' + name + '" could not be written (' + (e && e.message || e) + ')';
    }
    WebHost.persist(true);
    return '';
  },

  // For the page's measure panel: a run of the one vector (q, p) in the phase, as "execute" makes it.
  // The program carries it out when it is next waiting on its main screen.
  request: function(phase, q, p) {
    WebHost.push(6, phase, q, p);
  },

  ended: function(status) {
    WebHost.finished = true;
    WebHost.soundOff();
    WebHost.persist(true);
    if (Module['onEnded']) Module['onEnded'](status);
  }
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(WebHost.mount);
Module['onExit'] = WebHost.ended;

// What the page (and its tests) may use.
Module['host'] = WebHost;
