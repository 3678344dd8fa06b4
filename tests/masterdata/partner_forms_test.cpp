/*
 * Drives the master-data forms for customers, suppliers, staff, members and borrowers against a
 * seeded test database, then checks the rows written and the texts the forms show or ask. A table
 * of FamilyCase entries runs the shared save, refuse, update and delete flow and the Ctrl+S
 * shortcut once per form. Form-specific cases follow: customer rename cascades, the customer
 * delete and sort dialogs, opening-balance checks, picker wiring, member discounts, search and
 * browser mode, and the borrower buttons. Every test relies on the DbTest fixture for db(),
 * count(), messages() and the seeding helpers, and clears messages() before the step whose output
 * it inspects.
 */
#include "common/error.h"
#include "common/permissions.h"
#include "masterdata/partner_service.h"
#include "support/test_db.h"
#include "ui/app/form_registry.h"
#include "ui/common/data_grid.h"
#include "ui/masterdata/hyxx_frm.h"
#include "ui/masterdata/khzl_frm.h"
#include "ui/masterdata/partner_picker.h"
#include "ui/masterdata/prvice_frm.h"
#include "ui/masterdata/sort_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLayout>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <functional>
#include <memory>

using namespace tavomi;
using tavomi::test::DbTest;
using S = QString;

namespace {

// One member of the master-data family: how to open it, what to type, and what it says.
struct FamilyCase
{
    // Passed to SCOPED_TRACE, so a failing expectation names the form it came from.
    const char *name;
    // Builds a fresh form each time it is called, returned through the MasterDataForm base so one
    // loop can drive every member.
    std::function<std::unique_ptr<MasterDataForm>()> open;
    // Table that count() inspects to see whether a save or delete really reached the database.
    QString table;
    // QMap iterates in key order, so the boxes are filled in sorted caption order, not in the
    // order written here.
    QMap<QString, QString> typed;   // a complete new row
    QString missingColumn;          // a required column left empty for the refusal
    // Compared with messages().lastText(), so it must be exactly the last text the refused save
    // shows.
    QString requiredText;
    QString insertQuestion;         // empty: saved without a question
    QString changeColumn;           // changed on the second save
    // Empty means the update save must ask nothing; otherwise it must be the only question asked.
    QString updateQuestion;
    // Only has to appear somewhere among the texts shown, not as the last one.
    QString updatedText;
    QString deleteQuestion;         // empty: deleted without a question
    // Empty skips the whole delete phase of the family test.
    QString deletedText;
};

// Customers leave both delete texts empty, so they never reach the delete phase. Members give a
// deleted text but no question, so they are deleted unasked. Borrowers give no insert question, so
// their first full save must ask nothing.
QList<FamilyCase> familyCases()
{
    using S = QString;
    return {
        {"customers", [] { return std::make_unique<Tfrm_khzl>(); }, S("客户"),
         {{S("编码"), S("ZS")}, {S("公司名"), S("张三商行")}, {S("性质"), S("批价")}, {S("电话一"), S("北京路1号")}},
         S("性质"), S("请你确保带 [*] 的资料不为空!"), S("是否保存此客户？"), S("联系人"),
         S("此客户编码已经存在,你是否要修改此编码的客户资料呢?如果不要，请你重新输入其它的客户编码!"), S("修改成功！"), S(), S()},
        {"suppliers", [] { return std::make_unique<Tfrm_prvice>(); }, S("供应商"),
         {{S("编码"), S("HX")}, {S("公司名"), S("华鑫食品")}, {S("电话"), S("8123")}}, S("公司名"),
         S("请你确保:带[*]号的资料不为空!"), S("是否保存此供应商资料？"), S("联系人"), S(), S("修改成功！"),
         S("是否删除当前供应商？"), S("删除成功！")},
        {"staff", [] { return std::make_unique<Tfrm_ywy_info>(); }, S("业务员"),
         {{S("客服代号"), S("01")}, {S("业务员姓名"), S("李四")}, {S("备注"), S("新人")}}, S("业务员姓名"),
         S("请你确保:带[*]的资料不为空!"), S("是否保存此业务员？"), S("手机"), S(), S("修改成功！"),
         S("是否删除当前业务员？"), S("删除成功！")},
        {"members", [] { return std::make_unique<Tfrm_hyxx>(); }, S("会员"),
         {{S("快捷码"), S("WW")}, {S("持卡人姓名"), S("王五")}, {S("身份证号"), S("110")}, {S("卡号"), S("C001")},
          {S("会员售价"), S("黄金会员折扣")}, {S("性别"), S("女")}},
         S("性别"), S("请你确保带 [*] 的资料不为空!"), S("是否保存此会员？"), S("电话"), S(), S("修改成功！"), S(),
         S("删除成功！")},
        {"borrowers", [] { return std::make_unique<Tfrm_jhrzlgl>(); }, S("借货人表"),
         {{S("编码"), S("J1")}, {S("联系人"), S("赵六")}, {S("住址"), S("东街")}}, S("联系人"),
         S("对不起,请您先正确输入<编码>和<借货人>资料才能保存!"), S(), S("电话"), S(), S("修改成功！"),
         S("是否删除当前借货人？"), S("删除成功!")},
    };
}

// Fills every listed box except the one named by skip. Passing missingColumn leaves exactly one
// required box empty, so the save meets the refusal.
void type(MasterDataForm &f, const QMap<QString, QString> &values, const QString &skip = QString())
{
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() != skip)
            f.setText(it.key(), it.value());
}

} // namespace

using MasterFamilyTest = DbTest;

// Each form goes through refusal, insert, update and optional delete in that order. Each step
// relies on the row left by the step before it, and each case uses its own table, so a count of 0
// at the start holds.
TEST_F(MasterFamilyTest, SaveNewSaveExistingRefuseMissingAndDelete)
{
    for (const FamilyCase &c : familyCases()) {
        SCOPED_TRACE(c.name);
        // Cleared per form so lastText() and asked reflect only this case.
        messages().clear();
        std::unique_ptr<MasterDataForm> f = c.open();

        // The first save omits the required column: the expected refusal text must be last and the
        // table must stay empty.
        f->newRecord();
        type(*f, c.typed, c.missingColumn);
        f->save();
        EXPECT_EQ(messages().lastText(), c.requiredText);
        EXPECT_EQ(count(c.table), 0);

        // A full row is now typed, so the save writes one row and shows it in the grid.
        f->newRecord();
        type(*f, c.typed);
        f->save();
        // For customers the question list must be exactly {"是否保存此客户？"}; for borrowers it must be
        // empty.
        EXPECT_EQ(messages().asked, c.insertQuestion.isEmpty() ? QStringList() : QStringList{c.insertQuestion});
        ASSERT_EQ(count(c.table), 1);
        ASSERT_EQ(f->rowCount(), 1);

        // Second save of the selected row changes it.
        messages().clear();
        // Selecting the row loads it back into the boxes; the loop checks each typed value
        // round-trips.
        f->selectRow(0);
        for (auto it = c.typed.begin(); it != c.typed.end(); ++it)
            EXPECT_EQ(f->text(it.key()), it.value()) << it.key().toStdString();
        // When Edit1 is disabled after selecting, the same values are retyped through newRecord.
        // The save then meets the existing code, so the table still holds one row at the count
        // check below.
        if (!f->findChild<QLineEdit *>(QStringLiteral("Edit1"))->isEnabled()) { // locked after the save: the boxes are emptied first
            f->newRecord();
            type(*f, c.typed);
        }
        // The marker value is looked for by the filtered count further down, proving the update
        // reached the changeColumn.
        f->setText(c.changeColumn, QStringLiteral("1390000"));
        f->save();
        EXPECT_EQ(messages().asked, c.updateQuestion.isEmpty() ? QStringList() : QStringList{c.updateQuestion});
        EXPECT_TRUE(messages().texts().contains(c.updatedText));
        EXPECT_EQ(count(c.table), 1);
        // count() with a where clause and bound values counts only the updated row.
        EXPECT_EQ(count(c.table, c.changeColumn + QStringLiteral("=?"), {QStringLiteral("1390000")}), 1);

        if (c.deletedText.isEmpty())
            continue; // customers delete through their own dialog
        messages().clear();
        f->selectRow(0);
        if (!c.deleteQuestion.isEmpty()) {
            // The queued "no" declines the first delete, and the row must survive it.
            messages().answer(false);
            f->removeCurrent();
            EXPECT_EQ(count(c.table), 1);
        }
        // This call must delete, so a form that asks shows the question twice in total.
        f->removeCurrent();
        // For suppliers this is {"是否删除当前供应商？", twice}; for members, which ask nothing, it is an
        // empty list.
        EXPECT_EQ(messages().asked, c.deleteQuestion.isEmpty() ? QStringList() : QStringList({c.deleteQuestion, c.deleteQuestion}));
        EXPECT_EQ(messages().lastText(), c.deletedText);
        EXPECT_EQ(count(c.table), 0);
        EXPECT_EQ(f->rowCount(), 0);
    }
}

// Ctrl+S saves at once from every box of every member of the family (here: the refusal of an
// empty record), with no second save from the button.
TEST_F(MasterFamilyTest, CtrlSSavesFromEveryBox)
{
    // The forms must be shown and active, because QTest sends the key to whatever widget holds
    // focus.
    for (const FamilyCase &c : familyCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MasterDataForm> f = c.open();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        f->newRecord();
        // Walks every descendant and keeps only line edits and combo boxes, the boxes a user can
        // type into.
        for (QWidget *box : f->findChildren<QWidget *>()) {
            if (!qobject_cast<QLineEdit *>(box) && !qobject_cast<QComboBox *>(box))
                continue;
            // Hidden or disabled boxes cannot take focus. A line edit whose parent is a combo is
            // the combo's own editor, which the combo itself already covers.
            if (!box->isVisible() || !box->isEnabled() || qobject_cast<QComboBox *>(box->parentWidget()))
                continue;
            messages().clear();
            box->setFocus();
            ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
            // Sent to focusWidget() rather than box, so the key goes wherever focus really sits.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            // Exactly one text, the refusal, proves each keystroke triggers one save and nothing
            // fires a second.
            EXPECT_EQ(messages().texts(), QStringList{c.requiredText}) << box->objectName().toStdString();
        }
    }
}

using CustomerTest = DbTest;

TEST_F(CustomerTest, RenameCarriesReceivablesAndCollectionsAlong)
{
    // The receivable, collection and audited sale all carry the old name 张三, so each must follow
    // the rename.
    addCustomer(QStringLiteral("ZS"), QStringLiteral("张三"));
    db().execute(QStringLiteral("insert into 销售应收款表(应收款编码,客户名称,应收款,欠款) values(?,?,?,?)"),
                 {QStringLiteral("YS1"), QStringLiteral("张三"), 100.0, 100.0});
    db().execute(QStringLiteral("insert into 销售收款表(收款单编码,客户名称,收款金额) values(?,?,?)"),
                 {QStringLiteral("SK1"), QStringLiteral("张三"), 40.0});
    db().execute(QStringLiteral("insert into 销售主(单号,客户编码,客户名称,审核标志) values(?,?,?,?)"),
                 {QStringLiteral("X1"), QStringLiteral("ZS"), QStringLiteral("张三"), 1});
    Tfrm_khzl f;
    f.startSearch(); // the boxes open for input; a row click then loads the customer to change
    ASSERT_EQ(f.rowCount(), 1);
    f.selectRow(0);
    f.box(QStringLiteral("公司名"))->setText(QStringLiteral("张三商行"));
    // The confirmation the rename asks is answered yes.
    messages().answer(true);
    f.save();
    EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(count(QStringLiteral("客户")), 1);
    // Each dependent table must now hold exactly one row under the new name, and the log must
    // record the rename text.
    const QVariantList renamed = {QStringLiteral("张三商行")};
    EXPECT_EQ(count(QStringLiteral("销售应收款表"), QStringLiteral("客户名称=?"), renamed), 1);
    EXPECT_EQ(count(QStringLiteral("销售收款表"), QStringLiteral("客户名称=?"), renamed), 1);
    EXPECT_EQ(count(QStringLiteral("销售主"), QStringLiteral("客户名称=?"), renamed), 1);
    EXPECT_EQ(count(QStringLiteral("日志"), QStringLiteral("操作内容=?"), {QStringLiteral("修改客户信息资料,修改后的客户名是:张三商行")}), 1);
}

TEST_F(CustomerTest, DeleteDialogRemovesWhatIsTickedAndKeepsAuditedSales)
{
    addCustomer(QStringLiteral("ZS"), QStringLiteral("张三"));
    db().execute(QStringLiteral("insert into 客户售价(商品编码,客户编码,最近售价) values(?,?,?)"),
                 {QStringLiteral("B1"), QStringLiteral("ZS"), 3.0});
    db().execute(QStringLiteral("insert into 销售主(单号,客户编码,客户名称,审核标志) values(?,?,?,?)"),
                 {QStringLiteral("X1"), QStringLiteral("ZS"), QStringLiteral("张三"), 1});
    db().execute(QStringLiteral("insert into 销售主(单号,客户编码,客户名称,审核标志) values(?,?,?,?)"),
                 {QStringLiteral("X2"), QStringLiteral("ZS"), QStringLiteral("张三"), 0});
    db().execute(QStringLiteral("insert into 销售子(序号,单号,编码,客户编码) values(?,?,?,?)"),
                 {QStringLiteral("1"), QStringLiteral("X2"), QStringLiteral("B1"), QStringLiteral("ZS")});

    // Opened directly in its delete panel for customer ZS / 张三; with nothing ticked deleteChosen
    // refuses with a prompt.
    TFrm_delete_cous d(TFrm_delete_cous::Panel::Delete, QStringLiteral("ZS"), QStringLiteral("张三"));
    EXPECT_FALSE(d.deleteChosen());
    EXPECT_EQ(messages().lastText(), QStringLiteral("请选择要删除的项目!"));

    // Audited sales: nothing at all is deleted.
    d.customerBox()->setChecked(true);
    d.salesBox()->setChecked(true);
    EXPECT_FALSE(d.deleteChosen());
    EXPECT_EQ(messages().asked.last(), QStringLiteral("确定删除此客户？"));
    EXPECT_EQ(messages().lastText(), kCustomerSalesBlocked);
    EXPECT_EQ(count(QStringLiteral("客户")), 1);
    EXPECT_EQ(count(QStringLiteral("销售主")), 2);

    // Clearing the audit flag on X1 leaves no audited sales, so the same choice now succeeds.
    db().execute(QStringLiteral("update 销售主 set 审核标志=0 where 单号='X1'"));
    d.salesBox()->setChecked(true);
    // Prices are unticked, so the single 客户售价 row must survive while the customer, both sales and
    // X2's detail row go.
    d.pricesBox()->setChecked(false);
    EXPECT_TRUE(d.deleteChosen());
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(count(QStringLiteral("客户")), 0);
    EXPECT_EQ(count(QStringLiteral("销售主")), 0);
    EXPECT_EQ(count(QStringLiteral("销售子")), 0);
    EXPECT_EQ(count(QStringLiteral("客户售价")), 1); // not ticked
}

// After "删除成功!" the deleted customer's values leave the boxes; a customer who stays (only
// the prices deleted) stays in them.
TEST_F(CustomerTest, DeletingTheCustomerEmptiesTheBoxes)
{
    addCustomer(QStringLiteral("ZS"), QStringLiteral("张三"));
    // "prices only" runs first, so the customer still exists for the second case, which deletes it
    // and leaves the final count of 0.
    const struct
    {
        const char *name;
        bool customer;
        QString codeAfter;
    } cases[] = {{"prices only", false, QStringLiteral("ZS")}, {"customer", true, QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form per case reloads the customer list from the database.
        Tfrm_khzl f;
        f.show();
        f.selectRow(0);
        ASSERT_EQ(f.text(QStringLiteral("公司名")), QStringLiteral("张三"));
        messages().answer(true);
        // The 删除 button opens a modal dialog whose loop blocks the click. This zero-delay timer
        // runs inside that loop, ticks the chosen box and presses the "删  除" button (two spaces).
        // With no modal open it does nothing, and the expectations below fail.
        QTimer::singleShot(0, &f, [&c] {
            auto *d = qobject_cast<TFrm_delete_cous *>(QApplication::activeModalWidget());
            if (!d)
                return;
            (c.customer ? d->customerBox() : d->pricesBox())->setChecked(true);
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("删  除"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        QTest::mouseClick(f.button(QStringLiteral("删除")), Qt::LeftButton);
        EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功！"));
        EXPECT_EQ(f.text(QStringLiteral("编码")), c.codeAfter);
        // Only deleting the customer itself empties the name and type boxes; deleting prices keeps
        // them filled.
        EXPECT_EQ(f.text(QStringLiteral("公司名")).isEmpty(), c.customer);
        EXPECT_EQ(f.text(QStringLiteral("性质")).isEmpty(), c.customer);
    }
    EXPECT_EQ(count(QStringLiteral("客户")), 0);
}

TEST_F(CustomerTest, SortAcceptsOnlyTheListedColumns)
{
    // A listed label maps to its column and an empty choice falls back to 公司名. Any other text,
    // such as the injected one, maps to an empty string.
    EXPECT_EQ(customerSortColumn(QStringLiteral("电话和送货地址")), QStringLiteral("电话一"));
    EXPECT_EQ(customerSortColumn(QStringLiteral("手机")), QStringLiteral("传真"));
    EXPECT_EQ(customerSortColumn(QString()), QStringLiteral("公司名"));
    EXPECT_EQ(customerSortColumn(QStringLiteral("公司名; drop table 客户")), QString());
    addCustomer(QStringLiteral("B"), QStringLiteral("乙"));
    addCustomer(QStringLiteral("A"), QStringLiteral("甲"));
    Tfrm_khzl f;
    // sortBy succeeds for a listed column and puts A before B; 应收款 is not listed, so sortBy
    // returns false.
    EXPECT_TRUE(f.sortBy(QStringLiteral("编码"), Qt::AscendingOrder));
    EXPECT_EQ(f.cell(0, QStringLiteral("编码")), QStringLiteral("A"));
    EXPECT_FALSE(f.sortBy(QStringLiteral("应收款"), Qt::AscendingOrder));
}

// An opening balance takes a number or is refused, naming its box, before the save question
// and before anything is written; the cursor goes back into the box.
TEST_F(MasterFamilyTest, OpeningBalancesMustBeNumbers)
{
    // The customer balance is stored in 所处街区 but captioned 期初应收, so the refusal names the caption
    // and the final count checks the column.
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<MasterDataForm>()> open;
        QString table;
        QMap<QString, QString> typed;
        QString column;
        QString caption;
    } cases[] = {
        {"customers", [] { return std::make_unique<Tfrm_khzl>(); }, S("客户"),
         {{S("编码"), S("ZS")}, {S("公司名"), S("张三商行")}, {S("性质"), S("批价")}}, S("所处街区"), S("期初应收")},
        {"suppliers", [] { return std::make_unique<Tfrm_prvice>(); }, S("供应商"), {{S("编码"), S("HX")}, {S("公司名"), S("华鑫食品")}},
         S("期初应付"), S("期初应付")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages().clear();
        std::unique_ptr<MasterDataForm> f = c.open();
        f->show();
        f->newRecord();
        type(*f, c.typed);
        QLineEdit *box = f->box(c.column);
        // "abc100" is typed key by key, as a user would enter it.
        QTest::keyClicks(box, QStringLiteral("abc100"));
        // A yes is queued for the save question, which the invalid first attempt must never reach.
        messages().answer(true);
        QTest::keyClick(box, Qt::Key_Return); // Enter in the opening balance saves
        // The refusal names the box's caption and no question is asked, so validation runs before
        // the save question. Focus returns to the box and nothing is written.
        EXPECT_EQ(messages().lastText(), QStringLiteral("[%1]不是正确的数字,请重新输入!").arg(c.caption));
        EXPECT_TRUE(messages().asked.isEmpty());
        EXPECT_EQ(f->focusWidget(), box);
        EXPECT_EQ(count(c.table), 0);

        // A negative decimal is accepted and stored as typed, so the second Enter writes one row
        // with '-100.5'.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("-100.5"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(count(c.table, QStringLiteral("%1='-100.5'").arg(c.column)), 1);
    }
}

using PickerTest = DbTest;

TEST_F(PickerTest, PickersHandBackCodeAndName)
{
    addCustomer(QStringLiteral("ZS"), QStringLiteral("张三"), QStringLiteral("批价"));
    addCustomer(QStringLiteral("LS"), QStringLiteral("李四"), QStringLiteral("售价"));
    addSupplier(QStringLiteral("HX"), QStringLiteral("华鑫"));
    // Registration lets the registry report both picker names as known at the end.
    FormRegistry::registerAll();

    Tfrm_check_khzl k;
    // Both customers are listed until the price level filters to 批价, leaving only ZS.
    EXPECT_EQ(k.grid()->totalRows(), 2);
    k.setPriceLevel(QStringLiteral("批价"));
    ASSERT_EQ(k.grid()->totalRows(), 1);
    QLineEdit code, name;
    // choose(0) writes the chosen row's code and name into the two target boxes.
    k.setTargets(&code, &name);
    ASSERT_TRUE(k.choose(0));
    EXPECT_EQ(code.text(), QStringLiteral("ZS"));
    EXPECT_EQ(name.text(), QStringLiteral("张三"));

    // Opened for the goods editor's boxes: both are filled.
    QWidget caller;
    // The caller's boxes carry the object names the goods editor uses; "OLD" shows the code box is
    // overwritten, not appended to.
    auto *supplierCode = new QLineEdit(&caller);
    supplierCode->setObjectName(QStringLiteral("Edit10"));
    supplierCode->setText(QStringLiteral("OLD"));
    auto *supplierName = new QLineEdit(&caller);
    supplierName->setObjectName(QStringLiteral("Edit11"));
    Tfrm_gyshz_check g;
    // Typing 华 in the second search box narrows the supplier list to HX alone.
    g.searchBox(1)->setText(QStringLiteral("华"));
    ASSERT_EQ(g.grid()->totalRows(), 1);
    g.setTargets(caller.findChild<QLineEdit *>(QStringLiteral("Edit10")), caller.findChild<QLineEdit *>(QStringLiteral("Edit11")));
    ASSERT_TRUE(g.choose(0));
    EXPECT_EQ(supplierCode->text(), QStringLiteral("HX"));
    EXPECT_EQ(supplierName->text(), QStringLiteral("华鑫"));
    EXPECT_TRUE(FormRegistry::contains(QStringLiteral("Tfrm_gyshz_check")));
    EXPECT_TRUE(FormRegistry::contains(QStringLiteral("Tfrm_check_khzl")));
}

// A caller must name both of its boxes, each one it really has: otherwise no picker opens and the
// wiring fault is reported, rather than a code or name landing in some other box.
TEST_F(PickerTest, CallersMustNameTheirBoxes)
{
    addCustomer(QStringLiteral("ZS"), QStringLiteral("张三"));
    QWidget caller;
    auto *name = new QLineEdit(&caller);
    name->setObjectName(QStringLiteral("Edit3"));
    // Four wrong wirings: no names, only one name, two empty names, and a pair whose first name is
    // not a box of the caller.
    const QList<QStringList> wrong = {{}, {S("Edit3")}, {S(), S()}, {S("Edit4"), S("Edit3")}};
    for (const QStringList &targets : wrong) {
        SCOPED_TRACE(targets.join(QLatin1Char(',')).toStdString());
        bool opened = false;
        // If a picker dialog did open, the timer records it and rejects it so the loop cannot hang
        // on a modal.
        QTimer::singleShot(0, &caller, [&opened] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        messages().clear();
        // Counts log warnings containing this text; each refused wiring must log exactly one.
        test::ExpectedWarning logged(QStringLiteral("opened without its target boxes"));
        // open() still returns true for a registered name; the refusal shows up as the warning,
        // the message and the dialog never opening.
        ASSERT_TRUE(FormRegistry::open(QStringLiteral("Tfrm_check_khzl"), &caller, targets));
        EXPECT_EQ(logged.count(), 1);
        EXPECT_FALSE(opened);
        EXPECT_EQ(messages().lastText(), kPickerTargetsMissing);
        // Lets the pending timer fire now, with no modal open, so it cannot catch a dialog in the
        // next iteration.
        QCoreApplication::processEvents();
    }
    // Edit3 exists on the caller but none of the refused wirings may write into it.
    EXPECT_EQ(name->text(), QString());
}

using MemberTest = DbTest;

TEST_F(MemberTest, DuplicateCardRefusedAndGenderLoadedOnClick)
{
    Tfrm_hyxx f;
    // Each call starts a new record, fills every required member box and saves.
    auto fill = [&](const QString &key, const QString &card) {
        f.newRecord();
        f.setText(QStringLiteral("快捷码"), key);
        f.setText(QStringLiteral("持卡人姓名"), QStringLiteral("王五"));
        f.setText(QStringLiteral("身份证号"), QStringLiteral("110"));
        f.setText(QStringLiteral("卡号"), card);
        f.setText(QStringLiteral("会员售价"), QStringLiteral("普通会员折扣"));
        f.setText(QStringLiteral("性别"), QStringLiteral("男"));
        f.save();
    };
    fill(QStringLiteral("A"), QStringLiteral("C1"));
    // Same card C1 under a different key: the save is refused with kCardTaken and only the first
    // member is stored.
    fill(QStringLiteral("B"), QStringLiteral("C1"));
    EXPECT_EQ(messages().lastText(), kCardTaken);
    EXPECT_EQ(count(QStringLiteral("会员")), 1);

    // Clicking the row must load the gender box too, not just the text columns.
    f.selectRow(0);
    EXPECT_EQ(f.text(QStringLiteral("性别")), QStringLiteral("男"));
}

TEST_F(MemberTest, DiscountsValidatedBeforeTheRowsAreReplaced)
{
    MemberDiscountDialog d;
    // The dialog starts at "0.0"; with the ordinary box emptied, apply refuses with
    // kDiscountInvalid.
    EXPECT_EQ(d.goldBox()->text(), QStringLiteral("0.0"));
    d.goldBox()->setText(QStringLiteral("9.5"));
    d.ordinaryBox()->setText(QString());
    EXPECT_FALSE(d.apply());
    EXPECT_EQ(messages().lastText(), kDiscountInvalid);
    // Values of 11 and -1 throw Error. Afterwards the stored pair is still 9 and 9.8 in two rows,
    // so a bad pair replaces nothing.
    setMemberDiscounts(db(), QStringLiteral("9"), QStringLiteral("9.8"));
    EXPECT_THROW(setMemberDiscounts(db(), QStringLiteral("11"), QStringLiteral("9")), Error);
    EXPECT_THROW(setMemberDiscounts(db(), QStringLiteral("-1"), QStringLiteral("9")), Error);
    const MemberDiscounts kept = readMemberDiscounts(db());
    EXPECT_DOUBLE_EQ(kept.gold, 9);
    EXPECT_DOUBLE_EQ(kept.ordinary, 9.8);
    EXPECT_EQ(count(QStringLiteral("会员活动")), 2);

    // The gold box still holds 9.5 from above, so this apply writes 9.5 and 8.8 together.
    d.ordinaryBox()->setText(QStringLiteral("8.8"));
    EXPECT_TRUE(d.apply());
    EXPECT_DOUBLE_EQ(readMemberDiscounts(db()).ordinary, 8.8);
}

namespace {

// Inserts a member directly with blank contact fields and fixed id, price level and gender; only
// the key, holder and card vary.
void addMember(tavomi::Session &s, const QString &key, const QString &holder, const QString &card)
{
    s.execute(QStringLiteral("insert into 会员(快捷码,持卡人姓名,身份证号,电话,手提电话,卡号,持卡人通信地址,邮编,会员等级,购物目的,"
                             "会员售价,性别) values(?,?,?,'','',?,'','','','',?,?)"),
              {key, holder, QStringLiteral("110"), card, QStringLiteral("普通会员折扣"), QStringLiteral("男")});
}

} // namespace

using SortPanelTest = DbTest;

TEST_F(SortPanelTest, BothPanelsAcceptOnlyTheListedFields)
{
    addCustomer(QStringLiteral("B"), QStringLiteral("乙"));
    addCustomer(QStringLiteral("A"), QStringLiteral("甲"));
    // Opened in its sort panel, which needs no customer code or name.
    TFrm_delete_cous customers(TFrm_delete_cous::Panel::Sort, QString(), QString());
    Tfrm_hyxx members;
    struct Case
    {
        const char *name;
        MasterSortPanel *panel;
        QString presetField;
        QString presetDirection;
        QList<QPair<QString, QString>> choices; // typed field text → column sorted by (empty: refused)
    } cases[] = {
        {"customers", customers.sortPanel(), S("客户名称"), S("升序"),
         {{S("电话和送货地址"), S("电话一")}, {S("手机"), S("传真")}, {S(""), S("公司名")}, {S("编码"), S("编码")},
          {S("应收款"), S()}, {S("公司名 desc; drop table 客户"), S()}}},
        {"members", members.sortPanel(), S("持卡人姓名"), S("降序"),
         {{S("卡号"), S("卡号")}, {S(" 快捷码 "), S("快捷码")}, {S(""), S()}, {S("性别"), S()}, {S("卡号 desc"), S()}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.panel);
        EXPECT_EQ(c.panel->field()->currentText(), c.presetField);
        EXPECT_EQ(c.panel->direction()->currentText(), c.presetDirection);
        for (const auto &[typed, column] : c.choices) {
            SCOPED_TRACE(typed.toStdString());
            messages().clear();
            c.panel->field()->setEditText(typed);
            // choose() succeeds exactly when a column is expected; a refusal must show the prompt
            // to pick from the list.
            EXPECT_EQ(c.panel->choose(), !column.isEmpty());
            if (column.isEmpty()) {
                EXPECT_EQ(messages().lastText(), QStringLiteral("请从列表中选择排序字段!"));
            } else {
                EXPECT_EQ(c.panel->column(), column);
            }
        }
    }
    // On the customer dialog a valid choice accepts the dialog and reports the descending order
    // picked.
    customers.sortField()->setEditText(QStringLiteral("编码"));
    customers.sortDirection()->setCurrentText(QStringLiteral("降序"));
    EXPECT_TRUE(customers.sortChosen());
    EXPECT_EQ(customers.result(), QDialog::Accepted);
    EXPECT_EQ(customers.sortOrder(), Qt::DescendingOrder);
}

TEST_F(SortPanelTest, MemberPanelListsEveryMemberInTheChosenOrder)
{
    // Key A holds card C2 and key B holds card C1. Card ascending therefore puts B first, card
    // descending puts A first, and key ascending puts A first.
    addMember(db(), QStringLiteral("A"), QStringLiteral("乙"), QStringLiteral("C2"));
    addMember(db(), QStringLiteral("B"), QStringLiteral("甲"), QStringLiteral("C1"));
    Tfrm_hyxx f;
    ASSERT_TRUE(f.button(QStringLiteral("排序")));
    EXPECT_EQ(f.button(QStringLiteral("排序"))->toolTip(), QStringLiteral("排序资料"));

    // A search narrowed to one member; the sort lists them all again.
    f.newRecord();
    f.setText(QStringLiteral("快捷码"), QStringLiteral("A"));
    f.startSearch();
    ASSERT_EQ(f.rowCount(), 1);

    EXPECT_FALSE(f.sortPanelShown());
    f.button(QStringLiteral("排序"))->click();
    EXPECT_TRUE(f.sortPanelShown());
    // The injected field is refused; the panel stays open and the grid keeps its single searched
    // row.
    f.sortPanel()->field()->setEditText(QStringLiteral("会员; drop table 会员"));
    f.sortPanel()->sortButton()->click();
    EXPECT_EQ(messages().lastText(), QStringLiteral("请从列表中选择排序字段!"));
    EXPECT_TRUE(f.sortPanelShown());
    EXPECT_EQ(f.rowCount(), 1);

    const struct
    {
        QString field;
        QString direction;
        QString firstKey;
    } sorts[] = {{S("卡号"), S("升序"), S("B")}, {S("卡号"), S("降序"), S("A")}, {S("快捷码"), S("升序"), S("A")}};
    for (const auto &s : sorts) {
        // Each successful sort hides the panel, so it is reopened for every pass.
        f.chooseSort();
        f.sortPanel()->field()->setEditText(s.field);
        f.sortPanel()->direction()->setCurrentText(s.direction);
        f.sortPanel()->sortButton()->click();
        EXPECT_FALSE(f.sortPanelShown());
        // Two rows after each sort show that sorting lists every member again, ignoring the
        // earlier search.
        ASSERT_EQ(f.rowCount(), 2);
        EXPECT_EQ(f.cell(0, QStringLiteral("快捷码")), s.firstKey) << s.field.toStdString() << s.direction.toStdString();
    }
}

TEST_F(MemberTest, SearchRunsOnTheButtonByTheTypedTexts)
{
    addMember(db(), QStringLiteral("A"), QStringLiteral("王五"), QStringLiteral("C1"));
    addMember(db(), QStringLiteral("B"), QStringLiteral("王六"), QStringLiteral("C2"));
    addMember(db(), QStringLiteral("C"), QStringLiteral("李四"), QStringLiteral("C3"));
    Tfrm_hyxx f;
    // The first call opens the boxes and lists all three members, since every box is still empty.
    f.startSearch(); // boxes closed: they open and every member is listed
    EXPECT_EQ(f.rowCount(), 3);
    f.box(QStringLiteral("持卡人姓名"))->setText(QStringLiteral("王"));
    EXPECT_EQ(f.rowCount(), 3); // typing alone does not search
    f.startSearch();
    // 王 matches 王五 and 王六. Adding card "2" combines with it, so only B (C2, 王六) remains.
    EXPECT_EQ(f.rowCount(), 2);
    f.box(QStringLiteral("卡号"))->setText(QStringLiteral("2"));
    f.button(QStringLiteral("查找"))->click();
    ASSERT_EQ(f.rowCount(), 1);
    EXPECT_EQ(f.cell(0, QStringLiteral("快捷码")), QStringLiteral("B"));
}

TEST_F(MemberTest, BrowserModeHandsTheCardOverOnlyForTheFrontCounter)
{
    addMember(db(), QStringLiteral("A"), QStringLiteral("甲"), QStringLiteral("C1"));
    addMember(db(), QStringLiteral("B"), QStringLiteral("乙"), QStringLiteral("C2"));
    FormRegistry::registerAll();
    // A cashier account with no rights must still open the member form from the front counter.
    addUser(QStringLiteral("0002"), QStringLiteral("收银员")); // no rights at all

    const struct
    {
        const char *name;
        QStringList arguments;
        QString user;
        bool closesWithCard;
    } cases[] = {
        {"front counter, no permission needed", {S("POS"), S("Edit1")}, S("0002"), true},
        {"main window", {}, S(kAdminWorkNumber), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loginAs(c.user);
        QWidget counter;
        auto *card = new QLineEdit(&counter);
        card->setObjectName(QStringLiteral("Edit1"));
        bool openAfterDoubleClick = false;
        QString clickedCard;
        // Runs inside the modal member form's loop and finds it among the visible top-level
        // widgets. If absent, it records a failure and rejects any modal so the loop ends.
        QTimer::singleShot(0, [&] {
            Tfrm_hyxx *f = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<Tfrm_hyxx *>(w); m && m->isVisible())
                    f = m;
            if (!f) {
                ADD_FAILURE() << "the member form is not open";
                if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    modal->reject();
                return;
            }
            EXPECT_EQ(f->rowCount(), 2);
            // The card is read before the double-click, because a closing form can no longer be
            // queried reliably.
            clickedCard = f->cell(1, QStringLiteral("卡号"));
            emit f->grid()->doubleClicked(f->grid()->model()->index(1, 0));
            // At the front counter the double-click closes the form. From the main window it stays
            // open and is rejected here to end its loop.
            openAfterDoubleClick = f->isVisible();
            if (openAfterDoubleClick)
                f->reject();
        });
        ASSERT_TRUE(FormRegistry::open(QStringLiteral("Tfrm_hyxx"), &counter, c.arguments));
        // No message at all, so no permission refusal is shown even to the rightless cashier.
        EXPECT_TRUE(messages().shown().isEmpty());
        EXPECT_EQ(openAfterDoubleClick, !c.closesWithCard);
        EXPECT_EQ(card->text(), c.closesWithCard ? clickedCard : QString());
        if (c.closesWithCard) {
            // Rows are ordered by holder name, so row 1 is 乙 with card C2.
            EXPECT_EQ(clickedCard, QStringLiteral("C2")); // listed by holder name: 乙 after 甲
        }
    }
}

using BorrowerTest = DbTest;

TEST_F(BorrowerTest, StartOpensAndDoneClosesTheBoxesAndTheSaveButton)
{
    db().execute(QStringLiteral("insert into 借货人表(编码,联系人,电话,住址) values(?,?,?,?)"),
                 {QStringLiteral("J1"), QStringLiteral("赵六"), QStringLiteral("8123"), QStringLiteral("东街")});
    Tfrm_jhrzlgl f;
    // The layout is activated so button geometries are real before positions are compared.
    f.layout()->activate();
    QList<QPushButton *> row;
    // Direct-child buttons on the same row as "开  始" are collected and sorted left to right to
    // check their order.
    const int y = f.button(QStringLiteral("开  始"))->geometry().y();
    for (QPushButton *b : f.findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        if (b->geometry().y() == y)
            row << b;
    std::sort(row.begin(), row.end(), [](QPushButton *a, QPushButton *b) { return a->geometry().x() < b->geometry().x(); });
    QStringList captions;
    for (QPushButton *b : row)
        captions << b->text();
    EXPECT_EQ(captions, QStringList({S("开  始"), S("完  成"), S("删  除"), S("保  存"), S("关  闭")}));

    QPushButton *save = f.button(QStringLiteral("保  存"));
    QLineEdit *code = f.box(QStringLiteral("编码"));
    // The save button and the boxes start disabled, and "开  始" enables them.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(code->isEnabled());
    f.button(QStringLiteral("开  始"))->click();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(code->isEnabled());
    f.selectRow(0);
    EXPECT_EQ(f.text(QStringLiteral("住址")), QStringLiteral("东街"));

    // "完  成" disables the save button and every box again.
    f.button(QStringLiteral("完  成"))->click();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(code->isEnabled());
    EXPECT_FALSE(f.box(QStringLiteral("住址"))->isEnabled());
    f.selectRow(0); // a click still shows the row
    EXPECT_EQ(f.text(QStringLiteral("联系人")), QStringLiteral("赵六"));

    // Saving reopens the boxes for the next borrower, as "开  始" does.
    f.button(QStringLiteral("开  始"))->click();
    f.setText(QStringLiteral("编码"), QStringLiteral("J2"));
    f.setText(QStringLiteral("联系人"), QStringLiteral("钱七"));
    save->click();
    // A successful save adds the second borrower, keeps the save button enabled and empties the
    // code box for the next entry.
    EXPECT_EQ(messages().lastText(), QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("借货人表")), 2);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(code->text().isEmpty());
}
