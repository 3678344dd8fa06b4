#pragma once

#include "reports/aggregator.h"
#include "reports/group_tables.h"

namespace tavomi::reports::tables {

// The rows of an analysis made from its groups: the groups the plan keeps, in its order, each
// with the cells of its column rules, and the footer's totals. Once the goods are known
// (goodsKnown), the groups of goods no longer in 商品 are left out. The rows' goods names become
// string ids of the interner first; many rows are then made in two halves on two threads.
std::shared_ptr<AnalysisResult> makeResult(const AnalysisPlan &plan, const Groups &groups, Interner &interner, const Lookups &lookups, bool goodsKnown);

} // namespace tavomi::reports::tables
