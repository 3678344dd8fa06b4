/*
 * A dialog for editing the goods category tree: a CategoryTree on the left, and boxes for parent,
 * code and name, a root checkbox and buttons on the right. Clicking a node fills the parent box,
 * 增加 adds under that node or the root, and 删除 removes the tree's current node. 修改 takes two
 * presses: the first loads the current node and locks everything but the name, and the second
 * saves the new name and unlocks. m_editingCode holds the node being renamed and is empty
 * otherwise; it decides what Return in the name box does and whether tree clicks are taken.
 */
#include "ui/masterdata/splebei_new_frm.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/session.h"
#include "masterdata/category_service.h"
#include "ui/masterdata/category_tree.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavomi {

Tfrm_splebei_new::Tfrm_splebei_new(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_splebei_new"));
    setWindowTitle(QStringLiteral("类别名称"));
    auto *layout = new QHBoxLayout(this);
    m_tree = new CategoryTree(this);
    layout->addWidget(m_tree, 3);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    // The parent box takes no typing or focus. It is filled only by tree clicks, or by addCategory
    // falling back to the root name.
    m_parent = new QLineEdit(this);
    m_parent->setObjectName(QStringLiteral("Edit1"));
    m_parent->setReadOnly(true);
    m_parent->setFocusPolicy(Qt::NoFocus);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit2"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit3"));
    m_parent->setMinimumWidth(160);
    form->addRow(QStringLiteral("父节点名："), m_parent);
    form->addRow(QStringLiteral("类别编码："), m_code);
    form->addRow(QStringLiteral("类别名称："), m_name);
    right->addLayout(form);
    m_root = new QCheckBox(QStringLiteral("设为根结点"), this);
    right->addWidget(m_root);
    // setAutoDefault(false) stops Return in the boxes from also clicking a button; the
    // returnPressed connections below handle Return instead.
    auto makeButton = [this, right](const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        right->addWidget(b);
        return b;
    };
    m_add = makeButton(QStringLiteral("增加"));
    m_delete = makeButton(QStringLiteral("删除"));
    m_change = makeButton(QStringLiteral("修改"));
    QPushButton *close = makeButton(QStringLiteral("关闭"));
    right->addStretch();
    layout->addLayout(right, 2);

    connect(m_tree, &CategoryTree::categoryChosen, this, [this](const QString &code, const QString &entry) {
        nodeClicked(code, entry);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { addCategory(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteCategory(); });
    connect(m_change, &QPushButton::clicked, this, [this] { changeCategory(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_code, &QLineEdit::returnPressed, m_name, [this] { m_name->setFocus(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        if (m_editingCode.isEmpty())
            addCategory();
        else
            changeCategory();
    });
    resize(560, 420);
}

// Ignored while a rename is in progress, so the parent cannot change during it. Choosing the root
// node shows kCategoryRootName and ticks the root box.
void Tfrm_splebei_new::nodeClicked(const QString &code, const QString &entry)
{
    if (!m_editingCode.isEmpty())
        return;
    m_parentCode = code;
    m_parent->setText(code == kCategoryRootCode ? kCategoryRootName : entry);
    m_root->setChecked(code == kCategoryRootCode);
}

void Tfrm_splebei_new::addCategory()
{
    if (m_parent->text().isEmpty()) {
        m_parent->setText(kCategoryRootName);
        m_root->setChecked(true);
    }
    // The root code is used when the box is ticked or no node was ever clicked. The service call
    // is qualified so it reaches the free function, not this method.
    const QString parent = m_root->isChecked() || m_parentCode.isEmpty() ? kCategoryRootCode : m_parentCode;
    const QString code = m_code->text().trimmed();
    try {
        tavomi::addCategory(Session::current(), parent, code, m_name->text());
    } catch (const Error &e) {
        Messages::info(e.message());
        return;
    }
    Messages::info(QStringLiteral("增加成功!"));
    m_tree->reload();
    m_tree->selectCode(code);
    // The parent stays set, so the next entry goes under the same node.
    m_code->clear();
    m_name->clear();
    m_code->setFocus();
}

void Tfrm_splebei_new::deleteCategory()
{
    const QString code = m_tree->currentCode();
    // An empty selection or the root node is ignored without a message.
    if (code.isEmpty() || code == kCategoryRootCode)
        return;
    try {
        tavomi::deleteCategory(Session::current(), code);
    } catch (const Error &e) {
        Messages::info(e.message());
        return;
    }
    Messages::info(QStringLiteral("删除成功!"));
    m_tree->reload();
    // The parent is cleared because it may have been the deleted node.
    m_parentCode.clear();
    m_parent->clear();
}

void Tfrm_splebei_new::setEditing(bool editing)
{
    m_tree->setEnabled(!editing);
    m_code->setReadOnly(editing);
    m_root->setEnabled(!editing);
    m_add->setEnabled(!editing);
    m_delete->setEnabled(!editing);
    m_change->setText(editing ? QStringLiteral("保存") : QStringLiteral("修改"));
}

void Tfrm_splebei_new::changeCategory()
{
    if (m_editingCode.isEmpty()) {
        const QString code = m_tree->currentCode();
        if (code.isEmpty() || code == kCategoryRootCode) {
            Messages::info(QStringLiteral("父结点为[商品类别]不能修改"));
            return;
        }
        m_editingCode = code;
        m_code->setText(code);
        const QString entry = m_tree->currentEntry();
        // Drops the code plus two more characters from the end of the tree entry. For example, a
        // 10-character entry with a 3-character code keeps its first 5 characters as the name.
        m_name->setText(entry.left(entry.size() - code.size() - 2));
        setEditing(true);
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    // On a second press, renames the node in m_editingCode. On error, edit mode stays on so the
    // name can be tried again.
    try {
        renameCategory(Session::current(), m_editingCode, m_name->text());
    } catch (const Error &e) {
        Messages::info(e.message());
        return;
    }
    Messages::info(QStringLiteral("修改成功！"));
    // The code is copied before m_editingCode is cleared, so the renamed node can be reselected
    // after the reload.
    const QString code = m_editingCode;
    m_editingCode.clear();
    setEditing(false);
    m_tree->reload();
    m_tree->selectCode(code);
    m_code->clear();
    m_name->clear();
}

} // namespace tavomi
