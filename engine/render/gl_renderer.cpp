/*
 * Draws one planned frame with OpenGL. draw() first fills the square render targets, then clears
 * the context's framebuffer, draws the camera views over it in the plan's order and reads the
 * picture back. drawView sets up a view's rectangle and orders its sky, opaque and blended items;
 * drawItem picks the program, sets uniforms, textures and render state, and issues the call. Gpu
 * holds the OpenGL objects kept between frames, and its `current` must match the program in use,
 * because uniforms are looked up by it. A sweep at the frame's end frees buffers nothing drew
 * from.
 */
#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/render/shaders/fixed_stages.h"
#include "engine/render/shaders/gl_programs.h"

namespace ombrix::render {
namespace {

// The engine's one light: white, from above, left and behind the viewer of a camera
// that looks along +Z, with a grey ambient light. Scenes have no lights of their own.
constexpr float kLightDirection[3] = {-0.40f, 0.80f, -0.45f};
constexpr float kAmbientLight = 0.35f;
constexpr float kLightIntensity = 0.65f;  // with the ambient light, a lit white face is white

// For Off the function itself does not matter: drawItem disables GL_DEPTH_TEST, and OpenGL then
// neither compares nor writes depth. The return after the switch answers a value outside the enum.
GLenum depthFunction(DepthTest test) {
  switch (test) {
    case DepthTest::Off: return GL_ALWAYS;
    case DepthTest::LessEqual: return GL_LEQUAL;
    case DepthTest::Equal: return GL_EQUAL;
    case DepthTest::Less: return GL_LESS;
    case DepthTest::NotEqual: return GL_NOTEQUAL;
    case DepthTest::GreaterEqual: return GL_GEQUAL;
    case DepthTest::Greater: return GL_GREATER;
    case DepthTest::Always: return GL_ALWAYS;
  }
  return GL_LEQUAL;
}

// No border colour is set anywhere here, so ClampToBorder samples OpenGL's default border,
// transparent black.
GLint wrapMode(Wrap wrap) {
  switch (wrap) {
    case Wrap::Repeat: return GL_REPEAT;
    case Wrap::ClampToEdge: return GL_CLAMP_TO_EDGE;
    case Wrap::ClampToBorder: return GL_CLAMP_TO_BORDER;
    case Wrap::Mirror: return GL_MIRRORED_REPEAT;
  }
  return GL_REPEAT;
}

void setEnabled(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

// A material whose shaders cannot run: its render state, in one unlit magenta.
DrawState magentaState(const DrawState& material) {
  DrawState s = material;
  s.lighting = false;
  s.vertexColour = VertexColour::None;
  s.ambient = s.diffuse = s.emissive = Colour{1, 0, 1, 1};
  s.shininess = 0;
  s.fog = false;
  s.combine = Combine::Modulate;
  // drawView has already chosen the pass from the item's own state, so a VertexAlpha item still
  // draws with the blended ones, only without blending. Add and Alpha stay as they are.
  if (s.blend == Blend::VertexAlpha || s.blend == Blend::AlphaTest) s.blend = Blend::Opaque;
  // Back to default slots, so that none of the material's own textures tints the magenta.
  for (TextureSlot& slot : s.slots) slot = TextureSlot{};
  return s;
}

}  // namespace

// The objects one OpenGL context holds for the renderer. They can only be made and deleted while
// that context is current, which the renderer sees to before it destroys this.
struct GlRenderer::Gpu {
  GLuint program = 0;  // the engine's own stages
  GLuint current = 0;  // the program in use, whose uniforms at() finds
  // Keyed by program as well as name, since a uniform may sit at another location in each program.
  // A name the program lacks is kept as -1, which the glUniform calls ignore.
  std::map<std::pair<GLuint, std::string>, GLint> uniforms;
  // Asks the driver only on the first use of a name in a program; later calls are one map lookup.
  GLint at(const char* name) {
    auto key = std::make_pair(current, std::string(name));
    auto it = uniforms.find(key);
    if (it == uniforms.end()) it = uniforms.emplace(std::move(key), glGetUniformLocation(current, name)).first;
    return it->second;
  }
  // Keeps `current` in step with glUseProgram; without that, at() would return locations that
  // belong to another program.
  void use(GLuint name) {
    glUseProgram(name);
    current = name;
  }
  // What every program of a view takes: set on the engine's program when the view
  // begins, and on a material's program before each of its draws.
  struct View {
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    float fogStart = 0, fogEnd = 0;
    Colour fogColour;
  } view;
  // glUniform calls write to the program in use, so the target program must be in use and named by
  // `current` before this runs.
  void applyView() {
    glUniformMatrix4fv(at("uProjection"), 1, GL_FALSE, glm::value_ptr(view.projection));
    glUniform3fv(at("uEye"), 1, glm::value_ptr(view.eye));
    glUniform1f(at("uFogStart"), view.fogStart);
    glUniform1f(at("uFogEnd"), view.fogEnd);
    glUniform4f(at("uFogColour"), view.fogColour.r, view.fogColour.g, view.fogColour.b, 1);
  }
  // What the engine's stages keep for a program's life: texture units and the light.
  void prepareProgram() {
    // A sampler uniform holds the number of a texture unit: uTexture2 reads unit 2, where drawItem
    // binds the material's slot 2.
    glUniform1i(at("uTexture0"), 0);
    glUniform1i(at("uTexture1"), 1);
    glUniform1i(at("uTexture2"), 2);
    glUniform1i(at("uTexture3"), 3);
    glUniform1f(at("uAmbientLight"), kAmbientLight);
    glUniform1f(at("uLightIntensity"), kLightIntensity);
    // The constant is not quite of unit length (0.16 + 0.64 + 0.2025 = 1.0025, squared), so it is
    // normalized before the upload.
    const glm::vec3 light = glm::normalize(glm::vec3(kLightDirection[0], kLightDirection[1], kLightDirection[2]));
    glUniform3fv(at("uLight"), 1, glm::value_ptr(light));
  }
  GlPrograms programs;  // the materials' shaders

  // One mesh on the GPU. `revision` is the vertex state last uploaded; `used` is set by each
  // lookup and cleared by sweep().
  struct Buffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t revision = 0;
    bool used = true;
  };
  std::map<uint64_t, Buffers> meshes;  // by mesh build

  struct Texture {
    GLuint name = 0;
    int width = 0, height = 0;
    uint64_t hash = 0;
    uint64_t frame = 0;  // the frame it was last checked in
  };
  // By image id. An entry stays until a plan releases its id, and one whose name is still 0
  // belongs to an image that had no pixels when asked for.
  std::map<uint16_t, Texture> textures;
  GLuint white = 0;

  // One sampler object for each set of settings met so far, kept until the renderer goes.
  std::map<std::tuple<int, int, int, float>, GLuint> samplers;
  bool anisotropic = false;
  // The driver's upper limits, read in the constructor; drawItem cuts a material's thickness to
  // them.
  float widestLine = 1, largestPoint = 1;

  struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
  };
  std::map<int, Target> targets;  // by size
  // draw() raises this before any texture is looked up, so the first frame is 1 and a new Texture,
  // with frame 0, counts as unchecked.
  uint64_t frame = 0;
  // clang-format off
  std::set<uint16_t> missing;     // ids noted missing this frame
  // clang-format on

  ~Gpu() {
    // OpenGL ignores the name 0 in these delete calls, so this also works when the constructor
    // gives up before the white texture exists.
    for (auto& [id, b] : meshes) {
      glDeleteVertexArrays(1, &b.vao);
      glDeleteBuffers(1, &b.vbo);
      glDeleteBuffers(1, &b.ibo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
    for (auto& [key, s] : samplers) glDeleteSamplers(1, &s);
    for (auto& [size, t] : targets) {
      glDeleteFramebuffers(1, &t.fbo);
      glDeleteTextures(1, &t.colour);
      glDeleteRenderbuffers(1, &t.depth);
    }
    glDeleteTextures(1, &white);
    glDeleteProgram(program);
  }

  // Finds or makes the sampler object for these settings. A bound sampler overrides the texture's
  // own parameters, so two materials can show one image with different wrapping and filtering.
  GLuint sampler(const Sampling& s, bool mipmaps) {
    auto key = std::make_tuple(int(s.wrap), mipmaps ? int(s.filter) : -1, s.anisotropy, s.lodBias);
    // `added` marks the first use of a key; its 0 is then filled in place through the iterator.
    auto [it, added] = samplers.try_emplace(key, 0);
    if (added) {
      glGenSamplers(1, &it->second);
      GLuint n = it->second;
      glSamplerParameteri(n, GL_TEXTURE_WRAP_S, wrapMode(s.wrap));
      glSamplerParameteri(n, GL_TEXTURE_WRAP_T, wrapMode(s.wrap));
      // Linear is the starting point. With mipmaps, Trilinear mixes the two nearest levels, so a
      // level of 1.5 takes half of level 1 and half of level 2, while the other filters read the
      // single nearest level.
      GLint minify = GL_LINEAR, magnify = GL_LINEAR;
      if (s.filter == Filter::Nearest) minify = mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST, magnify = GL_NEAREST;
      else if (mipmaps) minify = s.filter == Filter::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
      glSamplerParameteri(n, GL_TEXTURE_MIN_FILTER, minify);
      glSamplerParameteri(n, GL_TEXTURE_MAG_FILTER, magnify);
      glSamplerParameterf(n, GL_TEXTURE_LOD_BIAS, s.lodBias);
      // Without the extension this parameter is an OpenGL error, and 1 is the default already.
      if (anisotropic && s.anisotropy > 1) glSamplerParameterf(n, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(s.anisotropy));
    }
    return it->second;
  }

  // The texture of a host image, uploaded again when its pixels changed.
  GLuint texture(uint16_t id, const ImageSource& images, Notes& notes) {
    Texture& t = textures[id];
    // Each image's pixels are fetched and hashed at most once a frame, however many items show it.
    // Pixels that change after the first use in a frame, for instance in a hook, therefore show
    // from the next frame on.
    if (t.frame == frame && t.name) return t.name;
    ImagePixels pixels = images ? images(id) : ImagePixels{};
    // Returns 0, which drawItem replaces by the white texture. The frame is not marked, so every
    // item with this image asks the source again; `missing` keeps that to one note a frame.
    if (!pixels.rgba || pixels.width <= 0 || pixels.height <= 0) {
      if (missing.insert(id).second)
        notes.push_back("image " + std::to_string(id) + " not in the image bank: drawn white");
      return 0;
    }
    // Neither the id nor the pointer tells whether the pixels were rewritten in place, so their
    // contents are compared by hash.
    const uint64_t hash = pixelHash(pixels.width, pixels.height, pixels.rgba);
    // Marked before the early return, so that an unchanged image is not hashed again for the next
    // item.
    t.frame = frame;
    if (t.name && t.hash == hash) return t.name;
    if (!t.name) glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Allocates the storage anew, since the image may have another size than at the last upload.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba);
    // The smaller levels do not follow level 0 by themselves; without this a distant surface would
    // show the old picture.
    glGenerateMipmap(GL_TEXTURE_2D);
    t.width = pixels.width, t.height = pixels.height, t.hash = hash;
    return t.name;
  }

  // Finds the item's buffers, makes them for a mesh id seen for the first time, and sends the
  // vertices again when only the revision moved. The item must have a mesh, which drawView checks.
  Buffers& buffers(const DrawItem& item) {
    auto [it, added] = meshes.try_emplace(item.meshId);
    Buffers& b = it->second;
    b.used = true;
    if (added) {
      glGenVertexArrays(1, &b.vao);
      glGenBuffers(1, &b.vbo);
      glGenBuffers(1, &b.ibo);
      // The vertex array records the attribute layout and the index buffer bound while it is
      // current, so it comes first. Each glVertexAttribPointer takes the vertex buffer bound at
      // that moment.
      glBindVertexArray(b.vao);
      glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
      const auto stride = GLsizei(sizeof(Vertex));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
      glEnableVertexAttribArray(3);
      // Normalized: a byte of 0 to 255 reaches the shader as 0 to 1.
      glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
      // Indices are uploaded once per mesh id; only vertices may change under the same id.
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(item.mesh->indices.size() * sizeof(uint32_t)),
                   item.mesh->indices.data(), GL_STATIC_DRAW);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(item.mesh->vertices.size() * sizeof(Vertex)), item.mesh->vertices.data(),
                   GL_DYNAMIC_DRAW);
      b.revision = item.meshRevision;
    } else if (b.revision != item.meshRevision) {
      // Overwrites the vertices in the storage made at first, so a mesh must keep its vertex count
      // as long as it keeps its id. MeshCache gives a rebuilt mesh a new id, which leads to new
      // buffers instead.
      glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
      glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(item.mesh->vertices.size() * sizeof(Vertex)),
                      item.mesh->vertices.data());
      b.revision = item.meshRevision;
    }
    return b;
  }

  // Must run after all drawing of a frame, targets included. A mesh drawn in frame 5 but not in
  // frame 6 loses its buffers at the end of frame 6; one drawn in both only has its mark cleared.
  void sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (!it->second.used) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        it->second.used = false;
        ++it;
      }
    }
  }
};

// On any failure gpu_ stays or becomes null, which is what ok() and error() look at.
GlRenderer::GlRenderer(int width, int height) : context_(width, height) {
  if (!context_.ok()) return;
  gpu_ = std::make_unique<Gpu>();
  std::string error;
  GLuint vs = compileGlStage(GL_VERTEX_SHADER, kFixedVertexStage, error);
  GLuint fs = compileGlStage(GL_FRAGMENT_SHADER, kFixedPixelStage, error);
  gpu_->program = glCreateProgram();
  glAttachShader(gpu_->program, vs);
  glAttachShader(gpu_->program, fs);
  glLinkProgram(gpu_->program);
  // OpenGL keeps a shader marked for deletion until the program it is attached to lets it go, so
  // both can be given up right after linking.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(gpu_->program, GL_LINK_STATUS, &linked);
  if (!error.empty() || !linked) {
    gpu_.reset();
    return;
  }
  // prepareProgram writes uniforms, so the program has to be in use first.
  gpu_->use(gpu_->program);
  gpu_->prepareProgram();
  gpu_->anisotropic = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  // Filled with the lowest and the highest size; only the highest is kept.
  GLfloat range[2] = {1, 1};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
  gpu_->widestLine = std::max(1.0f, range[1]);
  glGetFloatv(GL_POINT_SIZE_RANGE, range);
  gpu_->largestPoint = std::max(1.0f, range[1]);
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &gpu_->white);
  glBindTexture(GL_TEXTURE_2D, gpu_->white);
  // A single level is the whole mipmap chain of a 1x1 texture, so samplers that read mipmaps
  // accept it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // Clockwise triangles are front faces, the reverse of OpenGL's default. The culling in drawItem
  // depends on it.
  glFrontFace(GL_CW);
}

GlRenderer::~GlRenderer() {
  // The deletes in ~Gpu act on the current context, so this renderer's own is made current first
  // and gpu_ is reset while it still is.
  if (gpu_) context_.bind();
  gpu_.reset();
}

bool GlRenderer::ok() const { return context_.ok() && gpu_ != nullptr; }
std::string GlRenderer::error() const {
  if (!context_.ok()) return context_.error();
  return gpu_ ? std::string() : "the engine's shaders did not build";
}

// Returns an empty picture when the renderer is not ok or the plan has another size than the
// context. Nothing is drawn or noted then, and the triangle count is 0.
Picture GlRenderer::draw(const FramePlan& plan, const ImageSource& images, Notes& notes, const BeforeDraw& before) {
  triangles_ = 0;
  if (!ok() || plan.width != context_.width() || plan.height != context_.height()) return {};
  ++gpu_->frame;
  gpu_->missing.clear();
  context_.bind();
  // Released before anything is drawn, so an id that is both released and shown in this plan gets
  // a new texture.
  for (uint16_t id : plan.releasedImages) {
    auto it = gpu_->textures.find(id);
    if (it == gpu_->textures.end()) continue;
    glDeleteTextures(1, &it->second.name);
    gpu_->textures.erase(it);
  }
  gpu_->use(gpu_->program);
  renderTargets(plan, images, notes);

  // renderTargets may have left one of its own framebuffers bound, so the context is bound again.
  context_.bind();
  glViewport(0, 0, plan.width, plan.height);
  // The scissor and the write masks also limit glClear. The last item drawn may have left colour
  // channels or depth writes off, and the clear would skip them.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(plan.background.r, plan.background.g, plan.background.b, plan.background.a);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Each view clears only the depth in its own rectangle, so a later view lies over the colours of
  // the earlier ones.
  for (const CameraView& view : plan.views) drawView(plan, view, images, notes, before, false);
  gpu_->sweep();
  return context_.read();
}

void GlRenderer::renderTargets(const FramePlan& plan, const ImageSource& images, Notes& notes) {
  // A render target shows the scene as the first camera of the stack sees it, drawn
  // before the frame, without the nodes whose material shows a render target.
  std::set<int> sizes;
  for (const CameraView& view : plan.views)
    for (const DrawItem& item : view.items)
      for (const TextureSlot& slot : item.state.slots)
        if (slot.renderTarget) sizes.insert(slot.renderTargetSize);
  for (int size : sizes) {
    // A target is made once for each size and kept for later frames; slots that ask for the same
    // size share it.
    auto [it, added] = gpu_->targets.try_emplace(size);
    Gpu::Target& t = it->second;
    if (added) {
      glGenTextures(1, &t.colour);
      glBindTexture(GL_TEXTURE_2D, t.colour);
      // With no pixels given this only allocates; the clear below fills it each frame.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glGenRenderbuffers(1, &t.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size, size);
      glGenFramebuffers(1, &t.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // A target's background is opaque, whereas the frame itself keeps the alpha of the plan's
    // background.
    glClearColor(plan.background.r, plan.background.g, plan.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!plan.views.empty()) {
      // A copy, since the plan is const. Only the rectangle changes: the projection stays the
      // camera's, so a wide view is squeezed into the square.
      CameraView square = plan.views.front();
      square.x = 0, square.y = 0, square.width = size, square.height = size;
      // drawView leaves the viewport alone when it draws into a target, so it is set here.
      glViewport(0, 0, size, size);
      drawView(plan, square, images, notes, {}, true);
    }
    glBindTexture(GL_TEXTURE_2D, t.colour);
    // The samplers read the smaller levels too, so they are made again after every drawing of the
    // target.
    glGenerateMipmap(GL_TEXTURE_2D);
  }
}

void GlRenderer::drawView(const FramePlan& plan, const CameraView& view, const ImageSource& images, Notes& notes,
                          const BeforeDraw& before, bool intoTarget) {
  if (!intoTarget) {
    // The rectangle from the top-left corner; OpenGL counts rows from the bottom.
    const int left = std::max(0, view.x), top = std::max(0, view.y);
    // For an 800x600 picture and a view at (-50, 500) of 400x200, the visible part runs from (0,
    // 500) to (350, 600).
    const int right = std::min(plan.width, view.x + view.width), bottom = std::min(plan.height, view.y + view.height);
    // A view wholly outside the picture ends here, and the hooks of its items are not called.
    if (right <= left || bottom <= top) return;
    // The viewport keeps the whole rectangle, so a view that sticks out is cut off and not
    // squeezed; the scissor does the cutting. In the example above the viewport starts at (-50,
    // -100) with size 400x200, and the scissor is 350x100 at (0, 0).
    glViewport(view.x, plan.height - (view.y + view.height), view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, plan.height - bottom, right - left, bottom - top);
    // The previous view's last item may have turned depth writes off, and this clear needs them
    // on.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // Fog runs from a quarter of the far distance to the far distance, 250 to 1000 for a far plane
  // of 1000, in the background's colour.
  gpu_->view = {view.projection, view.eye, view.farPlane / 4, view.farPlane, plan.background};
  gpu_->use(gpu_->program);
  gpu_->applyView();

  // The sky stands around the eye at half the far distance, whatever its radius: it
  // turns with the camera but never comes nearer.
  const glm::mat4 skyView = glm::mat4(glm::mat3(view.view));
  // Render targets call no hook, and neither does an item with a negative one. An empty function
  // is tested for because calling it would throw.
  auto tell = [&](const DrawItem& item) {
    if (!intoTarget && item.hook >= 0 && before) before(item.hook);
  };
  for (const DrawItem& item : view.sky) {
    tell(item);
    if (!item.mesh || item.part.count == 0) continue;
    // The largest absolute coordinate of the mesh's bounds, used as its radius. With a far plane
    // of 1000 and an extent of 10 the scale is 0.5 * 1000 / 10 = 50, which puts the sky at 500.
    float extent = 0;
    for (int i = 0; i < 3; ++i)
      extent = std::max({extent, std::fabs(item.mesh->bounds.min[i]), std::fabs(item.mesh->bounds.max[i])});
    DrawItem placed = item;
    // The scale stands right of the model matrix, so it acts on the mesh before the item's own
    // transform. An extent of 0 keeps scale 1 and avoids a division by zero.
    placed.model = item.model * glm::scale(glm::mat4(1.0f), glm::vec3(extent > 0 ? 0.5f * view.farPlane / extent : 1));
    drawItem(placed, skyView, images, notes, intoTarget);
  }
  // Opaque first, then what blends, each in the scene's order.
  for (int pass = 0; pass < 2; ++pass)
    for (const DrawItem& item : view.items) {
      // AlphaTest counts as opaque here, as drawItem does not turn on blending for it.
      const bool blends =
          item.state.blend == Blend::Add || item.state.blend == Blend::Alpha || item.state.blend == Blend::VertexAlpha;
      if (blends != (pass == 1)) continue;
      bool showsTarget = false;
      for (const TextureSlot& slot : item.state.slots) showsTarget = showsTarget || slot.renderTarget;
      // OpenGL leaves it undefined to sample a texture while drawing into it. Items that show a
      // target of any size are left out, before their hook is reached.
      if (intoTarget && showsTarget) continue;
      tell(item);
      if (item.mesh && item.part.count > 0) drawItem(item, view.view, images, notes, intoTarget);
    }
  glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::drawItem(const DrawItem& item, const glm::mat4& viewMatrix, const ImageSource& images, Notes& notes,
                          bool intoTarget) {
  Gpu& g = *gpu_;
  // A material's shaders, or the engine's own stages; a shader that did not compile or
  // link shows as flat magenta.
  const GlPrograms::Linked* shaded = nullptr;
  // Declared out here because `s` below may refer to it until the end of the method.
  DrawState magenta;
  if (item.program != nullptr && item.program->ok()) {
    shaded = &g.programs.use(*item.program, [&](unsigned name) {
      // at() looks uniforms up by `current`, so it must name this program before prepareProgram
      // runs.
      g.current = name;
      g.prepareProgram();
    });
    if (shaded->name == 0) {
      notes.push_back("a material's shaders do not link: " + shaded->error + "; drawn in magenta");
      shaded = nullptr;
    }
  }
  if (item.program != nullptr && shaded == nullptr) magenta = magentaState(item.state);
  const DrawState& s = item.program != nullptr && shaded == nullptr ? magenta : item.state;
  if (shaded != nullptr) {
    g.current = shaded->name;
    g.applyView();
  } else if (g.current != g.program) {
    // Needs no applyView: uniforms stay with their program, and drawView set the engine's program
    // when the view began.
    g.use(g.program);
  }
  glUniformMatrix4fv(g.at("uModel"), 1, GL_FALSE, glm::value_ptr(item.model));
  glUniformMatrix4fv(g.at("uView"), 1, GL_FALSE, glm::value_ptr(viewMatrix));
  // The inverse transpose keeps normals perpendicular to a surface that is scaled unevenly: a
  // scale of (2, 1, 1) multiplies normals by (0.5, 1, 1).
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
  glUniformMatrix3fv(g.at("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform1i(g.at("uNormalize"), s.normalizeNormals);
  glUniform1i(g.at("uLighting"), s.lighting);
  glUniform1i(g.at("uVertexColour"), int(s.vertexColour));
  glUniform4f(g.at("uAmbient"), s.ambient.r, s.ambient.g, s.ambient.b, s.ambient.a);
  glUniform4f(g.at("uDiffuse"), s.diffuse.r, s.diffuse.g, s.diffuse.b, s.diffuse.a);
  glUniform4f(g.at("uSpecular"), s.specular.r, s.specular.g, s.specular.b, s.specular.a);
  glUniform4f(g.at("uEmissive"), s.emissive.r, s.emissive.g, s.emissive.b, s.emissive.a);
  glUniform1f(g.at("uShininess"), s.shininess);
  glUniform1i(g.at("uGouraud"), s.gouraud);
  glUniform1i(g.at("uFog"), s.fog);
  glUniform1i(g.at("uCombine"), int(s.combine));
  glUniform1f(g.at("uCombineScale"), s.combineScale);
  glUniform1i(g.at("uBlend"), int(s.blend));
  const bool triangles = item.mesh->topology == Topology::Triangles;
  // Only triangle meshes can show as points; a line mesh stays lines whatever pointCloud says.
  const bool points = triangles && s.pointCloud;
  glUniform1i(g.at("uRoundPoints"), points && s.pointSmooth);

  // Texture slots: an image of the bank, the render target of its size, or white.
  static const char* const kHas[] = {"uHas0", "uHas1"};
  for (int slot = 0; slot < materials::kSlotCount; ++slot) {
    const TextureSlot& t = s.slots[size_t(slot)];
    GLuint name = 0;
    bool mipmaps = true;
    // The slot's unit is made active before its texture is found: a texture uploaded
    // now is bound while it is filled, and on another unit it would replace the texture
    // an earlier slot just bound there (a light map's first picture would show its
    // second image twice).
    glActiveTexture(GLenum(GL_TEXTURE0 + slot));
    if (t.renderTarget) {
      auto it = g.targets.find(t.renderTargetSize);
      // Otherwise the name stays 0, and the slot white, while a target is being drawn or when none
      // of this size exists.
      if (!intoTarget && it != g.targets.end()) name = it->second.colour;
    } else if (t.image) {
      // Image id 0 means no image: the slot reads white and nothing is noted.
      name = g.texture(t.image, images, notes);
    }
    glBindTexture(GL_TEXTURE_2D, name ? name : g.white);
    glBindSampler(GLuint(slot), g.sampler(t.sampling, mipmaps));
    // Only the first two slots have such a flag. It is 0 for a missing image as well as for an
    // empty slot.
    if (slot < 2) glUniform1i(g.at(kHas[slot]), name != 0);
  }
  if (shaded != nullptr) {
    // A shader's samplers past the material's four slots read white.
    for (const auto* stage : {item.program->vertex.get(), item.program->pixel.get()})
      for (const shaders::Sampler& sampler : stage ? stage->samplers : std::vector<shaders::Sampler>{})
        if (sampler.slot >= materials::kSlotCount) {
          // Bound anew for each item, since the unit may still hold what was bound to it earlier.
          glActiveTexture(GLenum(GL_TEXTURE0 + sampler.slot));
          glBindTexture(GL_TEXTURE_2D, g.white);
          glBindSampler(GLuint(sampler.slot), g.sampler(Sampling{}, true));
        }
    // Behind a material's vertex shader the fixed pixel stage takes its COLOR0 as it is.
    if (!shaded->fixedVertex) {
      // These override the values set from the material above, so they have to come after them.
      glUniform1i(g.at("uGouraud"), 1);
      glUniform1i(g.at("uFog"), 0);
    }
  }
  glActiveTexture(GL_TEXTURE0);

  // Render state.
  if (s.cullBack || s.cullFront) {
    glEnable(GL_CULL_FACE);
    // With both set, no triangle shows, but line meshes still do, since culling concerns polygons
    // only.
    glCullFace(s.cullBack && s.cullFront ? GL_FRONT_AND_BACK : s.cullBack ? GL_BACK : GL_FRONT);
  } else {
    glDisable(GL_CULL_FACE);
  }
  setEnabled(GL_DEPTH_TEST, s.depth != DepthTest::Off);
  glDepthFunc(depthFunction(s.depth));
  // What adds light writes no depth, so what lies behind it still shows.
  glDepthMask(s.depthWrite && s.blend != Blend::Add ? GL_TRUE : GL_FALSE);
  glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
  setEnabled(GL_MULTISAMPLE, s.multisample);
  setEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE, s.alphaToCoverage);
  // What ends up on screen as lines: a line mesh, or wireframe triangles that are not shown as
  // points.
  const bool lines = !triangles || (s.wireframe && !s.pointCloud);
  setEnabled(GL_LINE_SMOOTH, s.lineSmooth && lines);
  if (s.blend == Blend::Add) {
    glEnable(GL_BLEND);
    // Adds the colour to what is there, with alpha left out of account: 0.4 over 0.5 gives 0.9,
    // and sums above 1 are held at 1.
    glBlendFunc(GL_ONE, GL_ONE);
  } else if (s.blend == Blend::Alpha || s.blend == Blend::VertexAlpha || (s.lineSmooth && lines)) {
    // Smoothed lines need blending even in an opaque material, because OpenGL puts their edge
    // coverage into alpha.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  // The mode affects triangles only, and points win over wireframe.
  glPolygonMode(GL_FRONT_AND_BACK, points ? GL_POINT : s.wireframe ? GL_LINE : GL_FILL);
  // One thickness serves lines and points, each cut to its own limit.
  glLineWidth(std::min(s.thickness, g.widestLine));
  glPointSize(std::min(s.thickness, g.largestPoint));

  Gpu::Buffers& b = g.buffers(item);
  glBindVertexArray(b.vao);
  // The last argument is a byte offset into the bound index buffer: a part that starts at index 6
  // starts at byte 24.
  glDrawElements(triangles ? GL_TRIANGLES : GL_LINES, GLsizei(item.part.count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(uintptr_t(item.part.first) * sizeof(uint32_t)));
  // Three indices make a triangle. Lines are not counted, wireframe and point drawing are, and so
  // are the passes into render targets.
  if (triangles) triangles_ += item.part.count / 3;
}

}  // namespace ombrix::render
