/*
 * Keeps one process-wide hash from form name to opener, and plain openers are wrapped to ignore
 * their arguments. contains, names, open and Override first call registerAll, which runs each
 * area's registration function once. add and addWithArguments do not call registerAll, and insert
 * replaces, so an entry added before the first lookup is overwritten by a same-named area
 * registration. Override swaps in an opener for its lifetime and restores the previous one or
 * removes the name.
 */
#include "ui/app/form_registry.h"

#include <QHash>

namespace tavomi {

namespace {
QHash<QString, FormOpenerWithArguments> &openers()
{
    static QHash<QString, FormOpenerWithArguments> map;
    return map;
}
} // namespace

void FormRegistry::add(const QString &formName, FormOpener opener)
{
    openers().insert(formName, [opener = std::move(opener)](QWidget *parent, const QStringList &) { opener(parent); });
}

void FormRegistry::addWithArguments(const QString &formName, FormOpenerWithArguments opener)
{
    openers().insert(formName, std::move(opener));
}

bool FormRegistry::contains(const QString &formName)
{
    registerAll();
    return openers().contains(formName);
}

QStringList FormRegistry::names()
{
    registerAll();
    return openers().keys();
}

bool FormRegistry::open(const QString &formName, QWidget *parent, const QStringList &arguments)
{
    registerAll();
    const auto it = openers().constFind(formName);
    if (it == openers().constEnd())
        return false;
    // The copy keeps the opener alive even if the form replaces or removes its own entry in the
    // hash.
    const FormOpenerWithArguments opener = *it; // the form may register or override others while open
    opener(parent, arguments);
    return true;
}

void FormRegistry::registerAll()
{
    static bool done = false;
    if (done)
        return;
    // The flag is set before the calls, so a registration function that calls contains or open
    // does not recurse.
    done = true;
    registerAdminForms();
    registerMasterdataForms();
    registerDocumentForms();
    registerFinanceForms();
    registerStockForms();
    registerReportForms();
    registerSalesForms();
    registerMaintenanceForms();
}

FormRegistry::Override::Override(const QString &formName, FormOpenerWithArguments opener)
    : m_name(formName)
{
    registerAll();
    // value() yields an empty function when the name was absent, which makes the destructor remove
    // the name instead of restoring it.
    m_previous = openers().value(formName);
    openers().insert(formName, std::move(opener));
}

FormRegistry::Override::~Override()
{
    if (m_previous)
        openers().insert(m_name, m_previous);
    else
        openers().remove(m_name);
}

} // namespace tavomi
