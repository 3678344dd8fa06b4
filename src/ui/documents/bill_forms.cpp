/*
 * Maps a form's class name to a function that builds that form, for two kinds of form: bill
 * editing forms (DocumentForm) and bill lookups (BillLookupForm). Each kind has its own table. The
 * table is built on first use as a function-local static and is only read after that. The create
 * functions look the name up and call the stored maker with the given parent, returning nullptr
 * for a name the table lacks. The has functions answer the same question without building
 * anything. Names match exactly, case included, as QHash compares QString keys.
 */
#include "ui/documents/bill_forms.h"

#include "ui/documents/cggl_locate_modi_frm.h"
#include "ui/documents/cggl_modi_frm.h"
#include "ui/documents/input_modi_frm.h"
#include "ui/documents/locate_modi_input_frm.h"
#include "ui/documents/locate_retrn_modi_frm.h"
#include "ui/documents/locate_sell_frm.h"
#include "ui/documents/kcdb_frm.h"
#include "ui/documents/kcdb_loc_frm.h"
#include "ui/documents/kcpd_modi_frm.h"
#include "ui/documents/kcpd_modi_loc_frm.h"
#include "ui/documents/khth_loc_frm.h"
#include "ui/documents/other_input_frm.h"
#include "ui/documents/other_input_loca_frm.h"
#include "ui/documents/other_out_sell_frm.h"
#include "ui/documents/return_modi_frm.h"
#include "ui/documents/sell_frm.h"
#include "ui/documents/spjcgh_new_frm.h"
#include "ui/documents/spjcgh_new_locate_frm.h"
#include "ui/documents/xsdjgl_modi_frm.h"
#include "ui/documents/xsdjgl_sublocate_modi_frm.h"
#include "ui/documents/xsthgl_modi_frm.h"
#include "ui/documents/xsthgl_modi_loc_frm.h"

#include <QHash>

#include <functional>

namespace tavomi {

namespace {

// A callable that builds a form of type T, or of a class derived from it, under the given parent
// widget; both tables share this alias.
template <typename T>
using Maker = std::function<T *(QWidget *)>;

// Returned by reference so every caller reads one shared table. The language initialises the
// static once, on the first call, even when first calls run at the same time.
const QHash<QString, Maker<DocumentForm>> &documentForms()
{
    // Each lambda names DocumentForm * as its return type, so every entry converts its concrete
    // form to the base pointer and all entries share one std::function type.
    static const QHash<QString, Maker<DocumentForm>> forms = {
        {QStringLiteral("Tfrm_input_modi"), [](QWidget *p) -> DocumentForm * { return new Tfrm_input_modi(p); }},
        {QStringLiteral("Tfrm_return_modi"), [](QWidget *p) -> DocumentForm * { return new Tfrm_return_modi(p); }},
        {QStringLiteral("Tfrm_sell"), [](QWidget *p) -> DocumentForm * { return new Tfrm_sell(p); }},
        {QStringLiteral("Tfrm_xsthgl_modi"), [](QWidget *p) -> DocumentForm * { return new Tfrm_xsthgl_modi(p); }},
        {QStringLiteral("Tfrm_cggl_modi"), [](QWidget *p) -> DocumentForm * { return new Tfrm_cggl_modi(p); }},
        {QStringLiteral("Tfrm_xsdjgl_modi"), [](QWidget *p) -> DocumentForm * { return new Tfrm_xsdjgl_modi(p); }},
        {QStringLiteral("Tfrm_other_input"), [](QWidget *p) -> DocumentForm * { return new Tfrm_other_input(p); }},
        {QStringLiteral("Tfrm_other_out_sell"), [](QWidget *p) -> DocumentForm * { return new Tfrm_other_out_sell(p); }},
        {QStringLiteral("Tfrm_kcpd_modi"), [](QWidget *p) -> DocumentForm * { return new Tfrm_kcpd_modi(p); }},
        {QStringLiteral("Tfrm_kcdb"), [](QWidget *p) -> DocumentForm * { return new Tfrm_kcdb(p); }},
        {QStringLiteral("Tfrm_spjcgh_new"), [](QWidget *p) -> DocumentForm * { return new Tfrm_spjcgh_new(p); }},
    };
    return forms;
}

const QHash<QString, Maker<BillLookupForm>> &lookupForms()
{
    // Same shape as the document table. None of its names appear in documentForms, so which create
    // function a caller uses decides which kind of form a name yields.
    static const QHash<QString, Maker<BillLookupForm>> forms = {
        {QStringLiteral("Tfrm_locate_modi_input"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_locate_modi_input(p); }},
        {QStringLiteral("Tfrm_locate_retrn_modi"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_locate_retrn_modi(p); }},
        {QStringLiteral("Tfrm_locate_sell"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_locate_sell(p); }},
        {QStringLiteral("Tfrm_xsthgl_modi_loc"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_xsthgl_modi_loc(p); }},
        {QStringLiteral("Tfrm_cggl_locate_modi"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_cggl_locate_modi(p); }},
        {QStringLiteral("Tfrm_xsdjgl_sublocate_modi"),
         [](QWidget *p) -> BillLookupForm * { return new Tfrm_xsdjgl_sublocate_modi(p); }},
        {QStringLiteral("Tfrm_other_input_loca"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_other_input_loca(p); }},
        {QStringLiteral("Tfrm_khth_loc"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_khth_loc(p); }},
        {QStringLiteral("Tfrm_kcpd_modi_loc"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_kcpd_modi_loc(p); }},
        {QStringLiteral("Tfrm_kcdb_loc"), [](QWidget *p) -> BillLookupForm * { return new Tfrm_kcdb_loc(p); }},
        {QStringLiteral("Tfrm_spjcgh_new_locate"),
         [](QWidget *p) -> BillLookupForm * { return new Tfrm_spjcgh_new_locate(p); }},
    };
    return forms;
}

} // namespace

// The name is looked up once and the iterator reused. A miss builds nothing and returns nullptr,
// so the caller must check the result. A built form gets parent as its Qt parent.
DocumentForm *createDocumentForm(const QString &formName, QWidget *parent)
{
    const auto it = documentForms().constFind(formName);
    // Both calls to documentForms() return the same static table, so comparing against its
    // constEnd is valid.
    return it == documentForms().constEnd() ? nullptr : (*it)(parent);
}

BillLookupForm *createBillLookup(const QString &formName, QWidget *parent)
{
    const auto it = lookupForms().constFind(formName);
    return it == lookupForms().constEnd() ? nullptr : (*it)(parent);
}

// Lets a caller test whether a name is served before creating it, for example to route a name to
// whichever table holds it.
bool hasDocumentForm(const QString &formName)
{
    return documentForms().contains(formName);
}

// Same test against the lookup table; a name known to neither table makes both has functions
// return false.
bool hasBillLookup(const QString &formName)
{
    return lookupForms().contains(formName);
}

} // namespace tavomi
