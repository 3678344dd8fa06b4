#pragma once

#include "stock/stock_query.h"

namespace tavomi::stock {

// The goods whose stock lies outside the limits of their goods record: above 上限 or below 下限.
// The limits are kept in big units and compared in base units (× 小包装).
enum class AlarmFilter {
    None,  // every goods outside a limit, as computed
    Over,  // 显示超过库存上限
    Under, // 显示低于库存下限
    All,   // 显示全部
};

// The warehouse choice meaning the company total.
inline const QString kAllWarehouses = QStringLiteral("全部仓库");

// The list, computed by one select for the asking workstation alone (nothing is stored).
// Columns: 编码, 名称, 单位, 当前库存 (数量 and the base unit name, "零" for 0), 库存上限 and
// 库存下限 (the limit and "件"), 超过库存上限 and 低于库存下限 (the excess or shortfall in base
// units and the base unit name, "0" and the name when there is none), and the numbers behind
// them: 数量, 超过数量, 低于数量. Unordered: the grid sorts (by 名称 at first).
// warehouse: empty or kAllWarehouses for the company total (库存).
StockSql stockAlarmQuery(Session &session, const QString &warehouse, AlarmFilter filter);

// SQL that writes a number in the general float-to-text form (15 significant digits, no
// trailing zeros: 300, 2.5), on the session's engine.
QString numberTextSql(const Session &session, const QString &expression);
// SQL for the base unit name of a 单位 text: its first two bytes in the double-byte encoding
// (one Chinese character, or up to two ASCII characters).
QString baseUnitSql(const Session &session, const QString &unitExpression);

} // namespace tavomi::stock
