// What the play report shows of the whole play without opening a frame: each phase's
// counts and mark, the failed expects and warnings with the steps they stand at, and
// each object's chart of the numbers among its settings that changed. It is gathered
// phase by phase as the play goes, so the page never has to read the whole trace.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/player/trace.h"

namespace ombrix::player {

class PlayIndex {
 public:
  // The most settings an object's chart draws; the rest are counted.
  static constexpr size_t kMaxSeries = 10;

  struct Summary {
    int calls = 0;          // the phase's own calls and expects (not those of raised events)
    int commands = 0;       // every command sent, raised events' too
    const char* mark = "";  // "fail" (an expect failed), "warn" (a step warned), or ""
  };

  // The next phase of the play (phases are numbered from 0 in the order given).
  Summary add(const Phase& phase);

  // [{"kind": "fail"|"warn", "text", "line", "phase", "step"}], in the order of the play;
  // "step" is the id the page gives the step ("s3-0-1-2": phase 3, step 0, its item 1's
  // step 2).
  const nlohmann::ordered_json& problems() const { return problems_; }

  // Each object whose settings changed, in the order of their first change, with the
  // numbers among them worth a chart: a setting a call changed, or one that changed on
  // two phases or more (its creation only sets where it starts). The most changed come
  // first, at most kMaxSeries: {"object", "series": [{"name", "first", "points": [phase,
  // value, ...]}], "more"}, "points" the value each phase ended with where it changed.
  nlohmann::ordered_json charts() const;

 private:
  struct Field {
    double first = 0;  // the value before the first change
    std::vector<std::pair<int, double>> points;
    int changes = 0;
    int phases = 0;
    int lastPhase = -1;
    bool byCall = false;
    bool numeric = true;  // addresses and names of objects are no numbers to chart
  };
  struct Object {
    std::vector<std::string> names;  // in the order of their first change
    std::unordered_map<std::string, Field> fields;
  };

  void visit(const std::vector<Step>& steps, const std::string& path, Summary& summary, bool top);
  void change(const Step& step, const FieldChange& c);

  int phase_ = -1;
  nlohmann::ordered_json problems_ = nlohmann::ordered_json::array();
  std::vector<std::string> order_;
  std::unordered_map<std::string, Object> objects_;
};

}  // namespace ombrix::player
