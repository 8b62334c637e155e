// The play report's 3D panel: the frames kept as glTF ("gltf-data"), shown by the 3D
// view bundle ("scene3d-bundle", run the first time the panel opens) beside the frame's
// picture. Stepping to another frame keeps the view; a click on a mesh shows its node.
(function () {
  'use strict';
  var block = document.getElementById('gltf-data');
  if (!block) return;
  // Read when the panel first opens: {buffers: [base64, ...], documents: [glTF JSON, ...],
  // frames: [{frame, engine, document}], notes: [...]}. A document's bufferViews name
  // their bytes by index in buffers, and have no byteOffset.
  var data = null;
  var count = Number(block.dataset.frames);
  var picturesBlock = document.getElementById('picture-data');
  var pictures = null;
  var page = document.getElementById('page');
  var el = window.OmbrixPage.el, add = window.OmbrixPage.add;
  var WIDTH = 640, HEIGHT = 480;

  function shown(v) { return Array.isArray(v) ? '[' + v.map(function (x) { return +(+x).toFixed(4); }).join(', ') + ']' : String(v); }

  var style = add(document.head, el('style'));
  style.textContent = '.scene3d .bar, .scene3d .toggles { display: flex; gap: .5em; align-items: center; margin: .4em 0; flex-wrap: wrap }' +
    '.scene3d .row3d { display: flex; gap: 1em; align-items: flex-start }' +
    '.scene3d .beside img { max-width: 320px; display: block } .scene3d .selected th { text-align: left; padding-right: 1em }' +
    '.scene3d canvas { border: 1px solid #8884; cursor: crosshair }';
  var box = add(page, el('section', 'scene3d'));
  box.id = 'scene3d';
  var details = add(box, el('details'));
  add(details, el('summary', null, '3D view (' + count + (count === 1 ? ' frame' : ' frames') + ' kept)'));
  var notes = add(details, el('div', 'notes'));
  var bar = add(details, el('div', 'bar'));
  var previous = add(bar, el('button', null, '\u25c0 previous'));
  var pick = add(bar, el('select', 'frame'));
  var next = add(bar, el('button', null, 'next \u25b6'));
  add(bar, el('span', 'label', 'look through'));
  var cameraMenu = add(bar, el('select', 'camera'));
  var toggles = add(details, el('div', 'toggles'));
  var row = add(details, el('div', 'row3d'));
  var stage = add(row, el('div', 'stage'));
  var beside = add(row, el('div', 'beside'));
  var picture = add(beside, el('figure'));
  var selected = add(beside, el('div', 'selected'));

  var view = null, at = 0, busy = Promise.resolve();
  var decoded = [];  // buffer index -> its bytes, decoded once

  function bytesOf(base64) {
    var text = atob(base64), out = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
    return out;
  }

  // A frame's .glb put back together: its document, with the buffers its bufferViews
  // name laid one after the other (each at a multiple of 4) as the file's one buffer.
  function frameGlb(index) {
    var doc = JSON.parse(JSON.stringify(data.documents[data.frames[index].document]));
    var placed = {}, parts = [], length = 0;
    (doc.bufferViews || []).forEach(function (v) {
      if (placed[v.buffer] === undefined) {
        var bytes = decoded[v.buffer] || (decoded[v.buffer] = bytesOf(data.buffers[v.buffer]));
        length = (length + 3) & ~3;
        placed[v.buffer] = length;
        parts.push({at: length, bytes: bytes});
        length += bytes.length;
      }
      v.byteOffset = placed[v.buffer];
      v.buffer = 0;
    });
    length = (length + 3) & ~3;
    if (parts.length) doc.buffers = [{byteLength: length}];
    var json = new TextEncoder().encode(JSON.stringify(doc));
    var jsonLength = (json.length + 3) & ~3;
    var total = 12 + 8 + jsonLength + (parts.length ? 8 + length : 0);
    var out = new Uint8Array(total), words = new DataView(out.buffer);
    words.setUint32(0, 0x46546C67, true);  // "glTF"
    words.setUint32(4, 2, true);
    words.setUint32(8, total, true);
    words.setUint32(12, jsonLength, true);
    words.setUint32(16, 0x4E4F534A, true);  // "JSON", padded with spaces
    out.set(json, 20);
    out.fill(0x20, 20 + json.length, 20 + jsonLength);
    if (parts.length) {
      var bin = 20 + jsonLength;
      words.setUint32(bin, length, true);
      words.setUint32(bin + 4, 0x004E4942, true);  // "BIN", padded with zeros
      parts.forEach(function (p) { out.set(p.bytes, bin + 8 + p.at); });
    }
    return out;
  }

  function showPicture(f) {
    picture.textContent = '';
    var list = pictures.frames[String(f.frame)] || [];
    var p = list.filter(function (q) { return q.engine === f.engine; })[0];
    if (!p || p.picture === undefined) return;
    var img = add(picture, el('img'));
    img.src = pictures.pictures[p.picture];
    img.alt = 'picture of frame ' + f.frame;
    add(picture, el('figcaption', null, 'the engine\'s picture of frame ' + f.frame));
  }

  function showCameras(names) {
    var keep = cameraMenu.value;
    cameraMenu.textContent = '';
    add(cameraMenu, el('option', null, 'free view')).value = '';
    names.forEach(function (n) { add(cameraMenu, el('option', null, n)).value = n; });
    cameraMenu.value = names.indexOf(keep) >= 0 ? keep : '';
  }

  function showToggles() {
    if (toggles.hasChildNodes()) return;
    view.groups().forEach(function (g) {
      var label = add(toggles, el('label'));
      var box = add(label, el('input'));
      box.type = 'checkbox';
      box.checked = true;
      box.dataset.kind = g.kind;
      box.addEventListener('change', function () { view.show(g.kind, box.checked); });
      add(label, document.createTextNode(' ' + g.name.replace(/_/g, ' ')));
    });
  }

  function go(i) {
    at = Math.max(0, Math.min(data.frames.length - 1, i));
    pick.value = String(at);
    var f = data.frames[at];
    busy = busy.then(function () {
      return view.load(frameGlb(at)).then(function (names) {
        showCameras(names);
        showToggles();
        showPicture(f);
        stage.dataset.frame = String(f.frame);
      });
    });
    return busy;
  }

  function start() {
    if (data) return;
    data = JSON.parse(block.textContent);
    pictures = picturesBlock ? JSON.parse(picturesBlock.textContent) : {pictures: [], frames: {}};
    data.notes.forEach(function (n) { add(notes, el('p', 'note', n)); });
    data.frames.forEach(function (f, i) {
      add(pick, el('option', null, 'frame ' + f.frame + ' (' + f.engine + ')')).value = String(i);
    });
    if (!data.frames.length) { bar.remove(); toggles.remove(); row.remove(); return; }
    // The bundle runs once, the first time a panel opens.
    var script = document.createElement('script');
    script.textContent = document.getElementById('scene3d-bundle').textContent;
    document.head.appendChild(script);
    view = window.OmbrixScene3D.create(stage, WIDTH, HEIGHT);
    window.OmbrixScene3D.shown = view;  // the panel's view, for a console (and the browser test)
    window.OmbrixScene3D.frameGlb = frameGlb;  // a kept frame's file, put back together
    view.canvas.addEventListener('click', function (e) {
      var r = view.canvas.getBoundingClientRect();
      var hit = view.pick(e.clientX - r.left, e.clientY - r.top);
      selected.textContent = '';
      if (!hit) { add(selected, el('p', 'none', 'nothing there')); return; }
      add(selected, el('h4', null, hit.fields.name || hit.name));
      var table = add(selected, el('table'));
      Object.keys(hit.fields).forEach(function (k) {
        if (k === 'name') return;
        var tr = add(table, el('tr'));
        add(tr, el('th', null, k));
        add(tr, el('td', null, shown(hit.fields[k])));
      });
      selected.dataset.node = hit.fields.name || hit.name;
    });
    go(0);
  }

  details.addEventListener('toggle', function () { if (details.open) start(); });
  previous.addEventListener('click', function () { go(at - 1); });
  next.addEventListener('click', function () { go(at + 1); });
  pick.addEventListener('change', function () { go(Number(pick.value)); });
  cameraMenu.addEventListener('change', function () { view.look(cameraMenu.value); });
})();
