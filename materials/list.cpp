// The material list: adding, copying, removing and naming materials, and the lookups
// that hand out MaterialHandles.
#include <cstring>

#include "materials/routines.h"

namespace ombrix::materials {

MaterialRecord& MaterialList::append() { return *live_.emplace_back(std::make_unique<MaterialRecord>()); }

void MaterialList::remove(int32_t index) {
  // The record itself stays where it is: a node or the engine may still hold its address.
  auto position = live_.begin() + index;
  removed_.push_back(std::move(*position));
  live_.erase(position);
}

TextCopy heapCopy(std::string_view text) {
  TextCopy copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void releaseText(char*& text) {
  delete[] text;
  text = nullptr;
}

void setDefaults(MaterialRecord& m, int32_t index, void* owner) {
  std::memset(&m, 0, sizeof m);
  m.index = index;
  for (int s = 0; s < kSlotCount; ++s) m.renderTargetSizeExponent[s] = kRenderTargetSizeDefault;
  copyCut(m.vertexShaderEntryPoint, "main");
  copyCut(m.pixelShaderEntryPoint, "main");
  m.ambientColour = kWhite;
  m.diffuseColour = kWhite;
  m.specularColour = kWhite;
  m.backfaceCulling = 1;
  m.gouraudShading = 1;
  m.lighting = 1;
  m.thickness = 1.0f;
  m.zBuffer = stored(ZBufferMode::LessEqual);
  m.zWrite = 1;
  m.antiAliasing = stored(AntiAliasingMode::SimpleAndLineSmooth);
  m.vertexColourMaterial = stored(VertexColourMode::Diffuse);
  for (uint8_t& channel : m.colourMask) channel = 1;
  m.owner = owner;
}

void addMaterial(Cache& c, ActionParams& in) {
  const std::string_view name = textOf(in.text());
  MaterialRecord& m = c.materials->append();
  setDefaults(m, c.materials->count() - 1, &c);
  copyCut(m.name, name);
}

void copyMaterial(Cache& c, ActionParams& in) {
  const int32_t from = in.integer();
  const int32_t to = in.integer();
  MaterialRecord* a = materialAt(c, from);
  MaterialRecord* b = materialAt(c, to);
  if (a == nullptr || b == nullptr) return;
  // The copies come first, so that copying a material onto itself keeps its texts.
  TextCopy vertexText = a->vertexShaderText != nullptr ? heapCopy(a->vertexShaderText) : nullptr;
  TextCopy pixelText = a->pixelShaderText != nullptr ? heapCopy(a->pixelShaderText) : nullptr;
  releaseText(b->vertexShaderText);
  releaseText(b->pixelShaderText);
  if (a != b) std::memcpy(b, a, sizeof *b);
  b->index = to;
  b->vertexShaderText = vertexText.release();
  b->pixelShaderText = pixelText.release();
  // The texture ids are copied as they are: both records now name the same images,
  // which is why a slot never frees an image another slot still names.
}

void removeMaterial(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  MaterialRecord* m = materialAt(c, index);
  if (m == nullptr) return;
  // The list gives the record up first (the one step that allocates); the record stays
  // where it is, so its texts are released afterwards.
  c.materials->remove(index);
  releaseText(m->vertexShaderText);
  releaseText(m->pixelShaderText);
  for (int32_t i = index; i < c.materials->count(); ++i) c.materials->at(i)->index = i;
  // The images of its slots stay in loadedImages until the cache is destroyed or a
  // slot naming them loads another image; the engine is told nothing.
}

void setName(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const std::string_view name = textOf(in.text());
  if (MaterialRecord* m = materialAt(c, index)) copyCut(m->name, name);
}

int32_t materialCount(Cache& c) { return c.materials->count(); }

int32_t materialsIndex(Cache& c, ExpressionParams& in) {
  const std::string_view name = textOf(in.text());
  for (int32_t i = 0; i < c.materials->count(); ++i) {
    if (fieldText(c.materials->at(i)->name) == name) return i;
  }
  return -1;
}

TextResult materialsName(Cache& c, ExpressionParams& in) {
  const MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? TextResult(fieldText(m->name)) : TextResult::none();
}

}  // namespace ombrix::materials
