#pragma once

#include "maintenance/database_copy.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tavomi {

// "数据库备份" / "数据库还原": a copy of the company database to a file the user chooses, and back.
// The copy is taken while the program keeps its connection; a restore swaps the database in one
// step and leaves the session on the restored one.
class Tfrm_databack : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };
    explicit Tfrm_databack(Mode mode, QWidget *parent = nullptr);
    ~Tfrm_databack() override;

    // "浏览...": the save dialog (backup) or the open dialog (restore).
    void browse();
    // "备  份" or "还  原".
    void run();

    QLineEdit *pathEdit() const { return m_path; }
    QPushButton *runButton() const { return m_run; }
    QLabel *clockLabel() const { return m_clock; }

    // Test seam: replaces the file dialogs (given the title and the filter; empty for cancel).
    static void setFileChooser(std::function<QString(const QString &title, const QString &filter)> chooser);

private:
    void backup();
    void restore();
    void showClock();
    // Runs the copy with its progress window: the success message and the window closes, or the
    // failure message with the reason and the window stays.
    void copy(const QString &done, const QString &failed, const std::function<void(const maintenance::CopyProgress &)> &work);

    Mode m_mode;
    std::unique_ptr<maintenance::DatabaseCopier> m_copier;
    QLineEdit *m_path;
    QPushButton *m_run;
    QLabel *m_clock;
    QTimer *m_timer;
};

} // namespace tavomi
