# The stock forms, driven offscreen.
tavomi_test(test_stock_ui DB SOURCES stock/stock_fixture.h stock_ui/stock_forms_test.cpp)
