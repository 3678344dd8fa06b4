#include "finance/settlement.h"
#include "support/test_db.h"
#include "ui/common/data_grid.h"
#include "ui/finance/settlement_forms.h"
#include "ui/masterdata/partner_picker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace tavomi;
using namespace tavomi::finance;
using tavomi::test::DbTest;

namespace {

// Three partners on each side: two whose names share a start ("…1" and "…10") and one known by
// its code; each owes one open item.
struct Side
{
    const SettlementForms *forms;
    const char *first;   // 客户1: also the start of 客户10
    const char *tenth;
    const char *third;   // 华联超市
    const char *thirdCode;
    const char *part;    // a part of the third's name only
    const char *notFound;
};

const Side kSides[] = {
    {&receivableForms(), "客户1", "客户10", "华联超市", "HL", "华联", "没有此客户资料!"},
    {&payableForms(), "供货商1", "供货商10", "永辉批发", "YH", "永辉", "没有此供应商资料!"},
};

class PartnerBoxTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        int n = 0;
        for (const Side &side : kSides) {
            const SettlementDescriptor &d = *side.forms->d;
            const QList<std::pair<QString, QString>> partners = {{QStringLiteral("P1"), QString::fromUtf8(side.first)},
                                                                 {QStringLiteral("P10"), QString::fromUtf8(side.tenth)},
                                                                 {QString::fromUtf8(side.thirdCode), QString::fromUtf8(side.third)}};
            for (const auto &[code, name] : partners) {
                if (d.receivable)
                    addCustomer(code, name);
                else
                    addSupplier(code, name);
                ++n;
                db().execute(QStringLiteral("insert into %1(订单号,处理单据,%2,%3,发生日期,%4,%5,去零头,%6,%7,录入日期,付清状态) "
                                            "values('',?,?,?,'2026-03-15','2026-03-15',100,0,0,100,'2026-03-15','未付清')")
                                 .arg(d.itemTable, d.itemPartner, d.itemCode, d.itemDue, d.itemAmount, d.itemSettled, d.itemOwed),
                             {QStringLiteral("B%1").arg(n), name, QStringLiteral("C%1").arg(n)});
            }
        }
    }
};

// What the partner browser showed when the box opened it.
struct PickerSeen
{
    QString caption;
    QString codeSearch;
    QString nameSearch;
    int rows = -1;
};

// Answers the browser the box opens next: notes what it shows and double-clicks the row of `take`.
void answerPicker(PickerSeen &seen, const QString &take)
{
    QTimer::singleShot(0, [&seen, take] {
        auto *picker = qobject_cast<PartnerPicker *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        seen.caption = picker->windowTitle();
        seen.codeSearch = picker->searchBox(0)->text();
        seen.nameSearch = picker->searchBox(1)->text();
        seen.rows = picker->grid()->totalRows();
        QTableView *view = picker->grid()->view();
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (picker->grid()->value(r, QStringLiteral("公司名")).toString() == take) {
                const QPoint at = view->visualRect(view->model()->index(r, 0)).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            }
        if (picker->isVisible())
            picker->reject();
    });
}

// Types as a keyboard would, Chinese included.
void typeText(QWidget *box, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void typeAndEnter(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    typeText(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// The cash desk's partner box, typed: the whole name or the code takes the partner even when
// other names hold it; a part of one name takes that one; a part of several opens the browser
// searching for it; nothing found says so and keeps the text to mend.
TEST_F(PartnerBoxTest, CashDeskTakesATypedPartnerOnEnter)
{
    for (const Side &side : kSides) {
        SCOPED_TRACE(side.forms->deskForm.toStdString());
        const QString first = QString::fromUtf8(side.first), tenth = QString::fromUtf8(side.tenth), third = QString::fromUtf8(side.third);
        const struct
        {
            QString typed;
            QString taken;    // what the box holds after Enter
            QString pick;     // the row taken in the browser; empty: no browser opens
            QString message;
        } cases[] = {
            {first, first, {}, {}},
            {QString::fromUtf8(side.thirdCode).toLower(), third, {}, {}},
            {QString::fromUtf8(side.part), third, {}, {}},
            {first.left(first.size() - 1), tenth, tenth, {}},
            {QStringLiteral("没有这家"), QStringLiteral("没有这家"), {}, QString::fromUtf8(side.notFound)},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            CashDeskDialog desk(*side.forms);
            desk.show();
            messages().clear();
            PickerSeen seen;
            if (!c.pick.isEmpty())
                answerPicker(seen, c.pick);
            typeAndEnter(desk.partnerEdit(), c.typed);
            EXPECT_EQ(desk.partnerEdit()->text(), c.taken);
            if (c.pick.isEmpty()) {
                EXPECT_EQ(seen.rows, -1);
            } else {
                EXPECT_EQ(seen.caption, side.forms->d->receivable ? QStringLiteral("客户档案浏览") : QStringLiteral("供应商档案浏览"));
                EXPECT_EQ(seen.nameSearch, c.typed);
                EXPECT_EQ(seen.rows, 2);
            }
            if (c.message.isEmpty()) {
                EXPECT_TRUE(messages().shown().isEmpty()) << messages().lastText().toStdString();
                EXPECT_EQ(desk.table()->rowCount(), 1); // the partner's open item
            } else {
                EXPECT_EQ(messages().texts(), QStringList{c.message});
                EXPECT_EQ(desk.table()->rowCount(), 0);
                EXPECT_EQ(desk.partnerEdit()->selectedText(), c.typed); // ready to be typed over
            }
        }
    }
}

// A name typed over the partner on the desk takes the desk away from it until Enter takes the new one.
TEST_F(PartnerBoxTest, TypingOverTheDeskPartnerLeavesTheDesk)
{
    const Side &side = kSides[1];
    CashDeskDialog desk(*side.forms);
    desk.show();
    typeAndEnter(desk.partnerEdit(), QString::fromUtf8(side.part));
    ASSERT_EQ(desk.table()->rowCount(), 1);
    QTest::keyClick(desk.partnerEdit(), Qt::Key_Backspace);
    EXPECT_EQ(desk.table()->rowCount(), 0);
    desk.openDesk();
    EXPECT_EQ(messages().lastText(), side.forms->d->choosePartnerText);
    QTest::keyClick(desk.partnerEdit(), Qt::Key_Return);
    EXPECT_EQ(desk.partnerEdit()->text(), QString::fromUtf8(side.third));
    EXPECT_EQ(desk.table()->rowCount(), 1);
}

// The hand-entered item: a part of a name typed and saved is stored under the whole name; a
// name nobody has is refused before anything is stored.
TEST_F(PartnerBoxTest, ManualItemSavesTheTypedPartnerByItsWholeName)
{
    for (const Side &side : kSides) {
        const SettlementDescriptor &d = *side.forms->d;
        SCOPED_TRACE(side.forms->itemAddForm.toStdString());
        const int before = count(d.itemTable);
        {
            ManualItemDialog dialog(*side.forms, QString());
            dialog.show();
            typeText(dialog.edit(QStringLiteral("Edit4")), QStringLiteral("没有这家"));
            dialog.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("10"));
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
            EXPECT_EQ(messages().lastText(), QString::fromUtf8(side.notFound));
            EXPECT_EQ(count(d.itemTable), before);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
        ManualItemDialog dialog(*side.forms, QString());
        dialog.show();
        typeText(dialog.edit(QStringLiteral("Edit4")), QString::fromUtf8(side.part));
        dialog.edit(QStringLiteral("Edit1"))->setText(QStringLiteral("10"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        EXPECT_EQ(messages().lastText(), QStringLiteral("保存成功！"));
        EXPECT_EQ(count(d.itemTable, QStringLiteral("%1=? and %2=10").arg(d.itemPartner, d.itemAmount), {QString::fromUtf8(side.third)}), 1);
    }
}
