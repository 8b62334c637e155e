/*
 * Turns a record's raw bytes into named, readable values, guided by a field table. The three
 * public functions share one walk over the table, which flattens nested records and hands over
 * each leaf field with its byte position; they differ in which leaves they keep. The kept bytes go
 * through scalarText, which asks the caller's namer first and falls back to a plain form by type.
 * Nothing is stored between calls, and the caller's buffers must hold at least `size` bytes.
 */
#include "tools/player/fields.h"

#include <algorithm>
#include <cstring>

#include "tools/player/text.h"

namespace ombrix::player {
namespace {

template <class T>
T load(const uint8_t* p) {
  // Copying avoids the alignment and aliasing rules a pointer cast would break: a field may start
  // at any byte. The value is read in the machine's own byte order.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string hexWord(uint32_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "0x";
  // Highest digit first and no zeros dropped, so the width is fixed: 0x1a2b gives "0x00001a2b".
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
  return out;
}

std::string bytesText(const uint8_t* p, size_t n) {
  if (std::all_of(p, p + n, [](uint8_t b) { return b == 0; })) return "0";
  // A zero-terminated text of characters a reader sees (UTF-8: "grün") reads as a text.
  const std::string_view bytes(reinterpret_cast<const char*>(p), n);
  const size_t len = printableLength(bytes);
  // The text must be followed by at least one zero and by nothing but zeros. "ab" in a 4-byte
  // block reads as text if the last two bytes are 0; with a stray byte after the zero the block is
  // shown in hex, so that byte is not lost.
  if (len > 0 && len < n && std::all_of(p + len, p + n, [](uint8_t b) { return b == 0; }))
    return sceneQuoted(bytes.substr(0, len));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n && i < 16; ++i) {
    if (i) out += ' ';
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  if (n > 16) out += " ...";
  return out;
}

size_t sizeOf(FieldType type) {
  switch (type) {
    case FieldType::U8:
    case FieldType::I8: return 1;
    case FieldType::U16:
    case FieldType::I16: return 2;
    case FieldType::Vec3: return 12;
    default: return 4;
  }
}

// An array of numbers, shown element by element.
bool isNumberArray(const FieldInfo& f) { return f.type == FieldType::Bytes && f.element != FieldType::Bytes; }

// Addresses and raw blocks are the plug-in's bookkeeping, not settings.
bool isBookkeeping(const FieldInfo& f) {
  return f.type == FieldType::Address || (f.type == FieldType::Bytes && !isNumberArray(f));
}

// One element of an array as a field of its own, "textureImage[2]".
FieldInfo elementOf(const FieldInfo& f, size_t i) {
  // The element keeps the array's name and gets its own offset: element 2 of a U16 array at offset
  // 8 lies at 12, size 2.
  return FieldInfo{f.name, uint32_t(f.offset + i * sizeOf(f.element)), f.element, uint32_t(sizeOf(f.element)), {}};
}

std::string scalarText(const FieldInfo& f, const uint8_t* p, const AddressNamer& namer) {
  // The namer comes before the type, so it can replace a whole array; if it declines, the
  // recursion below asks it again for each element.
  if (namer.value)
    if (std::string shown = namer.value(f, p); !shown.empty()) return shown;
  if (isNumberArray(f)) {
    std::string out = "[";
    for (size_t i = 0, n = f.size / sizeOf(f.element); i < n; ++i) {
      if (i) out += ", ";
      out += scalarText(elementOf(f, i), p + i * sizeOf(f.element), namer);
    }
    return out + "]";
  }
  switch (f.type) {
    case FieldType::U8: return std::to_string(load<uint8_t>(p));
    case FieldType::I8: return std::to_string(load<int8_t>(p));
    case FieldType::U16: return std::to_string(load<uint16_t>(p));
    case FieldType::I16: return std::to_string(load<int16_t>(p));
    case FieldType::U32: return std::to_string(load<uint32_t>(p));
    case FieldType::I32: return std::to_string(load<int32_t>(p));
    case FieldType::F32: return formatNumber(load<float>(p));
    case FieldType::Address: {
      const uint32_t a = load<uint32_t>(p);
      if (a == 0) return "0";
      std::string name = namer.address ? namer.address(a) : std::string();
      return name.empty() ? hexWord(a) : name;
    }
    case FieldType::Vec3:
      return "(" + formatNumber(load<float>(p)) + ", " + formatNumber(load<float>(p + 4)) + ", " +
             formatNumber(load<float>(p + 8)) + ")";
    case FieldType::Bytes:
    case FieldType::Record: return bytesText(p, f.size);
  }
  return "?";
}

// Calls f(field, address of its bytes) for every leaf field inside `size`.
template <class F>
void walk(std::span<const FieldInfo> table, size_t base, size_t size, F&& f) {
  for (const FieldInfo& field : table) {
    const size_t at = base + field.offset;
    // A field must fit whole. A nested record that runs past `size` is skipped with all its
    // fields, even those that would fit, so callbacks may read f.size bytes unchecked.
    if (at + field.size > size) continue;
    // A record without a nested table counts as a leaf and is later shown as raw bytes.
    if (field.type == FieldType::Record && !field.nested.empty()) walk(field.nested, at, size, f);
    else f(field, at);
  }
}

}  // namespace

std::vector<FieldValue> readFields(std::span<const FieldInfo> table, const uint8_t* data, size_t size,
                                   const AddressNamer& namer) {
  std::vector<FieldValue> out;
  walk(table, 0, size, [&](const FieldInfo& f, size_t at) {
    const bool zero = std::all_of(data + at, data + at + f.size, [](uint8_t b) { return b == 0; });
    out.push_back({f.name, scalarText(f, data + at, namer), zero});
  });
  return out;
}

std::vector<FieldValue> nonZeroFields(std::span<const FieldInfo> table, const uint8_t* data, size_t size,
                                      const AddressNamer& namer, bool settingsOnly) {
  std::vector<FieldValue> out;
  walk(table, 0, size, [&](const FieldInfo& f, size_t at) {
    if (settingsOnly && isBookkeeping(f)) return;
    if (namer.hidden && namer.hidden(f)) return;
    // Tested on the bytes, not on the text: a float of -0.0 has its sign bit set and so stays in
    // the list.
    if (std::all_of(data + at, data + at + f.size, [](uint8_t b) { return b == 0; })) return;
    out.push_back({f.name, scalarText(f, data + at, namer)});
  });
  return out;
}

// Compares bytes, never shown values. Named fields are compared from offset 0 on; `from` limits
// only the search for bytes outside the fields.
std::vector<FieldChange> diffFields(std::span<const FieldInfo> table, const uint8_t* before, const uint8_t* after,
                                    size_t size, size_t from, const AddressNamer& namer, DiffOptions options) {
  std::vector<FieldChange> out;
  // Most records do not change in a step: one comparison settles them.
  if (std::memcmp(before, after, size) == 0) return out;
  // One flag per byte of the record, set when a leaf field claims it. Gaps between the fields of a
  // nested record stay unset, since the record itself is not a leaf.
  std::vector<bool> covered(size, false);
  walk(table, 0, size, [&](const FieldInfo& f, size_t at) {
    // Marked before the filters below: a changed field left out as hidden or bookkeeping would
    // otherwise turn up again as bytes without a field.
    std::fill(covered.begin() + long(at), covered.begin() + long(at + f.size), true);
    if (std::memcmp(before + at, after + at, f.size) == 0) return;
    if (!options.addresses && isBookkeeping(f)) return;
    if (namer.hidden && namer.hidden(f)) return;
    if (isNumberArray(f)) {
      const size_t step = sizeOf(f.element);
      for (size_t i = 0; i < f.size / step; ++i) {
        const uint8_t* b = before + at + i * step;
        const uint8_t* a = after + at + i * step;
        const FieldInfo e = elementOf(f, i);
        if (std::memcmp(b, a, step) != 0)
          out.push_back(
              {std::string(f.name) + "[" + std::to_string(i) + "]", scalarText(e, b, namer), scalarText(e, a, namer)});
      }
      return;
    }
    // Components are formatted directly, so here the namer's `value` is not asked, unlike in the
    // two listing functions.
    if (f.type == FieldType::Vec3) {
      static constexpr const char* kAxes[] = {".x", ".y", ".z"};
      for (size_t i = 0; i < 3; ++i) {
        const uint8_t* b = before + at + 4 * i;
        const uint8_t* a = after + at + 4 * i;
        if (std::memcmp(b, a, 4) != 0)
          out.push_back({std::string(f.name) + kAxes[i], formatNumber(load<float>(b)), formatNumber(load<float>(a))});
      }
      return;
    }
    out.push_back({f.name, scalarText(f, before + at, namer), scalarText(f, after + at, namer)});
  });
  // Bytes no field names: a plug-in writing there writes where nothing is documented.
  for (size_t i = options.undocumented ? from : size; i < size;) {
    if (covered[i] || before[i] == after[i]) {
      ++i;
      continue;
    }
    // Gathers neighbouring changed bytes into one entry. An unchanged or covered byte ends the
    // run: with 8, 9 and 11 changed, the entries are "bytes 8..9" and "bytes 11..11".
    size_t j = i;
    while (j < size && !covered[j] && before[j] != after[j]) ++j;
    out.push_back({"bytes " + std::to_string(i) + ".." + std::to_string(j - 1) + " (no field)",
                   bytesText(before + i, j - i), bytesText(after + i, j - i)});
    i = j;
  }
  return out;
}

}  // namespace ombrix::player
