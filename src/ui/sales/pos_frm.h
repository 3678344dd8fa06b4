#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tavomi {

// The receipt printer settings of this workstation (打印设置), kept in posset.ini: the switches
// of the receipt, the paper width, titles and footers, and where the receipt goes (a parallel or
// serial port at its speed, a device file such as /dev/usb/lp0, a CUPS queue, or nowhere but
// output.txt). Whether tendered sales print at all is the counter's one switch (POS打印小票).
class Tfrm_printer_set : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_printer_set(QWidget *parent = nullptr);

    // "确  定": checks the port and writes every key.
    bool save();
    // "测试打印": a short test receipt to the target shown.
    void printTest();

private:
    void showPortList(int type);
    int portType() const;
    QComboBox *shownPorts() const;
    void fillQueues();

    QCheckBox *m_print;     // 结账完打印小票
    QCheckBox *m_display;   // 开启顾客显示屏
    QCheckBox *m_drawer;    // 结账完开启钱箱
    QCheckBox *m_stamp;     // 留空白盖发票章
    QRadioButton *m_width58;
    QRadioButton *m_width76;
    QLineEdit *m_title1, *m_title2, *m_footer1, *m_footer2;
    QButtonGroup *m_types;
    QComboBox *m_lpt;       // LPT1 … LPT4
    QComboBox *m_com;       // COM1 … COM4
    QComboBox *m_device;    // device files
    QComboBox *m_queue;     // CUPS queues
    QComboBox *m_baud;      // 波特率 of a serial port
    QComboBox *m_displayPort; // the customer display's device
    QComboBox *m_displayBaud;
    bool m_printWas = false; // POS打印小票 when the dialog opened
};

} // namespace tavomi
