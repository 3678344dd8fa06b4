# The report forms, their previews and charts, driven offscreen over the small company.
tavomi_test(test_reports_ui DB SOURCES reports_ui/report_forms_test.cpp)
target_compile_definitions(test_reports_ui PRIVATE TAVOMI_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
