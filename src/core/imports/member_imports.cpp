/*
 * Builds the import rules behind the master-data import wizards. makeImportRule picks a descriptor
 * and a rule object by form name; the descriptor holds the offered columns, the captions that must
 * be chosen or filled, the right and the log text. PartnerImportRule serves the three partner
 * tables through a code column, a name column and fixed values. GoodsImportRule derives the goods
 * name, code, barcode check, unit columns and supplier code from the row. runImport calls start
 * once, then prepare for each checked row (Skip or Insert with the columns to bind), finishBatch
 * inside each batch's transaction, and inserts NULLs into cleanUpColumns at the end.
 */
#include "imports/member_imports.h"

#include "common/schema.h"
#include "common/session.h"
#include "common/text_utils.h"
#include "masterdata/field_rules.h"
#include "masterdata/partner_service.h"
#include "masterdata/shorthand.h"

namespace tavomi::imports {

namespace {

const QString kGoodsTable = QStringLiteral("商品");
// A caption with no column of its own: prepare reads its value by caption and joins it to 品名.
const QString kGradeCaption = QStringLiteral("规格");

// The offered columns: the table's columns in their order, less the excluded ones, some shown
// under the caption the master form gives them.
QList<ImportColumn> offeredColumns(const QString &table, const QStringList &excluded,
                                   const QList<QPair<QString, QString>> &captions)
{
    QList<ImportColumn> out;
    const schema::Table *t = schema::findTable(table);
    if (!t)
        return out;
    // Each pair is (column, caption) and is matched by column name; the loop does not stop at a
    // match, so with two pairs for one column the later caption wins. In the goods list, for
    // example, column 备注 is offered under the caption 条形码.
    for (const schema::Column &c : t->columns) {
        if (excluded.contains(c.name))
            continue;
        QString caption = c.name;
        for (const auto &p : captions)
            if (p.first == c.name)
                caption = p.second;
        out.append({caption, c.name});
    }
    return out;
}

// The table's column names in schema order without the excluded ones; empty when the schema has no
// such table.
QStringList columnsExcept(const QString &table, const QStringList &excluded)
{
    QStringList out;
    if (const schema::Table *t = schema::findTable(table))
        for (const schema::Column &c : t->columns)
            if (!excluded.contains(c.name))
                out << c.name;
    return out;
}

// No trimming is done, so a literal with a space after a comma yields a name beginning with a
// space.
QStringList split(const char *list)
{
    return QString::fromUtf8(list).split(QLatin1Char(','));
}

// The descriptor shared by customers, suppliers and staff: the name caption must be chosen and
// must have a value in every row.
ImportDescriptor partnerDescriptor(const QString &formName, const QString &caption, const QString &table,
                                   const QString &listName, const QString &nameCaption, const QString &right)
{
    ImportDescriptor d;
    d.formName = formName;
    d.caption = caption;
    d.table = table;
    d.listName = listName;
    d.preset = {nameCaption};
    d.presetText = QStringLiteral("对不起，%1是必须的!").arg(nameCaption);
    d.valueRequired = {nameCaption};
    d.note = QStringLiteral("<<-Excel 表格中的列要与这里面的列相对应才能导入正确的资料");
    d.right = right;
    // The count placeholder is passed through as "%1", so the stored text still holds one
    // placeholder; runImport fills it with d.logText.arg(result.imported) once the number is
    // known.
    d.logText = QStringLiteral("从Excel文件导入%1,共导入%2条").arg(listName, QStringLiteral("%1"));
    return d;
}

} // namespace

PartnerImportRule::PartnerImportRule(ImportDescriptor descriptor, QString codeColumn, QString nameColumn, QList<Fixed> fixed)
    : ImportRule(std::move(descriptor))
    , m_codeColumn(std::move(codeColumn))
    , m_nameColumn(std::move(nameColumn))
    , m_fixed(std::move(fixed))
{}

// The values arrive keyed by caption, so the caption under which the name column is offered is
// looked up first.
ImportRule::Action PartnerImportRule::prepare(Session &session, const RowValues &values, PreparedRow &row, QString *)
{
    QString nameCaption;
    for (const ImportColumn &c : descriptor().offered)
        if (c.column == m_nameColumn)
            nameCaption = c.caption;
    row.name = values.value(nameCaption);
    row.code = ShorthandCode(row.name);
    const QString table = descriptor().table;
    // The statement text is the same for every row, so runCached serves it from the session's
    // cache; a match needs both the code and the name.
    QSqlQuery &q = session.runCached(
        QStringLiteral("select 1 from %1 where %2=? and %3=?").arg(table, m_codeColumn, m_nameColumn), {row.code, row.name});
    if (q.next())
        return Action::Skip;
    // The bound columns come in the same order for every row (code, the fixed columns, then the
    // chosen ones), which lets Importer::insertSql reuse one insert statement for the whole
    // import.
    row.columns << m_codeColumn;
    row.values << row.code;
    for (const Fixed &f : m_fixed) {
        row.columns << f.column;
        row.values << f.value;
    }
    appendChosen(values, row);
    return Action::Insert;
}

// These columns are set on every imported row, so only the remaining columns get their NULLs
// filled after the import.
QStringList PartnerImportRule::cleanUpColumns() const
{
    QStringList excluded = {m_codeColumn};
    for (const Fixed &f : m_fixed)
        excluded << f.column;
    return columnsExcept(descriptor().table, excluded);
}

GoodsImportRule::GoodsImportRule()
    : ImportRule([] {
        ImportDescriptor d;
        d.formName = QStringLiteral("Tfrm_spzlpump");
        d.caption = QStringLiteral("商品资料数据导入");
        d.table = kGoodsTable;
        d.listName = QStringLiteral("商品资料");
        // Except for 上限 and 下限 these are columns that prepare fills itself, so they are not
        // offered to the user.
        QStringList excluded = split("编码,条码,上限,下限,供应商,淘汰否,大包装,换算数,柜组,小包装");
        excluded << priceLevelColumns();
        d.offered = offeredColumns(kGoodsTable, excluded,
                                   {{QStringLiteral("公司名"), QStringLiteral("供应商")}, {QStringLiteral("备注"), QStringLiteral("条形码")}});
        // 规格 (size or grade) has no column of its own: it is appended to the name.
        d.offered.insert(1, {kGradeCaption, QString()});
        // 规格 must be chosen as a column but may be empty in a row; 品名 and 单位 must be chosen and
        // filled.
        d.preset = {QStringLiteral("品名"), QStringLiteral("单位"), kGradeCaption};
        d.presetText = QStringLiteral("对不起，品名,单位和规格是必须的!");
        d.valueRequired = {QStringLiteral("品名"), QStringLiteral("单位")};
        d.note = QStringLiteral("<<-Excel 表格中的列要与这里面的列相对应,并且排列顺序都不能错，才能导入正确的资料.     "
                                "编码和速记码系统会自动生成，这里就不需选择这两个列名了。");
        d.bulkButtons = false;
        d.addText = QStringLiteral("->");
        d.removeText = QStringLiteral("<-");
        d.right = QStringLiteral("增加管理商品");
        d.logText = QStringLiteral("从Excel文件导入商品资料,共导入%1条");
        return d;
    }())
{}

// A blank or whitespace-only code clears the prefix, and start then refuses the import.
void GoodsImportRule::setCategoryCode(const QString &code)
{
    m_prefix = code.trimmed().isEmpty() ? QString() : tavomi::categoryPrefix(code.trimmed());
}

// Runs once before the first row: it refuses when no category is set, loads the stock targets that
// finishBatch uses, and empties the supplier cache so that codes from an earlier import with this
// rule are not reused.
void GoodsImportRule::start(Session &session)
{
    if (m_prefix.isEmpty())
        throw Error(kChooseCategoryText);
    m_targets = stockTargets(session);
    m_supplierCodes.clear();
}

QString GoodsImportRule::supplierCode(Session &session, const QString &supplierName)
{
    // A row without a supplier stores an empty string rather than NULL in 供应商.
    if (supplierName.isEmpty())
        return QString(QLatin1String(""));
    auto it = m_supplierCodes.constFind(supplierName);
    if (it != m_supplierCodes.constEnd())
        return *it;
    // The stored supplier of that name; otherwise the code a supplier of that name would get.
    QSqlQuery &q = session.runCached(QStringLiteral("select 编码 from 供应商 where 公司名=?"), {supplierName});
    const QString code = q.next() ? q.value(0).toString() : ShorthandCode(supplierName);
    // Found and derived codes alike are cached, so each distinct supplier name costs one query per
    // import.
    m_supplierCodes.insert(supplierName, code);
    return code;
}

ImportRule::Action GoodsImportRule::prepare(Session &session, const RowValues &values, PreparedRow &row, QString *note)
{
    const QString name = values.value(QStringLiteral("品名"));
    const QString grade = values.value(kGradeCaption);
    // The two parts are joined with nothing between them, and the joined text is what is checked
    // and stored in 品名.
    const QString fullName = name + grade;
    QString problem = textProblem(QStringLiteral("品名"), fullName);
    if (!problem.isEmpty())
        throw RowRefused(problem);
    const QString shorthand = ShorthandCode(name) + ShorthandCode(grade);
    // 条码 holds the shorthand (see the column list below), so this finds goods with the same name
    // and grade, including rows already inserted in this import, because they share the open
    // transaction.
    QSqlQuery &found = session.runCached(QStringLiteral("select 1 from 商品 where 条码=? and 品名=?"), {shorthand, fullName});
    if (found.next())
        return Action::Skip;

    const QString base = m_prefix + shorthand;
    QString code = base;
    auto taken = [&session](const QString &c) {
        return session.runCached(QStringLiteral("select 1 from 商品 where 编码=?"), {c}).next()
               || session.runCached(QStringLiteral("select 1 from 库存 where 编码=?"), {c}).next();
    };
    // Both 商品 and 库存 count: with base P taken, P2 is tried next, then P3, and so on until a free
    // code is found. Rows inserted earlier in the same batch are visible here, so two rows with
    // one base get different codes.
    for (int n = 2; taken(code); ++n)
        code = base + QString::number(n);
    // The width is checked after the number is appended, so a suffix can push a code past
    // kGoodsCodeWidth and the row is refused.
    problem = textProblem(QStringLiteral("商品编码"), code, kGoodsCodeWidth);
    if (!problem.isEmpty())
        throw RowRefused(problem);
    // The note only tells of a changed code; runImport prefixes it with the row number.
    if (code != base && note)
        *note = QStringLiteral("商品编码%1已被其它商品使用,[%2]的编码改为%3").arg(base, fullName, code);

    // The goods editor's barcode rule (barcodeTaken), on a statement kept for the whole import.
    const QString barcode = values.value(QStringLiteral("条形码"));
    // 条形码 is offered for column 备注. An empty barcode is not checked, and stored empty ones are
    // ignored, so any number of goods may lack one.
    if (!barcode.isEmpty() && session.runCached(QStringLiteral("select 1 from 商品 where 备注<>'' and 备注=?"), {barcode}).next())
        throw RowRefused(kBarcodeDuplicateText);

    const QString unit = gbkLeft(values.value(QStringLiteral("单位")), 2);
    row.code = code;
    row.name = fullName;
    row.columns = split("条码,编码,大包装,换算数,柜组,小包装,淘汰否,供应商,品名,单位");
    // Values line up with the column list by position; for unit 箱, 大包装 and 小包装 get 箱, 柜组 gets 1箱,
    // 换算数 gets 1.0, and 单位 gets 箱*1.
    row.values = {shorthand, code, unit, unit, QStringLiteral("1") + unit, 1.0, QStringLiteral("否"),
                  supplierCode(session, values.value(QStringLiteral("供应商"))), fullName, unit + QStringLiteral("*1")};
    appendChosen(values, row);
    return Action::Insert;
}

// Called inside the batch's transaction before commit, so the stock rows commit together with
// their goods; a DbError here sends runImport back to one row per batch.
void GoodsImportRule::finishBatch(Session &session, const QList<PreparedRow> &inserted)
{
    QStringList codes;
    codes.reserve(inserted.size());
    for (const PreparedRow &r : inserted)
        codes << r.code;
    insertZeroStockRows(session, m_targets, codes);
}

// 编码 and 条码 are set on every imported goods; every other goods column has its NULLs filled after
// the import.
QStringList GoodsImportRule::cleanUpColumns() const
{
    return columnsExcept(kGoodsTable, {QStringLiteral("编码"), QStringLiteral("条码")});
}

std::unique_ptr<ImportRule> makeImportRule(const QString &formName)
{
    using Fixed = PartnerImportRule::Fixed;
    if (formName == QLatin1String("Tfrm_khpump")) {
        ImportDescriptor d = partnerDescriptor(formName, QStringLiteral("客户数据导入"), QStringLiteral("客户"),
                                               QStringLiteral("客户资料"), QStringLiteral("公司名"), customerTable().writeRight);
        QStringList excluded = split("编码,性质,客户等级,包间,桌数,营业面积,进场天数,进场起始,进场费,业务员,税号,信用额度,"
                                     "信用等级,规模,地址,应收款");
        d.offered = offeredColumns(d.table, excluded,
                                   {{QStringLiteral("电话一"), QStringLiteral("地址")}, {QStringLiteral("电话二"), QStringLiteral("传真")},
                                    {QStringLiteral("所处街区"), QStringLiteral("期初应收")}, {QStringLiteral("传真"), QStringLiteral("手机")},
                                    {QStringLiteral("负责人"), QStringLiteral("电话")}});
        // Customers get 性质 = 售价 on every imported row; suppliers and staff have no fixed values.
        return std::make_unique<PartnerImportRule>(d, QStringLiteral("编码"), QStringLiteral("公司名"),
                                                   QList<Fixed>{{QStringLiteral("性质"), QStringLiteral("售价")}});
    }
    if (formName == QLatin1String("Tfrm_gyspum")) {
        ImportDescriptor d = partnerDescriptor(formName, QStringLiteral("供应商数据导入"), QStringLiteral("供应商"),
                                               QStringLiteral("供应商资料"), QStringLiteral("公司名"), supplierTable().writeRight);
        d.offered = offeredColumns(d.table, {QStringLiteral("编码")},
                                   {{QStringLiteral("电话一"), QStringLiteral("地址")}, {QStringLiteral("电话二"), QStringLiteral("传真")}});
        return std::make_unique<PartnerImportRule>(d, QStringLiteral("编码"), QStringLiteral("公司名"));
    }
    if (formName == QLatin1String("Tfrm_ywypup")) {
        ImportDescriptor d = partnerDescriptor(formName, QStringLiteral("业务员数据导入"), QStringLiteral("业务员"),
                                               QStringLiteral("业务员资料"), QStringLiteral("业务员姓名"), staffTable().writeRight);
        d.offered = offeredColumns(d.table, {QStringLiteral("客服代号")}, {});
        // Staff are keyed by 客服代号, with 业务员姓名 as both the name column and the required caption.
        return std::make_unique<PartnerImportRule>(d, QStringLiteral("客服代号"), QStringLiteral("业务员姓名"));
    }
    if (formName == QLatin1String("Tfrm_spzlpump"))
        return std::make_unique<GoodsImportRule>();
    // Callers must check for nullptr before using the rule.
    return nullptr;
}

} // namespace tavomi::imports
