tavomi_test(test_stock DB CORE SOURCES stock/stock_fixture.h stock/stock_query_test.cpp stock/stock_adjust_test.cpp)
