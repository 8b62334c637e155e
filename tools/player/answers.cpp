// The engines' answers: the answers a scene scripts put into the engine's replies, and
// every command an engine received written into the trace as the author reads it (the
// message's slots by name, the settings a node update re-reads, the reply).
#include <cstring>

#include "engine/node_kinds.h"
#include "tools/player/commands.h"
#include "tools/player/play.h"

#ifdef OMBRIX_PLAYER_CAMERA
#include "camera/layout.h"
#endif

namespace ombrix::player {

void Player::command(size_t sideIndex, int32_t code, const EngineMessage& m, EngineReply* r) {
  EngineSide& side = sides_[sideIndex];
  Live& engineLive = live_[size_t(side.object)];
  engine::RecordingEngine& e = *engineLive.engine;
  const EngineAnswer* scripted = nullptr;
  for (const EngineAnswer& a : engineLive.decl->answers)
    if (int32_t(a.code) == code) scripted = &a;
  if (scripted != nullptr && r != nullptr) {
    engine::Answer fields;
    switch (layoutOf(code)->reply) {
      case ReplyShape::YesNo: fields.answer = uint8_t(scripted->values[0] != 0); break;
      case ReplyShape::Float: fields.x = float(scripted->values[0]); break;
      case ReplyShape::Floats:
        fields.x = float(scripted->values[0]);
        fields.y = float(scripted->values[1]);
        fields.z = float(scripted->values[2]);
        break;
      case ReplyShape::Count: fields.value56 = int32_t(scripted->values[0]); break;
      default: break;
    }
    fields.writeTo(*r);
  }
  // The engine names a node after the scene's object (pick results).
  const engine::NodeKindInfo* kind = engine::kindOfUpdate(EngineCommand(code));
  if (engine::SceneState::Node* node =
          kind != nullptr ? e.scene().findMutable(fromRef<void>(m.*kind->nodeRef)) : nullptr)
    if (const Live* l = liveAt(uint32_t(reinterpret_cast<uintptr_t>(node->runData)))) {
      node->name = l->decl->name;
      // The handle the engine wrote into it names it in later commands, also once the
      // node has left the engine's scene.
      if (node->handle != 0) handleOwners_[{&e, node->handle}] = size_t(l - live_.data());
    }
  side.noted = e.commands().size();
  switch (EngineCommand(code)) {
    case EngineCommand::RemoveFromCameraStackAt: stackNotes(side, e, m); [[fallthrough]];
    case EngineCommand::InsertInCameraStack:
    case EngineCommand::RemoveFromCameraStack: side.stack = e.scene().cameraStack(); break;
    default: break;
  }
  if (kind != nullptr) enginesNote(side, fromRef<void>(m.*kind->nodeRef));
  auto line = std::make_unique<CommandLine>(describe(side, code, m, r));
  // What the engine found answering it: the pick of a camera's update, the contacts of
  // a collision report.
  for (const std::string& found : e.takeNotes()) line->note += (line->note.empty() ? "" : "; ") + found;
  Item item;
  item.command = std::move(line);
  addItem(std::move(item));
}

CommandLine Player::describe(EngineSide& side, int32_t code, const EngineMessage& m, const EngineReply* r) {
  engine::RecordingEngine& e = *live_[size_t(side.object)].engine;
  CommandLine c;
  c.code = code;
  c.name = std::string(commandNameOf(code));
  if (c.name.empty()) c.name = "command " + std::to_string(code);
  c.engine = live_[size_t(side.object)].label;
  const CommandLayout* layout = layoutOf(code);
  if (layout == nullptr) return c;
  const void* nodeRunData = messageFields(e, *layout, m, c);
  if (layout->update && nodeRunData != nullptr && host_.isLive(nodeRunData)) rereadSettings(side, nodeRunData, c);
  if ((code == int32_t(EngineCommand::SetVertexShaderConstant) ||
       code == int32_t(EngineCommand::SetPixelShaderConstant)) &&
      !e.shaderConstants().empty())
    keptConstant(e, c);
  replyText(*layout, m, r, c);
  return c;
}

// The message's slots by name, into the command's fields and subject; the RunData of the
// node the message names, if any.
const void* Player::messageFields(engine::RecordingEngine& e, const CommandLayout& layout, const EngineMessage& m,
                                  CommandLine& c) const {
  uint8_t bytes[sizeof(EngineMessage)];
  std::memcpy(bytes, &m, sizeof bytes);
  auto word = [&](uint8_t offset) {
    int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  };
  auto floats = [](const uint8_t* p) {
    float v[3];
    std::memcpy(v, p, sizeof v);
    return "(" + formatNumber(v[0]) + ", " + formatNumber(v[1]) + ", " + formatNumber(v[2]) + ")";
  };
  const void* nodeRunData = nullptr;
  for (int i = 0; i < layout.slotCount; ++i) {
    const SlotUse& s = layout.slots[i];
    const int32_t v = word(s.offset);
    switch (s.slot) {
      case Slot::Engine:
        if (fromRef<void>(v) != e.runData()) c.fields.push_back({"engine", labelOf(fromRef<void>(v))});
        break;
      case Slot::Node:
        nodeRunData = fromRef<void>(v);
        c.subject = labelOf(nodeRunData);
        break;
      case Slot::Handle: c.subject = nodeByHandle(e, v); break;
      case Slot::Callback:
        if (v == 0) c.fields.push_back({"callback", "none"});
        break;
      case Slot::Object: c.fields.push_back({s.name, labelOf(fromRef<void>(v))}); break;
      case Slot::Axis:
        c.fields.push_back({s.name, v == 0 ? "X" : v == 1 ? "Y" : v == 2 ? "Z" : std::to_string(v)});
        break;
      case Slot::Number: c.fields.push_back({s.name, std::to_string(v)}); break;
      case Slot::Image: c.fields.push_back({s.name, std::to_string(m.imageHandle)}); break;
      case Slot::Material: {
        const std::string name = v != 0 ? nameOfAddress(uint32_t(v)) : std::string();
        c.fields.push_back({s.name, name.empty() ? std::to_string(v) : name});
        break;
      }
      case Slot::Centre: c.fields.push_back({s.name, floats(bytes + s.offset)}); break;
      case Slot::RadiusBlock:
        // The block is the sender's and lives while the command runs: read now.
        c.fields.push_back({s.name, v == 0 ? "none" : floats(fromRef<uint8_t>(v) + 4)});
        break;
      case Slot::Context:
      case Slot::Address: c.fields.push_back({s.name, hex(uint32_t(v))}); break;
    }
  }
  return nodeRunData;
}

// The settings the engine re-reads at a node update: what changed since it last read
// this node (all of them the first time).
void Player::rereadSettings(EngineSide& side, const void* nodeRunData, CommandLine& c) {
  // The handle is the engine's own, written just before.
  const ObjectType* type = typeOfRunData(nodeRunData);
  std::vector<uint8_t> now = snapshot(nodeRunData);
  std::vector<uint8_t> shown = now;
  if (type != nullptr && type->handleOffset >= 0 && size_t(type->handleOffset) + 4 <= shown.size())
    std::memset(shown.data() + type->handleOffset, 0, 4);
  auto it = side.lastRead.find(nodeRunData);
  if (type != nullptr) {
    if (it == side.lastRead.end() || it->second.size() != now.size()) {
      c.subject += " (new)";
      for (FieldValue& f : nonZeroFields(ownRows(*type), shown.data(), shown.size(), namer(), true))
        c.fields.push_back(std::move(f));
    } else {
      std::vector<uint8_t> before = it->second;
      if (type->handleOffset >= 0) std::memset(before.data() + type->handleOffset, 0, 4);
      for (FieldChange& f : diffFields(ownRows(*type), before.data(), shown.data(), shown.size(), kHostHeaderSize,
                                       namer(), {.addresses = false, .undocumented = false}))
        c.fields.push_back({f.name, f.after});
    }
  }
  side.lastRead[nodeRunData] = std::move(now);
}

// A shader constant as the engine kept it: the engine copied it during the call.
void Player::keptConstant(engine::RecordingEngine& e, CommandLine& c) {
  const engine::RecordingEngine::ShaderConstant& kept = e.shaderConstants().back();
  std::string values;
  for (float f : kept.values) values += (values.empty() ? "" : ", ") + formatNumber(f);
  for (FieldValue& f : c.fields) {
    if (f.name == "name") f.value = sceneQuoted(kept.name);
    if (f.name == "values") f.value = "(" + values + ")";
  }
}

// The engine's reply as the command's layout reads it.
void Player::replyText(const CommandLayout& layout, [[maybe_unused]] const EngineMessage& m, const EngineReply* r,
                       CommandLine& c) {
#ifdef OMBRIX_PLAYER_CAMERA
  if (c.code == int32_t(EngineCommand::GetCameraStackIndices))
    if (const auto* record = fromRef<camera::StackIndexText>(m.ref92)) c.reply = sceneQuoted(record->text());
#endif
  if (r != nullptr) {
    switch (layout.reply) {
      case ReplyShape::YesNo: c.reply = r->answer ? "yes" : "no"; break;
      case ReplyShape::Float: c.reply = formatNumber(r->x); break;
      case ReplyShape::Floats:
        c.reply = "(" + formatNumber(r->x) + ", " + formatNumber(r->y) + ", " + formatNumber(r->z) + ")";
        break;
      case ReplyShape::Count: c.reply = std::to_string(r->argument56); break;
      case ReplyShape::Address: c.reply = hex(uint32_t(r->argument56)); break;
      default: break;
    }
  } else if (layout.reply != ReplyShape::None && layout.reply != ReplyShape::Unread) {
    c.note = "sent without a reply block";
  }
}

// The node a command names by its handle: the live object whose RunData holds that
// handle (RemoveNode leaves the engine's scene before the trace sees it).
std::string Player::nodeByHandle(engine::RecordingEngine& e, int32_t handle) const {
  // The engine's own node of that handle, found in its index; a node that has left it
  // is looked for among the live objects.
  if (const engine::SceneState::Node* n = e.scene().findByHandle(handle))
    if (const Live* l = liveAt(uint32_t(reinterpret_cast<uintptr_t>(n->runData)))) return l->label;
  auto holds = [&](const Live& l) {
    const int32_t offset = l.decl->type->handleOffset;
    if (l.destroyed || offset < 0 || offset + 4 > l.size) return false;
    int32_t held;
    std::memcpy(&held, reinterpret_cast<const uint8_t*>(l.runData) + offset, 4);
    return held == handle;
  };
  if (const auto owner = handleOwners_.find({&e, handle}); owner != handleOwners_.end() && holds(live_[owner->second]))
    return live_[owner->second].label;
  if (handle != 0)
    for (const Live& l : live_) {
      const int32_t offset = l.decl->type->handleOffset;
      if (l.destroyed || offset < 0 || offset + 4 > l.size) continue;
      int32_t held;
      std::memcpy(&held, reinterpret_cast<const uint8_t*>(l.runData) + offset, 4);
      if (held == handle) return l.label;
    }
  const engine::SceneState::Node* n = e.scene().findByHandle(handle);
  return n != nullptr ? labelOf(n->runData) : "handle=" + hex(uint32_t(handle));
}

// Commands the engine recorded but did not answer (sent after it was destroyed).
void Player::unansweredCommands() {
  for (EngineSide& side : sides_) {
    const auto& records = live_[size_t(side.object)].engine->commands();
    for (; side.noted < records.size(); ++side.noted) {
      const engine::CommandRecord& rec = records[side.noted];
      CommandLine c;
      c.code = rec.code;
      c.name = std::string(commandNameOf(rec.code));
      c.engine = live_[size_t(side.object)].label;
      c.note = rec.afterDestroy ? "not answered: the engine object was destroyed" : "not answered";
      Item item;
      item.command = std::make_unique<CommandLine>(std::move(c));
      addItem(std::move(item));
    }
    // Every command is in the trace now: the engine's log need not keep it, so a long
    // play holds only the commands of the step under way.
    live_[size_t(side.object)].engine->clearRecords();
    side.noted = 0;
  }
}

}  // namespace ombrix::player
