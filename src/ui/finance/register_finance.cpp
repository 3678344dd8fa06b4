/*
 * Registers each finance form with FormRegistry under its form name, so that opening that name
 * builds the matching dialog on the given parent and runs it modally with exec. The receivable and
 * payable sets go through one shared loop, as do other income and other expense. Forms registered
 * with arguments read only the first argument, as a partner name or a record code.
 * QStringList::value(0) gives an empty string when no argument is passed, and each dialog treats
 * that as "none given".
 */
#include "common/identity.h"
#include "common/session.h"
#include "ui/app/form_registry.h"
#include "ui/finance/bank_forms.h"
#include "ui/finance/other_money_forms.h"
#include "ui/finance/settlement_forms.h"

namespace tavomi {

void registerFinanceForms()
{
    // receivableForms() and payableForms() return function-local statics, so the pointer each
    // lambda captures stays valid long after this loop ends.
    for (const SettlementForms *f : {&receivableForms(), &payableForms()}) {
        FormRegistry::add(f->itemListForm, [f](QWidget *parent) {
            ItemListForm form(*f, parent);
            form.exec();
        });
        FormRegistry::add(f->moneyListForm, [f](QWidget *parent) {
            MoneyListForm form(*f, parent);
            form.exec();
        });
        // The cash desk may be handed the partner to load (from a bill form or a list).
        FormRegistry::addWithArguments(f->deskForm, [f](QWidget *parent, const QStringList &arguments) {
            CashDeskDialog desk(*f, parent);
            // A missing or empty first argument opens the desk with no partner loaded. A partner
            // given with no open items makes loadPartner return false, which closes the desk
            // before it is ever shown.
            if (!arguments.isEmpty() && !arguments.first().isEmpty() && !desk.loadPartner(arguments.first()))
                return;
            desk.exec();
        });
        FormRegistry::addWithArguments(f->itemAddForm, [f](QWidget *parent, const QStringList &arguments) {
            // An empty code opens the dialog for a new item. A code opens that item's row for
            // change.
            ManualItemDialog dialog(*f, arguments.value(0), parent);
            dialog.exec();
        });
    }
    FormRegistry::add(QStringLiteral("Tfrm_bank_access"), [](QWidget *parent) {
        BankAccessForm form(parent);
        form.exec();
    });
    FormRegistry::addWithArguments(QStringLiteral("Tfrm_bank_add"), [](QWidget *parent, const QStringList &arguments) {
        BankAddDialog dialog(arguments.value(0), parent);
        dialog.exec();
    });
    FormRegistry::add(QStringLiteral("Tfrm_bank_xjl"), [](QWidget *parent) {
        BankLedgerForm form(parent);
        form.exec();
    });
    // Other income and other expense repeat the same list, dialog and query registrations, each
    // from its own descriptor.
    for (const OtherMoneyForms *f : {&otherIncomeForms(), &otherExpenseForms()}) {
        FormRegistry::add(f->listForm, [f](QWidget *parent) {
            OtherMoneyListForm form(*f, parent);
            form.exec();
        });
        FormRegistry::addWithArguments(f->dialogForm, [f](QWidget *parent, const QStringList &arguments) {
            OtherMoneyDialog dialog(*f, arguments.value(0), parent);
            dialog.exec();
        });
        FormRegistry::add(f->queryForm, [f](QWidget *parent) {
            OtherMoneyQueryForm form(*f, parent);
            form.exec();
        });
    }
}

} // namespace tavomi
