/*
 * Registers three sales forms under their names with FormRegistry. Each entry opens its dialog
 * modally; the counter and the site form first check the user's right.
 */
#include "ui/app/form_registry.h"

#include "common/messages.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/identity.h"
#include "ui/sales/pos_frm.h"
#include "ui/sales/sell_node_frm.h"
#include "ui/sales/sell_pos_frm.h"

namespace tavomi {

namespace {

bool allowed(const QString &right)
{
    // When the right is missing, a warning is shown and the caller opens no form.
    if (hasRight(Session::current(), right))
        return true;
    Messages::warning(kNoRightText);
    return false;
}

} // namespace

void registerSalesForms()
{
    // The front counter, with the POS warehouse and the account the main window hands over.
    FormRegistry::addWithArguments(QStringLiteral("Tfrm_sell_pos"), [](QWidget *parent, const QStringList &arguments) {
        if (!allowed(QStringLiteral("POS前台销售")))
            return;
        // A missing argument becomes an empty string through value(), so the dialog still opens.
        Tfrm_sell_pos f(arguments.value(0), arguments.value(1), parent);
        f.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_printer_set"), [](QWidget *parent) {
        Tfrm_printer_set f(parent);
        f.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_sell_node"), [](QWidget *parent) {
        if (!allowed(QStringLiteral("连锁站点增设")))
            return;
        Tfrm_sell_node f(parent);
        f.exec();
    });
}

} // namespace tavomi
