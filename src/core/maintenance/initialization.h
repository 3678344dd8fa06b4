#pragma once

#include <QString>
#include <QStringList>

namespace tavomi {
class Session;
}

namespace tavomi::maintenance {

// What an initialization keeps; every choice keeps by default.
struct InitializationOptions
{
    bool keepGoods = true;          // 保留商品信息: goods and their stock rows
    bool keepCategories = true;     // 保留产品类别: categories (their goods go with them)
    bool keepCustomers = true;      // 保留客户信息 (their price history goes with them)
    bool keepCustomerPrices = true; // 保留客户历史售价
    bool keepSalesmen = true;       // 保留业务员信息
    bool keepSuppliers = true;      // 保留供应商信息
    bool keepBorrowers = true;      // 保留借货人信息
    bool keepUsers = true;          // 保留用户(操作员)信息: the reserved administrator always stays
    bool keepStock = true;          // 库存数量不归零
    bool keepBillCounters = true;   // 单据号不从0000001开始
    bool keepWarehouses = true;     // 保留货位信息
    bool keepMembers = true;        // 保留会员信息
};

// The document and history tables every initialization empties, in the order it empties them.
const QStringList &initializationTables();

// Empties the database for a fresh start as the options say, in one transaction: on an error
// nothing is cleared and the error is thrown. Tables this database does not have are skipped.
// Afterwards 日志 holds the one row "成功操作初始化系统工作!". Needs the permission 系统初始化.
void initializeSystem(Session &session, const InitializationOptions &options);

// The log row of an initialization the user called off.
void logInitializationCancelled(Session &session);

} // namespace tavomi::maintenance
