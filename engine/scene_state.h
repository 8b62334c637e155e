// The engine's scene: every node it holds, read from the node's RunData after each
// update command, composed with its parents, and the camera stack.
//
// How a renderer reads it. The scene knows nothing of a drawing API. A renderer gets
// the engine's `const SceneState&` (RecordingEngine::scene()) and registers once as the
// engine's FrameDrawer (RecordingEngine::setDrawer). In every frame's handler the
// engine composes the scene and runs collisions and picking; in the display step, after
// the frame's events, it calls FrameDrawer::drawFrame(scene, draws) once; the drawer
// walks `scene.cameraStack()` in order and, for each camera, `scene.drawList(camera)`
// (the nodes the camera's culling keeps): it calls `draws.beforeDraw(item)` right before
// it draws an item (the engine calls the material cache's shader-constants callback
// there) and draws the item's node with the item's material, its mesh taken from
// `scene.geometry()`, the same the picks and collisions hit. Without a drawer
// the engine walks the same lists itself, so the callbacks and the statistics are the
// same with and without pictures.
//
//   node.kind                    what it is; node.read says whether its settings were read
//   node.world                   model matrix, parents composed (left-handed, Y up, +Z ahead)
//   node.trulyVisible            visible together with all its parents
//   node.shapeType, shape, water, sky*, dome*, camera, viewport   the kind's settings as
//                                last read (the plug-ins' own records where they fit)
//   node.shapeRevision           grows whenever the mesh must be rebuilt (shapeChanged set,
//                                or any shape or grid setting changed): cache meshes on it
//   node.materials               one slot per mesh material; slot.record null = none
//   scene.viewMatrix(camera), scene.projectionMatrix(camera), scene.viewport(camera)
//   scene.time(), scene.frame()  the frame's time in seconds and its number
//   scene.releasedImages()       host images let go since the last frame (ReleaseImage): drop
//                                what was built from them before drawing; an id may come back
//                                as another image
//
// Mesh sizes. The tessellation counts are bounded here (meshCounts) and the triangle
// statistics are the sum of DrawItem::triangles of the items handed to beforeDraw: a mesh
// generator builds exactly the counts meshCounts gives, so the statistics match what is
// drawn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "camera/layout.h"
#include "engine/engine_records.h"
#include "framework/engine_link.h"
#include "materials/layout.h"
#include "primitive/layout.h"
#include "sky/layout.h"
#include "water/layout.h"

namespace ombrix::geometry {
class SceneGeometry;
}

namespace ombrix::shaders {
struct Program;
}

namespace ombrix::engine {

// The kind of a node, known from the update command that brought it; what each kind is
// (its RunData, its handle, how it is drawn) is its row in node_kinds.h.
enum class NodeKind : uint8_t { Camera = 0, Primitive = 1, Water = 2, Sky = 3 };

// One material slot of a node's mesh: the handle the node set (0 = none) and the record
// it names, read in place. The record is null when no live material cache holds it.
struct MaterialSlot {
  int32_t handle = 0;
  const materials::MaterialRecord* record = nullptr;
};

// A camera's settings as the engine reads them, plus the results it derives.
struct CameraSettings {
  // clang-format off
  glm::vec3 target{0, 0, 1};   // the point looked at, world coordinates
  glm::vec3 upVector{0, 1, 0};
  float fieldOfView = 0;       // radians
  float aspectRatio = 0;       // 0 or not finite: the viewport's
  float nearPlane = 0;
  float farPlane = 0;
  bool bindTargetAndRotation = false;
  camera::LastSet lastSet = camera::LastSet::None;
  bool constantPick = false;
  // clang-format on
};

// The camera's frame rectangle, in window pixels.
struct Viewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The bounded tessellation of a mesh. A mesh generator builds exactly these counts;
// settings outside the bounds are clamped (a huge count cannot exhaust memory).
struct MeshCounts {
  int32_t segments = 0;      // around (sphere, cylinder, cone, tube, dome), tiles X (plane, water)
  int32_t rings = 0;         // sphere and dome rings, tiles Y (plane, water)
  int32_t headSegments = 0;  // arrow: the cone head's segments (segments: the shaft's)
};

class SceneState {
 public:
  // The address of a node's 32-bit NodeHandle field in its RunData.
  using HandleLocator = std::function<void*(void* nodeRunData)>;
  // The locator of a field of the plug-in's typed RunData record:
  //   scene.locateHandles(kPrimitiveIdentifier, SceneState::handleField(&PrimitiveRunData::handle));
  template <class Record, class Field>
  static HandleLocator handleField(Field Record::*field) {
    static_assert(sizeof(Field) == 4, "a NodeHandle is 32 bits");
    return [field](void* runData) -> void* { return &(static_cast<Record*>(runData)->*field); };
  }

  static constexpr int32_t kFirstHandle = 0x6E000001;
  // A mesh never has more material slots than this; SetNodeMaterial beyond is ignored.
  static constexpr int32_t kMaxMaterialSlots = 4096;

  struct Node {
    // clang-format off
    void* runData = nullptr;
    uint32_t identifier = 0;    // the node's plug-in
    int32_t handle = 0;
    EngineCommand updateCommand = EngineCommand::UpdatePrimitive;
    UpdateCallback callback = nullptr;  // the last non-null one its update commands carried
    int updates = 0;            // update commands received
    EngineNodeRecord* record = nullptr;  // what collision records point at

    // ---- as read from the RunData at the last update command -----------------------
    NodeKind kind = NodeKind::Primitive;
    bool read = false;           // false: the RunData is too small for its kind; nothing read
    int32_t fixedValue = 0;
    std::string name;            // the engine's name of the node (pick results)
    glm::vec3 position{0};       // relative to the parent
    glm::vec3 rotation{0};       // degrees, applied X, then Y, then Z
    glm::vec3 scale{1};
    bool visible = true;
    int16_t culling = 0;         // a node::CullingMode
    bool debug = false;          // draw bounds, collision ellipsoid and axes
    bool useCollisions = false;
    glm::vec3 collisionRadius{0};
    glm::vec3 collisionTranslation{0};
    int32_t parentFixedValue = 0;  // the node's parent field (for the trace)

    primitive::PrimitiveType shapeType = primitive::PrimitiveType::Cube;
    primitive::ShapeParameters shape{};
    water::WaterSettings water{};
    sky::SkyType skyType = sky::SkyType::Box;
    uint16_t skyFaces[6] = {};   // top, bottom, left, right, front, back: host image ids
    uint16_t skyDome = 0;
    int32_t domeHorizontalResolution = 0;
    int32_t domeVerticalResolution = 0;
    float domeTextureHeight = 0;
    float domeSpherePart = 0;
    float domeRadius = 0;
    CameraSettings camera{};
    Viewport viewport{};
    uint32_t shapeRevision = 0;

    // ---- kept by the engine ----------------------------------------------------------
    const Node* parent = nullptr;  // set by SetParentNode
    std::vector<MaterialSlot> materials;
    glm::mat4 world{1};            // composed with the parents
    bool trulyVisible = true;
    int picks = 0;                 // mouse picks done for this camera
    bool dirty = true;             // world and trulyVisible wait for the next composition
    bool gone = false;             // left the scene; kept until the frame that held it ends
    std::vector<Node*> children;   // the nodes whose parent it is
    // clang-format on
  };

  // One draw of a frame: a node's mesh part with the material of its slot.
  struct DrawItem {
    const Node* node;
    int32_t slot;                               // -1: a node drawn without material slots (sky)
    const materials::MaterialRecord* material;  // null: the engine's default material
    int64_t triangles;
  };

  SceneState();
  ~SceneState();
  SceneState(const SceneState&) = delete;
  SceneState& operator=(const SceneState&) = delete;

  void locateHandles(uint32_t pluginIdentifier, HandleLocator locator);
  void locateHandle(const void* nodeRunData, HandleLocator locator);
  // Off: nodes are held but no handle is assigned or written (tests that script it).
  void setAssignHandles(bool on) { assignHandles_ = on; }

  // An update command: adds the node on its first one, then writes its handle. The
  // engine then reads the node's settings (read()).
  Node& admit(void* runData, uint32_t identifier, int32_t fixedValue, EngineCommand code, UpdateCallback callback);
  // Reads the node's settings from its RunData of `size` bytes through its kind's layout.
  void read(Node& node, int32_t size);
  // Reads again, from every node's RunData, what its object changes without an update
  // command (the camera's rectangle): at every frame, once every node held is live.
  void readEveryFrame();
  // RemoveNode: false when no node has that handle. Its children lose their parent.
  bool remove(int32_t handle);
  // The node of that RunData leaves (its object is gone); false when none. The node
  // itself is kept, marked gone, until releaseGone(): what a frame's walk holds of it
  // stays readable while callbacks into the game remove nodes.
  bool forget(const void* runData);
  void releaseGone();

  const Node* find(const void* runData) const;
  const Node* findByHandle(int32_t handle) const;
  // The node whose engine record (Node::record) lies at that address, or null.
  const Node* findByRecord(const void* record) const;
  Node* findMutable(const void* runData);
  Node* findByHandleMutable(int32_t handle);
  std::vector<const Node*> nodes() const;  // in the order they joined
  size_t size() const { return nodes_.size(); }

  // The engine's record of the node owned by the object with that FixedValue; it
  // stays valid as long as the scene, also after the node left.
  EngineNodeRecord* recordFor(int32_t fixedValue);

  // ---- parents ------------------------------------------------------------------------
  // False when the parent is not a node of this scene or would close a loop.
  bool setParent(Node& node, const Node* parent);

  // ---- composition ----------------------------------------------------------------------
  // Brings the world matrix and true visibility of every node that changed (read,
  // re-parented, a parent removed) up to date with its parent chain, and its children's
  // with it: the cost is that of what changed, not of the scene. compose(node) is the
  // same: a node is current once every change is composed.
  void compose();
  void compose(const Node&) { compose(); }
  // A node's settings were changed outside read(): compose it again.
  void touch(Node& node);
  // The node's local matrix from its position, rotation and scale.
  static glm::mat4 localMatrix(const Node& node);
  // World position, rotation (degrees) and scale taken apart from the world matrix.
  static glm::vec3 absolutePosition(const Node& node);
  static glm::vec3 absoluteRotation(const Node& node);
  static glm::vec3 absoluteScale(const Node& node);

  // ---- cameras --------------------------------------------------------------------------
  // The stack of camera entries, in order; an entry names a camera's RunData (a camera
  // may stand more than once; an entry whose camera is not a node of the scene is skipped
  // by the drawing).
  const std::vector<const void*>& cameraStack() const { return stack_; }
  void insertInStack(const void* camera, int32_t index);  // -1 or past the end appends
  void removeFromStackAt(int32_t index);                  // an index outside is ignored
  void removeFromStack(const void* camera);
  std::string stackPositions(const void* camera) const;  // "0,2"
  // Whether a stack entry's node draws: a camera of the scene whose settings were read
  // and that is truly visible. A hidden camera (its own visibility off, "Hide", or a
  // hidden parent) keeps its place in the stack but draws nothing, neither the whole
  // picture nor its inset, and counts no triangles.
  static bool cameraDraws(const Node* camera);
  // The camera's target, with target and rotation bound as the camera's marker says.
  static glm::vec3 cameraTarget(const Node& camera);
  glm::mat4 viewMatrix(const Node& camera) const;
  glm::mat4 projectionMatrix(const Node& camera) const;
  Viewport viewport(const Node& camera) const;  // the camera's rectangle, else the window
  // The host window's client area, which the engine draws into: 640 x 480 until it is
  // given, and given again whenever the window changes size. A renderer's picture takes
  // the size once it is given (windowGiven()); a camera without a size fills it.
  void setWindowSize(int32_t width, int32_t height) {
    window_ = {0, 0, width, height};
    windowGiven_ = true;
  }
  const Viewport& window() const { return window_; }
  bool windowGiven() const { return windowGiven_; }

  // ---- meshes ---------------------------------------------------------------------------
  static MeshCounts meshCounts(const Node& node);
  static int64_t triangleCount(const Node& node);      // of the whole mesh
  static int32_t materialSlotCount(const Node& node);  // parts of the mesh
  // What a camera draws in a frame: the sky first, then every truly visible node that
  // draws and that its culling mode keeps for this camera (docs/engine.md), one item per
  // material slot of the mesh.
  std::vector<DrawItem> drawList(const Node& camera) const;

  // ---- geometry -----------------------------------------------------------------------------
  // The nodes' meshes, bounds and the broad phase (engine/geometry/scene_geometry.h): a
  // cache of the scene's, brought up to date as the scene changes.
  geometry::SceneGeometry& geometry() const { return *geometry_; }

  // ---- time -------------------------------------------------------------------------------
  int frame() const { return frame_; }
  double time() const { return frameRate_ > 0 ? double(frame_) / frameRate_ : 0.0; }
  int32_t frameRate() const { return frameRate_; }
  void setFrameRate(int32_t rate) { frameRate_ = rate; }
  void nextFrame() { ++frame_; }

  // ---- images ----------------------------------------------------------------------------
  void releaseImage(uint16_t id) { released_.push_back(id); }
  const std::vector<uint16_t>& releasedImages() const { return released_; }
  void clearReleasedImages() { released_.clear(); }

  // The material record a handle names, when a live material cache holds it. The engine
  // sets how it tells.
  using MaterialResolver = std::function<const materials::MaterialRecord*(int32_t handle)>;
  void setMaterialResolver(MaterialResolver resolver) { resolveMaterial_ = std::move(resolver); }
  const materials::MaterialRecord* resolveMaterial(int32_t handle) const;
  // Re-reads every slot's record through its handle (the engine does before each frame).
  void resolveMaterials();

 private:
  void* handleAddress(const Node& node) const;

  void markDirty(Node& node);
  void unlinkParent(Node& node);

  std::vector<std::unique_ptr<Node>> nodes_;
  std::unordered_map<const void*, Node*> byRunData_;
  std::unordered_map<int32_t, Node*> byHandle_;
  std::unordered_map<const void*, Node*> byRecord_;
  std::vector<std::unique_ptr<Node>> gone_;
  std::vector<Node*> dirty_;
  std::unique_ptr<geometry::SceneGeometry> geometry_;
  std::map<uint32_t, HandleLocator> byIdentifier_;
  std::map<const void*, HandleLocator> byObject_;
  std::map<int32_t, std::unique_ptr<EngineNodeRecord>> records_;
  std::vector<const void*> stack_;
  std::vector<uint16_t> released_;
  Viewport window_{0, 0, 640, 480};
  bool windowGiven_ = false;
  MaterialResolver resolveMaterial_;
  int32_t nextHandle_ = kFirstHandle;
  bool assignHandles_ = true;
  int frame_ = 0;
  int32_t frameRate_ = 60;
};

// What the engine hands a drawer for the frame: it is called right before each item is
// drawn. The engine counts the item's triangles for the statistics there and calls the
// shader-constants callback of a material that uses a shader.
class DrawHooks {
 public:
  virtual void beforeDraw(const SceneState::DrawItem& item) = 0;
  // The shader program the item's material draws with; null: its fixed colours.
  virtual const shaders::Program* programOf(const SceneState::DrawItem&) { return nullptr; }

 protected:
  ~DrawHooks() = default;
};

// A renderer: draws one frame of the scene, camera by camera in stack order, calling
// hooks.beforeDraw for every item it draws.
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void drawFrame(const SceneState& scene, DrawHooks& hooks) = 0;
};

}  // namespace ombrix::engine
