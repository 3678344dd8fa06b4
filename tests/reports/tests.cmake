# The reports engine over a small company made through the engine, on both databases.
tavomi_test(test_reports DB CORE SOURCES reports/report_engine_test.cpp reports/analysis_exact_test.cpp reports/kept_goods_test.cpp)
target_compile_definitions(test_reports PRIVATE TAVOMI_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/reports/golden")
# The batches the analyses read their lines in.
tavomi_test(test_reports_batches CORE SOURCES reports/line_batch_test.cpp)
