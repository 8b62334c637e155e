// The play report's script: lays out the play's JSON document (the data block
// "play-data") and the scene's text ("scene-data"). Frames are listed a chunk at a time
// as the timeline is scrolled, and a frame's calls are built only when it is opened, so
// that a play of many thousand frames opens at once.
(function () {
  'use strict';
  var play = JSON.parse(document.getElementById('play-data').textContent);
  var scene = JSON.parse(document.getElementById('scene-data').textContent);
  var picturesBlock = document.getElementById('picture-data');
  // {pictures: [data URI, ...], frames: {"3": [{engine, picture} or {engine, file}]}}
  var pictures = picturesBlock ? JSON.parse(picturesBlock.textContent) : {pictures: [], frames: {}};
  var page = document.getElementById('page');
  var CHUNK = 200;
  var MAX_SERIES = 10;

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }
  function add(parent, child) { parent.appendChild(child); return child; }
  window.OmbrixPage = {el: el, add: add};  // for the page's other scripts (the 3D panel's)
  // A value of the document as the trace writes it: numbers, arrays of numbers, texts.
  function shown(v) { return Array.isArray(v) ? '[' + v.join(', ') + ']' : String(v); }

  // ---- What the play holds ---------------------------------------------------------

  function forEachStep(steps, visit, phaseIndex, path) {
    steps.forEach(function (s, i) {
      var id = path + '-' + i;
      visit(s, phaseIndex, id);
      (s.items || []).forEach(function (item, k) {
        if (item.raised) forEachStep(item.steps || [], visit, phaseIndex, id + '-' + k);
      });
    });
  }
  function countCommands(steps) {
    var n = 0;
    steps.forEach(function (s) {
      (s.items || []).forEach(function (item) {
        if (item.command !== undefined) n++;
        else if (item.raised) n += countCommands(item.steps || []);
      });
    });
    return n;
  }

  var problems = [];        // {kind: 'fail'|'warn', text, line, phase, step}
  var badLines = {};        // line -> 'fail' | 'warn'
  var phaseMarks = [];      // phase index -> 'fail' | 'warn' | ''
  play.phases.forEach(function (phase, p) {
    phaseMarks[p] = '';
    forEachStep(phase.steps, function (s, pi, id) {
      if (s.kind === 'expect' && !s.passed) {
        problems.push({kind: 'fail', text: 'expect ' + s.text + ' does not hold: ' + s.failure, line: s.line, phase: p, step: id});
        badLines[s.line] = 'fail';
        phaseMarks[p] = 'fail';
      }
      (s.warnings || []).forEach(function (w) {
        problems.push({kind: 'warn', text: s.object + ': ' + w.message, line: s.line, phase: p, step: id});
        if (s.line && !badLines[s.line]) badLines[s.line] = 'warn';
        if (!phaseMarks[p]) phaseMarks[p] = 'warn';
      });
    }, p, 's' + p);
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
    var list = add(box, el('ul'));
    problems.forEach(function (q) {
      var li = add(list, el('li', q.kind));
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
    });
  }

  // ---- Objects -------------------------------------------------------------------------

  var objects = add(page, el('section', 'objects'));
  add(objects, el('h2', null, 'Objects'));
  var table = add(objects, el('table'));
  var head = add(table, el('tr'));
  ['name', 'type', '2D position', 'settings at the end'].forEach(function (h) { add(head, el('th', null, h)); });
  var finals = {};
  (play.final || []).forEach(function (f) { finals[f.name.split('#')[0]] = f; });
  play.objects.forEach(function (o) {
    var tr = add(table, el('tr'));
    add(tr, el('td', 'name', o.name));
    add(tr, el('td', null, o.type));
    add(tr, el('td', null, o.x + ', ' + o.y));
    var cell = add(tr, el('td'));
    var f = finals[o.name];
    if (f) {
      var names = Object.keys(f.fields);
      var d = add(cell, el('details'));
      add(d, el('summary', null, names.length + ' settings' + (f.destroyed ? ' (destroyed)' : '')));
      var dl = add(d, el('table', 'fields'));
      names.forEach(function (n) {
        var r = add(dl, el('tr'));
        add(r, el('td', 'field', n));
        add(r, el('td', null, shown(f.fields[n])));
      });
    }
  });

  // ---- Charts ----------------------------------------------------------------------------

  function isNumber(text) { return text !== '' && !/^0x/i.test(text) && isFinite(Number(text)); }
  // Ticks of any size in a few characters: 1500, 0.25, 2.0e+5.
  function tick(v) { return Math.abs(v) >= 1e5 ? v.toExponential(1) : String(+v.toPrecision(6)); }

  // For each object, each number among its settings that changed over the play: its
  // value at the end of every phase. A setting counts when a call changed it or when it
  // changed on two phases or more; its creation only sets where it starts, and a value
  // set once by the plug-in's own bookkeeping (the handle the engine gave) is no
  // setting of the author's.
  function settingSeries() {
    var byObject = {};
    var order = [];
    var P = play.phases.length;
    play.phases.forEach(function (phase, p) {
      forEachStep(phase.steps, function (s) {
        (s.changes || []).forEach(function (c) {
          // A step of several objects (the frame handlers) names each change's object.
          var owner = s.object, field = c.field;
          var named = /^(\S+#\d+): (.*)$/.exec(c.field);
          if (!owner && named) { owner = named[1]; field = named[2]; }
          if (!owner) return;
          var o = byObject[owner];
          if (!o) { o = byObject[owner] = {fields: {}, names: []}; order.push(owner); }
          var f = o.fields[field];
          var before = Number(c.before), after = Number(c.after);
          if (!f) {
            f = o.fields[field] = {values: new Array(P), first: before, changes: 0, phases: 0, lastPhase: -1, byCall: false, numeric: true};
            o.names.push(field);
          }
          // Addresses (written 0x...) and names of objects are no numbers to chart.
          if (!isNumber(c.before) || !isNumber(c.after)) f.numeric = false;
          f.values[p] = after;
          if (s.kind !== 'create' && after !== before) {
            f.changes++;
            if (f.lastPhase !== p) { f.phases++; f.lastPhase = p; }
            if (s.kind === 'call') f.byCall = true;
          }
        });
      }, p, '');
    });
    return order.map(function (name) {
      var o = byObject[name];
      var fields = o.names.filter(function (n) {
        var f = o.fields[n];
        return f.numeric && (f.byCall || f.phases >= 2);
      });
      fields.sort(function (a, b) { return o.fields[b].changes - o.fields[a].changes; });
      var shown = fields.slice(0, MAX_SERIES);
      var series = shown.map(function (n) {
        var f = o.fields[n];
        var v = f.first, out = new Array(P);
        for (var p = 0; p < P; p++) {
          if (f.values[p] !== undefined) v = f.values[p];
          out[p] = v;
        }
        return {name: n, values: out};
      });
      return {object: name, series: series, more: fields.length - shown.length};
    }).filter(function (c) { return c.series.length > 0; });
  }

  var palette = ['#1f77b4', '#d62728', '#2ca02c', '#ff7f0e', '#9467bd', '#8c564b', '#e377c2', '#17becf', '#7f7f7f', '#bcbd22'];
  var charts = add(page, el('section', 'charts'));
  add(charts, el('h2', null, 'Settings that changed over the play'));
  var grid = add(charts, el('div', 'chart-grid'));
  var titles = play.phases.map(function (p) { return p.title; });
  var chartData = settingSeries();
  if (!chartData.length) add(grid, el('p', 'none', 'No setting changed.'));
  chartData.forEach(function (c) {
    var card = add(grid, el('div', 'chart'));
    card.dataset.object = c.object;
    add(card, el('h3', null, c.object));
    var x = titles.map(function (t, i) { return i; });
    var data = [x].concat(c.series.map(function (s) { return s.values; }));
    var opts = {
      width: 560, height: 240,
      scales: {x: {time: false}},
      axes: [{values: function (u, ticks) { return ticks.map(function (t) { return titles[t] !== undefined ? titles[t] : ''; }); }},
             {size: 76, values: function (u, ticks) { return ticks.map(tick); }}],
      series: [{label: 'phase', value: function (u, v) { return v === null || titles[v] === undefined ? '' : titles[v]; }}]
        .concat(c.series.map(function (s, i) { return {label: s.name, stroke: palette[i % palette.length], width: 1.5, paths: uPlot.paths.stepped({align: 1})}; })),
    };
    new uPlot(opts, data, card);
    if (c.more > 0) add(card, el('p', 'more', c.more + ' more settings changed (see the timeline)'));
  });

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

  var phaseBoxes = [];
  function phaseBox(p) {
    var phase = play.phases[p];
    var d = el('details', 'phase' + (phaseMarks[p] ? ' ' + phaseMarks[p] : ''));
    d.id = 'phase-' + p;
    var sum = add(d, el('summary'));
    add(sum, el('span', 'title', phase.title));
    var calls = phase.steps.filter(function (s) { return s.kind === 'call' || s.kind === 'expect'; }).length;
    var commands = countCommands(phase.steps);
    add(sum, el('span', 'counts', calls + (calls === 1 ? ' call' : ' calls') + ', ' + commands + (commands === 1 ? ' command' : ' commands')));
    if (phaseMarks[p] === 'fail') add(sum, el('span', 'badge fail', 'failed expect'));
    else if (phaseMarks[p] === 'warn') add(sum, el('span', 'badge warn', 'warning'));
    var body = add(d, el('div', 'body'));
    d.addEventListener('toggle', function () {
      if (d.open && !body.hasChildNodes()) renderSteps(body, phase.steps, 's' + p);
      if (d.open) showPicture(phase);
    });
    sum.addEventListener('mouseenter', function () { showPicture(phase); });
    return d;
  }
  var sentinel = el('div', 'more-frames', '');
  function renderUpTo(limit) {
    var n = Math.min(limit, play.phases.length);
    for (var p = phaseBoxes.length; p < n; p++) phaseBoxes.push(timeline.insertBefore(phaseBox(p), sentinel));
    sentinel.textContent = phaseBoxes.length < play.phases.length
      ? (play.phases.length - phaseBoxes.length) + ' more phases below' : '';
  }
  add(timeline, sentinel);
  renderUpTo(CHUNK);
  if ('IntersectionObserver' in window) {
    new IntersectionObserver(function (entries) {
      if (entries.some(function (e) { return e.isIntersecting; })) renderUpTo(phaseBoxes.length + CHUNK);
    }).observe(sentinel);
  }
  sentinel.addEventListener('click', function () { renderUpTo(phaseBoxes.length + CHUNK); });
  // The first frame with a picture shows until another is opened.
  for (var first = 0; first < play.phases.length; first++) {
    if (pictures.frames[String(play.phases[first].frame)]) { showPicture(play.phases[first]); break; }
  }

  function showStep(p, stepId) {
    renderUpTo(p + 1);
    var d = phaseBoxes[p];
    d.open = true;
    var body = d.querySelector('.body');
    if (!body.hasChildNodes()) renderSteps(body, play.phases[p].steps, 's' + p);
    var target = document.getElementById(stepId) || d;
    target.scrollIntoView({block: 'center'});
    target.classList.add('flash');
    setTimeout(function () { target.classList.remove('flash'); }, 1500);
  }

  // ---- The scene -------------------------------------------------------------------------

  var sceneBox = add(page, el('section', 'scene'));
  var sceneDetails = add(sceneBox, el('details'));
  sceneDetails.open = true;
  add(sceneDetails, el('summary', null, 'Scene ' + play.scene));
  var pre = add(sceneDetails, el('div', 'source'));
  var warningsByLine = {};
  problems.forEach(function (q) { if (q.line) (warningsByLine[q.line] = warningsByLine[q.line] || []).push(q.text); });
  scene.text.split('\n').forEach(function (line, i) {
    var n = i + 1;
    var row = add(pre, el('div', 'line' + (badLines[n] ? ' ' + badLines[n] : '')));
    row.id = 'L' + n;
    add(row, el('span', 'ln', n));
    add(row, el('span', 'code', line));
    if (warningsByLine[n]) row.title = warningsByLine[n].join('\n');
  });
  function markLine(n) {
    var row = document.getElementById('L' + n);
    if (!row) return;
    sceneDetails.open = true;
    Array.prototype.forEach.call(document.querySelectorAll('.line.marked'), function (r) { r.classList.remove('marked'); });
    row.classList.add('marked');
  }
  if (location.hash && /^#L\d+$/.test(location.hash)) markLine(Number(location.hash.slice(2)));
})();
