// The play report's 3D panel: the frames kept as glTF ("gltf-data"), shown by the 3D
// view bundle ("scene3d-bundle", run the first time the panel opens) beside the frame's
// picture. Stepping to another frame keeps the view; a click on a mesh shows its node.
(function () {
  'use strict';
  var block = document.getElementById('gltf-data');
  if (!block) return;
  // {files: [base64, ...], frames: [{frame, engine, file}], note?}
  var data = JSON.parse(block.textContent);
  var picturesBlock = document.getElementById('picture-data');
  var pictures = picturesBlock ? JSON.parse(picturesBlock.textContent) : {pictures: [], frames: {}};
  var page = document.getElementById('page');
  var WIDTH = 640, HEIGHT = 480;

  function el(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }
  function add(parent, child) { parent.appendChild(child); return child; }
  function shown(v) { return Array.isArray(v) ? '[' + v.map(function (x) { return +(+x).toFixed(4); }).join(', ') + ']' : String(v); }

  var style = add(document.head, el('style'));
  style.textContent = '.scene3d .bar, .scene3d .toggles { display: flex; gap: .5em; align-items: center; margin: .4em 0; flex-wrap: wrap }' +
    '.scene3d .row3d { display: flex; gap: 1em; align-items: flex-start }' +
    '.scene3d .beside img { max-width: 320px; display: block } .scene3d .selected th { text-align: left; padding-right: 1em }' +
    '.scene3d canvas { border: 1px solid #8884; cursor: crosshair }';
  var box = add(page, el('section', 'scene3d'));
  box.id = 'scene3d';
  var details = add(box, el('details'));
  add(details, el('summary', null, '3D view (' + data.frames.length + ' frames kept)'));
  if (data.note) add(details, el('p', 'note', data.note));
  if (!data.frames.length) return;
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
  data.frames.forEach(function (f, i) {
    var o = add(pick, el('option', null, 'frame ' + f.frame + ' (' + f.engine + ')'));
    o.value = String(i);
  });

  var view = null, at = 0, busy = Promise.resolve();

  function bytesOf(base64) {
    var text = atob(base64), out = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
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
      return view.load(bytesOf(data.files[f.file])).then(function (names) {
        showCameras(names);
        showToggles();
        showPicture(f);
        stage.dataset.frame = String(f.frame);
      });
    });
    return busy;
  }

  function start() {
    if (view) return;
    // The bundle runs once, the first time a panel opens.
    var script = document.createElement('script');
    script.textContent = document.getElementById('scene3d-bundle').textContent;
    document.head.appendChild(script);
    view = window.OmbrixScene3D.create(stage, WIDTH, HEIGHT);
    window.OmbrixScene3D.shown = view;  // the panel's view, for a console (and the browser test)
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
