#pragma once

#include "documents/bill_descriptor.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QLineEdit;
class QTableWidget;

namespace tavomi {

// The live list of partners under a bill form's partner name field (Panel2 with DBGrid1). While the
// form is editing, every change of the name searches codes and names containing the text; Enter in
// the name takes a single match at once or moves into the list, where Enter or a double-click takes
// the row: its code goes to the code field and its name to the name field.
class PartnerList : public QFrame
{
    Q_OBJECT
public:
    // Where the picker looks, by partner kind.
    struct Source
    {
        QString table;
        QString codeColumn;
        QString nameColumn;
        QString nameCaption;
        QString codeCaption;
        QStringList moreColumns; // shown after code and name
        QStringList moreCaptions;
        QString noun; // 供应商, 客户, 借货人: in "没有此…资料!"
    };
    static Source source(docs::PartnerKind kind);

    // editing: whether the form takes input now; the picker stays quiet otherwise.
    PartnerList(docs::PartnerKind kind, QLineEdit *nameEdit, QLineEdit *codeEdit, std::function<bool()> editing, QWidget *form);

    // Fills the list with the partners matching text and shows it under the name field.
    void search(const QString &text);
    QTableWidget *list() const { return m_list; }

signals:
    // A partner was taken into the code and name fields.
    void taken();
    // Enter in the name field matched no partner.
    void notFound();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(int row);

    Source m_source;
    QLineEdit *m_name;
    QLineEdit *m_code;
    std::function<bool()> m_editing;
    QTableWidget *m_list = nullptr;
};

} // namespace tavomi
