/*
 * Turns a plug-in's rows into descriptors, then into the bare routine arrays the host indexes. The
 * constructor keeps row order and buildTables copies in that order, so an ACE's number is its
 * index in both. The descriptors stay after the build, as the source of the counts and parameter
 * lists.
 */
#include "framework/ace.h"

#include <memory>

namespace ombrix {
namespace {

// Fills what the three row kinds share; the caller adds routine and flags. Only the strings'
// addresses are copied, so the strings must outlive the descriptor.
template <class Row>
AceDescriptor describe(const Row& row) {
  AceDescriptor d;
  for (const ParamSpec& p : row.params.specs()) {
    d.paramTypes.push_back(p.type);
    d.paramTitles.push_back(p.title);
  }
  d.text = row.text;
  d.about = row.about;
  return d;
}

// count + 1 entries in list order, the last one 0.
template <class Routine, class Pick>
std::unique_ptr<Routine[]> buildTable(const std::vector<AceDescriptor>& list, Pick pick) {
  std::unique_ptr<Routine[]> table(new Routine[list.size() + 1]);
  for (size_t i = 0; i < list.size(); ++i) table[i] = pick(list[i]);
  table[list.size()] = nullptr;
  return table;
}

}  // namespace

AceRegistry::AceRegistry(std::span<const ConditionRow> conditions, std::span<const ActionRow> actions,
                         std::span<const ExpressionRow> expressions) {
  for (const ConditionRow& row : conditions) {
    AceDescriptor d = describe(row);
    d.conditionRoutine = row.routine;
    d.flags = static_cast<uint16_t>(row.flags);
    conditions_.push_back(std::move(d));
  }
  for (const ActionRow& row : actions) {
    AceDescriptor d = describe(row);
    d.actionRoutine = row.routine;
    actions_.push_back(std::move(d));
  }
  for (const ExpressionRow& row : expressions) {
    AceDescriptor d = describe(row);
    d.expressionRoutine = row.routine;
    // Here flags holds the result kind, such as 2 for Float; actions leave it 0.
    d.flags = static_cast<uint16_t>(row.kind);
    expressions_.push_back(std::move(d));
  }
}

const LibraryTables& AceRegistry::buildTables() {
  // Even an empty list allocates its end entry, so a built table is never null.
  if (tables_.conditions == nullptr) {
    // All three or none: without the memory for one, none is kept and a later call tries
    // again, so the host is never handed a table that is missing.
    auto conditions =
        buildTable<ConditionRoutine>(conditions_, [](const AceDescriptor& d) { return d.conditionRoutine; });
    auto actions = buildTable<ActionRoutine>(actions_, [](const AceDescriptor& d) { return d.actionRoutine; });
    auto expressions =
        buildTable<ExpressionRoutine>(expressions_, [](const AceDescriptor& d) { return d.expressionRoutine; });
    // Nothing below throws; until here a failed allocation frees the earlier tables.
    tables_.conditions = conditions.release();
    tables_.actions = actions.release();
    tables_.expressions = expressions.release();
  }
  return tables_;
}

}  // namespace ombrix
