/*
 * Builds three master-data forms (suppliers, staff and borrowers). Each one fills a
 * MasterFormDescriptor with its table, field captions, button texts and messages, and hands it to
 * MasterDataForm from the constructor. The supplier and staff descriptors use keyWithSelectedName
 * as their lookup key, which replaces the typed name with the one from a selected row. The
 * borrower descriptor sets no lookup key and turns live search off. Its constructor then adds a 完成
 * button and reorders the button row after the base form has built it.
 */
#include "ui/masterdata/prvice_frm.h"

#include "masterdata/partner_service.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tavomi {

// Returns the typed key unchanged when no row is selected. Otherwise it copies the typed key and
// overwrites the name column with the selected row's value. For example, typed {code "A1", name
// "ab"} with a selected row named "ABC Co." gives {"A1", "ABC Co."}, and every other column stays
// as typed. nameColumn must be a column of table, because its index picks the slot that is
// overwritten.
MasterRow keyWithSelectedName(const MasterTableDef &table, const QString &nameColumn, const MasterRow &typed,
                              const MasterRow &selected)
{
    if (selected.isEmpty())
        return typed;
    MasterRow key = typed;
    key[table.indexOf(nameColumn)] = table.value(selected, nameColumn);
    return key;
}

// Each field entry begins with the table column, followed by the caption shown beside its box.
MasterFormDescriptor Tfrm_prvice::formDescriptor()
{
    MasterFormDescriptor s;
    s.objectName = QStringLiteral("Tfrm_prvice");
    s.caption = QStringLiteral("供应商信息管理");
    s.table = &supplierTable();
    s.fields = {
        {QStringLiteral("编码"), QStringLiteral("商号(拼音码)*："), QStringLiteral("编码")},
        {QStringLiteral("公司名"), QStringLiteral("供应商名称(公司名)*:"), QStringLiteral("公司名")},
        {QStringLiteral("联系人"), QStringLiteral("联系人："), QStringLiteral("联系人")},
        {QStringLiteral("电话一"), QStringLiteral("地 址："), QStringLiteral("地址")},
        {QStringLiteral("电话二"), QStringLiteral("传 真："), QStringLiteral("传真")},
        {QStringLiteral("电话"), QStringLiteral("电 话："), QStringLiteral("电话")},
        {QStringLiteral("手机"), QStringLiteral("手 机："), QStringLiteral("手机")},
        {QStringLiteral("邮箱"), QStringLiteral("邮 箱："), QStringLiteral("邮箱")},
        {QStringLiteral("银行账户"), QStringLiteral("银行账户："), QStringLiteral("银行账户")},
        {QStringLiteral("行业类别"), QStringLiteral("行业类别："), QStringLiteral("行业类别")},
        {QStringLiteral("期初应付"), QStringLiteral("期初应付："), QStringLiteral("期初应付")},
    };
    s.newHint = QStringLiteral("新增供商资料");
    s.deleteHint = QStringLiteral("删除当前供应商资料");
    s.saveHint = QStringLiteral("保存供应商资料");
    s.searchHint = QStringLiteral("开始查找供应商资料");
    s.exportText = QStringLiteral("导出EXCEL");
    s.exportName = QStringLiteral("供商信息");
    s.importText = QStringLiteral("导入");
    s.importHint = QStringLiteral("从Excel 文件导入供商资料");
    // The import button opens the form registered under this name, which is one of the spreadsheet
    // imports set up in registerMasterdataForms.
    s.importForm = QStringLiteral("Tfrm_gyspum");
    s.printText = QStringLiteral("打印");
    s.printTitle = QStringLiteral("供应商资料");
    // Printing uses this report template and only the four columns listed on the next line.
    s.printTemplate = QStringLiteral("zcfrf/gyszl_report.frf");
    s.printColumns = {QStringLiteral("公司名"), QStringLiteral("联系人"), QStringLiteral("电话一"), QStringLiteral("电话二")};
    s.printLog = QStringLiteral("打印供应商资料");
    s.requiredMissingText = QStringLiteral("请你确保:带[*]号的资料不为空!");
    s.insertCaption = QStringLiteral("系统提示");
    s.insertQuestion = QStringLiteral("是否保存此供应商资料？");
    s.insertedText = QStringLiteral("保存成功！");
    s.updatedText = QStringLiteral("修改成功！");
    s.saveFailedText = QStringLiteral("保存失败！");
    s.deleteCaption = QStringLiteral("删除提示");
    s.deleteQuestion = QStringLiteral("是否删除当前供应商？");
    s.deletedText = QStringLiteral("删除成功！");
    s.deleteFailedText = QStringLiteral("删除失败！");
    s.enterSavesColumn = QStringLiteral("期初应付");
    // The lambda captures nothing and fetches supplierTable() on each call, so the key always
    // follows that table and its 公司名 column.
    s.lookupKey = [](const MasterRow &typed, const MasterRow &selected) {
        return keyWithSelectedName(supplierTable(), QStringLiteral("公司名"), typed, selected);
    };
    return s;
}

// The descriptor is produced in the base-class initializer, so formDescriptor() cannot rely on any
// member of this form.
Tfrm_prvice::Tfrm_prvice(QWidget *parent)
    : MasterDataForm(formDescriptor(), parent)
{}

// The staff descriptor has the same shape as the supplier one. It sets an exit text but no print
// settings, and its lookup key swaps in 业务员姓名.
MasterFormDescriptor Tfrm_ywy_info::formDescriptor()
{
    MasterFormDescriptor s;
    s.objectName = QStringLiteral("Tfrm_ywy_info");
    s.caption = QStringLiteral("业务员信息管理");
    s.table = &staffTable();
    s.fields = {
        {QStringLiteral("客服代号"), QStringLiteral("客服代号*："), QStringLiteral("客服代号")},
        {QStringLiteral("业务员姓名"), QStringLiteral("业务员姓名*:"), QStringLiteral("业务员姓名")},
        {QStringLiteral("身份证号"), QStringLiteral("身份证号："), QStringLiteral("身份证号")},
        {QStringLiteral("家庭地址"), QStringLiteral("家庭地址："), QStringLiteral("家庭地址")},
        {QStringLiteral("电话"), QStringLiteral("家庭电话："), QStringLiteral("家庭电话")},
        {QStringLiteral("手机"), QStringLiteral("手机："), QStringLiteral("手机")},
        {QStringLiteral("备注"), QStringLiteral("备注："), QStringLiteral("备注")},
        {QStringLiteral("工资卡号"), QStringLiteral("工资卡号："), QStringLiteral("工资卡号")},
        {QStringLiteral("所属片区"), QStringLiteral("所属片区："), QStringLiteral("所属片区")},
        {QStringLiteral("邮箱"), QStringLiteral("邮箱："), QStringLiteral("邮箱")},
        {QStringLiteral("学历"), QStringLiteral("学历："), QStringLiteral("学历")},
    };
    s.exitText = QStringLiteral("退出管理");
    s.newHint = QStringLiteral("新增供商资料");
    s.deleteHint = QStringLiteral("删除当前业务员资料");
    s.saveHint = QStringLiteral("保存业务员资料");
    s.searchHint = QStringLiteral("开始查找业务员资料");
    s.exportText = QStringLiteral("导出EXCEL");
    s.exportName = QStringLiteral("业务员信息");
    s.importText = QStringLiteral("导入");
    s.importHint = QStringLiteral("从Excel 文件导入业务员资料");
    s.importForm = QStringLiteral("Tfrm_ywypup");
    s.requiredMissingText = QStringLiteral("请你确保:带[*]的资料不为空!");
    s.insertCaption = QStringLiteral("系统提示");
    s.insertQuestion = QStringLiteral("是否保存此业务员？");
    s.insertedText = QStringLiteral("保存成功！");
    s.updatedText = QStringLiteral("修改成功！");
    s.saveFailedText = QStringLiteral("保存失败！");
    s.deleteCaption = QStringLiteral("删除提示");
    s.deleteQuestion = QStringLiteral("是否删除当前业务员？");
    s.deletedText = QStringLiteral("删除成功！");
    s.deleteFailedText = QStringLiteral("删除失败！");
    s.enterSavesColumn = QStringLiteral("备注");
    s.lookupKey = [](const MasterRow &typed, const MasterRow &selected) {
        return keyWithSelectedName(staffTable(), QStringLiteral("业务员姓名"), typed, selected);
    };
    return s;
}

Tfrm_ywy_info::Tfrm_ywy_info(QWidget *parent)
    : MasterDataForm(formDescriptor(), parent)
{}

// This descriptor has no lookup key and no import or print settings. It gives the buttons spaced
// captions, empties searchText, turns liveSearch off, sets saveFollowsBoxes, and is the only one
// of the three with a nothing-to-delete message.
MasterFormDescriptor Tfrm_jhrzlgl::formDescriptor()
{
    MasterFormDescriptor s;
    s.objectName = QStringLiteral("Tfrm_jhrzlgl");
    s.caption = QStringLiteral("借货人资料管理");
    s.table = &borrowerTable();
    s.fields = {
        {QStringLiteral("编码"), QStringLiteral("编  码:"), QStringLiteral("编码")},
        {QStringLiteral("联系人"), QStringLiteral("借货人:"), QStringLiteral("借货人")},
        {QStringLiteral("电话"), QStringLiteral("电  话:"), QStringLiteral("电话")},
        {QStringLiteral("住址"), QStringLiteral("住  址:"), QStringLiteral("住址")},
    };
    s.exitText = QStringLiteral("关  闭");
    s.newText = QStringLiteral("开  始");
    s.deleteText = QStringLiteral("删  除");
    s.saveText = QStringLiteral("保  存");
    s.searchText.clear();
    s.liveSearch = false;
    s.requiredMissingText = QStringLiteral("对不起,请您先正确输入<编码>和<借货人>资料才能保存!");
    s.insertedText = QStringLiteral("保存成功！");
    s.updatedText = QStringLiteral("修改成功！");
    s.saveFailedText = QStringLiteral("操作失败!");
    s.deleteCaption = QStringLiteral("删除提示");
    s.deleteQuestion = QStringLiteral("是否删除当前借货人？");
    s.deletedText = QStringLiteral("删除成功!");
    s.deleteFailedText = QStringLiteral("操作失败!");
    s.nothingToDeleteText = QStringLiteral("对不起当前无记录可删除!");
    s.enterSavesColumn = QStringLiteral("住址");
    s.saveFollowsBoxes = true;
    return s;
}

Tfrm_jhrzlgl::Tfrm_jhrzlgl(QWidget *parent)
    : MasterDataForm(formDescriptor(), parent)
{
    // The buttons read 开始, 完成, 删除, 保存, 关闭 from left to right.
    QHBoxLayout *row = buttonRow();
    // The new button is taken out of the row and reinserted one place after the button whose text
    // is the descriptor's newText (开始).
    QPushButton *done = addToolButton(QStringLiteral("完  成"), QString());
    // 完成 only calls lockBoxes(); it saves nothing by itself.
    connect(done, &QPushButton::clicked, this, [this] { lockBoxes(); });
    row->removeWidget(done);
    row->insertWidget(row->indexOf(button(descriptor().newText)) + 1, done);
    // The close button, found by exitText, is removed first, so count() no longer includes it, and
    // is then placed just before the row's last item.
    QPushButton *close = button(descriptor().exitText);
    row->removeWidget(close);
    row->insertWidget(row->count() - 1, close);
}

} // namespace tavomi
