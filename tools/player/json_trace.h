// The play as one JSON document on the trace's stream (the schema is in
// tools/player/README.md): the scene, the warnings of its reading, every phase with
// its steps, the final state, the failed expects and the exit status. A scene that
// cannot be read or played still gives one document, with its errors.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/player/parser.h"
#include "tools/player/trace.h"

namespace ombrix::player {

class JsonTrace final : public TraceSink {
 public:
  // `warnings`: what reading the scene noticed, given in the document's head, and
  // `silenced` the warnings its 'quiet' lines silenced, given apart.
  JsonTrace(std::ostream& out, std::string file, std::vector<Diagnostic> warnings,
            std::vector<Diagnostic> silenced = {});

  void begin(const Scene& scene, int frames) override;
  void phase(const Phase& phase) override;
  void final(const std::vector<FinalObject>& objects) override;
  void end(int calls, int expectsPassed, const std::vector<Diagnostic>& failures) override;
  // The document then holds these errors, and status 2.
  void stopped(const std::vector<Diagnostic>& errors) override { stopped_ = errors; }

  // The document of a scene that has errors or whose play could not start (status 2);
  // after begin() it closes the document opened there, after end() it adds nothing.
  void failed(const std::vector<Diagnostic>& errors);
  // The document of a check that found no errors (status 0).
  void checked();

  // What the document holds for each phase in place of the phase itself (the report's
  // page keeps a summary there and the steps apart).
  void setPhaseWriter(std::function<std::string(const Phase&)> writer) { phaseWriter_ = std::move(writer); }

 private:
  std::ostream& out_;
  std::string file_;
  std::vector<Diagnostic> warnings_;
  std::vector<Diagnostic> silenced_;
  bool begun_ = false;
  bool ended_ = false;
  int phases_ = 0;
  std::string final_;  // the final state, written after the phases
  std::vector<Diagnostic> stopped_;
  std::function<std::string(const Phase&)> phaseWriter_;
};

// One phase as the document's "phases" hold it: {"title", "frame", "steps"}.
std::string phaseJson(const std::string& file, const Phase& phase);
// The number a value of the document stands for as the report's charts read it (a
// number, a boolean as 0 or 1, a list of one number), or none (texts, addresses, lists).
std::optional<double> numberOf(std::string_view shown);

}  // namespace ombrix::player
