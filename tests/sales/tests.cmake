# The front counter: its engine and receipt, then its forms driven offscreen.
tavomi_test(test_sales DB CORE SOURCES sales/pos_fixture.h sales/pos_counter_test.cpp sales/receipt_test.cpp)
target_compile_definitions(test_sales PRIVATE TAVOMI_SALES_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/sales/fixtures")
tavomi_test(test_sales_ui DB SOURCES sales/pos_fixture.h sales/pos_form_test.cpp)
target_compile_definitions(test_sales_ui PRIVATE TAVOMI_SALES_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/sales/fixtures")
