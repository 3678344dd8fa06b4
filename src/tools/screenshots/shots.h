#pragma once

#include "demo_company.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace tavomi {

// One picture of the guide: docs/images/<file>.
struct Shot
{
    QString file;
    // The registered form to open (modally, as the main window opens it), with its arguments;
    QString form;
    QStringList arguments = {};
    // or, for windows that are not opened through the registry, how to make it.
    std::function<std::unique_ptr<QWidget>()> make = {};
    // What to do once it shows (a bill to show, keys to type); `company` holds the demo bills.
    std::function<void(QWidget *form, const DemoCompany &company)> prepare = {};
    QSize size = {}; // the window size; empty: the form's own
    // The picture is of the dialog the preparation opens on top of the form (a tender, a print
    // preview), taken once it shows; `size` is then that dialog's size.
    bool dialogOnTop = false;
};

// Every picture the guide shows, in chapter order.
QList<Shot> guideShots();

} // namespace tavomi
