// A workstation that restores two backups in turn until it is killed; the crash test cuts it off
// at random moments and then starts the program's way on the database it left.
//
//   tavomi_restore_worker <connection.ini> <backup A> <backup B>
//
// Prints "restored <file>" after each restore and "error: …" on a failure.

#include "common/connection_settings.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/schema.h"
#include "common/session.h"
#include "maintenance/database_copy.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace tavomi;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: tavomi_restore_worker <connection.ini> <backup A> <backup B>\n");
        return 2;
    }
    QTextStream out(stdout);
    Session s(QStringLiteral("restore"));
    try {
        s.open(ConnectionSettings::loadFrom(args.at(1)));
        schema::ensure(s);
        Session::setCurrent(&s);
        LoginIdentity &who = LoginIdentity::current();
        who.loggedIn = true;
        who.workNumber = kAdminWorkNumber;
        auto copier = maintenance::databaseCopier(s);
        for (int i = 0;; ++i) {
            const QString file = args.at(2 + i % 2);
            copier->restore(file);
            out << "restored " << file << Qt::endl;
        }
    } catch (const Error &e) {
        out << "error: " << e.message() << Qt::endl;
        return 1;
    }
}
