#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavomi {

// The cash tender (收银对话框): the amount due, the amount tendered and the change. Confirming
// checks the account and the amount, then runs the caller's booking (one transaction that takes
// the cash into the account); an error leaves the dialog open with nothing booked.
class Tfrm_xjshouk : public QDialog
{
    Q_OBJECT
public:
    // Books the tender; returns the collection number or throws Error.
    using Booking = std::function<QString()>;

    explicit Tfrm_xjshouk(QWidget *parent = nullptr);

    void setAmountDue(double due);
    void setAccount(const QString &account);
    void setBooking(Booking booking) { m_booking = std::move(booking); }
    // "打印报表": the caller's print preview of the bill.
    void setPrintPreview(std::function<void()> preview) { m_preview = std::move(preview); }

    double amountDue() const { return m_due; }
    bool confirmed() const { return m_confirmed; }
    QString collectionCode() const { return m_collectionCode; }
    QString changeText() const;
    // The amount tendered, 0 while the text is not a number.
    double paid() const;

    // "确定收银".
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool tendered(double *value) const;
    void showChange();

    QLabel *m_dueLabel;      // Edit1
    QLineEdit *m_tendered;   // Edit2
    QLabel *m_change;        // Label4
    QComboBox *m_account;    // ComboBox1 (hidden)
    QPushButton *m_confirm;
    double m_due = 0;
    bool m_confirmed = false;
    QString m_collectionCode;
    Booking m_booking;
    std::function<void()> m_preview;
};

} // namespace tavomi
