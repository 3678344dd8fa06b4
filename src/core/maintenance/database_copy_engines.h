#pragma once

#include "maintenance/database_copy.h"

namespace tavomi::maintenance {

// The engines' copiers (sqlite_copy.cpp, postgres_copy.cpp).
std::unique_ptr<DatabaseCopier> makeSqliteCopier(Session &session);
std::unique_ptr<DatabaseCopier> makePostgresCopier(Session &session);

} // namespace tavomi::maintenance
