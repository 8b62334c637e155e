// The registry and the layout tables, without a host.
#include <gtest/gtest.h>

#include "framework/ace.h"
#include "framework/properties.h"

namespace {
using namespace ombrix;

// These routines are never called; the tests compare their addresses. Conditions and actions share
// this shape, while an expression routine takes one argument fewer.
int32_t OMBRIX_STDCALL one(void*, int32_t, int32_t) { return 1; }
int32_t OMBRIX_STDCALL two(void*, int32_t) { return 2; }

TEST(AceRegistry, BuildsZeroEndedTablesInRowOrderAndKeepsThem) {
  const ActionRow actions[] = {
      {0, "First %0", {Int("Enter a"), Float("Enter b")}, one},
      {1, "Second", {}, doNothing},
      {2, "First again %0", {Int("Enter a")}, one},
  };
  const ExpressionRow expressions[] = {{0, ResultKind::Float, "Two(", {}, two}};
  AceRegistry registry({}, actions, expressions);

  // The rows go in as conditions, actions, expressions; the empty first list still has to give a
  // table, not a null pointer.
  const LibraryTables& tables = registry.buildTables();
  EXPECT_EQ(tables.conditions[0], nullptr) << "a kind with no rows is a table holding only the 0";
  EXPECT_EQ(registry.conditions().size(), 0u);
  EXPECT_EQ(tables.actions[0], &one);
  EXPECT_EQ(tables.actions[1], doNothing);
  EXPECT_EQ(tables.actions[2], tables.actions[0]) << "one routine under two numbers";
  // Three rows fill entries 0 to 2, so the closing 0 stands at 3.
  EXPECT_EQ(tables.actions[3], nullptr);
  EXPECT_EQ(tables.expressions[0], &two);
  EXPECT_EQ(tables.expressions[1], nullptr);
  EXPECT_EQ(registry.expressions()[0].flags, uint16_t(ResultKind::Float));

  EXPECT_EQ(&registry.buildTables(), &tables);
  EXPECT_EQ(registry.buildTables().actions, tables.actions) << "built once, the same tables afterwards";

  const AceDescriptor& first = registry.actions()[0];
  // An Int and a Float parameter both get type 22, so the type list alone does not tell them
  // apart.
  EXPECT_EQ(first.paramTypes, (std::vector<int16_t>{22, 22}));
  ASSERT_EQ(first.paramTitles.size(), 2u);
  EXPECT_STREQ(first.paramTitles[1], "Enter b");
  EXPECT_TRUE(registry.actions()[1].paramTypes.empty());
  EXPECT_TRUE(registry.actions()[1].paramTitles.empty());
  // A descriptor has a routine field for each kind, and only the one of its own kind is set.
  EXPECT_EQ(first.actionRoutine, &one);
  EXPECT_EQ(first.conditionRoutine, nullptr);
  EXPECT_EQ(first.expressionRoutine, nullptr);
  // A loaded library never frees its tables; this test built them itself.
  delete[] tables.conditions;
  delete[] tables.actions;
  delete[] tables.expressions;
}

TEST(AceRegistry, ConditionFlagsAreStoredAsTheHostReadsThem) {
  const ConditionRow conditions[] = {
      {0, ConditionFlags::Evaluated, "%o : Evaluated", {}, one},
      {1, ConditionFlags::Triggered, "%o : Triggered", {}, one},
  };
  AceRegistry registry(conditions, {}, {});
  // Evaluated is stored as 544 and Triggered as 0.
  EXPECT_EQ(registry.conditions()[0].flags, 544);
  EXPECT_EQ(registry.conditions()[1].flags, 0);
}

// The compiler's table check, exercised on good and bad tables.
constexpr ActionRow kGood[] = {{0, "A", {}, doNothing}, {1, "B", {}, doNothing}};
// A row's number must equal its index: 2 in second place leaves a gap and is refused.
constexpr ActionRow kGap[] = {{0, "A", {}, doNothing}, {2, "B", {}, doNothing}};
constexpr ActionRow kNoText[] = {{0, nullptr, {}, doNothing}};
constexpr ActionRow kNoRoutine[] = {{0, "A", {}, nullptr}};
static_assert(numberedInOrder(kGood));
static_assert(!numberedInOrder(kGap));
static_assert(!numberedInOrder(kNoText));
// A missing routine is refused only where the compiler can check routines; elsewhere the first
// half makes the assertion hold.
static_assert(!kRoutinesCheckedAtCompileTime || !numberedInOrder(kNoRoutine));

struct Edit {
  // Twenty bytes put position at offset 20, the number its table row repeats.
  uint8_t header[20];
  // clang-format off
  Vec3 position;   // 20
  uint8_t flag;    // 32
  // clang-format on
  uint8_t pad[3];
};
constexpr FieldInfo kEditFields[] = {
    OMBRIX_FIELD_ROW(Edit, position, 20, Vec3),
    OMBRIX_FIELD_ROW(Edit, flag, 32, uint8_t),
};
// 36 is the size of the whole record: 20 for the header, 12 for position, 1 for flag and 3 of
// padding.
static_assert(fieldsEnd<Edit>(kEditFields, 36));
constexpr const char* kChoices[] = {"Off", "On"};
constexpr PropertyRow kProperties[] = {
    OMBRIX_GROUP(0x80001, "Settings"),
    OMBRIX_PROPERTY(0x80002, "Position Y", Decimal, Edit, position.y),
    OMBRIX_LIST_PROPERTY(0x80003, "Flag", Edit, flag, kChoices),
};

TEST(FieldTables, NameTheFieldsTheRecordHas) {
  EXPECT_STREQ(kEditFields[0].name, "position");
  EXPECT_EQ(kEditFields[0].type, FieldType::Vec3);
  EXPECT_EQ(kEditFields[1].size, 1u);
  EXPECT_EQ(kProperties[0].kind, PropertyKind::Group);
  // position starts at 20 and y is its second float, so 20 + 4 = 24. The row's type is then the
  // component's F32, not Vec3.
  EXPECT_EQ(kProperties[1].offset, 24u) << "a component of a vector field";
  EXPECT_EQ(kProperties[1].type, FieldType::F32);
  EXPECT_EQ(kProperties[2].choices.size(), 2u);
  EXPECT_STREQ(kProperties[2].choices[1], "On");
}

}  // namespace
