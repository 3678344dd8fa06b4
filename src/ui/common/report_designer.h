#pragma once

#include "report/report_data.h"

#include <QDialog>

class QPlainTextEdit;
class QTextBrowser;
class QTimer;
class QPushButton;

namespace tavomi {

// The report designer: the template's text on the left, the filled report on the right,
// refreshed as the user types. Saving writes the template file in place.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const QString &templatePath, const report::ReportData &data, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QTextBrowser *preview() const { return m_preview; }
    // Writes the template; false (with a message) when it cannot be written.
    bool save();
    void refreshPreview();
    // "恢复默认格式": asks first (Enter = No), keeps the user's layout beside the file as .bak,
    // then writes and shows the layout that ships with the program. True when it was restored.
    bool restoreDefault();
    // Where the shipped layouts are read from (empty: what ships with the program); for tests.
    static void setDefaultTemplatesDir(const QString &dir);

private:
    bool writeFile(const QString &path, const QString &text);
    QString m_file;
    report::ReportData m_data;
    QPlainTextEdit *m_editor = nullptr;
    QTextBrowser *m_preview = nullptr;
    QTimer *m_timer = nullptr;
};

// "设计打印报表": the backup advice, then the designer on the given data.
void DesignReportFile(QWidget *parent, const QString &templatePath, const report::ReportData &data);

} // namespace tavomi
