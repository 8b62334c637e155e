// The play report's script: lays out the play's document ("play-data": the phases as
// summaries), its index ("report-data": the failed expects and warnings, the charts) and
// the scene's text ("scene-data"). The phases' steps stand in compressed blocks
// ("trace-N"), expanded only when one of their frames is opened; each long list (the
// timeline, the objects, the charts, the problems, the scene's lines) keeps in the page
// only the rows near the screen, so that a play of thousands of objects and frames opens
// at once.
(function () {
  'use strict';
  function readJson(id) { return JSON.parse(document.getElementById(id).textContent); }
  var play = readJson('play-data');
  var index = readJson('report-data');
  var scene = readJson('scene-data');
  var picturesBlock = document.getElementById('picture-data');
  // {pictures: [data URI, ...], frames: {"3": [{engine, picture} or {engine, file}]}}
  var pictures = picturesBlock ? JSON.parse(picturesBlock.textContent) : {pictures: [], frames: {}};
  var page = document.getElementById('page');

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }
  function add(parent, child) { parent.appendChild(child); return child; }
  // A value of the document as the trace writes it: numbers, arrays of numbers, texts.
  function shown(v) { return Array.isArray(v) ? '[' + v.join(', ') + ']' : String(v); }

  // ---- The compressed blocks -----------------------------------------------------------

  // A block's text is zlib's deflate format in base64, expanded by the browser's own
  // DecompressionStream; the last few blocks expanded are kept.
  var KEPT_BLOCKS = 8;
  var expanded = new Map();
  function unpack(id) {
    if (expanded.has(id)) {
      var kept = expanded.get(id);
      expanded.delete(id);
      expanded.set(id, kept);
      return kept;
    }
    var text = atob(document.getElementById(id).textContent);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    var json = new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'))).text().then(JSON.parse);
    expanded.set(id, json);
    if (expanded.size > KEPT_BLOCKS) expanded.delete(expanded.keys().next().value);
    return json;
  }
  // The steps of phase p, from its block {first, phases: [{title, frame, steps}]}.
  function stepsOf(p) {
    if (typeof DecompressionStream === 'undefined')
      return Promise.reject(new Error('this browser has no DecompressionStream (Chrome 80, Firefox 113 and Safari 16.4 have it)'));
    return unpack('trace-' + play.phases[p].block).then(function (b) { return b.phases[p - b.first].steps; });
  }

  // ---- Long lists, by windows ------------------------------------------------------------

  // A list of `count` rows of which only those within MARGIN pixels of the screen are in
  // the page, between two spacers that stand for the rest. make(i) builds row i; rows
  // are measured as they are shown (and again when they change size: a frame opened),
  // the others are taken at the height of the first one measured. Rows have no vertical
  // margins, which their heights would leave out. A list of SMALL rows or fewer (or of
  // options.whole, for rows that cost more) is laid out whole.
  var SMALL = 200, MARGIN = 800;
  var lists = [];
  function windowed(box, count, make, options) {
    options = options || {};
    var spacer = options.spacer || function () { return el('div', 'spacer'); };
    var list = {box: box, count: count, make: make, rows: new Map(), from: 0, to: 0, estimate: options.estimate || 24,
                measured: false, heights: new Float64Array(count), offsets: null, drop: options.drop};
    list.whole = count <= (options.whole || SMALL);
    list.top = list.whole ? null : add(box, spacer());
    list.bottom = list.whole ? null : add(box, spacer());
    list.observer = !list.whole && 'ResizeObserver' in window ? new ResizeObserver(function (entries) {
      var changed = false;
      entries.forEach(function (e) { changed = measure(list, Number(e.target.dataset.row), e.target) || changed; });
      if (changed) { place(list); schedule(); }
    }) : null;
    lists.push(list);
    update(list);
    return list;
  }
  function heightOf(list, i) { return list.heights[i] || list.estimate; }
  function offsets(list) {
    if (!list.offsets) {
      var o = new Float64Array(list.count + 1);
      for (var i = 0; i < list.count; i++) o[i + 1] = o[i] + heightOf(list, i);
      list.offsets = o;
    }
    return list.offsets;
  }
  // Whether the row's height is new. A row of a list that is not laid out (a closed
  // <details>) has no height, and keeps the one it had.
  function measure(list, i, row) {
    var h = row.getBoundingClientRect().height;
    if (!(h > 0) || Math.abs(h - list.heights[i]) < 0.5) return false;
    list.heights[i] = h;
    if (!list.measured) list.estimate = h;
    list.measured = true;
    list.offsets = null;
    return true;
  }
  function place(list) {
    if (!list.top) return;
    var o = offsets(list);
    list.top.style.height = o[list.from] + 'px';
    list.bottom.style.height = (o[list.count] - o[list.to]) + 'px';
  }
  function show(list, from, to) {
    list.rows.forEach(function (row, i) {
      if (i >= from && i < to) return;
      if (list.observer) list.observer.unobserve(row);
      if (list.drop) list.drop(i, row);
      row.remove();
      list.rows.delete(i);
    });
    var make = function (i) {
      var row = list.make(i);
      row.dataset.row = i;
      list.rows.set(i, row);
      if (list.observer) list.observer.observe(row);
      return row;
    };
    var keptFrom = Math.max(from, list.from), keptTo = Math.min(to, list.to);
    if (keptFrom >= keptTo) {
      for (var i = from; i < to; i++) list.box.insertBefore(make(i), list.bottom);
    } else {
      var first = list.rows.get(keptFrom);
      for (var j = from; j < keptFrom; j++) list.box.insertBefore(make(j), first);
      for (var k = keptTo; k < to; k++) list.box.insertBefore(make(k), list.bottom);
    }
    list.from = from;
    list.to = to;
  }
  function update(list) {
    if (list.whole) {
      if (list.to !== list.count) show(list, 0, list.count);
      return;
    }
    for (var round = 0; round < 3; round++) {
      var o = offsets(list);
      var top = list.top.getBoundingClientRect().top;
      var lo = -MARGIN - top, hi = window.innerHeight + MARGIN - top;
      var from = search(o, lo);
      var to = Math.max(from, Math.min(list.count, search(o, hi) + 1));
      if (from === list.from && to === list.to) break;
      show(list, from, to);
      var changed = false;
      list.rows.forEach(function (row, i) { changed = measure(list, i, row) || changed; });
      place(list);
      if (!changed) break;
    }
  }
  // The row at `y` pixels from the list's top: the last i with offsets[i] <= y.
  function search(o, y) {
    var a = 0, b = o.length - 2;
    if (b < 0) return 0;
    while (a < b) {
      var m = (a + b + 1) >> 1;
      if (o[m] <= y) a = m;
      else b = m - 1;
    }
    return a;
  }
  // Brings row i into the page and into the middle of the screen; gives the row.
  function reveal(list, i) {
    if (!list.whole) {
      window.scrollTo(0, Math.max(0, window.scrollY + list.top.getBoundingClientRect().top + offsets(list)[i] - window.innerHeight / 2));
      update(list);
    }
    var row = list.rows.get(i);
    if (row) {
      row.scrollIntoView({block: 'center'});
      update(list);
    }
    return row;
  }
  var scheduled = false;
  function schedule() {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(function () {
      scheduled = false;
      lists.forEach(update);
    });
  }
  window.addEventListener('scroll', schedule, {passive: true});
  window.addEventListener('resize', schedule);
  function tableSpacer(columns) {
    return function () {
      var tr = el('tr', 'spacer');
      add(tr, el('td')).colSpan = columns;
      return tr;
    };
  }

  // ---- What the play holds ---------------------------------------------------------

  var problems = index.problems.slice();  // {kind: 'fail'|'warn', text, line, phase, step}
  var badLines = {};                      // line -> 'fail' | 'warn'
  problems.forEach(function (q) {
    if (q.kind === 'fail') badLines[q.line] = 'fail';
    else if (q.line && !badLines[q.line]) badLines[q.line] = 'warn';
  });
  scene.warnings.forEach(function (w) {
    problems.push({kind: 'warn', text: w.message, line: w.line, phase: -1});
    if (!badLines[w.line]) badLines[w.line] = 'warn';
  });

  // ---- Header and problems -----------------------------------------------------------

  var header = add(page, el('header'));
  add(header, el('h1', null, 'Play of ' + play.scene));
  var chips = add(header, el('div', 'chips'));
  function chip(text, cls) { add(chips, el('span', 'chip ' + (cls || ''), text)); }
  chip(play.frames + (play.frames === 1 ? ' frame' : ' frames'));
  chip(play.calls + ' calls');
  chip(play.expectsPassed + ' expects held', 'ok');
  var failCount = problems.filter(function (q) { return q.kind === 'fail'; }).length;
  var warnCount = problems.length - failCount;
  if (failCount) chip(failCount + ' failed', 'fail');
  if (warnCount) chip(warnCount + (warnCount === 1 ? ' warning' : ' warnings'), 'warn');

  if (problems.length) {
    var box = add(page, el('section', 'problems'));
    box.id = 'problems';
    add(box, el('h2', null, 'Failed expects and warnings'));
    windowed(add(box, el('ul')), problems.length, function (i) {
      var q = problems[i];
      var li = el('li', q.kind);
      if (q.line) {
        var a = add(li, el('a', 'line-link', 'line ' + q.line));
        a.href = '#L' + q.line;
        a.addEventListener('click', function () { markLine(q.line); });
        add(li, document.createTextNode(' '));
      }
      add(li, el('span', null, q.text));
      if (q.phase >= 0) {
        add(li, document.createTextNode(' '));
        var go = add(li, el('a', 'step-link', 'in ' + play.phases[q.phase].title));
        go.href = '#' + q.step;
        go.addEventListener('click', function (ev) { ev.preventDefault(); showStep(q.phase, q.step); });
      }
      return li;
    }, {spacer: function () { return el('li', 'spacer'); }});
  }

  // ---- Objects -------------------------------------------------------------------------

  var objects = add(page, el('section', 'objects'));
  add(objects, el('h2', null, 'Objects'));
  var table = add(objects, el('table'));
  var head = add(add(table, el('thead')), el('tr'));
  ['name', 'type', '2D position', 'settings at the end'].forEach(function (h) { add(head, el('th', null, h)); });
  var finals = {};
  (play.final || []).forEach(function (f) { finals[f.name.split('#')[0]] = f; });
  var openObjects = new Set();  // the rows whose settings are shown, kept while scrolled away
  windowed(add(table, el('tbody')), play.objects.length, function (i) {
    var o = play.objects[i];
    var tr = el('tr');
    add(tr, el('td', 'name', o.name));
    add(tr, el('td', null, o.type));
    add(tr, el('td', null, o.x + ', ' + o.y));
    var cell = add(tr, el('td'));
    var f = finals[o.name];
    if (f) {
      var names = Object.keys(f.fields);
      var d = add(cell, el('details'));
      add(d, el('summary', null, names.length + ' settings' + (f.destroyed ? ' (destroyed)' : '')));
      var fill = function () {
        var dl = add(d, el('table', 'fields'));
        names.forEach(function (n) {
          var r = add(dl, el('tr'));
          add(r, el('td', 'field', n));
          add(r, el('td', null, shown(f.fields[n])));
        });
      };
      d.open = openObjects.has(i);
      if (d.open) fill();
      d.addEventListener('toggle', function () {
        if (d.open) openObjects.add(i);
        else openObjects.delete(i);
        if (d.open && !d.querySelector('table')) fill();
      });
    }
    return tr;
  }, {spacer: tableSpacer(4)});

  // ---- Charts ----------------------------------------------------------------------------

  // Ticks of any size in a few characters: 1500, 0.25, 2.0e+5.
  function tick(v) { return Math.abs(v) >= 1e5 ? v.toExponential(1) : String(+v.toPrecision(6)); }

  // The charts' data ("chart-N", index.charts naming each chart's group): for each
  // series the value it started at and [phase, value, ...] where it changed, drawn one
  // point per phase.
  var chartGroups = {};
  function chartOf(i) {
    var g = index.charts[i].group;
    if (!chartGroups[g]) chartGroups[g] = readJson('chart-' + g);
    var first = i;
    while (first > 0 && index.charts[first - 1].group === g) first--;
    return chartGroups[g][i - first];
  }
  var palette = ['#1f77b4', '#d62728', '#2ca02c', '#ff7f0e', '#9467bd', '#8c564b', '#e377c2', '#17becf', '#7f7f7f', '#bcbd22'];
  var charts = add(page, el('section', 'charts'));
  add(charts, el('h2', null, 'Settings that changed over the play'));
  var grid = add(charts, el('div', 'chart-grid'));
  var titles = play.phases.map(function (p) { return p.title; });
  var phaseNumbers = null;
  function chartCard(i) {
    var c = chartOf(i);
    var card = el('div', 'chart');
    card.dataset.object = c.object;
    add(card, el('h3', null, c.object));
    var P = titles.length;
    if (!phaseNumbers) phaseNumbers = titles.map(function (t, p) { return p; });
    var columns = [phaseNumbers].concat(c.series.map(function (s) {
      var values = new Array(P), v = s.first, at = 0;
      for (var p = 0; p < P; p++) {
        if (at < s.points.length && s.points[at] === p) { v = s.points[at + 1]; at += 2; }
        values[p] = v;
      }
      return values;
    }));
    var opts = {
      width: 560, height: 240,
      scales: {x: {time: false}},
      axes: [{values: function (u, ticks) { return ticks.map(function (t) { return titles[t] !== undefined ? titles[t] : ''; }); }},
             {size: 76, values: function (u, ticks) { return ticks.map(tick); }}],
      series: [{label: 'phase', value: function (u, v) { return v === null || titles[v] === undefined ? '' : titles[v]; }}]
        .concat(c.series.map(function (s, k) { return {label: s.name, stroke: palette[k % palette.length], width: 1.5, paths: uPlot.paths.stepped({align: 1})}; })),
    };
    card.plot = new uPlot(opts, columns, card);
    if (c.more > 0) add(card, el('p', 'more', c.more + ' more settings changed (see the timeline)'));
    return card;
  }
  // The charts in rows of as many as the section's width holds.
  var chartColumns = 0;
  function layCharts() {
    var columns = Math.max(1, Math.floor((grid.clientWidth + 16) / 590));
    if (columns === chartColumns) return;
    chartColumns = columns;
    var old = lists.indexOf(grid.list);
    if (old >= 0) {
      grid.list.rows.forEach(function (row) { row.querySelectorAll('.chart').forEach(function (c) { c.plot.destroy(); }); });
      lists.splice(old, 1);
    }
    grid.textContent = '';
    grid.list = windowed(grid, Math.ceil(index.charts.length / columns), function (r) {
      var row = el('div', 'chart-row');
      for (var i = r * columns; i < Math.min(index.charts.length, (r + 1) * columns); i++) add(row, chartCard(i));
      return row;
    }, {estimate: 300, whole: 10, drop: function (r, row) { row.querySelectorAll('.chart').forEach(function (c) { c.plot.destroy(); }); }});
  }
  if (!index.charts.length) add(grid, el('p', 'none', 'No setting changed.'));
  else {
    layCharts();
    window.addEventListener('resize', layCharts);
  }

  // ---- Timeline --------------------------------------------------------------------------

  var timelineBox = add(page, el('section', 'timeline-box'));
  add(timelineBox, el('h2', null, 'Timeline'));
  var columns = add(timelineBox, el('div', 'columns'));
  var timeline = add(columns, el('div', 'timeline'));
  timeline.id = 'timeline';
  var picturePanel = null, pictureTitle = null, pictureList = null;
  if (Object.keys(pictures.frames).length) {
    picturePanel = add(columns, el('aside', 'picture'));
    pictureTitle = add(picturePanel, el('h3', null, 'Picture'));
    pictureList = add(picturePanel, el('div'));
  }
  // The pictures of a frame, one per engine; the last frame that had some stays shown.
  function showPicture(phase) {
    if (!picturePanel) return;
    var shown = pictures.frames[String(phase.frame)];
    if (!shown || phase.title.indexOf('frame ') !== 0) return;
    pictureTitle.textContent = 'Picture of ' + phase.title;
    pictureList.textContent = '';
    shown.forEach(function (p) {
      var figure = add(pictureList, el('figure'));
      if (p.picture !== undefined) {
        var img = add(figure, el('img'));
        img.src = pictures.pictures[p.picture];
        img.alt = p.engine + ', ' + phase.title;
      } else {
        add(figure, el('p', 'none', 'not kept in the page: ' + p.file));
      }
      add(figure, el('figcaption', null, p.engine));
    });
  }

  function kv(parent, cls, label, text) {
    var row = add(parent, el('div', cls));
    add(row, el('span', 'label', label));
    add(row, el('span', null, text));
    return row;
  }

  function commandLine(c) {
    var text = '=> ' + c.command + (c.subject ? ' ' + c.subject : '');
    Object.keys(c.fields || {}).forEach(function (k) { text += ' ' + k + '=' + shown(c.fields[k]); });
    if (c.engine) text += ' (to ' + c.engine + ')';
    if (c.reply !== '') text += ' -> ' + shown(c.reply);
    return text;
  }

  function renderSteps(parent, steps, path) {
    steps.forEach(function (s, i) {
      var id = path + '-' + i;
      var failed = s.kind === 'expect' && !s.passed;
      var cls = 'step' + (failed ? ' fail' : '') + ((s.warnings || []).length ? ' warn' : '') +
                (s.kind === 'call' && s.ace === 'action' && !s.effect ? ' quiet' : '');
      var box = add(parent, el('div', cls));
      box.id = id;
      var headLine = add(box, el('div', 'head'));
      if (s.kind === 'expect') add(headLine, el('span', 'tag', failed ? 'expect failed' : 'expect'));
      else if (s.kind !== 'call') add(headLine, el('span', 'tag', s.kind));
      // A call's text starts with the object as the scene names it; the instance is
      // added only where the text does not name it.
      var named = s.object && s.text.indexOf(s.object.split('#')[0] + ':') === 0;
      if (s.object && !named) add(headLine, el('span', 'obj', s.object + ':'));
      add(headLine, el('span', 'text', s.text));
      var meta = add(headLine, el('span', 'meta'));
      if (s.ace) add(meta, document.createTextNode(' ' + s.ace + ' ' + s.number));
      if (s.line) {
        add(meta, document.createTextNode(s.ace ? ', ' : ' '));
        var a = add(meta, el('a', null, 'line ' + s.line));
        a.href = '#L' + s.line;
        a.addEventListener('click', function () { markLine(s.line); });
      }
      if ((s.params || []).length) kv(box, 'params', 'parameters', s.params.join('; '));
      if (s.result !== undefined) kv(box, 'result', 'result', shown(s.result));
      if (failed) kv(box, 'failure', 'failed', s.failure);
      if ((s.changes || []).length) {
        var t = add(box, el('table', 'changes'));
        s.changes.forEach(function (c) {
          var r = add(t, el('tr'));
          add(r, el('td', 'field', c.field));
          add(r, el('td', 'before', shown(c.before)));
          add(r, el('td', 'arrow', '\u2192'));
          add(r, el('td', 'after', shown(c.after)));
        });
      }
      (s.items || []).forEach(function (item, k) {
        if (item.command !== undefined) {
          var line = add(box, el('div', 'command', commandLine(item)));
          if (item.note) add(line, el('span', 'note', ' [' + item.note + ']'));
        } else if (item.raised) {
          var raised = add(box, el('div', 'raised'));
          add(raised, el('div', 'raised-head', '! ' + item.object + ': ' + item.raised));
          renderSteps(raised, item.steps || [], id + '-' + k);
        }
      });
      (s.notes || []).forEach(function (n) { add(box, el('div', 'note', n)); });
      (s.warnings || []).forEach(function (w) { add(box, el('div', 'warning', 'warning: ' + w.message)); });
      if (s.kind === 'call' && s.ace === 'action' && !s.effect && !(s.notes || []).length) add(box, el('div', 'note', 'no effect'));
    });
  }

  // A phase's body: its steps, expanded from their block the first time it is opened.
  function fillBody(p, body) {
    if (!body.filled) {
      body.classList.add('expanding');
      body.filled = stepsOf(p).then(function (steps) {
        renderSteps(body, steps, 's' + p);
        body.classList.remove('expanding');
      }, function (e) {
        body.classList.remove('expanding');
        add(body, el('div', 'warning', 'this frame cannot be expanded here: ' + e.message));
      });
    }
    return body.filled;
  }

  var openPhases = new Set();  // the phases opened, kept open while scrolled away
  function phaseBox(p) {
    var phase = play.phases[p];
    var d = el('details', 'phase' + (phase.mark ? ' ' + phase.mark : ''));
    d.id = 'phase-' + p;
    var sum = add(d, el('summary'));
    add(sum, el('span', 'title', phase.title));
    add(sum, el('span', 'counts', phase.calls + (phase.calls === 1 ? ' call' : ' calls') + ', ' + phase.commands +
                                  (phase.commands === 1 ? ' command' : ' commands')));
    if (phase.mark === 'fail') add(sum, el('span', 'badge fail', 'failed expect'));
    else if (phase.mark === 'warn') add(sum, el('span', 'badge warn', 'warning'));
    var body = add(d, el('div', 'body'));
    d.addEventListener('toggle', function () {
      if (d.open) {
        openPhases.add(p);
        fillBody(p, body);
        showPicture(phase);
      } else {
        openPhases.delete(p);
      }
    });
    sum.addEventListener('mouseenter', function () { showPicture(phase); });
    if (openPhases.has(p)) d.open = true;
    return d;
  }
  var phaseList = windowed(timeline, play.phases.length, phaseBox, {estimate: 26});
  // The first frame with a picture shows until another is opened.
  for (var first = 0; first < play.phases.length; first++) {
    if (pictures.frames[String(play.phases[first].frame)]) { showPicture(play.phases[first]); break; }
  }

  function showStep(p, stepId) {
    openPhases.add(p);
    var d = reveal(phaseList, p);
    if (!d) return;
    d.open = true;
    fillBody(p, d.querySelector('.body')).then(function () {
      var target = document.getElementById(stepId) || d;
      target.scrollIntoView({block: 'center'});
      target.classList.add('flash');
      setTimeout(function () { target.classList.remove('flash'); }, 1500);
    });
  }

  // ---- The scene -------------------------------------------------------------------------

  var sceneBox = add(page, el('section', 'scene'));
  var sceneDetails = add(sceneBox, el('details'));
  sceneDetails.open = true;
  add(sceneDetails, el('summary', null, 'Scene ' + play.scene));
  var pre = add(sceneDetails, el('div', 'source'));
  var warningsByLine = {};
  problems.forEach(function (q) { if (q.line) (warningsByLine[q.line] = warningsByLine[q.line] || []).push(q.text); });
  var sceneLines = scene.text.split('\n');
  var markedLine = 0;
  var lineList = windowed(pre, sceneLines.length, function (i) {
    var n = i + 1;
    var row = el('div', 'line' + (badLines[n] ? ' ' + badLines[n] : '') + (n === markedLine ? ' marked' : ''));
    row.id = 'L' + n;
    add(row, el('span', 'ln', n));
    add(row, el('span', 'code', sceneLines[i]));
    if (warningsByLine[n]) row.title = warningsByLine[n].join('\n');
    return row;
  }, {estimate: 18});
  sceneDetails.addEventListener('toggle', schedule);
  function markLine(n) {
    if (!(n >= 1 && n <= sceneLines.length)) return;
    sceneDetails.open = true;
    markedLine = n;
    Array.prototype.forEach.call(pre.querySelectorAll('.line.marked'), function (r) { r.classList.remove('marked'); });
    var row = reveal(lineList, n - 1);
    if (row) row.classList.add('marked');
  }
  function markHash() { if (/^#L\d+$/.test(location.hash)) markLine(Number(location.hash.slice(2))); }
  window.addEventListener('hashchange', markHash);
  markHash();
})();
