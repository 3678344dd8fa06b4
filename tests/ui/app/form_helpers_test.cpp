/*
 * Checks the shared form helpers against the test database. FillListCombo clears the combo before
 * filling it, while FillPlaceCombo adds to what is already there. FillSiteCombo with no sites
 * gives only its all-sites entry. SetEditsState has three modes over a form's line edits, and the
 * message box's Enter key picks the question's default button.
 */
#include "ui/common/form_helpers.h"
#include "support/test_db.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

using namespace tavomi;
using tavomi::test::DbTest;

using FormHelpersTest = DbTest;

TEST_F(FormHelpersTest, PickListsFillFromTheirTables)
{
    addWarehouse(QStringLiteral("二号仓"));
    addWarehouse(QStringLiteral("一号仓"));
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    // Two entries are expected from list 4, so a count of 2 also shows that the old item was
    // removed.
    FillListCombo(db(), 4, &combo); // payment methods, cleared first
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("现金"));

    QComboBox places;
    FillPlaceCombo(db(), 0, &places);
    FillPlaceCombo(db(), 0, &places); // appends: twice filled, every name twice
    // Two warehouses filled twice give 4 entries.
    EXPECT_EQ(places.count(), 4);

    QComboBox sites;
    FillSiteCombo(db(), &sites);
    EXPECT_EQ(sites.count(), 1);
    // No sites are added, so only the all-sites entry is left.
    EXPECT_EQ(sites.itemText(0), QStringLiteral("所有站点"));
}

TEST(SetEditsState, ModesEnableEmptyAndDisable)
{
    QWidget form;
    auto *plain = new QLineEdit(&form);
    auto *keep = new QLineEdit(&form);
    keep->setObjectName(QStringLiteral("NoEdit1"));
    plain->setText(QStringLiteral("x"));
    keep->setText(QStringLiteral("y"));
    // Mode 0 disables the edits. Mode 1 enables and empties them, but the edit named NoEdit1 keeps
    // its text. Mode 2 leaves the text as it is.
    SetEditsState(&form, 0);
    EXPECT_FALSE(plain->isEnabled());
    SetEditsState(&form, 1);
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_TRUE(plain->text().isEmpty());
    EXPECT_EQ(keep->text(), QStringLiteral("y"));
    plain->setText(QStringLiteral("z"));
    SetEditsState(&form, 2);
    EXPECT_EQ(plain->text(), QStringLiteral("z"));
}

#include "ui/common/widget_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Enter answers Yes on a question that leads on and No before something that cannot be undone.
TEST(WidgetMessagesTest, EnterPressesTheQuestionsDefault)
{
    WidgetMessages boxes;
    const auto pressEnter = [] {
        // ask blocks inside the modal box, so the key is sent from a zero-delay timer that runs
        // once the box is the active modal widget.
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressEnter();
    EXPECT_TRUE(boxes.ask(QStringLiteral("保存"), QStringLiteral("是否保存？"), Messages::Default::Yes));
    pressEnter();
    EXPECT_FALSE(boxes.ask(QStringLiteral("删除"), QStringLiteral("确定删除吗？"), Messages::Default::No));
}
