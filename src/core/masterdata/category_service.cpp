/*
 * Keeps the goods category tree in table 类别. It reads a node's children and the name(code) entries
 * used to pick a category, and it adds, deletes and renames nodes. Each change first checks the
 * right 增加管理商品, then runs inside runCommand with a TransactionGuard that is committed only after
 * every write. Adding and deleting also keep the parent's 未级标志 in step: it is set to 否 when the
 * parent gains a child and back to 是 when its last child goes.
 */
#include "masterdata/category_service.h"

#include "common/command.h"
#include "common/error.h"
#include "common/identity.h"
#include "common/permissions.h"
#include "common/session.h"
#include "common/transaction.h"

namespace tavomi {

namespace {

// The category editor is part of keeping the goods.
void requireGoodsRight(Session &session)
{
    if (!hasRight(session, QStringLiteral("增加管理商品")))
        throw Error(kNoRightText);
}

} // namespace

QString categoryEntry(const QString &name, const QString &code)
{
    // Name 饮料 and code 12 give 饮料(12); categoryCodeOfEntry reads the code back out.
    return name + QLatin1Char('(') + code + QLatin1Char(')');
}

QString categoryCodeOfEntry(const QString &entry)
{
    // Searching from the end lets a name that itself holds parentheses still yield the code, so
    // 饮料(冷)(12) gives 12. For 饮料(12), close is 5 and open is 2, and mid(3, 2) is 12.
    const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return QString();
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('), close);
    if (open < 0)
        return QString();
    return entry.mid(open + 1, close - open - 1);
}

QList<CategoryNode> categoryChildren(Session &session, const QString &parentCode)
{
    QList<CategoryNode> out;
    QSqlQuery q = session.run(QStringLiteral("select 编码,类名,父项编码,未级标志 from 类别 where 父项编码=? order by 编码"),
                              {parentCode});
    // Rows come in code order. expandable is true only when 未级标志 is exactly 否; any other text, 是
    // included, makes a leaf.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString() == QStringLiteral("否")});
    return out;
}

bool categoryHasChildren(Session &session, const QString &code)
{
    return session.exists(QStringLiteral("select 编码 from 类别 where 父项编码=?"), {code});
}

QStringList categoryEntries(Session &session)
{
    QStringList out;
    QSqlQuery q = session.run(QStringLiteral("select 类名,编码 from 类别 order by 类名"));
    while (q.next())
        out << categoryEntry(q.value(0).toString(), q.value(1).toString());
    return out;
}

void addCategory(Session &session, const QString &parentCode, const QString &codeText, const QString &nameText)
{
    requireGoodsRight(session);
    const QString code = codeText.trimmed();
    const QString name = nameText.trimmed();
    // A blank or whitespace-only parent places the new node under the root code.
    const QString parent = parentCode.trimmed().isEmpty() ? kCategoryRootCode : parentCode.trimmed();
    if (name == kCategoryRootName)
        throw Error(QStringLiteral("类别名称不能为[商品类别]!"));
    if (code.isEmpty())
        throw Error(QStringLiteral("请输入类别编码!"));
    if (name.isEmpty())
        throw Error(QStringLiteral("请输入类别名称!"));
    if (code == kCategoryRootCode)
        throw Error(QStringLiteral("类别编码不能为0(零)!"));
    runCommand(session, [&] {
        TransactionGuard tx(session);
        // The duplicate-code check runs inside the command, after the field checks above have
        // passed.
        if (session.scalar(QStringLiteral("select count(*) from 类别 where 编码=?"), {code}, 0).toInt() > 0)
            throw Error(QStringLiteral("已经有此[类别编码],请用其它的编码!"));
        // Depth is 0 under the root and otherwise the parent's 层次码 plus one, so a parent at 2
        // gives 3. An unknown parent reads as 0 through the fallback passed to scalar, which gives
        // 1.
        int depth = 0;
        if (parent != kCategoryRootCode)
            depth = session.scalar(QStringLiteral("select 层次码 from 类别 where 编码=?"), {parent}, 0).toInt() + 1;
        // A new node always starts as a leaf (是).
        session.execute(QStringLiteral("insert into 类别(编码,类名,未级标志,父项编码,层次码) values(?,?,?,?,?)"),
                        {code, name, QStringLiteral("是"), parent, QString::number(depth)});
        if (parent != kCategoryRootCode)
            session.execute(QStringLiteral("update 类别 set 未级标志='否' where 编码=?"), {parent});
        tx.commit();
    });
}

void deleteCategory(Session &session, const QString &code)
{
    requireGoodsRight(session);
    runCommand(session, [&] {
        TransactionGuard tx(session);
        QString flag;
        QString parent;
        {
            QSqlQuery q = session.run(QStringLiteral("select 未级标志,父项编码 from 类别 where 编码=?"), {code});
            // An unknown code ends the command with no change and no error.
            if (!q.next())
                return;
            flag = q.value(0).toString();
            parent = q.value(1).toString();
        }
        // The delete is refused when the flag says 否 or when any row still names this code as its
        // parent, so either sign of children blocks it.
        if (flag == QStringLiteral("否") || categoryHasChildren(session, code))
            throw Error(QStringLiteral("此大类下面还有子类,您必须先将子类删除!"));
        // A count of 1 means the row being deleted is the parent's only child, so the parent
        // becomes a leaf again. Nodes directly under the root skip this.
        if (parent != kCategoryRootCode
            && session.scalar(QStringLiteral("select count(*) from 类别 where 父项编码=?"), {parent}, 0).toInt() == 1)
            session.execute(QStringLiteral("update 类别 set 未级标志='是' where 编码=?"), {parent});
        session.execute(QStringLiteral("delete from 类别 where 编码=?"), {code});
        tx.commit();
    });
}

void renameCategory(Session &session, const QString &code, const QString &name)
{
    requireGoodsRight(session);
    // The root code and an empty code are refused. The name is stored trimmed, and an unknown code
    // updates nothing.
    if (code.isEmpty() || code == kCategoryRootCode)
        throw Error(QStringLiteral("父结点为[商品类别]不能修改"));
    if (name.trimmed().isEmpty())
        throw Error(QStringLiteral("请输入类别名称!"));
    runCommand(session, [&] {
        TransactionGuard tx(session);
        session.execute(QStringLiteral("update 类别 set 类名=? where 编码=?"), {name.trimmed(), code});
        tx.commit();
    });
}

} // namespace tavomi
