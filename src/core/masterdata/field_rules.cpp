/*
 * Maps table.column keys of master-data tables to the check a value must pass, and turns a failed
 * check into the refusal text shown to the user. fieldProblem looks the rule up with fieldRule and
 * passes the value to numberProblem or textProblem.
 */
#include "masterdata/field_rules.h"

#include "common/text_utils.h"

#include <QHash>

namespace tavomi {

namespace {

const QHash<QString, FieldRule> &rules()
{
    // The map is built once, on the first call, and every later lookup shares it. Keys look like
    // 商品.进价.
    static const QHash<QString, FieldRule> map = [] {
        const FieldRule price{FieldRule::Kind::Number, 0, false};
        const FieldRule balance{FieldRule::Kind::Number, 0, true};
        QHash<QString, FieldRule> m;
        auto add = [&m](const QString &table, const QString &columns, const FieldRule &rule) {
            // Each comma-separated column gets the same rule. A later add of the same key replaces
            // the earlier one.
            for (const QString &c : columns.split(QLatin1Char(',')))
                m.insert(table + QLatin1Char('.') + c, rule);
        };
        add(QStringLiteral("商品"),
            QStringLiteral("进价,批价,售价,上限,下限,小包装,价格一,价格二,价格三,价格四,价格五,价格六,价格七,价格八,价格九,价格十,"
                           "价格11,价格12,价格13,价格14,价格15,价格16,价格17,价格18,价格19,价格20"),
            price);
        add(QStringLiteral("商品"), QStringLiteral("编码"), FieldRule{FieldRule::Kind::Text, kGoodsCodeWidth, false});
        // 所处街区 holds the customer's opening receivable, 期初应付 the supplier's opening payable.
        add(QStringLiteral("客户"), QStringLiteral("所处街区,应收款"), balance);
        add(QStringLiteral("客户"), QStringLiteral("信用额度"), price);
        add(QStringLiteral("供应商"), QStringLiteral("期初应付"), balance);
        return m;
    }();
    return map;
}

} // namespace

FieldRule fieldRule(const QString &table, const QString &column)
{
    // Unlisted columns, and every column of an unlisted table, fall back to text of
    // kMasterTextWidth characters.
    return rules().value(table + QLatin1Char('.') + column, FieldRule{FieldRule::Kind::Text, kMasterTextWidth, false});
}

QString numberProblem(const QString &caption, const QString &text, bool negativeAllowed)
{
    const QString t = text.trimmed();
    // Blank text is accepted here. Whether a value is required is checked separately, with
    // missingValueText.
    if (t.isEmpty())
        return QString();
    double v = 0;
    // Unparseable text and, unless negativeAllowed, a value below zero get the same message. So -5
    // is refused for 商品.进价 and accepted for 客户.应收款.
    if (!amountFromText(t, &v) || (!negativeAllowed && v < 0))
        return QStringLiteral("[%1]不是正确的数字,请重新输入!").arg(caption);
    return QString();
}

QString textProblem(const QString &caption, const QString &text, int maxChars)
{
    // The text is checked untrimmed. Line feeds and tabs fall under Other_Control.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("[%1]不能含有换行、制表符等控制字符!").arg(caption);
    // A maxChars of 0 or less turns the length check off. size() counts UTF-16 code units, so a
    // character outside the Basic Multilingual Plane counts as two.
    if (maxChars > 0 && text.size() > maxChars)
        return QStringLiteral("[%1]太长,最多%2个字符!").arg(caption).arg(maxChars);
    return QString();
}

QString fieldProblem(const QString &table, const QString &column, const QString &caption, const QString &value)
{
    const FieldRule rule = fieldRule(table, column);
    if (rule.kind == FieldRule::Kind::Number)
        return numberProblem(caption, value, rule.negativeAllowed);
    return textProblem(caption, value, rule.maxChars);
}

QString missingValueText(const QString &caption)
{
    return QStringLiteral("[%1]不能为空!").arg(caption);
}

} // namespace tavomi
