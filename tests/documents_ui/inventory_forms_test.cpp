// The inventory bill forms from the keyboard: other inbound and outbound, stock take, transfer and
// lending, each through its own lookup once.

#include "documents_ui/form_fixture.h"

#include "common/program_folder.h"
#include "documents/stock_ledger.h"
#include "maintenance/consistency.h"
#include "ui/app/form_registry.h"
#include "ui/common/report_view.h"
#include "ui/documents/bill_print.h"
#include "ui/documents/kcdb_frm.h"
#include "ui/documents/kcpd_modi_frm.h"
#include "ui/documents/lookup_form.h"
#include "ui/documents/other_input_frm.h"
#include "ui/documents/other_out_sell_frm.h"
#include "ui/documents/spjcgh_new_frm.h"
#include "ui/documents/warehouse_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

using namespace tavomi;
using tavomi::test::BillFormTest;
using Col = tavomi::BillGrid::Column;

namespace {

class InventoryFormTest : public BillFormTest
{
protected:
    void SetUp() override
    {
        BillFormTest::SetUp();
        db().execute(QStringLiteral("update 商品 set 批价=2,售价=3 where 编码='B01'"));
        IniFile::write(kBdchangeIni, QStringLiteral("其它入库"), QStringLiteral("一号仓"));
        IniFile::write(kBdchangeIni, QStringLiteral("其它出库"), QStringLiteral("一号仓"));
        put(QStringLiteral("一号仓"), 48, 72); // B01: 2 件 at cost 1.50
    }
    void put(const QString &warehouse, double quantity, double amount)
    {
        docs::StockLedger(db()).postLine(warehouse, QStringLiteral("B01"), quantity, amount, 1, true, QString());
    }
    static void toGrid(DocumentForm &f)
    {
        f.grid()->setFocus();
        f.grid()->setCurrentCell(0, Col::Code);
    }
    // Opens the form's lookup (TBO7B), picks the bill and presses the lookup's audit button: the
    // form shows the bill for audit.
    static void throughLookup(DocumentForm &f, const QString &number)
    {
        click(f, "TBO7B");
        auto *lookup = f.findChild<BillLookupForm *>();
        ASSERT_NE(lookup, nullptr);
        auto *bills = lookup->findChild<QTableWidget *>(QStringLiteral("DBGrid1"));
        int row = -1;
        for (int r = 0; r < bills->rowCount(); ++r)
            if (bills->item(r, 0)->text() == number)
                row = r;
        ASSERT_GE(row, 0) << number.toStdString();
        bills->setCurrentCell(row, 0);
        QTest::mouseClick(lookup->findChild<QPushButton *>(QStringLiteral("BitBtn5")), Qt::LeftButton);
        ASSERT_EQ(f.number(), number);
    }
    void audit(DocumentForm &f, const QString &expected)
    {
        messages().answer(true);
        click(f, "TBO17C");
        EXPECT_EQ(messages().lastText(), expected);
        EXPECT_EQ(field(f, "Edit8"), QStringLiteral("已审核"));
        EXPECT_TRUE(maintenance::checkConsistency(db()).ok());
    }
};

// 2 件 out at 售价 (or 批价 once 使用售价 is cleared), audited through the lookup: the stock leaves at cost.
TEST_F(InventoryFormTest, OtherOutboundPricesBySellingPriceAndPostsAtCost)
{
    auto f = open<Tfrm_other_out_sell>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("其它出库管理"));
    click(*f, "TBO5B");
    toGrid(*f);
    typeLine(*f, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(cell(*f, 0, Col::Price), QStringLiteral("72.00"));
    EXPECT_EQ(cell(*f, 0, Col::Discount), QStringLiteral("1.00"));
    f->findChild<QCheckBox *>(QStringLiteral("CheckBox4"))->setChecked(false);
    typeLine(*f, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(cell(*f, 1, Col::Price), QStringLiteral("48.00"));
    EXPECT_EQ(cell(*f, 1, Col::Warehouse), QStringLiteral("一号仓"));
    click(*f, "SBO1BC");
    const QString number = f->number();
    ASSERT_TRUE(number.startsWith(QStringLiteral("QT")));

    auto g = open<Tfrm_other_out_sell>();
    throughLookup(*g, number);
    audit(*g, QStringLiteral("审核成功!"));
    EXPECT_EQ(messages().asked.last(), QStringLiteral("单据审核后不能修改,您确实要审核单据吗？"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01"), "金额"), 0);
}

// Other inbound needs no partner and adds the line amount, without touching the cost price.
TEST_F(InventoryFormTest, OtherInboundAddsTheLineAmountThroughItsLookup)
{
    auto f = open<Tfrm_other_input>();
    click(*f, "TBO5B");
    EXPECT_FALSE(f->findChild<QLineEdit *>(QStringLiteral("Edit3"))->isVisible());
    typeLine(*f, QStringLiteral("B01"), QStringLiteral("1"), QStringLiteral("1"));
    click(*f, "SBO1BC");
    const QString number = f->number();
    ASSERT_TRUE(number.startsWith(QStringLiteral("OJ")));
    f.reset();

    auto g = open<Tfrm_other_input>();
    throughLookup(*g, number);
    audit(*g, QStringLiteral("审核成功!"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 72);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01"), "金额"), 108);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 进价 from 商品 where 编码='B01'")).toDouble(), 1.5);
}

// The warehouse comes first; book figures and the gain or loss show per line; the 33rd line is refused.
TEST_F(InventoryFormTest, StockTakeChoosesTheWarehouseFirstAndHoldsThirtyTwoLines)
{
    auto f = open<Tfrm_kcpd_modi>();
    click(*f, "TBO5B");
    EXPECT_EQ(messages().lastText(), QStringLiteral("请先选择您要盘点的仓库!"));
    EXPECT_FALSE(f->grid()->isEnabled());
    auto *place = f->findChild<QComboBox *>(QStringLiteral("ComboBox3"));
    ASSERT_TRUE(place->hasFocus());
    type(*f, QStringLiteral("X"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(messages().lastText(), QStringLiteral("此货位不存在!"));
    EXPECT_FALSE(f->grid()->isEnabled());
    place->lineEdit()->setText(QStringLiteral("一号仓"));
    key(*f, Qt::Key_Enter);
    EXPECT_TRUE(f->grid()->isEnabled());
    EXPECT_FALSE(place->isEnabled());

    // 1 件 (24) counted against 48 on the book: code, unit key, quantity, Enter to the next line.
    type(*f, QStringLiteral("B01"));
    key(*f, Qt::Key_Enter);
    type(*f, QStringLiteral("1"));
    type(*f, QStringLiteral("1"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(f->grid()->currentRow(), 1);
    EXPECT_EQ(cell(*f, 0, Col::Price), QStringLiteral("36.00"));
    EXPECT_EQ(cell(*f, 0, Col::Amount), QStringLiteral("36.00"));
    EXPECT_EQ(cell(*f, 0, f->bookColumn()), QStringLiteral("48瓶"));
    EXPECT_EQ(cell(*f, 0, f->bookAmountColumn()), QStringLiteral("72.00"));
    click(*f, "SBO1BC");
    EXPECT_EQ(cell(*f, 0, Col::Note), QStringLiteral("-24瓶"));
    const QString number = f->number();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select 帐面数量 from 盘点子 where 单号=?"), {number}).toDouble(), 48);

    // Through the lookup: audit sets the count, un-audit gives the book back.
    auto g = open<Tfrm_kcpd_modi>();
    throughLookup(*g, number);
    audit(*g, QStringLiteral("审核成功!库存已更新!"));
    EXPECT_EQ(messages().asked.last(), QStringLiteral("单据审核后将更新电脑账面库存,您确实要审核单据吗？"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 24);
    docs::BillStore(db(), docs::BillKind::StockTake).unaudit(number);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 48);

    // A count of 32 lines takes no 33rd.
    docs::Bill full;
    full.header.place = QStringLiteral("一号仓");
    for (int r = 1; r <= Tfrm_kcpd_modi::kMaxLines; ++r) {
        docs::BillLine l;
        l.row = r;
        l.code = QStringLiteral("B02");
        l.unit = QStringLiteral("支");
        l.quantity = r;
        full.lines.append(l);
    }
    const QString big = docs::BillStore(db(), docs::BillKind::StockTake).save(full, false).number;
    auto h = open<Tfrm_kcpd_modi>();
    h->locate(big, DocumentForm::kModeAudit);
    click(*h, "TBO18C");
    EXPECT_EQ(h->grid()->rowCount(), Tfrm_kcpd_modi::kMaxLines);
    h->grid()->setFocus();
    h->grid()->setCurrentCell(Tfrm_kcpd_modi::kMaxLines - 1, Col::Quantity);
    key(*h, Qt::Key_Enter);
    EXPECT_EQ(messages().lastText(), QStringLiteral("对不起,已经到了33行了,你不能再输入数据！"));
    EXPECT_EQ(h->grid()->rowCount(), Tfrm_kcpd_modi::kMaxLines);
}

// The count's columns as shown, left to right: the book quantity and amount, then the gain or loss.
TEST_F(InventoryFormTest, StockTakeShowsTheBookBeforeTheGainOrLoss)
{
    auto f = open<Tfrm_kcpd_modi>();
    const QHeaderView *header = f->grid()->horizontalHeader();
    QStringList shown;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (c != Col::RowNo && !f->grid()->isColumnHidden(c))
            shown << f->grid()->horizontalHeaderItem(c)->text();
    }
    EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(), "速记码,单位,盘存数量,进价,盘存金额,品名规格,帐面数量,帐面金额,盘点赢亏");
}

// The unit keys of the line's goods show in the status line under the grid while the line is typed;
// nothing floats over the cells (品名规格, 帐面数量) the counter is reading.
TEST_F(InventoryFormTest, TheUnitHintIsAStatusLineUnderTheGrid)
{
    auto f = open<Tfrm_kcpd_modi>();
    click(*f, "TBO5B");
    messages().expect(QStringLiteral("请先选择您要盘点的仓库!"));
    f->findChild<QComboBox *>(QStringLiteral("ComboBox3"))->lineEdit()->setText(QStringLiteral("一号仓"));
    key(*f, Qt::Key_Enter);
    auto *hint = f->findChild<QLabel *>(QStringLiteral("Panel6"));
    ASSERT_NE(hint, nullptr);
    // What stands over the first line's cells besides the editor of the cell being typed.
    const auto coversTheGrid = [&] {
        QRect first;
        for (int c = Col::Code; c < f->grid()->columnCount(); ++c)
            first |= f->grid()->visualItemRect(f->grid()->item(0, c));
        QStringList over;
        for (QWidget *w : f->grid()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w != f->grid()->openEditor() && w->geometry().intersects(first))
                over << w->objectName();
        if (QToolTip::isVisible())
            over << QToolTip::text();
        return over;
    };
    type(*f, QStringLiteral("B01"));
    key(*f, Qt::Key_Enter);
    type(*f, QStringLiteral("1"));
    type(*f, QStringLiteral("2")); // the quantity, being typed
    ASSERT_NE(f->grid()->openEditor(), nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("单位转换:按1为 件/  按2为 瓶"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(f->grid()->isAncestorOf(hint));
    const QRect grid(f->grid()->mapTo(f.get(), QPoint()), f->grid()->size());
    const QRect line(hint->mapTo(f.get(), QPoint()), hint->size());
    EXPECT_FALSE(grid.intersects(line));
    EXPECT_EQ(coversTheGrid(), QStringList());
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 0, f->bookColumn()), QStringLiteral("48瓶"));
    EXPECT_EQ(coversTheGrid(), QStringList());
}

// Source and target from their two pickers, never the same; the stock check and the audit at cost.
TEST_F(InventoryFormTest, TransferRefusesTheSameWarehouseAndMovesAtCost)
{
    auto f = open<Tfrm_kcdb>();
    click(*f, "TBO5B");
    toGrid(*f);
    type(*f, QStringLiteral("B01"));
    key(*f, Qt::Key_Enter);
    key(*f, Qt::Key_Enter); // 瓶
    type(*f, QStringLiteral("30"));
    key(*f, Qt::Key_Enter);
    // The source picker: 一号仓 (the first), Enter moves on to the target picker.
    auto *source = f->findChild<WarehousePicker *>(QStringLiteral("Panel10"));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->hasFocus());
    source->choose(QStringLiteral("一号仓"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 0, Col::Warehouse), QStringLiteral("一号仓"));
    EXPECT_EQ(f->grid()->currentColumn(), f->inColumn());
    auto *target = f->findChild<WarehousePicker *>(QStringLiteral("Panel10_in"));
    ASSERT_TRUE(target->hasFocus());
    target->choose(QStringLiteral("一号仓"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(messages().lastText(), QStringLiteral("警告!调入仓库不能等于调出仓库!"));
    EXPECT_TRUE(cell(*f, 0, f->inColumn()).isEmpty());
    target->choose(QStringLiteral("二号仓"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(cell(*f, 0, f->inColumn()), QStringLiteral("二号仓"));
    EXPECT_EQ(f->grid()->currentRow(), 1);
    EXPECT_EQ(cell(*f, 0, Col::Price), QStringLiteral("1.50"));
    EXPECT_EQ(cell(*f, 0, Col::Amount), QStringLiteral("45.00"));

    // Back on the source: the target's warehouse is refused there too.
    f->grid()->setCurrentCell(0, Col::Warehouse);
    source->choose(QStringLiteral("二号仓"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(messages().lastText(), QStringLiteral("警告!调出仓库不能等于调入仓库!"));
    source->choose(QStringLiteral("一号仓"));
    key(*f, Qt::Key_Enter);

    // More than the source holds: refused, the quantity set to 0, nothing saved.
    f->grid()->setFocus();
    f->grid()->setCurrentCell(0, Col::Quantity);
    type(*f, QStringLiteral("50"));
    key(*f, Qt::Key_Enter);
    click(*f, "SBO1BC");
    EXPECT_EQ(messages().lastText(), QStringLiteral("警告:[一号仓]的商品库存已经不够你现在要调出的数量了,现在库存为：48瓶"));
    EXPECT_EQ(cell(*f, 0, Col::Quantity), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("库存调拨主")), 0);
    f->grid()->setFocus();
    f->grid()->setCurrentCell(0, Col::Quantity);
    type(*f, QStringLiteral("30"));
    key(*f, Qt::Key_Enter);
    click(*f, "SBO1BC");
    const QString number = f->number();
    ASSERT_TRUE(number.startsWith(QStringLiteral("DBd")));

    auto g = open<Tfrm_kcdb>();
    throughLookup(*g, number);
    EXPECT_EQ(cell(*g, 0, g->inColumn()), QStringLiteral("二号仓"));
    audit(*g, QStringLiteral("审核成功!"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01"), "金额"), 27);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("二号仓"), QStringLiteral("B01"), "金额"), 45);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("库存"), QStringLiteral("B01")), 48);
}

// A line whose source was emptied is refused for what it lacks, before any stock is looked at:
// the quantity stays as typed.
TEST_F(InventoryFormTest, ATransferLineWithoutASourceIsRefusedBeforeTheStockCheck)
{
    auto f = open<Tfrm_kcdb>();
    click(*f, "TBO5B");
    toGrid(*f);
    type(*f, QStringLiteral("B01"));
    key(*f, Qt::Key_Enter);
    key(*f, Qt::Key_Enter); // 瓶
    type(*f, QStringLiteral("30"));
    key(*f, Qt::Key_Enter);
    f->findChild<WarehousePicker *>(QStringLiteral("Panel10"))->choose(QStringLiteral("一号仓"));
    key(*f, Qt::Key_Enter);
    f->findChild<WarehousePicker *>(QStringLiteral("Panel10_in"))->choose(QStringLiteral("二号仓"));
    key(*f, Qt::Key_Enter);
    ASSERT_EQ(cell(*f, 0, f->inColumn()), QStringLiteral("二号仓"));
    f->grid()->setText(0, Col::Warehouse, QString());

    click(*f, "SBO1BC");
    EXPECT_EQ(messages().lastText(), QStringLiteral("第1行没有选择调出或调入仓库!"));
    EXPECT_EQ(cell(*f, 0, Col::Quantity), QStringLiteral("30"));
    EXPECT_EQ(count(QStringLiteral("库存调拨主")), 0);
}

// A keyboard user reaches the lines from the header with Enter: the transfer shows no customer
// at all, and the other outbound's optional customer left empty is passed over, not refused.
TEST_F(InventoryFormTest, EnterFromTheHeaderReachesTheGrid)
{
    // Enter from the first box walks these boxes (by name) and then lands on the first line's code.
    auto walk = [this](DocumentForm &f, const QStringList &expected) {
        QStringList walked;
        for (int i = 0; i < 6 && !f.grid()->hasFocus(); ++i) {
            QWidget *w = QApplication::focusWidget();
            if (w && qobject_cast<QComboBox *>(w->parentWidget()))
                w = w->parentWidget();
            walked << (w ? w->objectName() : QStringLiteral("<none>"));
            key(f, Qt::Key_Enter);
        }
        EXPECT_EQ(walked, expected);
        EXPECT_TRUE(f.grid()->hasFocus());
        EXPECT_EQ(f.grid()->currentRow(), 0);
        EXPECT_EQ(f.grid()->currentColumn(), int(Col::Code));
        type(f, QStringLiteral("B01"));
        key(f, Qt::Key_Enter);
        EXPECT_EQ(cell(f, 0, Col::Name), QStringLiteral("啤酒"));
        EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    };
    {
        SCOPED_TRACE("transfer");
        auto f = open<Tfrm_kcdb>();
        click(*f, "TBO5B");
        for (const char *box : {"Edit3", "Edit4"})
            EXPECT_FALSE(f->findChild<QLineEdit *>(QString::fromLatin1(box))->isVisible()) << box;
        EXPECT_FALSE(f->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->isVisible());
        EXPECT_TRUE(f->grid()->hasFocus());
        // Back up into the remark, type one and come down again.
        auto *remark = f->findChild<QComboBox *>(QStringLiteral("ComboBox5"));
        QTest::mouseClick(remark->lineEdit(), Qt::LeftButton);
        type(*f, QStringLiteral("ok"));
        walk(*f, {QStringLiteral("ComboBox5")});
        EXPECT_EQ(remark->currentText(), QStringLiteral("ok"));
    }
    {
        SCOPED_TRACE("other outbound");
        auto f = open<Tfrm_other_out_sell>();
        click(*f, "TBO5B");
        walk(*f, {QStringLiteral("Edit3"), QStringLiteral("ComboBox4"), QStringLiteral("ComboBox5")});
    }
}

// A borrower with goods out is told so; the bill is audited only once set to 归还; no stock moves.
TEST_F(InventoryFormTest, LendingAuditWaitsForTheReturn)
{
    db().execute(QStringLiteral("insert into 借货人表(编码,联系人,电话) values('J1','王五','123')"));
    auto f = open<Tfrm_spjcgh_new>();
    click(*f, "TBO5B");
    type(*f, QStringLiteral("J1"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(field(*f, "Edit4"), QStringLiteral("J1"));
    EXPECT_EQ(messages().lastText(), QStringLiteral("此人没有欠货!"));
    toGrid(*f);
    typeLine(*f, QStringLiteral("B01"), QString(), QStringLiteral("2"));
    EXPECT_EQ(cell(*f, 0, Col::Price), QStringLiteral("3.00"));
    click(*f, "SBO1BC");
    const QString number = f->number();
    ASSERT_TRUE(number.startsWith(QStringLiteral("JC")));
    const int asked = messages().asked.size();
    click(*f, "TBO17C");
    EXPECT_EQ(messages().lastText(), QStringLiteral("如果你要审核单据请你先将管理性质设为：归还!"));
    EXPECT_EQ(messages().asked.size(), asked);

    // Choosing the borrower again offers the open lending (Yes shows it).
    click(*f, "TBO5B");
    messages().answer(true);
    type(*f, QStringLiteral("J1"));
    key(*f, Qt::Key_Enter);
    EXPECT_EQ(messages().asked.last(), QStringLiteral("此借货人已经有借出货物,并且没有归还,您是否要查看什么货物没有归还？"));
    EXPECT_EQ(f->number(), number);
    EXPECT_EQ(f->billList(), QStringList{number});

    // Switched to 归还 and audited through the lookup.
    click(*f, "TBO18C");
    f->findChild<QComboBox *>(QStringLiteral("ComboBox2"))->setCurrentText(QStringLiteral("归还"));
    click(*f, "SBO1BC");
    auto g = open<Tfrm_spjcgh_new>();
    throughLookup(*g, number);
    audit(*g, QStringLiteral("审核成功!"));
    EXPECT_EQ(messages().asked.last(), QStringLiteral("单据审核后将不能修改数据,您确实要审核单据吗？？"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("一号仓"), QStringLiteral("B01")), 48);
}

// Each bill printed through its shipped template: every field bound, the member's own figures shown.
TEST_F(InventoryFormTest, EachBillPrintsThroughItsTemplate)
{
    db().execute(QStringLiteral("insert into 借货人表(编码,联系人,电话) values('J1','王五','123')"));
    const struct
    {
        docs::BillKind kind;
        const char *place, *partner, *account, *remark, *into;
        QStringList shown;
    } cases[] = {
        {docs::BillKind::OtherInbound, "", "", "", "", "", {QStringLiteral("啤酒"), QStringLiteral("肆拾捌圆整")}},
        {docs::BillKind::OtherOutbound, "", "", "", "退回厂家", "", {QStringLiteral("啤酒"), QStringLiteral("48.00")}},
        {docs::BillKind::StockTake, "一号仓", "", "", "", "", {QStringLiteral("一号仓"), QStringLiteral("-46瓶"), QStringLiteral("72.00")}},
        {docs::BillKind::StockTransfer, "", "", "", "补货", "二号仓", {QStringLiteral("二号仓"), QStringLiteral("补货")}},
        {docs::BillKind::Lending, "", "J1", "借出", "三天内", "", {QStringLiteral("王五"), QStringLiteral("123"), QStringLiteral("三天内")}},
    };
    for (const auto &c : cases) {
        const docs::BillDescriptor &d = docs::bill(c.kind);
        SCOPED_TRACE(d.printTemplate.toStdString());
        docs::Bill b;
        b.header.place = QString::fromUtf8(c.place);
        b.header.partnerCode = QString::fromUtf8(c.partner);
        b.header.partnerName = c.kind == docs::BillKind::Lending ? QStringLiteral("王五") : QString();
        b.header.account = QString::fromUtf8(c.account);
        b.header.remark = QString::fromUtf8(c.remark);
        docs::BillLine l;
        l.row = 1;
        l.code = QStringLiteral("B01");
        l.unit = QStringLiteral("瓶");
        l.quantity = 2;
        l.price = 24;
        l.warehouse = QStringLiteral("一号仓");
        l.warehouseIn = QString::fromUtf8(c.into);
        b.lines = {l};
        const QString number = docs::BillStore(db(), c.kind).save(b, false).number;

        QDir().mkpath(ProgramFolder::filePath(QStringLiteral("zcfrf")));
        QFile::copy(QStringLiteral(TAVOMI_SOURCE_DIR "/resources/") + d.printTemplate, ProgramFolder::filePath(d.printTemplate));
        QString note;
        const QString html = renderReportHtml(d.printTemplate, billPrintData(d, number), &note);
        EXPECT_TRUE(note.isEmpty()) << note.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("[?")));
        EXPECT_TRUE(html.contains(number));
        for (const QString &text : c.shown)
            EXPECT_TRUE(html.contains(text)) << text.toStdString();
    }
}

// Each inventory lookup reads its own line table and shows, in each list, the columns meant for it:
// the bill number in the bill list, the warehouses of a transfer line, the partner of an outbound bill.
TEST_F(InventoryFormTest, EachLookupShowsTheLinesOfItsBills)
{
    db().execute(QStringLiteral("insert into 借货人表(编码,联系人,电话) values('J1','王五','123')"));
    const struct
    {
        const char *form;
        docs::BillKind kind;
        const char *place, *partner, *into;
        QStringList billTitles;             // shown in the bill list
        QList<QStringList> lineTitleValues; // title and value shown in the line list
    } cases[] = {
        {"Tfrm_kcpd_modi_loc", docs::BillKind::StockTake, "一号仓", "", "", {QStringLiteral("单号"), QStringLiteral("盘点仓库")},
         {{QStringLiteral("编码"), QStringLiteral("B01")}, {QStringLiteral("盘存数量"), QStringLiteral("2")},
          {QStringLiteral("帐面数量"), QStringLiteral("48")}, {QStringLiteral("盘点赢亏"), QStringLiteral("-46瓶")}}},
        {"Tfrm_kcdb_loc", docs::BillKind::StockTransfer, "", "", "二号仓", {QStringLiteral("单号")},
         {{QStringLiteral("调出仓库"), QStringLiteral("一号仓")}, {QStringLiteral("调入仓库"), QStringLiteral("二号仓")},
          {QStringLiteral("调拨价"), QStringLiteral("24")}}},
        {"Tfrm_khth_loc", docs::BillKind::OtherOutbound, "", "K1", "", {QStringLiteral("单号"), QStringLiteral("客户编码")},
         {{QStringLiteral("出货仓库"), QStringLiteral("一号仓")}}},
        {"Tfrm_spjcgh_new_locate", docs::BillKind::Lending, "", "J1", "", {QStringLiteral("单号"), QStringLiteral("借货人编码")},
         {{QStringLiteral("编码"), QStringLiteral("B01")}}},
        {"Tfrm_other_input_loca", docs::BillKind::OtherInbound, "", "", "", {QStringLiteral("单号")},
         {{QStringLiteral("入库仓库"), QStringLiteral("一号仓")}}},
    };
    // The column shown under a title, -1 when there is none or it is hidden.
    auto shownColumn = [](QTableWidget *t, const QString &title) {
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->horizontalHeaderItem(c)->text() == title && !t->isColumnHidden(c))
                return c;
        return -1;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        docs::Bill b;
        b.header.place = QString::fromUtf8(c.place);
        b.header.partnerCode = QString::fromUtf8(c.partner);
        b.header.partnerName = QStringLiteral("王五");
        b.header.account = QStringLiteral("借出");
        docs::BillLine l;
        l.row = 1;
        l.code = QStringLiteral("B01");
        l.unit = QStringLiteral("瓶");
        l.quantity = 2;
        l.price = 24;
        l.warehouse = QStringLiteral("一号仓");
        l.warehouseIn = QString::fromUtf8(c.into);
        b.lines = {l};
        const QString number = docs::BillStore(db(), c.kind).save(b, false).number;

        messages().clear();
        BillLookupForm lookup(*lookupByForm(QString::fromLatin1(c.form)));
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(QLatin1Char('\n')).toStdString();
        auto *bills = lookup.findChild<QTableWidget *>(QStringLiteral("DBGrid1"));
        auto *lines = lookup.findChild<QTableWidget *>(QStringLiteral("DBGrid2"));
        ASSERT_EQ(bills->rowCount(), 1);
        for (const QString &title : c.billTitles)
            EXPECT_GE(shownColumn(bills, title), 0) << title.toStdString();
        const int numberColumn = shownColumn(bills, QStringLiteral("单号"));
        ASSERT_GE(numberColumn, 0);
        EXPECT_EQ(bills->item(0, numberColumn)->text(), number);
        ASSERT_EQ(lines->rowCount(), 1);
        for (const QStringList &tv : c.lineTitleValues) {
            const int column = shownColumn(lines, tv.at(0));
            ASSERT_GE(column, 0) << tv.at(0).toStdString();
            EXPECT_EQ(lines->item(0, column)->text(), tv.at(1)) << tv.at(0).toStdString();
        }
    }
}

TEST_F(InventoryFormTest, TheMainWindowOpensTheFormsAndLookupsByName)
{
    for (const char *name : {"Tfrm_other_input", "Tfrm_other_out_sell", "Tfrm_kcpd_modi", "Tfrm_kcdb", "Tfrm_spjcgh_new",
                             "Tfrm_other_input_loca", "Tfrm_khth_loc", "Tfrm_kcpd_modi_loc", "Tfrm_kcdb_loc", "Tfrm_spjcgh_new_locate"})
        EXPECT_TRUE(FormRegistry::contains(QString::fromLatin1(name))) << name;
}

} // namespace
