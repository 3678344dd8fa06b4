/*
 * Drives the connection form. Ticking the local-server box fills the address and disables it, and
 * unticking it empties and re-enables it. Characters not allowed in a host name are dropped while
 * typing. saveHost writes the host into the stored connection settings, and a connection test
 * against a port with no listener must fail and show an error message.
 */
#include "common/connection_settings.h"
#include "common/program_folder.h"
#include "ui/app/connect_service_frm.h"
#include "support/test_db.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tavomi;
using tavomi::test::DbTest;

using ConnectServiceTest = DbTest;

TEST_F(ConnectServiceTest, LocalServerBoxFillsTheAddressAndSaveKeepsIt)
{
    Tfrm_connect_service form;
    // The click is placed 5 pixels in from the box's left edge, at half its height, so that it
    // lands inside the check box.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(5, form.CheckBox1->height() / 2));
    EXPECT_EQ(form.IPaddress->text(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(form.IPaddress->isEnabled());
    form.CheckBox1->click();
    EXPECT_TRUE(form.IPaddress->isEnabled());
    EXPECT_TRUE(form.IPaddress->text().isEmpty());

    // The trailing ! and # are expected to be refused as they are typed, which leaves db-1.local.
    QTest::keyClicks(form.IPaddress, QStringLiteral("db-1.local!#"));
    EXPECT_EQ(form.IPaddress->text(), QStringLiteral("db-1.local"));
    form.saveHost();
    EXPECT_EQ(ConnectionSettings::load().host, QStringLiteral("db-1.local"));
}

TEST_F(ConnectServiceTest, TestConnectionReportsFailure)
{
    Tfrm_connect_service form;
    form.IPaddress->setText(QStringLiteral("127.0.0.1"));
    ConnectionSettings s = ConnectionSettings::load();
    // Port 1 is saved before the second form is built, so `again` is expected to read it; the
    // first form was made before the change.
    s.port = 1; // nothing listens there
    s.save();
    Tfrm_connect_service again;
    again.IPaddress->setText(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(again.testConnection());
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_TRUE(messages().lastText().startsWith(QStringLiteral("连接服务器失败")));
}
