#pragma once

#include <QString>

#include <optional>

namespace tavomi {
class Session;
}

namespace tavomi::stock {

// The weighted purchase price of a goods: the amount over the base quantity of every line of every
// audited purchase receipt (进货主 / 进货子) with the goods' name (品名), whatever its date.
// A goods never received through an audited receipt has none (NULL), and so has a name whose
// received quantities add up to 0: the price is never a division by zero, and never an integer
// division.
//
// Use it as one pre-aggregated join, not as a subquery per row:
//
//     "select 商品.品名, k.数量*w.加权价 as 金额 from 库存 k join 商品 on 商品.编码=k.编码 "
//     "left join " + weightedPriceTable() + " w on w.品名=商品.品名"
//
// The derived table has the columns 品名 and 加权价 (one row per goods name received).
QString weightedPriceTable();

// The same prices computed once into a temporary table of this connection (one row per name,
// indexed on 品名), for a list that joins them more than once (its page and its footer). Each
// call recomputes them; returns the table's name to join in place of weightedPriceTable().
// PostgreSQL has no need of it: with its index of the purchase lines by name, the page sums the
// lines of its own goods only and the footer every line once, less than filling the table costs.
QString loadWeightedPrices(Session &session);

// The weighted purchase price of one goods name; empty when it has none.
std::optional<double> weightedPrice(Session &session, const QString &goodsName);

} // namespace tavomi::stock
