// The frames the report's 3D panel keeps: each frame's glTF binary split into its
// document and its buffers (a mesh's vertices or indices, an embedded image), each
// distinct buffer kept once by its content, so that a frame where only transforms moved
// adds its small document alone. The panel puts a frame back together when it is shown.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ombrix::player {

class GltfPage {
 public:
  struct Frame {
    int frame;
    std::string engine;
    size_t document;  // its index in documents()
  };

  // The bytes of buffers and documents a report's page keeps in 3D.
  static constexpr size_t kBudget = size_t(64) << 20;

  // `budget`: the bytes of buffers and documents kept at most; a frame past it is left
  // out and counted. `filesDir`: the folder the frames are also written to
  // (--export-gltf), where the note sends an author for the frames left out.
  explicit GltfPage(size_t budget = kBudget, std::string filesDir = {});

  // Keeps an engine's frame from the bytes of its .glb, unless it is past the budget. A
  // file that is not a glTF binary with one buffer is left out, with a note.
  void keep(int frame, const std::string& engine, std::string_view glb);
  // A note the panel shows above its frames (which frames the play kept in 3D).
  void note(std::string text) { notes_.push_back(std::move(text)); }

  // Each frame's document is its file's glTF JSON with no "buffers": the "buffer" of each
  // of its bufferViews is the index of that view's bytes in buffers(), and none has a
  // byteOffset.
  const std::deque<std::string>& buffers() const { return buffers_; }
  const std::deque<std::string>& documents() const { return documents_; }
  const std::vector<Frame>& frames() const { return frames_; }
  // The notes, and what was left out past the budget.
  std::vector<std::string> notes() const;

 private:
  // The index of `bytes` among `kept`, added when new.
  static size_t intern(std::deque<std::string>& kept, std::unordered_map<std::string_view, size_t>& index,
                       std::string_view bytes);

  size_t budget_;
  std::string filesDir_;
  size_t used_ = 0;
  size_t left_ = 0;                              // frames past the budget
  std::deque<std::string> buffers_, documents_;  // a deque: the indexes view into its strings
  std::unordered_map<std::string_view, size_t> bufferIndex_, documentIndex_;
  std::vector<Frame> frames_;
  std::vector<std::string> notes_;
};

}  // namespace ombrix::player
