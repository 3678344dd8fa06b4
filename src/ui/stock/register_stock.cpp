/*
 * Registers the stock query and stock adjustment windows under their form names. Each entry is a
 * factory that builds the dialog on the stack and runs it modally, so the call returns only when
 * the window closes. Forms that take arguments read them by position with QStringList::value,
 * which yields an empty string for a missing argument.
 */
#include "ui/app/form_registry.h"

#include "ui/stock/kcbj_frm.h"
#include "ui/stock/kctz_frm.h"
#include "ui/stock/stock_forms.h"

namespace tavomi {

void registerStockForms()
{
    FormRegistry::add(QStringLiteral("Tfrm_kcloc_chose"), [](QWidget *parent) {
        Tfrm_kcloc_chose f(parent);
        f.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_sskc"), [](QWidget *parent) {
        Tfrm_sskc f(parent);
        f.exec();
    });
    FormRegistry::addWithArguments(QStringLiteral("Tfrm_sskc_sub"), [](QWidget *parent, const QStringList &arguments) {
        Tfrm_sskc_sub f(arguments.value(0), parent);
        f.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_kcbj"), [](QWidget *parent) {
        Tfrm_kcbj f(parent);
        f.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_kctz_chick_chose"), [](QWidget *parent) {
        Tfrm_kctz_chick_chose f(parent);
        f.exec();
    });
    FormRegistry::addWithArguments(QStringLiteral("Tfrm_kctz_chick"), [](QWidget *parent, const QStringList &arguments) {
        Tfrm_kctz_chick f(arguments.value(0), parent);
        f.exec();
    });
    // Opened with the warehouse and the goods code.
    FormRegistry::addWithArguments(QStringLiteral("Tfrm_kctz_new"), [](QWidget *parent, const QStringList &arguments) {
        // A missing goods code gives an empty code rather than an out-of-range access.
        Tfrm_kctz_new f(arguments.value(0), arguments.value(1), parent);
        f.exec();
    });
}

} // namespace tavomi
