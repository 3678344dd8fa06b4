/*
 * Maps forms to guide topics and opens the guide. topicForForm looks in kForms first. It then
 * looks for the form among the main menu's OpenForm entries and maps that entry's top menu area
 * through kAreas. formFor climbs from a widget's window through its parent windows to the first
 * one whose object name is known. openGuide hands off to a replacement opener when one is set;
 * otherwise it checks that the guide's contents file exists and runs a modal GuideViewer. HelpKey
 * is an event filter that turns plain F1 into a guide for the front modal window or the widget's
 * form.
 */
#include "ui/app/help.h"

#include "common/messages.h"
#include "common/program_folder.h"
#include "ui/app/guide_viewer.h"
#include "ui/app/menu_table.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

namespace tavomi::help {

namespace {

// In kForms the first field is a form's class name; in kAreas it is a bracketed top-level menu
// name. An empty heading opens the chapter at its top.
struct FormTopic
{
    const char *form;
    const char *chapter;
    const char *heading;
};

// The chapter of every form that has one of its own; one line per form. Forms that are not
// listed get their menu area's chapter (kAreas).
const FormTopic kForms[] = {
    {"Tfrm_main", "01-start.md", "主窗口"},
    {"TFrmUserLogin", "01-start.md", "登录"},
    {"Tfrm_reprot", "02-company.md", "公司信息"},
    {"Tfrm_jczlsz", "02-company.md", "默认资料与基础列表"},
    {"TFrm_UserAdd", "03-users.md", "操作员与权限"},
    {"Tfrm_modify_password", "03-users.md", "修改登录密码"},
    {"Tfrm_lock_system", "03-users.md", "锁定计算机"},
    {"Tfrm_option_system_rz", "03-users.md", "系统日志"},
    {"Tfrm_spzl", "04-masterdata.md", "商品资料"},
    {"TFrm_product", "04-masterdata.md", "商品资料"},
    {"Tfrm_splebei_new", "04-masterdata.md", "商品资料"},
    {"Tfrm_tree_check", "04-masterdata.md", "商品资料"},
    {"Tfrm_khzl", "04-masterdata.md", "客户"},
    {"Tfrm_check_khzl", "04-masterdata.md", "客户"},
    {"TFrm_delete_cous", "04-masterdata.md", "客户"},
    {"Tfrm_prvice", "04-masterdata.md", "供应商"},
    {"Tfrm_gyshz_check", "04-masterdata.md", "供应商"},
    {"Tfrm_ywy_info", "04-masterdata.md", "员工与经手人"},
    {"Tfrm_hyxx", "04-masterdata.md", "会员"},
    {"Tfrm_hwxx_info", "04-masterdata.md", "仓库"},
    {"Tfrm_spzlpump", "04-masterdata.md", "从 Excel 导入"},
    {"Tfrm_khpump", "04-masterdata.md", "从 Excel 导入"},
    {"Tfrm_gyspum", "04-masterdata.md", "从 Excel 导入"},
    {"Tfrm_ywypup", "04-masterdata.md", "从 Excel 导入"},
    {"Tfrm_input_modi", "05-purchase.md", ""},
    {"Tfrm_locate_modi_input", "05-purchase.md", "查找进货单"},
    {"Tfrm_return_modi", "05-purchase.md", "采购退货"},
    {"Tfrm_locate_retrn_modi", "05-purchase.md", "采购退货"},
    {"Tfrm_cggl_modi", "05-purchase.md", "采购订单"},
    {"Tfrm_cggl_locate_modi", "05-purchase.md", "采购订单"},
    {"Tfrm_khddexcel_input_excel", "05-purchase.md", "采购订单"},
    {"Tfrm_sell", "06-sales.md", ""},
    {"Tfrm_locate_sell", "06-sales.md", "查找销售单"},
    {"Tfrm_xsthgl_modi", "06-sales.md", "销售退货"},
    {"Tfrm_xsthgl_modi_loc", "06-sales.md", "销售退货"},
    {"Tfrm_xsdjgl_modi", "06-sales.md", "销售订单"},
    {"Tfrm_xsdjgl_sublocate_modi", "06-sales.md", "销售订单"},
    {"Tfrm_khddexcel", "06-sales.md", "销售订单"},
    {"Tfrm_xsyskgl", "07-money.md", "应收款"},
    {"Tfrm_yskgl_add", "07-money.md", "应收款"},
    {"Tfrm_xsskgl", "07-money.md", "销售收款"},
    {"Tfrm_xsskgl_addsk", "07-money.md", "销售收款"},
    {"Tfrm_cgyfk", "07-money.md", "应付款与采购付款"},
    {"Tfrm_yfkgl_add", "07-money.md", "应付款与采购付款"},
    {"Tfrm_skgl", "07-money.md", "应付款与采购付款"},
    {"Tfrm_fkgl_add", "07-money.md", "应付款与采购付款"},
    {"Tfrm_bank_access", "07-money.md", "银行存取款"},
    {"Tfrm_bank_add", "07-money.md", "银行存取款"},
    {"Tfrm_bank_xjl", "07-money.md", "银行现金流"},
    {"Tfrm_other_money_inadd", "07-money.md", "其它费用收入与支出"},
    {"Tfrm_other_money_outadd", "07-money.md", "其它费用收入与支出"},
    {"Tfrm_sell_pos", "08-pos.md", "收银"},
    {"Tfrm_xjshouk", "08-pos.md", "收银"},
    {"Tfrm_Default", "08-pos.md", "POS 默认参数"},
    {"Tfrm_printer_set", "08-pos.md", "小票打印机"},
    {"Tfrm_kcloc_chose", "09-stock.md", "库存查询"},
    {"Tfrm_sskc", "09-stock.md", "库存查询"},
    {"Tfrm_sskc_sub", "09-stock.md", "库存查询"},
    {"Tfrm_kcbj", "09-stock.md", "库存超限警示"},
    {"Tfrm_kctz_chick_chose", "09-stock.md", "库存调整"},
    {"Tfrm_kctz_chick", "09-stock.md", "库存调整"},
    {"Tfrm_kctz_new", "09-stock.md", "库存调整"},
    {"Tfrm_other_input", "09-stock.md", "其它入库与其它出库"},
    {"Tfrm_other_input_loca", "09-stock.md", "其它入库与其它出库"},
    {"Tfrm_other_out_sell", "09-stock.md", "其它入库与其它出库"},
    {"Tfrm_khth_loc", "09-stock.md", "其它入库与其它出库"},
    {"Tfrm_kcpd_modi", "09-stock.md", "库存盘点"},
    {"Tfrm_kcpd_modi_loc", "09-stock.md", "库存盘点"},
    {"Tfrm_kcdb", "09-stock.md", "库存调拨"},
    {"Tfrm_kcdb_loc", "09-stock.md", "库存调拨"},
    {"Tfrm_spjcgh_new", "09-stock.md", "借出归还"},
    {"Tfrm_spjcgh_new_locate", "09-stock.md", "借出归还"},
    {"Tfrm_jhrzlgl", "09-stock.md", "借出归还"},
    {"Tfrm_other_money_input", "07-money.md", "其它费用收入与支出"},
    {"Tfrm_other_money_out", "07-money.md", "其它费用收入与支出"},
    {"Tfrm_other_input_loc", "07-money.md", "其它费用收入与支出"},
    {"Tfrm_other_out_loc", "07-money.md", "其它费用收入与支出"},
    {"Tfrm_jxchz", "10-reports.md", "商品进出明细汇总"},
    {"Tfrm_databack", "11-backup.md", ""},
    {"Tfrm_syscsh", "11-backup.md", "系统初始化"},
    {"Tfrm_connect_service", "12-postgresql.md", "登录时选择服务器"},
    {"Tfrm_sjqy", "12-postgresql.md", "从单机升级到服务器"},
};

// The chapter of each main-menu area, for forms without a line above.
const FormTopic kAreas[] = {
    {"[基础资料]", "04-masterdata.md", ""},  {"[采购管理]", "05-purchase.md", ""}, {"[销售管理]", "06-sales.md", ""},
    {"[仓库管理]", "09-stock.md", ""},       {"[财务管理]", "07-money.md", ""},    {"[报表与统计]", "10-reports.md", ""},
    {"[其它功能]", "01-start.md", ""},       {"[系统控制]", "11-backup.md", ""},
};

// Empty values mean the defaults: the shared data dir's docs/guide and the built-in GuideViewer.
QString g_guideDir;
GuideOpener g_opener;

Topic toTopic(const FormTopic &t)
{
    return {QString::fromUtf8(t.chapter), QString::fromUtf8(t.heading)};
}

} // namespace

Topic topicForMenuArea(const QString &menu)
{
    // Only the part before the first '/' is compared. A path starting "[销售管理]/" maps to
    // "06-sales.md" with no heading.
    const QString area = menu.section(QLatin1Char('/'), 0, 0);
    for (const FormTopic &t : kAreas)
        if (area == QString::fromUtf8(t.form))
            return toTopic(t);
    // An empty Topic makes GuideViewer show the contents page.
    return {};
}

Topic topicForForm(const QString &formName, bool *known)
{
    // known is reset to false only on the final fall-through. A form found in the menu whose area
    // has no kAreas line still counts as known, with an empty topic.
    if (known)
        *known = true;
    for (const FormTopic &t : kForms)
        if (formName == QLatin1String(t.form))
            return toTopic(t);
    // Only entries placed in the menu that open a form count; toolbar-like places and other
    // actions are skipped, and the first match wins.
    for (const MenuEntry &e : menuTable())
        if (e.place == EntryPlace::Menu && e.action == EntryAction::OpenForm && e.form == formName)
            return topicForMenuArea(e.menuPath);
    if (known)
        *known = false;
    return {};
}

QStringList formsWithTopics()
{
    QStringList out;
    // Lists only the kForms names, not forms reached through the menu table.
    for (const FormTopic &t : kForms)
        out << QString::fromLatin1(t.form);
    return out;
}

QString formFor(QWidget *widget)
{
    // Each step goes to the parent widget's window. A dialog with an unlisted object name
    // therefore yields to its owner's window, e.g. the main window "Tfrm_main". A null widget or
    // no known window gives an empty name.
    for (QWidget *w = widget ? widget->window() : nullptr; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        bool known = false;
        topicForForm(w->objectName(), &known);
        if (known)
            return w->objectName();
    }
    return QString();
}

QString guideDir()
{
    // setGuideDir takes priority. Without it and without a shared data dir the result is empty.
    if (!g_guideDir.isEmpty())
        return g_guideDir;
    const QString shared = ProgramFolder::sharedDataDir();
    return shared.isEmpty() ? QString() : QDir(shared).filePath(QStringLiteral("docs/guide"));
}

void setGuideDir(const QString &dir)
{
    g_guideDir = dir;
}

void setGuideOpener(GuideOpener opener)
{
    g_opener = std::move(opener);
}

void openGuide(const Topic &topic, QWidget *parent)
{
    // A replacement opener takes over entirely, including the existence check below.
    if (g_opener) {
        g_opener(topic, parent);
        return;
    }
    const QString dir = guideDir();
    // The folder counts as present only if its README.md exists.
    if (dir.isEmpty() || !QFileInfo::exists(QDir(dir).filePath(GuideViewer::kContents))) {
        Messages::warning(QStringLiteral("找不到使用说明。请重新安装本程序，或在程序的 docs/guide 文件夹中查看。"));
        return;
    }
    GuideViewer viewer(dir, parent);
    viewer.showTopic(topic);
    // exec() blocks until the reader closes the guide.
    viewer.exec();
}

void openGuideFor(QWidget *widget)
{
    openGuide(topicForForm(formFor(widget)), widget ? widget->window() : nullptr);
}

// Only an F1 press with no modifiers on a widget is handled; anything else returns false and
// continues to its target.
bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Inside the guide F1 does nothing more.
    if (qobject_cast<GuideViewer *>(widget->window()))
        return true;
    // An open modal dialog takes precedence over the widget that received the key. Returning true
    // keeps F1 from reaching the widget as well.
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = widget;
    openGuideFor(front);
    return true;
}

} // namespace tavomi::help
