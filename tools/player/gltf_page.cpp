// The 3D panel's frames split into documents and buffers, each distinct one kept once.
#include "tools/player/gltf_page.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

namespace ombrix::player {
namespace {

// The binary container of glTF 2.0: this header, then the JSON chunk, then the binary
// chunk (the file's one buffer), each chunk after a chunk header. Little-endian, as this
// target is.
struct GlbHeader {
  uint32_t magic;    // "glTF"
  uint32_t version;  // 2
  uint32_t length;   // of the whole file, this header included
};
struct GlbChunk {
  uint32_t length;  // of the chunk's data, which follows this header
  uint32_t type;
};
static_assert(sizeof(GlbHeader) == 12 && offsetof(GlbHeader, version) == 4 && offsetof(GlbHeader, length) == 8);
static_assert(sizeof(GlbChunk) == 8 && offsetof(GlbChunk, type) == 4);
constexpr uint32_t kGlbMagic = 0x46546C67;   // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

template <class T>
bool readAt(std::string_view bytes, size_t at, T& out) {
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
  std::memcpy(&out, bytes.data() + at, sizeof(T));
  return true;
}

struct Parts {
  std::string_view json, bin;
};

std::optional<Parts> partsOf(std::string_view glb) {
  GlbHeader header;
  if (!readAt(glb, 0, header) || header.magic != kGlbMagic || header.version != 2 || header.length > glb.size())
    return std::nullopt;
  glb = glb.substr(0, header.length);
  Parts parts;
  size_t at = sizeof header;
  for (int i = 0; i < 2 && at < glb.size(); ++i) {
    GlbChunk chunk;
    if (!readAt(glb, at, chunk) || chunk.length > glb.size() - at - sizeof chunk) return std::nullopt;
    const std::string_view data = glb.substr(at + sizeof chunk, chunk.length);
    if (i == 0 && chunk.type != kJsonChunk) return std::nullopt;
    if (i == 0) parts.json = data;
    else if (chunk.type == kBinChunk) parts.bin = data;
    at += sizeof chunk + chunk.length;
  }
  if (parts.json.empty()) return std::nullopt;
  return parts;
}

// A count of the document (an offset, a length, an index) into `out`, `fallback` when
// absent; false when it is not a whole number.
bool countOf(const nlohmann::ordered_json& object, const char* key, size_t fallback, size_t& out) {
  const auto found = object.find(key);
  if (found == object.end()) {
    out = fallback;
    return true;
  }
  if (!found->is_number_unsigned() || found->get<uint64_t>() > SIZE_MAX) return false;
  out = size_t(found->get<uint64_t>());
  return true;
}

}  // namespace

GltfPage::GltfPage(size_t budget, std::string filesDir) : budget_(budget), filesDir_(std::move(filesDir)) {}

size_t GltfPage::intern(std::deque<std::string>& kept, std::unordered_map<std::string_view, size_t>& index,
                        std::string_view bytes) {
  const auto known = index.find(bytes);
  if (known != index.end()) return known->second;
  kept.emplace_back(bytes);
  index.emplace(kept.back(), kept.size() - 1);
  return kept.size() - 1;
}

void GltfPage::keep(int frame, const std::string& engine, std::string_view glb) {
  const std::optional<Parts> parts = partsOf(glb);
  nlohmann::ordered_json doc = parts ? nlohmann::ordered_json::parse(parts->json, nullptr, false) : nullptr;
  // Each bufferView's bytes, from the file's one buffer.
  std::vector<std::string_view> views;
  bool whole =
      doc.is_object() && (!doc.contains("buffers") || (doc["buffers"].is_array() && doc["buffers"].size() <= 1));
  if (whole && doc.contains("bufferViews")) {
    whole = doc["bufferViews"].is_array();
    for (const auto& v : whole ? doc["bufferViews"] : nlohmann::ordered_json::array()) {
      size_t buffer = 0, offset = 0, length = 0;
      whole = v.is_object() && countOf(v, "buffer", 1, buffer) && countOf(v, "byteOffset", 0, offset) &&
              countOf(v, "byteLength", 0, length) && buffer == 0 && offset <= parts->bin.size() &&
              length <= parts->bin.size() - offset;
      if (!whole) break;
      views.push_back(parts->bin.substr(offset, length));
    }
  }
  if (!whole) {
    notes_.push_back("frame " + std::to_string(frame) + " of " + engine +
                     " is not a glTF binary of one buffer: left out");
    return;
  }
  // The buffers new to the page take the next indexes, in the order they first appear.
  std::unordered_map<std::string_view, size_t> fresh;
  size_t cost = 0;
  for (size_t i = 0; i < views.size(); ++i) {
    const auto known = bufferIndex_.find(views[i]);
    size_t index = known != bufferIndex_.end() ? known->second : buffers_.size() + fresh.size();
    if (known == bufferIndex_.end()) {
      const auto [at, added] = fresh.emplace(views[i], index);
      index = at->second;
      if (added) cost += views[i].size();
    }
    nlohmann::ordered_json& view = doc["bufferViews"][i];
    view["buffer"] = index;
    view.erase("byteOffset");
  }
  doc.erase("buffers");
  const std::string text = doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (!documentIndex_.count(text)) cost += text.size();
  if (used_ + cost > budget_) {
    ++left_;
    return;
  }
  used_ += cost;
  for (std::string_view bytes : views) intern(buffers_, bufferIndex_, bytes);
  frames_.push_back({frame, engine, intern(documents_, documentIndex_, text)});
}

std::vector<std::string> GltfPage::notes() const {
  std::vector<std::string> out = notes_;
  if (left_ > 0) {
    std::string said = std::to_string(left_) +
                       (left_ == 1 ? " frame past the page's budget is" : " frames past the page's budget are");
    said += filesDir_.empty() ? " left out (choose fewer with --render-frames)" : " only in " + filesDir_;
    out.push_back(std::move(said));
  }
  return out;
}

}  // namespace ombrix::player
