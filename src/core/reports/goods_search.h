#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace tavomi {
class Session;
}

namespace tavomi::reports {

// One goods the quick search of the reports lists.
struct GoodsHit
{
    QString code;
    QString name;
    QVariant wholesale; // 批价
    QVariant retail;    // 售价
};

// The goods quick search of the report forms: the shape of the trimmed text decides where it
// is looked for (a short number in 品名, letters in 条码, seven digits as the 编码, a longer
// number as the barcode in 备注, anything else in 条码, 品名 or 编码), among goods not
// discontinued; an empty text lists them all. Nothing found falls back to the general goods
// search; a failing statement lists every goods. At most `limit` goods.
QList<GoodsHit> quickSearchGoods(Session &session, const QString &text, int limit);

} // namespace tavomi::reports
