/*
 * Lists the numbers of one borrower's lending bills still open (unaudited, account 借出), ordered by
 * date, time and number, with the borrower code trimmed.
 */
#include "documents/lending.h"

#include "common/session.h"

namespace tavomi::docs {

QStringList openLendings(Session &session, const QString &borrowerCode)
{
    QStringList out;
    QSqlQuery q = session.run(QStringLiteral("select 单号 from 归还主 where 审核标志=0 and 帐户='借出' and 客户编码=? order by 日期,时间,单号"),
                              {borrowerCode.trimmed()});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace tavomi::docs
