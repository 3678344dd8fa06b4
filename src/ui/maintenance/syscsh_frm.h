#pragma once

#include "maintenance/initialization.h"

#include <QDialog>

class QCheckBox;

namespace tavomi {

// "系统初始化": empties the database for a fresh start; the check boxes say what stays.
class Tfrm_syscsh : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_syscsh(QWidget *parent = nullptr);

    // "确定初始化": the warning, the question, the initialization.
    void initialize();
    // "取  消" and Esc: logged, then closed.
    void reject() override;

    // The box of an option by its caption ("保留商品信息").
    QCheckBox *option(const QString &caption) const;
    maintenance::InitializationOptions options() const;

private:
    QCheckBox *addOption(const QString &caption, bool shown, const QString &hint = {});
    void follow(QCheckBox *box, bool ticked, bool enabled);

    QList<QCheckBox *> m_options;
};

} // namespace tavomi
