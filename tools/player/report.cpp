// The play report: the trace, pictures and 3D frames of one play written as one self-contained HTML page.
#include "tools/player/report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <new>
#include <sstream>
#include <streambuf>
#include <utility>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "platform/files/names.h"
#include "tools/player/json_trace.h"
#include "tools/player/pictures.h"
#include "tools/player/report_index.h"

namespace ombrix::player {
namespace {

// Passes text on with every '<' written as the JSON escape \u003c, so that no text of
// the play can end or open a tag inside the page's data block. A '<' stands only
// inside JSON strings, where the escape reads back as the same letter.
class ScriptSafe final : public std::streambuf {
 public:
  // No put area is set, so single characters arrive in overflow() and runs in xsputn(). Nothing
  // waits in this buffer, which keeps its text in order with markup written straight to out_.
  explicit ScriptSafe(std::ostream& out) : out_(out) {}

 protected:
  int_type overflow(int_type c) override {
    // An eof argument carries no character; returning eof as well would report a failure to the
    // stream.
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    put(traits_type::to_char_type(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize from = 0;
    for (std::streamsize i = 0; i < n; ++i) {
      if (s[i] != '<') continue;
      out_.write(s + from, i - from);
      out_ << "\\u003c";
      from = i + 1;
    }
    out_.write(s + from, n - from);
    // The count is of characters taken, not written: "a<b" puts out eight characters but returns
    // 3. Another value would make the stream set its bad bit.
    return n;
  }

 private:
  void put(char c) {
    if (c == '<') out_ << "\\u003c";
    else out_.put(c);
  }
  std::ostream& out_;
};

// Text inside <style> or <script>: only a closing tag of that element could end it.
std::string rawText(const std::string& text, std::string_view element) {
  std::string out;
  const std::string close = "</" + std::string(element);
  size_t from = 0;
  for (size_t at = text.find(close); at != std::string::npos; at = text.find(close, at + 1)) {
    out.append(text, from, at - from);
    // Only the two characters "</" are replaced; the element's name follows with the next append.
    // "x</script>" becomes "x<\/script>", which inside a script's string literal still reads as
    // the same text.
    out += "<\\/";
    from = at + 2;
  }
  out.append(text, from);
  return out;
}

bool readWhole(const std::string& path, std::string& out) {
  std::ifstream in(files::pathOf(path), std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    // The cast to uint8_t comes first: where char is signed, a byte from 0x80 up would otherwise
    // spread its sign over the higher bits.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (n > 1) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (n > 2) v |= uint32_t(uint8_t(bytes[i + 2]));
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    // Missing bytes of the last group become padding: the single byte "M" (0x4D) gives digits 19
    // and 16, so "TQ==".
    out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
    out += n > 2 ? kDigits[v & 63] : '=';
  }
  return out;
}

// The pictures of the frames played, as the page's data block: each distinct picture
// once, and per frame the picture of each engine (or, past the budget, its file name).
nlohmann::ordered_json picturesOf(const std::string& dir, size_t budget, const std::vector<std::string>& engines,
                                  const std::vector<int>& frames) {
  nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
  nlohmann::ordered_json byFrame = nlohmann::ordered_json::object();
  std::map<std::string, size_t> seen;  // PNG bytes -> index, for frames that look alike
  size_t kept = 0;
  const int lastFrame = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
  for (int frame : frames) {
    nlohmann::ordered_json shown = nlohmann::ordered_json::array();
    for (const std::string& engine : engines) {
      const std::string name = pictureName(engine, frame, lastFrame);
      std::string bytes;
      if (!readWhole(dir + "/" + name, bytes) || bytes.empty()) continue;
      auto found = seen.find(bytes);
      if (found == seen.end() && kept + bytes.size() > budget) {
        shown.push_back({{"engine", engine}, {"file", dir + "/" + name}});
        continue;
      }
      if (found == seen.end()) {
        kept += bytes.size();
        pictures.push_back("data:image/png;base64," + base64(bytes));
        found = seen.emplace(std::move(bytes), pictures.size() - 1).first;
      }
      shown.push_back({{"engine", engine}, {"picture", found->second}});
    }
    if (!shown.empty()) byFrame[std::to_string(frame)] = std::move(shown);
  }
  return {{"pictures", std::move(pictures)}, {"frames", std::move(byFrame)}};
}

// The play's frames in 3D, as the 3D panel's data block: {"buffers": [base64, ...],
// "documents": [glTF document, ...], "frames": [{frame, engine, document}], "notes"},
// each buffer and document once. The documents are JSON already: written as they are.
void writeGltf(std::ostream& out, const GltfPage& page) {
  out << "{\"buffers\":[";
  const char* comma = "";
  for (const std::string& bytes : page.buffers()) out << std::exchange(comma, ",") << '"' << base64(bytes) << '"';
  out << "],\"documents\":[";
  comma = "";
  for (const std::string& document : page.documents()) out << std::exchange(comma, ",") << document;
  nlohmann::ordered_json frames = nlohmann::ordered_json::array();
  for (const GltfPage::Frame& f : page.frames())
    frames.push_back({{"frame", f.frame}, {"engine", f.engine}, {"document", f.document}});
  const auto replace = nlohmann::ordered_json::error_handler_t::replace;
  out << "],\"frames\":" << frames.dump(-1, ' ', false, replace)
      << ",\"notes\":" << nlohmann::ordered_json(page.notes()).dump(-1, ' ', false, replace) << "}";
}

// The charts' data stand in groups of this many, each read when its charts come into
// view.
constexpr size_t kChartsPerGroup = 16;

// Text the page keeps compressed, as the body of a data block: zlib's format (which the
// browser's DecompressionStream("deflate") reads), in base64. Its fastest level already
// takes a trace to a sixth of its size, and costs the writer little.
std::string packed(const std::string& text) {
  uLongf size = compressBound(uLong(text.size()));
  std::string bytes(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(bytes.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                uLong(text.size()), Z_BEST_SPEED) != Z_OK)
    throw std::bad_alloc();
  bytes.resize(size);
  return base64(bytes);
}

class HtmlReport final : public TraceSink {
 public:
  HtmlReport(std::ostream& out, ReportInputs inputs)
      : out_(out), inputs_(std::move(inputs)), safe_(out), safeStream_(&safe_) {}

  void begin(const Scene& scene, int frames) override {
    out_ << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Play of "
         << sceneName(scene.file) << "</title>\n"
         << "<style>" << rawText(inputs_.chartStyle, "style") << "</style>\n"
         << "<style>" << rawText(inputs_.viewerStyle, "style") << "</style>\n</head>\n<body>\n"
         << "<div id=\"page\"><noscript>This page lays the play out with its script.</noscript></div>\n";
    // The scene's text and warnings, for the line links.
    out_ << "<script type=\"application/json\" id=\"scene-data\">";
    nlohmann::ordered_json sceneJson{{"text", inputs_.sceneText}, {"warnings", nlohmann::ordered_json::array()}};
    for (const Diagnostic& d : inputs_.warnings)
      sceneJson["warnings"].push_back({{"line", d.at.line}, {"column", d.at.column}, {"message", d.message}});
    safeStream_ << dump(sceneJson) << std::flush;
    out_ << "</script>\n";
    // The play's document, kept until the end: the phases stand in it as summaries,
    // their steps go to the page block by block as the play goes.
    file_ = scene.file;
    json_.emplace(document_, scene.file, inputs_.warnings);
    json_->setPhaseWriter([this](const Phase& phase) { return summaryOf(phase); });
    json_->begin(scene, frames);
    for (const ObjectDecl& o : scene.objects)
      if (o.type != nullptr && o.type->origin == TypeOrigin::Engine) engines_.push_back(o.name);
  }

  void phase(const Phase& phase) override {
    json_->phase(phase);
    // The start, end and teardown phases carry a frame number too, but only titles beginning with
    // "frame " are played frames.
    if (phase.title.rfind("frame ", 0) == 0) frames_.push_back(phase.frame);
  }
  void final(const std::vector<FinalObject>& objects) override { json_->final(objects); }

  void end(int calls, int expectsPassed, const std::vector<Diagnostic>& failures) override {
    json_->end(calls, expectsPassed, failures);
    writeBlock();
    out_ << "<script type=\"application/json\" id=\"play-data\">";
    safeStream_ << document_.str() << std::flush;
    document_.str({});
    out_ << "</script>\n";
    writeIndex();
    if (!inputs_.picturesDir.empty()) {
      out_ << "<script type=\"application/json\" id=\"picture-data\">";
      safeStream_ << picturesOf(inputs_.picturesDir, inputs_.pictureBudget, engines_, frames_).dump() << std::flush;
      out_ << "</script>\n";
    }
    out_ << "<footer>ombrix-player " OMBRIX_VERSION "</footer>\n"
         << "<script>" << rawText(inputs_.chartScript, "script") << "</script>\n"
         << "<script>" << rawText(inputs_.viewerScript, "script") << "</script>\n";
    const GltfPage* page = inputs_.gltfPage;
    if (page != nullptr && (!page->frames().empty() || !page->notes().empty())) {
      // The panel's summary says how many frames it holds before the block is read.
      out_ << "<script type=\"application/json\" id=\"gltf-data\" data-frames=\"" << page->frames().size() << "\">";
      writeGltf(safeStream_, *page);
      safeStream_ << std::flush;
      // The bundle is kept as text: it runs only when the 3D panel is opened.
      out_ << "</script>\n<script type=\"text/plain\" id=\"scene3d-bundle\">"
           << rawText(inputs_.scene3dBundle, "script") << "</script>\n"
           << "<script>" << rawText(inputs_.gltfViewScript, "script") << "</script>\n";
    }
    out_ << "</body></html>\n";
    out_.flush();
  }

 private:
  static std::string dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }

  static std::string sceneName(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string out;
    // The name lands in the title's text, not in an attribute, so quotes need no escape:
    // "plays/a<b" gives "a&lt;b".
    for (char c : name) {
      if (c == '<') out += "&lt;";
      else if (c == '&') out += "&amp;";
      else out += c;
    }
    return out;
  }

  // What the document holds of a phase: its title, frame, counts and mark, and the
  // block its steps are in. The steps join that block.
  std::string summaryOf(const Phase& phase) {
    const PlayIndex::Summary summary = index_.add(phase);
    block_ += block_.empty() ? "{\"first\":" + std::to_string(phases_) + ",\"phases\":[" : ",";
    block_ += phaseJson(file_, phase);
    ++phases_;
    const int block = blocks_;
    if (block_.size() >= inputs_.traceBlockBytes) writeBlock();
    return "{\"title\":" + dump(phase.title) + ",\"frame\":" + std::to_string(phase.frame) +
           ",\"calls\":" + std::to_string(summary.calls) + ",\"commands\":" + std::to_string(summary.commands) +
           ",\"mark\":\"" + summary.mark + "\",\"block\":" + std::to_string(block) + "}";
  }

  // The block of phases gathered so far, as "trace-N": {"first": its first phase,
  // "phases": [each phase as the --json document holds it]}.
  void writeBlock() {
    if (block_.empty()) return;
    block_ += "]}";
    out_ << "<script type=\"text/plain\" id=\"trace-" << blocks_++ << "\">" << packed(block_) << "</script>\n";
    block_.clear();
  }

  // The problems and the charts' index ("report-data"), then each group of charts as
  // "chart-N": [chart, ...]. The charts are drawn as the page opens: they stay JSON, a
  // fraction of the trace's size.
  void writeIndex() {
    nlohmann::ordered_json charts = index_.charts();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (size_t i = 0; i < charts.size(); ++i)
      list.push_back({{"object", charts[i]["object"]}, {"group", i / kChartsPerGroup}});
    out_ << "<script type=\"application/json\" id=\"report-data\">";
    safeStream_ << dump({{"problems", index_.problems()}, {"charts", std::move(list)}}) << std::flush;
    out_ << "</script>\n";
    for (size_t g = 0; g * kChartsPerGroup < charts.size(); ++g) {
      const auto from = charts.begin() + long(g * kChartsPerGroup);
      const auto to = charts.begin() + long(std::min(charts.size(), (g + 1) * kChartsPerGroup));
      out_ << "<script type=\"application/json\" id=\"chart-" << g << "\">";
      safeStream_ << dump(nlohmann::ordered_json(from, to)) << std::flush;
      out_ << "</script>\n";
    }
  }

  std::ostream& out_;
  ReportInputs inputs_;
  ScriptSafe safe_;
  std::ostream safeStream_;
  std::string file_;
  std::ostringstream document_;       // the play's document, written at the end
  std::optional<JsonTrace> json_;     // writes it, from begin() on
  PlayIndex index_;                   // the problems and charts of the phases so far
  std::string block_;                 // the phases of the block being gathered
  int phases_ = 0;                    // the phases played so far
  int blocks_ = 0;                    // the blocks written so far
  std::vector<std::string> engines_;  // the scene's engines, whose pictures the frames show
  std::vector<int> frames_;           // the frames played
};

}  // namespace

// The sink keeps a reference to `out`, which must outlive it.
std::unique_ptr<TraceSink> htmlReport(std::ostream& out, ReportInputs inputs) {
  return std::make_unique<HtmlReport>(out, std::move(inputs));
}

Result<ReportInputs> readReportAssets(const std::string& chartDir, const std::string& viewerDir) {
  ReportInputs inputs;
  // clang-format off
  const std::pair<std::string, std::string*> files[] = {
    {chartDir + "/uPlot.iife.min.js", &inputs.chartScript},
    {chartDir + "/uPlot.min.css", &inputs.chartStyle},
    {viewerDir + "/viewer.js", &inputs.viewerScript},
    {viewerDir + "/viewer.css", &inputs.viewerStyle},
  };
  // clang-format on
  for (const auto& [path, text] : files) {
    if (!readWhole(path, *text))
      return fail({}, {}, "cannot read " + path + " for the report (npm ci installs the chart library)");
  }
  return inputs;
}

Result<> readGltfAssets(const std::string& viewerDir, const std::string& bundle, ReportInputs& inputs) {
  if (!readWhole(viewerDir + "/gltf_view.js", inputs.gltfViewScript))
    return fail({}, {}, "cannot read " + viewerDir + "/gltf_view.js for the report");
  if (!readWhole(bundle, inputs.scene3dBundle))
    return fail({}, {}, "cannot read " + bundle + " for the report's 3D view (the build bundles it with esbuild)");
  return {};
}

}  // namespace ombrix::player
