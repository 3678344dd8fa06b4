/*
 * Registers with the form registry an opener for each bill form and each bill lookup that has an
 * implementation, keyed by form name. A document opener builds the form and runs it modally. A
 * lookup opener runs the lookup, captures the bill number and mode it hands over, destroys the
 * lookup, and then opens that bill in a fresh document form of the lookup's bill kind.
 */
#include "ui/app/form_registry.h"

#include "ui/documents/bill_forms.h"
#include "ui/documents/document_form.h"
#include "ui/documents/lookup_form.h"

#include <memory>

namespace tavomi {

namespace {

void openDocumentForm(const QString &formName, QWidget *parent)
{
    std::unique_ptr<DocumentForm> f(createDocumentForm(formName, parent));
    if (f)
        f->exec();
}

// A lookup opened on its own hands its bill to a fresh document form of its type.
void openLookup(const QString &formName, QWidget *parent)
{
    std::unique_ptr<BillLookupForm> lookup(createBillLookup(formName, parent));
    if (!lookup)
        return;
    QString number;
    QString mode;
    // The lambda writes into these locals by reference, which works because exec() blocks until
    // the lookup closes; if nothing is handed over, number stays empty and no document form opens.
    QObject::connect(lookup.get(), &BillLookupForm::handedOver, lookup.get(), [&](const QString &n, const QString &m) {
        number = n;
        mode = m;
    });
    lookup->exec();
    // The document form name is read while the lookup still exists, and the lookup is freed before
    // the document form is created.
    const QString documentForm = docs::bill(lookup->descriptor().kind).formName;
    lookup.reset();
    if (number.isEmpty())
        return;
    std::unique_ptr<DocumentForm> f(createDocumentForm(documentForm, parent));
    if (!f)
        return;
    f->locate(number, mode);
    f->exec();
}

} // namespace

void registerDocumentForms()
{
    for (const docs::BillDescriptor &d : docs::allBills())
        if (hasDocumentForm(d.formName)) {
            const QString name = d.formName;
            FormRegistry::add(name, [name](QWidget *parent) { openDocumentForm(name, parent); });
        }
    for (const LookupDescriptor &l : allLookups()) {
        if (!hasBillLookup(l.formName))
            continue;
        const QString name = l.formName;
        FormRegistry::add(name, [name](QWidget *parent) { openLookup(name, parent); });
    }
}

} // namespace tavomi
