/*
 * Shows the goods list query in a grid and formats its cells by column. The stored column name at
 * a grid position picks one of four formats, which drives the on-screen text, the alignment and
 * the spreadsheet cell kind on export. run prepares and executes the query with positional values,
 * takes the row total from a separate count query, and only then hands the open result to the
 * model.
 */
#include "ui/masterdata/goods_list_model.h"

#include "common/error.h"
#include "common/session.h"
#include "ui/common/data_grid.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace tavomi {

namespace {

const QStringList &titles()
{
    // Built once: the fixed titles, then the first ten price-level titles, then the packaging and
    // code titles. The header of grid column i is entry i.
    static const QStringList t = [] {
        QStringList l = {QStringLiteral("编码"), QStringLiteral("速记码"), QStringLiteral("品名+规格"), QStringLiteral("单位"),
                         QStringLiteral("进价"), QStringLiteral("批价"), QStringLiteral("售价"), QStringLiteral("上限"),
                         QStringLiteral("下限"), QStringLiteral("供应商"), QStringLiteral("公司名"), QStringLiteral("淘汰否")};
        l << priceLevelColumns().mid(0, 10);
        l << QStringLiteral("柜组") << QStringLiteral("条形码") << QStringLiteral("大包装") << QStringLiteral("换算数")
          << QStringLiteral("小包装");
        return l;
    }();
    return t;
}

enum class Format { Plain, Money, Limit, Number };

Format formatOf(const QString &column)
{
    if (column == QStringLiteral("进价") || column == QStringLiteral("批价") || column == QStringLiteral("售价"))
        return Format::Money;
    if (column == QStringLiteral("上限") || column == QStringLiteral("下限"))
        return Format::Limit;
    if (column == QStringLiteral("小包装") || priceLevelColumns().contains(column))
        return Format::Number;
    return Format::Plain;
}

} // namespace

GoodsListModel::GoodsListModel(QObject *parent)
    : QSqlQueryModel(parent)
{
    fetchRestBeforeWrites(this);
}

QString GoodsListModel::columnName(int column)
{
    // Out of range gives an empty name, which formatOf treats as Plain.
    return goodsListColumns().value(column);
}

int GoodsListModel::columnOf(const QString &name)
{
    // -1 when the name is not a listed column.
    return int(goodsListColumns().indexOf(name));
}

spreadsheet::SheetColumn GoodsListModel::sheetColumn(int column, const QString &title)
{
    using spreadsheet::CellKind;
    switch (formatOf(columnName(column))) {
    case Format::Money:
        return {title, CellKind::Number, spreadsheet::kMoneyFormat};
    case Format::Limit:
        return {title, CellKind::Number, spreadsheet::kDecimal1Format};
    case Format::Number:
        return {title, CellKind::Number, QString()};
    case Format::Plain:
        break;
    }
    return {title, CellKind::Text, QString()};
}

void GoodsListModel::run(Session &session, const GoodsListQuery &query)
{
    QSqlQuery q(session.database());
    if (!q.prepare(query.sql()))
        throw dbFailure(q.lastError(), query.sql());
    for (int i = 0; i < query.values.size(); ++i)
        q.bindValue(i, query.values.at(i));
    if (!q.exec())
        throw dbFailure(q.lastError(), query.sql());
    // Both failures above throw before m_total and m_query change, so a failed run leaves the
    // previous state. The count runs with the same bound values.
    m_total = session.scalar(query.countSql(), query.values, 0).toInt();
    m_query = query;
    setQuery(std::move(q));
    // Titles are set after setQuery, because setQuery replaces the model's columns with those of
    // the new result.
    for (int i = 0; i < titles().size(); ++i)
        setHeaderData(i, Qt::Horizontal, titles().at(i));
}

QVariant GoodsListModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::TextAlignmentRole) {
        const Format f = formatOf(columnName(index.column()));
        if (role == Qt::TextAlignmentRole)
            return f == Format::Plain ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                      : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        const QVariant v = QSqlQueryModel::data(index, Qt::DisplayRole);
        // Plain columns and NULL values pass through untouched, so an empty price stays an empty
        // cell rather than 0.
        if (f == Format::Plain || v.isNull())
            return v;
        // A fixed English locale gives comma grouping whatever the system locale is. For example,
        // 1234.5 shows as ￥1,234.50 in a money column and as 1,234.5 in a limit column.
        static const QLocale c(QLocale::English, QLocale::UnitedStates);
        const double d = v.toDouble();
        switch (f) {
        case Format::Money:
            return QStringLiteral("￥") + c.toString(d, 'f', 2);
        case Format::Limit:
            return c.toString(d, 'f', 1);
        default:
            // Number columns use up to 15 significant digits with no trailing zeros: 2.50 shows as
            // 2.5.
            return QString::number(d, 'g', 15);
        }
    }
    return QSqlQueryModel::data(index, role);
}

} // namespace tavomi
