// The compiler on this build: the platform's language read by glslang's HLSL front end
// (in its DX9-compatible mode, semantics kept as decorations), the SPIR-V turned into
// GLSL by SPIRV-Cross, and the interfaces rewritten to the engine's slots.
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/shaders/compiler.h"
#include "engine/shaders/semantics.h"

namespace ombrix::shaders {
namespace {

// glslang keeps process-wide tables: set up once, released when the process ends.
struct Process {
  // toSpirv reaches this through ensureProcess before it builds its first TShader, because glslang
  // needs its tables set up by then.
  Process() { glslang::InitializeProcess(); }
  ~Process() { glslang::FinalizeProcess(); }
};
// A function-local static is built on the first call, with the language guarding against threads
// that race for it, and destroyed at normal process exit.
void ensureProcess() { static Process process; }

// GLSL allows one main and rewritten needs that name for its wrapper, so the translated main is
// renamed to this.
constexpr const char* kUserMain = "ombrix_user_main";
// vertexOutputs and pixelInputs put these prefixes on interface names, and rewritten finds the
// declarations again by searching the GLSL text for them, so both sides must use the same strings.
constexpr const char* kOutPrefix = "ombrix_out_";
constexpr const char* kInPrefix = "ombrix_in_";
constexpr const char* kIdentifier = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

std::string trim(std::string s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  const size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// glslang's log: "ERROR: 0:4: 'colour' : unknown variable" per error, then a count.
std::vector<Problem> problemsOf(const std::string& log, const std::string& origin) {
  std::vector<Problem> problems;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("ERROR: ", 0) != 0) continue;
    const std::string rest = line.substr(7);
    const size_t first = rest.find(':');
    const size_t second = first == std::string::npos ? std::string::npos : rest.find(':', first + 1);
    if (second == std::string::npos) continue;  // "ERROR: 4 compilation errors."
    int number = 0;
    // stoi throws when the field between the colons is no number or too large for an int; such a
    // line is skipped.
    try {
      number = std::stoi(rest.substr(first + 1, second - first - 1));
    } catch (...) {
      continue;
    }
    problems.push_back({origin, number, trim(rest.substr(second + 1)), {}});
  }
  if (problems.empty()) problems.push_back({origin, 0, trim(log).empty() ? "the compiler refused it" : trim(log), {}});
  return problems;
}

// Owns the SPIRV-Cross context, and through it the parsed module, the compiler, the resource lists
// and the returned strings. Copying is deleted because two copies would destroy the same context
// twice.
struct Cross {
  spvc_context context = nullptr;
  spvc_compiler compiler = nullptr;
  std::string error;
  Cross() { spvc_context_create(&context); }
  ~Cross() { spvc_context_destroy(context); }
  Cross(const Cross&) = delete;
  Cross& operator=(const Cross&) = delete;
  // Copies the message at once, because the context owns the string and a later error replaces it.
  bool failed(spvc_result result) {
    if (result == SPVC_SUCCESS) return false;
    error = spvc_context_get_last_error_string(context);
    return true;
  }
};

// The vector is a copy, but the name in each entry still points into the context, so entries must
// not outlive the Cross they came from.
std::vector<spvc_reflected_resource> resourcesOf(spvc_resources resources, spvc_resource_type type) {
  const spvc_reflected_resource* list = nullptr;
  size_t count = 0;
  spvc_resources_get_resource_list_for_type(resources, type, &list, &count);
  return std::vector<spvc_reflected_resource>(list, list + count);
}

std::string semanticOf(spvc_compiler compiler, SpvId id) {
  const char* s = spvc_compiler_get_decoration_string(compiler, id, SpvDecorationUserSemantic);
  return s ? s : "";
}

// The GLSL expression that widens an interface value of `type` to a float4 slot.
std::string widened(const std::string& type, const std::string& name) {
  // The size is read off the type's last character: vec2 gives 2, ivec3 gives 3, while float and
  // int end in a letter and give 1. An empty type counts as four wide. A vec2 named uv becomes
  // vec4(vec2(uv), 0.0, 1.0).
  const char last = type.empty() ? '4' : type.back();
  const int size = (last >= '2' && last <= '4') ? last - '0' : 1;
  const std::string asFloat = size == 1 ? "float(" + name + ")" : "vec" + std::to_string(size) + "(" + name + ")";
  switch (size) {
    case 1: return "vec4(" + asFloat + ", 0.0, 0.0, 1.0)";
    case 2: return "vec4(" + asFloat + ", 0.0, 1.0)";
    case 3: return "vec4(" + asFloat + ", 1.0)";
    default: return asFloat;
  }
}

// Compiles one stage in a fixed order: toSpirv parses and links, then toGlsl lists constants and
// samplers, fits inputs and outputs to the engine's slots, translates, and hands the text to
// rewritten. The steps pass results on through registers_, slots_ and out_, so their order
// matters. Vertex and pixel stages are compiled apart and meet through slotOf, which gives a
// semantic the same slot on both sides.
class StageCompiler {
 public:
  explicit StageCompiler(const Source& source) : source_(source) { out_.stage = source.stage; }

  // Moves out_ away, so an object serves for one run. A stage with problems carries no GLSL.
  CompiledStage run() {
    std::vector<uint32_t> spirv;
    if (!toSpirv(spirv)) return std::move(out_);
    toGlsl(spirv);
    if (!out_.ok()) out_.glsl.clear();
    return std::move(out_);
  }

 private:
  void problem(std::string message) { out_.problems.push_back({source_.origin, 0, std::move(message), {}}); }

  bool toSpirv(std::vector<uint32_t>& spirv) {
    ensureProcess();
    const EShLanguage language = source_.stage == Stage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    // glslang keeps this pointer and not a copy, so source_.text must stay unchanged until the
    // parse is over.
    const char* text = source_.text.c_str();
    shader.setStrings(&text, 1);
    shader.setEntryPoint(source_.entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();  // the semantics stay in the SPIR-V
    const auto messages =
        EShMessages(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules | EShMsgHlslLegalization);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
      out_.problems = problemsOf(shader.getInfoLog(), source_.origin);
      return false;
    }
    if (shader.getIntermediate()->getNumEntryPoints() == 0) {
      problem("entry point \"" + source_.entry + "\" not found");
      return false;
    }
    // Declared after shader so that it is destroyed first: the program holds a pointer to the
    // shader, which has to outlive it.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages)) {
      out_.problems = problemsOf(program.getInfoLog(), source_.origin);
      return false;
    }
    // Which samplers name their register: the SPIR-V gives every sampler a binding.
    if (program.buildReflection())
      for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        // A sampler without a register reports a binding of -1 and stays out of registers_, which
        // is how samplersOf tells the two kinds apart.
        const glslang::TObjectReflection& u = program.getUniform(i);
        if (u.getType() != nullptr && u.getType()->getBasicType() == glslang::EbtSampler && u.getBinding() >= 0)
          registers_[u.name] = u.getBinding();
      }
    glslang::SpvOptions options;
    options.validate = false;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &options);
    return !spirv.empty();
  }

  void toGlsl(const std::vector<uint32_t>& spirv) {
    Cross x;
    spvc_parsed_ir ir = nullptr;
    // The || stops at the first failure, so no compiler is made from a module that did not parse.
    // The compiler takes the module over, so ir is not to be used after this.
    if (x.failed(spvc_context_parse_spirv(x.context, spirv.data(), spirv.size(), &ir)) ||
        x.failed(spvc_context_create_compiler(x.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                              &x.compiler))) {
      problem("cannot translate: " + x.error);
      return;
    }
    spvc_compiler c = x.compiler;
    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(c, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_install_compiler_options(c, options);

    spvc_resources resources = nullptr;
    spvc_compiler_create_shader_resources(c, &resources);
    // Names, bindings and built-ins are changed before spvc_compiler_compile because the GLSL is
    // generated from them. These steps record a problem and go on, so one compile can report
    // several.
    constantsOf(c, resources);
    samplersOf(c, resources);
    if (source_.stage == Stage::Vertex) {
      vertexInputs(c, resources);
      vertexOutputs(c, resources);
    } else {
      pixelInputs(c, resources);
      pixelOutputs(c, resources);
    }
    if (!out_.ok()) return;
    const char* glsl = nullptr;
    if (x.failed(spvc_compiler_compile(c, &glsl))) {
      problem("cannot translate: " + x.error);
      return;
    }
    out_.glsl = rewritten(glsl);
  }

  // The stage's loose constants: one block, which is renamed for its stage.
  void constantsOf(spvc_compiler c, spvc_resources resources) {
    const auto blocks = resourcesOf(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER);
    if (blocks.size() > 1)
      problem("constant buffers (cbuffer) are not part of shader models 1 to 3: declare constants at global scope");
    for (const spvc_reflected_resource& block : blocks) {
      const bool vertex = source_.stage == Stage::Vertex;
      // Uniform blocks of the same name must match across the stages of a linked GL program, so
      // each stage's block gets its own name, and its own binding: 0 for vertex, 1 for pixel.
      spvc_compiler_set_name(c, block.base_type_id, vertex ? "VertexConstants" : "PixelConstants");
      spvc_compiler_set_name(c, block.id, vertex ? "vertexConstants" : "pixelConstants");
      spvc_compiler_set_decoration(c, block.id, SpvDecorationBinding, vertex ? 0 : 1);
      spvc_compiler_set_decoration(c, block.id, SpvDecorationDescriptorSet, 0);
      const spvc_type type = spvc_compiler_get_type_handle(c, block.base_type_id);
      size_t size = 0;
      spvc_compiler_get_declared_struct_size(c, type, &size);
      out_.constantBytes = uint32_t(size);
      for (unsigned i = 0; i < spvc_type_get_num_member_types(type); ++i) {
        const spvc_type member = spvc_compiler_get_type_handle(c, spvc_type_get_member_type(type, i));
        Constant k;
        k.name = spvc_compiler_get_member_name(c, block.base_type_id, i);
        // The continue in the default case moves on to the next member, so a refused constant is
        // reported but not listed.
        switch (spvc_type_get_basetype(member)) {
          case SPVC_BASETYPE_FP32: k.kind = Constant::Kind::Float; break;
          case SPVC_BASETYPE_INT32:
          case SPVC_BASETYPE_UINT32: k.kind = Constant::Kind::Int; break;
          case SPVC_BASETYPE_BOOLEAN: k.kind = Constant::Kind::Bool; break;
          default: problem("constant \"" + k.name + "\": only float, int and bool constants are kept"); continue;
        }
        // The language's rows are the SPIR-V columns: float4x3 is 4 columns of 3.
        const unsigned columns = spvc_type_get_columns(member), size4 = spvc_type_get_vector_size(member);
        // A single column means a vector or scalar, kept as one row: float3 gives 1 row and 3
        // columns, float4x3 gives 4 and 3.
        k.rows = columns > 1 ? int(columns) : 1;
        k.columns = int(size4);
        unsigned offset = 0;
        spvc_compiler_type_struct_member_offset(c, type, i, &offset);
        k.offset = offset;
        if (spvc_type_get_num_array_dimensions(member) > 1) {
          problem("constant \"" + k.name + "\": arrays of arrays are not kept");
          continue;
        }
        // The stride is asked for and not worked out from the element size, because the block
        // layout may pad elements; ProgramLibrary::write steps by it.
        if (spvc_type_get_num_array_dimensions(member) == 1) {
          k.elements = int(spvc_type_get_array_dimension(member, 0));
          unsigned stride = 0;
          spvc_compiler_type_struct_member_array_stride(c, type, i, &stride);
          k.arrayStride = stride;
        }
        if (columns > 1) {
          unsigned stride = 0;
          spvc_compiler_type_struct_member_matrix_stride(c, type, i, &stride);
          k.matrixStride = stride;
          // The names swap along with rows and columns: a SPIR-V column is a row of the language,
          // so RowMajor here means that the language's columns lie matrixStride bytes apart.
          k.columnMajor = spvc_compiler_has_member_decoration(c, block.base_type_id, i, SpvDecorationRowMajor);
        }
        out_.constants.push_back(std::move(k));
      }
    }
  }

  // A sampler with register(sN) reads slot N; the others take the free slots in
  // declaration order.
  void samplersOf(spvc_compiler c, spvc_resources resources) {
    if (!resourcesOf(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE).empty() ||
        !resourcesOf(resources, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS).empty())
      problem("separate textures and sampler states are not part of shader models 1 to 3: use sampler2D and tex2D");
    auto list = resourcesOf(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE);
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    constexpr int kSamplerSlots = 16;
    std::vector<bool> taken(kSamplerSlots, false);
    auto registerOf = [&](const spvc_reflected_resource& s) {
      auto it = registers_.find(s.name);
      return it == registers_.end() ? -1 : it->second;
    };
    // Named registers are reserved in a first pass, before free slots are handed out. With
    // samplers a, b : register(s0) and c, slot 0 is taken first, then a gets 1, b keeps 0 and c
    // gets 2. In a single pass a would have got slot 0 as well.
    for (const auto& s : list)
      if (const int slot = registerOf(s); slot >= kSamplerSlots)
        problem(std::string("sampler \"") + s.name + "\": register s" + std::to_string(slot) + " is past s15");
      else if (slot >= 0) taken[size_t(slot)] = true;
    for (const auto& s : list) {
      int slot = registerOf(s);
      if (slot < 0) {
        for (int i = 0; i < kSamplerSlots && slot < 0; ++i)
          if (!taken[size_t(i)]) slot = i, taken[size_t(i)] = true;
        if (slot < 0) {
          problem(std::string("sampler \"") + s.name + "\": no texture slot left");
          continue;
        }
      }
      spvc_compiler_set_decoration(c, s.id, SpvDecorationBinding, unsigned(slot));
      if (slot < kSamplerSlots) out_.samplers.push_back({s.name, slot});
    }
  }

  bool builtin(spvc_compiler c, SpvId id) { return spvc_compiler_has_decoration(c, id, SpvDecorationBuiltIn); }

  // SPIR-V does not let a variable carry both a Location and a BuiltIn, so the location is removed
  // first. SPIRV-Cross then uses the matching gl_ variable.
  void makeBuiltin(spvc_compiler c, SpvId id, SpvBuiltIn which) {
    spvc_compiler_unset_decoration(c, id, SpvDecorationLocation);
    spvc_compiler_set_decoration(c, id, SpvDecorationBuiltIn, which);
  }

  // Reads type_id and not base_type_id, because the base type has the array stripped off. True
  // means that the problem is recorded and the caller must skip the value.
  bool arrayed(spvc_compiler c, const spvc_reflected_resource& r) {
    if (spvc_type_get_num_array_dimensions(spvc_compiler_get_type_handle(c, r.type_id)) == 0) return false;
    problem(std::string("\"") + r.name +
            "\": arrays between the stages are not supported; give each element a semantic");
    return true;
  }

  // An interface value with no semantic the engine knows, or one given twice.
  bool unique(const Semantic& s, const std::string& what) {
    if (std::find(seen_.begin(), seen_.end(), s.text()) == seen_.end()) {
      seen_.push_back(s.text());
      return true;
    }
    problem(what + ": semantic " + s.text() + " is given twice");
    return false;
  }

  void vertexInputs(spvc_compiler c, spvc_resources resources) {
    seen_.clear();
    for (const auto& r : resourcesOf(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT)) {
      if (builtin(c, r.id) || arrayed(c, r)) continue;
      const Semantic s = parseSemantic(semanticOf(c, r.id));
      const std::optional<int> attribute = attributeOf(s);
      if (!attribute) {
        problem(std::string("vertex input \"") + r.name + "\": semantic " + s.text() + " is not one the engine feeds");
        continue;
      }
      if (!unique(s, std::string("vertex input \"") + r.name + "\"")) continue;
      spvc_compiler_set_decoration(c, r.id, SpvDecorationLocation, unsigned(*attribute));
    }
  }

  void vertexOutputs(spvc_compiler c, spvc_resources resources) {
    seen_.clear();
    bool position = false;
    for (const auto& r : resourcesOf(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT)) {
      if (builtin(c, r.id)) {
        position = position || spvc_compiler_get_decoration(c, r.id, SpvDecorationBuiltIn) == SpvBuiltInPosition;
        continue;
      }
      if (arrayed(c, r)) continue;
      const Semantic s = parseSemantic(semanticOf(c, r.id));
      const std::string what = std::string("vertex output \"") + r.name + "\"";
      if (!unique(s, what)) continue;
      // POSITION0 and PSIZE0 become gl_Position and gl_PointSize and take no slot. With another
      // index they fall through to slotOf, which does not know these usages, and are refused.
      if (s.usage == "POSITION" && s.index == 0) {
        makeBuiltin(c, r.id, SpvBuiltInPosition);
        position = true;
      } else if (s.usage == "PSIZE" && s.index == 0) {
        makeBuiltin(c, r.id, SpvBuiltInPointSize);
      } else if (const std::optional<int> slot = slotOf(s)) {
        spvc_compiler_set_name(c, r.id, (kOutPrefix + s.text()).c_str());
        slots_[*slot] = kOutPrefix + s.text();
      } else {
        problem(what + ": semantic " + s.text() + " cannot reach the pixel stage");
      }
    }
    // Tested after the loop because the position can arrive as a ready built-in or through its
    // semantic, at any place in the list.
    if (!position) problem("the vertex shader writes no POSITION");
  }

  void pixelInputs(spvc_compiler c, spvc_resources resources) {
    seen_.clear();
    for (const auto& r : resourcesOf(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT)) {
      if (builtin(c, r.id) || arrayed(c, r)) continue;
      const Semantic s = parseSemantic(semanticOf(c, r.id));
      const std::string what = std::string("pixel input \"") + r.name + "\"";
      if (!unique(s, what)) continue;
      if ((s.usage == "VPOS" || s.usage == "POSITION") && s.index == 0) {
        makeBuiltin(c, r.id, SpvBuiltInFragCoord);
      } else if (s.usage == "VFACE") {
        problem(what + ": VFACE is not supported");
      } else if (const std::optional<int> slot = slotOf(s)) {
        spvc_compiler_set_name(c, r.id, (kInPrefix + s.text()).c_str());
        slots_[*slot] = kInPrefix + s.text();
      } else {
        problem(what + ": semantic " + s.text() + " is not one a vertex stage writes");
      }
    }
  }

  // parseSemantic has already turned TARGET into COLOR, so SV_Target2 and COLOR2 both arrive as
  // COLOR with index 2 and get location 2.
  void pixelOutputs(spvc_compiler c, spvc_resources resources) {
    seen_.clear();
    for (const auto& r : resourcesOf(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT)) {
      if (builtin(c, r.id)) continue;
      const Semantic s = parseSemantic(semanticOf(c, r.id));
      const std::string what = std::string("pixel output \"") + r.name + "\"";
      if (!unique(s, what)) continue;
      if (s.usage == "COLOR" && s.index >= 0 && s.index <= 3)
        spvc_compiler_set_decoration(c, r.id, SpvDecorationLocation, unsigned(s.index));
      else if (s.usage == "DEPTH" && s.index == 0) makeBuiltin(c, r.id, SpvBuiltInFragDepth);
      else problem(what + ": semantic " + s.text() + " is no pixel output (COLOR0 to COLOR3, DEPTH)");
    }
  }

  // The translated stage with its slot interface: the renamed interface values become
  // plain globals, the shader's main is called from a main that moves them from or
  // into the slots.
  std::string rewritten(const std::string& glsl) {
    std::map<std::string, std::string> types;  // interface global -> its GLSL type
    std::ostringstream body;
    std::istringstream lines(glsl);
    std::string line;
    bool mainSeen = false;
    while (std::getline(lines, line)) {
      const size_t at = line.find(source_.stage == Stage::Vertex ? kOutPrefix : kInPrefix);
      const size_t end = at == std::string::npos ? at : line.find_first_not_of(kIdentifier, at);
      // A declaration starts in the first column and its name runs up to a semicolon that ends the
      // line. Indented uses inside functions are left alone and still resolve, since the plain
      // global keeps the name.
      if (at != std::string::npos && line[0] != ' ' && end + 1 == line.size() && line[end] == ';') {
        // "layout(location = 0) out vec2 ombrix_out_TEXCOORD0;" -> "vec2 ombrix_out_TEXCOORD0;"
        const std::string declaration = line.substr(0, at);
        // The leading space lets the search find a qualifier that opens the line. In the example
        // the type is what follows " out ", trimmed to vec2; the layout before it is dropped, as a
        // plain global cannot have one.
        const std::string padded = " " + declaration;
        size_t qualifier = padded.rfind(source_.stage == Stage::Vertex ? " out " : " in ");
        if (qualifier == std::string::npos) qualifier = 0;
        const std::string type = trim(padded.substr(padded.find(' ', qualifier + 1)));
        const std::string name = line.substr(at, line.size() - 1 - at);
        types[name] = type;
        body << type << ' ' << name << ";\n";
        continue;
      }
      if (!mainSeen && line == "void main()") {
        body << "void " << kUserMain << "()\n";
        mainSeen = true;
        continue;
      }
      body << line << '\n';
    }
    std::ostringstream out;
    out << body.str() << '\n';
    if (source_.stage == Stage::Vertex) {
      // The vertex stage writes the slots from 0 to kSlots - 1 even where the shader has no value,
      // so a pixel stage compiled apart finds its input written. The default is white for the
      // first colour and 0, 0, 0, 1 for the rest.
      for (int slot = 0; slot < kSlots; ++slot)
        out << "layout(location = " << slot << ") out vec4 ombrix_slot" << slot << ";\n";
      // The shader runs first because its globals hold the results only once it returns; the pixel
      // branch fills its globals before the call.
      out << "void main()\n{\n    " << kUserMain << "();\n";
      for (int slot = 0; slot < kSlots; ++slot) {
        auto it = slots_.find(slot);
        const bool colour = slot == kSlotColour0;
        const std::string value = it != slots_.end() ? widened(types[it->second], it->second)
                                  : colour           ? "vec4(1.0)"
                                                     : "vec4(0.0, 0.0, 0.0, 1.0)";
        out << "    ombrix_slot" << slot << " = " << value << ";\n";
      }
    } else {
      // Only the slots this shader reads are declared; GL lets a vertex stage write outputs that
      // the pixel stage does not take.
      for (const auto& [slot, name] : slots_)
        out << "layout(location = " << slot << ") in vec4 ombrix_slot" << slot << ";\n";
      out << "void main()\n{\n";
      for (const auto& [slot, name] : slots_) {
        const std::string& type = types[name];
        // The constructor narrows the slot to the value's own type: vec2(ombrix_slot3) keeps the
        // first two components. A vec4 is assigned as it is.
        out << "    " << name << " = " << (type == "vec4" ? "" : type) << "(ombrix_slot" << slot << ");\n";
      }
      out << "    " << kUserMain << "();\n";
    }
    out << "}\n";
    return out.str();
  }

  // A reference, so the Source must outlive this object; compile keeps to that by building and
  // running it in one expression.
  const Source& source_;
  CompiledStage out_;
  std::vector<std::string> seen_;
  std::map<int, std::string> slots_;      // slot -> the interface global it carries
  std::map<std::string, int> registers_;  // samplers with register(sN) -> N
};

}  // namespace

bool compilerAvailable() { return true; }

CompiledStage compile(const Source& source) { return StageCompiler(source).run(); }

}  // namespace ombrix::shaders
