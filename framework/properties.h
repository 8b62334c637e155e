// The editor's property rows of an object type, carried as data: identifier, label,
// kind, choices, and the EditData field the row names. Tools (the scene player) write
// EditData from labels through these rows, so the layout is stated only once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <initializer_list>
#include <span>

#include "framework/layout.h"

namespace ombrix {

enum class PropertyKind : uint8_t {
  Group,     // a heading; names no field
  CheckBox,  // 0 or 1
  List,      // the index of a choice
  Decimal,   // a float
  Whole,     // an integer
  Text,      // a zero-terminated text of the field's size
  Image,     // a host image id (16-bit)
};

struct PropertyRow {
  uint32_t id;
  const char* label;
  PropertyKind kind;
  std::span<const char* const> choices;  // List rows
  // clang-format off
  uint32_t offset;                        // EditData offset of the field (not for groups)
  FieldType type;                         // how the field is stored
  uint32_t size;                          // bytes of the field
  // clang-format on
};

namespace detail {
template <class Field>
consteval PropertyRow propertyRow(uint32_t id, const char* label, PropertyKind kind, size_t offset,
                                  std::span<const char* const> choices = {}) {
  return PropertyRow{id, label, kind, choices, uint32_t(offset), fieldTypeOf<Field>(), uint32_t(sizeof(Field))};
}
}  // namespace detail

}  // namespace ombrix

// A group heading.
#define OMBRIX_GROUP(id, label) \
  ::ombrix::PropertyRow { (id), (label), ::ombrix::PropertyKind::Group, {}, 0, ::ombrix::FieldType::Bytes, 0 }
// A row naming an EditData field: OMBRIX_PROPERTY(0x80016, "Auto Add to Engine", CheckBox, PrimitiveEditData, autoAdd)
#define OMBRIX_PROPERTY(id, label, kind, T, field)                                        \
  ::ombrix::detail::propertyRow<std::remove_cvref_t<decltype(std::declval<T&>().field)>>( \
      (id), (label), ::ombrix::PropertyKind::kind, offsetof(T, field))
// A list row with its choices (a constexpr array of texts).
#define OMBRIX_LIST_PROPERTY(id, label, T, field, choices)                                \
  ::ombrix::detail::propertyRow<std::remove_cvref_t<decltype(std::declval<T&>().field)>>( \
      (id), (label), ::ombrix::PropertyKind::List, offsetof(T, field), choices)
