// The indented lines of an object: its settings by the editor's labels, stored
// records, the Surface object's images, and an engine's scripted answers.
#include "tools/player/reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "tools/player/commands.h"
#include "tools/player/file_names.h"
#include "tools/player/setting_facts.h"

namespace ombrix::player::reader {

// Works line by line: an error costs only the line it is found in, and the lines after it are
// still read. The branches are tried in a fixed order: a misplaced object line, then the two types
// with lines of their own, then a stored record's opening line, and last 'Setting = value'.
void Parser::parseSettings(ObjectDecl& object, const Block& b) {
  // The rows set so far, each with the number of its line, so that a second setting of a row can
  // point back to the first.
  std::map<const PropertyRow*, int> given;
  const StoredRecords* stored = object.type->stored;
  int record = -1;  // the stored record the lines set
  for (const Line& line : b.body) {
    const Source s = line.source();
    // A type's name followed by a blank, with no '=' anywhere in the line, is taken for an object
    // line that was indented by mistake. The '=' test lets through a setting whose label happens
    // to start with a type's name.
    if (const size_t w = identifierLength(s.text); findType(s.text.substr(0, w)) != nullptr && w < s.text.size() &&
                                                   isSpace(s.text[w]) && s.text.find('=') == std::string_view::npos) {
      error(s.at, "an object line starts at the beginning of the line: indented, " + quoted(s.text) +
                      " reads as a line of " + quoted(object.name));
      continue;
    }
    if (object.type->origin == TypeOrigin::Engine) {
      parseAnswer(object, s);
      continue;
    }
    if (object.type->origin == TypeOrigin::Surface) {
      parseSurfaceImage(object, s);
      continue;
    }
    // Tested before the line is cut at '=', so a record name that holds an '=' is still read as a
    // name.
    if (stored != nullptr && startsWithWord(s.text, stored->word)) {
      record = addStoredRecord(object, s.sub(stored->word.size()).trimmed(), record);
      // Each record has its own copy of the fields, so the same setting may come again under the
      // next record.
      given.clear();
      continue;
    }
    // The first '=' cuts the line: a value may hold further ones, a label may not.
    const size_t eq = s.text.find('=');
    if (eq == std::string_view::npos) {
      error(s.at, "expected 'Setting = value' (a setting of the " + std::string(object.type->name) +
                      " as the editor shows it)");
      continue;
    }
    const Source label = s.sub(0, eq).trimmed();
    const Source value = s.sub(eq + 1).trimmed();
    const PropertyRow* row = findRow(*object.type, label);
    if (row == nullptr) continue;
    // findRow hands back a heading's row when the label names nothing else, which allows this more
    // exact message.
    if (row->kind == PropertyKind::Group) {
      error(label.at, quoted(row->label) + " is a heading of the editor, not a setting");
      continue;
    }
    // Without a record there is no place to write to: `record` is still -1, and the base worked
    // out below needs a position from 0.
    if (stored != nullptr && record < 0) {
      error(label.at, "the settings of " + std::string(object.type->name) + " " + quoted(object.name) +
                          " belong to one stored " + std::string(stored->word) + ": start one with '" +
                          std::string(stored->word) + " \"name\"' above them");
      continue;
    }
    if (auto it = given.find(row); it != given.end()) {
      error(label.at,
            "setting " + quoted(row->label) + " is given twice (first at line " + std::to_string(it->second) + ")");
      continue;
    }
    // Noted before the value is read, so a second line for the row counts as a repeat even when
    // the first one's value was refused.
    given[row] = line.number;
    if (value.text.empty()) {
      error(value.at, "expected a value after '='");
      continue;
    }
    // Row offsets count from the start of a record. With a firstOffset of 40 and a size of 100,
    // record 2 has base 240, and a row at offset 8 is written at byte 248. Objects without records
    // use base 0.
    const uint32_t base = stored != nullptr ? stored->firstOffset + uint32_t(record) * stored->size : 0;
    const std::string scope =
        stored != nullptr ? std::string(stored->word) + " " + std::to_string(record) : std::string();
    // Only a value that was really written is listed, along with its text and label as the scene
    // gave them.
    if (writeSetting(object, *row, value, base, scope))
      object.settings.push_back({label.at, row, std::string(value.text), scope, std::string(label.text)});
  }
}

// "material" or "material \"name\"": a new stored record at the end, made as the
// editor's button makes it, with the name given. Its position, or `current` when the
// record cannot be added.
int Parser::addStoredRecord(ObjectDecl& object, Source rest, int current) {
  // The type must have stored records; parseSettings calls this only after checking that.
  const StoredRecords& stored = *object.type->stored;
  int32_t count = 0;
  // The count lives in the EditData itself, so records already there are kept and the new one goes
  // behind them. It is copied out by bytes because the buffer promises no alignment for an
  // int32_t.
  std::memcpy(&count, object.editData.data() + stored.countOffset, sizeof count);
  if (count < 0 || count >= kMaxStoredRecords) {
    error(rest.at, withArticle(object.type->name) + " here holds at most " + std::to_string(kMaxStoredRecords) + " " +
                       std::string(stored.word) + "s");
    return current;
  }
  // The end of the new record: with a count of 2, room is needed for three records. The buffer
  // only ever grows, and it does so before a pointer into it is taken, since resizing may move the
  // bytes.
  const size_t end = stored.firstOffset + size_t(count + 1) * stored.size;
  if (object.editData.size() < end) object.editData.resize(end, 0);
  stored.initialise(object.editData.data() + stored.firstOffset + size_t(count) * stored.size, count);
  // The count is raised once the record has its initial contents. The record's own position is the
  // old count: the first one added to an empty list is 0 and leaves a count of 1.
  const int32_t added = count + 1;
  std::memcpy(object.editData.data() + stored.countOffset, &added, sizeof added);
  const std::string scope = std::string(stored.word) + " " + std::to_string(count);
  // The name is written as any text setting is, with the same quoting and length rules, and is
  // listed under the name row's label because the line gave none.
  if (!rest.text.empty()) {
    const PropertyRow* nameRow = nullptr;
    // The name's row is found by its offset inside the record, not by its label.
    for (const PropertyRow& row : object.type->properties)
      if (row.kind == PropertyKind::Text && row.offset == stored.nameOffset) nameRow = &row;
    if (nameRow == nullptr) {
      error(rest.at, "unexpected " + quoted(rest.text) + " after '" + std::string(stored.word) + "'");
    } else if (writeSetting(object, *nameRow, rest, stored.firstOffset + uint32_t(count) * stored.size, scope)) {
      object.settings.push_back({rest.at, nameRow, std::string(rest.text), scope, nameRow->label});
    }
  }
  // The position is returned even when the name was refused: the record exists by then, and the
  // settings that follow belong to it.
  return count;
}

// "image \"file\"": the Surface object's next image, numbered from 0.
void Parser::parseSurfaceImage(ObjectDecl& object, Source s) {
  if (!startsWithWord(s.text, "image")) {
    error(s.at, withArticle(object.type->name) + " takes lines 'image \"file\"': its images, numbered from 0");
    return;
  }
  const Source value = s.sub(5).trimmed();
  // The object's own images carry offset -1, while an image chosen for a setting carries its
  // field's offset. Only the former are counted, so after two of them the next is "image 2".
  int count = 0;
  for (const ImageFile& f : object.images) count += f.offset < 0;
  addImageFile(object, value, -1, "image " + std::to_string(count), "'image'");
}

// A file name the scene gives, taken from the scene file's folder.
std::string Parser::resolvePath(const std::string& name) const { return fromSceneFolder(scene_.file, name); }

// An image read from a file when the play starts; the file must exist now.
bool Parser::addImageFile(ObjectDecl& object, Source value, int32_t offset, std::string label,
                          const std::string& what) {
  const std::string_view v = value.text;
  std::string name, problem;
  // `problem` stays empty when the value does not start with a double quote. Only then is the
  // general message right; otherwise the quoting itself is at fault and `problem` says how.
  if (!unquote(v, name, problem)) {
    error(value.at, !problem.empty() ? problem
                                     : what + " takes an image file name in double quotes" +
                                           (offset >= 0 ? std::string(" (or an image id)") : std::string()) +
                                           ", found " + quoted(v) + curlyQuoteHint(v));
    return false;
  }
  if (name.empty()) {
    error(value.at, what + ": the file name is empty");
    return false;
  }
  // The checks and the later load use the resolved path, while the messages quote the name as
  // written.
  const std::string path = resolvePath(name);
  const FileKind kind = fileKind(path);
  // The kind is asked before the file is opened, because opening a pipe can already block.
  if (kind == FileKind::Folder) {
    error(value.at, quoted(name) + " is a folder, not an image file");
    return false;
  }
  // A pipe or a device would hold the play until something writes to it.
  if (kind == FileKind::Other) {
    error(value.at, "cannot load " + std::string(v) + ": it is not a regular file");
    return false;
  }
  if (!opensForReading(path)) {
    error(value.at,
          "cannot read image file " + quoted(name) + (path != name ? " (looked for " + quoted(path) + ")" : ""));
    return false;
  }
  // Nothing is loaded here: the entry keeps the path, and the offset tells which field the image
  // is for, or -1 for none.
  object.images.push_back({value.at, name, path, offset, std::move(label)});
  return true;
}

// "answer Command = values": what the engine replies to that command from then on.
void Parser::parseAnswer(ObjectDecl& object, Source s) {
  if (!startsWithWord(s.text, "answer")) {
    error(s.at, "an engine takes lines 'answer Command = value' (what it replies to a command)");
    return;
  }
  const Source r = s.sub(6).trimmed();
  const size_t eq = r.text.find('=');
  if (eq == std::string_view::npos) {
    error(r.at, "expected 'answer Command = value'");
    return;
  }
  const Source name = r.sub(0, eq).trimmed();
  const Source value = r.sub(eq + 1).trimmed();
  const std::optional<EngineCommand> code = commandByName(name.text);
  if (!code) {
    std::string closest;
    size_t best = std::numeric_limits<size_t>::max();
    // Looks for the nearest name among the codes 0 to 255, passing over those without one. On a
    // tie the lower code stays, and a name more than 4 edits away is not suggested.
    for (int32_t c = 0; c < 256; ++c) {
      const std::string_view n = commandNameOf(c);
      if (n.empty()) continue;
      if (const size_t d = editDistance(name.text, n); d < best) best = d, closest = std::string(n);
    }
    error(name.at,
          "unknown engine command " + quoted(name.text) + (best <= 4 ? "; did you mean " + quoted(closest) + "?" : ""));
    return;
  }
  EngineAnswer answer;
  answer.at = s.at;
  answer.code = *code;
  // The values are read before the search for an earlier answer, so a faulty second answer is told
  // of its values and not of the repetition.
  if (!readAnswerValues(name, value, answer)) return;
  const std::string what = quoted(commandNameOf(int32_t(*code)));
  // A command has one answer per engine object; a second is refused rather than replacing the
  // first.
  for (const EngineAnswer& a : object.answers)
    if (a.code == answer.code) {
      error(s.at, "the answer to " + what + " is given twice (first at line " + std::to_string(a.at.line) + ")");
      return;
    }
  object.answers.push_back(answer);
}

// An answer's values, as many as the command's reply holds; false after an error.
bool Parser::readAnswerValues(Source name, Source value, EngineAnswer& answer) {
  // The reply's shape is looked up from answer.code, so the caller has to set the code before
  // calling.
  const ReplyShape shape = layoutOf(int32_t(answer.code))->reply;
  const std::vector<Source> parts = splitArgs(value);
  const std::string what = quoted(commandNameOf(int32_t(answer.code)));
  // Reads one part into `out` and reports its own error at that part, so the cases below need only
  // return false.
  auto number = [&](const Source& p, double& out, bool whole) {
    const NumberStatus st = readSignedNumber(p.text, out);
    if (st != NumberStatus::Ok) {
      error(p.at, what + " answers numbers: " + numberMessage(st, p.text));
      return false;
    }
    if (whole && (out != std::trunc(out) || std::fabs(out) > 2147483647.0)) {
      error(p.at, "expected a whole number of 32 bits, found " + quoted(p.text));
      return false;
    }
    return true;
  };
  switch (shape) {
    case ReplyShape::YesNo:
      if (parts.size() != 1 || !(sameWords(parts[0].text, "yes") || sameWords(parts[0].text, "no"))) {
        error(value.at, what + " answers yes or no");
        return false;
      }
      answer.count = 1;
      answer.values[0] = sameWords(parts[0].text, "yes") ? 1 : 0;
      break;
    case ReplyShape::Float:
    case ReplyShape::Count:
      if (parts.size() != 1) {
        error(value.at, what + " answers one number");
        return false;
      }
      // Both shapes take one number; only a Count must also be whole.
      if (!number(parts[0], answer.values[0], shape == ReplyShape::Count)) return false;
      answer.count = 1;
      break;
    case ReplyShape::Floats:
      if (parts.size() != 3) {
        error(value.at, what + " answers three numbers, X, Y and Z");
        return false;
      }
      // The numbers go straight into the answer. If the second fails, the first is already there,
      // which does no harm because the caller drops the answer on false.
      for (int i = 0; i < 3; ++i)
        if (!number(parts[size_t(i)], answer.values[i], false)) return false;
      answer.count = 3;
      break;
    default: error(name.at, what + " has no answer a scene can script"); return false;
  }
  return true;
}

// The heading a row stands under: the last group row before it.
const char* Parser::headingOf(const ObjectType& type, const PropertyRow& row) {
  // The row is recognised by its address, so it must be an element of type.properties and not a
  // copy. A row before the first heading gets an empty text.
  const char* heading = "";
  for (const PropertyRow& r : type.properties) {
    if (&r == &row) break;
    if (r.kind == PropertyKind::Group) heading = r.label;
  }
  return heading;
}

// The row a label names: "Label", or "Heading / Label" for a label that stands under
// several headings of the sheet. Null (with the error given) when none or several.
const PropertyRow* Parser::findRow(const ObjectType& type, Source label) {
  // Matches are collected in two passes: the whole text as a label, then, only if no setting
  // matched, the text cut at a slash.
  std::vector<const PropertyRow*> rows;
  const PropertyRow* heading = nullptr;
  for (const PropertyRow& row : type.properties) {
    if (!sameWords(row.label, label.text)) continue;
    // A heading is only remembered, the first one if several match. A setting of the same label
    // wins over it, as the settings are looked at first below.
    if (row.kind == PropertyKind::Group) heading = heading ? heading : &row;
    else rows.push_back(&row);
  }
  // "Heading / Label", unless the whole text is a label ("Visible/Render").
  for (size_t slash = label.text.find('/'); rows.empty() && slash != std::string_view::npos;
       slash = label.text.find('/', slash + 1)) {
    // Each slash is tried as the cut, from the left, until one gives a match. "A / B / C" is read
    // as "B / C" under "A", then as "C" under "A / B", so either part may hold a slash itself.
    const std::string_view head = trim(label.text.substr(0, slash)), name = trim(label.text.substr(slash + 1));
    for (const PropertyRow& row : type.properties)
      if (row.kind != PropertyKind::Group && sameWords(row.label, name) && sameWords(headingOf(type, row), head))
        rows.push_back(&row);
  }
  if (rows.size() == 1) return rows[0];
  if (rows.size() > 1) {
    std::string where;
    for (const PropertyRow* row : rows)
      where += (where.empty() ? "" : ", ") + quoted(std::string(headingOf(type, *row)) + " / " + row->label);
    error(label.at, "setting " + quoted(label.text) + " stands under " + std::to_string(rows.size()) +
                        " headings of the editor; write one of " + where);
    return nullptr;
  }
  // Given back without an error; parseSettings tells the heading from a setting by its kind and
  // reports it.
  if (heading != nullptr) return heading;
  error(label.at, unknownSettingMessage(type, label.text));
  return nullptr;
}

// Builds a list of texts a scene could have written, then picks the nearest by letters or, if none
// is near enough, by words.
std::string Parser::unknownSettingMessage(const ObjectType& type, std::string_view label) {
  std::string message = "unknown setting " + quoted(label) + " of " + std::string(type.name);
  // Only what a scene may write is offered: a label under several headings as
  // "Heading / Label" ("1st Texture / Texture Wrap"), or as all of those when the label
  // alone was near; any other label alone. A few letters off, else a word off.
  struct Offer {
    std::string text;   // compared with what was written
    std::string shown;  // the suggestion
    bool bare = false;  // a label of several headings alone: not near a text that names a heading
  };
  std::vector<Offer> offers;
  std::vector<std::pair<const PropertyRow*, std::string>> rows;  // each setting with its heading
  std::string heading;
  for (const PropertyRow& row : type.properties)
    if (row.kind == PropertyKind::Group) heading = row.label;
    else rows.emplace_back(&row, heading);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [row, under] = rows[i];
    std::vector<size_t> same;  // the settings of that label
    for (size_t j = 0; j < rows.size(); ++j)
      if (sameWords(rows[j].first->label, row->label)) same.push_back(j);
    // A label that occurs once needs no heading, so it is offered alone.
    if (same.size() == 1) {
      offers.push_back({row->label, quoted(row->label)});
      continue;
    }
    const std::string own = under + " / " + row->label;
    if (!under.empty()) offers.push_back({own, quoted(own)});
    // For a label L under A, B and C, the offers are "A / L", "B / L" and "C / L", plus L alone,
    // added on the first round only and shown as all three.
    if (same.front() != i) continue;  // the label alone once, at its first setting
    std::string all;
    for (size_t k = 0; k < same.size(); ++k)
      if (!rows[same[k]].second.empty())
        all += (all.empty()            ? ""
                : k + 1 == same.size() ? " or "
                                       : ", ") +
               quoted(rows[same[k]].second + " / " + row->label);
    if (!all.empty()) offers.push_back({row->label, all, true});
  }
  // These point into `offers`, which must not grow from here on.
  const Offer* best = nullptr;
  const Offer* byWords = nullptr;
  size_t bestDistance = std::numeric_limits<size_t>::max();
  std::tuple<size_t, size_t, size_t> byWordsRank{std::numeric_limits<size_t>::max(), 0, 0};
  const bool headed = label.find('/') != std::string_view::npos;
  for (const Offer& offer : offers) {
    // A text with a slash names a heading, so a label alone would be compared with the wrong
    // thing.
    if (headed && offer.bare) continue;
    const size_t d = editDistance(label, offer.text);
    if (d < bestDistance) bestDistance = d, best = &offer;
    // The fewest words off, then the most words in common, then the fewest letters.
    const WordNearness words = wordNearness(label, offer.text);
    // Tuples compare from left to right and the smallest wins. The shared words are subtracted
    // from the largest size_t so that more of them rank lower, which is better.
    if (const auto rank = std::tuple(words.distance, std::numeric_limits<size_t>::max() - words.shared, d);
        words.near() && rank < byWordsRank)
      byWordsRank = rank, byWords = &offer;
  }
  // The limit grows with the text: 3 edits for up to 11 letters, 10 for 30. Beyond it the nearest
  // by words is taken, which may be none.
  if (best == nullptr || bestDistance > std::max<size_t>(3, label.size() / 3)) best = byWords;
  if (best != nullptr) message += "; did you mean " + best->shown + "?";
  else if (type.properties.empty()) message += " (" + withArticle(type.name) + " has no settings)";
  return message;
}

// There are two kinds of false: with an empty `problem` the value does not start with a double
// quote, and the caller may read it in another way; with a text in it, the quoting is broken.
// `text` is set only on true.
bool Parser::unquote(std::string_view value, std::string& text, std::string& problem) {
  problem.clear();
  if (value.empty() || value.front() != '"') return false;
  const size_t close = closingQuote(value, 0);
  if (close == std::string_view::npos) {
    problem = unclosedText(value);
    return false;
  }
  // The closing quote has to be the last character; anything behind it is refused, not dropped.
  if (close + 1 != value.size()) {
    problem = "unexpected " + quoted(trim(value.substr(close + 1))) + " after the text " +
              std::string(value.substr(0, close + 1));
    return false;
  }
  // For "ab" in quotes the closing quote is at 3, so two characters are taken from position 1.
  text = unescapeQuoted(value.substr(1, close - 1));
  return true;
}

// Writes the value into the row's field, `base` bytes into the EditData (a stored
// record's place; 0 for the object's own fields).
bool Parser::writeSetting(ObjectDecl& object, const PropertyRow& row, Source value, uint32_t base,
                          const std::string& scope) {
  // The whole field must lie inside the buffer before a pointer to it is formed. For a stored
  // record, addStoredRecord has already made the room.
  if (size_t(base) + row.offset + row.size > object.editData.size()) {
    error(value.at,
          "setting " + quoted(row.label) + " lies outside the " + std::string(object.type->name) + "'s EditData");
    return false;
  }
  const uint32_t offset = base + row.offset;
  uint8_t* field = object.editData.data() + offset;
  const std::string_view v = value.text;
  double number = 0;
  switch (row.kind) {
    case PropertyKind::Group: return false;
    case PropertyKind::CheckBox: {
      const bool on = sameWords(v, "on") || sameWords(v, "yes") || sameWords(v, "true") || v == "1";
      const bool off = sameWords(v, "off") || sameWords(v, "no") || sameWords(v, "false") || v == "0";
      if (!on && !off) {
        error(value.at, quoted(row.label) + " is a check box: expected on or off, found " + quoted(v));
        return false;
      }
      return storeNumber(field, row, on ? 1 : 0, value);
    }
    case PropertyKind::List: return writeChoice(object, row, field, value);
    case PropertyKind::Image:
      // A quoted value queues the file with the field's offset and leaves the field's bytes as
      // they are. Any other value is read as an image id.
      if (!v.empty() && v.front() == '"')
        return addImageFile(object, value, int32_t(offset),
                            scope.empty() ? std::string(row.label) : scope + ": " + row.label, quoted(row.label));
      // Only a text that is no number at all gets the message naming both forms. Other number
      // errors fall through and are reported below, where the value is read again.
      if (readSignedNumber(v, number) == NumberStatus::Malformed) {
        error(value.at,
              quoted(row.label) + " takes an image file name in double quotes or an image id, found " + quoted(v));
        return false;
      }
      [[fallthrough]];
    case PropertyKind::Decimal:
    case PropertyKind::Whole: {
      const NumberStatus st = readSignedNumber(v, number);
      if (st != NumberStatus::Ok) {
        error(value.at, quoted(row.label) + ": " + numberMessage(st, v));
        return false;
      }
      // Image ids come through here too, so they have to be whole, as Whole rows do.
      if (row.kind != PropertyKind::Decimal && number != std::trunc(number)) {
        error(value.at, quoted(row.label) + " takes a whole number, found " + quoted(v));
        return false;
      }
      return storeNumber(field, row, number, value);
    }
    case PropertyKind::Text: return writeText(row, field, value);
  }
  return false;
}

// A list's choice, by its text or its index among the row's choices.
bool Parser::writeChoice(const ObjectDecl& object, const PropertyRow& row, uint8_t* field, Source value) {
  const std::string_view v = value.text;
  double number = 0;
  // A choice in single quotes, as --list shows it, is read as one in double quotes.
  std::string choice, problem;
  // A value that cannot be unquoted is taken as it stands, so a choice may be written without
  // quotes. `problem` is not reported: a badly quoted text simply matches no choice and ends in
  // the error below.
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') choice = std::string(v.substr(1, v.size() - 2));
  else if (!unquote(v, choice, problem)) choice = std::string(v);
  // The number stored for the first choice. With a base of 1, the third choice is stored as 3.
  const double first = listBaseOf(*object.type, row);
  // Texts come before indexes: if the choices are "2" and "4", writing 2 picks the first one, not
  // the one at index 2. Of equal texts the first wins.
  for (size_t i = 0; i < row.choices.size(); ++i)
    if (sameWords(row.choices[i], choice)) return storeNumber(field, row, first + double(i), value);
  // The index counts from 0 whatever the list's base is. It is read from the value as written, so
  // a number in quotes is only ever a text.
  if (readSignedNumber(v, number) == NumberStatus::Ok && number == std::trunc(number) && number >= 0 &&
      number < double(row.choices.size()))
    return storeNumber(field, row, first + number, value);
  std::string list, nearest;
  size_t best = std::numeric_limits<size_t>::max();
  for (const char* c : row.choices) {
    list += (list.empty() ? "" : ", ") + quoted(trim(c));
    const std::string_view shown = trim(c);
    const size_t d = editDistance(choice, shown);
    // A beginning of at least 3 letters counts as near however long the rest is, since the edit
    // distance alone would rule out a choice cut short.
    const bool starts =
        choice.size() >= 3 && shown.size() > choice.size() && equalsIgnoreCase(shown.substr(0, choice.size()), choice);
    if ((d <= std::max<size_t>(3, choice.size() / 3) || starts) && d < best) best = d, nearest = std::string(shown);
  }
  error(value.at, "unknown choice " + quoted(v) + " for " + quoted(row.label) +
                      (nearest.empty() ? "; choices: " + list
                                       : "; did you mean " + quoted(nearest) + "? (choices: " + list + ")"));
  return false;
}

// A text in double quotes, into a field that holds it with its terminating zero.
bool Parser::writeText(const PropertyRow& row, uint8_t* field, Source value) {
  const std::string_view v = value.text;
  std::string given, problem;
  if (!unquote(v, given, problem)) {
    error(value.at,
          !problem.empty() ? problem : quoted(row.label) + " takes a text in double quotes" + curlyQuoteHint(v));
    return false;
  }
  // A file the editor's file dialog chose (a material's shader files) is taken from
  // the scene's folder, as an action's file parameter is.
  const std::string_view label = row.label;
  // The ending is compared exactly, and the label must have something in front of it.
  const bool file = label.size() > 5 && label.substr(label.size() - 5) == " File";
  const std::string text = file ? resolvePath(given) : given;
  // The resolved path is what gets stored, so it is what must fit, along with its zero: a field of
  // 64 bytes takes 63 characters. A short file name can be too long once its folder is added.
  if (text.size() + 1 > row.size) {
    error(value.at, quoted(row.label) + " holds at most " + std::to_string(row.size - 1) + " characters");
    return false;
  }
  // Clearing the whole field supplies the terminating zero and leaves nothing of a longer earlier
  // text behind.
  std::memset(field, 0, row.size);
  std::memcpy(field, text.data(), text.size());
  return true;
}

// The field's type decides the width and range, whatever kind of row it is. The range is tested
// before the cast because converting a double that does not fit an integer type is undefined in
// C++. For an I8 field, 127 is stored and 128 is refused with an error.
bool Parser::storeNumber(uint8_t* field, const PropertyRow& row, double v, Source value) {
  auto range = [&](double lo, double hi) {
    // Written so that a NaN, which fails every comparison, is refused as well.
    if (v >= lo && v <= hi) return true;
    error(value.at, quoted(row.label) + ": " + formatNumber(v) + " does not fit (" + formatNumber(lo) + " to " +
                        formatNumber(hi) + ")");
    return false;
  };
  // F32 has no range test and takes the nearest float, so a decimal may lose digits.
  switch (row.type) {
    // clang-format off
    case FieldType::F32: put(field, float(v)); return true;
    case FieldType::U8: if (!range(0, 255)) return false; put(field, uint8_t(v)); return true;
    case FieldType::I8: if (!range(-128, 127)) return false; put(field, int8_t(v)); return true;
    case FieldType::U16: if (!range(0, 65535)) return false; put(field, uint16_t(v)); return true;
    case FieldType::I16: if (!range(-32768, 32767)) return false; put(field, int16_t(v)); return true;
    case FieldType::U32: if (!range(0, 4294967295.0)) return false; put(field, uint32_t(v)); return true;
    case FieldType::I32: if (!range(-2147483648.0, 2147483647.0)) return false; put(field, int32_t(v)); return true;
    // clang-format on
    default: error(value.at, quoted(row.label) + " is stored in a way a scene cannot set"); return false;
  }
}

}  // namespace ombrix::player::reader

namespace ombrix::player {

// Lays the type's initial values over the buffer given; bytes no value covers keep what they held,
// so the caller decides what they start as.
void writeInitialValues(const ObjectType& type, std::span<uint8_t> editData) {
  for (const InitialValue& v : type.initial) {
    auto put = [&](auto value) {
      // The cast in the switch below sets how many bytes are copied: one for U8, two for I16, four
      // for I32 and F32. A value that would run past the end is left out whole, without an error.
      if (v.offset + sizeof value <= editData.size()) std::memcpy(editData.data() + v.offset, &value, sizeof value);
    };
    switch (v.type) {
      case FieldType::U8: put(uint8_t(v.value)); break;
      case FieldType::I16: put(int16_t(v.value)); break;
      case FieldType::I32: put(int32_t(v.value)); break;
      case FieldType::F32: put(float(v.value)); break;
      // Values of other field types are passed over without a message.
      default: break;
    }
  }
}

}  // namespace ombrix::player
