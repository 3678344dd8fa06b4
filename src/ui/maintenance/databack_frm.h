#pragma once

#include "maintenance/database_copy.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tavomi {

// "数据库备份" / "数据库还原": a copy of the company database to a file the user chooses, and back.
// The copy is taken while the program keeps its connection; a restore swaps the database in one
// step and leaves the session on the restored one. In backup mode the window also holds this
// workstation's automatic backup (off, daily at the first start, or at every exit; the folder and
// how many copies are kept), saved in bdchange.ini.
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

    // The automatic backup (backup mode only; null in restore mode).
    QGroupBox *autoBackupBox() const { return m_autoBox; }
    QComboBox *autoBackupWhen() const { return m_autoWhen; }
    QLineEdit *autoBackupFolder() const { return m_autoFolder; }
    QSpinBox *autoBackupKeep() const { return m_autoKeep; }
    QPushButton *autoBackupSaveButton() const { return m_autoSave; }
    // "选择...": the folder dialog.
    void chooseAutoBackupFolder();
    // "保存设置": checks the folder and writes the settings. False when refused.
    bool saveAutoBackup();

    // Test seam: replaces the file dialogs (given the title and the filter; empty for cancel).
    static void setFileChooser(std::function<QString(const QString &title, const QString &filter)> chooser);
    // Test seam: replaces the folder dialog of the automatic backup (empty for cancel).
    static void setFolderChooser(std::function<QString(const QString &title)> chooser);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void backup();
    void restore();
    void showClock();
    QGroupBox *buildAutoBackupBox();
    void followAutoBackupChoice();
    // Runs the copy with its progress window: the success message and the window closes, or the
    // failure message with the reason and the window stays.
    void copy(const QString &done, const QString &failed, const std::function<void(const maintenance::CopyProgress &)> &work);

    Mode m_mode;
    std::unique_ptr<maintenance::DatabaseCopier> m_copier;
    QLineEdit *m_path;
    QPushButton *m_run;
    QLabel *m_clock;
    QTimer *m_timer;
    QGroupBox *m_autoBox = nullptr;
    QComboBox *m_autoWhen = nullptr;
    QLineEdit *m_autoFolder = nullptr;
    QPushButton *m_autoChoose = nullptr;
    QSpinBox *m_autoKeep = nullptr;
    QPushButton *m_autoSave = nullptr;
};

} // namespace tavomi
