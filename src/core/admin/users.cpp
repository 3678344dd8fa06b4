/*
 * Reads and writes the user table 权限密码 for login, lock and unlock, the user form and password
 * changes, all through the shared Session. Reads run single queries and map each row to a
 * UserRecord, with the fixed columns first and then the permission columns in the order
 * permissionColumns() gives. Writes first pass the user-administration check, then run a "once"
 * method inside runCommand, which opens its own TransactionGuard, writes a log row and commits
 * only when every step succeeds. Login replaces the process-wide LoginIdentity, which later log
 * rows and right checks read.
 */
#include "admin/users.h"

#include "admin/password_hash.h"
#include "common/clock.h"
#include "common/command.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/transaction.h"

#include <QSqlQuery>

namespace tavomi {

namespace {

// Stored as the company name when 报表参数 has no value or cannot be read, so login never fails on it.
const QString kNoCompany = QStringLiteral("还未填写公司信息");
// The permission name that CheckRight must grant before any user can be added, changed or deleted
// here.
const QString kUserAdministration = QStringLiteral("增加操作员");

// Its column order must match the indices readUser reads: four fixed columns, then one per
// permission.
QString userColumns()
{
    return QStringLiteral("工号,姓名,级别,登陆站点,") + permissionColumns().join(QLatin1Char(','));
}

// Marks a permission as held only when its trimmed text is exactly "1". For example, with
// permission columns [A,B] and values "1 " and "0", rights becomes [A]; NULL or any other text
// counts as not held.
UserRecord readUser(const QSqlQuery &q)
{
    UserRecord u;
    u.workNumber = q.value(0).toString();
    u.name = q.value(1).toString();
    u.level = q.value(2).toString();
    u.site = q.value(3).toString();
    const QStringList &columns = permissionColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (q.value(4 + i).toString().trimmed() == QLatin1String("1"))
            u.rights << columns.at(i);
    return u;
}

// Gives the "1"/"0" text that readUser reads back, so a saved record reloads with the same rights.
QString flag(const UserRecord &u, const QString &column)
{
    return u.has(column) ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Built once on first call and shared after that.
const QStringList &userLevels()
{
    static const QStringList levels = {QStringLiteral("系统管理员"), QStringLiteral("销售员"), QStringLiteral("采购员"),
                                       QStringLiteral("仓库管理员"), QStringLiteral("财务专员"), QStringLiteral("经理"),
                                       QStringLiteral("POS前台销售员"), QStringLiteral("其它")};
    return levels;
}

UserService::UserService(Session &session)
    : m_session(session)
{
}

QStringList UserService::workNumbers() const
{
    QStringList out;
    // Sorted by work number for the login list.
    QSqlQuery q = m_session.run(QStringLiteral("select 工号 from 权限密码 order by 工号"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList UserService::warehouseNames() const
{
    QStringList out;
    QSqlQuery q = m_session.run(QStringLiteral("select 货位名称 from 货位 order by 货位编码"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::optional<QString> UserService::nameOf(const QString &workNumber) const
{
    // The number is trimmed here as login does, so padded input finds the same row.
    QSqlQuery q = m_session.run(QStringLiteral("select 姓名 from 权限密码 where 工号=?"), {workNumber.trimmed()});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

LoginOutcome UserService::login(const QString &workNumber, const QString &password, const QString &site, const QString &salesSite)
{
    const QString number = workNumber.trimmed();
    if (number.isEmpty())
        return LoginOutcome::NoWorkNumber;
    LoginIdentity who;
    QVariant stored;
    {
        // The read ends here: a statement still on its row would keep this workstation from
        // writing the log row while another one writes.
        QSqlQuery q = m_session.run(QStringLiteral("select 工号,姓名,密码 from 权限密码 where 工号=?"), {number});
        if (!q.next())
            return LoginOutcome::UnknownWorkNumber;
        stored = q.value(2);
        who.workNumber = q.value(0).toString();
        who.userName = q.value(1).toString().trimmed();
    }
    // A NULL password is refused before matching, so an account with no stored password cannot log
    // in even with an empty entry.
    if (stored.isNull())
        return LoginOutcome::NoPassword;
    if (!passwords::matches(stored, password))
        return LoginOutcome::WrongPassword;

    who.loggedIn = true;
    who.site = site;
    who.salesSite = salesSite.trimmed();
    who.loginDate = Clock::today();
    who.loginTime = Clock::timeText();
    // A failing read of the company name is swallowed, so login still succeeds; only Error is
    // caught.
    try {
        const QVariant company = m_session.scalar(QStringLiteral("select 公司名 from 报表参数"));
        who.companyName = !company.isNull() ? company.toString() : kNoCompany;
    } catch (const Error &) {
        who.companyName = kNoCompany;
    }

    // The new identity is installed before the log row is written. If writing it throws, the
    // previous identity comes back, so a failed login does not leave a half-logged-in user.
    const LoginIdentity previous = LoginIdentity::current();
    LoginIdentity::current() = who;
    try {
        logCommand(m_session, kLogImportant,
                   QStringLiteral("销售站点为：") + who.salesSite + QStringLiteral(" 工号为：") + who.workNumber + QStringLiteral(" 姓名为:")
                       + who.userName + QStringLiteral(" 的操作员成功登入了进销存软件系统"));
    } catch (...) {
        LoginIdentity::current() = previous;
        throw;
    }
    return LoginOutcome::Ok;
}

void UserService::lock()
{
    logCommand(m_session, kLogImportant, QStringLiteral("锁定了进销存软件系统的操作"));
}

bool UserService::unlock(const QString &workNumber, const QString &name, const QString &password, bool administrator)
{
    // The query is scoped like the one in login, so its statement is done before the log row is
    // written.
    bool opened = false;
    {
        // In administrator mode the typed work number and name are ignored, and only the reserved
        // administrator row is checked.
        QSqlQuery q = administrator
            ? m_session.run(QStringLiteral("select 密码 from 权限密码 where 工号=?"), {kAdminWorkNumber})
            : m_session.run(QStringLiteral("select 密码 from 权限密码 where 工号=? and 姓名=?"), {workNumber, name});
        // A missing row counts as a failed unlock, the same as a wrong password.
        opened = q.next() && passwords::matches(q.value(0), password);
    }
    if (opened)
        logCommand(m_session, kLogImportant, QStringLiteral("成功解锁了进销存软件系统的锁定操作"));
    else if (administrator)
        logCommand(m_session, kLogImportant, QStringLiteral("使用系统管理员账户对进销存软件系统的解锁操作失败"));
    else
        logCommand(m_session, kLogImportant, QStringLiteral("对进销存软件系统的解锁操作失败"));
    return opened;
}

QList<UserRecord> UserService::listUsers(const QString &loggedInWorkNumber) const
{
    QList<UserRecord> out;
    // Leaves out the reserved administrator and the logged-in user, the two rows
    // requireUserAdministration refuses to change.
    QSqlQuery q = m_session.run(
        QStringLiteral("select %1 from 权限密码 where 工号<>? and 工号<>? order by 工号").arg(userColumns()),
        {kAdminWorkNumber, loggedInWorkNumber});
    while (q.next())
        out << readUser(q);
    return out;
}

std::optional<UserRecord> UserService::user(const QString &workNumber) const
{
    QSqlQuery q = m_session.run(QStringLiteral("select %1 from 权限密码 where 工号=?").arg(userColumns()), {workNumber});
    if (!q.next())
        return std::nullopt;
    return readUser(q);
}

UserRecord UserService::newUser()
{
    UserRecord u;
    u.workNumber = kTemplateWorkNumber;
    u.name = kTemplateName;
    u.level = kTemplateLevel;
    u.site = kUnsetSite;
    u.rights = templatePermissionColumns();
    // These two rights are never pre-granted to a new user, even when the template has them.
    u.rights.removeAll(QStringLiteral("POS前台销售"));
    u.rights.removeAll(QStringLiteral("可查看商品进价"));
    return u;
}

QString UserService::checkUser(const UserRecord &user, const QString &oldWorkNumber) const
{
    const QString number = user.workNumber.trimmed();
    // An empty work number could never log in: it is refused like the template's number.
    if (number == kTemplateWorkNumber || number.isEmpty())
        return QStringLiteral("如果是新增加的操作员请你先把工号修改后再保存!");
    if (user.level == kTemplateLevel)
        return QStringLiteral("请先修改级别后再保存!");
    // The duplicate check runs only when the number changed. A trimmed number that equals
    // oldWorkNumber is the row being edited, not a clash.
    if (number != oldWorkNumber
        && m_session.exists(QStringLiteral("select 工号 from 权限密码 where 工号=?"), {number}))
        return QStringLiteral("已经有相同的工号了，请你输入其它的工号!");
    if (user.name.trimmed().isEmpty())
        return QStringLiteral("请选择一个用户！");
    return QString();
}

void UserService::requireUserAdministration(const QString &workNumber) const
{
    const LoginIdentity &who = LoginIdentity::current();
    // The right is checked against the logged-in identity, not against the user being edited.
    if (!CheckRight(m_session, who.workNumber, kUserAdministration))
        throw Error(kNoRightText);
    if (workNumber == kAdminWorkNumber || workNumber == who.workNumber)
        throw Error(QStringLiteral("系统管理员和当前登入的操作员不能在这里修改或删除"));
}

void UserService::saveUser(const UserRecord &user, const QString &oldWorkNumber, bool isNew)
{
    // A new user has no row yet, so an empty number is passed and only the right check can refuse.
    if (!isNew)
        requireUserAdministration(oldWorkNumber);
    else
        requireUserAdministration(QString());
    // The right check runs once, outside the retried command. saveUserOnce may run more than once.
    runCommand(m_session, [&] { saveUserOnce(user, oldWorkNumber, isNew); });
}

void UserService::saveUserOnce(const UserRecord &user, const QString &oldWorkNumber, bool isNew)
{
    TransactionGuard tx(m_session);
    // The checks run again inside the transaction, so a number taken by another workstation since
    // the form's own check is still refused.
    const QString refusal = checkUser(user, oldWorkNumber);
    if (!refusal.isEmpty())
        throw Error(refusal);
    const QString number = user.workNumber.trimmed();
    const QString name = user.name.trimmed();
    // The log row is written before the insert or update. Any later throw leaves the guard
    // uncommitted, so the log row is undone with the change.
    logAction(m_session, kLogImportant,
              QStringLiteral("成功增加/修改一条操作员记录,将工号：") + oldWorkNumber + QStringLiteral(" 修改为：") + number);

    const QStringList &columns = permissionColumns();
    if (isNew) {
        QStringList names = {QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("密码"), QStringLiteral("级别"),
                             QStringLiteral("登陆站点")};
        // The values line up one for one with names. A new user gets an empty-string password, not
        // NULL, so login's NULL refusal does not block it.
        QVariantList values = {number, name, QString(QLatin1String("")), user.level,
                               user.site.isEmpty() ? kUnsetSite : user.site};
        for (const QString &c : columns) {
            names << c;
            values << flag(user, c);
        }
        QStringList marks;
        // One placeholder per column, so the counts always match.
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        m_session.execute(QStringLiteral("insert into 权限密码(%1) values(%2)")
                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          values);
    } else {
        QStringList sets;
        QVariantList values;
        for (const QString &c : columns) {
            sets << c + QStringLiteral("=?");
            values << flag(user, c);
        }
        sets << QStringLiteral("姓名=?") << QStringLiteral("工号=?") << QStringLiteral("级别=?") << QStringLiteral("登陆站点=?");
        // oldWorkNumber comes last and binds the where clause. With two permission columns that
        // makes six set clauses and seven bound values; the order must follow sets exactly.
        values << name << number << user.level << (user.site.isEmpty() ? kUnsetSite : user.site) << oldWorkNumber;
        const int changed = m_session.execute(
            QStringLiteral("update 权限密码 set %1 where 工号=?").arg(sets.join(QLatin1Char(','))), values);
        // Zero rows means oldWorkNumber was deleted or renumbered in the meantime. Throwing rolls
        // back the log row too.
        if (changed != 1)
            throw Error(QStringLiteral("修改失败：工号%1已不存在!").arg(oldWorkNumber));
    }
    tx.commit();
}

bool UserService::deleteUser(const QString &workNumber, const QString &name)
{
    requireUserAdministration(workNumber);
    // The lambda's result is what runCommand returns, so deleteUser reports false when no row
    // matched both number and name.
    return runCommand(m_session, [&] {
        TransactionGuard tx(m_session);
        logAction(m_session, kLogImportant, QStringLiteral("成功删除操作员工号,删除的工号为:") + workNumber);
        const int removed =
            m_session.execute(QStringLiteral("delete from 权限密码 where 工号=? and 姓名=?"), {workNumber, name});
        if (removed == 0)
            return false; // the guard rolls the log row back
        tx.commit();
        return true;
    });
}

void UserService::logNewUserAbandoned()
{
    logCommand(m_session, kLogImportant, QStringLiteral("放弃新增的工号,放弃的工号为:") + kTemplateWorkNumber);
}

PasswordChangeOutcome UserService::changePassword(const QString &workNumber, const QString &oldPassword,
                                                  const QString &newPassword, const QString &confirmation,
                                                  bool useEmptyPassword)
{
    // Retried as a whole; each attempt reads the stored password afresh.
    return runCommand(m_session,
                      [&] { return changePasswordOnce(workNumber, oldPassword, newPassword, confirmation, useEmptyPassword); });
}

PasswordChangeOutcome UserService::changePasswordOnce(const QString &workNumber, const QString &oldPassword,
                                                      const QString &newPassword, const QString &confirmation,
                                                      bool useEmptyPassword)
{
    TransactionGuard tx(m_session);
    QSqlQuery q = m_session.run(QStringLiteral("select 密码 from 权限密码 where 工号=?"), {workNumber});
    if (!q.next())
        throw Error(QStringLiteral("对不起，此工号不存在!"));
    const QVariant stored = q.value(0);
    // A missing (NULL) password has nothing to confirm.
    if (!stored.isNull() && !passwords::matches(stored, oldPassword))
        return PasswordChangeOutcome::WrongOldPassword;

    // This path skips the new-password checks and writes no log row; it stores the empty string,
    // not a hash.
    if (useEmptyPassword) {
        m_session.execute(QStringLiteral("update 权限密码 set 密码=? where 工号=?"), {QString(QLatin1String("")), workNumber});
        tx.commit();
        return PasswordChangeOutcome::Changed;
    }
    // Both boxes are compared after trimming, and the trimmed text is what gets hashed. So "abc "
    // and "abc" are accepted as the same password.
    const QString fresh = newPassword.trimmed();
    if (fresh.isEmpty() || fresh != confirmation.trimmed())
        return PasswordChangeOutcome::NewPasswordsDiffer;
    m_session.execute(QStringLiteral("update 权限密码 set 密码=? where 工号=?"), {passwords::hashForStorage(fresh), workNumber});
    logAction(m_session, kLogImportant, QStringLiteral("工号为：") + workNumber + QStringLiteral(" 成功修改密码!"));
    tx.commit();
    return PasswordChangeOutcome::Changed;
}

void UserService::logPasswordChangeAbandoned(const QString &workNumber)
{
    logCommand(m_session, kLogImportant, QStringLiteral("工号为：") + workNumber + QStringLiteral(" 放弃修改密码!"));
}

} // namespace tavomi
