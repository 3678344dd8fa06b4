#pragma once

#include <QString>

namespace tavomi {

class Session;

// The bills of the demo company the guide's pictures show.
struct DemoCompany
{
    QString receipt;        // purchase receipt, audited, partly paid
    QString openReceipt;    // purchase receipt, saved, not audited
    QString purchaseReturn; // audited
    QString sale;           // sales shipment, audited, partly collected
    QString openSale;       // sales shipment, saved, not audited
    QString salesReturn;    // audited
    QString purchaseOrder;  // open, to be delivered
    QString customerOrder;  // open, to be delivered
    QString heldPosSale;    // a front-counter sale put on hold
    QString otherInbound;   // audited: goods a supplier gave free
    QString otherOutbound;  // audited: broken goods written off
    QString transfer;       // audited: from the main warehouse to the shop
    QString stockTake;      // the shop counted, not audited
    QString lending;        // goods lent out, not back yet
    QString customer;       // the customer of the sale
    QString supplier;       // the supplier of the receipt
};

// A small trading company made through the engine's own commands, the way a user would set it
// up: company data, accounts, units, handlers, warehouses, categories, goods, suppliers,
// customers, staff, a cashier, and a fortnight of orders, purchases, sales, collections, payments,
// other income and expense, stock bills and front-counter sales.
// Runs on the current session, with the clock pinned to March 2026.
DemoCompany buildDemoCompany(Session &session);

} // namespace tavomi
