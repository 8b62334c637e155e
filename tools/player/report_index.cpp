// The play report's index of the whole play: phase counts, problems and chart series.
#include "tools/player/report_index.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "tools/player/json_trace.h"

namespace ombrix::player {
namespace {

// A step of several objects (the frame handlers) names each change's object in the
// change itself: "cube#1: position.x". Gives the owner and the setting, or nothing.
bool ownerOf(std::string_view change, std::string_view& owner, std::string_view& field) {
  // For "cube#1: position.x" the first blank is at 7 with the colon before it, so the name is
  // "cube#1". Four characters before the blank is the least that fits: "a#1:". A name with a space
  // in it is not matched.
  const size_t blank = change.find_first_of(" \t");
  if (blank == std::string_view::npos || change[blank] != ' ' || blank < 4 || change[blank - 1] != ':') return false;
  const std::string_view name = change.substr(0, blank - 1);
  // Walks back over the trailing digits; at least one is needed, with a '#' before them and
  // something before the '#'.
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  if (digits == name.size() || digits < 2 || name[digits - 1] != '#') return false;
  // Both results are views into `change`, so its text must outlive them.
  owner = name;
  field = change.substr(blank + 1);
  return true;
}

}  // namespace

PlayIndex::Summary PlayIndex::add(const Phase& phase) {
  // Starts from -1, so the first phase is 0 and its steps' ids begin with "s0".
  ++phase_;
  Summary summary;
  visit(phase.steps, "s" + std::to_string(phase_), summary, true);
  return summary;
}

// Recurses into raised events, lengthening the path by step and item: from "s3", step 0's item 1
// gives "s3-0-1", and step 2 inside it "s3-0-1-2".
void PlayIndex::visit(const std::vector<Step>& steps, const std::string& path, Summary& summary, bool top) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    // The step's id, made only for a step that has a problem or raised events.
    auto id = [&] { return path + "-" + std::to_string(i); };
    if (top && (s.kind == Step::Kind::Call || s.kind == Step::Kind::Expect)) ++summary.calls;
    if (s.kind == Step::Kind::Expect && !s.passed) {
      problems_.push_back({{"kind", "fail"},
                           {"text", "expect " + s.text + " does not hold: " + s.failure},
                           {"line", s.at.line},
                           {"phase", phase_},
                           {"step", id()}});
      summary.mark = "fail";
    }
    for (const std::string& w : s.warnings) {
      problems_.push_back(
          {{"kind", "warn"}, {"text", s.object + ": " + w}, {"line", s.at.line}, {"phase", phase_}, {"step", id()}});
      // A warning marks only an unmarked phase, so it never replaces "fail", while a failed expect
      // overwrites "warn".
      if (*summary.mark == '\0') summary.mark = "warn";
    }
    for (const FieldChange& c : s.changes) change(s, c);
    // `k` counts commands too, so the number in an id is the item's place in the step's whole
    // list.
    for (size_t k = 0; k < s.items.size(); ++k) {
      const Item& item = s.items[k];
      if (item.command) ++summary.commands;
      else if (item.raised) visit(item.raised->steps, id() + "-" + std::to_string(k), summary, false);
    }
  }
}

void PlayIndex::change(const Step& step, const FieldChange& c) {
  std::string_view owner = step.object, field = c.name;
  if (owner.empty() && !ownerOf(c.name, owner, field)) return;
  auto [at, added] = objects_.try_emplace(std::string(owner));
  // The map keeps no order, so first appearance is recorded here for charts().
  if (added) order_.push_back(at->first);
  Object& o = at->second;
  auto [found, fresh] = o.fields.try_emplace(std::string(field));
  Field& f = found->second;
  const std::optional<double> before = numberOf(c.before), after = numberOf(c.after);
  if (fresh) {
    o.names.push_back(found->first);
    f.first = before.value_or(0);
  }
  // One value that is no number rules the setting out for good: nothing sets `numeric` back.
  if (!before || !after) {
    f.numeric = false;
    f.points = {};
  }
  // One point per phase: 0 to 5, then 5 to 8 in phase 3 leaves only (3, 8).
  if (f.numeric) {
    if (!f.points.empty() && f.points.back().first == phase_) f.points.back().second = *after;
    else f.points.emplace_back(phase_, *after);
  }
  // Creation still leaves its point above, but does not count as a change; nor does a number set
  // to itself.
  if (step.kind != Step::Kind::Create && !(before && after && *before == *after)) {
    ++f.changes;
    // Counts distinct phases, which works because phase_ only grows.
    if (f.lastPhase != phase_) {
      ++f.phases;
      f.lastPhase = phase_;
    }
    if (step.kind == Step::Kind::Call) f.byCall = true;
  }
}

nlohmann::ordered_json PlayIndex::charts() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const std::string& name : order_) {
    const Object& o = objects_.at(name);
    // Pointers into `o.names`, which stays untouched while they are used.
    std::vector<const std::string*> charted;
    for (const std::string& n : o.names) {
      const Field& f = o.fields.at(n);
      if (f.numeric && (f.byCall || f.phases >= 2)) charted.push_back(&n);
    }
    if (charted.empty()) continue;
    // Stable, so settings with equal counts keep the order of their first change.
    std::stable_sort(charted.begin(), charted.end(), [&](const std::string* a, const std::string* b) {
      return o.fields.at(*a).changes > o.fields.at(*b).changes;
    });
    const size_t shown = std::min(charted.size(), kMaxSeries);
    nlohmann::ordered_json series = nlohmann::ordered_json::array();
    for (size_t i = 0; i < shown; ++i) {
      const Field& f = o.fields.at(*charted[i]);
      nlohmann::ordered_json points = nlohmann::ordered_json::array();
      // Flattened in pairs: (2, 5) and (4, 7) become [2, 5, 4, 7].
      for (const auto& [phase, value] : f.points) {
        points.push_back(phase);
        points.push_back(value);
      }
      series.push_back({{"name", *charted[i]}, {"first", f.first}, {"points", std::move(points)}});
    }
    // With 13 settings charted, 10 are drawn and "more" is 3.
    out.push_back({{"object", name}, {"series", std::move(series)}, {"more", charted.size() - shown}});
  }
  return out;
}

}  // namespace ombrix::player
