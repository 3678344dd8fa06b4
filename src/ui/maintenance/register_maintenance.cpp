/*
 * Registers the four maintenance dialogs by class name. Each factory builds its dialog on the
 * stack with the given parent and runs it modally, so the dialog is destroyed when exec() returns.
 */
#include "ui/app/form_registry.h"
#include "ui/maintenance/databack_frm.h"
#include "ui/maintenance/option_system_rz_frm.h"
#include "ui/maintenance/sjqy_frm.h"
#include "ui/maintenance/syscsh_frm.h"

namespace tavomi {

void registerMaintenanceForms()
{
    // The main window hands over the mode: "backup" or "restore".
    FormRegistry::addWithArguments(QStringLiteral("Tfrm_databack"), [](QWidget *parent, const QStringList &arguments) {
        // Only the exact first argument "restore" selects Restore; any other value, or no argument
        // at all, gives Backup.
        const bool restore = arguments.value(0) == QLatin1String("restore");
        Tfrm_databack form(restore ? Tfrm_databack::Mode::Restore : Tfrm_databack::Mode::Backup, parent);
        form.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_syscsh"), [](QWidget *parent) {
        Tfrm_syscsh form(parent);
        form.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_sjqy"), [](QWidget *parent) {
        Tfrm_sjqy form(parent);
        form.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_option_system_rz"), [](QWidget *parent) {
        Tfrm_option_system_rz form(parent);
        form.exec();
    });
}

} // namespace tavomi
