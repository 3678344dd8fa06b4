/*
 * Drives the master-data forms (warehouse form, goods list, goods editor, category tree, category
 * editor and category picker) against the test database. Each test checks what the user sees and
 * what is stored. Questions and messages go through the fixture's `messages()` recorder: `answer`
 * sets the reply to the next question, `asked` lists the questions shown, and `lastText` holds the
 * last message. Modal dialogs are handled with `QTimer::singleShot(0, …)` callbacks, which run
 * once the dialog's own event loop has started. The category tests build on categories added
 * through the service functions.
 */
#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "masterdata/category_service.h"
#include "masterdata/goods_service.h"
#include "masterdata/warehouse_service.h"
#include "support/test_db.h"
#include "ui/masterdata/category_tree.h"
#include "ui/masterdata/goods_list_model.h"
#include "ui/common/data_grid.h"
#include "ui/masterdata/hwxx_info_frm.h"
#include "ui/masterdata/product_frm.h"
#include "ui/masterdata/spzl_frm.h"
#include "ui/masterdata/splebei_new_frm.h"
#include "ui/masterdata/tree_check_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tavomi;
using tavomi::test::DbTest;

using WarehouseFormTest = DbTest;

TEST_F(WarehouseFormTest, SaveWithEnterInTheNoteBoxCreatesTheWarehouse)
{
    addGoods(QStringLiteral("B0100001"), QStringLiteral("瓜子"));
    Tfrm_hwxx_info f;
    // The boxes are disabled until a new record is started.
    EXPECT_FALSE(f.box(QStringLiteral("货位编码"))->isEnabled());

    f.save();   // disabled boxes: "new" first, then the required check
    EXPECT_EQ(messages().lastText(), QStringLiteral("请你确保:货位编码,货位名称 这二个重要资料不为空!"));
    EXPECT_TRUE(f.box(QStringLiteral("货位编码"))->isEnabled());

    // The code is typed key by key so that the box's Return handling runs as it does for a user.
    QTest::keyClicks(f.box(QStringLiteral("货位编码")), QStringLiteral("01"));
    QTest::keyClick(f.box(QStringLiteral("货位编码")), Qt::Key_Return);
    f.box(QStringLiteral("货位名称"))->setText(QStringLiteral("一号仓"));
    f.box(QStringLiteral("备注"))->setText(QStringLiteral("主仓"));
    messages().answer(true);
    // Return in the note box saves. Since `answer(true)` was queued, the single confirmation
    // question is accepted.
    QTest::keyClick(f.box(QStringLiteral("备注")), Qt::Key_Return);
    EXPECT_EQ(messages().asked, QStringList{QStringLiteral("是否保存此货位信息？")});
    // Saving a warehouse creates its stock table. That table has one row because one goods exists.
    EXPECT_TRUE(db().hasTable(QStringLiteral("一号仓")));
    EXPECT_EQ(count(db().quoteName(QStringLiteral("一号仓"))), 1);
    ASSERT_EQ(f.rowCount(), 1);   // listed after the insert
    EXPECT_EQ(f.cell(0, QStringLiteral("备注")), QStringLiteral("主仓"));
    // After the insert the entry boxes are cleared for the next record.
    EXPECT_TRUE(f.box(QStringLiteral("货位名称"))->text().isEmpty());

    // Same code and name: changed without a question.
    f.selectRow(0);
    f.box(QStringLiteral("管理人员"))->setText(QStringLiteral("王五"));
    f.save();
    EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功！!"));
    EXPECT_EQ(messages().asked.size(), 1);
    EXPECT_EQ(f.cell(0, QStringLiteral("管理人员")), QStringLiteral("王五"));

    // An injection attempt is refused with the form's own text.
    f.newRecord();
    f.box(QStringLiteral("货位编码"))->setText(QStringLiteral("02"));
    // A name containing ";" is refused with the form's own text. No table is dropped and the list
    // still shows one warehouse.
    f.box(QStringLiteral("货位名称"))->setText(QStringLiteral("x;drop table 商品"));
    f.save();
    EXPECT_EQ(messages().lastText(), kWarehouseNameRefused);
    EXPECT_TRUE(db().hasTable(QStringLiteral("商品")));
    EXPECT_EQ(f.rowCount(), 1);
}

TEST_F(WarehouseFormTest, DeleteAsksOnlyWhenTheToggleIsTicked)
{
    addWarehouse(QStringLiteral("一号仓"));
    addWarehouse(QStringLiteral("二号仓"));
    addGoods(QStringLiteral("B0100001"), QStringLiteral("瓜子"));
    // Every goods row in 二号仓 gets stock, so that warehouse cannot be deleted.
    db().execute(QStringLiteral("update %1 set 数量=1").arg(db().quoteName(QStringLiteral("二号仓"))));
    Tfrm_hwxx_info f;
    ASSERT_EQ(f.rowCount(), 2);
    // The confirm toggle starts ticked.
    ASSERT_TRUE(f.deleteToggle()->isChecked());

    f.selectRow(0);
    // Answering no leaves both warehouses. Exactly one question was asked.
    messages().answer(false);
    f.removeCurrent();
    EXPECT_EQ(f.rowCount(), 2);
    EXPECT_EQ(messages().asked.size(), 1);

    // With the toggle off, deletes run without a question. The row for 二号仓 is found by name rather
    // than assumed.
    f.deleteToggle()->setChecked(false);
    for (int row = 0; row < f.rowCount(); ++row) {
        if (f.cell(row, QStringLiteral("货位名称")) == QStringLiteral("二号仓"))
            f.selectRow(row);
    }
    // The delete is refused with a message about stock, and the warehouse's table stays.
    f.removeCurrent();   // stock in it: refused
    EXPECT_TRUE(messages().lastText().contains(QStringLiteral("库存"))) << messages().lastText().toStdString();
    EXPECT_TRUE(db().hasTable(QStringLiteral("二号仓")));

    f.selectRow(0);
    const QString name = f.cell(0, QStringLiteral("货位名称"));
    ASSERT_EQ(name, QStringLiteral("一号仓"));
    // 一号仓 has no stock, so it is deleted without a further question and its table is dropped.
    f.removeCurrent();
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(messages().asked.size(), 1);
    EXPECT_FALSE(db().hasTable(name));
    EXPECT_EQ(f.rowCount(), 1);
}

class GoodsListTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addWarehouse(QStringLiteral("一号仓"));
        addCategory(db(), QString(), QStringLiteral("01"), QStringLiteral("食品"));
        addCategory(db(), QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("炒货"));
        // The first number is shown in the 进价 column; Bean's 1234.5 appears as "￥1,234.50". Cola's
        // code B0200001 lies outside category 01.
        addGoods(QStringLiteral("B0100001"), QStringLiteral("Apple"), 1, 2);
        addGoods(QStringLiteral("B0101001"), QStringLiteral("Bean"), 1234.5, 3);
        addGoods(QStringLiteral("B0200001"), QStringLiteral("Cola"), 1, 4);
    }
    // Reads only the rows the model has fetched so far, not rows still waiting for `fetchMore`.
    static QStringList column(const Tfrm_spzl &f, int c)
    {
        QStringList out;
        for (int r = 0; r < f.model()->rowCount(); ++r)
            out << f.model()->index(r, c).data().toString();
        return out;
    }
};

TEST_F(GoodsListTest, ListsFiltersSortsAndFormats)
{
    Tfrm_spzl f;
    EXPECT_EQ(f.recordCountText(), QStringLiteral("记录数：3"));
    EXPECT_EQ(column(f, 2), QStringList({QStringLiteral("Apple"), QStringLiteral("Bean"), QStringLiteral("Cola")}));
    const int cost = GoodsListModel::columnOf(QStringLiteral("进价"));
    // Under the fixture's default login the cost column is visible.
    EXPECT_FALSE(f.grid()->isColumnHidden(cost));
    EXPECT_EQ(f.model()->index(1, cost).data().toString(), QStringLiteral("￥1,234.50"));
    // An empty 上限 is shown as "0.0".
    EXPECT_EQ(f.model()->index(1, GoodsListModel::columnOf(QStringLiteral("上限"))).data().toString(), QStringLiteral("0.0"));
    EXPECT_TRUE(f.button(QStringLiteral("导出EXCEL"))->isEnabled());
    EXPECT_TRUE(f.button(QStringLiteral("打印预览"))->isEnabled());

    // Category 01 holds Apple (B0100001) and Bean (B0101001).
    f.showCategory(QStringLiteral("01"));
    EXPECT_EQ(f.recordCountText(), QStringLiteral("记录数：2"));

    // Only Cola is found, although Cola is outside category 01. The search therefore runs over all
    // goods, not over the category shown.
    f.searchBox(2)->setText(QStringLiteral("o"));
    f.search();
    EXPECT_EQ(column(f, 2), QStringList{QStringLiteral("Cola")});

    f.listAll();
    const int name = GoodsListModel::columnOf(QStringLiteral("品名"));
    // 品名 is already the sort column, so this click reverses the order.
    f.sortByColumn(name);   // the list is by name already: the click turns it round
    EXPECT_EQ(column(f, 2), QStringList({QStringLiteral("Cola"), QStringLiteral("Bean"), QStringLiteral("Apple")}));
    // Switching to another column sorts ascending again.
    f.sortByColumn(GoodsListModel::columnOf(QStringLiteral("售价")));
    EXPECT_EQ(column(f, 2), QStringList({QStringLiteral("Apple"), QStringLiteral("Bean"), QStringLiteral("Cola")}));
}

TEST_F(GoodsListTest, PurchasePriceColumnFollowsTheRight)
{
    // A user with the goods-management right but without 可查看商品进价 does not see the cost column.
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("增加管理商品")});
    loginAs(QStringLiteral("0002"));
    Tfrm_spzl f;
    EXPECT_TRUE(f.grid()->isColumnHidden(GoodsListModel::columnOf(QStringLiteral("进价"))));
}

TEST_F(GoodsListTest, DeleteAsksAndRefusesGoodsInBills)
{
    // A purchase line on B0100001 makes the first goods count as used.
    db().execute(QStringLiteral("insert into 进货子(单号,编码) values('J1','B0100001')"));
    Tfrm_spzl f;
    f.grid()->selectRow(0);
    ASSERT_EQ(f.currentCode(), QStringLiteral("B0100001"));
    messages().answer(true);
    // The confirmation is asked first. The service then refuses with a message about 淘汰, and all
    // three goods remain.
    f.deleteGoods();
    EXPECT_EQ(messages().asked, QStringList{QStringLiteral("确实要删除当前选择的商品吗")});
    EXPECT_TRUE(messages().lastText().contains(QStringLiteral("淘汰")));
    EXPECT_EQ(count(QStringLiteral("商品")), 3);

    // Row 2 is Cola, which has no bills, so it is deleted and the count text drops to 2.
    f.grid()->selectRow(2);
    messages().answer(true);
    f.deleteGoods();
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(f.recordCountText(), QStringLiteral("记录数：2"));

    // A user without rights is refused with `kNoRightText`.
    addUser(QStringLiteral("0003"), QStringLiteral("李四"));
    loginAs(QStringLiteral("0003"));
    f.grid()->selectRow(0);
    f.deleteGoods();
    EXPECT_EQ(messages().lastText(), kNoRightText);
}

TEST_F(GoodsListTest, LargeListsAreFetchedInChunks)
{
    if (test::usingPostgres())
        GTEST_SKIP() << "the PostgreSQL driver hands over the whole result at once";
    // The 600 extra rows are inserted in one transaction, with codes X0000 to X0599 padded to four
    // digits.
    db().begin();
    for (int i = 0; i < 600; ++i)
        db().execute(QStringLiteral("insert into 商品(编码,品名) values(?,?)"), {QStringLiteral("X%1").arg(i, 4, 10, QLatin1Char('0')),
                                                                              QStringLiteral("N%1").arg(i)});
    db().commit();
    Tfrm_spzl f;
    // The count text covers all 603 rows, while the model has fetched fewer. `fetchMore` must be
    // repeated until `canFetchMore` is false to reach 603.
    EXPECT_EQ(f.recordCountText(), QStringLiteral("记录数：603"));
    EXPECT_LT(f.model()->rowCount(), 603);
    while (f.model()->canFetchMore())
        f.model()->fetchMore();
    EXPECT_EQ(f.model()->rowCount(), 603);
}

// The goods forms' captions, and the name the export offers.
TEST_F(GoodsListTest, CaptionsAndExportName)
{
    Tfrm_spzl list;
    TFrm_product editor;
    editor.startAdd();
    Tfrm_splebei_new categories;
    Tfrm_tree_check picker;
    EXPECT_EQ(QStringList({list.windowTitle(), editor.windowTitle(), categories.windowTitle(), picker.windowTitle()}),
              QStringList({QStringLiteral("商品资料管理"), QStringLiteral("商品资料管理"), QStringLiteral("类别名称"),
                           QStringLiteral("类别选择")}));
    QString offered;
    // The chooser records the offered file name and returns an empty name. It is reset afterwards
    // so that later tests get the default chooser again.
    setExportFileChooser([&offered](const QString &name) {
        offered = name;
        return QString();
    });
    list.exportList();
    setExportFileChooser({});
    EXPECT_EQ(offered, QStringLiteral("商品信息"));
}

// "增加品类" opens the category editor for users who keep the goods only; the editor's engine
// refuses the others too.
TEST_F(GoodsListTest, AddingACategoryNeedsTheGoodsRight)
{
    addUser(QStringLiteral("0002"), QStringLiteral("张三"), {QStringLiteral("可查看商品进价")});
    // Tried once as a user who may only view costs and once as the admin work number.
    for (const QString &user : {QStringLiteral("0002"), QString(kAdminWorkNumber)}) {
        SCOPED_TRACE(user.toStdString());
        loginAs(user);
        // The recorder is cleared for each user, so a message left by the previous user cannot
        // pass the check.
        messages().clear();
        Tfrm_spzl f;
        QString opened;
        // Runs once the dialog opened by the click starts its event loop. It records the dialog's
        // title and rejects it. For a refused user no dialog opens and `opened` stays empty.
        QTimer::singleShot(0, &f, [&opened] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = d->windowTitle();
                d->reject();
            }
        });
        QTest::mouseClick(f.button(QStringLiteral("增加品类")), Qt::LeftButton);
        const bool allowed = user == kAdminWorkNumber;
        EXPECT_EQ(opened, allowed ? QStringLiteral("类别名称") : QString());
        EXPECT_EQ(messages().lastText(), allowed ? QString() : kNoRightText);
    }

    loginAs(QStringLiteral("0002"));
    // The service functions refuse the same user on their own, each with `kNoRightText`, and leave
    // the categories as they were.
    const std::function<void()> commands[] = {
        [&] { addCategory(db(), QString(), QStringLiteral("02"), QStringLiteral("饮料")); },
        [&] { renameCategory(db(), QStringLiteral("01"), QStringLiteral("副食")); },
        [&] { deleteCategory(db(), QStringLiteral("0101")); },
    };
    for (const auto &command : commands) {
        try {
            command();
            ADD_FAILURE() << "accepted";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), kNoRightText);
        }
    }
    EXPECT_EQ(categoryEntries(db()), QStringList({QStringLiteral("炒货(0101)"), QStringLiteral("食品(01)")}));
}

// A category added through the goods editor's "增加品类>" shows in the list's tree while the
// editor is still open, and the category the user stood on stays chosen.
TEST_F(GoodsListTest, ACategoryAddedFromTheGoodsEditorShowsInTheTreeAtOnce)
{
    Tfrm_spzl f;
    // The category chosen before opening the editor, which must still be chosen at the end.
    ASSERT_TRUE(f.tree()->selectCode(QStringLiteral("01")));
    QStringList treeWhileEditing;
    // The outer callback runs once the goods editor is modal. The inner one is queued on the
    // editor and runs once the category editor opened by "增加品类>" is modal. There it adds root
    // category 02 and closes. The click returns only after that, so the tree is read while the
    // goods editor is still open.
    QTimer::singleShot(0, &f, [&] {
        auto *editor = qobject_cast<TFrm_product *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        QTimer::singleShot(0, editor, [] {
            if (auto *categories = qobject_cast<Tfrm_splebei_new *>(QApplication::activeModalWidget())) {
                categories->rootBox()->setChecked(true);
                categories->codeBox()->setText(QStringLiteral("02"));
                categories->nameBox()->setText(QStringLiteral("饮料"));
                categories->addCategory();
                categories->reject();
            }
        });
        for (QPushButton *b : editor->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("增加品类>"))
                QTest::mouseClick(b, Qt::LeftButton);
        treeWhileEditing = f.tree()->loadedEntries();
        editor->reject();
    });
    QTest::mouseClick(f.button(QStringLiteral("增加")), Qt::LeftButton);
    EXPECT_EQ(messages().lastText(), QStringLiteral("增加成功!"));
    EXPECT_TRUE(treeWhileEditing.contains(QStringLiteral("饮料(02)"))) << treeWhileEditing.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(f.tree()->currentCode(), QStringLiteral("01"));
}

using CategoryFormsTest = DbTest;

TEST_F(CategoryFormsTest, TreeLoadsChildrenOnFirstExpand)
{
    addCategory(db(), QString(), QStringLiteral("01"), QStringLiteral("食品"));
    addCategory(db(), QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("炒货"));
    addCategory(db(), QString(), QStringLiteral("02"), QStringLiteral("饮料"));
    CategoryTree tree;
    // The tree has a single top item. Categories hang under it.
    QTreeWidgetItem *root = tree.topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem *food = root->child(0);
    EXPECT_EQ(food->text(0), QStringLiteral("食品(01)"));
    // Children load lazily: 食品 starts with no child items but shows an expand indicator. 饮料 has no
    // children, so it shows none.
    EXPECT_EQ(food->childCount(), 0);
    EXPECT_EQ(food->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(root->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Expanding loads the children from the database.
    food->setExpanded(true);
    ASSERT_EQ(food->childCount(), 1);
    EXPECT_EQ(food->child(0)->text(0), QStringLiteral("炒货(0101)"));

    CategoryTree other;
    // `selectCode` on a fresh tree reaches a second-level category that has not been expanded yet.
    EXPECT_TRUE(other.selectCode(QStringLiteral("0101")));
    EXPECT_EQ(other.currentEntry(), QStringLiteral("炒货(0101)"));
}

TEST_F(CategoryFormsTest, EditorAddsRenamesAndDeletes)
{
    Tfrm_splebei_new f;
    f.codeBox()->setText(QStringLiteral("01"));
    f.nameBox()->setText(QStringLiteral("食品"));
    f.addCategory();   // nothing clicked: a root category
    EXPECT_EQ(messages().lastText(), QStringLiteral("增加成功!"));
    // A root category shows the root's name as its parent and ticks the root box.
    EXPECT_EQ(f.parentBox()->text(), QStringLiteral("商品类别"));
    EXPECT_TRUE(f.rootBox()->isChecked());
    EXPECT_EQ(f.tree()->currentCode(), QStringLiteral("01"));

    // Under the clicked node.
    QTreeWidgetItem *food = f.tree()->currentItem();
    // Clicking a node makes it the parent of the next category added, and unticks the root box.
    emit f.tree()->itemClicked(food, 0);
    EXPECT_EQ(f.parentBox()->text(), QStringLiteral("食品(01)"));
    EXPECT_FALSE(f.rootBox()->isChecked());
    f.codeBox()->setText(QStringLiteral("0101"));
    f.nameBox()->setText(QStringLiteral("炒货"));
    f.addCategory();
    EXPECT_EQ(db().scalar(QStringLiteral("select 父项编码 from 类别 where 编码='0101'")).toString(), QStringLiteral("01"));

    // The root's name is reserved and is refused as a category name.
    f.nameBox()->setText(QStringLiteral("商品类别"));
    f.codeBox()->clear();
    f.addCategory();
    EXPECT_EQ(messages().lastText(), QStringLiteral("类别名称不能为[商品类别]!"));

    ASSERT_TRUE(f.tree()->selectCode(QStringLiteral("0101")));
    // The first call loads the selected category's name and turns the button into 保存. The second
    // call saves and turns it back to 修改.
    f.changeCategory();
    EXPECT_EQ(f.changeButton()->text(), QStringLiteral("保存"));
    EXPECT_EQ(f.nameBox()->text(), QStringLiteral("炒货"));
    f.nameBox()->setText(QStringLiteral("坚果"));
    f.changeCategory();
    EXPECT_EQ(messages().lastText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(f.changeButton()->text(), QStringLiteral("修改"));
    EXPECT_TRUE(categoryEntries(db()).contains(QStringLiteral("坚果(0101)")));

    ASSERT_TRUE(f.tree()->selectCode(QStringLiteral("01")));
    // A category that still has children cannot be deleted. Deleting the child first leaves one
    // category.
    f.deleteCategory();
    EXPECT_EQ(messages().lastText(), QStringLiteral("此大类下面还有子类,您必须先将子类删除!"));
    ASSERT_TRUE(f.tree()->selectCode(QStringLiteral("0101")));
    f.deleteCategory();
    EXPECT_EQ(messages().lastText(), QStringLiteral("删除成功!"));
    EXPECT_EQ(count(QStringLiteral("类别")), 1);
}

TEST_F(CategoryFormsTest, PickerRefusesTheRoot)
{
    addCategory(db(), QString(), QStringLiteral("01"), QStringLiteral("食品"));
    Tfrm_tree_check f;
    // Clicking the root and choosing is refused with a message.
    emit f.tree()->itemClicked(f.tree()->topLevelItem(0), 0);
    EXPECT_FALSE(f.choose());
    EXPECT_EQ(messages().lastText(), QStringLiteral("选中的项目-不能为[根目录]或不能为\"空\",请重新选择!"));
    // A real category is accepted, and its entry is given as "name(code)".
    emit f.tree()->itemClicked(f.tree()->topLevelItem(0)->child(0), 0);
    EXPECT_TRUE(f.choose());
    EXPECT_EQ(f.chosenEntry(), QStringLiteral("食品(01)"));
}
