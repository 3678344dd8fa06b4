/*
 * Checks sendToPrinter for a CUPS queue while PATH names only a temporary folder. The first send
 * finds no lp and must return the install hint. Then an lp script is written into that folder, and
 * the second send must return an empty text.
 */
#include "receipt/receipt_printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace tavomi::receipt;

// A CUPS queue needs the lp command; without it the cashier is told which package brings it.
TEST(ReceiptPrinter, AQueueWithoutLpNamesThePackageToInstall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()));
    const PrinterTarget queue{PrinterTarget::Kind::Cups, QStringLiteral("POS58")};
    const QString missing = sendToPrinter(queue, "receipt\n");

    const QString lp = dir.filePath(QStringLiteral("lp"));
    QFile script(lp);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script copies its input to lp.job, so the last check can see that the receipt reached
    // lp.
    script.write(QStringLiteral("#!/bin/sh\n/bin/cat > '%1.job'\n").arg(lp).toUtf8());
    script.close();
    // The owner execute bit lets the shell run the script when it is found through PATH.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString sent = sendToPrinter(queue, "receipt\n");
    qputenv("PATH", path);

    EXPECT_EQ(missing, QStringLiteral("找不到 lp 程序，请安装 CUPS 客户端工具(cups-client)!"));
    // An empty result means the job was handed over.
    EXPECT_EQ(sent, QString());
    EXPECT_TRUE(QFile::exists(lp + QStringLiteral(".job")));
}
