#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace tavomi {

// Which partners a money form's partner box takes.
enum class MoneyPartner { Customer, Supplier };

// The partner box of a money form: the name (or code) typed in full or in part and Enter takes the
// partner. One partner found is taken at once; several open the partner browser with the text as
// its search; none says "没有此客户资料!" / "没有此供应商资料!" and leaves the text to be mended.
// The money tables know a partner by name: the box holds the name taken.
class PartnerBox : public QObject
{
    Q_OBJECT
public:
    PartnerBox(QLineEdit *edit, MoneyPartner side, QWidget *form);

    // Takes the partner the box's text names; true when one was taken.
    bool resolve();
    // True when the box holds a partner taken (by Enter, the browser or setTaken), resolving
    // the text first when it was typed since.
    bool ensureTaken();
    // The box now holds this partner (read from a saved record or taken by the browser).
    void setTaken(const QString &name);
    QString takenName() const { return m_taken; }

signals:
    // A partner was taken: the box holds its name.
    void taken(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(const QString &name);
    QLineEdit *m_edit;
    MoneyPartner m_side;
    QWidget *m_form;
    QString m_taken;
};

} // namespace tavomi
