// The 3D view of the play report, bundled with three.js into one script that the page
// keeps as text and runs only when a 3D panel is first opened: a frame's glTF in a
// canvas, orbit, pan and zoom, the game's cameras, the debugging groups shown or hidden,
// and a click that picks a node.
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

function create(container, width, height) {
  const renderer = new THREE.WebGLRenderer({antialias: true, preserveDrawingBuffer: true});
  renderer.setPixelRatio(1);
  renderer.setSize(width, height);
  container.appendChild(renderer.domElement);
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0.18, 0.2, 0.24);
  scene.add(new THREE.HemisphereLight(0xffffff, 0x404040, 2));
  const sun = new THREE.DirectionalLight(0xffffff, 1.5);
  sun.position.set(3, 10, 5);
  scene.add(sun);
  const free = new THREE.PerspectiveCamera(60, width / height, 0.1, 100000);
  free.position.set(0, 8, 20);
  const controls = new OrbitControls(free, renderer.domElement);
  let root = null, gameCameras = [], looking = null, hidden = {};
  const loader = new GLTFLoader();

  function draw() {
    const camera = looking || free;
    renderer.render(scene, camera);
  }
  controls.addEventListener('change', () => { looking = null; draw(); });

  // The debugging groups (node extras.debug) and the game's cameras of the file.
  function groups() {
    const out = [];
    if (root) root.traverse((o) => { if (o.userData && o.userData.debug) out.push(o); });
    return out;
  }

  return {
    canvas: renderer.domElement,
    // Shows a frame's file; the free view stays where it was, a game camera is looked
    // through again when the next frame has it.
    load(bytes) {
      return new Promise((resolve, reject) => {
        loader.parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), '', (gltf) => {
          if (root) scene.remove(root);
          root = gltf.scene;
          scene.add(root);
          gameCameras = gltf.cameras;
          for (const g of groups()) g.visible = !hidden[g.userData.debug];
          const name = looking && looking.name;
          looking = null;
          if (name) this.look(name);
          draw();
          resolve(gameCameras.map((c) => c.name));
        }, reject);
      });
    },
    // Looks through the game camera of that name; none: the free view.
    look(name) {
      const camera = gameCameras.find((c) => c.name === name) || null;
      if (camera) {
        camera.aspect = width / height;
        camera.updateProjectionMatrix();
        camera.updateMatrixWorld(true);
      }
      looking = camera;
      draw();
      return !!camera;
    },
    groups() { return groups().map((g) => ({kind: g.userData.debug, name: g.name})); },
    // Where the origin of the node of that name stands on the canvas (CSS pixels), or null.
    where(name) {
      let found = null;
      if (root) root.traverse((o) => { if (!found && o.userData && o.userData.name === name) found = o; });
      if (!found) return null;
      const p = new THREE.Vector3().setFromMatrixPosition(found.matrixWorld).project(looking || free);
      return {x: (p.x + 1) / 2 * width, y: (1 - p.y) / 2 * height};
    },
    show(kind, on) {
      hidden[kind] = !on;
      for (const g of groups()) if (g.userData.debug === kind) g.visible = on;
      draw();
    },
    // The node under a point of the canvas (CSS pixels from its top-left corner): the
    // nearest mesh hit, walked up to the node that carries the engine's fields.
    pick(x, y) {
      if (!root) return null;
      const ray = new THREE.Raycaster();
      ray.setFromCamera(new THREE.Vector2((x / width) * 2 - 1, 1 - (y / height) * 2), looking || free);
      const visible = [];
      root.traverseVisible((o) => { if (o.isMesh) visible.push(o); });
      for (const hit of ray.intersectObjects(visible, false)) {
        for (let o = hit.object; o; o = o.parent)
          if (o.userData && o.userData.fixedValue !== undefined && !o.userData.debug) {
            if (o.userData.kind === 'sky') break;
            return {name: o.name, fields: o.userData};
          }
      }
      return null;
    },
    draw,
  };
}

window.OmbrixScene3D = {create};
