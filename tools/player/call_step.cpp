// A call as a step: the parameters computed (an expression parameter handed over to run
// when fetched), the routine run through the host, and each parameter shown as the
// routine fetched it, with the condition's truth or the expression's value.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/hsvc2/hsvc2_control.h"
#include "tools/player/play.h"

namespace ombrix::player {
namespace {

const char* fetchKindName(int32_t kind) {
  switch (kind) {
    case -1: return "raw";
    case 0: return "integer";
    case 1: return "text";
    case 2: return "float";
    default: return "unknown kind";
  }
}

host::Comparison hostComparison(CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return host::Comparison::Equal;
    case CompareOp::Different: return host::Comparison::Different;
    case CompareOp::Lower: return host::Comparison::Lower;
    case CompareOp::LowerOrEqual: return host::Comparison::LowerOrEqual;
    case CompareOp::Greater: return host::Comparison::Greater;
    case CompareOp::GreaterOrEqual: return host::Comparison::GreaterOrEqual;
    case CompareOp::About: break;
  }
  return host::Comparison::Equal;
}
// The condition's truth or the expression's value, into the step's result.
Value callResult(AceKind kind, const host::Call& r, Step& step) {
  Value out;
  switch (kind) {
    case AceKind::Action: break;
    case AceKind::Condition:
      out.number = r.isTrue ? 1 : 0;
      step.result = r.isTrue ? "true" : "false";
      break;
    case AceKind::Expression:
      if (r.isText()) {
        out.type = ValueType::Text;
        out.text = r.text.value_or("");
        step.result = sceneQuoted(out.text);
      } else if (r.isFloat()) {
        out.number = std::bit_cast<float>(r.result);
        step.result = formatNumber(out.number) + " (float)";
      } else {
        out.number = r.result;
        step.result = std::to_string(r.result);
      }
      break;
  }
  return out;
}

}  // namespace

// The display text with the object's name and the parameters put in.
std::string fillText(const ObjectType& type, AceKind kind, int number, const std::string& name,
                     const std::vector<std::string>& values) {
  std::string text = textOf(type, kind, number);
  if (kind == AceKind::Expression) {
    std::string out = name + ": " + text;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i];
    return out + ")";
  }
  std::string out;
  bool named = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'o') {
      out += name;
      named = true;
      ++i;
    } else if (text[i] == '%' && i + 1 < text.size() && isDigit(text[i + 1])) {
      const size_t k = size_t(text[i + 1] - '0');
      out += k < values.size() ? values[k] : "%" + std::string(1, text[i + 1]);
      ++i;
    } else {
      out += text[i];
    }
  }
  return named ? out : name + ": " + out;
}

Value Player::eval(const Expr& e, Step& step) {
  Value v;
  switch (e.op) {
    // clang-format off
    case Expr::Op::Number: v.number = e.number; return v;
    case Expr::Op::Text: v.type = ValueType::Text; v.text = e.text; return v;
    case Expr::Op::Frame: v.number = frame_; return v;
    case Expr::Op::Fixed: v.number = live_[size_t(e.object)].fixed; return v;
    case Expr::Op::Object: v.type = ValueType::Object; v.object = e.object; return v;
    case Expr::Op::Negate: v.number = -eval(*e.left, step).number; return v;
    case Expr::Op::Add: v.number = eval(*e.left, step).number + eval(*e.right, step).number; return v;
    case Expr::Op::Subtract: v.number = eval(*e.left, step).number - eval(*e.right, step).number; return v;
    case Expr::Op::Multiply: v.number = eval(*e.left, step).number * eval(*e.right, step).number; return v;
    // clang-format on
    case Expr::Op::Divide: {
      const double d = eval(*e.right, step).number;
      const double n = eval(*e.left, step).number;
      if (d == 0) {
        step.notes.push_back("division by zero at line " + std::to_string(e.at.line) + " column " +
                             std::to_string(e.at.column) + " gives 0");
        v.number = 0;
      } else {
        v.number = n / d;
      }
      return v;
    }
    case Expr::Op::Call: {
      // An expression inside arithmetic runs before the call it is a parameter of.
      Step inner;
      v = callStep(*e.call, inner);
      step.params.push_back(inner.text + " = " + inner.result);
      for (std::string& n : inner.notes) step.notes.push_back(std::move(n));
      for (std::string& n : inner.warnings) step.warnings.push_back(std::move(n));
      for (Item& item : inner.items) step.items.push_back(std::move(item));
      return v;
    }
  }
  return v;
}

std::string Player::shown(const Value& v) const {
  switch (v.type) {
    case ValueType::Number: return formatNumber(v.number);
    case ValueType::Text: return sceneQuoted(v.text);
    case ValueType::Object: return scene_.objects[size_t(v.object)].name;
  }
  return "?";
}

// A parameter for the host: an expression on its own is handed over as such and runs
// when the routine fetches it (nested evaluation); anything else is computed first.
host::Param Player::toParam(const Expr& e, Step& step, std::string& display, std::optional<double>* number) {
  if (e.op == Expr::Op::Call) {
    const Call& call = *e.call;
    const Live& l = live_[size_t(call.object)];
    display = fillText(*l.decl->type, AceKind::Expression, call.number, l.decl->name, argSources(call));
    if (l.destroyed) {
      step.notes.push_back(l.decl->name + " is destroyed: its expression gives 0");
      return host::Param(int32_t(0));
    }
    std::vector<host::Param> params;
    for (const Arg& a : call.args) {
      std::string ignored;
      params.push_back(toParam(*a.value, step, ignored));
    }
    ++calls_;
    return host::Param::expression(l.runData, call.number, std::move(params));
  }
  const Value v = eval(e, step);
  display = shown(v);
  switch (v.type) {
    case ValueType::Number:
      if (number != nullptr) *number = v.number;
      return host::Param(v.number);
    case ValueType::Text: return host::Param(v.text);
    case ValueType::Object: {
      const Live& target = live_[size_t(v.object)];
      if (target.destroyed) step.notes.push_back(target.decl->name + " is destroyed: the parameter is 0");
      return host::Param::object(target.destroyed ? nullptr : target.runData);
    }
  }
  return host::Param(int32_t(0));
}

std::vector<std::string> Player::argSources(const Call& call) {
  std::vector<std::string> out;
  for (const Arg& a : call.args) out.push_back(a.source);
  return out;
}

// Runs one ACE call as a step; the value is the condition's truth (1/0) or the
// expression's result.
Value Player::callStep(const Call& call, Step& step) {
  const Live& l = live_[size_t(call.object)];
  const ObjectType& type = *l.decl->type;
  step.kind = Step::Kind::Call;
  step.object = l.label;
  step.ace = call.kind;
  step.number = call.number;
  if (step.at.line == 0) step.at = call.at;
  if (l.destroyed) {
    step.text = fillText(type, call.kind, call.number, l.decl->name, argSources(call));
    step.skipped = true;
    step.notes.push_back(l.decl->name + " was destroyed: not run");
    return {};
  }
  open_.push_back(&step);
  CallParams p = callParams(call, step);
  host::Call r;
  ++calls_;
  const int32_t loads = ombrix_hsvc2_load_count();
  step.changes = watching({indexOf(l)}, false, [&] {
    switch (call.kind) {
      case AceKind::Action: r = host_.action(l.runData, call.number, std::move(p.params), p.words); break;
      case AceKind::Condition:
        r = p.comparison ? host_.compare(l.runData, call.number, hostComparison(p.comparison->op), p.operand,
                                         std::move(p.params), p.words)
                         : host_.condition(l.runData, call.number, std::move(p.params), p.words);
        break;
      case AceKind::Expression: r = host_.expression(l.runData, call.number, std::move(p.params)); break;
    }
    unansweredCommands();
  });
  open_.pop_back();
  raisedLast(step);
  // The host reports misuse as it happens (setErrorHandler): r.errors holds the same.
  Fetched fetched = showFetched(call, type, r, p, step);
  fetched.loadsBefore = loads;
  step.text = fillText(type, call.kind, call.number, l.decl->name, p.display);
  if (call.kind == AceKind::Action) explainAction(call, l, fetched, step);
  return callResult(call.kind, r, step);
}

// The parameters as the host gets them, each also as the trace shows it.
CallParams Player::callParams(const Call& call, Step& step) {
  CallParams p;
  p.display.resize(call.args.size());
  p.paramIndex.assign(call.args.size(), -1);
  p.given.resize(call.args.size());
  for (size_t i = 0; i < call.args.size(); ++i) {
    const Arg& a = call.args[i];
    if (call.kind != AceKind::Expression && ParamType(a.type) == ParamType::Colour) {
      // A colour is not fetched: the host hands it to the routine as its second word.
      p.colour = &a;
      const double v = eval(*a.value, step).number;
      p.words.param2 = std::isfinite(v) ? int32_t(uint32_t(int64_t(std::fmod(std::trunc(v), 4294967296.0)))) : 0;
      p.display[i] = colourText(uint32_t(p.words.param2));
      continue;
    }
    if (a.comparison) {
      p.comparison = &a;
      p.operand = toParam(*a.value, step, p.display[i]);
      p.display[i] = std::string(opText(a.op)) + " " + p.display[i];
      continue;
    }
    p.paramIndex[i] = int(p.params.size());
    p.params.push_back(toParam(*a.value, step, p.display[i], &p.given[i]));
    if (a.value->op == Expr::Op::Fixed) p.display[i] = a.source;  // the object, not its number
    // A file name shows as written; the host gets it taken from the scene's folder.
    if ((a.role == ParamRole::ImageFile || a.role == ParamRole::ShaderFile) && a.value->op == Expr::Op::Text)
      p.display[i] = a.source;
  }
  return p;
}

// Each parameter as the routine fetched it, into the step's parameters (and the call's
// display text, where the routine got another value than the scene gave).
Fetched Player::showFetched(const Call& call, const ObjectType& type, const host::Call& r, CallParams& p, Step& step) {
  Fetched out;
  out.integers.resize(call.args.size());
  out.given = p.given;
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (&call.args[i] == p.colour) {
      step.params.push_back(call.args[i].source + " = " + colourText(uint32_t(p.words.param2)) + " as the colour word");
      continue;
    }
    if (p.paramIndex[i] < 0) {
      step.params.push_back(p.display[i] + " compared by the host with " + formatNumber(double(r.result)));
      continue;
    }
    const host::Fetch* fetch = nullptr;
    for (const host::Fetch& f : r.fetches)
      if (f.depth == 0 && f.index == p.paramIndex[i]) fetch = &f;
    if (fetch == nullptr) {
      step.params.push_back(p.display[i] + " not fetched");
      continue;
    }
    std::string served;
    if (fetch->kind == int32_t(ParamKind::Float)) served = formatNumber(std::bit_cast<float>(fetch->served));
    else if (fetch->kind == int32_t(ParamKind::Integer)) served = std::to_string(fetch->served);
    else served = p.display[i];
    if (fetch->kind == int32_t(ParamKind::Integer)) out.integers[i] = fetch->served;
    const AceDescriptor* ace = aceOf(type, call.kind, call.number);
    const char* title = ace != nullptr && i < ace->paramTitles.size() ? ace->paramTitles[i] : nullptr;
    if (std::optional<std::string> note = valueNote(title, *fetch, p.given[i], step.changes)) {
      step.notes.push_back(std::move(*note));
      out.changedOnTheWay = true;
    }
    const std::string source = call.args[i].source;
    // A material handle is the material it names, a fixed value the object it names.
    if (fetch->kind == int32_t(ParamKind::Integer) && call.args[i].role == ParamRole::MaterialHandle &&
        fetch->served != 0)
      if (std::string name = nameOfAddress(uint32_t(fetch->served)); !name.empty()) served = name;
    const bool fixedValue = call.args[i].value->op == Expr::Op::Fixed;
    std::string text = served + " as " + fetchKindName(fetch->kind);
    if (source != served) text = source + " = " + text;
    if (served != p.display[i] && !fixedValue) p.display[i] = served;
    step.params.push_back(text);
  }
  return out;
}

}  // namespace ombrix::player
