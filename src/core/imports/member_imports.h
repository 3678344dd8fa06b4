#pragma once

#include "imports/import_rule.h"
#include "masterdata/goods_service.h"

#include <QHash>

namespace tavomi::imports {

// Customers, suppliers and staff: the code is the shorthand code of the name, a few columns
// take fixed values, and a row whose code and name are stored already is skipped (two names with
// the same initials share a code and are both imported).
class PartnerImportRule : public ImportRule
{
public:
    struct Fixed
    {
        QString column;
        QString value;
    };
    PartnerImportRule(ImportDescriptor descriptor, QString codeColumn, QString nameColumn, QList<Fixed> fixed = {});

    Action prepare(Session &session, const RowValues &values, PreparedRow &row, QString *note) override;
    QStringList cleanUpColumns() const override;

private:
    QString m_codeColumn;
    QString m_nameColumn;
    QList<Fixed> m_fixed;
};

// Goods: the name is the name and the 规格 (size or grade) together, the code is the category prefix
// and the shorthand code of both, the unit a single unit of ratio 1; each new goods gets its zero
// stock rows in 库存, 库存2 and every warehouse. A goods whose shorthand code and name are
// stored already is skipped; a code another goods holds gets a number appended (0100GZ500g2).
class GoodsImportRule : public ImportRule
{
public:
    GoodsImportRule();
    // The code of the chosen category; the prefix is made from it as the goods editor does.
    void setCategoryCode(const QString &code);
    QString categoryPrefix() const { return m_prefix; }

    void start(Session &session) override;
    Action prepare(Session &session, const RowValues &values, PreparedRow &row, QString *note) override;
    void finishBatch(Session &session, const QList<PreparedRow> &inserted) override;
    QStringList cleanUpColumns() const override;

private:
    QString supplierCode(Session &session, const QString &supplierName);

    QString m_prefix;
    QList<StockTarget> m_targets;
    QHash<QString, QString> m_supplierCodes;
};

inline const QString kChooseCategoryText = QStringLiteral("请先选择类别!");

// A fresh rule of one import by the wizard's form name (Tfrm_khpump, Tfrm_gyspum, Tfrm_ywypup,
// Tfrm_spzlpump); nullptr for an unknown name.
std::unique_ptr<ImportRule> makeImportRule(const QString &formName);

} // namespace tavomi::imports
