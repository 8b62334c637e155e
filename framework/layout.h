// Checks for records shared byte for byte with the host, the engine or game files.
// Every documented field gets one line pinning its offset and type (a row of the
// record's field table, or OMBRIX_FIELD where tools need no table, both checked by
// detail::fieldRow), every record its size; a record is plain data with no implicit
// padding.
#pragma once

#include <cstddef>
#include <type_traits>

static_assert(sizeof(void*) == 4, "the plug-ins are 32-bit: build with -m32");
static_assert(sizeof(float) == 4 && sizeof(int) == 4, "the contract uses 32-bit words");

// The record is plain data that may be copied and shared with another binary.
// clang-format off
#define OMBRIX_RECORD(T)                                                   \
  static_assert(std::is_standard_layout_v<T>, #T " must be standard layout"); \
  static_assert(std::is_trivially_copyable_v<T>, #T " must be trivially copyable")
// clang-format on

// The record's documented size.
#define OMBRIX_SIZE(T, size) static_assert(sizeof(T) == (size), #T " is not " #size " bytes")

#include <cstdint>
#include <type_traits>
#include <utility>
#include <span>

namespace ombrix {

// Three floats, as the records store positions, rotations, scales and radii.
struct Vec3 {
  float x, y, z;
};
static_assert(sizeof(Vec3) == 12);

// A record's field table: one row per documented field, which is at once the layout
// check (the compiler refuses a row whose offset or type is not the documented one)
// and what tools read to name and show fields.
enum class FieldType : uint8_t { U8, I8, U16, I16, U32, I32, F32, Vec3, Address, Bytes, Record };

struct FieldInfo {
  const char* name;
  uint32_t offset;
  FieldType type;
  uint32_t size;
  std::span<const FieldInfo> nested;  // the embedded record's own table (FieldType::Record)
  // An array's element (FieldType::Bytes): a number type for arrays of numbers, so
  // tools can show them element by element; Bytes for texts and raw blocks.
  FieldType element = FieldType::Bytes;
};

namespace detail {
template <class T>
consteval FieldType fieldTypeOf() {
  if constexpr (std::is_same_v<T, uint8_t>) return FieldType::U8;
  else if constexpr (std::is_same_v<T, int8_t> || std::is_same_v<T, char>) return FieldType::I8;
  else if constexpr (std::is_same_v<T, uint16_t>) return FieldType::U16;
  else if constexpr (std::is_same_v<T, int16_t>) return FieldType::I16;
  else if constexpr (std::is_same_v<T, uint32_t>) return FieldType::U32;
  else if constexpr (std::is_same_v<T, int32_t>) return FieldType::I32;
  else if constexpr (std::is_same_v<T, float>) return FieldType::F32;
  else if constexpr (std::is_same_v<T, Vec3>) return FieldType::Vec3;
  else if constexpr (std::is_pointer_v<T>) return FieldType::Address;
  else if constexpr (std::is_array_v<T>) return FieldType::Bytes;
  else return FieldType::Record;
}

template <class Actual, class Documented>
consteval FieldInfo fieldRow(const char* name, size_t actualOffset, size_t documentedOffset,
                             std::span<const FieldInfo> nested = {}) {
  static_assert(std::is_same_v<Actual, Documented>, "field type differs from the documented one");
  if (actualOffset != documentedOffset) throw "field is not at its documented offset";
  FieldType element = FieldType::Bytes;
  if constexpr (std::is_array_v<Actual> && std::rank_v<Actual> == 1 &&
                !std::is_same_v<std::remove_extent_t<Actual>, char>) {
    using Element = std::remove_extent_t<Actual>;
    if constexpr (std::is_arithmetic_v<Element> || std::is_same_v<Element, Vec3>) element = fieldTypeOf<Element>();
  }
  return FieldInfo{name, uint32_t(actualOffset), fieldTypeOf<Actual>(), uint32_t(sizeof(Actual)), nested, element};
}
}  // namespace detail

// The record's size is the documented one and its last field ends it (no tail padding
// hidden behind the table).
template <class T, size_t N>
consteval bool fieldsEnd(const FieldInfo (&rows)[N], size_t documentedSize) {
  return sizeof(T) == documentedSize && N > 0 && rows[N - 1].offset + rows[N - 1].size <= documentedSize;
}

}  // namespace ombrix

// One row of a field table: OMBRIX_FIELD_ROW(PrimitiveRunData, cubeSize, 0x2A8, float).
#define OMBRIX_FIELD_ROW(T, field, offset, type)                                             \
  ::ombrix::detail::fieldRow<std::remove_cvref_t<decltype(std::declval<T&>().field)>, type>( \
      #field, offsetof(T, field), (offset))
// A row for an embedded record, with that record's own table.
#define OMBRIX_RECORD_ROW(T, field, offset, type, table)                                     \
  ::ombrix::detail::fieldRow<std::remove_cvref_t<decltype(std::declval<T&>().field)>, type>( \
      #field, offsetof(T, field), (offset), table)
// A field at its documented offset, with its documented type, in a record without a
// field table: the check of a table's row, so that a field is pinned one way.
//   OMBRIX_FIELD(EngineMessage, ref88, 88, int32_t);
#define OMBRIX_FIELD(T, field, at, type) \
  static_assert(OMBRIX_FIELD_ROW(T, field, at, type).offset == (at), #T "::" #field " is not at " #at)
