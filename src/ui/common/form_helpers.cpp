/*
 * Fills shared pick-list combos from fixed select statements, and sets the look and editability of
 * a form's line edits. Each filler passes its statement to appendRows, which adds the first column
 * of every returned row. FillListCombo clears the combo first and swallows read errors, while
 * FillPlaceCombo and FillSiteCombo append and let a DbError reach the caller. The other helpers
 * act directly on widgets and keep no state.
 */
#include "ui/common/form_helpers.h"

#include "common/error.h"
#include "common/session.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableWidgetItem>
#include <QWidget>

namespace tavomi {

namespace {

// Rows added before a DbError stay in the combo. With swallowErrors the error silently ends the
// fill; otherwise it is rethrown unchanged.
void appendRows(Session &session, const QString &sql, QComboBox *combo, bool swallowErrors)
{
    try {
        QSqlQuery q = session.run(sql);
        while (q.next())
            combo->addItem(q.value(0).toString());
    } catch (const DbError &) {
        if (!swallowErrors)
            throw;
    }
}

} // namespace

void FillListCombo(Session &session, int selector, QComboBox *combo)
{
    static const char *const statements[] = {
        "select 经手人 from 经手人 order by 经手人",
        "select 账户名称 from 银行帐户表 order by 账户名称",
        "select 账户名称 from 其它收入 order by 账户名称",
        "select 账户名称 from 其它支出 order by 账户名称",
        "select 科目名称 from 银行账户 order by 科目名称",
    };
    combo->clear();
    // The clear comes before the range check, so an out-of-range selector leaves an empty combo
    // rather than the old items.
    if (selector < 0 || selector > 4)
        return;
    appendRows(session, QString::fromUtf8(statements[selector]), combo, true);
}

void FillPlaceCombo(Session &session, int selector, QComboBox *combo)
{
    QString sql;
    switch (selector) {
    case 0:
    case 3:
        sql = QStringLiteral("select 货位名称 from 货位 order by 货位名称");
        break;
    case 1:
        sql = QStringLiteral("select 业务员姓名 from 业务员 order by 业务员姓名");
        break;
    case 2:
        sql = QStringLiteral("select 科目名称 from 银行账户");
        break;
    // Any other selector returns without touching the combo.
    default:
        return;
    }
    appendRows(session, sql, combo, false);
}

void FillSiteCombo(Session &session, QComboBox *combo)
{
    appendRows(session, QStringLiteral("select 站点名称 from 站点 order by 站点名称"), combo, false);
    // Added after the database rows, so when the select succeeds the all-sites entry is last, even
    // if no rows came back.
    combo->addItem(QStringLiteral("所有站点"));
}

void SetEditsState(QWidget *form, int mode)
{
    const auto edits = form->findChildren<QLineEdit *>();
    for (QLineEdit *e : edits) {
        // Edits that belong to composite widgets (spin boxes, combo boxes) are not the form's own.
        if (qobject_cast<QComboBox *>(e->parentWidget()) || e->parentWidget()->inherits("QAbstractSpinBox"))
            continue;
        QPalette pal = e->palette();
        // Modes 2 and 1 differ only in the clearing below; any value other than 1 or 2 falls to
        // the disabled grey case.
        switch (mode) {
        case 2:
            e->setEnabled(true);
            pal.setColor(QPalette::Base, Qt::white);
            break;
        case 1:
            e->setEnabled(true);
            pal.setColor(QPalette::Base, Qt::white);
            if (!e->objectName().startsWith(QLatin1String("No")) && e->objectName() != QLatin1String("BEdit1"))
                e->clear();
            break;
        default:
            e->setEnabled(false);
            // 14540253 = 0xDDDDDD
            pal.setColor(QPalette::Base, QColor(0xDD, 0xDD, 0xDD));
            break;
        }
        e->setPalette(pal);
    }
}

void ShowReadOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    edit->setPalette(pal);
}

QTableWidgetItem *ReadOnlyItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return it;
}

void CloseFormQueries(QWidget *form)
{
    const auto models = form->findChildren<QSqlQueryModel *>();
    for (QSqlQueryModel *m : models)
        m->clear();
}

} // namespace tavomi
