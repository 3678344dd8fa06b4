#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tavomi {
class Session;
}

namespace tavomi::maintenance {

// The choice of a work number or category that stands for every one.
inline const QString kAllChoice = QStringLiteral("全部");

// A period of 日志 (dates yyyy-MM-dd, both ends included), a work number and a category;
// an empty choice or 全部 takes every one.
struct LogFilter
{
    QString from;
    QString to;
    QString workNumber;
    QString category;
};

// The rows of the period whose 工号 contains the chosen work number and whose 性质 is the chosen
// category, with the columns 日期, 时间, 操作电脑名, 操作内容, 操作员, 工号, 性质 and 排序
// (日期 and 时间 together, the list's order). Values to bind go to values.
QString logQuery(const Session &session, const LogFilter &filter, QVariantList *values);

// Deletes the rows logQuery() lists for the same filter (work numbers that contain the chosen one
// included); returns how many went. Needs the permission 查看系统日志.
int deleteLogRows(Session &session, const LogFilter &filter);

// Every 工号 of 权限密码 in work-number order.
QStringList logWorkNumbers(Session &session);

} // namespace tavomi::maintenance
