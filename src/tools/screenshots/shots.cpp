#include "shots.h"

#include "common/program_folder.h"
#include "ini_file.h"
#include "ui/app/about_dialog.h"
#include "ui/app/guide_viewer.h"
#include "ui/app/help.h"
#include "ui/app/main_frm.h"
#include "ui/app/user_login_frm.h"
#include "ui/documents/document_form.h"
#include "ui/masterdata/import_wizard.h"
#include "ui/masterdata/product_frm.h"
#include "spreadsheet/xlsx_export.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace tavomi {

namespace {

using S = QString;

template <typename W>
std::function<std::unique_ptr<QWidget>()> made()
{
    return [] { return std::make_unique<W>(); };
}

// Shows one of the demo bills in a bill form.
auto showBill(QString DemoCompany::*bill)
{
    return [bill](QWidget *form, const DemoCompany &company) {
        if (auto *f = qobject_cast<DocumentForm *>(form))
            f->locate(company.*bill, QString());
    };
}

// Clicks the form's button with this text (a lookup's search, for one).
auto click(const QString &text)
{
    return [text](QWidget *form, const DemoCompany &) {
        for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
            if (b->text() == text && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
    };
}

// A new bill typed from the keyboard up to the goods picker: 新增, the supplier's code, Enter,
// then the first letters of a goods' shorthand and Enter, which lists the goods to choose from.
void typeNewReceipt(QWidget *form, const DemoCompany &)
{
    auto focus = [form] { return QApplication::focusWidget() ? QApplication::focusWidget() : form; };
    auto type = [&](const QString &keys) {
        for (const QChar c : keys)
            QTest::keyClick(focus(), c.toLatin1());
    };
    if (auto *add = form->findChild<QAbstractButton *>(S("TBO5B")))
        add->click();
    type(S("GYS01"));
    QTest::keyClick(focus(), Qt::Key_Enter);
    type(S("QQ"));
    QTest::keyClick(focus(), Qt::Key_Enter);
    QTest::qWait(200);
}

// Lists filtered by a date range show the whole month of the demo company.
void fromMonthStart(QWidget *form, const DemoCompany &)
{
    const QList<QDateEdit *> dates = form->findChildren<QDateEdit *>();
    if (!dates.isEmpty())
        dates.first()->setDate(QDate(2026, 3, 1));
    QTest::qWait(50);
}

// A report over the demo month: the dates from the first, then its run button.
void runReport(QWidget *form, const DemoCompany &company)
{
    fromMonthStart(form, company);
    if (auto *run = form->findChild<QAbstractButton *>(S("runButton")))
        run->click();
    QTest::qWait(100);
}

// Sets a line edit's text, by its object name.
auto typeInto(const QString &edit, const QString &text)
{
    return [edit, text](QWidget *form, const DemoCompany &) {
        if (auto *e = form->findChild<QLineEdit *>(edit))
            e->setText(text);
    };
}

// Two goods scanned at the counter: their barcodes typed into the scan box, each with Enter.
void scanAtTheCounter(QWidget *form, const DemoCompany &)
{
    auto *scan = form->findChild<QLineEdit *>(S("Txminput"));
    if (!scan)
        return;
    for (const QString &barcode : {S("6921168509256"), S("6924187820113"), S("6921168509256")}) {
        scan->setFocus();
        QTest::keyClicks(scan, barcode);
        QTest::keyClick(scan, Qt::Key_Enter);
        QTest::qWait(50);
    }
}

// The scanned sale tendered: 收银[F8] opens the tender dialog, the customer hands over 20.
void tenderAtTheCounter(QWidget *form, const DemoCompany &company)
{
    scanAtTheCounter(form, company);
    QTimer::singleShot(50, form, [] {
        if (QWidget *amount = QApplication::focusWidget())
            QTest::keyClicks(amount, S("20"));
    });
    if (auto *tender = form->findChild<QAbstractButton *>(S("btnTender")))
        tender->click();
}

// A customer list from a spreadsheet: three columns chosen in the file's order; with `toPreview`
// the file opened and the preview of what the import will store shown.
auto importCustomers(bool toPreview)
{
    return [toPreview](QWidget *form, const DemoCompany &company) {
        auto *available = form->findChild<QListWidget *>(S("ListBox1"));
        if (!available)
            return;
        for (const QString &column : {S("公司名"), S("联系人"), S("地址")}) {
            const QList<QListWidgetItem *> found = available->findItems(column, Qt::MatchExactly);
            if (found.isEmpty())
                continue;
            available->setCurrentItem(found.first());
            for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
                if (b->toolTip() == S("选中当前选择的") && b->isVisible())
                    b->click();
        }
        if (!toPreview)
            return;
        const QString file = QDir(ProgramFolder::path()).filePath(S("新客户.xlsx"));
        const QList<QStringList> rows = {{S("西溪生活超市"), S("钱经理"), S("杭州市西湖区文二西路 99 号")},
                                         {S("滨江便民店"), S("冯老板"), S("杭州市滨江区江南大道 300 号")},
                                         {S("半山副食品商店"), S("何女士"), S("杭州市拱墅区半山路 58 号")}};
        int next = 0;
        spreadsheet::writeXlsx(file, S("客户"), QStringList{S("客户名称"), S("联系人"), S("地址")}, [&](QVariantList &row) {
            if (next >= rows.size())
                return false;
            row.clear();
            for (const QString &cell : rows.at(next))
                row << cell;
            ++next;
            return true;
        });
        ImportWizard::setOpenFileChooser([file] { return file; });
        click(S("下一步>>"))(form, company);
        click(S("打开Excel 文件..."))(form, company);
        click(S("下一步>>"))(form, company);
        ImportWizard::setOpenFileChooser({});
    };
}

// The "关于" box as an installed program shows it, not with the throwaway folders of this run.
void showInstalledPaths(QWidget *form, const DemoCompany &)
{
    auto *text = form->findChild<QLabel *>(S("aboutText"));
    if (!text)
        return;
    QString t = text->text();
    t.replace(QDir::toNativeSeparators(ProgramFolder::path()), S("/home/chen/.local/share/Tavomi"));
    t.replace(QDir::toNativeSeparators(help::guideDir()), S("/usr/share/tavomi/docs/guide"));
    text->setText(t);
    form->adjustSize();
}

// Two lines typed after the supplier: shorthand, Enter, the unit key, the quantity, then Enter
// through warehouse, discount and price to the next line.
void typeReceiptLines(QWidget *form, const DemoCompany &company)
{
    typeNewReceipt(form, company); // the first goods found, its unit hint shown
    auto focus = [form] { return QApplication::focusWidget() ? QApplication::focusWidget() : form; };
    auto line = [&](const QString &unitKey, const QString &quantity) {
        for (const QChar c : unitKey + quantity)
            QTest::keyClick(focus(), c.toLatin1());
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(focus(), Qt::Key_Enter);
    };
    line(S("1"), S("5"));
    for (const QChar c : S("NFSQ"))
        QTest::keyClick(focus(), c.toLatin1());
    QTest::keyClick(focus(), Qt::Key_Enter);
    line(S("1"), S("20"));
    QTest::qWait(100);
}

// The main window as the administrator sees it after logging in (the start-up steps run, the
// defaults page is not opened).
std::unique_ptr<QWidget> mainWindowAfterLogin()
{
    IniFile::write(kBdchangeIni, S("启动提示设置"), S("1"));
    auto w = std::make_unique<Tfrm_main>();
    w->setDialogRunner([](QDialog &dialog) {
        if (auto *login = qobject_cast<TFrmUserLogin *>(&dialog)) {
            login->ComboBox1->setEditText(S("0001"));
            login->Edit3->clear();
            login->attemptLogin();
        }
        return dialog.result();
    });
    w->start();
    w->selectPage(0);
    return w;
}

} // namespace

QList<Shot> guideShots()
{
    const QSize wide(1100, 680);
    return {
        // First start and the administrator
        {S("login"), S(), {}, made<TFrmUserLogin>()},
        {S("main_window"), S(), {}, mainWindowAfterLogin, {}, QSize(1280, 800)},
        {S("about"), S(), {}, made<AboutDialog>(), showInstalledPaths},
        // Company data
        {S("company"), S("Tfrm_reprot")},
        {S("defaults"), S("Tfrm_jczlsz"), {S("默认资料设置")}},
        {S("accounts"), S("Tfrm_jczlsz"), {S("银行账户资料")}},
        // Users and permissions
        {S("users"), S("TFrm_UserAdd")},
        {S("password"), S("Tfrm_modify_password"), {S("系统管理员"), S("0001")}},
        // Master data
        {S("goods_list"), S("Tfrm_spzl"), {}, {}, {}, QSize(1200, 640)},
        {S("goods_editor"), S(), {}, [] {
             auto p = std::make_unique<TFrm_product>();
             p->startAdd(S("01"));
             return std::unique_ptr<QWidget>(std::move(p));
         }},
        {S("customers"), S("Tfrm_khzl"), {}, {}, {}, wide},
        {S("import_columns"), S("Tfrm_khpump"), {}, {}, importCustomers(false)},
        {S("import_preview"), S("Tfrm_khpump"), {}, {}, importCustomers(true)},
        {S("suppliers"), S("Tfrm_prvice"), {}, {}, {}, wide},
        {S("staff"), S("Tfrm_ywy_info")},
        {S("members"), S("Tfrm_hyxx"), {}, {}, {}, wide},
        {S("warehouses"), S("Tfrm_hwxx_info")},
        {S("units"), S("Tfrm_jczlsz"), {S("计量单位")}},
        // A purchase receipt from the keyboard
        {S("purchase_typing"), S("Tfrm_input_modi"), {}, {}, typeNewReceipt},
        {S("purchase_lines"), S("Tfrm_input_modi"), {}, {}, typeReceiptLines},
        {S("purchase_receipt"), S("Tfrm_input_modi"), {}, {}, showBill(&DemoCompany::receipt)},
        {S("purchase_lookup"), S("Tfrm_locate_modi_input"), {}, {}, click(S("执行查询"))},
        {S("purchase_return"), S("Tfrm_return_modi"), {}, {}, showBill(&DemoCompany::purchaseReturn)},
        {S("purchase_order"), S("Tfrm_cggl_modi"), {}, {}, showBill(&DemoCompany::purchaseOrder)},
        // A sale
        {S("sale"), S("Tfrm_sell"), {}, {}, showBill(&DemoCompany::sale)},
        {S("sales_lookup"), S("Tfrm_locate_sell"), {}, {}, click(S("执行查询"))},
        {S("sales_return"), S("Tfrm_xsthgl_modi"), {}, {}, showBill(&DemoCompany::salesReturn)},
        {S("sales_order"), S("Tfrm_xsdjgl_modi"), {}, {}, showBill(&DemoCompany::customerOrder)},
        // Collections and payments
        {S("receivables"), S("Tfrm_xsyskgl"), {}, {}, fromMonthStart, wide},
        {S("collections"), S("Tfrm_xsskgl"), {}, {}, fromMonthStart, wide},
        {S("collect_desk"), S("Tfrm_xsskgl_addsk"), {S("南湖超市")}},
        {S("payables"), S("Tfrm_cgyfk"), {}, {}, fromMonthStart, wide},
        {S("payments"), S("Tfrm_skgl"), {}, {}, fromMonthStart, wide},
        {S("bank_access"), S("Tfrm_bank_access"), {}, {}, fromMonthStart, wide},
        {S("cash_flow"), S("Tfrm_bank_xjl"), {}, {}, fromMonthStart, wide},
        {S("other_expense"), S("Tfrm_other_money_out"), {}, {}, fromMonthStart, wide},
        // The front-counter POS
        {S("pos_defaults"), S("Tfrm_Default")},
        {S("pos"), S("Tfrm_sell_pos"), {S("总仓"), S("现金")}, {}, scanAtTheCounter, QSize(1100, 700)},
        {S("pos_tender"), S("Tfrm_sell_pos"), {S("总仓"), S("现金")}, {}, tenderAtTheCounter, {}, true},
        {S("receipt_printer"), S("Tfrm_printer_set")},
        // Stock queries and stock bills
        {S("stock_query"), S("Tfrm_kcloc_chose")},
        {S("stock_realtime"), S("Tfrm_sskc"), {}, {}, {}, wide},
        {S("stock_alarm"), S("Tfrm_kcbj"), {}, {}, {}, wide},
        {S("stock_adjust"), S("Tfrm_kctz_chick_chose")},
        {S("other_inbound"), S("Tfrm_other_input"), {}, {}, showBill(&DemoCompany::otherInbound)},
        {S("other_outbound"), S("Tfrm_other_out_sell"), {}, {}, showBill(&DemoCompany::otherOutbound)},
        {S("stock_take"), S("Tfrm_kcpd_modi"), {}, {}, showBill(&DemoCompany::stockTake), QSize(1100, 620)},
        {S("stock_transfer"), S("Tfrm_kcdb"), {}, {}, showBill(&DemoCompany::transfer)},
        {S("lending"), S("Tfrm_spjcgh_new"), {}, {}, showBill(&DemoCompany::lending)},
        // Reports and charts
        {S("report_sales"), S("Tfrm_report_sellmx"), {}, {}, fromMonthStart},
        {S("report_customers"), S("Tfrm_khxshzb"), {}, {}, runReport},
        {S("report_sales_preview"), S("Tfrm_report_sellmx"), {}, {}, runReport, QSize(1000, 760), true},
        {S("report_profit"), S("Tfrm_spxshs"), {}, {}, runReport},
        {S("inout_summary"), S("Tfrm_jxchz"), {}, {}, runReport, QSize(1180, 640)},
        // The operation log
        {S("system_log"), S("Tfrm_option_system_rz"), {}, {}, click(S("刷新下面条件记录")), wide},
        // Backup, restore and initialization
        {S("backup"), S("Tfrm_databack"), {S("backup")}, {}, typeInto(S("Edit1"), S("/media/chen/U盘/Tavomi备份/REZE-20260315.db"))},
        {S("restore"), S("Tfrm_databack"), {S("restore")}, {}, typeInto(S("Edit1"), S("/media/chen/U盘/Tavomi备份/REZE-20260315.db"))},
        {S("initialization"), S("Tfrm_syscsh")},
        {S("move"), S("Tfrm_sjqy")},
        // Last: the guide window, showing the pictures above.
        {S("guide"), S(), {}, [] {
             auto v = std::make_unique<GuideViewer>(help::guideDir());
             v->showTopic({S("05-purchase.md"), S("逐行录入商品")});
             return std::unique_ptr<QWidget>(std::move(v));
         }, {}, QSize(1180, 760)},
    };
}

} // namespace tavomi
