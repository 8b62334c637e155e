// Reading a record through its field table: every value by its field's name, and the
// fields that differ between two copies of the record. The table is the one that
// also checks the record's layout, so the names here are the layout's names.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/layout.h"

namespace ombrix::player {

// Shows values in the author's terms: an address as the object or record it is
// ("cube#1"), and a field's value when the player knows better than its number (a colour,
// an object's fixed value, a text's address); an empty text leaves the value plain. Fields
// `hidden` names are the engine's bookkeeping (a node's handle): no diff lists them.
struct AddressNamer {
  std::function<std::string(uint32_t address)> address;
  std::function<std::string(const FieldInfo& field, const uint8_t* bytes)> value;
  std::function<bool(const FieldInfo& field)> hidden;
};

struct FieldValue {
  std::string name;
  std::string value;
  bool zero = false;  // every byte of the field is 0 (an array of zeros reads "[0, 0, ...]")
};

struct FieldChange {
  std::string name;
  std::string before;
  std::string after;
};

// Every field of the table, nested records flattened (their fields under their own
// names), Vec3 fields as one value "(x, y, z)". Fields beyond `size` are left out.
std::vector<FieldValue> readFields(std::span<const FieldInfo> table, const uint8_t* data, size_t size,
                                   const AddressNamer& namer);

// The fields that differ, Vec3 fields by component ("position.x"), then the bytes
// that differ outside every field of the table (from `from` on: the bytes before
// it are the host's).
struct DiffOptions {
  bool addresses = true;     // address and byte-array fields
  bool undocumented = true;  // bytes outside every field, from `from` on
};
std::vector<FieldChange> diffFields(std::span<const FieldInfo> table, const uint8_t* before, const uint8_t* after,
                                    size_t size, size_t from, const AddressNamer& namer, DiffOptions options = {});

// The fields a record holds that are not zero (the first update of a node).
std::vector<FieldValue> nonZeroFields(std::span<const FieldInfo> table, const uint8_t* data, size_t size,
                                      const AddressNamer& namer, bool settingsOnly = false);

}  // namespace ombrix::player
