#pragma once

#include <QList>
#include <QString>

namespace tavomi {
class Session;
}

namespace tavomi::sales {

// A sales site (站点): the text in brackets at the end of its front counters' bill numbers.
struct Site
{
    QString name;      // 站点名称, at most 8 bytes
    QString kind;      // 站点性质
    QString warehouse; // 管理人员 holds the site's warehouse
    QString remark;    // 备注
};

inline constexpr int kSiteNameBytes = 8;

// The sites in name order.
QList<Site> listSites(Session &session);
// Adds a site; throws Error with the refusal (empty name, name too long, name taken, no right).
void addSite(Session &session, const Site &site);
// Changes everything but the name; throws when the site is gone.
void changeSite(Session &session, const Site &site);
void removeSite(Session &session, const QString &name);

} // namespace tavomi::sales
