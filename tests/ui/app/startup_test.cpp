#include "ui/app/startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

using namespace tavomi;

// After the start-up steps Qt's own dialogs speak Chinese: the buttons of a message box carry
// the texts of Qt's zh_CN catalogue, not the English ones.
TEST(StartupTest, StandardDialogsSpeakChinese)
{
    ASSERT_TRUE(setUpApplication(*qApp)) << "Qt's zh_CN catalogue (qt6-translations-l10n) is not installed";
    QMessageBox box(QMessageBox::Question, QStringLiteral("进销存软件"), QStringLiteral("是否保存？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const QString yes = box.button(QMessageBox::Yes)->text();
    EXPECT_TRUE(yes.startsWith(QStringLiteral("是"))) << yes.toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否"))) << box.button(QMessageBox::No)->text().toStdString();
    EXPECT_FALSE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("Cancel")));
}
