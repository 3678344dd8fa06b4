#pragma once

#include <QString>

namespace tavomi {

// What a column of a master-data table takes. The services and the spreadsheet imports check
// values against these same rules, so a value refused in one is refused in the other with the
// same words.
struct FieldRule
{
    enum class Kind { Text, Number };
    Kind kind = Kind::Text;
    int maxChars = 0;            // texts: the widest text the column keeps
    bool negativeAllowed = false; // numbers: opening balances may be below zero, prices may not
};

// The width of a master-data text column the rules do not name otherwise.
inline constexpr int kMasterTextWidth = 200;
// Goods codes sit in the stock tables' varchar(600).
inline constexpr int kGoodsCodeWidth = 600;

// The rule of a column of 商品, 客户, 供应商 or 业务员 (a text of kMasterTextWidth when the
// rules do not list the column).
FieldRule fieldRule(const QString &table, const QString &column);

// Empty when the text is a number the rule allows (an empty text is allowed: it stands for 0);
// otherwise the refusal, naming the caption: "[进价]不是正确的数字,请重新输入!".
QString numberProblem(const QString &caption, const QString &text, bool negativeAllowed = false);
// Empty when the text fits the width and holds no control character (line breaks, tabs …).
QString textProblem(const QString &caption, const QString &text, int maxChars = kMasterTextWidth);
// The check of the column's rule.
QString fieldProblem(const QString &table, const QString &column, const QString &caption, const QString &value);

// The refusal of an empty required value: "[公司名]不能为空!".
QString missingValueText(const QString &caption);

} // namespace tavomi
