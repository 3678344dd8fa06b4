#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QTableWidgetItem;
class QWidget;

namespace tavomi {

class Session;

// Pick lists shared by many forms.
// FillListCombo: 0 handlers, 1 money accounts, 2 income items, 3 expense items, 4 payment methods.
// The combo is cleared first; a read error keeps what was added.
void FillListCombo(Session &session, int selector, QComboBox *combo);
// FillPlaceCombo: 0 and 3 warehouses, 1 staff names, 2 payment methods (unordered). Appends.
void FillPlaceCombo(Session &session, int selector, QComboBox *combo);
// Appends every sales site, then "所有站点".
void FillSiteCombo(Session &session, QComboBox *combo);

// Over every single-line edit of the form: 2 enable (white), 1 enable and empty (except names
// starting with "No" and "BEdit1"), 0 disable (light grey).
void SetEditsState(QWidget *form, int mode);

// A box that shows what was looked up and takes no typing: read-only, skipped by Tab and
// painted in the window's colour, so that it does not look like a box to type into.
void ShowReadOnly(QLineEdit *edit);

// A list cell that can be selected but not edited.
QTableWidgetItem *ReadOnlyItem(const QString &text);

// Forms hold no open queries between commands; kept for forms that cache models.
void CloseFormQueries(QWidget *form);

} // namespace tavomi
